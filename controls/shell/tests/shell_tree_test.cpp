#include "controls/shell/shell_list.h"
#include "controls/shell/shell_tree.h"
#include "controls/tests/form_fixture.h"
#include "platform/testing/scratch_dir.h"
#include "platform/ui/window_manager.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

class ShellTreeTest : public StyledFormTest {
  protected:
    void SetUp() override {
        if (const char *h = std::getenv("HOME"))
            SavedHome = h;
        Dir = Scratch.Path();
        ::setenv("HOME", (Dir / "home").c_str(), 1);
        fs::create_directories(Dir / "home" / "site" / "images" / "large");
        fs::create_directories(Dir / "home" / "site" / "css");
        fs::create_directories(Dir / "home" / "site" / ".git");
        std::ofstream(Dir / "home" / "site" / "index.html") << "x";
        StyledFormTest::SetUp();
    }
    void TearDown() override {
        StyledFormTest::TearDown();
        ::setenv("HOME", SavedHome.c_str(), 1);
    }
    TSxShellTree *Tree() {
        auto *t = Make<TSxShellTree>();
        // The folders here hold a hidden ".git"; most cases look without it.
        t->SetShowHidden(false);
        t->SetBounds(0, 0, 180, 280);
        Display.ProcessMessages();
        return t;
    }
    // A tree that does not watch the disk: the test says when it looks again.
    TSxShellTree *QuietTree() {
        TSxShellTree *t = Tree();
        TSxShellTreeOptions options = t->Options();
        options.Exclude(stoDynamicRefresh);
        t->SetOptions(options);
        return t;
    }
    static TTreeNode *Child(TTreeNode *Node, const AnsiString &Text) {
        for (int i = 0; i < Node->Count(); ++i)
            if (Node->Item(i)->Text() == Text)
                return Node->Item(i);
        return nullptr;
    }
    static std::vector<AnsiString> Children(TTreeNode *Node) {
        std::vector<AnsiString> out;
        for (int i = 0; i < Node->Count(); ++i)
            out.push_back(Node->Item(i)->Text());
        return out;
    }
    testsupport::TScratchFolder Scratch{"shelltree"};
    fs::path Dir;
    std::string SavedHome;
};

TEST_F(ShellTreeTest, FoldersAreReadWhenFirstOpened) {
    TSxShellTree *t = Tree();
    TTreeNode *desktop = t->Items()->Item(0);
    EXPECT_EQ(desktop->Text(), "Desktop");
    TTreeNode *home = Child(desktop, "Home");
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(t->NodeFilled(home)) << "nothing read before it is opened";
    EXPECT_TRUE(home->HasChildren());
    home->Expand(false);
    EXPECT_TRUE(t->NodeFilled(home));
    TTreeNode *site = Child(home, "site");
    ASSERT_NE(site, nullptr);
    site->Expand(false);
    EXPECT_EQ(Children(site), (std::vector<AnsiString>{"css", "images"})) << "folders only, by name";
    TTreeNode *css = Child(site, "css");
    css->Expand(false);
    EXPECT_FALSE(css->HasChildren()) << "an empty folder loses its button";
    t->SetSelected(site);
    t->SetShowHidden(true);
    ASSERT_NE(t->Selected(), nullptr);
    EXPECT_EQ(t->Selected()->Text(), "site") << "the selection is kept across the rebuild";
    site = t->Selected();
    site->Expand(false);
    EXPECT_EQ(Children(site), (std::vector<AnsiString>{".git", "css", "images"}));
}

