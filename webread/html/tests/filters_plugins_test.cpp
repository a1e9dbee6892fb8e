#include "webread/html/html_plugins.h"
#include "webread/html/tests/html_test_util.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records every hook call it gets.
class TRecordingPlugin : public TWrHtmlParserPlugin {
  public:
    using TWrHtmlParserPlugin::TWrHtmlParserPlugin;
    AnsiString ClassName() const override { return "TRecordingPlugin"; }
    std::vector<std::string> Calls;
    bool ShowAnswer = false;
    bool SetShow = false;
    void CommentHook(bool &Show) override { Record("comment", Show); }
    void HtmlTagHook(bool &Show) override { Record(DumpPiece(*HtmlParser()), Show); }

  private:
    void Record(const std::string &what, bool &Show) {
        Calls.push_back(what);
        if (SetShow)
            Show = ShowAnswer;
    }
};

struct LinkRecord {
    std::vector<std::string> links;
    TWrHtmlLinksPluginEvent Handler() {
        return [this](TWrHtmlLinksPlugin *, std::uint32_t tag, std::uint32_t attrib, WideString &link, bool &, bool &) {
            links.push_back(std::to_string(tag) + "/" + std::to_string(attrib) + " " + Utf8(link));
        };
    }
};

// The scanner's arrangement: text and A, META, DL to the caller, links and title to plugins.
struct ScannerSetup {
    TWrHtmlParser parser;
    TWrTagFilters set;
    TWrHtmlLinksPlugin links{nullptr};
    TWrHtmlTitlePlugin title{nullptr};
    LinkRecord record;

    ScannerSetup() {
        EnsureHtmlTables();
        parser.SetFilterText(fiShow);
        set.SetStartTagFilters({TAG_A, TAG_META}, fiShow);
        set.SetTagFilterBoth(TAG_DL, fiShow);
        parser.SetHtmlTagFilterSet(&set);
        links.SetLink_A_href(true);
        links.SetLink_FRAME_src(true);
        links.SetLink_IFRAME_longdesc(true);
        links.SetLink_IFRAME_src(true);
        links.OnLink = record.Handler();
        links.SetHtmlParser(&parser);
        title.SetHtmlParser(&parser);
    }
};

TEST(HtmlFilters, ScannerArrangementRoutesEachPiece) {
    ScannerSetup s;
    s.parser.AttachSourceText(
        "<html><head><title>T</title><meta name=k content=v></head><body><!-- c --><script>s</script>"
        "<a href=a.html>A</a><dl><dt>x</dl><iframe src=f.html longdesc=d.html></iframe><frame src=fr.html>"
        "<base href=b.html><p>t</p></body></html>");
    EXPECT_EQ(DumpAll(s.parser),
              "<meta#69 name=k#70 content=v#33> | <a#1 href=a.html#52> | Text'A' | <dl#29> | Text'x' | </dl#29> | "
              "Text't'");
    EXPECT_EQ(s.record.links,
              (std::vector<std::string>{"1/52 a.html", "56/62 d.html", "56/110 f.html", "42/110 fr.html"}));
    EXPECT_EQ(Utf8(s.title.Title()), "T");
}

TEST(HtmlFilters, TitlePluginReportsFirstTitlePerPageAfterReset) {
    ScannerSetup s;
    int fired = 0;
    s.title.OnTitle = [&](TWrHtmlTitlePlugin *) { ++fired; };
    s.parser.AttachSourceText("<title>One</title><title>Two</title>");
    DumpAll(s.parser);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(Utf8(s.title.Title()), "One");
    s.title.Reset();
    s.parser.AttachSourceText("<title> Three\n  x </title>");
    DumpAll(s.parser);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(Utf8(s.title.Title()), " Three x ");
}

TEST(HtmlFilters, TagEntriesAndDefaults) {
    EnsureHtmlTables();
    TWrHtmlParser parser;
    parser.FilterHtmlTags()->SetStartTags(fiShow);
    TWrTagFilters set;
    set.SetStartTagFilter(TAG_A, fiHide);
    parser.SetHtmlTagFilterSet(&set);
    parser.AttachSourceText("<a><b><i>");
    EXPECT_EQ(DumpAll(parser), "<b#7> | <i#54>") << "an explicit fiHide entry hides the tag";

    set.RemoveTag(TAG_A);
    parser.AttachSourceText("<a><b>");
    EXPECT_EQ(DumpAll(parser), "<a#1> | <b#7>") << "removing the entry brings the default back";
}

