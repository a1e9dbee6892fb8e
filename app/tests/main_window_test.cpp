// The main window: its layout at start, the editors wired both ways to the document, and the
// save question on New, Open, close and Exit.
#include "main_window_fixture.h"

#include "app/document/document_settings.h"
#include "app/document/flash_widgets.h"
#include "app/windows/html_window.h"
#include "app/windows/preview_window.h"
#include "app/windows/upload_window.h"
#include "app/windows/scan_window.h"
#include "app/windows/sites_window.h"
#include "app/windows/tool_icons.h"
#include "controls/sx_background.h"
#include "controls/sx_buttons.h"
#include "controls/sx_combos.h"
#include "controls/sx_edits.h"
#include "controls/sx_pages.h"
#include "controls/sx_toolbar.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/stdctrls/actions.h"
#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/menus.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/web/web_browser.h"

// The caption names the project and marks unsaved changes; it follows at the next idle moment.
TEST_F(MainWindowTest, TitleShowsTheProjectAndItsUnsavedChanges) {
    auto idle = [this] {
        Display.ProcessMessages();
        Display.Enqueue([] {});
        Application->HandleMessage();
    };
    idle();
    EXPECT_EQ(Main->Caption(), ProgramTitle);
    CurrentDocument->SetFillColor(clRed);
    idle();
    EXPECT_EQ(Main->Caption(), AnsiString("Untitled* - ") + ProgramTitle);
    CurrentDocument->SetProjectName("shop");
    CurrentDocument->ClearModified();
    idle();
    EXPECT_EQ(Main->Caption(), AnsiString("shop - ") + ProgramTitle);
    CurrentDocument->SetFillColor(clBlue);
    idle();
    EXPECT_EQ(Main->Caption(), AnsiString("shop* - ") + ProgramTitle);
    EXPECT_EQ(Application->Title(), ProgramTitle) << "the application keeps its own title";
}

// A run ended by a signal leaves its changes in a recovery copy. The next start offers it once its
// first document has settled; Yes opens it with its changes still to save (the copy is gone, so
// they live only there), and an untitled project stays untitled.
TEST_F(MainWindowTest, ARecoveredProjectOpensWithItsChangesStillToSave) {
    CloseInformationWindow();
    CurrentDocument->SetResultsPerPage(30);
    CurrentDocument->SetWidth(600);
    CurrentDocument->PageDatabase()->AddOrUpdatePage(u"Kept", u"http://site.test/kept.html", "kept text", u"", u"",
                                                     u"", u"", 1, -1);
    ASSERT_TRUE(CurrentDocument->SaveRecoveryCopy(UserDataFolder(), RecoveryListFile()));
    Application->DestroyComponents();
    Application->SetMainForm(nullptr);
    CurrentDocument = nullptr;

    AnsiString question;
    Answer("Yes", &question);
    Start();
    CloseInformationWindow();
    EXPECT_NE(question.find("an untitled project had unsaved changes"), AnsiString::npos) << question;
    ASSERT_NE(CurrentDocument, nullptr);
    EXPECT_EQ(CurrentDocument->ResultsPerPage(), 30);
    EXPECT_EQ(CurrentDocument->Width(), 600);
    EXPECT_EQ(CurrentDocument->Left(), std::max(0, (Main->moviePanel->ClientWidth() - 600) / 2))
        << "placed for its own width, as an opened project is";
    EXPECT_EQ(CurrentDocument->PageDatabase()->PageCount(), 1);
    EXPECT_TRUE(CurrentDocument->AnyModified()) << "closing would drop the recovered changes unasked";
    EXPECT_EQ(CurrentDocument->ProjectName(), "");
    Display.Enqueue([] {});
    Application->HandleMessage();
    EXPECT_EQ(Main->Caption(), AnsiString("Untitled* - ") + ProgramTitle);
    EXPECT_FALSE(FileExists(RecoveryListFile()));
}

TEST_F(MainWindowTest, HelpWithoutAHelpFileSaysThereIsNone) {
    ASSERT_FALSE(FileExists(ProgramFolder + "Farrowdex.chm"));
    AnsiString text;
    Answer("OK", &text);
    Main->actionHelp->Execute();
    Display.ProcessMessages();
    EXPECT_NE(text.find("No help file is installed"), AnsiString::npos) << text;
    EXPECT_EQ(text.find("Farrowdex.chm"), AnsiString::npos) << "it names a file that is not there";
}

TEST_F(MainWindowTest, StartsAtItsDesignedSizeWithAnEmptyDocumentInTheMiddle) {
    EXPECT_EQ(Main->Width(), 722);
    EXPECT_EQ(Main->Height(), 600);
    EXPECT_EQ(Main->Caption(), ProgramTitle);
    ASSERT_NE(CurrentDocument, nullptr);
    EXPECT_EQ(CurrentDocument->Parent(), Main->moviePanel);
    EXPECT_FALSE(CurrentDocument->AnyModified());
    const int expectLeft = std::max(0, (Main->moviePanel->ClientWidth() - CurrentDocument->Width()) / 2);
    const int expectTop = std::max(0, (Main->moviePanel->ClientHeight() - CurrentDocument->Height()) / 2);
    EXPECT_EQ(CurrentDocument->Left(), expectLeft);
    EXPECT_EQ(CurrentDocument->Top(), expectTop);
    EXPECT_EQ(Main->TabSheet2->Caption(), "Settings");
    EXPECT_EQ(Main->mainPanel->Parent(), Main->TabSheet2);
    EXPECT_TRUE(Main->mainPanel->Visible());
    // The new document selects its button, so the button's panel shows below the document's.
    EXPECT_TRUE(Main->buttonPanel->Visible());
    EXPECT_FALSE(Main->tfPanel->Visible());
    EXPECT_EQ(Main->buttonPanel->Top(), 5 + Main->mainPanel->Height() + 4);
    EXPECT_EQ(Main->SxToolbar3->ControlCount(), 9);
    Display.SaveSnapshot(Main->Handle(), TEST_BINARY_DIR "/main_window.png");
}

