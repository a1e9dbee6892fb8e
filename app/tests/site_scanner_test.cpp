// The scan against a site in memory: which links are followed, how a page's bytes are decoded and
// what of a page is kept, and the run of a scan (start address, rescans, unreached pages, stops,
// failures, redirects, the scratch file).
#include "scan_test_site.h"

#include "app/scan/url_key_set.h"

#include "platform/core/datetime.h"

#include <malloc.h>
#include <sstream>
#include <unistd.h>

using namespace scantest;

namespace {

const AnsiString Base = "http://site.test/";

// ---- Which links are followed ---------------------------------------------------------------------

struct LinkCase {
    const char *Name;
    const char *Link;      // an href on the page Base + "dir/a.html"
    const char *Expected;  // the address fetched because of it, "" for none
    const char *Extension; // an extra allowed extension, if any
};

const LinkCase LinkCases[] = {
    {"RelativeWithFragment", "page2.html#top", "http://site.test/dir/page2.html", nullptr},
    {"FolderGetsSlash", "/dir2", "http://site.test/dir2/", nullptr},
    {"QueryKeepsPath", "/list?x=1", "http://site.test/list?x=1", nullptr},
    {"QueryOnlyAgainstDocument", "?page=2", "http://site.test/dir/a.html?page=2", nullptr},
    {"FragmentAfterQuery", "/list?x=1#f", "http://site.test/list?x=1", nullptr},
    {"FolderWithFragmentGetsSlash", "/dir3#x", "http://site.test/dir3/", nullptr},
    {"DotInFragmentIsNoExtension", "/dir4#a.b", "http://site.test/dir4/", nullptr},
    {"QuestionMarkInFragmentIsNoQuery", "/dir5#x?y", "http://site.test/dir5/", nullptr},
    {"AbsoluteFolderWithFragment", "http://site.test/dir6#x", "http://site.test/dir6/", nullptr},
    {"DotInLastSegmentIsExtension", "/dir.b2", "", nullptr},
    {"ListedOddExtension", "/dir.b2", "http://site.test/dir.b2", ".b2"},
    {"ExtensionRunsOverSlashes", "/dir.old/page", "", nullptr},
    {"ExtensionOverSlashesListed", "/dir.old/page", "http://site.test/dir.old/page", ".oldpage"},
    {"ImageNotListed", "image.jpg", "", nullptr},
    {"ExtensionIgnoresCase", "IMAGE.JPG", "http://site.test/dir/IMAGE.JPG", ".jpg"},
    {"OtherHost", "http://other.test/x.html", "", nullptr},
    {"CapitalHostIsOutside", "HTTP://SITE.TEST/x.html", "", nullptr},
    {"Mailto", "mailto:me@site.test", "", nullptr},
    {"Javascript", "javascript:go()", "", nullptr},
    {"FragmentOnlyIsThisPage", "#top", "", nullptr},
    {"SameAsFetchedButCase", "/DIR/A.HTML", "", nullptr},
    {"IgnoredFileIgnoringCase", "/Secret.html", "", nullptr},
    {"IgnoredFolderPrefix", "/private/x.html", "", nullptr},
    {"IgnoredFolderIsCaseSensitive", "/Private/x.html", "http://site.test/Private/x.html", nullptr},
    {"AbsoluteInside", "http://site.test/abs.htm", "http://site.test/abs.htm", nullptr},
    {"ParentFolder", "../up.php", "http://site.test/up.php", nullptr},
    {"RootIndexIsTheRoot", "/index.html", "", nullptr},
    {"RootIndexInCapitalsIsTheRoot", "/INDEX.HTML", "", nullptr},
    {"IndexWithAQueryIsAPageOfItsOwn", "/index.html?x=1", "http://site.test/index.html?x=1", nullptr},
    {"NameEndingInIndexIsAPageOfItsOwn", "/myindex.html", "http://site.test/myindex.html", nullptr},
};

class LinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkTest, FollowsOnlyLinksInsideTheSite) {
    const LinkCase &c = GetParam();
    TMemorySite site;
    if (c.Extension)
        site.Extensions.push_back(c.Extension);
    site.Db.AddIgnoredFile("http://site.test/secret.html");
    site.Db.AddIgnoredFolder("http://site.test/private/");
    site.Pages[Base] = {"<a href=\"dir/a.html\">a</a>"};
    site.Pages[Base + "dir/a.html"] = {std::string("<a href=\"") + c.Link + "\">x</a>"};
    site.Scan(Base);
    std::vector<AnsiString> expected{Base, Base + "dir/a.html"};
    if (*c.Expected)
        expected.push_back(c.Expected);
    EXPECT_EQ(site.Fetched, expected);
}

