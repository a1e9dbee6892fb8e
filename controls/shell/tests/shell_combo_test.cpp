#include "controls/shell/shell_combo.h"
#include "controls/shell/shell_list.h"
#include "controls/shell/shell_tree.h"
#include "controls/tests/form_fixture.h"
#include "platform/testing/scratch_dir.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class ShellComboTest : public StyledFormTest {
  protected:
    void SetUp() override {
        if (const char *h = std::getenv("HOME"))
            SavedHome = h;
        Dir = Scratch.Path();
        ::setenv("HOME", (Dir / "home").c_str(), 1);
        fs::create_directories(Dir / "home" / "site" / "images" / "large");
        fs::create_directories(Dir / "home" / "notes");
        fs::create_directories(Dir / "work" / "b");
        StyledFormTest::SetUp();
        Combo = Make<TSxShellCombo>();
        Combo->SetBounds(8, 8, 250, 22);
        Display.ProcessMessages();
    }
    void TearDown() override {
        StyledFormTest::TearDown();
        ::setenv("HOME", SavedHome.c_str(), 1);
    }
    // "indent caption" of every item, the selected one marked with "*".
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (int i = 0; i < Combo->ItemCount(); ++i)
            out.push_back(std::to_string(Combo->Item(i)->IndentLevel()) + " " + Combo->Item(i)->Caption() +
                          (i == Combo->ItemIndex() ? "*" : ""));
        return out;
    }
    // The volumes Computer lists (the machine's own), as the combo shows them below it.
    static std::vector<std::string> Volumes(const std::string &Selected = "") {
        std::vector<std::string> out;
        for (const TItemIdList &v : ListFolder(*GetSpecialFolderLocation(sfDrives))) {
            const std::string name = GetIdListDisplayName(&v);
            out.push_back("2 " + name + (name == Selected ? "*" : ""));
        }
        return out;
    }
    static std::vector<std::string> Join(std::vector<std::string> A, const std::vector<std::string> &B) {
        A.insert(A.end(), B.begin(), B.end());
        return A;
    }
    testsupport::TScratchFolder Scratch{"shellcombo"};
    fs::path Dir;
    std::string SavedHome;
    TSxShellCombo *Combo = nullptr;
};

TEST_F(ShellComboTest, ListsTheRootsAndTheWayDownToTheSelectedFolder) {
    const std::string tmpName = Dir.filename().string();
    struct Case {
        std::string Path; // empty: the desktop
        std::vector<std::string> Expected;
    };
    const TItemIdList computer = *GetSpecialFolderLocation(sfDrives), slash = MakeIdItem(sikVolume, "/");
    const TItemIdList rootList = ConcatIdLists(&computer, &slash);
    const std::string root = GetIdListDisplayName(&rootList);
    std::vector<std::string> rootVolumes = Volumes();
    ASSERT_FALSE(rootVolumes.empty());
    ASSERT_EQ(rootVolumes[0], "2 " + root) << "the root file system is Computer's first volume";
    const std::vector<std::string> otherVolumes(rootVolumes.begin() + 1, rootVolumes.end());
    const Case cases[] = {
        {"", Join({"0 Desktop*", "1 Home", "1 Documents", "1 Computer"}, rootVolumes)},
        {(Dir / "home" / "site" / "images" / "large").string(),
         Join({"0 Desktop", "1 Home", "2 site", "3 images", "4 large*", "1 Documents", "1 Computer"}, rootVolumes)},
        {(Dir / "home").string(), Join({"0 Desktop", "1 Home*", "1 Documents", "1 Computer"}, rootVolumes)},
        {(Dir / "work" / "b").string(), Join({"0 Desktop", "1 Home", "1 Documents", "1 Computer", "2 " + root, "3 tmp",
                                              "4 " + tmpName, "5 work", "6 b*"},
                                             otherVolumes)},
        {"computer", Join({"0 Desktop", "1 Home", "1 Documents", "1 Computer*"}, rootVolumes)},
    };
    for (const Case &c : cases) {
        if (c.Path == "computer")
            Combo->SelectedFolder().SetIdList(*GetSpecialFolderLocation(sfDrives));
        else if (c.Path.empty())
            Combo->SelectedFolder().SetIdList(TItemIdList{});
        else
            ASSERT_TRUE(Combo->SelectedFolder().SetPathName(c.Path));
        EXPECT_EQ(Shown(), c.Expected) << c.Path;
    }
    // The open folder's picture differs from the closed ones'.
    Combo->SelectedFolder().SetPathName((Dir / "home" / "site").string());
    const int selected = Combo->ItemIndex();
    Display.ProcessMessages();
    EXPECT_EQ(Combo->Item(selected)->ImageIndex(),
              ShellComboImageIndex(Combo->ItemData(selected)->AbsoluteList(), true));
    EXPECT_NE(ShellComboImageIndex(Combo->ItemData(selected)->AbsoluteList(), true),
              ShellComboImageIndex(Combo->ItemData(selected)->AbsoluteList(), false));
}

