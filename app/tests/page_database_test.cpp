// The page database: adding and updating pages, the ignore lists, what the scan window's view is
// told, and the file: its exact text (golden file), reading it back, hand-written and damaged files.
#include "app/document/page_database.h"

#include "platform/core/string_list.h"
#include "platform/testing/scratch_dir.h"
#include "platform/xml/xml_document.h"
#include "webread/unicode/unicode_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const fs::path &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The scan window as the database sees it: every call written down, nodes handed out in order.
class RecordingView : public SpiderDocumentView {
  public:
    std::vector<std::string> Calls;
    bool FailLines = false;

    TTreeNode *AddPageNode(const SpideredPage &Page) override {
        Calls.push_back("add " + WideToUtf8(Page.Url()));
        FNodes.push_back(0);
        return reinterpret_cast<TTreeNode *>(&FNodes.back());
    }
    void RebuildPageNode(const SpideredPage &Page) override { Calls.push_back("rebuild " + WideToUtf8(Page.Url())); }
    void SetPageLine(const SpideredPage &Page, const AnsiString &Prefix, const AnsiString &Line) override {
        if (FailLines)
            throw Exception("tree refused");
        Calls.push_back("line " + WideToUtf8(Page.Url()) + " [" + Prefix + "] " + Line);
    }
    void DeletePageNode(const SpideredPage &Page) override { Calls.push_back("delete " + WideToUtf8(Page.Url())); }
    void ListItemAdded(TSpiderList List, const AnsiString &Text) override {
        Calls.push_back("list+" + std::to_string(List) + " " + Text);
    }
    void ListItemRemoved(TSpiderList List, const AnsiString &Text) override {
        Calls.push_back("list-" + std::to_string(List) + " " + Text);
    }
    void IgnoreListsCleared() override { Calls.push_back("clear lists"); }

  private:
    std::deque<int> FNodes;
};

// A database with a view and a count of the times it asked to be marked modified.
struct Fixture {
    SpiderDocument Db{nullptr};
    RecordingView View;
    int ModifiedCount = 0;

    Fixture() {
        Db.OnModified = [this](TObject *) { ++ModifiedCount; };
        Db.SetView(&View);
    }
    void AddPage(const WideString &Url, const WideString &Title = u"", int Weight = 1) {
        Db.AddOrUpdatePage(Title, Url, WideToUtf8(u"text of " + Url), u"", u"", u"", u"", 0, Weight);
    }
};

PageData Info(const SpiderDocument &Db, int Position) {
    PageData info;
    Db.GetPageInfo(Position, info);
    return info;
}

std::string Describe(const PageData &p) {
    std::ostringstream s;
    s << "flag=" << int(p.ManuallyAdded) << " weight=" << p.Weight << " url=" << WideToUtf8(p.Url)
      << " title=" << WideToUtf8(p.Title) << " keys=" << WideToUtf8(p.UserKeywords)
      << " indexed=" << WideToUtf8(p.Indexed) << " mkeys=" << WideToUtf8(p.MetaKeywords)
      << " mdesc=" << WideToUtf8(p.MetaDescription) << " content=" << p.Content;
    return s.str();
}

std::vector<std::string> Items(const TStringList &List) {
    std::vector<std::string> items;
    for (int i = 0; i < List.Count(); ++i)
        items.push_back(List.Strings(i));
    return items;
}

// ---- Pages ---------------------------------------------------------------------------------

TEST(PageDatabasePages, AddressIsAnExactKey) {
    Fixture f;
    f.AddPage(u"http://site.test/Page.html", u"upper");
    f.AddPage(u"http://site.test/page.html", u"lower");
    ASSERT_EQ(f.Db.PageCount(), 2);
    EXPECT_EQ(f.Db.Pages(0).Title(), u"upper");
    EXPECT_EQ(f.Db.Pages(1).Title(), u"lower");
    EXPECT_NE(f.Db.Pages(0).TreeNode(), f.Db.Pages(1).TreeNode());
    EXPECT_EQ(f.ModifiedCount, 2);
    EXPECT_TRUE(f.Db.HasPages());
}

TEST(PageDatabasePages, UpdateKeepsWeightAndCustomKeywords) {
    Fixture f;
    f.Db.AddOrUpdatePage(u"By hand", u"http://s/a", "typed text", u"", u"", u"", u"", 1, 1);
    f.Db.Pages(0).SetWeight(7);
    f.Db.Pages(0).SetCustomKeywords("mine, ours");
    TTreeNode *node = f.Db.Pages(0).TreeNode();
    f.View.Calls.clear();
    f.ModifiedCount = 0;

    f.Db.AddOrUpdatePage(u"Scanned", u"http://s/a", "page text", u"mk", u"md", u"Mar 04, 2024", u"ignored", 0, 1);

    ASSERT_EQ(f.Db.PageCount(), 1);
    EXPECT_EQ(Describe(Info(f.Db, 0)), "flag=0 weight=7 url=http://s/a title=Scanned keys=mine, ours "
                                       "indexed=Mar 04, 2024 mkeys=mk mdesc=md content=page text");
    EXPECT_EQ(f.Db.Pages(0).TreeNode(), node);
    EXPECT_EQ(f.View.Calls, std::vector<std::string>{"rebuild http://s/a"});
    EXPECT_EQ(f.ModifiedCount, 1);
}

