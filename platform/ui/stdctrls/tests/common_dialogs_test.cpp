// The common dialogs answered by script on the headless display: files chosen by click and by typed
// name, folders entered, masks, default extensions, the overwrite prompt, several files at once, the
// folder chooser, and the colour and font dialogs.
#include "platform/core/files.h"
#include "platform/display/headless_display.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/combo_box.h"
#include "platform/ui/stdctrls/common_dialogs.h"
#include "platform/ui/stdctrls/list_box.h"
#include "platform/ui/stdctrls/list_view.h"
#include "platform/ui/stdctrls/register_std_controls.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/tree_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class CommonDialogsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterStandardControls();
        Application->Initialize();
        // One folder per case: CTest runs the cases of this program side by side.
        Folder = fs::path(TEST_BINARY_DIR) /
                 (std::string("dialog_files_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Folder);
        fs::create_directories(Folder / "docs");
        for (const char *name : {"index.html", "about.htm", "notes.txt", ".hidden.html", "docs/guide.html"})
            std::ofstream(Folder / name) << "x";
    }
    void TearDown() override { fs::remove_all(Folder); }

    template <class T> static T *Find(TComponent *Form, const char *Name) {
        auto *c = dynamic_cast<T *>(Form->FindComponent(Name));
        EXPECT_NE(c, nullptr) << Name;
        return c;
    }
    static std::vector<std::string> Listed(TForm *Form) {
        std::vector<std::string> out;
        TListView *list = Find<TListView>(Form, "FileList");
        for (int i = 0; i < list->Items()->Count(); ++i)
            out.push_back(list->Items()->Item(i)->Caption());
        return out;
    }
    // Types a name into the dialog and presses its OK button.
    void TypeAndAccept(TForm *Form, const AnsiString &Name) {
        Find<TEdit>(Form, "FileNameEdit")->SetText(Name);
        Display.ClickControl(Form, "OKButton");
    }
    void EnqueueTyped(TCommonDialog &Dialog, const AnsiString &Name) {
        Display.Enqueue([this, &Dialog, Name] { TypeAndAccept(Dialog.Form(), Name); });
    }
    void EnqueueAnswer(const char *Button) {
        Display.Enqueue([this, Button] { Display.ClickControl(Screen->ActiveForm(), Button); });
    }
    AnsiString In(const char *Name) const { return (Folder / Name).string(); }

    THeadlessDisplay Display;
    fs::path Folder;
};

TEST_F(CommonDialogsTest, OpenDialogListsFolderFirstAndChoosesAClickedFile) {
    TOpenDialog dialog(nullptr);
    dialog.SetInitialDir(Folder.string());
    dialog.SetFilter("Web pages|*.htm;*.html|Text|*.txt|All files|*.*");
    std::vector<std::string> listed;
    Display.Enqueue([&] {
        TForm *form = dialog.Form();
        ASSERT_NE(form, nullptr);
        listed = Listed(form);
        Display.SaveSnapshot(form->Handle(), TEST_BINARY_DIR "/open_dialog.png");
        TListView *list = Find<TListView>(form, "FileList");
        TRect r = list->Items()->Item(2)->DisplayRect();
        Display.Click(list->ClientToScreen({r.Left + 20, (r.Top + r.Bottom) / 2}));
        Display.ProcessMessages();
        EXPECT_EQ(Find<TEdit>(form, "FileNameEdit")->Text(), "index.html");
        Display.ClickControl(form, "OKButton");
    });
    ASSERT_TRUE(dialog.Execute());
    // Hidden files stay hidden; the folder comes first; the mask takes both extensions.
    EXPECT_EQ(listed, (std::vector<std::string>{"docs", "about.htm", "index.html"}));
    EXPECT_EQ(dialog.FileName(), In("index.html"));
    EXPECT_EQ(dialog.Files()->Count(), 1);
    EXPECT_EQ(dialog.Form(), nullptr);
}

