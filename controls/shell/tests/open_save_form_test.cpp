#include "controls/shell/register_shell_controls.h"
#include "controls/shell/shell_combo.h"
#include "controls/shell/shell_open_save_form.h"
#include "controls/shell/shell_properties.h"
#include "controls/sx_toolbar.h"
#include "platform/ui/stdctrls/menus.h"
#include "controls/shell/shell_tree.h"
#include "controls/sx_combos.h"
#include "controls/sx_dialogs.h"
#include "controls/tests/form_fixture.h"
#include "platform/core/streams.h"
#include "platform/system/registry.h"
#include "platform/testing/scratch_dir.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class OpenSaveFormTest : public StyledFormTest {
  protected:
    void SetUp() override {
        StyledFormTest::SetUp();
        RegisterShellControls();
        Dir = Scratch.Path();
        if (const char *h = std::getenv("HOME"))
            SavedHome = h;
        ::setenv("HOME", (Dir / "home").c_str(), 1);
        ::setenv("FARROWDEX_REGISTRY_FILE", (Dir / "user.reg").c_str(), 1);
        fs::create_directories(Dir / "home" / "Documents");
        fs::create_directories(Dir / "a" / "b");
        std::ofstream(Dir / "a" / "site.xml") << "<site/>";
        std::ofstream(Dir / "a" / "b" / "one.xml") << "1";
        std::ofstream(Dir / "a" / "b" / "two.xml") << "2";
        std::ofstream(Dir / "a" / "b" / "notes.txt") << "n";
        Saved = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(Saved);
        ::setenv("HOME", SavedHome.c_str(), 1);
        ::unsetenv("FARROWDEX_REGISTRY_FILE");
        SetSxFileDialogWindow(nullptr);
        StyledFormTest::TearDown();
    }
    // The open window while a dialog runs; Step gets it, then the script goes on.
    void InWindow(std::function<void(TSxShellOpenSaveForm *)> Step) {
        Display.Enqueue([Step] {
            auto *w = dynamic_cast<TSxShellOpenSaveForm *>(Screen->ActiveForm());
            ASSERT_NE(w, nullptr) << "the suite's open/save window is showing";
            Step(w);
        });
    }
    void TypeAndAccept(TSxShellOpenSaveForm *W, const AnsiString &Text) {
        dynamic_cast<TEdit *>(W->FindComponent("FileNameEdt"))->SetText(Text);
        Display.ClickControl(W, "OpenBtn");
    }
    // Answers the next message box, keeping its text.
    void Answer(const char *Button) {
        Display.Enqueue([this, Button] {
            TCustomForm *box = Screen->ActiveForm();
            ASSERT_NE(box, nullptr);
            Messages.push_back(dynamic_cast<TControl *>(box->FindComponent("Message"))->Caption());
            Display.ClickControl(box, Button);
        });
    }
    // The names the list shows, in order.
    static std::vector<AnsiString> Listed(TSxShellOpenSaveForm *W) {
        std::vector<AnsiString> shown;
        for (int i = 0; i < W->ShellList()->Items()->Count(); ++i)
            shown.push_back(W->ShellList()->Items()->Item(i)->Caption());
        return shown;
    }
    static AnsiString Listing(TSxShellOpenSaveForm *W) { return W->ShellList()->Folder().PathName(); }
    testsupport::TScratchFolder Scratch{"opensave"};
    fs::path Dir, Saved;
    std::string SavedHome;
    std::vector<AnsiString> Messages;
};

TEST_F(OpenSaveFormTest, OpenPicksAFileOfTheChosenType) {
    TSxOpenDialog dialog(Form);
    dialog.SetFilter("My Search Files|*.xml|Text|*.txt");
    dialog.SetInitialDir((Dir / "a" / "b").string());
    std::vector<int> typeChanges;
    dialog.OnTypeChange = [&](TObject *) { typeChanges.push_back(dialog.FilterIndex()); };
    InWindow([&](TSxShellOpenSaveForm *W) {
        EXPECT_EQ(W->Caption(), "Open");
        EXPECT_EQ(Listed(W), (std::vector<AnsiString>{"one.xml", "two.xml"}));
        Display.SaveSnapshot(W->Handle(), TEST_BINARY_DIR "/open_save_window.png");
        // Another type from the list.
        W->FileTypesCbx()->SetItemIndex(1);
        W->FileTypesCbx()->OnSelect(W->FileTypesCbx());
        EXPECT_EQ(W->ShellList()->Items()->Count(), 1);
        W->ShellList()->SetSelected(W->ShellList()->Items()->Item(0));
        EXPECT_EQ(dynamic_cast<TEdit *>(W->FindComponent("FileNameEdt"))->Text(), "notes.txt");
        Display.ClickControl(W, "OpenBtn");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), (Dir / "a" / "b" / "notes.txt").string());
    EXPECT_EQ(dialog.FilterIndex(), 2);
    EXPECT_EQ(typeChanges, std::vector<int>{2});
    EXPECT_EQ(fs::current_path(), Dir / "a" / "b") << "the listed folder becomes the current one";
}