TEST(PageDatabasePages, TextIsKeptAsWellFormedUtf8) {
    SpiderDocument db(nullptr);
    db.AddOrUpdatePage(u"", u"http://s/a", "ok \xC3\xA9 bad \xC0\xAF end \xE6\x97", u"", u"", u"", u"", 0, 1);
    EXPECT_EQ(db.Pages(0).Content(), "ok \xC3\xA9 bad \xEF\xBF\xBD end \xEF\xBF\xBD");
}

TEST(PageDatabasePages, TreeLines) {
    struct Case {
        const char *name;
        PageData data;
        std::vector<AnsiString> lines;
    } cases[] = {
        {"every value, in tree order",
         {0, 3, u"T", u"k1,k2", u"Jan 01, 2024", u"http://s/", "Body", u"desc", u"keys"},
         {"Title: T", "Date Scanned: Jan 01, 2024", "Meta Keywords: keys", "Meta Description: desc",
          "Custom Keywords: k1,k2", "Page Weight: 3", "Page Text: Body"}},
        {"empty values have no line",
         {1, 1, u"", u"", u"", u"http://s/", "Body", u"", u""},
         {"Page Weight: 1", "Page Text: Body"}},
        {"weight -1 has no line", {0, -1, u"", u"", u"", u"http://s/", "", u"", u""}, {}},
        {"weight 0 has one", {0, 0, u"", u"", u"", u"http://s/", "", u"", u""}, {"Page Weight: 0"}},
        {"non-Latin text in UTF-8", {0, -1, u"Заголовок", u"", u"", u"http://s/", "", u"", u""}, {"Title: Заголовок"}},
    };
    SpiderDocument db(nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpideredPage(db, c.data).TreeLines(), c.lines);
    }
}

TEST(PageDatabasePages, LinesChangedByNode) {
    Fixture f;
    f.AddPage(u"http://s/a");
    f.AddPage(u"http://s/b");
    TTreeNode *b = f.Db.Pages(1).TreeNode();
    f.View.Calls.clear();
    f.ModifiedCount = 0;

    f.Db.SetCustomKeywordsByNode(b, "Grüße, more");
    f.Db.SetCustomKeywordsByNode(b, "");
    f.Db.SetWeightByNode(b, 10);
    f.Db.SetWeightByNode(nullptr, 4);
    f.Db.SetCustomKeywordsByNode(nullptr, "none");

    EXPECT_EQ(f.View.Calls, (std::vector<std::string>{
                                "line http://s/b [Custom Keywords: ] Custom Keywords: Grüße, more",
                                "line http://s/b [Custom Keywords: ] Custom Keywords: ",
                                "line http://s/b [Page Weight: ] Page Weight: 10",
                            }));
    EXPECT_EQ(f.ModifiedCount, 3);
    EXPECT_EQ(f.Db.Pages(1).Weight(), 10);
    EXPECT_EQ(f.Db.Pages(1).UserKeywords(), u"");
    EXPECT_EQ(f.Db.Pages(0).Weight(), 1);
}

TEST(PageDatabasePages, FailingTreeStillStoresAndMarks) {
    Fixture f;
    f.AddPage(u"http://s/a");
    f.View.FailLines = true;
    f.ModifiedCount = 0;
    std::vector<std::string> reported;
    f.Db.OnViewError = [&reported](const Exception &E) { reported.push_back(E.Message()); };

    f.Db.Pages(0).SetWeight(9);
    f.Db.Pages(0).SetCustomKeywords("kept");
    EXPECT_EQ(f.Db.Pages(0).Weight(), 9);
    EXPECT_EQ(f.Db.Pages(0).UserKeywords(), u"kept");
    EXPECT_EQ(f.ModifiedCount, 2);
    EXPECT_EQ(reported, (std::vector<std::string>{"tree refused", "tree refused"}));

    // Without a handler the caller hears of it, after the value was stored and marked.
    f.Db.OnViewError = nullptr;
    EXPECT_THROW(f.Db.Pages(0).SetWeight(2), Exception);
    EXPECT_EQ(f.Db.Pages(0).Weight(), 2);
    EXPECT_EQ(f.ModifiedCount, 3);
}