// A folder not opened yet shows its button only when opening it would show something, as the
// tree's options decide; a glance at its first entries tells, and F5 looks again.
TEST_F(ShellTreeTest, OnlyFoldersWithSomethingToShowHaveAButton) {
    const fs::path x = Dir / "home" / "x";
    fs::create_directories(x / "empty");
    fs::create_directories(x / "files");
    std::ofstream(x / "files" / "a.txt") << "a";
    fs::create_directories(x / "hiddenonly" / ".cache");
    fs::create_directories(x / "nested" / "inner");
    fs::create_directories(Dir / "elsewhere" / "deep");
    fs::create_directory_symlink(Dir / "elsewhere", x / "nested" / "link");
    fs::create_directories(x / "linkonly");
    fs::create_directory_symlink(Dir / "elsewhere", x / "linkonly" / "to");
    struct Case {
        const char *Folder;
        bool Plain, Hidden, NonFolders;
    };
    const Case cases[] = {
        {"empty", false, false, false},   {"files", false, false, true}, {"hiddenonly", false, true, true},
        {"nested", true, true, true},     {"linkonly", true, true, true},
    };
    TSxShellTree *t = QuietTree();
    auto buttons = [&](TSxShellTreeOptions Options, bool Case::*Expect, const char *How) {
        t->SetOptions(Options);
        ASSERT_TRUE(t->BaseFolder().SetPathName(x.string()));
        TTreeNode *root = t->Items()->Item(0);
        for (const Case &c : cases) {
            TTreeNode *node = Child(root, c.Folder);
            ASSERT_NE(node, nullptr) << c.Folder;
            EXPECT_FALSE(t->NodeFilled(node)) << c.Folder << ": not read before it is opened";
            EXPECT_EQ(node->HasChildren(), c.*Expect) << c.Folder << " " << How;
        }
    };
    TSxShellTreeOptions options = t->Options();
    options.Exclude(stoShowHidden);
    options.Exclude(stoIncludeNonFolders);
    buttons(options, &Case::Plain, "(folders only)");
    buttons(options + TSxShellTreeOptions{stoShowHidden}, &Case::Hidden, "(hidden ones too)");
    buttons(options + TSxShellTreeOptions{stoShowHidden, stoIncludeNonFolders}, &Case::NonFolders, "(files too)");

    // Folders made or removed inside a folder not opened yet: F5 sets its button again.
    t->SetOptions(options);
    ASSERT_TRUE(t->BaseFolder().SetPathName(x.string()));
    fs::create_directory(x / "empty" / "now");
    fs::remove_all(x / "nested" / "inner");
    fs::remove(x / "nested" / "link");
    t->SetFocus();
    t->SetSelected(t->Items()->Item(0));
    Display.PressKey(VK_F5);
    TTreeNode *root = t->Items()->Item(0);
    EXPECT_TRUE(Child(root, "empty")->HasChildren());
    EXPECT_FALSE(Child(root, "nested")->HasChildren());

    // The glance reads a bounded number of entries: past them a folder of files keeps its button
    // until it is opened.
    for (int i = 0; i < 10; ++i)
        std::ofstream(x / "files" / ("f" + std::to_string(i))) << "f";
    const TItemIdList files = *PathToIdList((x / "files").string());
    EXPECT_FALSE(FolderMayHaveChildren(files, false, false));
    EXPECT_TRUE(FolderMayHaveChildren(files, false, false, 4));
    EXPECT_TRUE(FolderMayHaveChildren(files, false, true)) << "the files count when the tree lists them";
    // A volume (maybe a network mount that no longer answers) is not read before it is opened.
    fs::create_directories(Dir / "volume");
    const TItemIdList computer = *GetSpecialFolderLocation(sfDrives);
    const TItemIdList volumeItem = MakeIdItem(sikVolume, (Dir / "volume").string());
    EXPECT_TRUE(FolderMayHaveChildren(ConcatIdLists(&computer, &volumeItem), false, false));
}

TEST_F(ShellTreeTest, BaseFolderAndOnAddItemChooseWhatIsShown) {
    TSxShellTree *t = Tree();
    const fs::path site = Dir / "home" / "site";
    std::vector<std::string> asked;
    t->OnAddItem = [&](TObject *, const TItemIdList &Parent, const TItemIdList &Item, bool &AllowAdd) {
        const TItemIdList whole = ConcatIdLists(&Parent, &Item);
        asked.push_back(IdListToPath(&whole));
        AllowAdd = GetIdListDisplayName(&Item) != "css";
    };
    ASSERT_TRUE(t->BaseFolder().SetPathName(site.string()));
    ASSERT_EQ(t->Items()->Count(), 2) << "the base and the folder the handler let in";
    TTreeNode *root = t->Items()->Item(0);
    EXPECT_EQ(root->Text(), "site");
    EXPECT_EQ(Children(root), std::vector<AnsiString>{"images"}) << "css left out by the handler";
    EXPECT_NE(std::find(asked.begin(), asked.end(), (site / "css").string()), asked.end());

    EXPECT_TRUE(t->SetSelectedFolder(*PathToIdList((site / "images" / "large").string())));
    EXPECT_EQ(t->Selected()->Text(), "large");
    const int beeps = BeepCount();
    EXPECT_FALSE(t->SetSelectedFolder(*PathToIdList((Dir / "home").string()))) << "above the base";
    EXPECT_EQ(BeepCount(), beeps) << "no level was tried";
    EXPECT_FALSE(t->SetSelectedFolder(*PathToIdList((site / "css").string()))) << "left out";
    EXPECT_EQ(BeepCount(), beeps + 1) << "a level the tree cannot show beeps";
    EXPECT_EQ(t->Selected()->Text(), "large");

    // Back to the desktop: a new tree, nothing selected.
    t->BaseFolder().SetIdList(TItemIdList{});
    EXPECT_EQ(t->Items()->Item(0)->Text(), "Desktop");
    EXPECT_EQ(t->Selected(), nullptr);
}