// A picture dialog previews the dialog's FileName at each selection change: it must follow the
// folder listed, not stay on a file selected in a folder left since.
TEST_F(OpenSaveFormTest, WhileTheWindowRunsTheChoiceFollowsTheFolderListed) {
    TSxOpenDialog dialog(Form);
    dialog.SetFilter("My Search Files|*.xml");
    dialog.SetInitialDir((Dir / "a" / "b").string());
    std::vector<AnsiString> seen;
    dialog.OnSelectionChange = [&](TObject *) { seen.push_back(dialog.FileName()); };
    InWindow([&](TSxShellOpenSaveForm *W) {
        W->ShellList()->SetSelected(W->ShellList()->Items()->Item(0));
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), (Dir / "a" / "b" / "one.xml").string());
        seen.clear();
        W->ShellList()->Folder().SetPathName((Dir / "a").string());
        ASSERT_EQ(Listing(W), (Dir / "a").string());
        ASSERT_FALSE(seen.empty()) << "the selection went with the folder left";
        EXPECT_EQ(seen.back(), (Dir / "a" / "one.xml").string()) << "the name typed, in the folder listed";
        // A folder selected is no file chosen; with the name box emptied nothing is.
        dynamic_cast<TEdit *>(W->FindComponent("FileNameEdt"))->SetText("");
        for (int i = 0; i < W->ShellList()->Items()->Count(); ++i)
            if (W->ShellList()->Items()->Item(i)->Caption() == "b")
                W->ShellList()->SetSelected(W->ShellList()->Items()->Item(i));
        EXPECT_EQ(seen.back(), "");
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
}