TEST(PageDatabasePages, DeletingRemovesNodeAndMarksModified) {
    Fixture f;
    for (const char16_t *url : {u"http://s/a", u"http://s/b", u"http://s/c"})
        f.AddPage(url);
    TTreeNode *b = f.Db.Pages(1).TreeNode();
    f.View.Calls.clear();
    f.ModifiedCount = 0;

    f.Db.DeletePageByNode(b);
    f.Db.DeletePageByNode(b);       // gone already
    f.Db.DeletePageByNode(nullptr); // pages without a node are never matched
    f.Db.DeletePage(0);
    EXPECT_THROW(f.Db.DeletePage(1), EListError);
    EXPECT_THROW(f.Db.DeletePage(-1), EListError);

    EXPECT_EQ(f.View.Calls, (std::vector<std::string>{"delete http://s/b", "delete http://s/a"}));
    EXPECT_EQ(f.ModifiedCount, 2);
    ASSERT_EQ(f.Db.PageCount(), 1);
    EXPECT_EQ(f.Db.Pages(0).Url(), u"http://s/c");

    // A deleted address is free again: adding it appends a new page.
    f.AddPage(u"http://s/a", u"again", 4);
    ASSERT_EQ(f.Db.PageCount(), 2);
    EXPECT_EQ(f.Db.Pages(1).Weight(), 4);
    EXPECT_THROW(Info(f.Db, 2), EListError);
}

// The address index against a plain list searched from the front: adds, updates that grow and shrink a
// page's texts, deletes by position and by node, and addresses deleted and added again (a page that
// moves to another address). Addresses differ in case, in non-ASCII letters, as a prefix of another,
// and by a character the file cannot carry.
TEST(PageDatabasePages, TheAddressIndexFollowsEveryChange) {
    std::vector<WideString> addresses = {
        u"http://s/a",
        u"http://s/A",
        u"http://s/a/",
        u"http://s/ä.html",
        u"http://s/a\u0308.html",
        u"http://s/страница",
        u"http://s/😀",
        u"http://s/a\x01",
        u"",
        u"http://s/long/" + WideString(300, u'x'),
        u"http://s/b?x=1&y=2",
        u"http://s/b?x=1&y=2#f",
        u"http://s/\xFFFD",
        u"http://s/c",
        u"http://s/d",
    };
    // Enough more that the index grows, and its probes run into one another.
    for (int i = 0; i < 300; ++i)
        addresses.push_back(u"http://s/p" + Utf8ToWide(std::to_string(i)));
    // What the file gives back: the character XML forbids is gone, so that address is the first one.
    const auto key = [](const WideString &Url) { return Url == u"http://s/a\x01" ? WideString(u"http://s/a") : Url; };
    Fixture f;
    std::vector<std::pair<WideString, int>> model; // address, weight, in page order
    std::mt19937 random(7);
    for (int step = 0; step < 6000; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Adds win until the database holds most addresses, then deletes keep pace.
        const unsigned what = random() % 10;
        if (what < (step < 3000 ? 8u : 5u)) {
            const WideString &url = addresses[random() % addresses.size()];
            const WideString title(random() % 40, u'ť'); // a new block of texts, longer or shorter
            f.Db.AddOrUpdatePage(title, url, "text", u"", u"", u"", u"", 0, step);
            const auto at =
                std::find_if(model.begin(), model.end(), [&](const auto &p) { return p.first == key(url); });
            const auto position = at - model.begin();
            if (at == model.end())
                model.emplace_back(key(url), step);
            ASSERT_EQ(f.Db.Pages(static_cast<int>(position)).Title(), title);
        } else if (!model.empty()) {
            const int position = static_cast<int>(random() % model.size());
            if (what < 8)
                f.Db.DeletePage(position);
            else
                f.Db.DeletePageByNode(f.Db.Pages(position).TreeNode());
            model.erase(model.begin() + position);
        }
        ASSERT_EQ(f.Db.PageCount(), static_cast<int>(model.size()));
        for (int i = 0; i < f.Db.PageCount(); ++i) {
            ASSERT_EQ(f.Db.Pages(i).Url(), model[static_cast<std::size_t>(i)].first);
            ASSERT_EQ(f.Db.Pages(i).Weight(), model[static_cast<std::size_t>(i)].second); // an update keeps it
        }
    }
}

