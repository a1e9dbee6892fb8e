// The document and its widgets as data: a new document's defaults, which setters mark what
// modified, the fill switches, resizing, the editors loaded under UpdatingUI, and the upload list.
#include "document_fixture.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Records what the document asks of the main window, and whether UpdatingUI was up meanwhile.
class TRecordingHost : public FflashEditorHost {
  public:
    std::vector<std::string> Calls;
    bool AllUnderUpdatingUI = true;
    void Note(const std::string &What) {
        Calls.push_back(What);
        AllUnderUpdatingUI = AllUnderUpdatingUI && UpdatingUI;
    }
    void LoadDocumentEditors(FflashMovie &D) override { Note("document " + std::to_string(D.Width())); }
    void LoadTextFieldEditors(FflashTextField &) override { Note("textfield"); }
    void LoadButtonEditors(FflashButton &) override { Note("button"); }
    void ShowWidgetPanel(TWidgetPanel P) override { Calls.push_back(P == wpButton ? "panel button" : "panel field"); }
    void RunSiteScan() override { Calls.push_back("scan"); }
    void ShowFilesToUpload() override { Calls.push_back("files"); }
    void RenewScanWindow() override { Calls.push_back("renew scan"); }
    void ShowPreview(const AnsiString &PageFile, int Width, int Height) override {
        Calls.push_back("preview " + PageFile + " " + std::to_string(Width) + "x" + std::to_string(Height));
    }
};

TEST_F(DocumentTest, NewDocumentHasTheDefaultsAndIsNotModified) {
    EXPECT_EQ(Doc->Width(), 235);
    EXPECT_EQ(Doc->Height(), 40);
    EXPECT_TRUE(Doc->SolidFill());
    EXPECT_FALSE(Doc->GradientFill() || Doc->ImageFill());
    EXPECT_EQ(Doc->FillColor(), clWhite);
    EXPECT_TRUE(Doc->ShowBorder() && Doc->BorderSolid());
    EXPECT_EQ(Doc->BorderColor(), clBlack);
    EXPECT_EQ(Doc->ResultsPerPage(), 10);
    EXPECT_EQ(Doc->Language(), "English");
    EXPECT_EQ(Doc->AdPosition(), "right");
    EXPECT_EQ(Doc->DateFontColor(), TColor(RGB(0, 128, 0)));
    EXPECT_FALSE(Doc->AnyModified());
    EXPECT_EQ(Doc->SelectedWidget(), Doc->Button());
    EXPECT_TRUE(Doc->Button()->Selected());

    FflashTextField *tf = Doc->TextField();
    EXPECT_EQ(tf->BoundsRect(), Bounds(10, 10, 135, 20));
    EXPECT_EQ(tf->FieldWidth(), 135);
    EXPECT_EQ(tf->Text(), "Search");
    EXPECT_EQ(tf->FontSize(), 10);
    EXPECT_TRUE(tf->Resizable());
    FflashButton *b = Doc->Button();
    EXPECT_EQ(b->BoundsRect(), Bounds(150, 10, 75, 20));
    EXPECT_EQ(b->X(), 150);
    EXPECT_EQ(b->FontSize(), 12);
    ASSERT_EQ(Doc->Widgets().size(), 2u);
    EXPECT_EQ(Doc->Widgets()[0], tf);
    EXPECT_EQ(Doc->Widgets()[1], b);
}

TEST_F(DocumentTest, SettersRaiseTheFlagsTheirTableSays) {
    struct Case {
        const char *Name;
        std::function<void(FflashMovie *)> Set;
        bool DocumentFlag, WidgetFlag;
    } cases[] = {
        {"fill colour", [](FflashMovie *d) { d->SetFillColor(clRed); }, true, false},
        {"gradient", [](FflashMovie *d) { d->SetGradientFill(true); }, true, false},
        {"border", [](FflashMovie *d) { d->SetBorderSolid(false); }, true, false},
        {"results per page", [](FflashMovie *d) { d->SetResultsPerPage(20); }, true, false},
        {"site address", [](FflashMovie *d) { d->SetSiteUrl("https://a.example/"); }, true, false},
        {"date font", [](FflashMovie *d) { d->SetDateFontSize(9); }, true, false},
        {"page back colour", [](FflashMovie *d) { d->SetPageBackColor(clRed); }, false, false},
        {"page header", [](FflashMovie *d) { d->SetPageHeader("<b>x</b>"); }, false, false},
        {"page font", [](FflashMovie *d) { d->SetPageFontSize(20); }, false, false},
        {"field colour", [](FflashMovie *d) { d->TextField()->SetBackColor(clRed); }, true, true},
        {"field x", [](FflashMovie *d) { d->TextField()->SetX(30); }, true, true},
        {"button text", [](FflashMovie *d) { d->Button()->SetText("Go"); }, true, true},
        {"button weight", [](FflashMovie *d) { d->Button()->SetFontWeight("bold"); }, true, true},
        {"button sound", [](FflashMovie *d) { d->Button()->SetSoundFile("/x/ding.mp3"); }, true, true},
        {"button width", [](FflashMovie *d) { d->Button()->SetWidth(90); }, true, true},
    };
    for (const Case &c : cases) {
        Doc->ClearModified();
        c.Set(Doc);
        EXPECT_EQ(Doc->Modified(), c.DocumentFlag) << c.Name;
        EXPECT_EQ(Doc->TextField()->Modified() || Doc->Button()->Modified(), c.WidgetFlag) << c.Name;
    }
}

