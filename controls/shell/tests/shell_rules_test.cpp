#include "controls/shell/open_save_rules.h"
#include "controls/shell/shell_clipboard_blocks.h"
#include "controls/shell/shell_id_list.h"
#include "controls/shell/shell_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A home folder of our own, so that the namespace's roots are predictable.
class ShellNamespaceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Root = fs::temp_directory_path() / ("shellns-" + std::to_string(::getpid()));
        fs::remove_all(Root);
        Home = Root / "home";
        fs::create_directories(Home / "Documents" / "sites");
        fs::create_directories(Home / "Desktop");
        std::ofstream(Home / "Documents" / "sites" / "index.xml") << "<site/>";
        if (const char *h = std::getenv("HOME"))
            SavedHome = h;
        ::setenv("HOME", Home.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        ::setenv("HOME", SavedHome.c_str(), 1);
        fs::remove_all(Root);
    }
    fs::path Root, Home;
    std::string SavedHome;
};

TEST(IdListArithmetic, SizesCopiesAndComparisons) {
    const TItemIdList desktop;
    EXPECT_EQ(IdListSize(&desktop), 2);
    EXPECT_EQ(IdListSize(nullptr), 0);
    EXPECT_EQ(CopyIdList(nullptr), desktop);
    EXPECT_EQ(CompareIdLists(nullptr, nullptr), 0);
    EXPECT_EQ(CompareIdLists(nullptr, &desktop), -1);
    EXPECT_EQ(CompareIdLists(&desktop, &desktop), 0);

    const TItemIdList a = MakeIdItem(sikRoot, "Computer"), b = MakeIdItem(sikVolume, "/"),
                      c = MakeIdItem(sikFolder, "etc");
    EXPECT_EQ(CompareIdLists(&a, &desktop), -1);
    // A 3-byte item header before each name, one terminator for the whole list.
    const TItemIdList ab = ConcatIdLists(&a, &b);
    const TItemIdList abc = ConcatIdLists(&ab, &c);
    EXPECT_EQ(IdListSize(&abc), (3 + 8) + (3 + 1) + (3 + 3) + 2);
    EXPECT_EQ(IdListCount(&abc), 3);
    EXPECT_EQ(ConcatIdLists(&desktop, &a), a);
    EXPECT_EQ(ConcatIdLists(nullptr, nullptr), desktop);
    EXPECT_EQ(IdListToPath(&abc), "/etc");

    TSxIdListArray view(&abc);
    EXPECT_EQ(view.Count(), 3);
    ASSERT_NE(view.GetAncestor(1), nullptr);
    EXPECT_EQ(*view.GetAncestor(1), ab);
    EXPECT_EQ(*view.GetAncestor(3), desktop);
    EXPECT_EQ(view.GetAncestor(4), nullptr);
    EXPECT_EQ(view.GetAncestor(-1), nullptr);
    ASSERT_NE(view.GetItem(2), nullptr);
    EXPECT_EQ(*view.GetItem(2), c);
    EXPECT_EQ(view.GetItem(3), nullptr);
    EXPECT_EQ(TSxIdListArray(nullptr).GetItem(0), nullptr);
}

TEST(IdListArithmetic, OutsideBytesAreCheckedAgainstTheirLength) {
    const TItemIdList list = [] {
        const TItemIdList home = MakeIdItem(sikRoot, "Home"), docs = MakeIdItem(sikFolder, "docs");
        return ConcatIdLists(&home, &docs);
    }();
    auto bytes = list.Bytes;
    ASSERT_EQ(IdListFromBytes(bytes), list);
    // Trailing bytes after the terminator are not part of it.
    auto longer = bytes;
    longer.push_back(0x7F);
    EXPECT_EQ(IdListFromBytes(longer), list);
    const struct {
        const char *Fault;
        std::vector<std::uint8_t> Bytes;
    } corrupt[] = {
        {"empty", {}},
        {"half a terminator", {0}},
        {"no terminator", {5, 0, 'D', 'a', 'b'}},
        {"count past the end", {9, 0, 'D', 'a', 'b', 0, 0}},
        {"count below a header", {2, 0, 0, 0}},
        {"unknown kind", {4, 0, 'Z', 'a', 0, 0}},
    };
    for (const auto &c : corrupt)
        EXPECT_FALSE(IdListFromBytes(c.Bytes).has_value()) << c.Fault;
    const std::vector<std::uint8_t> desktop{0, 0};
    EXPECT_EQ(IdListFromBytes(desktop), TItemIdList{});
}