// Each text is kept as UTF-8 and given back wide or in place; what the page holds is what the file gives back.
TEST(PageDatabasePages, TextsAreKeptAsTheFileGivesThemBack) {
    testsupport::TScratchFolder scratch("pagedb_test");
    const fs::path dir = scratch.Path();
    const struct {
        const char *What;
        WideString Given, Kept, Read;
    } cases[] = {
        {"ASCII", u"plain", u"plain", u"plain"},
        {"non-Latin letters", u"Грüße 日本", u"Грüße 日本", u"Грüße 日本"},
        {"a surrogate pair", u"a😀b", u"a😀b", u"a😀b"},
        {"a lone high surrogate", WideString(u"a") + char16_t(0xD83D) + u"b",
         u"a\xFFFD"
         u"b",
         u"a\xFFFD"
         u"b"},
        {"a lone low surrogate at the end", WideString(u"a") + char16_t(0xDE00), u"a\xFFFD", u"a\xFFFD"},
        {"markup and a control character", u"<b> & \x01", u"<b> & \x01", u"<b> & "},
    };
    SpiderDocument db(nullptr);
    int n = 0;
    for (const auto &c : cases) {
        const WideString url = u"http://s/" + c.Given;
        db.AddOrUpdatePage(c.Given + u"t", url, "", c.Given + u"k", c.Given + u"d", c.Given + u"i", c.Given + u"u", 0,
                           1);
        const SpideredPage &page = db.Pages(n++);
        SCOPED_TRACE(c.What);
        EXPECT_EQ(page.Title(), c.Kept + u"t");
        EXPECT_EQ(page.MetaKeywords(), c.Kept + u"k");
        EXPECT_EQ(page.MetaDescription(), c.Kept + u"d");
        EXPECT_EQ(page.Indexed(), c.Kept + u"i");
        EXPECT_EQ(page.UserKeywords(), c.Kept + u"u");
        EXPECT_EQ(page.Url(), u"http://s/" + c.Read); // the key is what the file can carry
        EXPECT_EQ(page.TitleUtf8(), WideToUtf8(c.Kept + u"t"));
        EXPECT_EQ(page.UrlUtf8(), WideToUtf8(page.Url()));
    }
    // Custom keywords typed as 8-bit text: a bad sequence is kept as U+FFFD, the tree line shows it as typed.
    db.Pages(0).SetCustomKeywords("ok \xC3\xA9 bad \xC0\xAF");
    EXPECT_EQ(db.Pages(0).UserKeywordsUtf8(), "ok \xC3\xA9 bad \xEF\xBF\xBD");
    EXPECT_EQ(db.Pages(0).UserKeywords(), u"ok é bad \xFFFD");

    db.SaveToFile((dir / "site.txt").string(), "http://s/");
    SpiderDocument back(nullptr);
    back.LoadFromFile((dir / "site.txt").string());
    ASSERT_EQ(back.PageCount(), db.PageCount());
    for (int i = 0; i < back.PageCount(); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.What);
        PageData expected = Info(db, i);
        expected.Title = c.Read + u"t";
        expected.MetaKeywords = c.Read + u"k";
        expected.MetaDescription = c.Read + u"d";
        expected.Indexed = c.Read + u"i";
        if (i > 0)
            expected.UserKeywords = c.Read + u"u";
        EXPECT_EQ(Describe(Info(back, i)), Describe(expected));
    }
    back.SaveToFile((dir / "again.txt").string(), "http://s/");
    EXPECT_EQ(ReadBytes(dir / "again.txt"), ReadBytes(dir / "site.txt"));
}

TEST(PageDatabasePages, PagesWithoutAViewHaveNoNodes) {
    SpiderDocument db(nullptr);
    db.AddOrUpdatePage(u"t", u"http://s/a", "", u"", u"", u"", u"", 0, 1);
    EXPECT_EQ(db.Pages(0).TreeNode(), nullptr);
    db.DeletePageByNode(nullptr);
    EXPECT_EQ(db.PageCount(), 1);

    // The window attaching later gets a node for each page and a mirror of every list.
    db.AddIgnoredFile("http://s/skip.html");
    db.AddExtension(".php");
    RecordingView view;
    db.SetView(&view);
    EXPECT_NE(db.Pages(0).TreeNode(), nullptr);
    EXPECT_EQ(view.Calls, (std::vector<std::string>{"add http://s/a", "list+0 http://s/skip.html", "list+2 .php"}));
}

// ---- Ignore lists ----------------------------------------------------------------------------

TEST(PageDatabaseLists, CaseInsensitiveWithoutDuplicates) {
    Fixture f;
    f.View.Calls.clear();
    f.Db.AddIgnoredFile("http://s/Skip.html");
    f.Db.AddIgnoredFile("HTTP://S/SKIP.HTML");
    f.Db.AddIgnoredFolder("http://s/private/");
    f.Db.AddIgnoredFolder("http://s/Private/");
    f.Db.AddExtension(".ASP");
    f.Db.AddExtension(".asp");
    f.Db.AddIgnoredFolder(" http://s/private/"); // no trimming here
    f.Db.RemoveIgnoredFile("http://s/skip.HTML");
    f.Db.RemoveIgnoredFile("http://s/skip.html"); // gone already
    f.Db.RemoveIgnoredFolder("http://s/other/");

    EXPECT_EQ(Items(f.Db.IgnoreFiles()), std::vector<std::string>{});
    EXPECT_EQ(Items(f.Db.IgnoreFolders()), (std::vector<std::string>{"http://s/private/", " http://s/private/"}));
    EXPECT_EQ(Items(f.Db.Extensions()), std::vector<std::string>{".ASP"});
    EXPECT_EQ(f.View.Calls,
              (std::vector<std::string>{"list+0 http://s/Skip.html", "list+1 http://s/private/", "list+2 .ASP",
                                        "list+1  http://s/private/", "list-0 http://s/skip.HTML"}));
    EXPECT_EQ(f.ModifiedCount, 5);
}

// ---- The file ----------------------------------------------------------------------------------