TEST_F(ShellTreeTest, TreeAndListFollowEachOther) {
    TSxShellTree *t = Tree();
    auto *list = Make<TSxShellList>();
    list->SetBounds(190, 0, 200, 280);
    list->SetViewStyle(vsReport);
    list->SetOptions(list->Options() + TSxShellListOptions{sloHideFoldersWhenLinkedToTree});
    t->SetShellList(list);
    Display.ProcessMessages();
    // Choosing a folder in the tree shows it in the list, without its folders.
    ASSERT_TRUE(t->SetSelectedFolder(*PathToIdList((Dir / "home" / "site").string())));
    EXPECT_EQ(list->Folder().PathName(), (Dir / "home" / "site").string());
    ASSERT_EQ(list->Items()->Count(), 1);
    EXPECT_EQ(list->Items()->Item(0)->Caption(), "index.html");
    EXPECT_TRUE(t->Selected()->Expanded()) << "the tree shows the folders that the list hides";
    // The list's own way into a folder moves the tree's selection, opening the way.
    list->Folder().SetPathName((Dir / "home" / "site" / "images" / "large").string());
    ASSERT_NE(t->Selected(), nullptr);
    EXPECT_EQ(t->Selected()->Text(), "large");
    EXPECT_TRUE(t->Selected()->Parent()->Expanded());
    list->UpOneLevel(2);
    EXPECT_EQ(t->Selected()->Text(), "site");
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/shell_tree_and_list.png");
    // Unlinked, folders show again (hidden ones too, as the list's options say).
    t->SetShellList(nullptr);
    EXPECT_EQ(list->Items()->Count(), 4);
}

TEST_F(ShellTreeTest, ExpandedFoldersRefreshAfterChangesBehindItsBack) {
    TSxShellTree *t = Tree();
    t->SetFocus();
    ASSERT_TRUE(t->SetSelectedFolder(*PathToIdList((Dir / "home" / "site" / "css").string())));
    TTreeNode *site = t->Selected()->Parent();
    ASSERT_TRUE(site->Expanded());
    EXPECT_EQ(t->WatchCount(), 2) << "home and site; the desktop has no folder of its own";
    TTreeNode *images = Child(site, "images");

    const fs::path s = Dir / "home" / "site";
    fs::create_directory(s / "fonts");
    fs::rename(s / "css", s / "styles");
    std::ofstream(s / "plain.txt") << "x";
    while (!t->RefreshPending()) {
        Display.WaitForEvents(1);
        Display.ProcessMessages();
    }
    // The changes may come as more than one report: each restarts the wait.
    bool early = false;
    for (int i = 0; i < 10 && t->RefreshPending(); ++i) {
        Display.ProcessMessages();
        Display.AdvanceTime(int(TShellRefreshTimer::FocusedDelay) - 1);
        early |= i == 0 && Children(site) != std::vector<AnsiString>{"css", "images"};
        if (t->RefreshPending())
            Display.AdvanceTime(1);
    }
    EXPECT_FALSE(early) << "not before the burst has settled";
    EXPECT_EQ(Children(site), (std::vector<AnsiString>{"fonts", "images", "styles"}));
    EXPECT_EQ(Child(site, "images"), images) << "a folder that did not change stays as it was";
    ASSERT_NE(t->Selected(), nullptr);
    EXPECT_EQ(t->Selected()->Text(), "site") << "the renamed selection falls back to its parent";

    site->Collapse(false);
    EXPECT_EQ(t->WatchCount(), 1) << "a collapsed folder is no longer watched";
}

// Without a desktop folder of its own the desktop stands on the home folder: a folder made there
// still joins "Home".
TEST_F(ShellTreeTest, AFolderMadeInTheHomeFolderJoinsHome) {
    ASSERT_FALSE(fs::exists(Dir / "home" / "Desktop"));
    TSxShellTree *t = Tree();
    TTreeNode *home = Child(t->Items()->Item(0), "Home");
    ASSERT_NE(home, nullptr);
    home->Expand(false);
    fs::create_directory(Dir / "home" / "later");
    while (!t->RefreshPending()) {
        Display.WaitForEvents(1);
        Display.ProcessMessages();
    }
    Display.AdvanceTime(int(TShellRefreshTimer::UnfocusedDelay) + 10);
    Display.ProcessMessages();
    EXPECT_EQ(Children(home), (std::vector<AnsiString>{"later", "site"}));
}

