#include "webread/html/tests/html_test_util.h"

#include "platform/core/streams.h"
#include "webread/containers/hash.h"

#include <gtest/gtest.h>

namespace {

struct PieceCase {
    const char *input;
    const char *pieces;
};

std::string Tokenize(const std::string &input, bool normalize = false, const TWrDecoder *decoder = nullptr) {
    EnsureHtmlTables();
    TWrHtmlParser parser;
    ShowEverything(parser);
    if (decoder)
        parser.SetDecoder(*decoder);
    parser.SetNormalizeWhiteSpace(normalize);
    parser.AttachSourceText(input);
    return DumpAll(parser);
}

void RunCases(const PieceCase *begin, const PieceCase *end, bool normalize = false) {
    for (const PieceCase *c = begin; c != end; ++c)
        EXPECT_EQ(Tokenize(c->input, normalize), c->pieces) << "input: " << c->input;
}

TEST(HtmlTokenizer, TextAndMarkupBoundaries) {
    const PieceCase cases[] = {
        {"a < b", "Text'a < b'"},
        {"a<b>c", "Text'a' | <b#7> | Text'c'"},
        {"x<", "Text'x<'"},
        {"</ script>", "Text'</ script>'"},
        {"a</1>", "Text'a</1>'"},
        // "<%" ends text even when ASP blocks are off, and then reads as text itself.
        {"a<%b", "Text'a' | Text'<%b'"},
        {"<?php echo 1 ?>", "HtmlPI'php echo 1 ?'"},
        {"<!DOCTYPE html>", "DTD' html'"},
        {"<!doctype x>", "DTD' x'"},
        {"<![CDATA[a]]]>b", "CDataSection'a]' | Text'b'"},
        {"<?xml version='1.0'?>", "XmlPI' version='1.0''"},
        {"<?XML a>", "XmlPI' a'"},
        {"<!ELEMENT x>", "ExclamationMarkup'ELEMENT x'"},
        {"<!-x>", "ExclamationMarkup'-x'"},
        {"<!-- end", "Comment' end'"},
        {"<!-->x-->", "Comment'>x'"},
        {"<!--a-b--c--->d", "Comment'a-b--c' | Text'd'"},
        {"<!---->", "Comment''"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(HtmlTokenizer, TagsAndAttributes) {
    const PieceCase cases[] = {
        {"<A HREF=x.html>", "<A#1 HREF=x.html#52>"},
        {"<img src=' pic.gif  '>", "<img#57 src=pic.gif#110>"},
        {"<a href=/x/>", "<a#1 href=/x/#52>"},
        {"<br/>", "<br#15 />"},
        {"<br / >", "<br#15>"},
        {"<p a=1 b c = 'd' e=\"f\" G=h>", "<p#78 a=1#0 b=#0 c=d#0 e=f#0 G=h#0>"},
        {"<a =b>", "<a#1 b=#0>"},
        {"<a href=>", "<a#1 href=#52>"},
        {"<a title='&lt;b&gt; &amp'>", "<a#1 title=<b> &amp#119>"},
        {"<a title=\"it's\">", "<a#1 title=it's#119>"},
        {"<a href='x>y", "<a#1 href=x>y#52>"},
        {"<a href=`x`>", "<a#1 href=`x`#52>"},
        {"<a b=c/>", "<a#1 b=c/#0>"},
        {"<x-y:z.w_1 q>", "<x-y:z.w_1#0 q=#0>"},
        {"</a foo>", "</a#1>"},
        {"<a\nhref\n=\nx>", "<a#1 href=x#52>"},
        {"<a href=a&amp;b>", "<a#1 href=a&b#52>"},
        {"<unclosed a=b", "<unclosed#0 a=b#0>"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(HtmlTokenizer, CharacterReferences) {
    const PieceCase cases[] = {
        {"&amp;|&#38;|&#x26;|&#X26;|&amp |&ampx|&Amp;", "Text'&|&|&|&|& |&ampx|&Amp;'"},
        {"&#x10000;|&#65536;|&#xFFFF;", "Text'&#x10000;|&#65536;|\xEF\xBF\xBF'"},
        {"&#150;&#128;&#129;", "Text'\xE2\x80\x93\xE2\x82\xAC\xEF\xBF\xBD'"},
        // 0 and surrogates are never produced.
        {"&#0;|&#;|&#x;|&#xD800;|&#57343;", "Text'\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD|\xEF\xBF\xBD'"},
        {"&#65", "Text'A'"},
        {"&", "Text'&'"},
        {"&#65x", "Text'&#65x'"},
        {"&#a;", "Text'&#a;'"},
        {"&eacute;&Eacute;&EACUTE;&apos;&euro;&hellip;", "Text'\xC3\xA9\xC3\x89&EACUTE;'\xE2\x82\xAC\xE2\x80\xA6'"},
        {"&lt", "Text'<'"},
        {"&ltx &gt;", "Text'&ltx >'"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(HtmlTokenizer, ElementContent) {
    const PieceCase cases[] = {
        {"<title> My  &amp; Page </title>", "<title#102> | Title' My & Page ' | </title#102>"},
        {"<title>a<b>c</TITLE >", "<title#102> | Title'a<b>c' | </TITLE#102>"},
        {"<script>x = '</script>'; </script>", "<script#85> | Script'x = '</script>'; ' | </script#85>"},
        {"<script>// a --></script>", "<script#85> | Script'// a -->' | </script#85>"},
        {"<script>// </script>\n</script>", "<script#85> | Script'// </script>\n' | </script#85>"},
        {"<script><!-- </script>\n</script>", "<script#85> | Script'<!-- </script>\n' | </script#85>"},
        {"<script>/* </script> */</SCRIPT\t>", "<script#85> | Script'/* </script> */' | </SCRIPT#85>"},
        {"<script>s = \"a\\\"</script>\"</script>", "<script#85> | Script's = \"a\\\"</script>\"' | </script#85>"},
        // A quoted literal also ends at a line break, so a stray quote cannot swallow the page.
        {"<script>s = 'it\n</script>b", "<script#85> | Script's = 'it\n' | </script#85> | Text'b'"},
        {"<script>a < b &amp;</scripts></script>", "<script#85> | Script'a < b &amp;</scripts>' | </script#85>"},
        {"<style>a<b &amp;</style>", "<style#92> | Style'a<b &amp;' | </style#92>"},
        {"<script/>x", "<script#85 /> | Text'x'"},
        {"<script>unclosed", "<script#85> | Script'unclosed'"},
        {"<script></script>", "<script#85> | Script'' | </script#85>"},
    };
    RunCases(std::begin(cases), std::end(cases));
}

TEST(HtmlTokenizer, WhiteSpaceNormalisation) {
    const PieceCase cases[] = {
        {"a  \n b", "Text'a b'"},
        {"  a  ", "Text' a '"},
        {"a&#32; b", "Text'a b'"},
        {"a  b<pre> x  y </pre> c   d", "Text'a b' | <pre#80> | Text' x  y ' | </pre#80> | Text' c d'"},
        {"<pre><pre></pre>a  b</pre>c  d", "<pre#80> | <pre#80> | </pre#80> | Text'a  b' | </pre#80> | Text'c d'"},
        {"</pre>a  b", "</pre#80> | Text'a b'"},
        // Runs of plain text are copied whole: a blank other than one ' ' after a plain unit still
        // collapses.
        {"a \tb\t c \n", "Text'a b c '"},
        {"one two  three", "Text'one two three'"},
        {"a &amp; b &lt;x&gt; <", "Text'a & b <x> <'"},
        {"&amp; a", "Text'& a'"},
    };
    RunCases(std::begin(cases), std::end(cases), true);
    // The bytes as they are and decoded to UTF-16 up front read alike.
    for (const PieceCase &c : cases)
        EXPECT_EQ(Tokenize(c.input, true, &DecodeUtf8), c.pieces) << "input: " << c.input << " (decoded)";
    EXPECT_EQ(Tokenize("a  \n b"), "Text'a  \n b'") << "raw text without normalisation";
}

TEST(HtmlTokenizer, OptionalMarkupKinds) {
    EnsureHtmlTables();
    TWrHtmlParser parser;
    ShowEverything(parser);
    parser.SetEnableASP(true);
    parser.SetEnablePHP(true);
    parser.SetEnableSSI(true);
    parser.SetEnableCustomTags(true);
    parser.AttachSourceText("<% x %><?PHP y ?><#loop a=1><#/loop><!--#include file=\"a.inc\" --><!--#/if-->"
                            "<!--#echo var='a\\'b' --><!-- c --><#1>");
    EXPECT_EQ(DumpAll(parser), "ASP' x ' | PHP' y ' | <loop#0 a=1#0> | </loop#0> | <include#0 file=a.inc#0> | "
                               "</if#0> | <echo#0 var=a'b#0> | Comment' c ' | Text'<#1>'");
}

// A parser is reused for many pages: nothing of one page may leak into the next.
TEST(HtmlTokenizer, EachSourceStartsAfresh) {
    EnsureHtmlTables();
    TWrHtmlParser parser;
    ShowEverything(parser);
    parser.SetNormalizeWhiteSpace(true);
    parser.AttachSourceText("<pre>");
    EXPECT_EQ(DumpAll(parser), "<pre#80>");
    parser.AttachSourceText("a  b");
    EXPECT_EQ(DumpAll(parser), "Text'a b'") << "an unclosed PRE keeps the next page raw";
    parser.AttachSourceText("x<script>");
    EXPECT_EQ(DumpAll(parser), "Text'x' | <script#85>");
    parser.AttachSourceText("<b>y");
    EXPECT_EQ(DumpAll(parser), "<b#7> | Text'y'") << "a pending SCRIPT content leaks into the next page";
}

TEST(HtmlTokenizer, WideSourceThroughDecoder) {
    EnsureHtmlTables();
    TWrHtmlParser parser;
    ShowEverything(parser);
    parser.SetDecoder(DecodeUtf8);
    parser.AttachSourceText("<p title=\"\xC3\xA9\">\xE2\x82\xAC &amp; x</p>");
    EXPECT_EQ(DumpAll(parser), "<p#78 title=\xC3\xA9#119> | Text'\xE2\x82\xAC & x' | </p#78>");
    // The decoded units of a longer page must not show through a shorter next one.
    parser.AttachSourceText("y\xC3\xA9");
    EXPECT_EQ(DumpAll(parser), "Text'y\xC3\xA9'");
}

TEST(HtmlTokenizer, StreamSource) {
    EnsureHtmlTables();
    TWrHtmlParser parser;
    ShowEverything(parser);
    std::string page = "<a href=x>" + std::string(100000, 'y') + "</a>";
    TStringStream stream(page);
    parser.AttachSourceStream(&stream);
    ASSERT_TRUE(parser.AdvanceToNextPiece());
    EXPECT_EQ(DumpPiece(parser), "<a#1 href=x#52>");
    ASSERT_TRUE(parser.AdvanceToNextPiece());
    EXPECT_EQ(parser.CollectedText().size(), 100000u);
    ASSERT_TRUE(parser.AdvanceToNextPiece());
    EXPECT_EQ(DumpPiece(parser), "</a#1>");
    EXPECT_FALSE(parser.AdvanceToNextPiece());
}

// The parser remembers the last few tag names it looked up: every tag still gets the table's ID for
// its name, whatever case it comes in, whichever names came before it (more than are remembered),
// from a byte source and from a decoded one alike.
TEST(HtmlTokenizer, TagIdsMatchTheTableWhateverCameBefore) {
    EnsureHtmlTables();
    const char *const names[] = {"p",  "P",    "div", "DIV", "Div", "b",     "a",        "span",       "td",
                                 "tr", "meta", "x",   "ab",  "pre", "title", "iframe",   "blockquote", "frameset",
                                 "dL", "q",    "Q",   "bR",  "h1",  "h2",    "noscript", "p",          "Pre"};
    std::string page;
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < std::size(names); ++i) {
            const char *name = names[(i * 7 + round * 5) % std::size(names)];
            page += std::string("<") + name + ">t</" + name + ">";
        }
    for (bool decoded : {false, true}) {
        SCOPED_TRACE(decoded ? "decoded" : "bytes");
        TWrHtmlParser parser;
        ShowEverything(parser);
        if (decoded)
            parser.SetDecoder(DecodeUtf8);
        parser.AttachSourceText(page);
        int tags = 0;
        while (parser.AdvanceToNextPiece()) {
            if (parser.PieceType() != ptHtmlTag)
                continue;
            const WideString name = parser.HtmlTag()->TagName();
            EXPECT_EQ(parser.HtmlTag()->TagID(), LookupTagId(name.data(), static_cast<int>(name.size())))
                << Utf8(name) << " at tag " << tags;
            ++tags;
        }
        EXPECT_EQ(tags, static_cast<int>(6 * std::size(names)));
    }
}

// A tag name added to the table while a parser lives is seen by that parser, though it looked the
// name up before.
TEST(HtmlTokenizer, ATagNameAddedLaterIsSeen) {
    EnsureHtmlTables();
    TWrHtmlParser parser;
    ShowEverything(parser);
    parser.AttachSourceText("<zq><zq>");
    EXPECT_EQ(DumpAll(parser), "<zq#0> | <zq#0>");
    AddTagId(u"zq", 4000);
    parser.AttachSourceText("<zq>");
    const std::string after = DumpAll(parser);
    const WideString key = u"zq";
    HtmlTagIdTable()->Delete(&key);
    EXPECT_EQ(after, "<zq#4000>");
}

TEST(HtmlTokenizer, PieceTypeNames) {
    EXPECT_STREQ(PieceTypeName(ptComment), "ptComment");
    EXPECT_STREQ(PieceTypeName(ptXmlPI), "ptXmlPI");
    EXPECT_STREQ(PieceTypeName(0), "ptNone");
    EXPECT_STREQ(PieceTypeName(16), "ptNone");
}

} // namespace