// The property pages stand on a gradient, silver at the top to cream at the bottom, around the panels.
TEST_F(MainWindowTest, PropertyPagesStandOnAGradient) {
    TSxBackground *ground = nullptr;
    for (int i = 0; i < Main->TabSheet2->ControlCount(); ++i)
        if (auto *b = dynamic_cast<TSxBackground *>(Main->TabSheet2->Controls(i)))
            ground = b;
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->Align(), alClient);
    Display.ProcessMessages();
    TSurface shot = Display.Snapshot(Main->TabSheet2->Handle());
    TRect window;
    GetWindowRect(Main->TabSheet2->Handle(), window);
    const TPoint client = Main->TabSheet2->ClientToScreen({0, 0});
    auto at = [&](int X, int Y) { return PixelToRGB(shot.Pixel(client.x - window.Left + X, client.y - window.Top + Y)); };
    const int x = Main->TabSheet2->ClientWidth() - 2; // right of the panels
    // Each end within a band's step of its colour.
    auto near = [](TColorRef A, TColor B) {
        const TColorRef b = ColorToRGB(B);
        return std::abs(int(GetRValue(A)) - int(GetRValue(b))) <= 4 &&
               std::abs(int(GetGValue(A)) - int(GetGValue(b))) <= 4 && std::abs(int(GetBValue(A)) - int(GetBValue(b))) <= 4;
    };
    EXPECT_TRUE(near(at(x, 0), clSilver)) << std::hex << at(x, 0);
    const TColorRef bottom = at(x, Main->TabSheet2->ClientHeight() - 1);
    EXPECT_TRUE(near(bottom, clCream)) << std::hex << bottom;
    const int belowPanels = Main->buttonPanel->Top() + Main->buttonPanel->Height() + 4;
    ASSERT_LT(belowPanels, Main->TabSheet2->ClientHeight());
    EXPECT_NE(at(10, belowPanels), ColorToRGB(clBtnFace)) << "the gradient shows below the panels";
}

namespace {

// Typing into an edit as the user does: focus, select everything, type.
void TypeInto(THeadlessDisplay &Display, TCustomEdit *Edit, const AnsiString &Text) {
    Edit->SetFocus();
    Display.ProcessMessages();
    Edit->SelectAll();
    Display.Type(Text);
    Display.ProcessMessages();
}

void TakeColor(THeadlessDisplay &Display, TSxColorEdit *Edit, const AnsiString &Name) {
    PickNamedColour(Display, Edit, Name);
}

void PressOn(THeadlessDisplay &Display, TWinControl *Control, int Key, int Times = 1) {
    Control->SetFocus();
    Display.ProcessMessages();
    for (int i = 0; i < Times; ++i)
        Display.PressKey(Key);
    Display.ProcessMessages();
}

struct EditorCase {
    const char *Name;
    std::function<void(MainWindowTest &, TwMain *, THeadlessDisplay &)> Edit;
    std::function<void(TwMain *, FflashMovie *)> Check;
};

} // namespace

class MainWindowEditorsTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        CloseInformationWindow();
    }
};