TEST_F(ShellTreeTest, F5BringsEveryReadFolderUpToDateAndKeepsWhatIsOpen) {
    TSxShellTree *t = Tree();
    TSxShellTreeOptions options = t->Options();
    options.Exclude(stoDynamicRefresh); // only F5 sees the changes
    t->SetOptions(options);
    const fs::path site = Dir / "home" / "site";
    ASSERT_TRUE(t->SetSelectedFolder(*PathToIdList((site / "images" / "large").string())));
    TTreeNode *large = t->Selected(), *images = large->Parent(), *siteNode = images->Parent();
    fs::create_directory(site / "fonts");
    fs::create_directory(site / "images" / "small");
    fs::remove(site / "css");
    t->SetFocus();
    Display.PressKey(VK_F5);
    EXPECT_EQ(Children(siteNode), (std::vector<AnsiString>{"fonts", "images"}));
    EXPECT_EQ(Children(images), (std::vector<AnsiString>{"large", "small"})) << "deeper folders too";
    EXPECT_TRUE(images->Expanded());
    EXPECT_EQ(t->Selected(), large) << "the same nodes, still open and selected";
    // A selected folder that went away hands the selection to its parent.
    fs::remove(site / "images" / "large");
    Display.PressKey(VK_F5);
    EXPECT_EQ(t->Selected(), images);
}

TEST_F(ShellTreeTest, SelectingAFolderMadeSinceItsParentWasReadAddsItsNode) {
    TSxShellTree *t = QuietTree();
    const fs::path site = Dir / "home" / "site";
    ASSERT_TRUE(t->SetSelectedFolder(*PathToIdList((site / "css").string())));
    TTreeNode *css = t->Selected(), *siteNode = css->Parent();
    const TItemIdList cssList = *PathToIdList((site / "css").string());
    TSxIdListArray view(&cssList);
    EXPECT_EQ(t->FindChildNode(siteNode, *view.GetItem(view.Count() - 1)), css) << "found by its own item";
    fs::create_directory(site / "fonts");
    ASSERT_TRUE(t->SetSelectedFolder(*PathToIdList((site / "fonts").string())));
    EXPECT_EQ(t->Selected()->Text(), "fonts");
    EXPECT_EQ(Children(siteNode), (std::vector<AnsiString>{"css", "fonts", "images"}));
    EXPECT_FALSE(t->SetSelectedFolder(*PathToIdList((site / "index.html").string()))) << "not a folder here";
    EXPECT_EQ(t->FirstShellRoot(), t->Items()->Item(0));
    EXPECT_EQ(t->FindChildNode(nullptr, TItemIdList{}), t->FirstShellRoot());
}

TEST_F(ShellTreeTest, ChildrenTakeTheirFolderOrderAndOtherNodesKeepTheirPlaces) {
    TSxShellTree *t = QuietTree();
    const fs::path site = Dir / "home" / "site";
    fs::create_directory(site / "Assets");
    ASSERT_TRUE(t->SetSelectedFolder(*PathToIdList((site / "css").string())));
    TTreeNode *siteNode = t->Selected()->Parent();
    EXPECT_EQ(Children(siteNode), (std::vector<AnsiString>{"Assets", "css", "images"})) << "by name, case aside";
    Child(siteNode, "Assets")->MoveTo(siteNode, naAddChild);
    TTreeNode *plain = t->Items()->AddChild(siteNode, "plain");
    plain->MoveTo(Child(siteNode, "css"), naInsert);
    ASSERT_EQ(Children(siteNode), (std::vector<AnsiString>{"plain", "css", "images", "Assets"}));
    t->SortChildren(siteNode);
    EXPECT_EQ(Children(siteNode), (std::vector<AnsiString>{"plain", "Assets", "css", "images"}));

    // A folder made behind the tree's back joins in its place; what is open stays open.
    Child(siteNode, "images")->Expand(false);
    fs::create_directory(site / "blog");
    t->RefreshTree();
    EXPECT_EQ(Children(siteNode), (std::vector<AnsiString>{"Assets", "blog", "css", "images"}));
    EXPECT_TRUE(Child(siteNode, "images")->Expanded());
    EXPECT_EQ(t->Selected(), Child(siteNode, "css"));
}

} // namespace
