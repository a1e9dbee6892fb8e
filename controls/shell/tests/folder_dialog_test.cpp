#include "controls/shell/register_shell_controls.h"
#include "controls/shell/shell_folder_dialog.h"
#include "controls/shell/shell_tree.h"
#include "controls/shell/tests/shell_fixture.h"
#include "controls/sx_toolbar.h"
#include "controls/tests/form_fixture.h"
#include "platform/core/text_form.h"
#include "platform/graphics/canvas.h"
#include "platform/testing/scratch_dir.h"

#include "platform/ui/stdctrls/menus.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class FolderDialogTest : public StyledFormTest {
  protected:
    void SetUp() override {
        StyledFormTest::SetUp();
        Dir = Scratch.Path();
        fs::create_directories(Dir / "sites" / "shop");
    }
    void TearDown() override {
        StyledFormTest::TearDown();
    }
    void InWindow(std::function<void(TSxSelectFolderForm *)> Step) {
        Display.Enqueue([Step] {
            auto *w = dynamic_cast<TSxSelectFolderForm *>(Screen->ActiveForm());
            ASSERT_NE(w, nullptr) << "the folder window is showing";
            Step(w);
        });
    }
    static TSxToolButton *Tool(TSxSelectFolderForm *W, const char *Name) {
        return dynamic_cast<TSxToolButton *>(W->FindComponent(Name));
    }
    testsupport::TScratchFolder Scratch{"folderdialog"};
    fs::path Dir;
};

TEST(FolderDialogText, LongPathsLoseFoldersFromTheLeft) {
    TCanvas canvas;
    const int wide = 10000;
    const AnsiString path = "/home/owner/sites/shop/images";
    EXPECT_EQ(ShortenPathText(path, &canvas, wide), path);
    // Each step drops one more folder, then the name stands alone.
    std::vector<AnsiString> steps;
    for (int width = canvas.TextWidth(path); width > 0; width -= 4) {
        const AnsiString s = ShortenPathText(path, &canvas, width);
        if (steps.empty() || steps.back() != s)
            steps.push_back(s);
    }
    EXPECT_EQ(steps, (std::vector<AnsiString>{path, "/.../owner/sites/shop/images", "/.../sites/shop/images",
                                              "/.../shop/images", "/.../images", "images"}));
}