TEST_F(MainWindowEditorsTest, EachEditorWritesItsValueIntoTheDocument) {
    const EditorCase cases[] = {
        {"width", [](MainWindowTest &, TwMain *M, THeadlessDisplay &D) { TypeInto(D, M->SxSpinEdit4, "300"); },
         [](TwMain *M, FflashMovie *Doc) {
             EXPECT_EQ(Doc->Width(), 300);
             EXPECT_EQ(Doc->Left(), std::max(0, (M->moviePanel->ClientWidth() - 300) / 2)) << "kept in the middle";
         }},
        {"height", [](MainWindowTest &, TwMain *M, THeadlessDisplay &D) { TypeInto(D, M->SxSpinEdit5, "64"); },
         [](TwMain *, FflashMovie *Doc) { EXPECT_EQ(Doc->Height(), 64); }},
        {"gradient style shows the gradient colours",
         [](MainWindowTest &, TwMain *M, THeadlessDisplay &D) { PressOn(D, M->ComboBox2, VK_DOWN); },
         [](TwMain *M, FflashMovie *Doc) {
             EXPECT_TRUE(Doc->GradientFill());
             EXPECT_FALSE(Doc->SolidFill());
             EXPECT_TRUE(M->Panel6->Visible());
             EXPECT_FALSE(M->Panel5->Visible());
         }},
        {"image style shows the image picker",
         [](MainWindowTest &, TwMain *M, THeadlessDisplay &D) { PressOn(D, M->ComboBox2, VK_END); },
         [](TwMain *M, FflashMovie *Doc) {
             EXPECT_TRUE(Doc->ImageFill());
             EXPECT_TRUE(M->imgPanel->Visible());
         }},
        {"solid colour",
         [](MainWindowTest &, TwMain *M, THeadlessDisplay &D) { TakeColor(D, M->SxColorEdit10, "Yellow"); },
         [](TwMain *, FflashMovie *Doc) { EXPECT_EQ(Doc->FillColor(), clYellow); }},
        {"second gradient colour",
         [](MainWindowTest &, TwMain *M, THeadlessDisplay &D) {
             PressOn(D, M->ComboBox2, VK_DOWN);
             TakeColor(D, M->SxColorEdit12, "Navy");
         },
         [](TwMain *, FflashMovie *Doc) { EXPECT_EQ(Doc->GradientColor(), clNavy); }},
        {"no border", [](MainWindowTest &T, TwMain *M, THeadlessDisplay &) { T.Click(M->SxCheckBox2); },
         [](TwMain *, FflashMovie *Doc) { EXPECT_FALSE(Doc->ShowBorder()); }},
        {"dashed border", [](MainWindowTest &T, TwMain *M, THeadlessDisplay &) { T.Click(M->SxCheckBox3); },
         [](TwMain *, FflashMovie *Doc) { EXPECT_FALSE(Doc->BorderSolid()); }},
        {"border colour",
         [](MainWindowTest &, TwMain *M, THeadlessDisplay &D) { TakeColor(D, M->SxColorEdit8, "Red"); },
         [](TwMain *, FflashMovie *Doc) { EXPECT_EQ(Doc->BorderColor(), clRed); }},
        {"button label", [](MainWindowTest &, TwMain *M, THeadlessDisplay &D) { TypeInto(D, M->SxEdit1, "Find it"); },
         [](TwMain *, FflashMovie *Doc) { EXPECT_EQ(Doc->Button()->Text(), "Find it"); }},
        {"button font size: 12 down seven entries is 24",
         [](MainWindowTest &, TwMain *M, THeadlessDisplay &D) { PressOn(D, M->SxComboBox5, VK_DOWN, 7); },
         [](TwMain *M, FflashMovie *Doc) {
             EXPECT_EQ(M->SxComboBox5->Text(), "24");
             EXPECT_EQ(Doc->Button()->FontSize(), 24);
         }},
        {"button style bold and italic",
         [](MainWindowTest &, TwMain *M, THeadlessDisplay &D) { PressOn(D, M->SxComboBox6, VK_END); },
         [](TwMain *, FflashMovie *Doc) {
             EXPECT_EQ(Doc->Button()->FontWeight(), "bold");
             EXPECT_EQ(Doc->Button()->FontStyle(), "italic");
         }},
        {"button font face",
         [](MainWindowTest &, TwMain *M, THeadlessDisplay &D) { PressOn(D, M->SxFontComboBox3, VK_END); },
         [](TwMain *M, FflashMovie *Doc) {
             const TStrings *faces = M->SxFontComboBox3->Items();
             EXPECT_EQ(Doc->Button()->FontName(), faces->Strings(faces->Count() - 1));
         }},
        {"button font colour",
         [](MainWindowTest &, TwMain *M, THeadlessDisplay &D) { TakeColor(D, M->SxColorEdit6, "Green"); },
         [](TwMain *, FflashMovie *Doc) { EXPECT_EQ(Doc->Button()->FontColor(), clGreen); }},
    };
    for (const EditorCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Main->NewDocument(nullptr);
        FflashMovie *doc = CurrentDocument;
        ASSERT_NE(doc, nullptr);
        c.Edit(*this, Main, Display);
        c.Check(Main, doc);
        EXPECT_TRUE(doc->AnyModified());
        // Leave the next case a clean start without a save question.
        doc->ClearModified();
    }
}

TEST_F(MainWindowEditorsTest, TextFieldEditorsActOnTheSearchBoxOnly) {
    FflashMovie *doc = CurrentDocument;
    Click(doc->TextField());
    ASSERT_EQ(doc->SelectedWidget(), doc->TextField());
    EXPECT_TRUE(Main->tfPanel->Visible());
    EXPECT_FALSE(Main->buttonPanel->Visible());
    TakeColor(Display, Main->SxColorEdit4, "Blue");
    TakeColor(Display, Main->SxColorEdit5, "Silver");
    PressOn(Display, Main->SxComboBox4j, VK_DOWN);
    EXPECT_EQ(doc->TextField()->FontColor(), clBlue);
    EXPECT_EQ(doc->TextField()->BackColor(), clSilver);
    EXPECT_EQ(doc->TextField()->FontWeight(), "bold");
    EXPECT_EQ(doc->TextField()->FontStyle(), "normal");
    EXPECT_EQ(doc->Button()->FontColor(), clBlack) << "the button is left alone";
    // Back to the button: its panel shows its own values.
    Click(doc->Button());
    EXPECT_TRUE(Main->buttonPanel->Visible());
    EXPECT_EQ(Main->SxColorEdit6->SelectedColor(), clBlack);
}

// A number typed past an editor's limit is taken as the limit while it is typed (the editor shows
// the limit once left): the widget is never drawn at a size no picture can have, which ended in an
// error box.
TEST_F(MainWindowEditorsTest, ANumberTypedPastItsLimitIsTakenAsTheLimit) {
    std::vector<AnsiString> errors;
    Application->OnException = [&](TObject *, const Exception &E) { errors.push_back(E.Message()); };
    FflashMovie *doc = CurrentDocument;
    TypeInto(Display, Main->SxSpinEdit4, "99999");
    EXPECT_EQ(doc->Width(), 1000);
    EXPECT_EQ(Main->SxSpinEdit4->Text(), "99999") << "what is typed stays as typed";
    TypeInto(Display, Main->SxSpinEdit5, "999999");
    EXPECT_EQ(doc->Height(), 5000);
    EXPECT_EQ(errors, std::vector<AnsiString>{});
    // Leaving the box shows the limit it took.
    Main->SxSpinEdit4->SetFocus();
    Display.ProcessMessages();
    EXPECT_EQ(Main->SxSpinEdit4->Text(), "1000");
    EXPECT_EQ(doc->Width(), 1000);
    Application->OnException = nullptr;
}

