#include "controls/shell/register_shell_controls.h"
#include "controls/shell/shell_open_save_form.h"
#include "controls/sx_combos.h"
#include "controls/sx_dialogs.h"
#include "controls/tests/form_fixture.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class OpenSaveFormTest : public StyledFormTest {
  protected:
    void SetUp() override {
        StyledFormTest::SetUp();
        RegisterShellControls();
        char tmpl[] = "/tmp/opensave.XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        Dir = tmpl;
        fs::create_directories(Dir / "a" / "b");
        std::ofstream(Dir / "a" / "site.xml") << "<site/>";
        std::ofstream(Dir / "a" / "b" / "one.xml") << "1";
        std::ofstream(Dir / "a" / "b" / "two.xml") << "2";
        std::ofstream(Dir / "a" / "b" / "notes.txt") << "n";
        Saved = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(Saved);
        fs::remove_all(Dir);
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
    fs::path Dir, Saved;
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
        std::vector<AnsiString> shown;
        for (int i = 0; i < W->ShellList()->Items()->Count(); ++i)
            shown.push_back(W->ShellList()->Items()->Item(i)->Caption());
        EXPECT_EQ(shown, (std::vector<AnsiString>{"one.xml", "two.xml"}));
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

} // namespace