TEST_F(CommonDialogsTest, OpenDialogTypedNames) {
    struct TCase {
        const char *Name;
        std::vector<AnsiString> Typed; // one per OK press
        const char *Expected;          // file name chosen; nullptr: cancelled at the end
        bool Warns;                    // a missing file gets a message to answer
    } cases[] = {
        {"a plain name", {"about.htm"}, "about.htm", false},
        {"a folder is entered, then a name inside it", {"docs", "guide.html"}, "docs/guide.html", false},
        {"an absolute path", {"#docs/guide.html"}, "docs/guide.html", false},
        {"the default extension when the bare name is missing", {"index"}, "index.html", false},
        {"a missing file is refused with a message", {"missing.html"}, nullptr, true},
        {"a mask shows what it matches, then a name", {"*.txt", "notes.txt"}, "notes.txt", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TOpenDialog dialog(nullptr);
        dialog.SetInitialDir(Folder.string());
        dialog.SetDefaultExt("html");
        dialog.SetOptions({ofFileMustExist, ofPathMustExist});
        for (AnsiString typed : c.Typed) {
            if (typed[0] == '#')
                typed = In(typed.c_str() + 1);
            EnqueueTyped(dialog, typed);
        }
        if (c.Warns)
            EnqueueAnswer("OK");
        if (!c.Expected)
            Display.Enqueue([&] { Display.ClickControl(dialog.Form(), "CancelButton"); });
        bool accepted = dialog.Execute();
        EXPECT_EQ(Display.PendingSteps(), 0u);
        EXPECT_EQ(accepted, c.Expected != nullptr);
        if (c.Expected)
            EXPECT_EQ(dialog.FileName(), In(c.Expected));
        else
            EXPECT_EQ(dialog.FileName(), "");
    }
}

TEST_F(CommonDialogsTest, SaveDialogAsksBeforeReplacing) {
    struct TCase {
        const char *Name;
        std::vector<const char *> Script; // names typed, or "!Yes"/"!No" answers to the prompt
        const char *Expected;
    } cases[] = {
        {"a new name needs no question and gets the extension", {"report"}, "report.html"},
        {"replacing answered yes", {"index.html", "!Yes"}, "index.html"},
        {"replacing answered no, then another name", {"index.html", "!No", "copy.html"}, "copy.html"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TSaveDialog dialog(nullptr);
        dialog.SetInitialDir(Folder.string());
        dialog.SetDefaultExt("html");
        dialog.SetOptions({ofOverwritePrompt});
        for (const char *step : c.Script) {
            if (step[0] == '!')
                EnqueueAnswer(step + 1);
            else
                EnqueueTyped(dialog, step);
        }
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(Display.PendingSteps(), 0u);
        EXPECT_EQ(dialog.FileName(), In(c.Expected));
    }
}

TEST_F(CommonDialogsTest, SeveralFilesFilterChangeAndCancel) {
    TOpenDialog dialog(nullptr);
    dialog.SetInitialDir(Folder.string());
    dialog.SetFilter("Web pages|*.htm;*.html|Text|*.txt");
    dialog.SetOptions({ofAllowMultiSelect, ofFileMustExist});
    int typeChanges = 0;
    dialog.OnTypeChange = [&](TObject *) { ++typeChanges; };
    std::vector<std::string> textListed;
    Display.Enqueue([&] {
        TForm *form = dialog.Form();
        TListView *list = Find<TListView>(form, "FileList");
        auto rowPoint = [&](int Index) {
            TRect r = list->Items()->Item(Index)->DisplayRect();
            return list->ClientToScreen({r.Left + 20, (r.Top + r.Bottom) / 2});
        };
        Display.Click(rowPoint(1));
        Display.AdvanceTime(1000);
        Display.Click(rowPoint(2), 0, {ssCtrl});
        Display.ProcessMessages();
        EXPECT_EQ(Find<TEdit>(form, "FileNameEdit")->Text(), "\"about.htm\" \"index.html\"");
        Display.ClickControl(form, "OKButton");
    });
    ASSERT_TRUE(dialog.Execute());
    ASSERT_EQ(dialog.Files()->Count(), 2);
    EXPECT_EQ(dialog.Files()->Strings(1), In("index.html"));

    Display.Enqueue([&] {
        TComboBox *filter = Find<TComboBox>(dialog.Form(), "FilterCombo");
        filter->SetFocus();
        Display.PressKey(VK_DOWN);
        Display.ProcessMessages();
        textListed = Listed(dialog.Form());
        Display.ClickControl(dialog.Form(), "CancelButton");
    });
    dialog.SetFileName("kept.html");
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(textListed, (std::vector<std::string>{"docs", "notes.txt"}));
    EXPECT_EQ(dialog.FilterIndex(), 2);
    EXPECT_EQ(typeChanges, 1);
    EXPECT_EQ(dialog.FileName(), "kept.html");
}

TEST(FileDialogFilters, ParseAndMatch) {
    auto pairs = stdctrls::ParseFilter("Web pages|*.htm;*.html|All files|*.*");
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].Description, "Web pages");
    EXPECT_EQ(pairs[1].Masks, "*.*");
    EXPECT_TRUE(stdctrls::ParseFilter("").empty());
    EXPECT_EQ(stdctrls::ParseFilter("Everything").at(0).Masks, "*");
    struct TCase {
        const char *Name, *Masks;
        bool Matches;
    } cases[] = {
        {"INDEX.HTML", "*.htm;*.html", true}, {"page.htm", "*.html", false}, {"README", "*.*", true},
        {"a.txt", "*.htm; *.txt", true},      {"a.txt", "", false},          {"photo.jpeg", "*.jp?g", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stdctrls::MatchesFilterMasks(c.Name, c.Masks), c.Matches) << c.Name << " " << c.Masks;
}

TEST_F(CommonDialogsTest, FolderChooserOpensAtTheStartFolderAndReturnsTheChoice) {
    AnsiString directory = In("docs");
    AnsiString startText;
    Display.Enqueue([&] {
        TForm *form = stdctrls::ActiveCommonDialogForm();
        ASSERT_NE(form, nullptr);
        TTreeView *tree = Find<TTreeView>(form, "FolderTree");
        startText = Find<TEdit>(form, "FolderEdit")->Text();
        // Up one level with the keyboard, then accept.
        tree->SetFocus();
        Display.PressKey(VK_LEFT);
        Display.ProcessMessages();
        Display.ClickControl(form, "OKButton");
    });
    ASSERT_TRUE(SelectDirectory("Choose a folder", Folder.string(), directory));
    EXPECT_EQ(startText, In("docs"));
    EXPECT_EQ(directory, Folder.string());
    // Cancelled: the directory stays.
    Display.Enqueue([&] { Display.ClickControl(stdctrls::ActiveCommonDialogForm(), "CancelButton"); });
    EXPECT_FALSE(SelectDirectory("", Folder.string(), directory));
    EXPECT_EQ(directory, Folder.string());
}

TEST_F(CommonDialogsTest, ColourDialogTakesAClickedCellOrTypedValues) {
    TColorDialog dialog(nullptr);
    dialog.SetColor(clRed);
    AnsiString redAtStart;
    Display.Enqueue([&] {
        TForm *form = dialog.Form();
        redAtStart = Find<TEdit>(form, "RedEdit")->Text();
        Display.SaveSnapshot(form->Handle(), TEST_BINARY_DIR "/colour_dialog.png");
        TControl *grid = Find<TControl>(form, "ColorGrid");
        // The last cell of the grid is white.
        Display.Click(grid->ClientToScreen({grid->Width() - 5, grid->Height() - 5}));
        Display.ProcessMessages();
        Display.ClickControl(form, "OKButton");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(redAtStart, "255");
    EXPECT_EQ(ColorToRGB(dialog.Color()), ColorToRGB(clWhite));
    Display.Enqueue([&] {
        Find<TEdit>(dialog.Form(), "GreenEdit")->SetText("300"); // clamped
        Find<TEdit>(dialog.Form(), "BlueEdit")->SetText("16");
        Display.ClickControl(dialog.Form(), "OKButton");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(ColorToRGB(dialog.Color()), RGB(255, 255, 16));
    Display.Enqueue([&] {
        Find<TEdit>(dialog.Form(), "RedEdit")->SetText("0");
        Display.ClickControl(dialog.Form(), "CancelButton");
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(ColorToRGB(dialog.Color()), RGB(255, 255, 16));
}

TEST_F(CommonDialogsTest, FontDialogReturnsTheChosenFont) {
    TFontDialog dialog(nullptr);
    dialog.Font()->SetSize(10);
    Display.Enqueue([&] {
        TForm *form = dialog.Form();
        Display.SaveSnapshot(form->Handle(), TEST_BINARY_DIR "/font_dialog.png");
        auto *sizes = Find<TListBox>(form, "SizeList");
        auto *styles = Find<TListBox>(form, "StyleList");
        Display.Click(sizes->ClientToScreen({5, sizes->ItemRect(sizes->Items()->IndexOf("14")).Top + 3}));
        Display.Click(styles->ClientToScreen({5, styles->ItemRect(2).Top + 3}));
        Display.ClickControl(form, "UnderlineCheck");
        Display.ProcessMessages();
        EXPECT_EQ(Find<TEdit>(form, "SizeEdit")->Text(), "14");
        EXPECT_EQ(Find<TControl>(form, "Sample")->Font()->Size(), 14);
        Display.ClickControl(form, "OKButton");
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Font()->Size(), 14);
    EXPECT_EQ(dialog.Font()->Style(), (TFontStyles{fsBold, fsUnderline}));
}

} // namespace

namespace {

TEST_F(CommonDialogsTest, EnterInTheFolderFieldGoesToTheTypedFolderAndSavesNothing) {
    TSaveDialog dialog(nullptr);
    dialog.SetInitialDir(Folder.string());
    std::vector<std::string> listed;
    AnsiString shown, afterBadFolder;
    Display.Enqueue([&] {
        TForm *form = dialog.Form();
        auto *folder = Find<TEdit>(form, "FolderEdit");
        folder->SetFocus();
        folder->SetText(In("docs"));
        Display.PressKey(VK_RETURN);
        Display.ProcessMessages();
        listed = Listed(form);
        shown = folder->Text();
        folder->SetText(In("no such folder"));
        Display.PressKey(VK_RETURN);
        Display.ProcessMessages();
        afterBadFolder = folder->Text();
        Display.ClickControl(form, "CancelButton");
    });
    EXPECT_FALSE(dialog.Execute()) << "Enter in the folder field saved";
    EXPECT_EQ(shown, In("docs"));
    EXPECT_EQ(listed, std::vector<std::string>{"guide.html"});
    EXPECT_EQ(afterBadFolder, In("docs")) << "a folder that does not exist leaves the shown one";
}

} // namespace
