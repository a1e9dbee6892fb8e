// The main window on the headless display, started as the program starts it: a scratch program
// folder, a private registry file, the window created through the application object and shown.
#pragma once

#include "app/common/program_folders.h"
#include "app/startup.h"
#include "app/windows/main_window.h"
#include "app/windows/required_files_window.h"
#include "controls/shell/shell_list.h"
#include "controls/sx_color_picker.h"
#include "controls/sx_edits.h"
#include "platform/core/files.h"
#include "platform/display/headless_display.h"
#include "platform/testing/scoped_env.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        Root = std::string(TEST_BINARY_DIR) + "/mainwin_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        fs::remove_all(Root);
        fs::create_directories(Root + "program");
        fs::create_directories(Root + "project");
        ::setenv("FARROWDEX_REGISTRY_FILE", (Root + "registry.reg").c_str(), 1);
        RegisterProgramClasses();
        Application->Initialize();
        // The single-instance lock is named after the title: one per test keeps them apart, in a
        // runtime folder of the test's own, which goes with it.
        fs::create_directories(Root + "run");
        fs::permissions(Root + "run", fs::perms::owner_all, fs::perm_options::replace);
        Runtime.emplace("XDG_RUNTIME_DIR", (Root + "run").c_str());
        StartTitle = "mainwin-tests-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Application->SetTitle(StartTitle);
        PrepareProgramFolders(Root + "program");
        WriteFile(ProgramFolder + "swf/sitesearch.swf", "FWS-movie-template");
        WriteFile(ProgramFolder + "php/qfsearch.php", "<?php // search ?>");
        BeforeStart();
        Start();
    }
    void TearDown() override {
        Application->DestroyComponents();
        Application->SetMainForm(nullptr);
        CurrentDocument = nullptr;
        UpdatingUI = false;
        Runtime.reset();
    }
    // Runs before the main window is made (tips files, registry values).
    virtual void BeforeStart() {}
    void Start() {
        Application->SetTitle(StartTitle);
        Application->CreateForm(Main);
        Main->OnChooseSaveFile = [this](const AnsiString &, const AnsiString &, AnsiString &Chosen) {
            ++SaveDialogs;
            if (SavePath.empty())
                return false;
            Chosen = SavePath;
            return true;
        };
        Main->OnChooseProjectFile = [this](AnsiString &Path) {
            if (OpenPath.empty())
                return false;
            Path = OpenPath;
            return true;
        };
        Main->Show();
        Display.ProcessMessages();
    }

    static void WriteFile(const AnsiString &Path, const std::string &Bytes) {
        std::ofstream(Path, std::ios::binary) << Bytes;
    }
    // Answers the next modal form (a message box) with the named button, keeping its text.
    void Answer(const AnsiString &Button, AnsiString *Text = nullptr) {
        Display.Enqueue([this, Button, Text] {
            TCustomForm *box = Screen->ActiveForm();
            ASSERT_NE(box, nullptr);
            ASSERT_NE(box->FindComponent(Button), nullptr)
                << "waited for a message box with " << Button << ", found " << box->ClassName();
            if (Text) {
                auto *message = dynamic_cast<TControl *>(box->FindComponent("Message"));
                ASSERT_NE(message, nullptr);
                *Text = message->Caption();
            }
            Display.ClickControl(box, Button);
        });
    }
    // Cancels the modal window that is active at the next idle moment, keeping its class name.
    void CancelActiveWindow(AnsiString *ClassName) {
        Display.Enqueue([ClassName] {
            TCustomForm *f = Screen->ActiveForm();
            ASSERT_NE(f, nullptr);
            *ClassName = f->ClassName();
            f->SetModalResult(mrCancel);
        });
    }
    // Closes the files-to-upload window that follows a save, keeping the names it listed.
    void CloseFilesToUpload(std::vector<AnsiString> *Listed = nullptr) {
        Display.Enqueue([this, Listed] {
            auto *w = dynamic_cast<TwinReqFiles *>(Screen->ActiveForm());
            ASSERT_NE(w, nullptr) << "the files-to-upload window follows the save";
            if (Listed)
                for (int i = 0; i < w->SxShellList1->Items()->Count(); ++i)
                    Listed->push_back(w->SxShellList1->Items()->Item(i)->Caption());
            w->SetModalResult(mrCancel);
        });
    }
    // A modal window of class T, when it is the active form.
    template <class T> T *ActiveAs() { return dynamic_cast<T *>(Screen->ActiveForm()); }

    // Closes the information window that a first start shows over the main window.
    void CloseInformationWindow() {
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i)->ClassName() == "TwinStupid") {
                Screen->Forms(i)->Close();
                break;
            }
        Display.ProcessMessages();
    }

  public:
    void Click(TControl *Control) {
        Display.ClickControl(Control);
        Display.ProcessMessages();
    }

  protected:
    THeadlessDisplay Display;
    AnsiString Root;
    AnsiString StartTitle;
    std::optional<testsupport::TScopedEnv> Runtime;
    AnsiString SavePath;
    AnsiString OpenPath;
    int SaveDialogs = 0;
    TwMain *Main = nullptr;
};

// Takes a named colour ("Navy", "Silver") in a colour edit as the user does: a click on the swatch
// drops the picker down, a click on the colour's cell chooses it.
inline void PickNamedColour(THeadlessDisplay &Display, TSxColorEdit *Edit, const AnsiString &Name) {
    TColor wanted = clNone;
    ASSERT_TRUE(IdentToColor("cl" + Name, wanted)) << Name;
    int cell = -1;
    for (int i = 0; i < TSxColorPicker::NamedColorCount && cell < 0; ++i)
        if (TSxColorPicker::TableColor(i) == wanted)
            cell = i;
    ASSERT_GE(cell, 0) << Name << " is no cell of the picker";
    bool picked = false;
    Display.Enqueue([&Display, Edit, cell, &picked] {
        TSxColorPicker *p = Edit->Picker();
        ASSERT_NE(p, nullptr);
        const TRect r = p->GetCellRect(cell);
        Display.Click(p->Parent()->ClientToScreen({p->Left() + (r.Left + r.Right) / 2, p->Top() + (r.Top + r.Bottom) / 2}));
        picked = true;
    });
    Display.Click(Edit->ClientToScreen({4, Edit->ClientHeight() / 2}));
    Display.ProcessMessages();
    EXPECT_TRUE(picked) << Name;
}