TEST_F(MainWindowEditorsTest, FillingTheEditorsWritesNothingBack) {
    FflashMovie *doc = CurrentDocument;
    doc->SetWidth(1200);
    doc->ClearModified();
    doc->LoadEditors();
    EXPECT_EQ(Main->SxSpinEdit4->Value(), 1000) << "the editor stops at its maximum";
    EXPECT_EQ(doc->Width(), 1200) << "while the document keeps its own width";
    EXPECT_FALSE(doc->AnyModified());
}

// --- the save question ---------------------------------------------------------------------------

struct QuestionCase {
    const char *Name;
    const char *Answer;
    bool ChooseFile; // the save dialog picks a file (else it is cancelled)
    bool Replaced;   // New went on with a fresh document
};

TEST_F(MainWindowTest, NewOnAModifiedDocumentAsksFirst) {
    const QuestionCase cases[] = {
        {"Cancel keeps everything", "Cancel", false, false},
        {"No drops the changes", "No", false, true},
        {"Yes with a cancelled save dialog counts as Cancel", "Yes", false, false},
        {"Yes with a file saves, then goes on", "Yes", true, true},
    };
    int width = 300;
    for (const QuestionCase &c : cases) {
        SCOPED_TRACE(c.Name);
        FflashMovie *doc = CurrentDocument;
        TControlGuard old(doc);
        doc->SetWidth(++width);
        SavePath = c.ChooseFile ? Root + "project/asked.xml" : AnsiString();
        AnsiString question;
        Answer(c.Answer, &question);
        if (AnsiString(c.Answer) == "Yes")
            Answer("No"); // the scan question before the save dialog
        Main->NewDocument(nullptr);
        Display.ProcessMessages();
        EXPECT_EQ(question, "Save changes to your file?");
        EXPECT_EQ(!old.Alive(), c.Replaced);
        if (!c.Replaced) {
            EXPECT_TRUE(CurrentDocument->AnyModified());
            EXPECT_EQ(CurrentDocument->Width(), width);
        } else {
            EXPECT_FALSE(CurrentDocument->AnyModified());
            EXPECT_EQ(CurrentDocument->Width(), 235);
        }
        EXPECT_EQ(FileExists(Root + "project/asked.xml"), c.ChooseFile);
        EXPECT_EQ(Display.PendingSteps(), 0u);
        CurrentDocument->ClearModified();
    }
}

TEST_F(MainWindowTest, ClosingWithChangesAsksAndCancelKeepsTheWindowOpen) {
    CurrentDocument->SetShowBorder(false);
    AnsiString question;
    Answer("Cancel", &question);
    Main->Close();
    Display.ProcessMessages();
    EXPECT_EQ(question, "Save changes to your file?");
    EXPECT_TRUE(Main->Visible());
    ASSERT_NE(CurrentDocument, nullptr);
    // Exit from the menu asks the same question.
    question.clear();
    Answer("Cancel", &question);
    Main->actionExit->Execute();
    Display.ProcessMessages();
    EXPECT_EQ(question, "Save changes to your file?");
    EXPECT_TRUE(Main->Visible());
    EXPECT_FALSE(Application->Terminated());
    // No closes it and ends the program.
    Answer("No");
    Main->Close();
    Display.ProcessMessages();
    EXPECT_FALSE(Main->Visible());
    EXPECT_EQ(CurrentDocument, nullptr);
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(MainWindowTest, ClosingAnUnchangedDocumentAsksNothing) {
    Main->Close();
    Display.ProcessMessages();
    EXPECT_FALSE(Main->Visible());
    EXPECT_EQ(Display.PendingSteps(), 0u);
}

TEST_F(MainWindowTest, BuildSearchOpensTheScanWindowWithTheSiteAddress) {
    CloseInformationWindow();
    AnsiString shown, address;
    Display.Enqueue([&] {
        TCustomForm *f = Screen->ActiveForm();
        ASSERT_NE(f, nullptr);
        shown = f->ClassName();
        address = static_cast<TControl *>(f->FindComponent("SxEdit1"))->Caption();
        f->SetModalResult(mrCancel);
    });
    Main->actionSpider->Execute();
    Display.ProcessMessages();
    EXPECT_EQ(shown, "TwinSpider");
    EXPECT_EQ(address, "http://") << "a new document has no site address yet";
}

TEST_F(MainWindowTest, PreviewWindowIsSizedToTheWidgetAndReused) {
    CloseInformationWindow();
    WriteFile(Root + "opener.sh", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(Root + "opener.sh", std::filesystem::perms::owner_all);
    setenv("FARROWDEX_OPENER", (Root + "opener.sh").c_str(), 1);
    // Wide enough that neither the window's least width (400) nor the room its lines of text
    // need (the page's path) steps in.
    CurrentDocument->SetBounds(CurrentDocument->Left(), CurrentDocument->Top(), 800, 40);
    Main->actionPreview->Execute();
    TpreviewWindow *first = previewWindow;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Caption(), "Preview");
    EXPECT_EQ(first->ClientWidth(), 900);
    EXPECT_EQ(first->ClientHeight(), 345);
    EXPECT_EQ(first->WebBrowser1->LocationURL(), Utf8ToWide(TempFolder + "temp.html"));
    EXPECT_EQ(first->WebBrowser1->LastResult(), sorOpened);
    Display.ProcessMessages();
    Display.SaveSnapshot(first->Handle(), AnsiString(TEST_BINARY_DIR) + "/document_preview.png");

    // "Open Again" hands the page over once more.
    TRect b = first->WebBrowser1->OpenAgainRect();
    Display.Click(first->WebBrowser1->ClientToScreen({b.Left + 5, b.Top + 5}));
    Display.ProcessMessages();
    EXPECT_EQ(first->WebBrowser1->NavigateCount(), 2);

    Main->actionPreview->Execute();
    EXPECT_EQ(previewWindow, first);
    EXPECT_EQ(first->WebBrowser1->NavigateCount(), 3);

    // A widget larger than the screen previews in a window that stays on it, whether the window
    // opens for it or is open already.
    CurrentDocument->SetBounds(CurrentDocument->Left(), CurrentDocument->Top(), 3000, 2000);
    const TRect work = Screen->WorkAreaRect();
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "window open" : "window closed");
        if (!open)
            first->Close();
        Main->actionPreview->Execute();
        Display.ProcessMessages();
        EXPECT_TRUE(first->Visible());
        EXPECT_GE(first->Left(), work.Left);
        EXPECT_GE(first->Top(), work.Top);
        EXPECT_LE(first->Left() + first->Width(), work.Right);
        EXPECT_LE(first->Top() + first->Height(), work.Bottom);
    }
    unsetenv("FARROWDEX_OPENER");
}