// Every kind of text the file must carry: markup characters, quotes, non-Latin letters, line
// breaks, tabs, a control character and entity text.
void FillTrickyDatabase(SpiderDocument &Db) {
    Db.AddIgnoredFile("http://example.test/cart?a=1&b=\"2\"");
    Db.AddIgnoredFile("http://example.test/<tmp>.html");
    Db.AddIgnoredFolder("http://example.test/it's/");
    Db.AddExtension(".never-written");
    Db.AddOrUpdatePage(u"Fish & Chips <Menu> \"today\"", u"http://example.test/menu?x=1&y=2",
                       "Line one\r\nLine two\nTab\there\x01 bell\x07 & <b>bold</b> &amp; kept", u"fish, chips, 'fried'",
                       u"A \"quoted\" description > summary", u"Mar 04, 2024", u"custom & keys", 0, 7);
    Db.AddOrUpdatePage(u"Привет, мир — ελληνικά 日本語 😀", u"http://example.test/ünï/страница.html",
                       "Текст страницы. Grüße aus Köln.", u"", u"", u"Dec 31, 1999", u"", 1, -1);
    Db.AddOrUpdatePage(u"", u"http://example.test/empty", "", u"", u"", u"", u"", 0, 0);
}

const char *const TrickySiteUrl = "http://example.test/?a=1&b=2";

TEST(PageDatabaseFile, EmptyDatabaseText) {
    SpiderDocument db(nullptr);
    EXPECT_EQ(WideToUtf8(db.BuildXml("")), "<?xml version=\"1.0\" ?>\r\n\r\n"
                                           "<quillvanesearchdata version=\"4.0\" siteurl=\"\">\r\n\r\n"
                                           "</quillvanesearchdata>");
}

// A save never holds the whole file: it goes out a few pages at a time, in order.
TEST(PageDatabaseFile, WrittenPieceByPiece) {
    SpiderDocument db(nullptr);
    const std::string text(4000, 't');
    for (int i = 0; i < 200; ++i)
        db.AddOrUpdatePage(u"", Utf8ToWide("http://s/" + std::to_string(i)), text, u"", u"", u"", u"", 0, 1);
    db.AddOrUpdatePage(u"", u"http://s/big", std::string(300000, 'b'), u"", u"", u"", u"", 0, 1);
    std::vector<std::size_t> sizes;
    std::string joined;
    db.WriteXml(
        [&](std::string_view Bytes) {
            sizes.push_back(Bytes.size());
            joined += Bytes;
        },
        "http://s/");
    EXPECT_GT(sizes.size(), 10u);
    // A piece is at most the usual 64 KiB and one page more: only the large page makes a large one.
    EXPECT_EQ(std::count_if(sizes.begin(), sizes.end(), [](std::size_t n) { return n > 2 * 64 * 1024; }), 1);
    EXPECT_LT(*std::max_element(sizes.begin(), sizes.end()), 64 * 1024 + 310000u);
    EXPECT_TRUE(joined.starts_with("<?xml version=\"1.0\" ?>\r\n"));
    EXPECT_TRUE(joined.ends_with("</page>\r\n\r\n</quillvanesearchdata>"));
    std::size_t pages = 0;
    for (std::size_t at = 0; (at = joined.find("<page url=", at)) != std::string::npos; ++at)
        ++pages;
    EXPECT_EQ(pages, 201u);
    EXPECT_EQ(joined, db.BuildXmlUtf8("http://s/"));
}

TEST(PageDatabaseFile, GoldenTextAndRoundTrip) {
    testsupport::TScratchFolder scratch("pagedb_test");
    const fs::path dir = scratch.Path();
    SpiderDocument db(nullptr);
    FillTrickyDatabase(db);
    db.SaveToFile((dir / "site.txt").string(), TrickySiteUrl);

    const std::string written = ReadBytes(dir / "site.txt");
    EXPECT_EQ(written, ReadBytes(fs::path(TEST_DATA_DIR) / "page_database.txt")) << "written to " << (dir / "site.txt");

    SpiderDocument back(nullptr);
    back.LoadFromFile((dir / "site.txt").string());
    ASSERT_EQ(back.PageCount(), db.PageCount());
    for (int i = 0; i < db.PageCount(); ++i) {
        PageData expected = Info(db, i);
        expected.ManuallyAdded = 0; // the file does not record it
        if (i == 0)                 // the control characters XML cannot carry are dropped
            expected.Content = "Line one\r\nLine two\nTab\there bell & <b>bold</b> &amp; kept";
        EXPECT_EQ(Describe(Info(back, i)), Describe(expected)) << "page " << i;
    }
    EXPECT_EQ(Items(back.IgnoreFiles()), Items(db.IgnoreFiles()));
    EXPECT_EQ(Items(back.IgnoreFolders()), Items(db.IgnoreFolders()));
    EXPECT_EQ(back.Extensions().Count(), 0);

    // Further cycles change nothing.
    for (int cycle = 0; cycle < 2; ++cycle) {
        back.SaveToFile((dir / "again.txt").string(), TrickySiteUrl);
        EXPECT_EQ(ReadBytes(dir / "again.txt"), written) << "cycle " << cycle;
        back.LoadFromFile((dir / "again.txt").string());
    }
}