TEST_F(FolderDialogTest, PicksAFolderAndMakesANewOne) {
    TSxSelectFolderDialog dialog(Form);
    dialog.SetOptions({sfdoCreateDeleteButtons, sfdoShowHidden});
    ASSERT_TRUE(dialog.SelectedFolder().SetPathName((Dir / "sites").string()));
    InWindow([&](TSxSelectFolderForm *W) {
        EXPECT_EQ(W->Caption(), "Browse for Folder");
        ASSERT_NE(W->ShellTree()->Selected(), nullptr);
        EXPECT_EQ(W->ShellTree()->Selected()->Text(), "sites") << "the chosen folder is preselected";
        EXPECT_EQ(W->StatusText(), (Dir / "sites").string());
        Display.SaveSnapshot(W->Handle(), TEST_BINARY_DIR "/folder_window.png");
        Display.ClickControl(W, "BtnNewFolder");
        EXPECT_EQ(W->ShellTree()->Selected()->Text(), "New Folder");
        // The new folder's name is open for typing.
        TEdit *editor = W->ShellTree()->CaptionEditor();
        ASSERT_TRUE(editor && editor->Visible());
        EXPECT_EQ(editor->Text(), "New Folder");
        Display.SaveSnapshot(W->Handle(), TEST_BINARY_DIR "/folder_window_new_folder.png");
        editor->SetText("outlet");
        Display.PressKey(VK_RETURN);
        EXPECT_EQ(W->ShellTree()->Selected()->Text(), "outlet");
        Display.ClickControl(W, "OkBtn");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.SelectedPathName(), (Dir / "sites" / "outlet").string());
    EXPECT_TRUE(fs::is_directory(Dir / "sites" / "outlet"));
    EXPECT_FALSE(fs::exists(Dir / "sites" / "New Folder"));

    // Cancel keeps the previous choice; without the option the buttons are hidden.
    dialog.SetOptions({});
    InWindow([&](TSxSelectFolderForm *W) {
        EXPECT_FALSE(dynamic_cast<TControl *>(W->FindComponent("BtnNewFolder"))->Visible());
        EXPECT_EQ(W->ShellTree()->Top(), 8);
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.SelectedPathName(), (Dir / "sites" / "outlet").string());
}

TEST_F(FolderDialogTest, BaseFolderAndOnAddItemReachTheTree) {
    fs::create_directories(Dir / "sites" / "blog");
    fs::create_directories(Dir / "sites" / "old");
    TSxSelectFolderDialog dialog(Form);
    ASSERT_TRUE(dialog.BaseFolder().SetPathName((Dir / "sites").string()));
    ASSERT_TRUE(dialog.SelectedFolder().SetPathName((Dir / "sites" / "shop").string()));
    dialog.OnAddItem = [](TObject *, const TItemIdList &, const TItemIdList &Item, bool &AllowAdd) {
        AllowAdd = GetIdListDisplayName(&Item) != "old";
    };
    InWindow([&](TSxSelectFolderForm *W) {
        TTreeNode *root = W->ShellTree()->Items()->Item(0);
        EXPECT_EQ(root->Text(), "sites");
        std::vector<AnsiString> children;
        for (int i = 0; i < root->Count(); ++i)
            children.push_back(root->Item(i)->Text());
        EXPECT_EQ(children, (std::vector<AnsiString>{"blog", "shop"}));
        ASSERT_NE(W->ShellTree()->Selected(), nullptr);
        EXPECT_EQ(W->ShellTree()->Selected()->Text(), "shop");
        Display.ClickControl(W, "OkBtn");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.SelectedPathName(), (Dir / "sites" / "shop").string());
}

// Over a scratch home, so that deleting reaches a trash of its own.
class FolderWindowDeleteTest : public ShellListTest {};

TEST_F(FolderWindowDeleteTest, DeleteAsksThenTrashesTheFolderAndTheTreeIsRebuiltForTheFilter) {
    TSxSelectFolderDialog dialog(Form);
    dialog.SetOptions({sfdoCreateDeleteButtons});
    ASSERT_TRUE(dialog.SelectedFolder().SetPathName((Site / "images").string()));
    // With the base folder left as it is, the tree already built (its top level read) is rebuilt for the
    // handler.
    dialog.OnAddItem = [](TObject *, const TItemIdList &, const TItemIdList &Item, bool &AllowAdd) {
        AllowAdd = GetIdListDisplayName(&Item) != "Computer";
    };
    Display.Enqueue([&] {
        auto *w = dynamic_cast<TSxSelectFolderForm *>(Screen->ActiveForm());
        ASSERT_NE(w, nullptr);
        TSxShellTree *tree = w->ShellTree();
        ASSERT_NE(tree->Selected(), nullptr);
        ASSERT_EQ(tree->Selected()->Text(), "images");
        TTreeNode *top = tree->Items()->Item(0);
        std::vector<AnsiString> children;
        for (int i = 0; i < top->Count(); ++i)
            children.push_back(top->Item(i)->Text());
        EXPECT_EQ(children, (std::vector<AnsiString>{"Home", "Documents"})) << "the handler hides the computer";
        Answer("No");
        Display.ClickControl(w, "BtnDeleteFolder");
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0], "Do you want to move the folder 'images' and all it holds to the trash?");
        EXPECT_TRUE(std::filesystem::is_directory(Site / "images"));
        Answer("Yes");
        Display.ClickControl(w, "BtnDeleteFolder");
        EXPECT_FALSE(std::filesystem::exists(Site / "images"));
        EXPECT_TRUE(std::filesystem::is_directory(Dir / "home" / ".local" / "share" / "Trash" / "files" / "images"));
        for (int i = 0; i < tree->Items()->Count(); ++i)
            EXPECT_NE(tree->Items()->Item(i)->Text(), "images") << "the tree is refreshed";
        // The root is never deleted: nothing is asked.
        tree->SetSelected(tree->Items()->Item(0));
        Display.ClickControl(w, "BtnDeleteFolder");
        EXPECT_EQ(Messages.size(), 2u);
        Display.ClickControl(w, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
}

TEST_F(FolderDialogTest, ButtonPicturesFollowTheIconOptions) {
    struct Case {
        TSxSelectFolderDialogOptions Options;
        int CreateImage, DeleteImage;
        bool Flat;
    };
    const Case cases[] = {
        {{sfdoCreateDeleteButtons, sfdoCreateFolderIcon, sfdoDeleteFolderIcon}, 0, 2, true},
        {{sfdoCreateDeleteButtons, sfdoCreateFolderIcon}, 0, -1, false},
        {{sfdoCreateDeleteButtons, sfdoDeleteFolderIcon}, -1, 2, false},
        {{sfdoCreateDeleteButtons}, -1, -1, false},
    };
    TSxSelectFolderForm window(nullptr);
    for (const Case &c : cases) {
        window.SetOptions(c.Options);
        SCOPED_TRACE(c.CreateImage * 10 + c.DeleteImage);
        EXPECT_EQ(Tool(&window, "BtnNewFolder")->ImageIndex(), c.CreateImage);
        EXPECT_EQ(Tool(&window, "BtnDeleteFolder")->ImageIndex(), c.DeleteImage);
        EXPECT_EQ(Tool(&window, "BtnNewFolder")->Flat(), c.Flat);
        EXPECT_EQ(Tool(&window, "BtnDeleteFolder")->Flat(), c.Flat);
    }
}

TEST_F(FolderDialogTest, SelectionDrivesStatusButtonsAndTheEvent) {
    TSxSelectFolderDialog dialog(Form);
    dialog.SetOptions({sfdoCreateDeleteButtons, sfdoCreateFolderIcon, sfdoDeleteFolderIcon});
    ASSERT_TRUE(dialog.SelectedFolder().SetPathName((Dir / "sites").string()));
    std::vector<AnsiString> selections, events;
    dialog.OnSelChange = [&](TObject *, const TItemIdList &NewSel) { selections.push_back(IdListToPath(&NewSel)); };
    dialog.OnInitialized = [&](TObject *) { events.push_back("initialized"); };
    dialog.OnFormShow = [&](TObject *Sender) {
        events.push_back(Sender == dialog.Window() ? "shown" : "shown by another");
    };
    dialog.OnFormClose = [&](TObject *) { events.push_back("closed"); };
    InWindow([&](TSxSelectFolderForm *W) {
        TSxShellTree *tree = W->ShellTree();
        ASSERT_TRUE(tree->SetSelectedFolder(*PathToIdList((Dir / "sites" / "shop").string())));
        EXPECT_EQ(W->StatusText(), (Dir / "sites" / "shop").string());
        Display.SaveSnapshot(W->Handle(), TEST_BINARY_DIR "/folder_window_icons.png");
        EXPECT_TRUE(Tool(W, "BtnNewFolder")->Enabled());
        EXPECT_TRUE(Tool(W, "BtnDeleteFolder")->Enabled());
        // Computer has no path: nothing can be made or deleted there.
        ASSERT_TRUE(tree->SetSelectedFolder(*GetSpecialFolderLocation(sfDrives)));
        EXPECT_EQ(W->StatusText(), "");
        EXPECT_FALSE(Tool(W, "BtnNewFolder")->Enabled());
        EXPECT_FALSE(Tool(W, "BtnDeleteFolder")->Enabled());
        // The first node (the desktop) can take a new folder but is never deleted.
        tree->SetSelected(tree->Items()->Item(0));
        EXPECT_TRUE(Tool(W, "BtnNewFolder")->Enabled());
        EXPECT_FALSE(Tool(W, "BtnDeleteFolder")->Enabled());
        ASSERT_TRUE(tree->SetSelectedFolder(*PathToIdList((Dir / "sites").string())));
        Display.ClickControl(W, "OkBtn");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(events, (std::vector<AnsiString>{"initialized", "shown", "closed"}));
    ASSERT_GE(selections.size(), 3u);
    EXPECT_EQ(selections.back(), (Dir / "sites").string());
    EXPECT_NE(std::find(selections.begin(), selections.end(), (Dir / "sites" / "shop").string()), selections.end());
}

TEST_F(FolderDialogTest, ReadOnlyWindowRefusesRenameDeleteAndNewFolder) {
    TSxSelectFolderDialog dialog(Form);
    ASSERT_TRUE(dialog.SelectedFolder().SetPathName((Dir / "sites" / "shop").string()));
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        TSxSelectFolderDialogOptions options{sfdoCreateDeleteButtons, sfdoContextMenus, sfdoCreateFolderIcon,
                                             sfdoDeleteFolderIcon};
        if (readOnly)
            options.Include(sfdoReadOnly);
        dialog.SetOptions(options);
        InWindow([&](TSxSelectFolderForm *W) {
            TSxShellTree *tree = W->ShellTree();
            EXPECT_EQ(tree->ReadOnly(), readOnly);
            EXPECT_EQ(Tool(W, "BtnNewFolder")->Enabled(), !readOnly);
            EXPECT_EQ(Tool(W, "BtnDeleteFolder")->Enabled(), !readOnly);
            tree->SetFocus();
            Display.PressKey(VK_F2);
            const bool editing = tree->CaptionEditor() && tree->CaptionEditor()->Visible();
            EXPECT_EQ(editing, !readOnly);
            if (editing) {
                Display.Type("store");
                Display.PressKey(VK_RETURN);
            }
            // Del asks nothing and deletes nothing when read-only; the menu offers none of the three.
            if (readOnly) {
                Display.PressKey(VK_DELETE);
                Display.ClickControl(W, "BtnNewFolder");
                const TRect r = tree->Selected()->DisplayRect(true);
                Display.Click(tree->ClientToScreen({r.Left + 5, (r.Top + r.Bottom) / 2}), 1);
                Display.ProcessMessages();
                ASSERT_NE(tree->ShellContextMenu(), nullptr);
                for (const char *verb : {"Delete", "Rename", "New Folder"})
                    EXPECT_FALSE(tree->ShellContextMenu()->Items()->Find(verb)->Enabled()) << verb;
                stdctrls::CloseMenus();
            }
            Display.ClickControl(W, "CancelBtn");
        });
        EXPECT_FALSE(dialog.Execute());
        EXPECT_EQ(fs::is_directory(Dir / "sites" / "shop"), readOnly);
        EXPECT_EQ(fs::is_directory(Dir / "sites" / "store"), !readOnly) << "renamed on disk";
        EXPECT_EQ(std::distance(fs::directory_iterator(Dir / "sites"), fs::directory_iterator{}), 1);
    }
}

TEST_F(FolderDialogTest, WindowOptionsReachTheTree) {
    struct Case {
        TSxSelectFolderDialogOption Option;
        TSxShellTreeOption TreeOption;
    };
    const Case cases[] = {{sfdoOleDrag, stoOleDrag},
                          {sfdoOleDrop, stoOleDrop},
                          {sfdoIncludeNonFolders, stoIncludeNonFolders},
                          {sfdoVirtualFolders, stoVirtualFolders},
                          {sfdoContextMenus, stoContextMenus},
                          {sfdoShowHidden, stoShowHidden}};
    TSxSelectFolderForm window(nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.Option));
        window.SetOptions({c.Option});
        EXPECT_TRUE(window.ShellTree()->Options().Contains(c.TreeOption));
        window.SetOptions({});
        EXPECT_FALSE(window.ShellTree()->Options().Contains(c.TreeOption));
        EXPECT_TRUE(window.ShellTree()->Options().Contains(stoAutoFill)) << "the tree's other options stay";
    }
    // Files appear in the window only when asked for.
    std::ofstream(Dir / "sites" / "shop" / "index.html") << "x";
    window.SetOptions({sfdoIncludeNonFolders});
    ASSERT_TRUE(window.ShellTree()->SetSelectedFolder(*PathToIdList((Dir / "sites" / "shop").string())));
    window.ShellTree()->Selected()->Expand(false);
    ASSERT_EQ(window.ShellTree()->Selected()->Count(), 1);
    EXPECT_EQ(window.ShellTree()->Selected()->Item(0)->Text(), "index.html");
}

TEST_F(FolderDialogTest, WindowSizeIsAppliedAndTakenBackAndRunsDoNotNest) {
    TSxSelectFolderDialog dialog(Form);
    dialog.FormState() = {500, 420, wsNormal};
    AnsiString refusal;
    InWindow([&](TSxSelectFolderForm *W) {
        EXPECT_EQ(W->Width(), 500);
        EXPECT_EQ(W->Height(), 420);
        try {
            dialog.Execute();
        } catch (const Exception &e) {
            refusal = e.Message();
        }
        W->SetWidth(520);
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(refusal, "TSxSelectFolderDialog already executing");
    EXPECT_EQ(dialog.FormState(), (TSxShellDialogFormState{520, 420, wsNormal})) << "taken back after Cancel too";
    EXPECT_EQ(dialog.Window(), nullptr);
    EXPECT_FALSE(dialog.Executing());

    // A stored state of -1 leaves the designed size.
    dialog.FormState() = {};
    InWindow([&](TSxSelectFolderForm *W) {
        EXPECT_EQ(W->ClientWidth(), 358);
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
}

} // namespace

namespace {
TEST_F(FolderDialogTest, AFormNamesTheDialogAndItsWindowTakesWhatTheFormSaid) {
    RegisterShellControls();
    TTestForm form(nullptr);
    form.SetName("Sites");
    auto *dialog = new TSxSelectFolderDialog(&form);
    dialog->SetName("SxSelectFolderDialog1");
    dialog->SetTitle("Initial Local Folder");
    dialog->SetOptions({sfdoCreateDeleteButtons, sfdoReadOnly, sfdoShowHidden});
    dialog->FormState().FormWidth = 420;
    dialog->FormState().FormWindowState = wsMaximized;
    ASSERT_TRUE(dialog->BaseFolder().SetPathName((Dir / "sites").string()));
    const AnsiString text = WriteComponentText(&form);
    EXPECT_NE(text.find("Options = [sfdoCreateDeleteButtons, sfdoReadOnly, sfdoShowHidden]"), AnsiString::npos)
        << text;
    EXPECT_EQ(text.find("FormHeight"), AnsiString::npos) << "defaults stay out";

    TTestForm read(nullptr);
    ReadComponentText(&read, text, "sites.form");
    auto *again = dynamic_cast<TSxSelectFolderDialog *>(read.FindComponent("SxSelectFolderDialog1"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Title(), "Initial Local Folder");
    EXPECT_EQ(again->FormState().FormWidth, 420);
    EXPECT_EQ(again->FormState().FormHeight, -1);
    EXPECT_EQ(again->BaseFolder().PathName(), (Dir / "sites").string());
    EXPECT_EQ(WriteComponentText(&read), text);
    // What the form said reaches the window: the title, the base folder at the tree's root, the options.
    InWindow([&](TSxSelectFolderForm *W) {
        EXPECT_EQ(W->Caption(), "Initial Local Folder");
        EXPECT_EQ(W->ShellTree()->Items()->Item(0)->Text(), "sites");
        EXPECT_TRUE(W->Options().Contains(sfdoReadOnly));
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(again->Execute());
}
} // namespace

namespace {
// The window lists hidden folders exactly when its options say so, also for the folders it has
// already filled when the options arrive.
TEST_F(FolderDialogTest, HiddenFoldersShowOnlyWhenTheOptionsSaySo) {
    fs::create_directories(Dir / "sites" / ".cache");
    for (bool showHidden : {false, true}) {
        SCOPED_TRACE(showHidden);
        TSxSelectFolderDialog dialog(Form);
        TSxSelectFolderDialogOptions options{sfdoContextMenus};
        if (showHidden)
            options.Include(sfdoShowHidden);
        dialog.SetOptions(options);
        ASSERT_TRUE(dialog.BaseFolder().SetPathName((Dir / "sites").string()));
        std::vector<AnsiString> children;
        InWindow([&](TSxSelectFolderForm *W) {
            TTreeNode *root = W->ShellTree()->Items()->Item(0);
            root->Expand(false);
            for (int i = 0; i < root->Count(); ++i)
                children.push_back(root->Item(i)->Text());
            Display.ClickControl(W, "CancelBtn");
        });
        EXPECT_FALSE(dialog.Execute());
        EXPECT_EQ(children, showHidden ? (std::vector<AnsiString>{".cache", "shop"}) : std::vector<AnsiString>{"shop"});
    }
}
} // namespace