TEST(HtmlFilters, SetEntryBytes) {
    TWrTagFilters set;
    set.SetStartEndTagFilters(5, fiShow, fiShowLocal);
    set.SetStartTagFilter(5, fiHide);
    EXPECT_EQ(set.EntryOf(5), 0x81 | (0xE8 << 8)) << "the end entry survives a new start entry";
    set.SetStartTagFilter(6, fiShowLocal);
    set.SetStartTagFilter(6, fiShow);
    EXPECT_EQ(set.EntryOf(6), 0xF0);
    set.SetStartTagFilter(0, fiShow);
    EXPECT_EQ(set.EntryOf(0), 0);
    EXPECT_EQ(set.TagIDs(), (std::vector<std::uint32_t>{5, 6}));
}

TEST(HtmlFilters, DestroyedSetIsForgotten) {
    EnsureHtmlTables();
    TWrHtmlParser parser;
    {
        TWrTagFilters set;
        set.SetStartTagFilter(TAG_A, fiShow);
        parser.SetHtmlTagFilterSet(&set);
        EXPECT_EQ(parser.HtmlTagFilterSet(), &set);
    }
    EXPECT_EQ(parser.HtmlTagFilterSet(), nullptr);
    parser.AttachSourceText("<a>");
    EXPECT_EQ(DumpAll(parser), "");
}

struct ShowHiddenCase {
    TWrFilter caller;
    TWrFilter plugin;
    bool callerGets;
    bool pluginGets;
};

TEST(HtmlFilters, ShowHiddenAndShowShownAgainstPlugins) {
    EnsureHtmlTables();
    const ShowHiddenCase cases[] = {
        {fiShowHidden, fiShow, false, true}, {fiShowHidden, fiShowLocal, true, true},
        {fiShowShown, fiShow, true, true},   {fiShowShown, fiShowLocal, false, true},
        {fiShow, fiShowHidden, true, false}, {fiShowLocal, fiShowHidden, true, true},
        {fiShow, fiShowShown, true, true},   {fiHide, fiShowShown, false, false},
        {fiHide, fiHide, false, false},
    };
    for (const auto &c : cases) {
        TWrHtmlParser parser;
        TRecordingPlugin plugin(nullptr);
        parser.SetFilterComments(c.caller);
        plugin.SetPieceFilter(ptComment, c.plugin);
        plugin.SetHtmlParser(&parser);
        parser.AttachSourceText("<!--x-->");
        bool callerGot = parser.AdvanceToNextPiece();
        EXPECT_EQ(callerGot, c.callerGets) << int(c.caller) << "/" << int(c.plugin);
        EXPECT_EQ(!plugin.Calls.empty(), c.pluginGets) << int(c.caller) << "/" << int(c.plugin);
    }
}

TEST(HtmlFilters, PluginChainChanges) {
    EnsureHtmlTables();
    TWrHtmlParser parser;
    TRecordingPlugin a(nullptr), b(nullptr);
    a.SetPieceFilter(ptComment, fiShowLocal);
    b.SetPieceFilter(ptComment, fiShowLocal);
    a.SetHtmlParser(&parser);
    b.SetHtmlParser(&parser);
    EXPECT_EQ(parser.PluginCount(), 2u);
    parser.AttachSourceText("<!--1-->");
    parser.AdvanceToNextPiece();
    EXPECT_EQ(a.Calls.size(), 1u);
    EXPECT_EQ(b.Calls.size(), 1u);

    b.SetEnabled(false);
    parser.AttachSourceText("<!--2-->");
    parser.AdvanceToNextPiece();
    EXPECT_EQ(a.Calls.size(), 2u);
    EXPECT_EQ(b.Calls.size(), 1u) << "a disabled plugin is not called";

    parser.RemovePlugin(&a);
    EXPECT_EQ(parser.PieceWord(ptComment) & 0x00200000u, 0u) << "only a disabled plugin is left";
    b.SetEnabled(true);
    EXPECT_NE(parser.PieceWord(ptComment) & 0x00200000u, 0u) << "enabling b calls plugins again";
    b.SetHtmlParser(nullptr);
    EXPECT_EQ(parser.PieceWord(ptComment) & 0x00200000u, 0u) << "no plugin wants comments any more";
    EXPECT_EQ(parser.PluginCount(), 0u);

    // Removing a plugin from a parser it does not belong to raises and changes nothing.
    TWrHtmlParser other;
    a.SetHtmlParser(&other);
    try {
        parser.RemovePlugin(&a);
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_STREQ(e.what(), "Class TRecordingPlugin: Plugin does not belong to this HtmlParser instance");
    }
    EXPECT_EQ(a.HtmlParser(), &other);

    // A plugin that dies while attached leaves its parser.
    {
        TRecordingPlugin temp(nullptr);
        temp.SetHtmlParser(&other);
        EXPECT_EQ(other.PluginCount(), 2u);
    }
    EXPECT_EQ(other.PluginCount(), 1u);
}