// With no program to open the page, the window says so in full: it grows to the message.
TEST_F(MainWindowTest, PreviewWindowMakesRoomForWhatItSays) {
    CloseInformationWindow();
    setenv("FARROWDEX_OPENER", (Root + "no-such-opener").c_str(), 1);
    Main->actionPreview->Execute();
    unsetenv("FARROWDEX_OPENER");
    ASSERT_NE(previewWindow, nullptr);
    TWebBrowser *browser = previewWindow->WebBrowser1;
    EXPECT_EQ(browser->LastResult(), sorNoOpener);
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->Font()->SetName("DejaVu Sans");
    measure.Canvas()->Font()->SetSize(9);
    const int status = measure.Canvas()->TextWidth(browser->StatusText());
    EXPECT_GT(status, 400 - 24) << "the message no longer needs more than the least width";
    EXPECT_GE(browser->ClientWidth(), status + 12) << browser->StatusText();
    Display.ProcessMessages();
    Display.SaveSnapshot(previewWindow->Handle(), AnsiString(TEST_BINARY_DIR) + "/preview_without_opener.png");
}

TEST_F(MainWindowTest, EachDocumentGetsAScanWindowOfItsOwn) {
    CloseInformationWindow();
    auto cancelScan = [this](TwinSpider **Seen) {
        Display.Enqueue([this, Seen] {
            *Seen = ActiveAs<TwinSpider>();
            ASSERT_NE(*Seen, nullptr);
            (*Seen)->SetModalResult(mrCancel);
        });
    };
    TwinSpider *first = nullptr, *second = nullptr;
    cancelScan(&first);
    Main->actionSpider->Execute();
    Display.ProcessMessages();
    ASSERT_EQ(winSpider, first);
    // The user's New opens the scan window of the new document.
    cancelScan(&second);
    Main->actionNew->Execute();
    Display.ProcessMessages();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Document(), CurrentDocument);
    // The first went with its document (the new one may even sit at its address).
    int scanWindows = 0;
    for (int i = 0; i < Screen->FormCount(); ++i)
        scanWindows += Screen->Forms(i)->ClassName() == "TwinSpider";
    EXPECT_EQ(scanWindows, 1);
    EXPECT_EQ(Display.PendingSteps(), 0u);
}

// The scan window opens centred over the main window wherever that stands, not at a corner.
TEST_F(MainWindowTest, TheScanWindowOpensCentredOverTheMainWindow) {
    CloseInformationWindow();
    for (TPoint at : {TPoint{0, 0}, TPoint{280, 150}}) {
        Main->SetBounds(at.x, at.y, Main->Width(), Main->Height());
        Display.ProcessMessages();
        TRect scan;
        Display.Enqueue([&] {
            auto *w = ActiveAs<TwinSpider>();
            ASSERT_NE(w, nullptr);
            scan = w->BoundsRect();
            w->SetModalResult(mrCancel);
        });
        Main->actionSpider->Execute();
        Display.ProcessMessages();
        const TRect main = Main->BoundsRect();
        EXPECT_LE(std::abs((scan.Left + scan.Right) - (main.Left + main.Right)), 1) << at.x;
        EXPECT_LE(std::abs((scan.Top + scan.Bottom) - (main.Top + main.Bottom)), 1) << at.y;
    }
}