TEST_F(ShellComboTest, ChoosingAnItemMovesTheLinkedListAndRefills) {
    auto *list = Make<TSxShellList>();
    list->SetBounds(8, 40, 300, 200);
    Combo->SetShellList(list);
    ASSERT_TRUE(Combo->SelectedFolder().SetPathName((Dir / "home" / "site" / "images").string()));
    EXPECT_EQ(list->Folder().PathName(), (Dir / "home" / "site" / "images").string());

    // The user opens the list and picks the root volume with the keyboard.
    Combo->SetFocus();
    Display.PressKey(VK_F4);
    ASSERT_TRUE(Combo->DroppedDown());
    int rootItem = -1;
    for (int i = 0; i < Combo->ItemCount(); ++i)
        if (Combo->Item(i)->IndentLevel() == 2 && Combo->ItemData(i)->AbsoluteList() == *PathToIdList("/"))
            rootItem = i;
    ASSERT_GE(rootItem, 0);
    for (int i = Combo->DropList()->ItemIndex(); i < rootItem; ++i)
        Display.PressKey(VK_DOWN);
    Display.PressKey(VK_RETURN);
    Display.ProcessMessages();
    EXPECT_EQ(list->Folder().PathName(), "/");
    EXPECT_EQ(Combo->ItemData(Combo->ItemIndex())->AbsoluteList(), *PathToIdList("/"));
    EXPECT_EQ(Combo->Item(Combo->ItemIndex())->IndentLevel(), 2) << "refilled with the volume selected";
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/shell_combo_chosen.png");
}

TEST_F(ShellComboTest, FollowsTheLinkedTreeBothWays) {
    auto *tree = Make<TSxShellTree>();
    tree->SetBounds(8, 40, 200, 250);
    Combo->SetShellTree(tree);
    ASSERT_TRUE(Combo->SelectedFolder().SetPathName((Dir / "home" / "site").string()));
    ASSERT_NE(tree->Selected(), nullptr);
    EXPECT_EQ(tree->Selected()->Text(), "site");

    // A click on another folder of the tree moves the combo there.
    TTreeNode *images = nullptr;
    tree->Selected()->Expand(false);
    for (int i = 0; i < tree->Selected()->Count(); ++i)
        if (tree->Selected()->Item(i)->Text() == "images")
            images = tree->Selected()->Item(i);
    ASSERT_NE(images, nullptr);
    Display.ProcessMessages();
    const TRect r = images->DisplayRect(true);
    Display.Click(tree->ClientToScreen({r.Left + 5, (r.Top + r.Bottom) / 2}));
    Display.ProcessMessages();
    EXPECT_EQ(Combo->SelectedFolder().PathName(), (Dir / "home" / "site" / "images").string());
    EXPECT_EQ(Combo->Item(Combo->ItemIndex())->Caption(), "images");

    // Once the tree is gone the combo stands alone.
    delete tree;
    EXPECT_EQ(Combo->ShellTree(), nullptr);
    ASSERT_TRUE(Combo->SelectedFolder().SetPathName((Dir / "work").string()));
}

TEST_F(ShellComboTest, UpLevelsClimbsTheIndentsAndStopsAtTheDesktop) {
    ASSERT_TRUE(Combo->SelectedFolder().SetPathName((Dir / "home" / "site" / "images" / "large").string()));
    Combo->UpLevels(1);
    EXPECT_EQ(Combo->SelectedFolder().PathName(), (Dir / "home" / "site" / "images").string());
    Combo->UpLevels(2);
    EXPECT_EQ(Combo->SelectedFolder().IdList(), *GetSpecialFolderLocation(sfProfile));
    Combo->UpLevels(1);
    EXPECT_EQ(IdListCount(&Combo->SelectedFolder().IdList()), 0) << "Home's parent is the desktop";
    Combo->UpLevels(5);
    EXPECT_EQ(Combo->ItemIndex(), 0);
}

} // namespace
