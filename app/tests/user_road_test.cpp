// A user's road through the program on the headless display, by scripted keys and clicks: design
// the widget, set up the results page and the advertising block, save the project, start a new
// one, open the saved one again and find every editor showing what was saved.
#include "main_window_fixture.h"

#include "app/document/flash_widgets.h"
#include "app/windows/search_page_windows.h"
#include "controls/sx_buttons.h"
#include "controls/sx_color_picker.h"
#include "controls/sx_combos.h"
#include "controls/sx_edits.h"
#include "controls/sx_pages.h"
#include "controls/sx_toolbar.h"
#include "platform/ui/stdctrls/actions.h"
#include "platform/ui/stdctrls/range_controls.h"

#include <fstream>
#include <iterator>

class UserRoadTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        CloseInformationWindow();
    }
    void Focus(TWinControl *Control) {
        Control->SetFocus();
        Display.ProcessMessages();
    }
    void TypeInto(TCustomEdit *Edit, const AnsiString &Text) {
        Focus(Edit);
        Edit->SelectAll();
        Display.Type(Text);
        Display.ProcessMessages();
    }
    void TakeColor(TSxColorEdit *Edit, const AnsiString &Name) { PickNamedColour(Display, Edit, Name); }
    // Drops the colour picker down by its button and runs Step inside it.
    void InPicker(TSxColorEdit *Edit, std::function<void(TSxColorPicker *)> Step) {
        Display.Enqueue([Edit, Step] {
            ASSERT_NE(Edit->Picker(), nullptr);
            Step(Edit->Picker());
        });
        Display.Click(Edit->ClientToScreen({Edit->ClientWidth() - 6, Edit->ClientHeight() / 2}));
        Display.ProcessMessages();
    }
    TPoint OnScreen(TSxColorPicker *P, TPoint At) {
        return P->Parent()->ClientToScreen({P->Left() + At.x, P->Top() + At.y});
    }
    void PickCell(TSxColorEdit *Edit, int Index) {
        InPicker(Edit, [&](TSxColorPicker *P) {
            TRect r = P->GetCellRect(Index);
            Display.Click(OnScreen(P, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
        });
    }
    // "More Colors..." and the colour dialog's red, green and blue.
    void PickMoreColors(TSxColorEdit *Edit, const char *Red, const char *Green, const char *Blue) {
        InPicker(Edit, [&](TSxColorPicker *P) {
            Display.Enqueue([&] {
                TCustomForm *dialog = Screen->ActiveForm();
                ASSERT_NE(dialog, nullptr);
                for (auto [name, value] : {std::pair{"RedEdit", Red}, {"GreenEdit", Green}, {"BlueEdit", Blue}})
                    dynamic_cast<TCustomEdit *>(dialog->FindComponent(name))->SetText(value);
                Display.ClickControl(dialog, "OKButton");
            });
            TRect r = P->ClientRect();
            Display.Click(OnScreen(P, {r.Left + 10, r.Bottom - 5}));
        });
    }
    void Keys(TWinControl *Control, int Key, int Times = 1) {
        Focus(Control);
        for (int i = 0; i < Times; ++i)
            Display.PressKey(Key);
        Display.ProcessMessages();
    }
    // The widget's design, chosen in the Settings tab.
    void DesignTheWidget() {
        FflashMovie *doc = CurrentDocument;
        TypeInto(Main->SxSpinEdit4, "300");
        TypeInto(Main->SxSpinEdit5, "50");
        Keys(Main->ComboBox2, VK_DOWN);    // Gradient
        PickCell(Main->SxColorEdit11, 26); // Yellow
        TakeColor(Main->SxColorEdit12, "Navy");
        Click(Main->SxCheckBox3); // dashed
        PickMoreColors(Main->SxColorEdit8, "18", "52", "86");

        Click(doc->TextField());
        TakeColor(Main->SxColorEdit4, "Blue");
        Keys(Main->SxComboBox4j, VK_DOWN, 2); // Italic
        TakeColor(Main->SxColorEdit5, "Silver");
        Keys(Main->SxFontComboBox2, VK_END);
        TextFieldFace = Main->SxFontComboBox2->FontName();

        Click(doc->Button());
        TypeInto(Main->SxEdit1, "Find");
        Keys(Main->SxComboBox5, VK_DOWN, 7); // 24
        Keys(Main->SxComboBox6, VK_END);     // Bold and Italic
        TakeColor(Main->SxColorEdit6, "Green");
    }
    AnsiString TextFieldFace;
};

TEST_F(UserRoadTest, DesignSaveNewAndOpenAgain) {
    DesignTheWidget();
    FflashMovie *doc = CurrentDocument;
    ASSERT_TRUE(doc->AnyModified());
    SavePath = Root + "project/road.xml";

    // The results page: 25 results, German definitions, a header. Its Save saves the project.
    Display.Enqueue([this] {
        auto *w = ActiveAs<TwinSearchPageSettings>();
        ASSERT_NE(w, nullptr);
        w->SxPageControl1->SetActivePageIndex(1);
        Focus(w->TrackBar2);
        Display.PressKey(VK_END);
        for (int i = 0; i < 25; ++i)
            Display.PressKey(VK_LEFT);
        Focus(w->SxComboBox2);
        Display.PressKey(VK_HOME);
        Display.PressKey(VK_DOWN); // Deutsch
        w->SxPageControl1->SetActivePageIndex(2);
        Focus(w->header);
        Display.Type("Search our shop\rAll pages");
        CloseFilesToUpload();
        Display.ClickControl(w->SxButton1);
    });
    Click(static_cast<TControl *>(Main->FindComponent("btnHTMLSettings")));
    EXPECT_TRUE(FileExists(SavePath));

    // The advertising block, on the right.
    Display.Enqueue([this] {
        auto *w = ActiveAs<TwinAdbrite>();
        ASSERT_NE(w, nullptr);
        Display.ClickControl(w->rbVertical);
        Display.ClickControl(w->rbRight);
        Focus(w->Memo1);
        Display.Type("<a href=\"https://ads.example\">Ad</a>");
        Display.ClickControl(w->btnOk);
    });
    Click(Main->btnAdBrite);
    EXPECT_TRUE(doc->AnyModified());

    // Save As: the scan question first (No), then the dialog, then whether to overwrite the set
    // the results-page window wrote a moment ago (Yes).
    AnsiString scanQuestion, overwrite;
    Answer("No", &scanQuestion);
    Answer("Yes", &overwrite);
    CloseFilesToUpload();
    Main->actionSaveAs->Execute();
    Display.ProcessMessages();
    EXPECT_EQ(scanQuestion,
              "You need to scan your website and build a search database. Would you like to do this now?");
    EXPECT_NE(overwrite.find("road.xml"), AnsiString::npos) << overwrite;
    EXPECT_FALSE(doc->AnyModified());
    for (const char *ext : {".xml", ".html", ".txt", ".swf", ".php"})
        EXPECT_TRUE(FileExists(Root + "project/road" + ext)) << ext;
    {
        // The colours picked in the drop-down and in the colour dialog are in the project file.
        std::ifstream in(SavePath);
        std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(xml.find("bkfillclr=\"0xFFFF00\""), std::string::npos) << xml.substr(0, 600);
        EXPECT_NE(xml.find("bkbdrcolor=\"0x123456\""), std::string::npos) << xml.substr(0, 600);
    }

    // New asks about the change made since, and No drops it.
    TypeInto(Main->SxSpinEdit4, "310");
    AnsiString question;
    Answer("No", &question);
    Main->NewDocument(nullptr);
    Display.ProcessMessages();
    EXPECT_EQ(question, "Save changes to your file?");
    ASSERT_NE(CurrentDocument, nullptr);
    EXPECT_EQ(Main->SxSpinEdit4->IntValue(), 235);
    EXPECT_EQ(Main->SxEdit1->Text(), "Search");

    // Open reads it all back into the editors.
    OpenPath = SavePath;
    Main->actionOpen->Execute();
    Display.ProcessMessages();
    doc = CurrentDocument;
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->AnyModified());
    EXPECT_EQ(Main->SxSpinEdit4->IntValue(), 300);
    EXPECT_EQ(Main->SxSpinEdit5->IntValue(), 50);
    EXPECT_EQ(Main->ComboBox2->ItemIndex(), 1);
    EXPECT_TRUE(Main->Panel6->Visible());
    EXPECT_EQ(Main->SxColorEdit11->SelectedColor(), clYellow);
    EXPECT_EQ(Main->SxColorEdit12->SelectedColor(), clNavy);
    EXPECT_TRUE(Main->SxCheckBox3->Checked());
    EXPECT_TRUE(Main->SxCheckBox2->Checked());
    EXPECT_EQ(Main->SxColorEdit8->SelectedColor(), TColor(0x563412));
    Click(doc->Button());
    EXPECT_EQ(Main->SxEdit1->Text(), "Find");
    EXPECT_EQ(Main->SxComboBox5->Text(), "24");
    EXPECT_EQ(Main->SxComboBox6->ItemIndex(), 3);
    EXPECT_EQ(Main->SxColorEdit6->SelectedColor(), clGreen);
    Click(doc->TextField());
    EXPECT_EQ(Main->SxColorEdit4->SelectedColor(), clBlue);
    EXPECT_EQ(Main->SxComboBox4j->ItemIndex(), 2);
    EXPECT_EQ(Main->SxColorEdit5->SelectedColor(), clSilver);
    EXPECT_EQ(Main->SxFontComboBox2->FontName(), TextFieldFace);
    Display.Enqueue([this] {
        auto *w = ActiveAs<TwinSearchPageSettings>();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->TrackBar2->Position(), 25);
        EXPECT_EQ(w->Label7->Caption(), "25");
        EXPECT_EQ(w->SxComboBox2->Text(), "Deutsch");
        EXPECT_EQ(w->header->Text(), "Search our shop\nAll pages");
        Display.ClickControl(w->SxBitBtn1);
    });
    Click(static_cast<TControl *>(Main->FindComponent("btnHTMLSettings")));
    Display.Enqueue([this] {
        auto *w = ActiveAs<TwinAdbrite>();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->rbVertical->Checked());
        EXPECT_TRUE(w->rbRight->Checked());
        EXPECT_EQ(w->Memo1->Text(), "<a href=\"https://ads.example\">Ad</a>");
        Display.ClickControl(w->btnCancel);
    });
    Click(Main->btnAdBrite);
    Display.SaveSnapshot(Main->Handle(), TEST_BINARY_DIR "/user_road_reopened.png");

    // Closing with a change asks, and Cancel keeps the window open.
    TakeColor(Main->SxColorEdit5, "White");
    Answer("Cancel", &question);
    Main->Close();
    Display.ProcessMessages();
    EXPECT_EQ(question, "Save changes to your file?");
    EXPECT_TRUE(Main->Visible());
    EXPECT_EQ(Display.PendingSteps(), 0u);
}