// A save of many megabytes, whose writing to the disk starts while it is being made, is the whole
// text, byte for byte.
TEST(PageDatabaseFile, ALargeSaveIsWrittenWhole) {
    testsupport::TScratchFolder scratch("pagedb_test");
    const fs::path file = scratch.Path() / "site.txt";
    SpiderDocument db(nullptr);
    std::string text;
    for (int i = 0; text.size() < (1u << 20); ++i)
        text += "word " + std::to_string(i) + " & <tag> it's \"quoted\"\r\n";
    for (int i = 0; i < 12; ++i)
        db.AddOrUpdatePage(u"", Utf8ToWide("http://s/" + std::to_string(i)), text + std::to_string(i), u"", u"", u"",
                           u"", 0, 1);
    db.SaveToFile(file.string(), "http://s/");
    const std::string written = ReadBytes(file);
    EXPECT_GT(written.size(), 12u << 20);
    EXPECT_TRUE(written == db.BuildXmlUtf8("http://s/"));
}

TEST(PageDatabaseFile, FailedSaveKeepsThePreviousFile) {
    testsupport::TScratchFolder scratch("pagedb_test");
    const fs::path dir = scratch.Path();
    SpiderDocument db(nullptr);
    FillTrickyDatabase(db);
    db.SaveToFile((dir / "site.txt").string(), TrickySiteUrl);
    const std::string before = ReadBytes(dir / "site.txt");
    EXPECT_ANY_THROW(db.SaveToFile((dir / "missing-folder/site.txt").string(), ""));
    EXPECT_EQ(ReadBytes(dir / "site.txt"), before);
}

std::string PageXml(const std::string &inner, const std::string &url = "http://s/p") {
    return "<page url=\"" + url + "\">" + inner + "</page>";
}

std::string FileXml(const std::string &body) {
    return "<?xml version=\"1.0\" ?>\n<quillvanesearchdata version=\"4.0\" siteurl=\"x\">" + body +
           "</quillvanesearchdata>";
}

TEST(PageDatabaseFile, HandWrittenFiles) {
    struct Case {
        const char *name;
        std::string xml;
        std::vector<std::string> pages; // Describe of each page
        std::vector<std::string> ignoredFiles = {};
        std::vector<std::string> ignoredFolders = {};
    } cases[] = {
        {"missing user_weight gives 5",
         FileXml(PageXml("<title>T</title><content>C</content>")),
         {"flag=0 weight=5 url=http://s/p title=T keys= indexed= mkeys= mdesc= content=C"}},
        {"weight that is not a number gives 5",
         FileXml(PageXml("<user_weight>ten</user_weight>") + PageXml("<user_weight>3x</user_weight>", "u2") +
                 PageXml("<user_weight></user_weight>", "u3")),
         {"flag=0 weight=5 url=http://s/p title= keys= indexed= mkeys= mdesc= content=",
          "flag=0 weight=5 url=u2 title= keys= indexed= mkeys= mdesc= content=",
          "flag=0 weight=5 url=u3 title= keys= indexed= mkeys= mdesc= content="}},
        {"negative and zero weights kept",
         FileXml(PageXml("<user_weight>-1</user_weight>") + PageXml("<user_weight>0</user_weight>", "u2")),
         {"flag=0 weight=-1 url=http://s/p title= keys= indexed= mkeys= mdesc= content=",
          "flag=0 weight=0 url=u2 title= keys= indexed= mkeys= mdesc= content="}},
        {"every child element read",
         FileXml(PageXml("<content>C</content><user_keys>K</user_keys><meta_desc>D</meta_desc>"
                         "<meta_keys>M</meta_keys><indexed>I</indexed><title>T</title>"
                         "<user_weight>2</user_weight>")),
         {"flag=0 weight=2 url=http://s/p title=T keys=K indexed=I mkeys=M mdesc=D content=C"}},
        {"first child element of a name counts",
         FileXml(PageXml("<title>first</title><title>second</title>")),
         {"flag=0 weight=5 url=http://s/p title=first keys= indexed= mkeys= mdesc= content="}},
        {"missing url attribute gives an empty address",
         FileXml("<page><title>T</title></page>"),
         {"flag=0 weight=5 url= title=T keys= indexed= mkeys= mdesc= content="}},
        {"entity text decoded once",
         FileXml(PageXml("<title>&amp;lt;b&amp;gt; &amp;amp; &lt;i&gt;</title>", "a?b=&amp;lt;")),
         {"flag=0 weight=5 url=a?b=&lt; title=&lt;b&gt; &amp; <i> keys= indexed= mkeys= mdesc= content="}},
        {"CDATA and character references",
         FileXml(PageXml("<content><![CDATA[<raw> & text]]>&#x41;&#1046;</content>")),
         {"flag=0 weight=5 url=http://s/p title= keys= indexed= mkeys= mdesc= content=<raw> & textAЖ"}},
        {"same address twice: second values, first weight and keywords",
         FileXml(PageXml("<title>one</title><user_keys>K1</user_keys><user_weight>8</user_weight>") +
                 PageXml("<title>two</title><user_keys>K2</user_keys><user_weight>1</user_weight>")),
         {"flag=0 weight=8 url=http://s/p title=two keys=K1 indexed= mkeys= mdesc= content="}},
        {"ignore lists, duplicates in other case dropped",
         FileXml("<ifile url=\"http://s/A.html\"/><ifile url=\"http://s/a.HTML\"></ifile>"
                 "<ifolders url=\"http://s/x&amp;y/\"/><ifile/>"),
         {},
         {"http://s/A.html", ""},
         {"http://s/x&y/"}},
        {"unknown elements, comments and text skipped",
         FileXml("text<!-- note --><other url=\"u\"/><pages/>" + PageXml("<junk/>")),
         {"flag=0 weight=5 url=http://s/p title= keys= indexed= mkeys= mdesc= content="},
         {},
         {}},
        {"another root gives an empty database", "<searchdata>" + PageXml("") + "</searchdata>", {}, {}, {}},
        {"nested database elements are not read", "<wrapper>" + FileXml(PageXml("")) + "</wrapper>", {}, {}, {}},
    };
    testsupport::TScratchFolder scratch("pagedb_test");
    const fs::path dir = scratch.Path();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir / "hand.txt", c.xml);
        Fixture f;
        f.AddPage(u"http://s/old");
        f.Db.AddIgnoredFile("old-file");
        f.Db.AddIgnoredFolder("old-folder");
        f.Db.AddExtension(".old");
        f.Db.LoadFromFile((dir / "hand.txt").string());
        std::vector<std::string> pages;
        for (int i = 0; i < f.Db.PageCount(); ++i)
            pages.push_back(Describe(Info(f.Db, i)));
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(Items(f.Db.IgnoreFiles()), c.ignoredFiles);
        EXPECT_EQ(Items(f.Db.IgnoreFolders()), c.ignoredFolders);
        EXPECT_EQ(f.Db.Extensions().Count(), 0);
    }
}