INSTANTIATE_TEST_SUITE_P(Links, LinkTest, ::testing::ValuesIn(LinkCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST(ScanLinks, FramesAndIframesAreFollowedOtherSourcesNot) {
    TMemorySite site;
    site.Pages[Base] = {"<frameset><frame src=f.html></frameset><iframe src=i.html longdesc=d.html></iframe>"
                        "<img src=p.html><link href=l.html><script src=s.html></script><area href=ar.html>"};
    site.Scan(Base);
    EXPECT_EQ(site.Fetched, (std::vector<AnsiString>{Base, Base + "f.html", Base + "d.html", Base + "i.html"}));
}

TEST(ScanLinks, HostWithUnderscoreAndCycles) {
    TMemorySite site;
    const AnsiString base = "http://my_site.test/";
    site.Pages[base] = {"<a href=b.html>b</a><a href=./>self</a>"};
    site.Pages[base + "b.html"] = {"<a href=/>home</a><a href=b.html>me</a><a href=B.HTML>me</a>"};
    site.Scan(base);
    EXPECT_EQ(site.Fetched, (std::vector<AnsiString>{base, base + "b.html"}));
    EXPECT_EQ(site.Scanner.State(), TScanState::Finished);
}

// A page's BASE element moves its relative links, as a browser follows them: only the first one,
// itself resolved against the page, and only for the page that holds it. The page keeps its own
// address.
TEST(ScanLinks, ABaseElementMovesThePagesRelativeLinks) {
    TMemorySite site;
    site.Pages[Base] = {"<head><base href=\"http://site.test/docs/\"><base href=\"/other/\"></head>"
                        "<a href=a.html>a</a><a href=/b.html>b</a>"};
    site.Pages[Base + "docs/a.html"] = {"<base href='sub/'><a href=c.html>c</a>"};
    site.Pages[Base + "docs/sub/c.html"] = {"<a href=d.html>d</a>"};
    site.Pages[Base + "b.html"] = {"<base href='http://other.test/'><a href=e.html>e</a>"
                                   "<base href='javascript:x()'>"};
    site.Scan(Base);
    EXPECT_EQ(site.Fetched, (std::vector<AnsiString>{Base, Base + "docs/a.html", Base + "b.html",
                                                     Base + "docs/sub/c.html", Base + "docs/sub/d.html"}));
    std::vector<std::string> stored;
    for (int i = 0; i < site.Db.PageCount(); ++i)
        stored.emplace_back(site.Db.Pages(i).UrlUtf8());
    EXPECT_NE(std::find(stored.begin(), stored.end(), Base + "docs/a.html"), stored.end());
}

// Under both of its addresses a folder's page is fetched and stored once, under the first one met.
TEST(ScanLinks, AFolderAndItsIndexAreOnePage) {
    TMemorySite site;
    site.Pages[Base] = {"<a href=index.html>home</a><a href=sub/index.html>sub</a><a href=sub/>sub</a>"};
    site.Pages[Base + "sub/index.html"] = {"<a href=./>here</a><a href=../index.html>home</a><p>Sub"};
    site.Scan(Base);
    EXPECT_EQ(site.Fetched, (std::vector<AnsiString>{Base, Base + "sub/index.html"}));
    EXPECT_EQ(site.Db.PageCount(), 2);
}

// One page however its link spells it: a blank or a letter past ASCII written as it is or as the
// escape that the request sends for it asks the server for the same page, fetched and stored once.
TEST(ScanLinks, ALinkWrittenAsItIsOrEscapedIsOnePage) {
    TMemorySite site;
    site.Pages[Base] = {"<a href=\"a b.html\">raw</a><a href=\"a%20b.html\">escaped</a>"
                        "<a href=\"caf\xC3\xA9/\">raw</a><a href=\"caf%c3%a9/\">escaped</a><a href=\"caf%C3%A9/\">e</a>"};
    site.Pages[Base + "a b.html"] = {"<p>Spaced"};
    site.Pages[Base + "caf\xC3\xA9/"] = {"<p>Accented"};
    site.Scan(Base);
    EXPECT_EQ(site.Fetched, (std::vector<AnsiString>{Base, Base + "a b.html", Base + "caf\xC3\xA9/"}));
    EXPECT_EQ(site.Db.PageCount(), 3);
}

// ---- Decoding a page ----------------------------------------------------------------------------

struct CharsetCase {
    const char *Name;
    std::string Bytes;
    const char *ContentType;
    const char *Text; // the stored text, UTF-8
};
// By name: the test framework would otherwise print the struct's bytes, padding included.
[[maybe_unused]] void PrintTo(const CharsetCase &Case, std::ostream *Out) { *Out << Case.Name; }

const std::string Cafe1252 = "caf\xE9 \x80 \x93q\x94";
const std::string Privet1251 = "\xEF\xF0\xE8\xE2\xE5\xF2";

const CharsetCase CharsetCases[] = {
    {"NothingDeclaredIsWindows1252", "<p>" + Cafe1252, "text/html", "café € “q” "},
    {"Latin1LabelReadsAs1252", "<p>" + Cafe1252, "text/html; charset=ISO-8859-1", "café € “q” "},
    {"HeaderCharset", "<p>" + Privet1251, "text/html; charset=windows-1251", "привет "},
    {"QuotedHeaderCharset", "<p>" + Privet1251, "text/html;charset=\"CP1251\"", "привет "},
    {"MetaCharset", "<meta charset=windows-1251><p>" + Privet1251, "text/html", "привет "},
    {"MetaHttpEquiv", "<META HTTP-EQUIV='Content-Type' CONTENT='text/html; charset=windows-1251'><p>" + Privet1251, "",
     "привет "},
    {"HeaderBeatsMeta", "<meta charset=windows-1251><p>caf\xC3\xA9", "text/html; charset=utf-8", "café "},
    {"UnknownHeaderFallsToMeta", "<meta charset=utf-8><p>caf\xC3\xA9", "text/html; charset=bogus", "café "},
    {"UnknownMetaFallsTo1252", "<meta charset=bogus><p>caf\xE9", "", "café "},
    {"BomBeatsHeader", "\xEF\xBB\xBF<p>caf\xC3\xA9", "text/html; charset=windows-1251", "café "},
    {"Utf16LittleEndianBom", std::string("\xFF\xFE<\0p\0>\0h\0\xE9\0", 12), "", "hé "},
    {"MetaUtf16MeansUtf8", "<meta charset=utf-16><p>caf\xC3\xA9", "", "café "},
    {"MetaPast1024BytesIgnored", "<!--" + std::string(1030, 'x') + "--><meta charset=windows-1251><p>caf\xE9", "",
     "café "},
    {"UndeclaredUtf8IsDetected", "<p>Gr\xC3\xBC\xC3\x9F \xE2\x80\x93 caf\xC3\xA9", "text/html", "Grüß – café "},
    {"MetaPast1024BytesIgnoredUtf8Detected",
     "<!--" + std::string(1030, 'x') + "--><meta charset=windows-1251><p>caf\xC3\xA9", "", "café "},
    // Characters past U+FFFF (an emoji, a CJK ideograph of extension B) are kept, declared or not.
    {"DeclaredUtf8PastTheBasicPlane", "<meta charset=utf-8><p>smile \xF0\x9F\x98\x80 \xF0\xA0\x80\x8B", "",
     "smile \xF0\x9F\x98\x80 \xF0\xA0\x80\x8B "},
    {"Utf16PastTheBasicPlane", std::string("\xFF\xFE<\0p\0>\0=\xD8\x00\xDE!\0", 14), "", "\xF0\x9F\x98\x80! "},
    {"UndeclaredUtf8PastTheBasicPlane", "<p>\xF0\x9F\x98\x80!", "text/html", "\xF0\x9F\x98\x80! "},
};

class CharsetTest : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(CharsetTest, DecodesAsABrowserWould) {
    const CharsetCase &c = GetParam();
    TMemorySite site;
    site.Pages[Base] = {c.Bytes, c.ContentType};
    site.Scan(Base);
    ASSERT_EQ(site.Db.PageCount(), 1);
    EXPECT_EQ(site.Db.Pages(0).Content(), c.Text);
}

INSTANTIATE_TEST_SUITE_P(Charsets, CharsetTest, ::testing::ValuesIn(CharsetCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

// ---- What of a page is kept ----------------------------------------------------------------------

TEST(ScanPage, TitleMetaAndText) {
    TMemorySite site;
    site.Pages[Base] = {"<html><head><title>Home page</title>"
                        "<meta name=\"Keywords\" content=\"a,b\"><meta name=keywords content=c>"
                        "<meta name=\"description\" content=\"About us\" />"
                        "<script>var hidden = 1;</script><style>p{}</style></head>"
                        "<body><!-- note --><p>First\r\nline and\nsecond   line</p>"
                        "<p>  \n  </p><a href=x.html>Link text</a> tail &amp; end</body></html>"};
    site.Scan(Base);
    ASSERT_EQ(site.Db.PageCount(), 1);
    const SpideredPage &page = site.Db.Pages(0);
    EXPECT_EQ(Utf8(page.Title()), "Home page");
    EXPECT_EQ(Utf8(page.MetaKeywords()), "a,bc");
    EXPECT_EQ(Utf8(page.MetaDescription()), "About us");
    EXPECT_EQ(page.Content(), "First line and second   line Link text tail & end ");
    EXPECT_EQ(page.Weight(), 1);
    EXPECT_EQ(page.ManuallyAdded(), 0);
    EXPECT_EQ(Utf8(page.Indexed()), FormatDateTime(FormatSettings.ShortDateFormat, Date()));
}

// A page read ahead (as the scan window's reader thread does) is taken exactly as one the scan reads
// itself: its links resolved against where it came from (after a redirect too), failed pages, META
// fields, a text over the limit, a page in another code page, one whose bytes cannot be decoded.
TEST(ScanPage, APageReadAheadIsTakenAsOneReadByTheScan) {
    auto scan = [](bool ReadAhead) {
        TMemorySite site;
        site.ReadAhead = ReadAhead;
        site.Queueing = true;
        std::string long_text(scan::MaxPageTextBytes + 10, 'w');
        site.Pages[Base] = {"<title>Home</title><meta name=description content=D><a href=a.html>a</a>"
                            "<a href=docs/b.html>b</a><a href=gone.html>g</a><a href=moved.html>m</a>"};
        site.Pages[Base + "a.html"] = {"<p>A " + long_text};
        site.Pages[Base + "docs/b.html"] = {"<title>\xc1</title><a href=d.html>d</a>", "text/html; charset=koi8-r"};
        site.Pages[Base + "moved.html"] = {"<title>Moved</title><a href=e.html>e</a>", "text/html",
                                           Base + "sub/moved.html"};
        site.Pages[Base + "sub/e.html"] = {"<title>E</title>"};
        site.Pages[Base + "docs/d.html"] = {"\xff\xfe<\x00p\x00>\x00\x00\xd8", "text/html; charset=utf-16"};
        site.Scan(Base);
        EXPECT_EQ(site.Finished, 1);
        std::ostringstream dump;
        for (const AnsiString &url : site.Fetched)
            dump << "fetched " << url << "\n";
        for (int i = 0; i < site.Db.PageCount(); ++i) {
            const SpideredPage &p = site.Db.Pages(i);
            dump << Utf8(p.Url()) << " | " << Utf8(p.Title()) << " | " << Utf8(p.MetaDescription()) << " | "
                 << p.Content().size() << " " << p.Content().substr(0, 20) << " | " << p.TextCut() << "\n";
        }
        return dump.str();
    };
    const std::string readByScan = scan(false);
    EXPECT_NE(readByScan.find("fetched " + Base + "docs/d.html"), std::string::npos) << readByScan;
    EXPECT_NE(readByScan.find("fetched " + Base + "sub/e.html"), std::string::npos) << readByScan;
    EXPECT_EQ(scan(true), readByScan);
}

// The title and the META texts keep them too, as the tree shows and the page file keeps them.
TEST(ScanPage, TitleAndMetaKeepCharactersPastTheBasicPlane) {
    TMemorySite site;
    site.Pages[Base] = {"<title>Party \xF0\x9F\x8E\x89</title><meta name=keywords content=\"\xF0\x9F\x8E\x82,cake\">"
                        "<meta name=description content=\"\xF0\xA0\x80\x8B name\">",
                        "text/html; charset=utf-8"};
    site.Scan(Base);
    ASSERT_EQ(site.Db.PageCount(), 1);
    const SpideredPage &page = site.Db.Pages(0);
    EXPECT_EQ(page.Title(), u"Party \U0001F389");
    EXPECT_EQ(page.MetaKeywords(), u"\U0001F382,cake");
    EXPECT_EQ(page.MetaDescription(), u"\U0002000B name");
    EXPECT_EQ(page.TitleUtf8(), "Party \xF0\x9F\x8E\x89");
}

TEST(ScanPage, EachPageStartsWithoutTheLastOnesTitle) {
    TMemorySite site;
    site.Pages[Base] = {"<title>One</title><a href=b.html>b</a>"};
    site.Pages[Base + "b.html"] = {"<p>no title"};
    site.Scan(Base);
    ASSERT_EQ(site.Db.PageCount(), 2);
    EXPECT_EQ(Utf8(site.Db.Pages(1).Title()), "");
}

TEST(ScanPage, TextPieceLineBreaks) {
    using scan::PageTextPiece;
    EXPECT_EQ(PageTextPiece(u"one\r\ntwo\rthree\nfour"), "one two three four");
    EXPECT_EQ(PageTextPiece(u"\n\n  x  y \r\n"), "x  y");
    EXPECT_EQ(PageTextPiece(u"\r\n\t "), "");
}

// The page text is built by appending each piece in place, in UTF-8: after what the text already
// holds, line breaks as one blank each, trimmed of blanks and control characters, and nothing for a
// blank piece.
TEST(ScanPage, TextPieceAppendedInPlace) {
    struct Case {
        std::u16string_view Piece;
        const char *Text;
        bool Added;
    };
    const Case cases[] = {
        {u"one\r\ntwo\rthree\nfour", "> one two three four", true},
        {u"\n\n  x  y \r\n", "> x  y", true},
        {u"\r\n\t ", "> ", false},
        {u"", "> ", false},
        {u"a\r\r\nb\n\rc", "> a  b  c", true},
        {u"\ta\r\n\r\nb\r", "> a  b", true},
        {u"\x1f\x01z\x7f", "> z\x7f", true},
        {u"\r\ncaf\u00e9\r\n\u043c\u0438\u0440\nfin\u00e9\r\n", "> caf\u00e9 \u043c\u0438\u0440 fin\u00e9", true},
        {u"a long line of text\r\nthat breaks\rafter a block\n", "> a long line of text that breaks after a block", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        AnsiString text = "> ";
        EXPECT_EQ(scan::AppendPageTextPiece(text, c.Piece), c.Added);
        EXPECT_EQ(text, c.Text);
        EXPECT_EQ("> " + scan::PageTextPiece(c.Piece), c.Text);
    }
}

// ---- The run of a scan ---------------------------------------------------------------------------

struct StartCase {
    const char *Typed;
    TScanStart Result;
    const char *Address;        // what the address box then reads, and the first page fetched
    const char *Site = nullptr; // the site's address, when not the same
};

TEST(ScanStart, AddressIsCheckedTrimmedAndGivenASlash) {
    const StartCase cases[] = {
        {"  http://site.test  ", TScanStart::Started, "http://site.test/"},
        {"https://site.test/dir", TScanStart::Started, "https://site.test/dir/"},
        {"http://site.test/v2/", TScanStart::Started, "http://site.test/v2/"},
        // The main page's address: the scan starts there, and its folder is the site.
        {" http://site.test/index.html ", TScanStart::Started, "http://site.test/index.html", "http://site.test/"},
        {"http://site.test/docs/start.php?lang=en", TScanStart::Started, "http://site.test/docs/start.php?lang=en",
         "http://site.test/docs/"},
        {"http://site.test/list?page=2", TScanStart::Started, "http://site.test/list?page=2", "http://site.test/"},
        {"", TScanStart::NoAddress, ""},
        {"http://", TScanStart::NoAddress, "http://"},
        {"   ", TScanStart::NoAddress, ""},
        // A host typed without a scheme, as into a browser's address bar, is a web site.
        {" www.site.test ", TScanStart::Started, "http://www.site.test/"},
        {"site.test:8080/docs", TScanStart::Started, "http://site.test:8080/docs/"},
        {"site.test/index.html", TScanStart::Started, "http://site.test/index.html", "http://site.test/"},
        {"http://https://site.test/", TScanStart::Started, "https://site.test/"},
        {"http://HTTP://site.test", TScanStart::Started, "HTTP://site.test/"},
        // Addresses of other kinds are refused, whether they name their scheme or not.
        {"ftp://site.test/", TScanStart::NotWebAddress, "ftp://site.test/"},
        {"file:///etc/", TScanStart::NotWebAddress, "file:///etc/"},
        {"mailto:owner@site.test", TScanStart::NotWebAddress, "mailto:owner@site.test"},
        {"C:\\site", TScanStart::NotWebAddress, "C:\\site"},
        {"site.test:port/", TScanStart::NotWebAddress, "site.test:port/"},
    };
    for (const StartCase &c : cases) {
        SCOPED_TRACE(c.Typed);
        TMemorySite site;
        site.Deferred = true;
        AnsiString typed = c.Typed;
        EXPECT_EQ(site.Scanner.Start(typed), c.Result);
        EXPECT_EQ(typed, c.Address);
        if (c.Result == TScanStart::Started) {
            EXPECT_EQ(site.Fetched, std::vector<AnsiString>{c.Address});
            EXPECT_EQ(site.Site, c.Site ? c.Site : c.Address);
            EXPECT_EQ(site.Scanner.BaseUrl(), site.Site);
            EXPECT_EQ(site.Scanner.StartUrl(), c.Address);
        } else {
            EXPECT_TRUE(site.Fetched.empty());
            EXPECT_EQ(site.Site, "");
        }
    }
}

// Scanned from its main page, a site keeps the pages of its folder and no others; the main page
// not found is the start page not reached.
TEST(ScanRun, AScanFromAPageCoversTheFolderItLiesIn) {
    TMemorySite site;
    site.Pages[Base + "docs/index.html"] = {"<a href=a.html>a</a><a href=sub/b.html>b</a><a href=../out.html>out</a>"};
    site.Pages[Base + "docs/a.html"] = {"<p>a"};
    site.Pages[Base + "docs/sub/b.html"] = {"<p>b"};
    site.Pages[Base + "out.html"] = {"<p>out"};
    AnsiString typed = Base + "docs/index.html";
    ASSERT_EQ(site.Scanner.Start(typed), TScanStart::Started);
    EXPECT_EQ(site.Fetched, (std::vector<AnsiString>{Base + "docs/index.html", Base + "docs/a.html",
                                                     Base + "docs/sub/b.html"}));
    EXPECT_EQ(site.Site, Base + "docs/");
    EXPECT_TRUE(site.Scanner.StartReached());

    TMemorySite missing;
    missing.Pages[Base + "index.html"] = {"", "", "", true};
    typed = Base + "index.html";
    ASSERT_EQ(missing.Scanner.Start(typed), TScanStart::Started);
    EXPECT_FALSE(missing.Scanner.StartReached());
    EXPECT_EQ(missing.Db.PageCount(), 0);
}

TEST(ScanRun, FailedPagesAreSkippedAndTheScanGoesOn) {
    TMemorySite site;
    site.Pages[Base] = {"<a href=bad.html>x</a><a href=missing.html>y</a><a href=ok.html>z</a>"};
    site.Pages[Base + "bad.html"] = {"", "", "", true};
    site.Pages[Base + "ok.html"] = {"<p>fine"};
    site.Scan(Base);
    EXPECT_EQ(site.Fetched.size(), 4u);
    EXPECT_EQ(site.PageUrls(), (std::vector<AnsiString>{Base, Base + "ok.html"}));
    EXPECT_EQ(site.Finished, 1);
    EXPECT_EQ(site.Label, "");
    EXPECT_EQ(site.Scanner.State(), TScanState::Finished);
}

// A script address that serves a picture or a file: its bytes are no page text. Stored earlier, such
// an address is not offered for removal either, as it was reached.
TEST(ScanRun, AnswersThatAreNoPagesAreNotStored) {
    for (bool readAhead : {false, true}) {
        TMemorySite site;
        site.ReadAhead = readAhead;
        site.Pages[Base] = {"<a href=captcha.php>c</a><a href=get.php?f=1>d</a><a href=feed.php>f</a>"};
        site.Pages[Base + "captcha.php"] = {std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR<a href=x.html>", 31),
                                            "image/png"};
        site.Pages[Base + "get.php?f=1"] = {"%PDF-1.4 <p>stream", "application/pdf; name=\"a.pdf\""};
        site.Pages[Base + "feed.php"] = {"<p>news", "application/xhtml+xml"};
        site.Db.AddOrUpdatePage(u"old", AnsiToWide(Base + "captcha.php"), "garbage", u"", u"", u"", u"", 0, 1);
        site.Site = Base;
        site.Scan(Base);
        // The record stored earlier stays as it was, as a failed download leaves it.
        EXPECT_EQ(site.PageUrls(), (std::vector<AnsiString>{Base + "captcha.php", Base, Base + "feed.php"}))
            << readAhead;
        EXPECT_EQ(site.Page(Base + "captcha.php")->Content(), "garbage");
        EXPECT_TRUE(site.Asked.empty()) << readAhead;
        EXPECT_EQ(std::count(site.Fetched.begin(), site.Fetched.end(), Base + "x.html"), 0) << "no link read from it";
        EXPECT_TRUE(site.Scanner.StartReached());
        EXPECT_EQ(site.Scanner.StartNotAPage(), "");
    }
    // A start address that is no page: nothing stored, and the scan says why.
    TMemorySite file;
    file.Pages[Base] = {"%PDF-1.4 <a href=a.html>", "application/pdf"};
    file.Scan(Base);
    EXPECT_EQ(file.Db.PageCount(), 0);
    EXPECT_FALSE(file.Scanner.StartReached());
    EXPECT_EQ(file.Scanner.StartNotAPage(), "application/pdf");
    file.Pages[Base] = {"<p>now a page"};
    file.Scan(Base);
    EXPECT_TRUE(file.Scanner.StartReached());
    EXPECT_EQ(file.Scanner.StartNotAPage(), "");
}

TEST(ScanRun, RescanOfTheSameSiteKeepsOwnerValuesAndUpdatesText) {
    TMemorySite site;
    site.Pages[Base] = {"<title>Old</title><p>old text"};
    site.Scan(Base);
    site.Db.Pages(0).SetWeight(7);
    site.Db.Pages(0).SetCustomKeywords("mine");
    site.Pages[Base] = {"<title>New</title><p>new text"};
    site.Scan(Base);
    ASSERT_EQ(site.Db.PageCount(), 1);
    EXPECT_EQ(Utf8(site.Db.Pages(0).Title()), "New");
    EXPECT_EQ(site.Db.Pages(0).Content(), "new text ");
    EXPECT_EQ(site.Db.Pages(0).Weight(), 7);
    EXPECT_EQ(Utf8(site.Db.Pages(0).UserKeywords()), "mine");
}

TEST(ScanRun, AnotherSiteAddressEmptiesTheDatabaseOnlyWhenTheOwnerAgrees) {
    TMemorySite site;
    site.Pages[Base] = {"<p>one"};
    site.Scan(Base);
    site.Db.AddOrUpdatePage(u"Hand", u"http://site.test/hand.html", "", u"", u"", u"", u"", 1, 1);
    const AnsiString other = "http://other.test/";
    site.Pages[other] = {"<p>two"};
    // No: nothing is fetched and nothing changes.
    site.DiscardAnswer = false;
    EXPECT_EQ(site.Scan(other), TScanStart::Declined);
    EXPECT_EQ(site.DiscardAsked, std::vector<AnsiString>{Base + " -> " + other});
    EXPECT_EQ(site.PageUrls(), (std::vector<AnsiString>{Base, "http://site.test/hand.html"}));
    EXPECT_EQ(site.Fetched.size(), 1u);
    EXPECT_EQ(site.Site, Base);
    // Yes: the other site's pages go first.
    site.DiscardAnswer = true;
    EXPECT_EQ(site.Scan(other), TScanStart::Started);
    EXPECT_EQ(site.PageUrls(), std::vector<AnsiString>{other});
    // The same site again, or an empty database, asks nothing.
    site.Scan(other);
    EXPECT_EQ(site.DiscardAsked.size(), 2u);
}

TEST(ScanRun, AStartAddressThatCannotBeFetchedIsReported) {
    TMemorySite site;
    site.Pages[Base] = {"<a href=gone.html>x</a>"};
    site.Scan(Base);
    EXPECT_TRUE(site.Scanner.StartReached()) << "a failed page further in is no failed start";
    site.Pages.erase(Base);
    site.Scan(Base);
    EXPECT_FALSE(site.Scanner.StartReached());
    EXPECT_EQ(site.Finished, 2);
}

TEST(ScanRun, KnownPagesAreFetchedAgainOnlyInsideTheSite) {
    TMemorySite site;
    site.Site = Base;
    for (const char *url : {"http://site.test/orphan.html", "http://elsewhere.test/x.html", "ftp://site.test/f.html",
                            "http://site.test/private/p.html", "http://site.test/IGNORED.html"})
        site.Db.AddOrUpdatePage(u"", Utf8ToWide(url), "", u"", u"", u"", u"", 1, 1);
    site.Db.AddIgnoredFolder("http://site.test/private/");
    site.Db.AddIgnoredFile("http://site.test/ignored.html");
    site.Pages[Base] = {"<p>home"};
    site.Pages[Base + "orphan.html"] = {"<p>orphan"};
    site.Scan(Base);
    EXPECT_EQ(site.Fetched, (std::vector<AnsiString>{Base, Base + "orphan.html"}));
    // The page a scan reached is a scanned page now; the others stay as the owner added them.
    EXPECT_EQ(site.Page(Base + "orphan.html")->ManuallyAdded(), 0);
    EXPECT_EQ(site.Page("http://elsewhere.test/x.html")->ManuallyAdded(), 1);
    EXPECT_TRUE(site.Asked.empty());
}

TEST(ScanRun, UnreachedPagesAreOfferedForRemovalLastFirst) {
    TMemorySite site;
    site.Pages[Base] = {"<a href=a.html>a</a><a href=b.html>b</a><a href=c.html>c</a><a href=d.html>d</a>"};
    for (const char *p : {"a.html", "b.html", "c.html", "d.html"})
        site.Pages[Base + p] = {"<p>x"};
    site.Scan(Base);
    site.Db.AddOrUpdatePage(u"", u"http://site.test/hand.html", "", u"", u"", u"", u"", 1, 1);
    // a and c are ignored now, so the scan does not reach them; d fails, which counts as reached.
    site.Db.AddIgnoredFile(Base + "a.html");
    site.Db.AddIgnoredFile(Base + "c.html");
    site.Pages[Base + "d.html"].Fail = true;
    site.Pages[Base + "hand.html"] = {"", "", "", true};
    site.Scan(Base);
    EXPECT_EQ(site.Asked, (std::vector<AnsiString>{Base + "c.html", Base + "a.html"}));
    EXPECT_EQ(site.PageUrls(), (std::vector<AnsiString>{Base, Base + "b.html", Base + "d.html", Base + "hand.html"}));
}

// A page is reached whatever the case of its stored address, the site's part of it included; an
// address of another site is never taken for one of this site's.
TEST(ScanRun, AStoredPageIsReachedUnderAnyCaseOfItsAddress) {
    TMemorySite site;
    site.Pages[Base] = {"<a href=b.html>b</a>"};
    site.Pages[Base + "b.html"] = {"<p>x"};
    for (const char *url : {"HTTP://Site.Test/B.html", "http://site.test.other/b.html", "http://site.tes"})
        site.Db.AddOrUpdatePage(u"", Utf8ToWide(url), "", u"", u"", u"", u"", 0, 1);
    site.Scan(Base);
    EXPECT_EQ(site.Asked, (std::vector<AnsiString>{"http://site.tes", "http://site.test.other/b.html"}));
}

// Keys kept in their slot and keys kept apart (longer than a slot holds), side by side: those that
// differ only in their last byte or their length are told apart.
TEST(UrlKeySet, KeepsEveryKeyOnceThroughItsGrowth) {
    for (const std::string &folder :
         std::vector<std::string>{"", "f/", std::string(11, 'd') + "/", std::string(40, 'd') + "/"}) {
        SCOPED_TRACE(folder.size());
        TUrlKeySet set;
        EXPECT_FALSE(set.Contains(""));
        const auto key = [&folder](int I) { return folder + "page" + std::to_string(I) + ".html"; };
        for (int i = 0; i < 5000; ++i)
            ASSERT_TRUE(set.Insert(i % 2 ? key(i) : std::string(key(i)).insert(0, std::size_t(i % 7), 'x')));
        EXPECT_FALSE(set.Insert(key(4999)));
        EXPECT_TRUE(set.Insert(""));
        EXPECT_EQ(set.Size(), 5001u);
        for (int i = 0; i < 5000; ++i)
            ASSERT_TRUE(set.Contains(i % 2 ? key(i) : std::string(key(i)).insert(0, std::size_t(i % 7), 'x'))) << i;
        for (const std::string &absent : {key(5000), key(1) + "x", key(1).substr(0, key(1).size() - 1),
                                          folder + "Page1.html", folder + "page", key(2)})
            EXPECT_FALSE(set.Contains(absent)) << absent;
        set.Clear();
        EXPECT_FALSE(set.Contains(key(1)));
        EXPECT_TRUE(set.Insert(key(1)));
        EXPECT_TRUE(set.Contains(key(1)));
        EXPECT_EQ(set.Size(), 1u);
    }
}

// Only pages stored before the scan can be unreached; one deleted while the scan runs moves the
// others down without hiding any of them from the questions.
TEST(ScanRun, APageDeletedDuringTheScanLeavesTheOtherUnreachedOnesOffered) {
    TMemorySite site;
    site.Pages[Base] = {"<a href=a.html>a</a><a href=b.html>b</a><a href=c.html>c</a><a href=new.html>n</a>"};
    for (const char *p : {"a.html", "b.html", "c.html", "new.html"})
        site.Pages[Base + p] = {"<p>x"};
    site.Scan(Base);
    for (const char *p : {"a.html", "b.html", "c.html"})
        site.Db.AddIgnoredFile(Base + p);
    site.Db.DeletePage(4); // new.html is found again as a new page
    site.Deferred = true;
    site.Scan(Base);
    site.Db.DeletePage(1); // a.html, by the owner while the scan runs
    while (site.Pending)
        site.Release();
    EXPECT_EQ(site.Asked, (std::vector<AnsiString>{Base + "c.html", Base + "b.html"}));
    EXPECT_EQ(site.PageUrls(), (std::vector<AnsiString>{Base, Base + "new.html"}));
}

TEST(ScanRun, NoToARemovalQuestionKeepsEveryPageNotYetAsked) {
    TMemorySite site;
    site.Pages[Base] = {"<a href=a.html>a</a><a href=b.html>b</a><a href=c.html>c</a>"};
    for (const char *p : {"a.html", "b.html", "c.html"})
        site.Pages[Base + p] = {"<p>x"};
    site.Scan(Base);
    for (const char *p : {"a.html", "b.html", "c.html"})
        site.Db.AddIgnoredFile(Base + p);
    site.Answer = [](const AnsiString &Url) { return Url != Base + "b.html"; };
    site.Scan(Base);
    EXPECT_EQ(site.Asked, (std::vector<AnsiString>{Base + "c.html", Base + "b.html"}));
    EXPECT_EQ(site.PageUrls(), (std::vector<AnsiString>{Base, Base + "a.html", Base + "b.html"}));
}

TEST(ScanRun, StopEndsTheScanAtOnce) {
    TMemorySite site;
    site.Deferred = true;
    site.Pages[Base] = {"<a href=a.html>a</a><a href=b.html>b</a>"};
    site.Pages[Base + "a.html"] = {"<p>a"};
    site.Scan(Base);
    site.Release(); // the start page: a and b queued, a is downloading
    ASSERT_EQ(site.Fetched.back(), Base + "a.html");
    site.Scanner.Stop();
    EXPECT_EQ(site.Aborts, 1);
    EXPECT_EQ(site.Scanner.State(), TScanState::Stopped);
    // A report of the stopped download changes nothing and starts nothing.
    site.Release();
    EXPECT_EQ(site.Fetched.size(), 2u);
    EXPECT_EQ(site.Db.PageCount(), 1);
    EXPECT_EQ(site.Finished, 0);
    EXPECT_TRUE(site.Asked.empty());
    EXPECT_EQ(site.Scanner.ToDoList(), std::vector<AnsiString>{Base + "b.html"});
}

TEST(ScanRun, NextDownloadRunsWhileAPageIsRead) {
    TMemorySite site;
    site.Deferred = true;
    site.Pages[Base] = {"<a href=a.html>a</a><a href=b.html>b</a>"};
    site.Pages[Base + "a.html"] = {"<title>A</title><a href=c.html>c</a>"};
    site.Pages[Base + "b.html"] = {"<title>B</title>"};
    site.Pages[Base + "c.html"] = {"<title>C</title>"};
    site.Scan(Base);
    site.Release(); // nothing else was queued: a starts once the start page has been read
    site.Release(); // a is in: b starts before a is read, c joins the queue behind it
    ASSERT_EQ(site.Fetched, (std::vector<AnsiString>{Base, Base + "a.html", Base + "b.html"}));
    EXPECT_EQ(site.StoredAtStart, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(site.Scanner.ToDoList(), std::vector<AnsiString>{Base + "c.html"});
    EXPECT_EQ(site.PageUrls(), (std::vector<AnsiString>{Base, Base + "a.html"}));
    // Stop while b runs ahead: b is abandoned, a stays stored.
    site.Scanner.Stop();
    EXPECT_EQ(site.Aborts, 1);
    site.Release();
    EXPECT_EQ(site.PageUrls(), (std::vector<AnsiString>{Base, Base + "a.html"}));
    EXPECT_EQ(site.Fetched.size(), 3u);
}

// A host that runs downloads back to back is handed the next addresses before the pages before them
// are read. The scan must come out as with one download at a time: the same pages fetched and stored
// in the same order, failures and redirects included, and a rescan of the known pages alike.
TEST(ScanRun, AQueueingHostScansAsOneDownloadAtATimeWould) {
    struct Outcome {
        std::vector<AnsiString> Fetched, Pages, Titles;
        std::size_t MostInFlight;
    };
    auto scan = [](bool Queueing) {
        TMemorySite site;
        site.Queueing = Queueing;
        site.Deferred = Queueing;
        site.Pages[Base] = {"<title>Home</title><a href=a.html>a</a><a href=b.html>b</a><a href=gone.html>g</a>"
                            "<a href=bad.html>x</a><a href=moved.html>m</a><a href=out.html>o</a>"};
        site.Pages[Base + "a.html"] = {"<title>A</title><a href=c.html>c</a><a href=d.html>d</a><a href=/>h</a>"};
        site.Pages[Base + "b.html"] = {"<title>B</title><a href=e.html>e</a><a href=A.HTML>a</a>"};
        site.Pages[Base + "bad.html"] = {"", "", "", true};
        site.Pages[Base + "moved.html"] = {"<title>M</title><a href=f.html>f</a>", "text/html", Base + "new/m.html"};
        site.Pages[Base + "out.html"] = {"<title>O</title>", "text/html", "http://other.test/o.html"};
        for (const char *p : {"c.html", "d.html", "e.html", "new/f.html"})
            site.Pages[Base + p] = {std::string("<title>") + p + "</title><a href=a.html>a</a>"};
        site.Scan(Base);
        site.ReleaseAll();
        site.Db.AddOrUpdatePage(u"", u"http://site.test/known.html", "", u"", u"", u"", u"", 1, 1);
        site.Pages[Base + "known.html"] = {"<title>K</title>"};
        site.Scan(Base); // the stored pages are queued at once
        site.ReleaseAll();
        EXPECT_EQ(site.Finished, 2);
        EXPECT_EQ(site.Label, "");
        EXPECT_EQ(site.Scanner.State(), TScanState::Finished);
        Outcome o{site.Fetched, site.PageUrls(), {}, site.MostInFlight};
        for (int i = 0; i < site.Db.PageCount(); ++i)
            o.Titles.push_back(Utf8(site.Db.Pages(i).Title()));
        return o;
    };
    const Outcome single = scan(false), queued = scan(true);
    EXPECT_EQ(single.MostInFlight, 1u);
    EXPECT_GT(queued.MostInFlight, 2u) << "the host was given downloads to queue";
    EXPECT_EQ(queued.Fetched, single.Fetched);
    EXPECT_EQ(queued.Pages, single.Pages);
    EXPECT_EQ(queued.Titles, single.Titles);
    EXPECT_EQ(single.Pages.size(), 9u);
}

// A stop ends the queued downloads too; their addresses go back to the queue as if never taken.
TEST(ScanRun, StopWithDownloadsQueuedLeavesTheirAddressesQueued) {
    TMemorySite site;
    site.Queueing = true;
    site.Deferred = true;
    std::string links;
    std::vector<AnsiString> rest;
    for (char c = 'a'; c <= 'h'; ++c) {
        links += std::string("<a href=") + c + ".html>x</a>";
        site.Pages[Base + c + ".html"] = {"<p>x"};
        if (c > 'a')
            rest.push_back(Base + c + ".html");
    }
    site.Pages[Base] = {links};
    site.Scan(Base);
    site.Release(); // the start page: a runs, the next ones are queued behind it
    ASSERT_GT(site.InFlight.size(), 2u);
    EXPECT_EQ(site.Label, Base + "a.html");
    site.Scanner.Stop();
    EXPECT_EQ(site.Aborts, 1);
    EXPECT_EQ(site.Scanner.ToDoList(), rest);
    EXPECT_EQ(site.Scanner.DoneList(), (std::vector<AnsiString>{Base, Base + "a.html"}));
    site.Release();
    EXPECT_EQ(site.Db.PageCount(), 1);
    EXPECT_EQ(site.Finished, 0);
    // The next scan starts afresh and fetches every page once.
    site.Deferred = false;
    site.Queueing = false;
    site.Fetched.clear();
    site.Scan(Base);
    EXPECT_EQ(site.Fetched.size(), 9u);
    EXPECT_EQ(site.Db.PageCount(), 9);
}

TEST(ScanRun, AnswersGivenAtOnceToADownloadStartedAheadWaitTheirTurn) {
    // The first two downloads are held, then the host answers each at once: every page started
    // ahead overwrites the scratch file before the page before it has been read.
    TMemorySite site;
    site.Deferred = true;
    site.Pages[Base] = {"<title>Home</title><a href=a.html>a</a><a href=b.html>b</a><a href=gone.html>g</a>"};
    site.Pages[Base + "a.html"] = {"<title>A</title><a href=c.html>c</a>"};
    site.Pages[Base + "b.html"] = {"<title>B</title><a href=d.html>d</a>"};
    site.Pages[Base + "c.html"] = {"<title>C</title>"};
    site.Pages[Base + "d.html"] = {"<title>D</title>"};
    site.Scan(Base);
    site.Release();
    site.Deferred = false;
    site.Release();
    const std::vector<AnsiString> order{Base, Base + "a.html", Base + "b.html", Base + "c.html", Base + "d.html"};
    EXPECT_EQ(site.Fetched, (std::vector<AnsiString>{Base, Base + "a.html", Base + "b.html", Base + "gone.html",
                                                     Base + "c.html", Base + "d.html"}));
    ASSERT_EQ(site.PageUrls(), order);
    const char *titles[] = {"Home", "A", "B", "C", "D"};
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(Utf8(site.Page(order[i])->Title()), titles[i]) << order[i];
    EXPECT_EQ(site.Finished, 1);
    EXPECT_EQ(site.Scanner.State(), TScanState::Finished);
}

TEST(ScanRun, NewScanStopsTheRunningDownloadFirst) {
    TMemorySite site;
    site.Deferred = true;
    site.Pages[Base] = {"<p>x"};
    site.Scan(Base);
    EXPECT_TRUE(site.Pending);
    site.Scan(Base);
    EXPECT_EQ(site.Aborts, 1);
    EXPECT_EQ(site.Fetched.size(), 2u);
    site.Release();
    EXPECT_EQ(site.Db.PageCount(), 1);
    EXPECT_EQ(site.Finished, 1);
}

// A large page leaves behind what the database keeps of it, not its bytes or decoded copies.
TEST(ScanRun, ALargePageIsLetGoOnceRead) {
    TMemorySite site;
    std::string body = "<title>big</title>";
    while (body.size() < 6u << 20)
        body += "<b class=x></b><i></i>";
    site.Pages[Base] = {"<title>small</title>", "text/html; charset=windows-1252"};
    site.Scan(Base); // the parser and the room it keeps for small pages are made here
    site.Pages[Base].Body = body;
    // Large blocks are mapped apart from the heap's arena: both count.
    auto inUse = [] { return mallinfo2().uordblks + mallinfo2().hblkhd; };
    const std::size_t before = inUse();
    site.Scan(Base);
    ASSERT_EQ(site.Db.PageCount(), 1);
    EXPECT_EQ(Utf8(site.Db.Pages(0).Title()), "big");
    // The page decodes to 12 MiB of UTF-16 besides its 6 MiB of bytes; none of that may stay.
    EXPECT_LT(inUse(), before + (1u << 20));
}

// ---- Former faults: each of these once went wrong ----------------------------------------------

TEST(ScanFormerFaults, ALongChainOfImmediateAnswersNestedUntilTheStackRanOut) {
    TMemorySite site;
    const int count = 3000;
    for (int i = 0; i < count; ++i)
        site.Pages[Base + "p" + std::to_string(i) + ".html"] = {"<a href=p" + std::to_string(i + 1) + ".html>n</a>"};
    site.Pages[Base] = {"<a href=p0.html>start</a>"};
    site.Scan(Base);
    EXPECT_EQ(site.Db.PageCount(), count + 1);
    EXPECT_EQ(site.Finished, 1);
}

TEST(ScanFormerFaults, ARedirectLeavingTheSiteStoredAnotherSitesPage) {
    TMemorySite site;
    site.Pages[Base] = {"<a href=out.html>o</a><a href=in.html>i</a>"};
    site.Pages[Base + "out.html"] = {"<p>elsewhere", "text/html", "http://other.test/landing.html"};
    site.Pages[Base + "in.html"] = {"<a href=sub.html>s</a>", "text/html", Base + "moved/in.html"};
    site.Pages[Base + "moved/sub.html"] = {"<p>sub"};
    site.Scan(Base);
    // The page that stayed inside is kept under the address asked for; its links are relative
    // to where it came from.
    EXPECT_EQ(site.PageUrls(), (std::vector<AnsiString>{Base, Base + "in.html", Base + "moved/sub.html"}));
}

// A page that a redirect brings from another address of the site is stored once: under the address
// asked for, whose target a link then no longer fetches again (a site's root that sends the browser
// to "/en/"), and not at all where the target was met first.
TEST(ScanFormerFaults, ARedirectInsideTheSiteStoredItsTargetTwice) {
    TMemorySite site;
    site.Pages[Base] = {"<a href=./>home</a><a href=a.html>a</a>", "text/html", Base + "en/"};
    site.Pages[Base + "en/a.html"] = {"<a href=new.html>n</a><a href=old.html>o</a><a href=/en/>home</a>"};
    site.Pages[Base + "en/new.html"] = {"<p>new"};
    site.Pages[Base + "en/old.html"] = {"<p>new", "text/html", Base + "en/new.html"};
    site.Scan(Base);
    EXPECT_EQ(site.Fetched, (std::vector<AnsiString>{Base, Base + "en/a.html", Base + "en/new.html",
                                                     Base + "en/old.html"}));
    EXPECT_EQ(site.PageUrls(), (std::vector<AnsiString>{Base, Base + "en/a.html", Base + "en/new.html"}));
}

TEST(ScanFormerFaults, TheScratchFileWasReadThroughALinkPlantedAtItsName) {
    TMemorySite site;
    site.Deferred = true;
    site.Pages[Base] = {"<a href=link.html>l</a><a href=huge.html>h</a><a href=gone.html>g</a>"};
    site.Scan(Base);
    site.Release();
    const fs::path scratch = site.Scanner.ScratchFile();
    // A link planted at the scratch file's name is not followed: the page is skipped.
    const fs::path target = site.Folder.Path() / "target.html";
    std::ofstream(target) << "<title>planted</title>";
    fs::create_symlink(target, scratch);
    site.Scanner.PageFetched({Base + "link.html", "text/html", {}});
    EXPECT_EQ(site.Page(Base + "link.html"), nullptr);
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch))) << "the scratch name is cleared before each download";
    // A body over the limit is skipped without being read (a sparse file).
    { std::ofstream(scratch) << "<title>huge</title>"; }
    fs::resize_file(scratch, scan::MaxPageBytes + 1);
    site.Scanner.PageFetched({Base + "huge.html", "text/html", {}});
    EXPECT_EQ(site.Page(Base + "huge.html"), nullptr);
    // A completed download without a file is stored with empty values.
    site.Scanner.PageFetched({Base + "gone.html", "text/html", {}});
    ASSERT_NE(site.Page(Base + "gone.html"), nullptr);
    EXPECT_EQ(site.Page(Base + "gone.html")->Content(), "");
    EXPECT_EQ(site.Scanner.State(), TScanState::Finished);
}

} // namespace