TEST_F(OpenSaveFormTest, ItemFiltersReachTheListAndTreeAlsoWhileTheWindowRuns) {
    TSxOpenDialog dialog(Form);
    dialog.SetInitialDir((Dir / "a" / "b").string());
    dialog.FormState().ShowTree = true;
    dialog.SetOnAddListItem(
        [](TObject *, const TSxShellListData &Data, bool &AllowAdd) { AllowAdd = Data.DisplayName() != "two.xml"; });
    dialog.SetOnAddTreeItem([](TObject *, const TItemIdList &, const TItemIdList &Item, bool &AllowAdd) {
        AllowAdd = GetIdListDisplayName(&Item) != "Documents";
    });
    auto homeFolders = [](TSxShellOpenSaveForm *W) {
        TTreeNode *desktop = W->ShellTree()->Items()->Item(0);
        std::vector<AnsiString> shown;
        for (int i = 0; i < desktop->Count(); ++i)
            if (desktop->Item(i)->Text() == "Home") {
                desktop->Item(i)->Expand(false);
                for (int j = 0; j < desktop->Item(i)->Count(); ++j)
                    shown.push_back(desktop->Item(i)->Item(j)->Text());
            }
        return shown;
    };
    InWindow([&](TSxShellOpenSaveForm *W) {
        EXPECT_EQ(Listed(W), (std::vector<AnsiString>{"notes.txt", "one.xml"}));
        EXPECT_EQ(homeFolders(W), std::vector<AnsiString>{});
        dialog.SetOnAddListItem(nullptr);
        dialog.SetOnAddTreeItem(nullptr);
        EXPECT_EQ(Listed(W), (std::vector<AnsiString>{"notes.txt", "one.xml", "two.xml"}));
        EXPECT_EQ(homeFolders(W), std::vector<AnsiString>{"Documents"});
        EXPECT_EQ(Listing(W), (Dir / "a" / "b").string()) << "the window stays where it was";
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
    dialog.SetOnAddListItem(nullptr); // no window to reach any more
}

TEST_F(OpenSaveFormTest, SaveWindowRenamesFoldersOnDiskAndItsViewsDragAndDrop) {
    TSxSaveDialog dialog(Form);
    dialog.SetInitialDir((Dir / "a").string());
    InWindow([&](TSxShellOpenSaveForm *W) {
        TSxShellList *list = W->ShellList();
        for (const TSxShellListOption o : {sloOleDrag, sloOleDrop})
            EXPECT_TRUE(list->Options().Contains(o)) << "the list drags and takes drops as the tree does";
        for (const TSxShellTreeOption o : {stoOleDrag, stoOleDrop})
            EXPECT_TRUE(W->ShellTree()->Options().Contains(o));
        EXPECT_EQ(list->DropFolderAt({list->ClientWidth() - 4, list->ClientHeight() - 4}, false),
                  (Dir / "a").string())
            << "files from another program land in the listed folder";
        // A second click on the folder's name edits it; Enter renames the folder on disk.
        TListItem *b = list->FindItem("b");
        ASSERT_NE(b, nullptr);
        const TRect r = b->DisplayRect();
        const TPoint at = list->ClientToScreen({r.Left + 30, (r.Top + r.Bottom) / 2});
        Display.Click(at);
        Display.AdvanceTime(1000);
        Display.Click(at);
        Display.AdvanceTime(GetDoubleClickTime());
        ASSERT_TRUE(list->CaptionEditor() && list->CaptionEditor()->Visible());
        Display.Type("pages");
        Display.PressKey(VK_RETURN);
        EXPECT_TRUE(fs::is_directory(Dir / "a" / "pages"));
        EXPECT_FALSE(fs::exists(Dir / "a" / "b"));
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
}

TEST_F(OpenSaveFormTest, ListMenuSwitchesTheViewAndShowsTheFoldersProperties) {
    TSxOpenDialog dialog(Form);
    dialog.SetInitialDir((Dir / "a" / "b").string());
    InWindow([&](TSxShellOpenSaveForm *W) {
        TSxShellList *list = W->ShellList();
        auto *menu = dynamic_cast<TPopupMenu *>(W->FindComponent("LvPopup"));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(list->PopupMenu(), menu);
        // A right click on empty space opens the window's own menu, not the items' one.
        Display.Click(list->ClientToScreen({list->ClientWidth() - 6, list->ClientHeight() - 6}), 1);
        Display.ProcessMessages();
        ASSERT_TRUE(stdctrls::MenuTracking());
        Display.Enqueue([this] {
            auto *props = dynamic_cast<TSxShellPropertiesForm *>(Screen->ActiveForm());
            ASSERT_NE(props, nullptr) << "the properties window is showing";
            EXPECT_EQ(props->Caption(), "b Properties");
            using Row = std::pair<AnsiString, AnsiString>;
            const auto &rows = props->Rows();
            EXPECT_NE(std::find(rows.begin(), rows.end(), Row{"Contains:", "3 Files, 0 Folders"}), rows.end());
            EXPECT_NE(std::find(rows.begin(), rows.end(), Row{"Location:", (Dir / "a").string()}), rows.end());
            EXPECT_NE(std::find(rows.begin(), rows.end(), Row{"Type:", "File Folder"}), rows.end());
            Display.SaveSnapshot(props->Handle(), TEST_BINARY_DIR "/shell_properties.png");
            Display.ClickControl(props, "OkBtn");
        });
        const int index = menu->Items()->IndexOf(menu->Items()->Find("Properties"));
        const TRect r = stdctrls::MenuItemRect(index);
        Display.Click({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        Display.ProcessMessages();
        // The view items act as the buttons do, and the checked one follows.
        TMenuItem *view = menu->Items()->Find("View");
        view->Find("Details")->Click();
        EXPECT_EQ(list->ViewStyle(), vsReport);
        EXPECT_TRUE(view->Find("Details")->Checked());
        EXPECT_FALSE(view->Find("List")->Checked());
        EXPECT_TRUE(dynamic_cast<TSxToolButton *>(W->FindComponent("DetailsBtn"))->Down());
        EXPECT_FALSE(view->Find("Large Icons")->Enabled());
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
}

TEST_F(OpenSaveFormTest, InitializedComesBeforeShowAndHistoryIsKeptAsACopy) {
    TSxSaveDialog dialog(Form);
    std::vector<AnsiString> events;
    dialog.OnInitialized = [&](TObject *Sender) {
        EXPECT_EQ(Sender, &dialog);
        EXPECT_NE(dynamic_cast<TSxShellOpenSaveForm *>(dialog.Form()), nullptr) << "the window is made";
        events.push_back("initialized");
    };
    dialog.OnShow = [&](TObject *) { events.push_back("show"); };
    InWindow([&](TSxShellOpenSaveForm *W) { Display.ClickControl(W, "CancelBtn"); });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(events, (std::vector<AnsiString>{"initialized", "show"}));

    TStringList history;
    history.Add((Dir / "a").string());
    dialog.SetHistoryList(&history);
    history.Clear();
    ASSERT_EQ(dialog.HistoryList()->Count(), 1);
    EXPECT_EQ(dialog.HistoryList()->Strings(0), (Dir / "a").string());
}

TEST_F(OpenSaveFormTest, TypedNamesPatternsAndFolders) {
    TSxOpenDialog dialog(Form);
    dialog.SetFilter("All|*");
    dialog.SetInitialDir((Dir / "a" / "b").string());
    dialog.SetOptions({ofAllowMultiSelect, ofFileMustExist});
    // Each step runs once the window has dealt with the one before.
    InWindow([&](TSxShellOpenSaveForm *W) { TypeAndAccept(W, "*.txt"); });
    InWindow([&](TSxShellOpenSaveForm *W) {
        EXPECT_EQ(W->ShellList()->Items()->Count(), 1) << "a pattern filters and keeps the window open";
        EXPECT_EQ(W->FileNameText(), "*.txt");
        TypeAndAccept(W, "..");
    });
    InWindow([&](TSxShellOpenSaveForm *W) {
        EXPECT_EQ(W->ShellList()->Folder().PathName(), (Dir / "a").string()) << "a typed folder is opened";
        EXPECT_EQ(W->ShellCombo()->Item(W->ShellCombo()->ItemIndex())->Caption(), "a") << "the combo shows it";
        TypeAndAccept(W, "missing.xml");
    });
    Answer("OK");
    InWindow([&](TSxShellOpenSaveForm *W) { TypeAndAccept(W, "\"b/one.xml\" \"site.xml\""); });
    ASSERT_TRUE(dialog.Execute());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], (Dir / "a" / "missing.xml").string() +
                               "\nFile not found.\nPlease verify the correct file name was given.");
    ASSERT_EQ(dialog.Files()->Count(), 2);
    EXPECT_EQ(dialog.Files()->Strings(0), (Dir / "a" / "b" / "one.xml").string());
    EXPECT_EQ(dialog.Files()->Strings(1), (Dir / "a" / "site.xml").string());
}

TEST_F(OpenSaveFormTest, AChosenLinkIsReturnedAsTheFileItLeadsToUnlessLinksAreAskedFor) {
    fs::create_symlink("b/one.xml", Dir / "a" / "link.xml");
    fs::create_symlink("gone.xml", Dir / "a" / "dangling.xml");
    const AnsiString target = fs::canonical(Dir / "a" / "b" / "one.xml").string();
    const AnsiString link = (Dir / "a" / "link.xml").string();
    const AnsiString dangling = (Dir / "a" / "dangling.xml").string();
    struct Case {
        const char *Name;
        bool Picked, KeepLinks;
        AnsiString Expected;
    } cases[] = {
        {"link.xml", false, false, target}, {"link.xml", true, false, target},        {"link.xml", false, true, link},
        {"link.xml", true, true, link},     {"dangling.xml", false, false, dangling},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(AnsiString(c.Name) + (c.Picked ? " picked" : " typed") + (c.KeepLinks ? ", links kept" : ""));
        TSxOpenDialog dialog(Form);
        dialog.SetFilter("All|*");
        dialog.SetInitialDir((Dir / "a").string());
        if (c.KeepLinks)
            dialog.SetOptions({ofNoDereferenceLinks});
        InWindow([&](TSxShellOpenSaveForm *W) {
            if (!c.Picked) {
                TypeAndAccept(W, c.Name);
                return;
            }
            for (int i = 0; i < W->ShellList()->Items()->Count(); ++i)
                if (W->ShellList()->Items()->Item(i)->Caption() == c.Name) {
                    const TRect r = W->ShellList()->Items()->Item(i)->DisplayRect();
                    Display.Click(W->ShellList()->ClientToScreen({r.Left + 8, (r.Top + r.Bottom) / 2}));
                }
            ASSERT_EQ(W->FileNameText(), c.Name);
            Display.ClickControl(W, "OpenBtn");
        });
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(dialog.FileName(), c.Expected);
    }
}

TEST_F(OpenSaveFormTest, SaveAddsTheExtensionAndAsksBeforeReplacing) {
    TSxSaveDialog dialog(Form);
    dialog.SetFilter("My Search Files|*.xml");
    dialog.SetDefaultExt("xml");
    dialog.SetInitialDir((Dir / "a").string());
    dialog.SetOptions({ofOverwritePrompt, ofPathMustExist});
    InWindow([&](TSxShellOpenSaveForm *W) {
        EXPECT_EQ(W->Caption(), "Save As");
        TypeAndAccept(W, "site"); // becomes site.xml, which exists: asked, refused
    });
    Answer("No");
    InWindow([&](TSxShellOpenSaveForm *W) { TypeAndAccept(W, "nowhere/new"); });
    Answer("OK");
    InWindow([&](TSxShellOpenSaveForm *W) { TypeAndAccept(W, "fresh"); });
    ASSERT_TRUE(dialog.Execute());
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[0], (Dir / "a" / "site.xml").string() + " already exists.\nDo you want to replace it?");
    EXPECT_NE(Messages[1].find("The folder does not exist."), AnsiString::npos);
    EXPECT_EQ(dialog.FileName(), (Dir / "a" / "fresh.xml").string());

    // Cancel: nothing chosen.
    InWindow([&](TSxShellOpenSaveForm *W) { Display.ClickControl(W, "CancelBtn"); });
    EXPECT_FALSE(dialog.Execute());
}

// An open dialog class that saves, as the picture save dialog is.
class SavingOpenDialog : public TSxOpenDialog {
  public:
    using TSxOpenDialog::TSxOpenDialog;

  protected:
    bool IsSaveDialog() const override { return true; }
};

TEST_F(OpenSaveFormTest, AnOpenDialogThatSavesRunsASaveWindowAndItsOwnerMayRefuseTheName) {
    SavingOpenDialog dialog(Form);
    dialog.SetInitialDir((Dir / "a").string());
    dialog.SetOptions({ofOverwritePrompt});
    std::vector<AnsiString> asked;
    dialog.OnCanClose = [&](TObject *, bool &CanClose) {
        asked.push_back(dialog.FileName());
        CanClose = asked.size() > 1; // the first name is refused: the window stays
    };
    InWindow([&](TSxShellOpenSaveForm *W) {
        EXPECT_EQ(W->Caption(), "Save As");
        EXPECT_EQ(dynamic_cast<TControl *>(W->FindComponent("OpenBtn"))->Caption(), "&Save");
        TypeAndAccept(W, "first.xml");
    });
    InWindow([&](TSxShellOpenSaveForm *W) { TypeAndAccept(W, "second.xml"); });
    ASSERT_TRUE(dialog.Execute());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], (Dir / "a" / "first.xml").string());
    EXPECT_EQ(dialog.FileName(), (Dir / "a" / "second.xml").string());
    // A name the checks refuse never reaches the owner.
    asked.clear();
    InWindow([&](TSxShellOpenSaveForm *W) { TypeAndAccept(W, "site.xml"); });
    Answer("No");
    InWindow([&](TSxShellOpenSaveForm *W) { Display.ClickControl(W, "CancelBtn"); });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(asked.empty());
}

TEST_F(OpenSaveFormTest, PlacesBarBrowsesToItsFolders) {
    TSxOpenDialog dialog(Form);
    dialog.SetInitialDir((Dir / "a" / "b").string());
    const std::pair<const char *, int> places[] = {
        {"BtnJumpHome", sfProfile},
        {"BtnJumpDocuments", sfPersonal},
        {"BtnJumpComputer", sfDrives},
        {"BtnJumpDesktop", sfDesktop},
    };
    InWindow([&](TSxShellOpenSaveForm *W) {
        for (const auto &[button, folder] : places) {
            Display.ClickControl(W, button);
            EXPECT_EQ(W->ShellList()->Folder().IdList(), *GetSpecialFolderLocation(folder)) << button;
            EXPECT_EQ(W->ShellCombo()->SelectedFolder().IdList(), *GetSpecialFolderLocation(folder))
                << "the combo follows " << button;
        }
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
}

TEST_F(OpenSaveFormTest, WindowKeysDropTheComboRefreshToggleTheTreeAndGoUp) {
    TSxOpenDialog dialog(Form);
    dialog.SetFilter("All|*");
    dialog.SetInitialDir((Dir / "a" / "b").string());
    InWindow([&](TSxShellOpenSaveForm *W) {
        TSxShellCombo *combo = W->ShellCombo();
        // F4 drops the combo; moving up in it and F4 again goes to the highlighted folder.
        Display.PressKey(VK_F4);
        ASSERT_TRUE(combo->DroppedDown());
        Display.ProcessMessages();
        Display.SaveSnapshot(combo->DropList()->Handle(), TEST_BINARY_DIR "/open_save_combo_dropped.png");
        Display.PressKey(VK_UP);
        Display.PressKey(VK_F4);
        EXPECT_FALSE(combo->DroppedDown());
        EXPECT_EQ(Listing(W), (Dir / "a").string());
        EXPECT_TRUE(W->ShellList()->Focused());

        // F5 refreshes the list while another control has the focus, keeping its selection.
        W->ShellList()->SetSelected(W->ShellList()->FindItem("site.xml"));
        dynamic_cast<TEdit *>(W->FindComponent("FileNameEdt"))->SetFocus();
        std::ofstream(Dir / "a" / "late.txt") << "x";
        Display.PressKey(VK_F5);
        EXPECT_EQ(Listed(W), (std::vector<AnsiString>{"b", "late.txt", "site.xml"}));
        ASSERT_NE(W->ShellList()->Selected(), nullptr);
        EXPECT_EQ(W->ShellList()->Selected()->Caption(), "site.xml");

        // F12 shows the tree beside the list and hides it again.
        Display.PressKey(VK_F12);
        ASSERT_TRUE(W->TreeShown());
        EXPECT_EQ(combo->ShellTree(), W->ShellTree());
        EXPECT_TRUE(W->Options().Contains(osoShowTree));
        Display.ProcessMessages();
        Display.SaveSnapshot(W->Handle(), TEST_BINARY_DIR "/open_save_with_tree.png");
        const TItemIdList treeFolder = W->ShellTree()->SelectedFolder();
        EXPECT_EQ(IdListToPath(&treeFolder), (Dir / "a").string());
        Display.PressKey(VK_F12);
        EXPECT_FALSE(W->TreeShown());
        EXPECT_EQ(combo->ShellList(), W->ShellList());

        // Backspace in the list goes up one level.
        W->ShellList()->SetFocus();
        Display.PressKey(VK_BACK);
        EXPECT_EQ(Listing(W), Dir.string());
        EXPECT_EQ(combo->SelectedFolder().PathName(), Dir.string());
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
}

TEST_F(OpenSaveFormTest, WithoutTheTreeOptionF12DoesNothingAndTheTreeButtonIsHidden) {
    TSxShellOpenSaveForm window(nullptr);
    window.SetOptions({osoShowHints});
    window.SetInitialDir(Dir.string());
    window.Show();
    Display.ProcessMessages();
    window.SetFocus();
    Display.PressKey(VK_F12);
    EXPECT_FALSE(window.TreeShown());
    EXPECT_FALSE(dynamic_cast<TControl *>(window.FindComponent("ShowTreeBtn"))->Visible());
    window.SetOptions({osoAllowTree});
    Display.PressKey(VK_F12);
    EXPECT_TRUE(window.TreeShown());
    window.Hide();
}

TEST_F(OpenSaveFormTest, ANewFolderGoesWhereItCanBeSeen) {
    TSxShellOpenSaveForm window(nullptr);
    window.SetInitialDir((Dir / "a").string());
    window.Show();
    Display.ProcessMessages();
    // The list shows its folders: the list makes the folder and edits its name.
    Display.ClickControl(&window, "CreateNewFolderBtn");
    EXPECT_TRUE(fs::is_directory(Dir / "a" / "New Folder"));
    EXPECT_FALSE(window.ShellTree()->CaptionEditor() && window.ShellTree()->CaptionEditor()->Visible());
    Display.PressKey(VK_ESCAPE);
    // Beside the tree, a list that hides its folders leaves the new one to the tree.
    window.SetOptions({osoAllowTree, osoHideFoldersInListWhenTreeVisible});
    window.ShowTree(true);
    Display.ProcessMessages();
    Display.ClickControl(&window, "CreateNewFolderBtn");
    EXPECT_TRUE(fs::is_directory(Dir / "a" / "New Folder (2)"));
    TEdit *editor = window.ShellTree()->CaptionEditor();
    ASSERT_TRUE(editor && editor->Visible()) << "named in the tree";
    EXPECT_EQ(window.ShellTree()->Selected()->Text(), "New Folder (2)");
    Display.PressKey(VK_ESCAPE);
    window.Hide();
}

// A rename editor never stays over rows that moved under it: the wheel or the scroll bar ends the
// edit and the name stays as it was, in the list and in the tree alike.
TEST_F(OpenSaveFormTest, RenameEditorsEndKeepingTheNameWhenTheirViewScrolls) {
    // Enough folders that the list style's columns run past the list's width.
    for (int i = 10; i < 200; ++i)
        fs::create_directories(Dir / "a" / ("f" + std::to_string(i)));
    TSxSaveDialog dialog(Form);
    dialog.SetInitialDir((Dir / "a").string());
    // For each way of scrolling View: F2 on its focused item, a name typed, the scroll; the rows
    // move, the editor goes, and Kept is still there under its name.
    // Sideways is the list style's bar at the bottom, else the bar at the right.
    auto endsOnScroll = [&](TSxShellOpenSaveForm *W, auto *View, const fs::path &Kept, const char *Snapshot,
                            bool Sideways = false) {
        auto editing = [View] { return View->CaptionEditor() && View->CaptionEditor()->Visible(); };
        const TPoint low = View->ClientToScreen({20, View->ClientHeight() - 6});
        const TPoint nextArrow =
            Sideways ? View->ClientToScreen({View->ClientWidth() - 4,
                                             View->ClientHeight() + GetSystemMetrics(SM_CYHSCROLL) / 2})
                     : View->ClientToScreen(
                           {View->ClientWidth() + GetSystemMetrics(SM_CXVSCROLL) / 2, View->ClientHeight() - 4});
        const std::pair<const char *, std::function<void()>> scrolls[] = {
            {"wheel", [&] { Display.Wheel(low, -120); }}, {"scroll bar arrow", [&] { Display.Click(nextArrow); }}};
        for (const auto &[how, scroll] : scrolls) {
            View->SetFocus();
            Display.PressKey(VK_F2);
            ASSERT_TRUE(editing()) << how;
            Display.Type("typed");
            const auto *top = View->TopItem();
            scroll();
            Display.ProcessMessages();
            EXPECT_NE(View->TopItem(), top) << how << ": the rows moved";
            EXPECT_FALSE(editing()) << how << ": no editor left over another row";
            EXPECT_TRUE(fs::is_directory(Kept)) << how << ": the old name stays";
            EXPECT_FALSE(fs::exists(Kept.parent_path() / "typed")) << how;
            Display.SaveSnapshot(W->Handle(), Snapshot);
            if (editing())
                Display.PressKey(VK_ESCAPE); // the next case starts afresh
        }
    };
    InWindow([&](TSxShellOpenSaveForm *W) {
        TSxShellList *list = W->ShellList();
        Display.ClickControl(W, "DetailsBtn");
        ASSERT_EQ(list->ViewStyle(), vsReport);
        list->SetSelected(list->FindItem("f12"));
        list->SetItemFocused(list->FindItem("f12"));
        endsOnScroll(W, list, Dir / "a" / "f12", TEST_BINARY_DIR "/save_window_list_scrolled_while_renaming.png");
        // The list style scrolls sideways by columns.
        Display.ClickControl(W, "ListBtn");
        ASSERT_EQ(list->ViewStyle(), vsList);
        list->SetSelected(list->FindItem("f10"));
        list->SetItemFocused(list->FindItem("f10"));
        list->FindItem("f10")->MakeVisible(false);
        endsOnScroll(W, list, Dir / "a" / "f10", TEST_BINARY_DIR "/save_window_list_style_scrolled_while_renaming.png",
                     true);
        // The tree: its folder opened, so that its rows scroll.
        W->ShowTree(true);
        ASSERT_NE(W->ShellTree()->Selected(), nullptr);
        W->ShellTree()->Selected()->Expand(false);
        Display.ProcessMessages();
        endsOnScroll(W, W->ShellTree(), Dir / "a",
                     TEST_BINARY_DIR "/save_window_tree_scrolled_while_renaming.png");
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
}

// New on the list's road edits the new folder's name at once, whatever had the focus: the typed
// name renames the folder and the File name box keeps its text. Renaming a folder the tree moved
// into takes "Look in" to its final name.
TEST_F(OpenSaveFormTest, NewFolderIsNamedInPlaceAndTheListFollowsItsFinalName) {
    TSxSaveDialog dialog(Form);
    dialog.SetInitialDir((Dir / "a").string());
    dialog.SetFileName("report.xml");
    InWindow([&](TSxShellOpenSaveForm *W) {
        TSxShellList *list = W->ShellList();
        auto *name = dynamic_cast<TEdit *>(W->FindComponent("FileNameEdt"));
        Display.ClickControl(name);
        ASSERT_TRUE(name->Focused());
        const AnsiString typedName = name->Text();
        Display.ClickControl(W, "CreateNewFolderBtn");
        ASSERT_TRUE(fs::is_directory(Dir / "a" / "New Folder"));
        TEdit *editor = list->CaptionEditor();
        ASSERT_TRUE(editor && editor->Visible()) << "the new folder's name is edited in the list";
        EXPECT_TRUE(editor->Focused());
        EXPECT_EQ(editor->Text(), "New Folder");
        Display.ProcessMessages();
        Display.SaveSnapshot(W->Handle(), TEST_BINARY_DIR "/save_window_new_folder_in_list.png");
        Display.Type("Fresh");
        Display.PressKey(VK_RETURN);
        EXPECT_TRUE(fs::is_directory(Dir / "a" / "Fresh"));
        EXPECT_FALSE(fs::exists(Dir / "a" / "New Folder"));
        EXPECT_EQ(name->Text(), typedName) << "the File name box is left alone";
        EXPECT_EQ(Screen->ActiveForm(), W) << "Enter in the editor saves nothing";
        EXPECT_EQ(Listing(W), (Dir / "a").string());
        ASSERT_NE(list->Selected(), nullptr);
        EXPECT_EQ(list->Selected()->Caption(), "Fresh");
        // Still selected, the folder opens at a double click, with no editor over its name.
        const TRect fresh = list->Selected()->DisplayRect();
        Display.AdvanceTime(1000);
        Display.DoubleClick(Display.ClientToScreenPoint(list->Handle(), {fresh.Left + 30, (fresh.Top + fresh.Bottom) / 2}));
        Display.AdvanceTime(GetDoubleClickTime());
        EXPECT_EQ(Listing(W), (Dir / "a" / "Fresh").string());
        EXPECT_FALSE(editor->Visible());
        Display.ClickControl(W, "UpOneLevelBtn");
        ASSERT_EQ(Listing(W), (Dir / "a").string());

        // The tree's road: the tree selects the new folder, the list goes into it, and follows the
        // name it is given.
        W->ShowTree(true);
        W->ShellTree()->SetFocus();
        Display.ClickControl(W, "CreateNewFolderBtn");
        ASSERT_TRUE(fs::is_directory(Dir / "a" / "New Folder"));
        TEdit *treeEditor = W->ShellTree()->CaptionEditor();
        ASSERT_TRUE(treeEditor && treeEditor->Visible());
        // The folders here lie deep, their labels past the narrow tree's edge: the box stays in sight.
        EXPECT_GE(treeEditor->Left(), 0);
        EXPECT_LE(treeEditor->Left() + treeEditor->Width(), W->ShellTree()->ClientWidth());
        Display.ProcessMessages();
        Display.SaveSnapshot(W->Handle(), TEST_BINARY_DIR "/save_window_new_folder_in_tree.png");
        Display.Type("Later");
        Display.PressKey(VK_RETURN);
        EXPECT_TRUE(fs::is_directory(Dir / "a" / "Later"));
        EXPECT_EQ(Listing(W), (Dir / "a" / "Later").string()) << "Look in shows the final name";
        EXPECT_EQ(W->ShellCombo()->SelectedFolder().PathName(), (Dir / "a" / "Later").string());
        EXPECT_EQ(name->Text(), typedName);
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
}

TEST_F(OpenSaveFormTest, HelpButtonPassesTheHelpContextOn) {
    TSxOpenDialog dialog(Form);
    dialog.SetInitialDir(Dir.string());
    dialog.SetHelpContext(28456);
    std::vector<std::pair<unsigned short, intptr_t>> requests;
    dialog.OnHelp = [&](unsigned short Command, intptr_t Data, bool &) {
        requests.emplace_back(Command, Data);
        return true;
    };
    InWindow([&](TSxShellOpenSaveForm *W) {
        EXPECT_FALSE(dynamic_cast<TControl *>(W->FindComponent("HelpBtn"))->Visible());
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
    dialog.SetOptions({ofShowHelp});
    InWindow([&](TSxShellOpenSaveForm *W) {
        Display.ClickControl(W, "HelpBtn");
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(requests, (std::vector<std::pair<unsigned short, intptr_t>>{{HELP_CONTEXT, 28456}}));
}

TEST_F(OpenSaveFormTest, WindowStateIsAppliedAndTakenBackEvenAfterCancel) {
    TSxSaveDialog dialog(Form);
    dialog.SetInitialDir(Dir.string());
    dialog.SetFileName("old.xml");
    dialog.FormState() = {{640, 480, wsNormal}, true, 150};
    InWindow([&](TSxShellOpenSaveForm *W) {
        EXPECT_EQ(W->Width(), 640);
        EXPECT_EQ(W->Height(), 480);
        EXPECT_TRUE(W->TreeShown());
        EXPECT_EQ(W->SplitterPos(), 150);
        Display.PressKey(VK_F12);
        W->SetWidth(700);
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FormState(), (TSxFileDialogFormState{{700, 480, wsNormal}, false, 150}));
    EXPECT_EQ(dialog.FileName(), "") << "a cancelled run chooses nothing";
}

TEST_F(OpenSaveFormTest, ColumnWidthsAreKeptForTheNextWindowUntilTheStoredValueChanges) {
    TSxOpenDialog dialog(Form);
    dialog.SetInitialDir(Dir.string());
    auto widths = [](TSxShellOpenSaveForm *W) {
        std::vector<int> out;
        for (int i = 0; i < W->ShellList()->Columns()->Count(); ++i)
            out.push_back(W->ShellList()->Columns()->Items(i)->Width());
        return out;
    };
    std::vector<int> seen;
    InWindow([&](TSxShellOpenSaveForm *W) {
        W->ShellList()->Columns()->Items(0)->SetWidth(333);
        Display.ClickControl(W, "CancelBtn");
    });
    InWindow([&](TSxShellOpenSaveForm *W) {
        seen = widths(W);
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(seen, (std::vector<int>{333, 60, 100, 120})) << "the user's width survives the window";

    // A new stored value wins over what the last window left; a shorter one replaces only its words.
    {
        TRegistry reg;
        reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer", true));
        const std::uint8_t value[] = {150, 0, 90, 0};
        reg.WriteBinaryData("DirectoryCols", value, sizeof value);
    }
    InWindow([&](TSxShellOpenSaveForm *W) {
        seen = widths(W);
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(seen, (std::vector<int>{150, 90, 100, 120}));
}

TEST(FileDialogFormState, StreamRoundTripAndDamagedStreamsFallBack) {
    const TSxFileDialogFormState stored{{812, 604, wsMaximized}, true, 230};
    TMemoryStream stream;
    stored.WriteFormState(&stream);
    ASSERT_EQ(stream.Size(), 14);
    const std::uint8_t expected[] = {0x2C, 0x03, 0, 0, 0x5C, 0x02, 0, 0, 2, 1, 0xE6, 0, 0, 0};
    EXPECT_EQ(std::memcmp(stream.Memory(), expected, sizeof expected), 0) << "little-endian, in the stored order";
    stream.SetPosition(0);
    TSxFileDialogFormState read;
    ASSERT_TRUE(read.ReadFormState(&stream));
    EXPECT_EQ(read, stored);

    struct Damage {
        const char *What;
        std::vector<std::uint8_t> Bytes;
    };
    std::vector<std::uint8_t> good(expected, expected + sizeof expected);
    auto with = [&](size_t At, std::uint8_t Value) {
        std::vector<std::uint8_t> b = good;
        b[At] = Value;
        return b;
    };
    const Damage damaged[] = {
        {"short", {good.begin(), good.begin() + 9}},
        {"empty", {}},
        {"unknown window state", with(8, 7)},
        {"negative width", with(3, 0x80)},
        {"huge height", with(6, 0x10)},
        {"splitter below -1", with(13, 0xF0)},
    };
    for (const Damage &d : damaged) {
        TMemoryStream bad;
        if (!d.Bytes.empty())
            bad.WriteBuffer(d.Bytes.data(), int64_t(d.Bytes.size()));
        bad.SetPosition(0);
        TSxFileDialogFormState state = stored;
        EXPECT_FALSE(state.ReadFormState(&bad)) << d.What;
        EXPECT_EQ(state, TSxFileDialogFormState{}) << d.What;
    }
}

TEST_F(OpenSaveFormTest, SecondExecuteWhileRunningIsRefused) {
    TSxOpenDialog dialog(Form);
    dialog.SetInitialDir(Dir.string());
    AnsiString refusal;
    InWindow([&](TSxShellOpenSaveForm *W) {
        try {
            dialog.Execute();
        } catch (const Exception &e) {
            refusal = e.Message();
        }
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(refusal, "TSxOpenDialog already executing");
    EXPECT_FALSE(dialog.Executing());
}

TEST_F(OpenSaveFormTest, WritesWhileTheWindowIsOpenReachItAtOnce) {
    TSxOpenDialog dialog(Form);
    dialog.SetFilter("My Search Files|*.xml|Text|*.txt");
    dialog.SetInitialDir((Dir / "a" / "b").string());
    dialog.FormState().ShowTree = true;
    dialog.SetFormSplitterPos(150);
    InWindow([&](TSxShellOpenSaveForm *W) {
        auto *types = W->FileTypesCbx();
        EXPECT_EQ(Listed(W), (std::vector<AnsiString>{"one.xml", "two.xml"}));
        // By name, as a form or a settings component writes it.
        SetOrdProp(&dialog, "FilterIndex", 2);
        EXPECT_EQ(types->ItemIndex(), 1);
        EXPECT_EQ(Listed(W), std::vector<AnsiString>{"notes.txt"});
        // The user's choice is what the dialog reads.
        types->SetItemIndex(0);
        types->OnSelect(types);
        EXPECT_EQ(dialog.FilterIndex(), 1);

        dialog.SetFilter("Text|*.txt|Everything|*");
        EXPECT_EQ(types->Items()->Count(), 2) << "the new types replace the old";
        EXPECT_EQ(types->Items()->Strings(0), "Text");
        EXPECT_EQ(Listed(W), std::vector<AnsiString>{"notes.txt"}) << "the selected type's mask applies";

        EXPECT_FALSE(W->ShellList()->MultiSelect());
        EXPECT_FALSE(W->FindComponent("ReadOnlyChk") && dynamic_cast<TControl *>(W->FindComponent("ReadOnlyChk"))->Visible());
        TOpenOptions options = dialog.Options();
        options.Include(ofAllowMultiSelect);
        options.Include(ofShowHelp);
        options.Exclude(ofHideReadOnly);
        dialog.SetOptions(options);
        EXPECT_TRUE(W->ShellList()->MultiSelect());
        EXPECT_TRUE(dynamic_cast<TControl *>(W->FindComponent("HelpBtn"))->Visible());
        EXPECT_TRUE(dynamic_cast<TControl *>(W->FindComponent("ReadOnlyChk"))->Visible());
        EXPECT_TRUE(W->TreeShown()) << "the tree stays as the user left it";

        SetOrdProp(&dialog, "FormSplitterPos", 230);
        EXPECT_EQ(W->SplitterPos(), 230);
        Display.ProcessMessages();
        Display.SaveSnapshot(W->Handle(), TEST_BINARY_DIR "/open_save_written_while_open.png");
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FilterIndex(), 1);
    EXPECT_EQ(dialog.Filter(), "Text|*.txt|Everything|*");
    EXPECT_EQ(dialog.FormSplitterPos(), 230);
    dialog.SetFilterIndex(2); // no window to reach any more
    EXPECT_EQ(dialog.FilterIndex(), 2);
}

TEST_F(OpenSaveFormTest, TheWindowFiresTheDialogsEventsWithItselfAsSender) {
    TSxOpenDialog dialog(Form);
    dialog.SetFilter("My Search Files|*.xml|Text|*.txt");
    dialog.SetInitialDir((Dir / "a").string());
    std::vector<AnsiString> heard;
    TSxShellOpenSaveForm *running = nullptr;
    auto hear = [&](const char *What) {
        return [&heard, &running, What](TObject *Sender) {
            heard.push_back(AnsiString(What) + (Sender == running ? "" : " (other sender)"));
        };
    };
    dialog.OnFormShow = hear("show");
    dialog.OnFormClose = hear("close");
    dialog.OnFolderChanged = hear("folder");
    dialog.OnSelectionChanged = hear("selection");
    dialog.OnTypeChanged = hear("type");
    dialog.OnInitialized = [&](TObject *) { running = dynamic_cast<TSxShellOpenSaveForm *>(dialog.Form()); };
    InWindow([&](TSxShellOpenSaveForm *W) {
        heard.push_back("--");
        // Into the folder "b" by double click, then one file picked with the mouse.
        TSxShellList *list = W->ShellList();
        auto itemAt = [&](const AnsiString &Name) {
            for (int i = 0; i < list->Items()->Count(); ++i)
                if (list->Items()->Item(i)->Caption() == Name) {
                    const TRect r = list->Items()->Item(i)->DisplayRect();
                    return Display.ClientToScreenPoint(list->Handle(), {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
                }
            ADD_FAILURE() << Name.c_str() << " is not listed";
            return TPoint{};
        };
        Display.DoubleClick(itemAt("b"));
        Display.ProcessMessages();
        ASSERT_EQ(Listing(W), (Dir / "a" / "b").string());
        Display.Click(itemAt("one.xml"));
        Display.ProcessMessages();
        // The other type from the keyboard.
        W->FileTypesCbx()->SetFocus();
        Display.PressKey(VK_DOWN);
        Display.ProcessMessages();
        EXPECT_EQ(Listed(W), std::vector<AnsiString>{"notes.txt"});
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
    ASSERT_NE(running, nullptr);
    AnsiString all;
    for (const AnsiString &h : heard)
        all += h + "; ";
    SCOPED_TRACE(all.c_str());
    auto count = [&](const char *What) { return std::count(heard.begin(), heard.end(), AnsiString(What)); };
    EXPECT_EQ(heard.front(), "show") << "shown before the script ran";
    EXPECT_EQ(heard.back(), "close") << all.c_str();
    EXPECT_GE(count("folder"), 1);
    EXPECT_GE(count("selection"), 1);
    EXPECT_EQ(count("type"), 1);
    EXPECT_TRUE(std::find(heard.begin(), heard.end(), "--") < std::find(heard.begin(), heard.end(), "selection"))
        << "the selection came from the click";
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](const AnsiString &H) { return H.find("other") != AnsiString::npos; }), 0);
}

} // namespace