TEST_F(DocumentTest, OneFillOnTurnsTheOthersOffButOffTurnsNothingOn) {
    Doc->SetGradientFill(true);
    EXPECT_FALSE(Doc->SolidFill());
    EXPECT_FALSE(Doc->ImageFill());
    Doc->SetImageFill(true);
    EXPECT_FALSE(Doc->GradientFill());
    Doc->SetImageFill(false);
    EXPECT_FALSE(Doc->SolidFill() || Doc->GradientFill() || Doc->ImageFill());
}

TEST_F(DocumentTest, ResizeRaisesTheFlagOnlyForANewSizeAndReloadsTheEditors) {
    TRecordingHost host;
    EditorHost = &host;
    Doc->SetBounds(Doc->Left(), Doc->Top(), 235, 40);
    EXPECT_FALSE(Doc->Modified());
    Doc->SetBounds(Doc->Left(), Doc->Top(), 300, 60);
    Display.ProcessMessages();
    EditorHost = nullptr;
    EXPECT_TRUE(Doc->Modified());
    EXPECT_EQ(host.Calls, std::vector<std::string>{"document 300"});
    EXPECT_TRUE(host.AllUnderUpdatingUI);
    EXPECT_FALSE(UpdatingUI);
}

TEST_F(DocumentTest, PreviewHandsItsPageToTheHost) {
    TRecordingHost host;
    EditorHost = &host;
    Doc->SetBounds(Doc->Left(), Doc->Top(), 300, 60);
    host.Calls.clear();
    Doc->Preview();
    EditorHost = nullptr;
    // The page shows the widget with room around it.
    EXPECT_EQ(host.Calls, std::vector<std::string>{"preview " + TempFolder + "temp.html 320x310"});
}

TEST_F(DocumentTest, SelectingAWidgetShowsItsPanelAndLoadsItsEditors) {
    TRecordingHost host;
    EditorHost = &host;
    Display.ClickControl(Doc->TextField());
    EXPECT_EQ(Doc->SelectedWidget(), Doc->TextField());
    EXPECT_FALSE(Doc->Button()->Selected());
    Doc->SelectWidget(Doc->Button(), false);
    EditorHost = nullptr;
    EXPECT_EQ(Doc->SelectedWidget(), nullptr);
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"panel field", "textfield"}));
    EXPECT_TRUE(host.AllUnderUpdatingUI);
}

TEST_F(DocumentTest, FontStyleTextsAreComparedExactly) {
    FflashButton *b = Doc->Button();
    struct {
        const char *Weight, *Style;
        int Index;
    } cases[] = {{"bold", "normal", 1}, {"normal", "italic", 2}, {"bold", "italic", 3}, {"Bold", "Italic", 0}};
    for (auto &c : cases) {
        b->SetFontWeight(c.Weight);
        b->SetFontStyle(c.Style);
        EXPECT_EQ(b->FontStyleIndex(), c.Index) << c.Weight << " " << c.Style;
    }
}

TEST_F(DocumentTest, ButtonPaintsItsTextALittleSmaller) {
    struct {
        int Size, Painted;
    } cases[] = {{8, 6}, {12, 11}, {18, 17}, {24, 23}, {36, 35}, {48, 48}, {72, 72}};
    for (auto &c : cases)
        EXPECT_EQ(FflashButton::PaintingFontSize(c.Size), c.Painted) << c.Size;
}

TEST_F(DocumentTest, ProjectNameAndFolderAreCleaned) {
    Doc->SetProjectName("  my:shop?.v2.xml ");
    EXPECT_EQ(Doc->ProjectName(), "myshop");
    Doc->SetProjectName("***");
    EXPECT_EQ(Doc->ProjectName(), "myshop");
    Doc->SetProjectFolder("/home/o<w>ner/site");
    EXPECT_EQ(Doc->ProjectFolder(), "/home/owner/site/");
    Doc->SetProjectFolder("/" + std::string(300, 'a'));
    EXPECT_EQ(Doc->ProjectFolder(), "/home/owner/site/");
}

TEST_F(DocumentTest, UploadListFollowsTheSavedProject) {
    Doc->Button()->SetSoundFile(Root + "media/ding.mp3");
    WriteFile(Root + "media/ding.mp3", "ID3");
    Doc->SetSiteUrl("https://shop.example/");
    ASSERT_TRUE(SaveAs(Doc, Root + "project/", "shop"));
    auto files = Doc->GetUploadFiles();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->Text(), "shop.swf\r\nshop.html\r\nshop.xml\r\nshop.txt\r\nshop.php\r\nding.mp3\r\n");

    // Changed since, and the save cancelled: the files on disk are stale, so nothing is offered.
    TRecordingHost host;
    EditorHost = &host;
    Doc->SetFillColor(clRed);
    Doc->OnChooseSaveFile = [](const AnsiString &, const AnsiString &, AnsiString &) { return false; };
    Answer("No");
    EXPECT_EQ(Doc->GetUploadFiles(), nullptr);
    EditorHost = nullptr;
    EXPECT_TRUE(Doc->AnyModified());
    EXPECT_EQ(std::count(host.Calls.begin(), host.Calls.end(), "files"), 0);

    // Unsaved and cancelled: nothing to upload.
    FflashMovie *fresh = new FflashMovie(Form);
    fresh->SetFillColor(clRed);
    fresh->OnChooseSaveFile = [](const AnsiString &, const AnsiString &, AnsiString &) { return false; };
    Answer("No");
    EXPECT_EQ(fresh->GetUploadFiles(), nullptr);
}

} // namespace