TEST(IdListArithmetic, PidlListKeepsOrderAndDuplicatesAsAsked) {
    const TItemIdList x = MakeIdItem(sikFile, "x"), y = MakeIdItem(sikFile, "y"), z = MakeIdItem(sikFile, "z");
    TSxPidlList list;
    list.Add(z);
    list.Add(x);
    EXPECT_EQ(list.IndexOf(x), 1) << "unsorted: appended";
    list.SetDuplicates(dupIgnore);
    list.SetSorted(true);
    EXPECT_EQ(list.IdLists(0), x);
    int marker = 7;
    EXPECT_EQ(list.AddIdList(y, &marker), 1);
    EXPECT_EQ(list.Data(1), &marker);
    EXPECT_EQ(list.Add(y), 1) << "the first entry's index, nothing added";
    EXPECT_EQ(list.Count(), 3);
    list.SetDuplicates(dupError);
    try {
        list.Add(y);
        FAIL() << "a duplicate was accepted";
    } catch (const EShellError &e) {
        EXPECT_STREQ(e.what(), "TSxPidlList: Duplicate PIDL");
    }
    list.SetDuplicates(dupAccept);
    list.Add(y);
    EXPECT_EQ(list.Count(), 4);
    int at = -1;
    EXPECT_TRUE(list.Find(z, at));
    EXPECT_EQ(at, 3);
    list.Delete(0);
    EXPECT_EQ(list.IndexOf(x), -1);
}

TEST_F(ShellNamespaceTest, PathsMapToListsAndBack) {
    const fs::path index = Home / "Documents" / "sites" / "index.xml";
    const auto list = PathToIdList(index.string());
    ASSERT_TRUE(list.has_value());
    const auto items = IdListItems(*list);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].Kind, sikRoot);
    EXPECT_EQ(items[0].Name, "Home");
    EXPECT_EQ(items[2].Kind, sikFolder);
    EXPECT_EQ(items[3].Kind, sikFile);
    EXPECT_EQ(IdListToPath(&*list), index.string());
    EXPECT_EQ(GetIdListDisplayName(&*list), "index.xml");
    EXPECT_FALSE(IdListIsFolder(&*list));
    EXPECT_FALSE(PathToIdList("relative/name").has_value());

    const auto etc = PathToIdList("/etc/");
    ASSERT_TRUE(etc.has_value());
    EXPECT_EQ(IdListToPath(&*etc), "/etc");
    EXPECT_EQ(IdListItems(*etc)[0].Name, "Computer");

    // Special folders: the documents root and the path of the same folder are one item.
    const auto documents = PathToIdList((Home / "Documents").string()), home = PathToIdList(Home.string());
    EXPECT_EQ(SpecialFolderOfIdList(&*documents), sfPersonal);
    EXPECT_EQ(SpecialFolderOfIdList(&*home), sfProfile);
    const TItemIdList desktop;
    EXPECT_EQ(SpecialFolderOfIdList(&desktop), sfDesktop);
    EXPECT_EQ(SpecialFolderOfIdList(&*etc), sfNone);
    EXPECT_EQ(SpecialFolderPath(sfDesktopDirectory), (Home / "Desktop").string());
}

TEST_F(ShellNamespaceTest, FoldersListTheirChildren) {
    const TItemIdList desktop;
    std::vector<AnsiString> names;
    for (const TItemIdList &child : ListFolder(desktop))
        names.push_back(GetIdListDisplayName(&child));
    EXPECT_EQ(names, (std::vector<AnsiString>{"Home", "Documents", "Computer"}));

    std::ofstream(Home / "Documents" / ".hidden") << "";
    const auto docs = GetSpecialFolderLocation(sfPersonal);
    ASSERT_TRUE(docs.has_value());
    auto children = ListFolder(*docs);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(GetIdListDisplayName(&children[0]), "sites");
    EXPECT_TRUE(IdListIsFolder(&children[0]));
    EXPECT_EQ(ListFolder(*docs, true).size(), 2u);

    const auto computer = GetSpecialFolderLocation(sfDrives);
    const auto volumes = ListFolder(*computer);
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(IdListToPath(&volumes[0]), "/");
    EXPECT_EQ(GetIdListDisplayName(&volumes[0]), "File System");
}