// Made as small as the desktop lets them, the upload, preview and code windows still show every
// control whole inside its parent.
TEST_F(MainWindowTest, SizableWindowsKeepEveryControlInViewAtTheirSmallestSize) {
    CloseInformationWindow();
    std::function<void(TWinControl *, std::vector<AnsiString> &)> outside = [&](TWinControl *Parent,
                                                                               std::vector<AnsiString> &Out) {
        const TRect area = Parent->ClientRect();
        for (int i = 0; i < Parent->ControlCount(); ++i) {
            TControl *c = Parent->Controls(i);
            if (!c->Visible())
                continue;
            const TRect r = c->BoundsRect();
            if (r.Width() <= 0 || r.Height() <= 0 || r.Left < 0 || r.Top < 0 || r.Right > area.Right ||
                r.Bottom > area.Bottom)
                Out.push_back(c->Name());
            if (auto *w = dynamic_cast<TWinControl *>(c))
                outside(w, Out);
        }
    };
    std::vector<TForm *> windows{CreateForm<TwinFTP>(Application), new TpreviewWindow(Application),
                                 CreateForm<ThtmlWindow>(Application)};
    for (TForm *w : windows) {
        SCOPED_TRACE(w->ClassName());
        w->Show();
        Display.ProcessMessages();
        EXPECT_GT(w->Constraints()->MinWidth(), 0);
        EXPECT_GT(w->Constraints()->MinHeight(), 0);
        w->SetBounds(w->Left(), w->Top(), 100, 80);
        Display.ProcessMessages();
        EXPECT_EQ(w->Width(), w->Constraints()->MinWidth());
        EXPECT_EQ(w->Height(), w->Constraints()->MinHeight());
        std::vector<AnsiString> cut;
        outside(w, cut);
        EXPECT_EQ(cut, std::vector<AnsiString>{});
        Display.SaveSnapshot(w->Handle(), TEST_BINARY_DIR "/smallest_" + w->ClassName() + ".png");
        w->Close();
        Display.ProcessMessages();
    }
}

TEST_F(MainWindowTest, UploadSavesFirstThenOpensTheSitesWindowWithTheFiles) {
    CloseInformationWindow();
    // Cancelling the save leaves no sites window.
    Answer("No"); // no scan now
    Main->actionPublish->Execute();
    Display.ProcessMessages();
    EXPECT_EQ(winServers, nullptr);
    // Saved, the project's files go to the sites window.
    SavePath = Root + "project/upload.xml";
    Answer("No");
    CloseFilesToUpload();
    // With no site profile yet, the sites window starts the profile wizard: not now.
    AnsiString wizard;
    CancelActiveWindow(&wizard);
    Main->actionPublish->Execute();
    Display.ProcessMessages();
    EXPECT_EQ(wizard, "TwinServerWizard");
    ASSERT_NE(winServers, nullptr);
    EXPECT_TRUE(winServers->Visible());
    ASSERT_NE(PendingUploads, nullptr);
    EXPECT_NE(PendingUploads->IndexOf("upload.swf"), -1);
    EXPECT_NE(PendingUploads->IndexOf("upload.php"), -1);
    EXPECT_EQ(Display.PendingSteps(), 0u);
}

TEST_F(MainWindowTest, AdvancedDropsDownItsMenuWithGetCode) {
    CloseInformationWindow();
    Click(Main->btnAdvanced);
    ASSERT_TRUE(stdctrls::MenuTracking());
    ASSERT_NE(stdctrls::MenuWindow(), nullptr);
    AnsiString text;
    Answer("No"); // no scan before the save, and no file chosen
    Answer("OK", &text);
    TRect item = stdctrls::MenuItemRect(0);
    Display.Click({item.Left + 5, item.Top + item.Height() / 2});
    Display.ProcessMessages();
    EXPECT_FALSE(stdctrls::MenuTracking());
    EXPECT_EQ(text, "You must save your flash to see the HTML!");
}

struct ShortcutCase {
    const char *Name;
    int Key;
    const char *Expect; // the class of the modal window, or a piece of the message shown
};

TEST_F(MainWindowTest, ShortcutsReachTheirCommands) {
    CloseInformationWindow();
    const ShortcutCase cases[] = {
        {"Ctrl+H results page", 'H', "TwinSearchPageSettings"},
        {"Ctrl+B build search", 'B', "TwinSpider"},
    };
    for (const ShortcutCase &c : cases) {
        SCOPED_TRACE(c.Name);
        AnsiString seen;
        Display.Enqueue([&] {
            TCustomForm *f = Screen->ActiveForm();
            ASSERT_NE(f, nullptr);
            auto *message = dynamic_cast<TControl *>(f->FindComponent("Message"));
            seen = message ? message->Caption() : f->ClassName();
            f->SetModalResult(mrCancel);
        });
        Main->SxSpinEdit4->SetFocus();
        Display.ProcessMessages();
        Display.PressKey(c.Key, {ssCtrl});
        Display.ProcessMessages();
        EXPECT_NE(seen.find(c.Expect), AnsiString::npos) << seen;
    }
}

