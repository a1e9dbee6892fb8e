// Escaping and unescaping of XML texts, and what the XML parser makes of the escaped text: one
// decoding by the parser must give back exactly the text that was escaped.
#include "app/document/xml_escaping.h"

#include "platform/xml/xml_document.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *name;
    WideString in;
    WideString out;
};

TEST(XmlEscaping, EncodeText) {
    const Case cases[] = {
        {"empty", u"", u""},
        {"plain", u"plain text", u"plain text"},
        {"each entity once", u"a<b & \"c\"", u"a&lt;b &amp; &quot;c&quot;"},
        {"apostrophe and greater", u"it's > 2", u"it&apos;s &gt; 2"},
        {"inserted entities not escaped again", u"&", u"&amp;"},
        {"entity text is escaped as text", u"&lt;&amp;", u"&amp;lt;&amp;amp;"},
        {"CR kept as a reference, LF and TAB literal", u"a\r\nb\tc", u"a&#13;\nb\tc"},
        {"forbidden controls dropped",
         u"a\x01"
         u"b\x0B\x0C\x1F"
         u"c\x7F",
         u"abc\x7F"},
        {"NUL dropped", WideString(u"a\0b", 3), u"ab"},
        {"non-characters dropped", u"x\xFFFE\xFFFFy", u"xy"},
        {"non-Latin kept", u"Привет 日本語 Ünïcødé", u"Привет 日本語 Ünïcødé"},
        {"surrogate pair kept", u"\xD83D\xDE00!", u"\xD83D\xDE00!"},
        {"lone high surrogate",
         u"a\xD83D"
         u"b",
         u"a\xFFFD"
         u"b"},
        {"lone low surrogate",
         u"\xDE00"
         u"b",
         u"\xFFFD"
         u"b"},
        {"high surrogate at the end", u"a\xD83D", u"a\xFFFD"},
        {"reversed pair", u"\xDE00\xD83D", u"\xFFFD\xFFFD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeXmlText(c.in), c.out);
    }
}

TEST(XmlEscaping, EncodeAttributeAlsoEscapesLineBreaksAndTabs) {
    const Case cases[] = {
        {"empty", u"", u""},
        {"entities", u"<a href=\"x\">&'", u"&lt;a href=&quot;x&quot;&gt;&amp;&apos;"},
        {"CR LF TAB", u"a\r\nb\tc", u"a&#13;&#10;b&#9;c"},
        {"controls dropped",
         u"a\x02\x1B"
         u"b",
         u"ab"},
        {"non-Latin kept", u"Ελλάδα/路径", u"Ελλάδα/路径"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EncodeXmlAttrText(c.in), c.out);
    }
}

TEST(XmlEscaping, Decode) {
    const Case cases[] = {
        {"empty", u"", u""},
        {"entities", u"&lt;&gt;&apos;&quot;&amp;", u"<>'\"&"},
        {"escaped entity text stays entity text", u"&amp;lt;", u"&lt;"},
        {"escaped ampersand entity", u"&amp;amp;", u"&amp;"},
        {"character references", u"a&#13;&#10;b&#9;c", u"a\r\nb\tc"},
        {"escaped character reference", u"&amp;#13;", u"&#13;"},
        {"other entities left alone", u"&nbsp;&#65;&copy", u"&nbsp;&#65;&copy"},
        {"non-Latin kept", u"Ж&lt;ж", u"Ж<ж"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeXmlText(c.in), c.out);
    }
}

// Texts XML can carry; every one must come back unchanged from both routes.
const WideString RoundTripTexts[] = {
    u"",
    u"Fish & Chips <b>\"best\"</b> it's",
    u"&lt;&amp;&gt;&apos;&quot;&#13;&#10;&#9;&amp;amp;",
    u"two\r\nlines\rand\nbreaks\tand tabs",
    u"  leading and trailing blanks  ",
    u"   ",
    u"\r\n",
    u"Grüße, Καλημέρα, こんにちは, 😀",
    u"]]> and <![CDATA[ text",
};

TEST(XmlEscaping, DecodeUndoesEncode) {
    for (const WideString &text : RoundTripTexts) {
        SCOPED_TRACE(WideToUtf8(text));
        EXPECT_EQ(DecodeXmlText(EncodeXmlText(text)), text);
        EXPECT_EQ(DecodeXmlText(EncodeXmlAttrText(text)), text);
    }
}

// The readers take values from the parser without decoding again; escaping must be exactly what
// the parser undoes, in element text and in attributes alike.
TEST(XmlEscaping, ParserGivesBackTheEscapedText) {
    for (const WideString &text : RoundTripTexts) {
        SCOPED_TRACE(WideToUtf8(text));
        const std::string xml =
            "<r a=\"" + WideToUtf8(EncodeXmlAttrText(text)) + "\"><e>" + WideToUtf8(EncodeXmlText(text)) + "</e></r>";
        TXMLDocument doc;
        doc.LoadFromXML(xml);
        const TXMLNode root = doc.DocumentElement();
        EXPECT_EQ(Utf8ToWide(root.Attribute("a").value_or("<missing>")), text);
        EXPECT_EQ(Utf8ToWide(root.ChildElement("e").Text()), text);
    }
}

TEST(XmlEscaping, EncodedForbiddenCharactersStillParse) {
    const WideString text = u"a\x01\x08\x0B\x0C\x0E\x1F\xFFFE\xFFFF\xD800"
                            u"b";
    TXMLDocument doc;
    doc.LoadFromXML("<r a=\"" + WideToUtf8(EncodeXmlAttrText(text)) + "\">" + WideToUtf8(EncodeXmlText(text)) + "</r>");
    EXPECT_EQ(Utf8ToWide(doc.DocumentElement().Text()), u"a\xFFFD"
                                                        u"b");
    EXPECT_EQ(Utf8ToWide(*doc.DocumentElement().Attribute("a")), u"a\xFFFD"
                                                                 u"b");
}

// Texts kept as UTF-8 are escaped to the very bytes their wide form gives, so a file written from
// either form is the same; text that is not well-formed UTF-8 goes through its wide form.
TEST(XmlEscaping, EscapingUtf8GivesTheBytesOfTheWideForm) {
    using document::xml::EscapeToUtf8;
    using document::xml::EscapeUtf8;
    using document::xml::TXmlValue;
    const WideString wide[] = {
        u"",
        u"plain",
        u"a<b & \"c\" it's >",
        u"&lt;&amp;",
        u"a\r\nb\tc",
        u"a\x01b\x0B\x0C\x1F"
        u"c\x7F",
        WideString(u"a\0b", 3),
        u"x\xFFFE\xFFFFy\xFFFD",
        u"Привет 日本語",
        u"\xD83D\xDE00!",
        u"a\xD83D"
        u"b",
        u"a run of plain text, then Привет, then plain text again",
        // Forbidden characters after runs longer than a machine word, one across a word's edge.
        u"0123456789abcdef\x01 and on\x1F",
        u"0123456\xFFFE"
        u"89abcdef\xFFFF",
        u"01234567890123\xFFFD\x7F\r",
    };
    const std::string bytes[] = {
        "\xC0\xAF",
        "\xED\xA0\x80x",
        "\xF4\x90\x80\x80",
        "\xE6\x97",
        "\x80\xBF",
        "x\xEF\xBF\xBE\xEF\xBF",
        "\xF0\x9F\x98",
        // Faults after a run of ASCII longer than a machine word, in the middle and at the end.
        "0123456789abcdef\x80 and more text",
        "a long run of plain text\xE6\x97",
    };
    std::vector<std::pair<std::string, WideString>> cases;
    for (const WideString &w : wide)
        cases.emplace_back(WideToUtf8(w), w);
    // Each character that is escaped or dropped at every place of two machine words of plain text,
    // alone, and two of them side by side: none may be passed over with its word.
    const WideString special[] = {u"&",  u"<",  u">",    u"'",    u"\"",     u"\r",
                                  u"\n", u"\t", u"\x01", u"\x1F", u"\xFFFE", u"\xFFFF"};
    for (std::size_t at = 0; at <= 16; ++at)
        for (const WideString &c : special) {
            const WideString before(at, u'a'), after(16 - at, u'z');
            cases.emplace_back(WideToUtf8(before + c + after), before + c + after);
            cases.emplace_back(WideToUtf8(before + c + c + u"\xE9" + after), before + c + c + u"\xE9" + after);
        }
    for (const std::string &b : bytes)
        cases.emplace_back(b, Utf8ToWide(b));
    for (const auto &[utf8, asWide] : cases) {
        SCOPED_TRACE(::testing::PrintToString(utf8));
        for (TXmlValue kind : {TXmlValue::Text, TXmlValue::Attribute})
            EXPECT_EQ(EscapeUtf8(utf8, kind), EscapeToUtf8(asWide, kind));
        EXPECT_EQ(IsWellFormedUtf8(utf8), utf8 == WideToUtf8(asWide));
    }
}

} // namespace