TEST(PageDatabaseFile, ReadingTellsTheView) {
    testsupport::TScratchFolder scratch("pagedb_test");
    const fs::path dir = scratch.Path();
    WriteBytes(dir / "db.txt", FileXml("<ifile url=\"f\"/>" + PageXml("")));
    Fixture f;
    f.AddPage(u"http://s/old");
    f.View.Calls.clear();
    f.ModifiedCount = 0;
    f.Db.LoadFromFile((dir / "db.txt").string());
    EXPECT_EQ(f.View.Calls,
              (std::vector<std::string>{"delete http://s/old", "clear lists", "list+0 f", "add http://s/p"}));
    EXPECT_GT(f.ModifiedCount, 0);
}

TEST(PageDatabaseFile, MissingFileChangesNothing) {
    testsupport::TScratchFolder scratch("pagedb_test");
    const fs::path dir = scratch.Path();
    Fixture f;
    f.AddPage(u"http://s/kept");
    f.Db.AddIgnoredFile("kept");
    f.View.Calls.clear();
    f.Db.LoadFromFile((dir / "nothing-here.txt").string());
    EXPECT_EQ(f.Db.PageCount(), 1);
    EXPECT_EQ(f.Db.IgnoreFiles().Count(), 1);
    EXPECT_TRUE(f.View.Calls.empty());
}

TEST(PageDatabaseFile, RejectedFileEmptiesThenRaises) {
    const std::string bad[] = {
        "",
        "not xml at all",
        FileXml(PageXml("<title>unclosed")),
        FileXml(PageXml("<title>a</content>")),
        "<!DOCTYPE d [<!ENTITY e \"x\">]>" + FileXml(PageXml("<title>&e;</title>")),
    };
    testsupport::TScratchFolder scratch("pagedb_test");
    const fs::path dir = scratch.Path();
    for (const std::string &xml : bad) {
        SCOPED_TRACE(xml);
        WriteBytes(dir / "bad.txt", xml);
        Fixture f;
        f.AddPage(u"http://s/old");
        f.Db.AddIgnoredFolder("old");
        EXPECT_THROW(f.Db.LoadFromFile((dir / "bad.txt").string()), EXMLDocError);
        EXPECT_EQ(f.Db.PageCount(), 0);
        EXPECT_EQ(f.Db.IgnoreFolders().Count(), 0);
    }
}

// Cut-off and bit-flipped copies of a good file: a result or the parser's error, never a crash.
TEST(PageDatabaseFile, DamagedCopiesOfAGoodFile) {
    const std::string good = ReadBytes(fs::path(TEST_DATA_DIR) / "page_database.txt");
    ASSERT_FALSE(good.empty());
    testsupport::TScratchFolder scratch("pagedb_test");
    const fs::path dir = scratch.Path();
    const auto load = [&dir](const std::string &bytes) {
        WriteBytes(dir / "damaged.txt", bytes);
        SpiderDocument db(nullptr);
        try {
            db.LoadFromFile((dir / "damaged.txt").string());
        } catch (const EXMLDocError &) {
            return false;
        }
        return true;
    };
    int loaded = 0;
    for (std::size_t cut = 0; cut < good.size(); cut += 7)
        loaded += load(good.substr(0, cut));
    std::uint32_t seed = 12345;
    for (int i = 0; i < 300; ++i) {
        std::string bytes = good;
        seed = seed * 1103515245u + 12345u;
        bytes[(seed >> 8) % bytes.size()] ^= static_cast<char>(1u << ((seed >> 4) % 8));
        loaded += load(bytes);
    }
    EXPECT_GT(loaded, 0);
}