TEST(HtmlPlugins, LinksPluginSwitchesAndValues) {
    ScannerSetup s;
    s.parser.AttachSourceText("<a href='x.html' name=y><iframe src=a longdesc=b><a name=z>"
                              "<a href=1 href=2><base href=q>");
    DumpAll(s.parser);
    EXPECT_EQ(s.record.links, (std::vector<std::string>{"1/52 x.html", "56/62 b", "56/110 a", "1/52 1"}));
    EXPECT_TRUE(s.links.Link_A_href());
    EXPECT_FALSE(s.links.BASE_href());
    EXPECT_TRUE(s.links.BaseUri().empty());
}

TEST(HtmlPlugins, BaseHrefSetsBaseUriUnlessRefused) {
    EnsureHtmlTables();
    TWrHtmlParser parser;
    TWrHtmlLinksPlugin links(nullptr);
    links.SetBASE_href(true);
    links.SetHtmlParser(&parser);
    parser.AttachSourceText("<base href='http://h/x/'>");
    DumpAll(parser);
    EXPECT_EQ(Utf8(links.BaseUri()), "http://h/x/");
    links.OnBaseHref = [](TWrHtmlLinksPlugin *, std::uint32_t, std::uint32_t, WideString &, bool &accept, bool &) {
        accept = false;
    };
    parser.AttachSourceText("<base href='http://other/'>");
    DumpAll(parser);
    EXPECT_EQ(Utf8(links.BaseUri()), "http://h/x/");
}

TEST(HtmlPlugins, HookDecidesWhatTheCallerGets) {
    ScannerSetup s;
    s.set.SetStartTagFilter(TAG_A, fiHide);
    s.links.OnLink = [](TWrHtmlLinksPlugin *, std::uint32_t, std::uint32_t, WideString &link, bool &, bool &show) {
        show = true;
        link = u"rewritten";
    };
    s.parser.AttachSourceText("<a href=x>");
    EXPECT_EQ(DumpAll(s.parser), "<a#1 href=rewritten#52>");
}

TEST(HtmlPlugins, SwitchingPairsOffNarrowsWhatIsReported) {
    EnsureHtmlTables();
    TWrHtmlParser parser;
    TWrHtmlLinksPlugin links(nullptr);
    LinkRecord record;
    links.OnLink = record.Handler();
    links.SetHtmlParser(&parser);
    links.SetLink_IMG_lowsrc(true);
    links.SetLink_IMG_src(true);
    links.SetLink_IMG_src(false);
    parser.AttachSourceText("<img src=a lowsrc=b>");
    DumpAll(parser);
    EXPECT_EQ(record.links, (std::vector<std::string>{"57/63 b"}));
    links.SetLink_IMG_lowsrc(false);
    EXPECT_EQ(parser.TagWord(webread::html::tkiHtml, 57) & 0x00400000u, 0u) << "IMG no longer reaches the plugin";
    EXPECT_EQ(links.HtmlTagFilterSet(), nullptr);
}

TEST(HtmlPlugins, FilterShowMakesSelectedTagsShown) {
    EnsureHtmlTables();
    TWrHtmlParser parser;
    parser.FilterHtmlTags()->SetStartTags(fiShowHidden);
    TWrHtmlLinksPlugin links(nullptr);
    links.SetLink_A_href(true);
    links.SetHtmlParser(&parser);
    parser.AttachSourceText("<a href=x><b>");
    EXPECT_EQ(DumpAll(parser), "<a#1 href=x#52> | <b#7>");
    links.SetFilter(fiShow);
    parser.AttachSourceText("<a href=x><b>");
    EXPECT_EQ(DumpAll(parser), "<b#7>") << "A now counts as shown, so fiShowHidden drops it";
}

} // namespace