TEST_F(UserRoadTest, AProjectThatCannotBeReadLeavesAFreshDocumentAndAWorkingWindow) {
    WriteFile(Root + "project/broken.xml", "<flash><not closed");
    OpenPath = Root + "project/broken.xml";
    AnsiString error;
    Answer("OK", &error);
    Main->actionOpen->Execute();
    Display.ProcessMessages();
    EXPECT_NE(error.find("cannot be opened"), AnsiString::npos) << error;
    ASSERT_NE(CurrentDocument, nullptr);
    EXPECT_FALSE(UpdatingUI);
    EXPECT_EQ(CurrentDocument->ProjectName(), "");
    // The editors still act on the document.
    TypeInto(Main->SxSpinEdit4, "280");
    EXPECT_EQ(CurrentDocument->Width(), 280);
}

TEST_F(UserRoadTest, ProjectsGoThroughTheFileDialogs) {
    Main->OnChooseSaveFile = nullptr;
    Main->OnChooseProjectFile = nullptr;
    TypeInto(Main->SxSpinEdit4, "333");
    // The suite's open/save window: type the name, press its accept button.
    auto answerFileDialog = [this](const AnsiString &Path, AnsiString *Title) {
        Display.Enqueue([this, Path, Title] {
            TCustomForm *dialog = Screen->ActiveForm();
            ASSERT_NE(dialog, nullptr);
            auto *name = dynamic_cast<TCustomEdit *>(dialog->FindComponent("FileNameEdt"));
            ASSERT_NE(name, nullptr) << "the suite's open/save window is showing";
            *Title = dialog->Caption();
            name->SetText(Path);
            Display.ClickControl(dialog, "OpenBtn");
        });
    };
    AnsiString saveTitle, openTitle;
    Answer("No"); // no scan now
    answerFileDialog(Root + "project/through-dialog", &saveTitle);
    CloseFilesToUpload();
    Main->actionSaveAs->Execute();
    Display.ProcessMessages();
    EXPECT_TRUE(FileExists(Root + "project/through-dialog.xml")) << "the dialog adds the extension";
    EXPECT_EQ(CurrentDocument->ProjectName(), "through-dialog");

    Main->NewDocument(nullptr);
    EXPECT_EQ(CurrentDocument->Width(), 235);
    // A name that names no file is refused in the dialog: the project in the window stays.
    TypeInto(Main->SxSpinEdit4, "280");
    CurrentDocument->ClearModified();
    FflashMovie *before = CurrentDocument;
    AnsiString refusal;
    answerFileDialog(Root + "project/no-such-project.xml", &openTitle);
    Answer("OK", &refusal);
    Display.Enqueue([this] { Display.ClickControl(Screen->ActiveForm(), "CancelBtn"); });
    Main->actionOpen->Execute();
    Display.ProcessMessages();
    EXPECT_NE(refusal.find("File not found"), AnsiString::npos) << refusal;
    EXPECT_EQ(CurrentDocument, before);
    EXPECT_EQ(CurrentDocument->Width(), 280);

    answerFileDialog(Root + "project/through-dialog.xml", &openTitle);
    Main->actionOpen->Execute();
    Display.ProcessMessages();
    EXPECT_EQ(openTitle, "Open File");
    EXPECT_EQ(CurrentDocument->Width(), 333);
    EXPECT_EQ(Main->SxSpinEdit4->IntValue(), 333);
    EXPECT_EQ(Display.PendingSteps(), 0u);
}