// Former fault: two addresses that differ only in a character XML forbids were kept as two pages,
// written as two records with one address, and merged at the next load: a page was lost silently.
TEST(PageDatabaseFormerFaults, AddressesAreCleanedBeforeTheyAreLookedUp) {
    testsupport::TScratchFolder scratch("pagedb_test");
    const fs::path dir = scratch.Path();
    Fixture f;
    const auto add = [&f](const WideString &Url, const WideString &Title) {
        f.Db.AddOrUpdatePage(Title, Url, "text", u"", u"", u"", u"", 0, 1);
    };
    const WideString clean = u"http://site.test/a.html";
    const struct {
        const char *What;
        WideString Url;
    } dirty[] = {
        {"control character", u"http://site.test/a\x01.html"},
        {"U+FFFE", u"http://site.test/a.html\xFFFE"},
        {"U+FFFF", u"\xFFFFhttp://site.test/a.html"},
    };
    add(clean, u"first");
    for (const auto &d : dirty)
        add(d.Url, WideString(u"title ") + Utf8ToWide(d.What));
    ASSERT_EQ(f.Db.PageCount(), 1);
    EXPECT_EQ(f.Db.Pages(0).Url(), clean);
    EXPECT_EQ(f.Db.Pages(0).Title(), u"title U+FFFF");
    // A lone surrogate is one page with U+FFFD, as the file gives it back.
    add(WideString(u"http://site.test/") + char16_t(0xD800) + u".html", u"lone");
    add(u"http://site.test/\xFFFD.html", u"replacement");
    ASSERT_EQ(f.Db.PageCount(), 2);
    EXPECT_EQ(f.Db.Pages(1).Title(), u"replacement");

    f.Db.SaveToFile((dir / "site.txt").string(), "http://site.test/");
    SpiderDocument back(nullptr);
    back.LoadFromFile((dir / "site.txt").string());
    ASSERT_EQ(back.PageCount(), f.Db.PageCount());
    for (int i = 0; i < back.PageCount(); ++i)
        EXPECT_EQ(Describe(Info(back, i)), Describe(Info(f.Db, i))) << "page " << i;
}

// The pages' text blocks: every block keeps its bytes however the others come and go, a chunk goes
// back once its last block has, and blocks too large for a chunk are taken on their own.
TEST(PageBlocks, BlocksKeepTheirBytesAndDrainedChunksGoBack) {
    TPageBlocks blocks;
    struct TLive {
        unsigned char *At;
        std::size_t Size;
        unsigned char Fill;
    };
    std::vector<TLive> live;
    std::mt19937 random(7);
    const auto add = [&](std::size_t Size) {
        auto *at = static_cast<unsigned char *>(blocks.Allocate(Size));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(at) % alignof(void *), 0u);
        const auto fill = static_cast<unsigned char>(random());
        std::fill_n(at, Size, fill);
        live.push_back({at, Size, fill});
    };
    const auto check = [&] {
        for (const TLive &l : live)
            ASSERT_TRUE(std::all_of(l.At, l.At + l.Size, [&](unsigned char c) { return c == l.Fill; }))
                << l.Size << " bytes";
    };
    // Pages of about 9 KB, some empty, a few longer than a quarter chunk: some 6 chunks' worth.
    for (int i = 0; i < 1400; ++i)
        add(i % 97 == 0 ? TPageBlocks::ChunkSize / 4 + 1 + i : i % 13 == 0 ? 0 : 6000 + random() % 6000);
    check();
    EXPECT_GE(blocks.ChunkCount(), 6u);
    // A rescan: each page's new block is made before its old one goes, in the order they were made.
    for (std::size_t i = 0, n = live.size(); i < n; ++i) {
        const TLive old = live[i];
        add(old.Size);
        blocks.Free(old.At);
        live[i] = live.back();
        live.pop_back();
    }
    check();
    EXPECT_LE(blocks.ChunkCount(), 9u) << "the chunks of the replaced blocks went back";
    // Pages removed in no order: the rest keep their bytes.
    std::shuffle(live.begin(), live.end(), random);
    for (std::size_t half = live.size() / 2; live.size() > half; live.pop_back())
        blocks.Free(live.back().At);
    check();
    for (; !live.empty(); live.pop_back())
        blocks.Free(live.back().At);
    EXPECT_LE(blocks.ChunkCount(), 2u) << "only the chunk being filled and the one made ahead stay";
    blocks.Free(nullptr);
}

} // namespace
