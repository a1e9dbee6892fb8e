// The options of the shell views and of the open/save window, each driven the way a user meets it.
#include "controls/shell/shell_open_save_form.h"
#include "controls/shell/tests/shell_views_fixture.h"
#include "controls/sx_dialogs.h"
#include "controls/sx_splitter.h"
#include "platform/ui/stdctrls/buttons.h"

#include <thread>

namespace {

class ShellOptionsTest : public ShellViewsTest {
  protected:
    void SetUp() override {
        ShellViewsTest::SetUp();
        RegisterShellControls();
        ::setenv("FARROWDEX_REGISTRY_FILE", (Dir / "user.reg").c_str(), 1);
        Write(Site / ".secret", 5);
        WasIn = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(WasIn);
        ::unsetenv("FARROWDEX_REGISTRY_FILE");
        ShellViewsTest::TearDown();
    }
    // The open window while a dialog runs; Step gets it, then the script goes on.
    void InWindow(std::function<void(TSxShellOpenSaveForm *)> Step) {
        Display.Enqueue([Step] {
            auto *w = dynamic_cast<TSxShellOpenSaveForm *>(Screen->ActiveForm());
            ASSERT_NE(w, nullptr);
            Step(w);
        });
    }
    TEdit *NameEdit(TSxShellOpenSaveForm *W) { return dynamic_cast<TEdit *>(W->FindComponent("FileNameEdt")); }
    // An open dialog on the site folder with the given dialog options added.
    void Prepare(TSxOpenDialog &D, TOpenOptions Add) {
        D.SetInitialDir(Site.string());
        TOpenOptions o = D.Options();
        for (TOpenOption opt : {ofAllowMultiSelect, ofReadOnly, ofNoChangeDir, ofNoValidate, ofForceShowHidden,
                                ofHideReadOnly})
            if (Add.Contains(opt))
                o.Include(opt);
        if (!Add.Contains(ofHideReadOnly))
            o.Exclude(ofHideReadOnly);
        D.SetOptions(o);
    }
    fs::path WasIn;
};

TEST_F(ShellOptionsTest, AHiddenFileIsListedGhostedOnlyWithShowHidden) {
    TSxShellList *l = List(Site);
    ASSERT_TRUE(l->Options().Contains(sloShowHidden)) << "on by default";
    TListItem *secret = l->FindItem(".secret");
    ASSERT_NE(secret, nullptr);
    EXPECT_TRUE(secret->Cut()) << "drawn ghosted";
    EXPECT_FALSE(l->FindItem("notes.TXT")->Cut());
    TSxShellListOptions o = l->Options();
    o.Exclude(sloShowHidden);
    l->SetOptions(o);
    EXPECT_EQ(l->FindItem(".secret"), nullptr) << "the list refreshed at once";
    EXPECT_NE(l->FindItem("notes.TXT"), nullptr);
    o.Include(sloShowHidden);
    l->SetOptions(o);
    EXPECT_NE(l->FindItem(".secret"), nullptr);
}

TEST_F(ShellOptionsTest, WithoutDynamicRefreshChangesOnDiskWaitUntilItIsSwitchedOn) {
    TSxShellList *l = List(Site);
    TSxShellListOptions o = l->Options();
    o.Exclude(sloDynamicRefresh);
    l->SetOptions(o);
    EXPECT_FALSE(l->Watching());
    Write(Site / "quiet.html", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // time enough for a watch to report
    Display.ProcessMessages();
    Display.AdvanceTime(3000);
    EXPECT_FALSE(l->RefreshPending());
    EXPECT_EQ(l->FindItem("quiet.html"), nullptr) << "nobody watches the folder";

    o.Include(sloDynamicRefresh);
    l->SetOptions(o);
    EXPECT_TRUE(l->Watching());
    Write(Site / "loud.html", 1);
    WaitForChange(l);
    for (int i = 0; i < 10 && l->RefreshPending(); ++i) {
        Display.ProcessMessages();
        Display.AdvanceTime(400);
    }
    EXPECT_NE(l->FindItem("loud.html"), nullptr);
    EXPECT_NE(l->FindItem("quiet.html"), nullptr) << "the refresh reads the whole folder";
}

TEST_F(ShellOptionsTest, ARightClickOpensTheShellMenuOnlyWithContextMenus) {
    for (bool shellMenus : {true, false}) {
        SCOPED_TRACE(shellMenus ? "with" : "without");
        TSxShellList *l = List(Site);
        TSxShellListOptions o = l->Options();
        if (!shellMenus)
            o.Exclude(sloContextMenus);
        l->SetOptions(o);
        auto *own = new TPopupMenu(Form);
        auto *entry = new TMenuItem(own);
        entry->SetCaption("Own entry");
        own->Items()->Add(entry);
        l->SetPopupMenu(own);
        RightClick(ItemCentre(l, "notes.TXT"));
        ASSERT_TRUE(stdctrls::MenuTracking());
        if (shellMenus) {
            ASSERT_NE(l->ShellContextMenu(), nullptr);
            EXPECT_NE(l->ShellContextMenu()->Items()->Find("Delete"), nullptr);
        } else {
            EXPECT_EQ(l->ShellContextMenu(), nullptr);
            ChooseMenuItem(own, "Own entry");
        }
        stdctrls::CloseMenus();
        Display.ProcessMessages();
        delete l;
    }
}

TEST_F(ShellOptionsTest, AComboFillsItselfOnlyWithAutofill) {
    for (bool autofill : {true, false}) {
        auto *c = new TSxShellCombo(Form);
        if (!autofill)
            c->SetOptions({scoNonFilesystemAncestors});
        c->SetParent(Form);
        c->SetBounds(0, 0, 250, 24);
        Display.ProcessMessages();
        if (autofill)
            EXPECT_GT(c->Items()->Count(), 0);
        else
            EXPECT_EQ(c->Items()->Count(), 0) << "nothing until asked";
        delete c;
    }
}

TEST_F(ShellOptionsTest, ADroppedComboListReachesDownToTheScreensEdgeWithAutoDropDownCount) {
    for (bool autoCount : {true, false}) {
        SCOPED_TRACE(autoCount ? "auto" : "fixed");
        auto *c = Make<TSxShellCombo>();
        c->SetBounds(0, 40, 250, 24);
        c->SetAutoDropDownCount(autoCount);
        Display.ProcessMessages();
        c->SetFocus();
        Display.PressKey(VK_DOWN, {ssAlt});
        Display.ProcessMessages();
        EXPECT_TRUE(c->DroppedDown());
        const int y = c->Parent()->ClientToScreen({0, c->Top() + c->Height()}).y;
        EXPECT_EQ(c->DropDownCount(), autoCount ? (Screen->Height() - y - 1) / c->ItemHeight() : 8);
        Display.PressKey(VK_ESCAPE);
        delete c;
    }
}

// --- the open/save window --------------------------------------------------------------------

TEST_F(ShellOptionsTest, HiddenFilesAndMultipleSelectionFollowTheDialogsOptions) {
    struct {
        TOpenOptions Add;
        bool Hidden;
        std::vector<std::string> Chosen;
    } const cases[] = {
        {{}, false, {"search.XML"}},
        {{ofForceShowHidden, ofAllowMultiSelect}, true, {"notes.TXT", "search.XML"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Hidden ? "hidden and several" : "plain");
        TSxOpenDialog dialog(Form);
        Prepare(dialog, c.Add);
        InWindow([&](TSxShellOpenSaveForm *W) {
            TSxShellList *l = W->ShellList();
            EXPECT_EQ(l->FindItem(".secret") != nullptr, c.Hidden);
            Display.Click(ItemCentre(l, "notes.TXT"));
            Display.Click(ItemCentre(l, "search.XML"), 0, {ssCtrl});
            Display.ClickControl(W, "OpenBtn");
        });
        ASSERT_TRUE(dialog.Execute());
        std::vector<std::string> chosen;
        for (int i = 0; i < dialog.Files()->Count(); ++i)
            chosen.push_back(fs::path(dialog.Files()->Strings(i).c_str()).filename().string());
        EXPECT_EQ(chosen, c.Chosen);
    }
}

TEST_F(ShellOptionsTest, TheReadOnlyBoxStartsFromTheOptionAndTheUsersTickComesBack) {
    for (bool startTicked : {false, true}) {
        SCOPED_TRACE(startTicked ? "ticked" : "clear");
        TSxOpenDialog dialog(Form);
        Prepare(dialog, startTicked ? TOpenOptions{ofReadOnly} : TOpenOptions{});
        InWindow([&](TSxShellOpenSaveForm *W) {
            auto *box = dynamic_cast<TCheckBox *>(W->FindComponent("ReadOnlyChk"));
            ASSERT_TRUE(box->Visible());
            EXPECT_EQ(box->Checked(), startTicked);
            Display.ClickControl(box);
            NameEdit(W)->SetText("notes.TXT");
            Display.ClickControl(W, "OpenBtn");
        });
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(dialog.Options().Contains(ofReadOnly), !startTicked);
    }
    // Hidden by its own option, the box is out of reach.
    TSxOpenDialog dialog(Form);
    Prepare(dialog, {ofHideReadOnly});
    InWindow([&](TSxShellOpenSaveForm *W) {
        EXPECT_FALSE(W->FindComponent("ReadOnlyChk") && dynamic_cast<TControl *>(W->FindComponent("ReadOnlyChk"))->Visible());
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
}

TEST_F(ShellOptionsTest, NoChangeDirKeepsTheCurrentFolderWhetherAcceptedOrCancelled) {
    for (bool keep : {false, true})
        for (const char *button : {"OpenBtn", "CancelBtn"}) {
            SCOPED_TRACE(std::string(keep ? "no change " : "change ") + button);
            fs::current_path(Dir);
            TSxOpenDialog dialog(Form);
            Prepare(dialog, keep ? TOpenOptions{ofNoChangeDir} : TOpenOptions{});
            InWindow([&](TSxShellOpenSaveForm *W) {
                NameEdit(W)->SetText("notes.TXT");
                Display.ClickControl(W, button);
            });
            dialog.Execute();
            EXPECT_EQ(fs::current_path(), keep ? Dir : Site);
        }
}

TEST_F(ShellOptionsTest, NoValidateLetsANameTooLongForTheFileSystemThrough) {
    const AnsiString tooLong = AnsiString(300, 'x') + ".xml";
    for (bool validate : {true, false}) {
        SCOPED_TRACE(validate ? "checked" : "unchecked");
        Messages.clear();
        TSxOpenDialog dialog(Form);
        Prepare(dialog, validate ? TOpenOptions{} : TOpenOptions{ofNoValidate});
        InWindow([&](TSxShellOpenSaveForm *W) {
            NameEdit(W)->SetText(tooLong);
            Display.ClickControl(W, "OpenBtn");
        });
        if (validate) {
            Answer("OK");
            InWindow([&](TSxShellOpenSaveForm *W) { Display.ClickControl(W, "CancelBtn"); }); // it stayed
        }
        EXPECT_EQ(dialog.Execute(), !validate);
        if (validate) {
            EXPECT_EQ(Messages, std::vector<AnsiString>{tooLong + "\nThe above file name is invalid."});
        } else {
            EXPECT_TRUE(Messages.empty());
            EXPECT_EQ(dialog.FileName(), (Site / tooLong.c_str()).string());
        }
    }
}

TEST_F(ShellOptionsTest, TheSplitterPositionGoesInAndTheUsersDragComesBack) {
    TSxOpenDialog dialog(Form);
    Prepare(dialog, {});
    dialog.FormState().ShowTree = true;
    dialog.FormState().FormSplitterPos = 180;
    InWindow([&](TSxShellOpenSaveForm *W) {
        auto *split = dynamic_cast<TSxSplitter *>(W->FindComponent("SxSplitter1"));
        ASSERT_NE(split, nullptr);
        EXPECT_EQ(split->Position(), 180);
        EXPECT_EQ(W->ShellTree()->Parent()->Width(), 180) << "the tree's pane is that wide";
        const TRect bar = split->BarRect();
        const TPoint from = split->ClientToScreen({(bar.Left + bar.Right) / 2, bar.Top + 8});
        Display.MouseDown(from);
        Display.MouseMove({from.x + 20, from.y});
        Display.MouseMove({from.x + 40, from.y});
        Display.MouseUp({from.x + 40, from.y});
        Display.ProcessMessages();
        EXPECT_EQ(split->Position(), 220);
        Display.ClickControl(W, "CancelBtn");
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FormState().FormSplitterPos, 220) << "kept even after Cancel";
}

// The window's own drag options: without dragging a press and move selects; without dropping a
// file dragged onto a folder stays where it is.
TEST_F(ShellOptionsTest, TheWindowsDragAndDropOptionsReachItsList) {
    struct {
        bool Drag, Drop;
    } const cases[] = {{false, true}, {true, false}, {true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.Drag) + std::to_string(c.Drop));
        if (!fs::exists(Site / "index.html"))
            fs::rename(Site / "images" / "index.html", Site / "index.html");
        TSxShellOpenSaveForm w(nullptr);
        TSxOpenSaveOptions o{osoHideReadOnly};
        if (c.Drag)
            o.Include(osoOleDrag);
        if (c.Drop)
            o.Include(osoOleDrop);
        w.SetOptions(o);
        w.SetInitialDir(Site.string());
        w.Show();
        Display.ProcessMessages();
        TSxShellList *l = w.ShellList();
        EXPECT_EQ(l->Options().Contains(sloOleDrag), c.Drag);
        EXPECT_EQ(l->Options().Contains(sloOleDrop), c.Drop);
        EXPECT_EQ(w.ShellTree()->Options().Contains(stoOleDrag), c.Drag);
        EXPECT_EQ(w.ShellTree()->Options().Contains(stoOleDrop), c.Drop);
        DragTo(ItemCentre(l, "index.html"), ItemCentre(l, "images"), TShiftState{ssShift});
        EXPECT_EQ(fs::exists(Site / "images" / "index.html"), c.Drag && c.Drop);
        EXPECT_EQ(fs::exists(Site / "index.html"), !(c.Drag && c.Drop)) << "Shift moves";
        w.Close();
        Display.ProcessMessages();
    }
}

} // namespace
