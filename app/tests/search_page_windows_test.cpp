// The results-page settings window and the advertising window: what they show of the document,
// what their confirming buttons write back, and the results-page window's save.
#include "main_window_fixture.h"

#include "app/windows/search_page_windows.h"
#include "controls/sx_buttons.h"
#include "controls/sx_combos.h"
#include "controls/sx_edits.h"
#include "controls/sx_pages.h"
#include "controls/sx_panels.h"
#include "controls/sx_toolbar.h"
#include "platform/ui/stdctrls/actions.h"
#include "platform/ui/stdctrls/range_controls.h"
#include "platform/ui/stdctrls/std_label.h"

#include <algorithm>

class SearchPageWindowsTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        CloseInformationWindow();
        Doc = CurrentDocument;
    }
    // Opens the results-page window and runs Steps inside it (the window as argument).
    void WithSettingsWindow(std::function<void(TwinSearchPageSettings *)> Steps) {
        Display.Enqueue([this, Steps] {
            auto *w = ActiveAs<TwinSearchPageSettings>();
            ASSERT_NE(w, nullptr);
            Steps(w);
        });
        Main->actionHTMLSettings->Execute();
        Display.ProcessMessages();
    }
    void WithAdvertisingWindow(std::function<void(TwinAdbrite *)> Steps) {
        Display.Enqueue([this, Steps] {
            auto *w = ActiveAs<TwinAdbrite>();
            ASSERT_NE(w, nullptr);
            Steps(w);
        });
        Main->btnAdBrite->Click();
        Display.ProcessMessages();
    }
    FflashMovie *Doc = nullptr;
};

TEST_F(SearchPageWindowsTest, OpensWithTheDocumentsValuesAndItsSample) {
    Doc->SetPageBold(true);
    Doc->SetPageItalic(true);
    Doc->SetPageBackColor(clYellow);
    Doc->SetPageLinkColor(clMaroon);
    Doc->SetPageFontSize(14);
    Doc->SetDateFontStyle(2);
    Doc->SetLanguage("Polski");
    Doc->SetResultsPerPage(30);
    Doc->SetPageHeader("line one\nline two");
    WithSettingsWindow([&](TwinSearchPageSettings *w) {
        EXPECT_EQ(w->fontstyle->Text(), "Bold and Italic");
        EXPECT_TRUE(w->lblPlain->Font()->Style().Contains(fsBold));
        EXPECT_TRUE(w->lblVisited->Font()->Style().Contains(fsItalic));
        EXPECT_EQ(w->lblLink->Font()->Color(), clMaroon);
        EXPECT_EQ(w->lblLink->Font()->Size(), 14);
        EXPECT_EQ(w->bkpanel->Color(), clYellow);
        EXPECT_EQ(w->fontsize->Text(), "14");
        EXPECT_EQ(w->SxComboBox3->Text(), "Italic");
        EXPECT_EQ(w->SxComboBox2->Text(), "Polski");
        EXPECT_EQ(w->TrackBar2->Position(), 30);
        EXPECT_EQ(w->Label7->Caption(), "30");
        EXPECT_EQ(w->header->Lines()->Count(), 2);
        Display.SaveSnapshot(w->Handle(), TEST_BINARY_DIR "/search_page_settings.png");
        w->SxPageControl1->SetActivePageIndex(1);
        Display.ProcessMessages();
        Display.SaveSnapshot(w->Handle(), TEST_BINARY_DIR "/search_page_results.png");
        Display.ClickControl(w->SxBitBtn1);
    });
    EXPECT_EQ(ActiveAs<TwinSearchPageSettings>(), nullptr);
}

TEST_F(SearchPageWindowsTest, SaveWritesBackAndSavesTheProject) {
    SavePath = Root + "project/results.xml";
    Doc->SetSiteUrl("http://www.example.com/");
    std::vector<AnsiString> listed; // what the files-to-upload window showed
    WithSettingsWindow([&](TwinSearchPageSettings *w) {
        w->SxPageControl1->SetActivePageIndex(1);
        w->TrackBar2->SetFocus();
        Display.PressKey(VK_END); // 50
        for (int i = 0; i < 25; ++i)
            Display.PressKey(VK_LEFT);
        EXPECT_EQ(w->Label7->Caption(), "25");
        w->SxPageControl1->SetActivePageIndex(2);
        w->header->SetFocus();
        Display.Type("<h1>Find</h1>\r");
        Display.Type("second line");
        w->SxPageControl1->SetActivePageIndex(0);
        w->fontstyle->SetFocus();
        Display.PressKey(VK_HOME);
        Display.PressKey(VK_DOWN); // "Bold "
        PickNamedColour(Display, w->cBK, "Aqua");
        EXPECT_EQ(w->bkpanel->Color(), clAqua) << "the sample follows at once";
        CloseFilesToUpload(&listed);
        Display.ClickControl(w->SxButton1);
    });
    EXPECT_EQ(Doc->ResultsPerPage(), 25);
    EXPECT_EQ(Doc->PageHeader(), "<h1>Find</h1>\r\nsecond line");
    EXPECT_TRUE(Doc->PageBold());
    EXPECT_FALSE(Doc->PageItalic());
    EXPECT_EQ(Doc->PageBackColor(), clAqua);
    EXPECT_TRUE(FileExists(Root + "project/results.xml"));
    EXPECT_FALSE(Doc->AnyModified());
    EXPECT_NE(std::find(listed.begin(), listed.end(), "results.xml"), listed.end()) << "the saved project's files";
    // Opening again in the same run shows the same lines.
    WithSettingsWindow([&](TwinSearchPageSettings *w) {
        EXPECT_EQ(w->header->Lines()->Count(), 2);
        EXPECT_EQ(w->header->Lines()->Strings(1), "second line");
        Display.ClickControl(w->SxBitBtn1);
    });
}