TEST_F(MainWindowTest, ToolBarCaptionsFitAndTheirAcceleratorsRun) {
    CloseInformationWindow();
    ASSERT_EQ(Main->SxToolbar3->ControlCount(), 9);
    for (int i = 0; i < Main->SxToolbar3->ControlCount(); ++i) {
        auto *b = dynamic_cast<TSxToolButton *>(Main->SxToolbar3->Controls(i));
        ASSERT_NE(b, nullptr);
        TCanvas probe;
        probe.SetFont(b->Font());
        TRect r{0, 0, 1, 0};
        probe.DrawText(b->Caption(), r, DT_CALCRECT | DT_SINGLELINE);
        const int room = b->Width() - 4 - (b->ToolStyle() == tsDropDown ? TSxToolButton::DropDownPartWidth : 0);
        EXPECT_LE(r.Width(), room) << b->Caption().c_str();
        EXPECT_EQ(b->Height(), 60) << b->Caption().c_str();
    }
    // Alt+B builds the search (the scan window opens), Alt+U uploads.
    AnsiString seen;
    Display.Enqueue([&] {
        TCustomForm *f = Screen->ActiveForm();
        ASSERT_NE(f, nullptr);
        seen = f->ClassName();
        f->SetModalResult(mrCancel);
    });
    Main->SxSpinEdit4->SetFocus();
    Display.ProcessMessages();
    Display.PressKey('B', {ssAlt});
    Display.ProcessMessages();
    EXPECT_EQ(seen, "TwinSpider");
    int uploads = 0;
    Main->actionPublish->OnExecute = [&](TObject *) { ++uploads; };
    Display.PressKey('U', {ssAlt});
    Display.ProcessMessages();
    EXPECT_EQ(uploads, 1);
}

TEST_F(MainWindowTest, ToolBarPicturesAreDrawnOnePerCommand) {
    // Also writes them out: app/icons/ holds these files.
    std::vector<std::vector<uint32_t>> seen;
    for (int i = 0; i < ToolIconCount; ++i) {
        TBitmap bmp(48, 48, pfDevice);
        DrawToolIcon(bmp.Canvas(), TToolIcon(i), 48);
        TSurface out(48, 48);
        int inked = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const TColorRef c = ColorToRGB(bmp.Canvas()->Pixels(x, y));
                const bool clear = c == ColorToRGB(ToolIconMask);
                inked += !clear;
                out.Pixels()[y * 48 + x] = clear ? 0u : (0xFF000000u | RGBToPixel(c));
            }
        EXPECT_GT(inked, 48 * 48 / 5) << "picture " << i << " is drawn";
        for (int x = 0; x < 48; ++x)
            EXPECT_EQ(out.Pixels()[x], 0u) << "picture " << i << ": the top row stays clear";
        for (const auto &other : seen)
            EXPECT_NE(other, std::vector<uint32_t>(out.Pixels(), out.Pixels() + 48 * 48)) << "picture " << i;
        seen.emplace_back(out.Pixels(), out.Pixels() + 48 * 48);
        SaveSurfaceToPng(AnsiString(TEST_BINARY_DIR) + "/tool_icon_" + std::to_string(i) + ".png", out.View(),
                         TPngAlpha::Keep);
    }
    EXPECT_EQ(Main->ToolImages->Count(), ToolIconCount);
}

TEST_F(MainWindowTest, TheDocumentStaysCentredAndNeverAtANegativePlace) {
    struct {
        int Width, Height;
    } const sizes[] = {{100, 30}, {1200, 30}, {200, 2000}, {1500, 1500}};
    for (const auto &s : sizes) {
        SCOPED_TRACE(std::to_string(s.Width) + "x" + std::to_string(s.Height));
        CurrentDocument->SetBounds(0, 0, s.Width, s.Height);
        Main->FormResize(Main);
        const int w = Main->moviePanel->ClientWidth(), h = Main->moviePanel->ClientHeight();
        EXPECT_EQ(CurrentDocument->Left(), std::max(0, (w - s.Width) / 2));
        EXPECT_EQ(CurrentDocument->Top(), std::max(0, (h - s.Height) / 2));
    }
    // Growing the window keeps it in the middle.
    CurrentDocument->SetBounds(0, 0, 235, 40);
    Main->SetBounds(Main->Left(), Main->Top(), 900, 700);
    Display.ProcessMessages();
    EXPECT_EQ(CurrentDocument->Left(), (Main->moviePanel->ClientWidth() - 235) / 2);
    // And it never gets smaller than designed.
    Main->SetBounds(Main->Left(), Main->Top(), 300, 200);
    EXPECT_EQ(Main->Width(), 722);
    EXPECT_EQ(Main->Height(), 600);
    // Back from a large window (as from maximised), where the widget stood further right than the
    // smaller view is wide: the bar that place called for does not shift the middle.
    Main->SetBounds(Main->Left(), Main->Top(), 1280, 1000);
    Display.ProcessMessages();
    Main->SetBounds(Main->Left(), Main->Top(), 722, 600);
    Display.ProcessMessages();
    TScrollBox *box = Main->moviePanel;
    EXPECT_FALSE(GetWindowLongPtr(box->Handle(), GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL));
    EXPECT_EQ(CurrentDocument->Left(), (box->ClientWidth() - 235) / 2);
    EXPECT_EQ(CurrentDocument->Top(), (box->ClientHeight() - 40) / 2);
}

