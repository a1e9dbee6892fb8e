// A document on a shown form of the headless display, with a scratch folder and the program's
// template folders, shared by the document tests.
#pragma once

#include "app/document/flash_movie.h"
#include "app/document/output_files.h"
#include "app/document/page_database.h"
#include "platform/core/files.h"
#include "platform/display/headless_display.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

class DocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Application->Initialize();
        Application->SetTitle("Document Tests");
        namespace fs = std::filesystem;
        Root = std::string(TEST_BINARY_DIR) + "/document_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        fs::remove_all(Root);
        for (const char *sub : {"temp", "swf", "php", "project", "media"})
            fs::create_directories(Root + sub);
        TempFolder = Root + "temp/";
        SwfFolder = Root + "swf/";
        PhpFolder = Root + "php/";
        TemplatesFolder = Root + "templates/";
        WriteFile(SwfFolder + MovieTemplateName, "FWS-movie-template");
        WriteFile(PhpFolder + ScriptTemplateName, "<?php // search script ?>");
        Form = new TForm(Application);
        Form->SetBounds(0, 0, 500, 300);
        Doc = new FflashMovie(Form);
        Doc->SetParent(Form);
        CurrentDocument = Doc;
        Form->Show();
        Display.ProcessMessages();
    }
    void TearDown() override {
        CurrentDocument = nullptr;
        Application->DestroyComponents();
        Application->SetMainForm(nullptr);
        UpdatingUI = false;
    }

    static void WriteFile(const AnsiString &Path, const std::string &Bytes) {
        std::ofstream(Path, std::ios::binary) << Bytes;
    }
    static std::string ReadFile(const AnsiString &Path) {
        std::ifstream in(Path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Answers the next message box with the named button and keeps its text.
    void Answer(const AnsiString &Button, AnsiString *Text = nullptr) {
        Display.Enqueue([this, Button, Text] {
            TCustomForm *box = Screen->ActiveForm();
            ASSERT_NE(box, nullptr);
            if (Text)
                *Text = static_cast<TControl *>(box->FindComponent("Message"))->Caption();
            Display.ClickControl(box, Button);
        });
    }
    // Saves through the dialog callback into Folder as Name.xml.
    bool SaveAs(FflashMovie *D, const AnsiString &Folder, const AnsiString &Name) {
        D->OnChooseSaveFile = [=](const AnsiString &, const AnsiString &, AnsiString &Chosen) {
            Chosen = Folder + Name + ".xml";
            return true;
        };
        return D->SaveAndShowFiles();
    }

    THeadlessDisplay Display;
    AnsiString Root;
    TForm *Form = nullptr;
    FflashMovie *Doc = nullptr;
};