TEST_F(SearchPageWindowsTest, CancelledSaveDialogKeepsTheSettingsButWritesNoFile) {
    SavePath.clear();
    WithSettingsWindow([&](TwinSearchPageSettings *w) {
        w->TrackBar2->SetPosition(7);
        Display.ClickControl(w->SxButton1);
    });
    EXPECT_EQ(Doc->ResultsPerPage(), 7);
    EXPECT_EQ(SaveDialogs, 1);
    EXPECT_EQ(Doc->ProjectName(), "");
}

TEST_F(SearchPageWindowsTest, ASizeOutsideTheListStopsTheSaveAtThatCombo) {
    Doc->SetPageFontSize(0); // as from a project file without the attribute
    SavePath = Root + "project/never.xml";
    AnsiString error;
    WithSettingsWindow([&](TwinSearchPageSettings *w) {
        w->TrackBar2->SetPosition(33);
        Answer("OK", &error);
        Display.Enqueue([this, w] {
            EXPECT_TRUE(w->Visible()) << "the window stays open";
            EXPECT_TRUE(w->fontsize->Focused()) << "at the combo that needs a choice";
            Display.ClickControl(w->SxBitBtn1);
        });
        Display.ClickControl(w->SxButton1);
    });
    EXPECT_NE(error.find("not a valid integer"), AnsiString::npos) << error;
    EXPECT_EQ(Doc->ResultsPerPage(), 10) << "results per page comes after the page size";
    EXPECT_FALSE(FileExists(Root + "project/never.xml"));
    EXPECT_EQ(SaveDialogs, 0);
}

TEST_F(SearchPageWindowsTest, CancelLeavesTheDocumentAsItWas) {
    WithSettingsWindow([&](TwinSearchPageSettings *w) {
        w->TrackBar2->SetPosition(44);
        w->SxCheckBox1->SetChecked(false);
        Display.ClickControl(w->SxBitBtn1);
    });
    EXPECT_EQ(Doc->ResultsPerPage(), 10);
    EXPECT_TRUE(Doc->ShowRelevance());
}

struct AdPlaceCase {
    const char *Position;
    bool Horizontal, Vertical, Top, Bottom, Left, Right;
};

TEST_F(SearchPageWindowsTest, AdvertisingWindowShowsThePlaceItReads) {
    const AdPlaceCase cases[] = {
        {"top", true, false, true, false, false, false},      {"bottom", true, false, false, true, false, false},
        {"left", false, true, false, false, true, false},     {"right", false, true, false, false, false, true},
        {"middle", false, false, false, false, false, false},
    };
    for (const AdPlaceCase &c : cases) {
        SCOPED_TRACE(c.Position);
        Doc->SetAdPosition(c.Position);
        WithAdvertisingWindow([&](TwinAdbrite *w) {
            EXPECT_EQ(w->rbHorizontal->Checked(), c.Horizontal);
            EXPECT_EQ(w->rbVertical->Checked(), c.Vertical);
            EXPECT_EQ(w->rbTop->Checked(), c.Top);
            EXPECT_EQ(w->rbBottom->Checked(), c.Bottom);
            EXPECT_EQ(w->rbLeft->Checked(), c.Left);
            EXPECT_EQ(w->rbRight->Checked(), c.Right);
            EXPECT_EQ(w->rbTop->Enabled(), c.Horizontal);
            EXPECT_EQ(w->rbLeft->Enabled(), !c.Horizontal);
            Display.SaveSnapshot(w->Handle(), TEST_BINARY_DIR "/advertising.png");
            Display.ClickControl(w->btnCancel);
        });
    }
}

TEST_F(SearchPageWindowsTest, AdvertisingOkStoresTheCodeAndThePlace) {
    Doc->SetAdPosition("top");
    Doc->ClearModified();
    WithAdvertisingWindow([&](TwinAdbrite *w) {
        Display.ClickControl(w->rbVertical);
        EXPECT_FALSE(w->rbTop->Enabled());
        EXPECT_FALSE(w->rbBottom->Enabled());
        EXPECT_TRUE(w->rbLeft->Enabled());
        Display.ClickControl(w->rbLeft);
        w->Memo1->SetFocus();
        Display.Type("<script>ads()</script>\r<p>more</p>");
        Display.ClickControl(w->btnOk);
    });
    EXPECT_EQ(Doc->AdPosition(), "left");
    EXPECT_EQ(Doc->AdHtml(), "<script>ads()</script>\r\n<p>more</p>");
    EXPECT_TRUE(Doc->AnyModified());
    // Vertical without Left or Right leaves the place as it was.
    WithAdvertisingWindow([&](TwinAdbrite *w) {
        Display.ClickControl(w->rbHorizontal);
        w->rbTop->SetChecked(false);
        w->rbBottom->SetChecked(false);
        Display.ClickControl(w->btnOk);
    });
    EXPECT_EQ(Doc->AdPosition(), "left");
}
