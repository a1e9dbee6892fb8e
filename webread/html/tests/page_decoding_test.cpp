// How a page's bytes are decoded: the labels read from the header and from META tags, and which
// source wins.
#include "webread/html/page_decoding.h"

#include "html_test_util.h"
#include "platform/testing/damaged_copies.h"
#include "webread/html/charset_tables.h"
#include "webread/unicode/single_byte_codecs.h"

#include <gtest/gtest.h>

namespace {

using namespace webread::html;

TEST(PageDecoding, LabelsAreReadFromHeadersAndMeta) {
    EXPECT_EQ(ContentTypeCharset("text/html; charset=UTF-8"), "UTF-8");
    EXPECT_EQ(ContentTypeCharset("text/html; foo=bar;  charset = 'koi8-r' ; x=y"), "koi8-r");
    EXPECT_EQ(ContentTypeCharset("text/html"), "");
    EXPECT_EQ(ContentTypeCharset("text/html; xcharset=utf-8"), "");
    EXPECT_EQ(MetaCharset("<meta name=x content=y><meta charset=\"utf-8\">"), "utf-8");
    EXPECT_EQ(MetaCharset("<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=koi8-r'>"), "koi8-r");
    EXPECT_EQ(MetaCharset("<meta http-equiv=refresh content=\"0; charset=utf-8\">"), "");
    EXPECT_EQ(MetaCharset("<metadata charset=utf-8>"), "");
    EXPECT_EQ(MetaCharset("<meta charset=\"utf-8"), "utf-8") << "a tag cut off at the end of the page";
    EXPECT_EQ(MetaCharset(std::string(MetaCharsetWindow - 10, ' ') + "<meta charset=utf-8>"), "")
        << "a tag that ends past the window";
}

TEST(PageDecoding, OnlyTypesThatCanBePagesAreRead) {
    for (const char *page : {"", "text/html", "TEXT/HTML; charset=utf-8", "text/plain", " text/html ;q", "text/xml",
                             "application/xhtml+xml", "application/xml", "application/rss+xml", "garbage"})
        EXPECT_TRUE(IsPageMediaType(page)) << page;
    for (const char *other : {"image/png", "Image/JPEG", "audio/mpeg", "video/mp4", "font/woff2", "model/gltf+json",
                              "application/pdf", "application/octet-stream", "application/zip; name=x.zip",
                              "application/json"})
        EXPECT_FALSE(IsPageMediaType(other)) << other;
}

TEST(PageDecoding, TheSourceThatWinsGivesTheDecoder) {
    BuildCharsetNameTable();
    struct Case {
        const char *Name;
        std::string Bytes;
        const char *ContentType;
        const TWrDecoder *Decoder;
        int Skip;
    } cases[] = {
        {"Utf8Bom", "\xEF\xBB\xBF<p>", "text/html; charset=windows-1251", &DecodeUtf8Pairs, 3},
        {"Utf16BigEndianBom", "\xFE\xFF", "", &DecodeUtf16BEPairs, 2},
        {"Utf16LittleEndianBom", "\xFF\xFE", "", &DecodeUtf16LEPairs, 2},
        {"HeaderBeatsMeta", "<meta charset=windows-1251>", "text/html; charset=utf-8", &DecodeUtf8Pairs, 0},
        {"UnknownHeaderFallsToMeta", "<meta charset=utf-8>", "text/html; charset=bogus", &DecodeUtf8Pairs, 0},
        {"Latin1ReadsAs1252", "", "text/html; charset=ISO-8859-1", &DecodeWindows1252, 0},
        {"MetaUtf16MeansUtf8", "<meta charset=utf-16>", "", &DecodeUtf8Pairs, 0},
        {"HeaderUtf16BigEndian", "", "text/html; charset=UTF-16BE", &DecodeUtf16BEPairs, 0},
        {"NothingDeclared", "<p>caf\xE9", "", &DecodeWindows1252, 0},
        // Undeclared: well-formed UTF-8 past ASCII is read as UTF-8; anything short of that is not.
        {"UndeclaredUtf8", "<p>Gr\xC3\xBC\xC3\x9F" + std::string(20, 'x') + "\xE2\x80\x93 \xF0\x9F\x98\x80", "",
         &DecodeUtf8Pairs, 0},
        {"UndeclaredAscii", "<p>plain text, long enough to be read a word at a time", "", &DecodeWindows1252, 0},
        {"UndeclaredOverlong", "<p>\xC0\xAF \xC3\xA9", "", &DecodeWindows1252, 0},
        {"UndeclaredOverlongThreeBytes", "<p>\xE0\x80\xAF", "", &DecodeWindows1252, 0},
        {"UndeclaredSurrogate", "<p>\xED\xA0\x80", "", &DecodeWindows1252, 0},
        {"UndeclaredPastUnicode", "<p>\xF4\x90\x80\x80", "", &DecodeWindows1252, 0},
        {"UndeclaredCutShort", "<p>caf\xC3", "", &DecodeWindows1252, 0},
        {"UndeclaredLoneContinuation", "<p>\xC3\xA9\xA9", "", &DecodeWindows1252, 0},
        {"UndeclaredAccentsIn1252", "<p>d\xE9j\xE0 vu, na\xEFve", "", &DecodeWindows1252, 0},
        {"DeclaredWinsOverUtf8Bytes", "<p>caf\xC3\xA9", "text/html; charset=ISO-8859-1", &DecodeWindows1252, 0},
    };
    for (const Case &c : cases) {
        TPageEncoding e = ChoosePageEncoding(c.Bytes, c.ContentType);
        EXPECT_EQ(e.Decoder->ReadChar, c.Decoder->ReadChar) << c.Name;
        EXPECT_EQ(e.SkipBytes, c.Skip) << c.Name;
    }
}

TEST(PageDecoding, TheParserReadsThePageWithoutItsByteOrderMark) {
    EnsureHtmlTables();
    BuildCharsetNameTable();
    const std::string page = "\xEF\xBB\xBF<p>caf\xC3\xA9";
    TWrHtmlParser parser;
    parser.SetFilterText(fiShow);
    AttachPageSource(parser, page, "text/html; charset=windows-1251");
    EXPECT_EQ(DumpAll(parser), "Text'café'");
}

} // namespace

namespace {

// A page as it comes from outside, damaged every way: the charset choice and the tokenizer meet each
// copy with a result or our Exception.
TEST(PageDecoding, DamagedPagesAreReadOrRefusedCleanly) {
    EnsureHtmlTables();
    BuildCharsetNameTable();
    const std::string page = "\xEF\xBB\xBF<!DOCTYPE html><html><head>"
                             "<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=windows-1251'>"
                             "<meta charset=\"utf-8\"><title>T&amp;t &#x263A;</title>"
                             "<script>var s = \"</p>\";</script><!-- c --></head>"
                             "<body><a href=\"x.html?a=1&b\">caf\xC3\xA9</a><pre>\r\n x</pre></body></html>";
    testsupport::ReplayDamagedCopies(page, [](const std::string &Bytes) {
        MetaCharset(Bytes);
        ContentTypeCharset(Bytes);
        TWrHtmlParser parser;
        ShowEverything(parser);
        AttachPageSource(parser, Bytes, "text/html; charset=" + std::string(Bytes.substr(0, 12)));
        DumpAll(parser);
    });
}

} // namespace