TEST(ShellText, PositionalFormatting) {
    const struct {
        const char *Format;
        std::vector<AnsiString> Args;
        const char *Expected;
    } cases[] = {
        {"%2 before %1", {"one", "two"}, "two before one"},
        {"100%% of %1", {"files"}, "100% of files"},
        {"'%1' is kept as typed", {"%2 and %1"}, "'%2 and %1' is kept as typed"},
        {"%3 is missing", {"a", "b"}, ""},
        {"", {"a"}, ""},
        {"%10", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatStrPos(c.Format, c.Args), c.Expected) << c.Format;
    std::vector<AnsiString> fifty(50, "x");
    EXPECT_EQ(FormatStrPos("%50", fifty), "x");
    fifty.push_back("y");
    EXPECT_THROW(FormatStrPos("%1", fifty), EShellError);

    EXPECT_EQ(TrimRightDbcs("name \t\r\n"), "name");
    EXPECT_EQ(IncludeTrailingChar("", '/'), "");
    EXPECT_EQ(IncludeTrailingChar("/tmp", '/'), "/tmp/");
    EXPECT_EQ(IncludeTrailingChar("/tmp/", '/'), "/tmp/");
}

TEST_F(ShellNamespaceTest, NewFolderTakesTheFirstFreeName) {
    const fs::path parent = Root / "work";
    fs::create_directories(parent / "New Folder");
    fs::create_directories(parent / "New Folder (2)");
    std::vector<AnsiString> warnings;
    auto warn = [&](const AnsiString &Text) { warnings.push_back(Text); };
    TNewFolderResult r = CreateNewFolder(parent.string(), warn);
    EXPECT_TRUE(r.Created);
    EXPECT_EQ(r.Name, "New Folder (3)");
    EXPECT_TRUE(fs::is_directory(parent / "New Folder (3)"));
    EXPECT_TRUE(warnings.empty());
    // A folder that refuses new entries: a warning per series and a last one, nothing made.
    if (::geteuid() != 0) {
        fs::permissions(parent, fs::perms::owner_read | fs::perms::owner_exec);
        r = CreateNewFolder(parent.string(), warn);
        fs::permissions(parent, fs::perms::owner_all);
        EXPECT_FALSE(r.Created);
        ASSERT_EQ(warnings.size(), 3u);
        EXPECT_NE(warnings[0].find("Unable to create the folder 'New Folder (4)'"), AnsiString::npos);
    }
    r = CreateNewFolder((parent / "missing").string(), warn);
    EXPECT_FALSE(r.Created);
    EXPECT_NE(warnings.back().find("'New Folder'"), AnsiString::npos);
}

TEST(OpenSaveRules, SplitQuotedNames) {
    const struct {
        const char *Text;
        std::vector<AnsiString> Names;
    } cases[] = {
        {R"("a.xml" "b c.xml"  "d.xml")", {"a.xml", "b c.xml", "d.xml"}},
        {R"(bare "quoted")", {"bare", "quoted"}},
        {R"(bare"quoted")", {"bare", "quoted"}},
        {"\t\"trailing blanks  \" ", {"trailing blanks"}},
        {R"("unterminated)", {"unterminated"}},
        {R"("" "")", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitQuotedNames(c.Text), c.Names) << c.Text;
}

TEST(OpenSaveRules, ResolveTypedName) {
    const struct {
        const char *Folder, *Typed, *Expected;
    } cases[] = {
        {"/a/b", "../x.xml", "/a/x.xml"},      {"/a/b", ".../x.xml", "/x.xml"},
        {"/a/b", "..../..../x.xml", "/x.xml"},                             // never above the root
        {"/a/b", "./c/x.xml", "/a/b/c/x.xml"}, {"/a/b", "c//d", "/a/b/c"}, // an empty part ends the walk
        {"/a/b/", "x.xml", "/a/b/x.xml"},      {"/", "x.xml", "/x.xml"},
        {"/a/b", "/etc/hosts", "/etc/hosts"},  {"/a/b", "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ResolveTypedName(c.Folder, c.Typed), c.Expected) << c.Folder << " + " << c.Typed;
}

TEST(OpenSaveRules, FilterParsing) {
    EXPECT_EQ(ParseFilter("My Search Files|*.xml|All files|*"),
              (std::vector<TFilterItem>{{"My Search Files", "*.xml"}, {"All files", "*"}}));
    EXPECT_EQ(ParseFilter("Pages|*.htm;*.html|Odd"),
              (std::vector<TFilterItem>{{"Pages", "*.htm;*.html"}, {"Odd", ""}}));
    EXPECT_TRUE(ParseFilter("").empty());
}

TEST(OpenSaveRules, DefaultExtension) {
    auto registered = [](const AnsiString &Ext) { return Ext == ".png"; };
    const struct {
        const char *Path, *Mask;
        bool StartDifferent;
        const char *Expected;
        bool Different;
    } cases[] = {
        {"/p/site", "*.xml", false, "/p/site.xml", false},
        {"/p/site", "*.htm;*.html", false, "/p/site.html", true},
        {"/p/site.", "*.xml", false, "/p/site.xml", false},
        {"/p/site.xml", "*.XML", true, "/p/site.xml", true},  // already there: untouched
        {"/p/logo.png", "*.xml", false, "/p/logo.png", true}, // a registered extension stays
        {"/p/site.v2", "*.xml", false, "/p/site.v2.xml", false},
        {"/p/site", "*", true, "/p/site.xml", false},   // no extension in the mask: the default
        {"/p/site", "*.*", true, "/p/site.xml", false}, // a wildcard extension names none
    };
    for (const auto &c : cases) {
        AnsiString path = c.Path;
        TSxOpenSaveOptions options;
        if (c.StartDifferent)
            options.Include(osoExtensionDifferent);
        ApplyDefaultExtension(path, "xml", c.Mask, options, registered);
        EXPECT_EQ(path, c.Expected) << c.Path << " " << c.Mask;
        EXPECT_EQ(options.Contains(osoExtensionDifferent), c.Different) << c.Path << " " << c.Mask;
    }
    AnsiString untouched = "/p/site";
    TSxOpenSaveOptions options;
    ApplyDefaultExtension(untouched, "", "*.xml", options, registered);
    EXPECT_EQ(untouched, "/p/site") << "no default extension: nothing applies";
    EXPECT_TRUE(IsRegisteredExtension(".PNG"));
    EXPECT_FALSE(IsRegisteredExtension(".no-such-extension"));
}

TEST_F(ShellNamespaceTest, AcceptChecksAskAndRefuseWithTheirMessages) {
    const fs::path existing = Home / "Documents" / "sites" / "index.xml";
    const fs::path locked = Home / "Documents" / "locked.xml";
    std::ofstream(locked) << "x";
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const fs::path missing = Home / "Documents" / "new.xml";
    const fs::path nowhere = Home / "No Such Folder" / "new.xml";
    std::vector<std::pair<AnsiString, TShellMessageKind>> asked;
    bool answer = false;
    auto ask = [&](const AnsiString &Text, TShellMessageKind Kind) {
        asked.emplace_back(Text, Kind);
        return answer;
    };
    const struct {
        const char *Name;
        fs::path Path;
        TSxOpenSaveOptions Options;
        bool Answer;
        bool Accepted;
        const char *Message; // the start of the text after the path, "" for none
        TShellMessageKind Kind;
    } cases[] = {
        {"existing, no prompt", existing, {}, false, true, "", smkWarning},
        {"overwrite refused",
         existing,
         {osoOverwritePrompt},
         false,
         false,
         " already exists.\nDo you want to replace it?",
         smkQuestion},
        {"overwrite agreed", existing, {osoOverwritePrompt}, true, true, " already exists.", smkQuestion},
        {"read-only refused",
         locked,
         {osoNoReadOnlyReturn, osoOverwritePrompt},
         true,
         false,
         "\nThis file exists with Read Only attributes.",
         smkWarning},
        {"missing, allowed", missing, {}, false, true, "", smkWarning},
        {"missing, must exist", missing, {osoFileMustExist}, true, false, "\nFile not found.", smkWarning},
        {"folder missing",
         nowhere,
         {osoPathMustExist, osoCreatePrompt},
         true,
         false,
         "\nThe folder does not exist.",
         smkWarning},
        {"create asked",
         missing,
         {osoCreatePrompt},
         true,
         true,
         "\nThis file does not exist.\n\nCreate the file?",
         smkQuestion},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        asked.clear();
        answer = c.Answer;
        EXPECT_EQ(CheckChosenFile(c.Path.string(), c.Options, ask), c.Accepted);
        if (!*c.Message) {
            EXPECT_TRUE(asked.empty());
            continue;
        }
        ASSERT_EQ(asked.size(), 1u);
        // The create question names the file alone; the others its whole path.
        const AnsiString subject =
            c.Options.Contains(osoCreatePrompt) && !c.Options.Contains(osoPathMustExist) ? "new.xml" : c.Path.string();
        EXPECT_EQ(asked[0].first.rfind(subject + c.Message, 0), 0u) << asked[0].first;
        EXPECT_EQ(asked[0].second, c.Kind);
    }
    fs::permissions(locked, fs::perms::owner_all);

    EXPECT_TRUE(IsValidFileName("/p/site.xml"));
    EXPECT_FALSE(IsValidFileName(std::string("/p/a\0b", 6)));
    EXPECT_FALSE(IsValidFileName("/p/" + std::string(256, 'n')));
    EXPECT_TRUE(IsValidFileName("/p/" + std::string(255, 'n')));
    EXPECT_FALSE(IsValidFileName(""));
}

TEST(ClipboardBlocks, IdListArrayLayoutAndChecks) {
    const TItemIdList parent = [] {
        const TItemIdList home = MakeIdItem(sikRoot, "Home"), site = MakeIdItem(sikFolder, "site");
        return ConcatIdLists(&home, &site);
    }();
    const std::vector<TItemIdList> children{MakeIdItem(sikFile, "a.xml"), MakeIdItem(sikFolder, "images")};
    const auto block = BuildIdListArray(&parent, children);
    // Count, three offsets, the parent, the children: nothing more.
    const size_t expected = 4 + 4 * 3 + parent.Bytes.size() + children[0].Bytes.size() + children[1].Bytes.size();
    ASSERT_EQ(block.size(), expected);
    EXPECT_EQ(block[0], 2);
    EXPECT_EQ(block[4], 16) << "the parent follows the table";
    const auto read = ReadIdListArray(block);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Parent, parent);
    EXPECT_EQ(read->Children, children);
    // A desktop parent is an empty list.
    const auto desktop = BuildIdListArray(nullptr, children);
    EXPECT_EQ(ReadIdListArray(desktop)->Parent, TItemIdList{});

    auto pastEnd = block;
    pastEnd[8] = 0xF0; // the first child's offset points past the block
    auto bigCount = block;
    bigCount[3] = 0x7F;
    auto cut = block;
    cut.resize(cut.size() - 1);
    for (const auto &bad : {pastEnd, bigCount, cut, std::vector<std::uint8_t>{1, 0}})
        EXPECT_FALSE(ReadIdListArray(bad).has_value());
}

TEST(ClipboardBlocks, FileDropBlockIsSizedExactly) {
    const std::vector<AnsiString> names{"/p/a.xml", "/p/" + std::string(4000, 'n')};
    const auto block = BuildFileDropBlock(names);
    // Header, each name and its zero, the closing zero: a long name fits exactly.
    EXPECT_EQ(block.size(), 20 + (8 + 1) + (4003 + 1) + 1);
    EXPECT_EQ(block[0], 20);
    const auto read = ReadFileDropBlock(block);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, names);
    EXPECT_EQ(ReadFileDropBlock(BuildFileDropBlock({})), std::vector<AnsiString>{});

    auto unterminated = block;
    unterminated.pop_back();
    auto wide = block;
    wide[16] = 1;
    auto outside = block;
    outside[1] = 0x7F;
    for (const auto &bad : {unterminated, wide, outside, std::vector<std::uint8_t>(10, 0)})
        EXPECT_FALSE(ReadFileDropBlock(bad).has_value());
}

} // namespace