TEST_F(MainWindowTest, AWidgetLargerThanTheViewCanBeScrolledToItsEdges) {
    TScrollBox *box = Main->moviePanel;
    auto bar = [box](DWORD Flag) { return (GetWindowLongPtr(box->Handle(), GWL_STYLE) & Flag) != 0; };
    auto scroll = [&](UINT Msg, int Code) {
        box->Perform(Msg, MAKEWPARAM(Code, 0), 0);
        Display.ProcessMessages();
    };
    TypeInto(Display, Main->SxSpinEdit4, "1000");
    TypeInto(Display, Main->SxSpinEdit5, "700");
    ASSERT_EQ(CurrentDocument->Width(), 1000);
    ASSERT_GT(1000, box->ClientWidth());
    EXPECT_TRUE(bar(WS_HSCROLL));
    EXPECT_TRUE(bar(WS_VSCROLL));
    EXPECT_EQ(CurrentDocument->Left(), 0);
    // The bars are drawn although the widget reaches under them: the up arrow's face and the left
    // arrow's, not the widget's white nor the view's silver.
    {
        TSurface shot = Display.Snapshot(box->Handle());
        TRect window;
        GetWindowRect(box->Handle(), window);
        const TPoint client = box->ClientToScreen({0, 0});
        auto at = [&](int X, int Y) { return PixelToRGB(shot.Pixel(client.x - window.Left + X, client.y - window.Top + Y)); };
        EXPECT_EQ(at(box->ClientWidth() + 3, 3), ColorToRGB(clBtnFace));
        EXPECT_EQ(at(3, box->ClientHeight() + 3), ColorToRGB(clBtnFace));
    }
    // To the far edges: the widget's right and bottom edges meet the view's.
    for (int i = 0; i < 20; ++i) {
        scroll(WM_HSCROLL, SB_PAGEDOWN);
        scroll(WM_VSCROLL, SB_PAGEDOWN);
    }
    EXPECT_EQ(CurrentDocument->Left() + 1000, box->ClientWidth());
    EXPECT_EQ(CurrentDocument->Top() + 700, box->ClientHeight());
    Display.SaveSnapshot(Main->Handle(), TEST_BINARY_DIR "/main_window_scrolled_widget.png");
    // A new width while scrolled: the widget is placed from the left edge again, its right still in reach.
    TypeInto(Display, Main->SxSpinEdit4, "900");
    EXPECT_EQ(CurrentDocument->Left(), 0);
    scroll(WM_HSCROLL, SB_PAGEDOWN);
    scroll(WM_HSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(CurrentDocument->Left() + 900, box->ClientWidth());
    // Small again: no bars, in the middle.
    TypeInto(Display, Main->SxSpinEdit4, "235");
    TypeInto(Display, Main->SxSpinEdit5, "40");
    EXPECT_FALSE(bar(WS_HSCROLL));
    EXPECT_FALSE(bar(WS_VSCROLL));
    EXPECT_EQ(CurrentDocument->Left(), (box->ClientWidth() - 235) / 2);
    EXPECT_EQ(CurrentDocument->Top(), (box->ClientHeight() - 40) / 2);
    // Scrolled, then the window grows past the widget: the bars go and it comes back to the middle.
    TypeInto(Display, Main->SxSpinEdit4, "800");
    scroll(WM_HSCROLL, SB_PAGEDOWN);
    ASSERT_LT(CurrentDocument->Left(), 0);
    Main->SetBounds(Main->Left(), Main->Top(), 1500, 700);
    Display.ProcessMessages();
    EXPECT_FALSE(bar(WS_HSCROLL));
    EXPECT_EQ(CurrentDocument->Left(), (box->ClientWidth() - 800) / 2);
}

TEST_F(MainWindowTest, TheMainWindowKeepsItsDesignedSize) {
    Main->SetBounds(Main->Left(), Main->Top(), 300, 200);
    EXPECT_EQ(Main->Width(), 722);
    EXPECT_EQ(Main->Height(), 600);
}

namespace {

// Each editor a settings table names is on the form, and of the kind the setting needs.
template <class W> void ExpectEditorsOnForm(TwMain *M, const document::TSettingTable<W> &Table) {
    for (const document::TSetting<W> &s : Table.Settings)
        for (const char *name : s.Editors) {
            TComponent *c = M->FindComponent(name);
            ASSERT_NE(c, nullptr) << s.XmlName << " -> " << name;
            bool fits = false;
            switch (s.Kind) {
            case document::TSettingKind::Color:
                fits = dynamic_cast<TSxColorEdit *>(c);
                break;
            case document::TSettingKind::Integer:
                fits = dynamic_cast<TSxSpinEdit *>(c) || dynamic_cast<TSxComboBox *>(c);
                break;
            case document::TSettingKind::Bool:
                fits = dynamic_cast<TSxCheckBox *>(c);
                break;
            case document::TSettingKind::Font:
                fits = dynamic_cast<TSxFontComboBox *>(c);
                break;
            default:
                fits =
                    dynamic_cast<TSxEdit *>(c) && !dynamic_cast<TSxColorEdit *>(c) && !dynamic_cast<TSxSpinEdit *>(c);
            }
            EXPECT_TRUE(fits) << s.XmlName << " -> " << name << " is a " << c->ClassName();
        }
}

} // namespace

TEST_F(MainWindowEditorsTest, FontBoxesHideSymbolFontsAndShowFlatButtons) {
    for (const char *name : {"SxFontComboBox2", "SxFontComboBox3"}) {
        auto *box = dynamic_cast<TSxFontComboBox *>(Main->FindComponent(name));
        ASSERT_NE(box, nullptr) << name;
        EXPECT_TRUE(box->FlatButtons()) << name;
        EXPECT_FALSE(box->ShowSymbolFonts()) << name;
        EXPECT_LT(box->Items()->IndexOf("Wingdings"), 0) << name;
    }
}

TEST_F(MainWindowEditorsTest, EverySettingEditorIsOnTheFormAndFitsItsKind) {
    ExpectEditorsOnForm(Main, document::DocumentSettings());
    ExpectEditorsOnForm(Main, document::PageSettings());
    ExpectEditorsOnForm(Main, document::TextFieldSettings());
    ExpectEditorsOnForm(Main, document::ButtonSettings());
}
