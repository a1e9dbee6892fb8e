// The small windows: tips at start-up and their file's two names, the information window kept
// away for good by its check box (through the registry), the about window and the text prompt;
// and a second start of the program handing over to the first.
#include "main_window_fixture.h"

#include "app/windows/profile_wizard.h"
#include "app/windows/search_page_windows.h"
#include "app/windows/small_windows.h"
#include "app/windows/tool_icons.h"
#include "controls/sx_buttons.h"
#include "controls/sx_edits.h"
#include "platform/graphics/bitmap.h"
#include "platform/system/registry.h"
#include "platform/system/shell.h"
#include "platform/ui/stdctrls/menus.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/std_label.h"

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

template <class T> T *FindForm() {
    for (int i = 0; i < Screen->FormCount(); ++i)
        if (auto *f = dynamic_cast<T *>(Screen->Forms(i)))
            return f;
    return nullptr;
}

// The program restarted in the same folders and registry.
void Restart(THeadlessDisplay &Display) {
    Application->DestroyComponents();
    Application->SetMainForm(nullptr);
    Display.ProcessMessages();
}

} // namespace

class TipsTest : public MainWindowTest {
  protected:
    void BeforeStart() override {
        if (!TipsText.empty())
            WriteFile(ProgramFolder + TipsName, TipsText);
    }
    AnsiString TipsName = "TIPS.TXT";
    std::string TipsText;
};

class NoTipsTest : public TipsTest {};

TEST_F(NoTipsTest, WithoutATipsFileNoTipShowsAndTheMenuItemIsUnchecked) {
    EXPECT_EQ(FindForm<TwinTips>(), nullptr);
    EXPECT_FALSE(Main->ShowTipsOnStartup->Checked());
}

class ThreeTipsTest : public TipsTest {
  protected:
    void BeforeStart() override {
        TipsName = "tips.txt"; // the name is compared without regard to case
        TipsText = "first tip\nsecond tip\nlast tip\n";
        TipsTest::BeforeStart();
    }
};

TEST_F(ThreeTipsTest, EveryLineTakesPartInTheRotation) {
    CloseInformationWindow();
    TwinTips *tips = FindForm<TwinTips>();
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(tips->Visible());
    EXPECT_FALSE(tips->Modal());
    EXPECT_TRUE(Main->ShowTipsOnStartup->Checked());
    ASSERT_EQ(tips->Tips()->Count(), 3);
    Display.SaveSnapshot(tips->Handle(), TEST_BINARY_DIR "/tips.png");
    tips->ShowTip(0);
    std::vector<AnsiString> seen;
    for (int i = 0; i < 4; ++i) {
        seen.push_back(tips->lblTip->Caption());
        Click(tips->btnNext);
    }
    EXPECT_EQ(seen, (std::vector<AnsiString>{"first tip", "second tip", "last tip", "first tip"}));
    Click(tips->btnPrevious);
    Click(tips->btnPrevious);
    EXPECT_EQ(tips->lblTip->Caption(), "last tip");
}

TEST_F(ThreeTipsTest, UncheckingTheBoxRenamesTheFileAndNoTipShowsAtTheNextStart) {
    CloseInformationWindow();
    TwinTips *tips = FindForm<TwinTips>();
    ASSERT_NE(tips, nullptr);
    Click(tips->CheckBox1);
    EXPECT_FALSE(Main->ShowTipsOnStartup->Checked()) << "the menu item follows the box";
    Click(tips->btnClose);
    EXPECT_EQ(FindForm<TwinTips>(), nullptr);
    EXPECT_FALSE(FileExists(ProgramFolder + "tips.txt"));
    EXPECT_TRUE(FileExists(ProgramFolder + "tips2.txt"));
    Restart(Display);
    Start();
    EXPECT_EQ(FindForm<TwinTips>(), nullptr);
    EXPECT_FALSE(Main->ShowTipsOnStartup->Checked());
}

TEST_F(ThreeTipsTest, TheMenuItemSwitchesTheFileBetweenItsTwoNames) {
    Main->ShowTipsOnStartup->Click();
    EXPECT_FALSE(Main->ShowTipsOnStartup->Checked());
    EXPECT_TRUE(FileExists(ProgramFolder + "tips2.txt"));
    EXPECT_FALSE(FileExists(ProgramFolder + "tips.txt"));
    Main->ShowTipsOnStartup->Click();
    EXPECT_TRUE(Main->ShowTipsOnStartup->Checked());
    EXPECT_TRUE(FileExists(ProgramFolder + "tips.txt"));
    EXPECT_FALSE(FileExists(ProgramFolder + "tips2.txt"));
    // With both names present a rename would lose one file: both stay.
    WriteFile(ProgramFolder + "tips2.txt", "other\n");
    Main->ShowTipsOnStartup->Click();
    EXPECT_TRUE(FileExists(ProgramFolder + "tips.txt"));
    EXPECT_TRUE(FileExists(ProgramFolder + "tips2.txt"));
}

class OneTipTest : public TipsTest {
  protected:
    void BeforeStart() override {
        TipsText = "the only tip";
        TipsTest::BeforeStart();
    }
};

TEST_F(OneTipTest, ASingleLineShowsAtEveryStart) {
    for (int start = 0; start < 3; ++start) {
        TwinTips *tips = FindForm<TwinTips>();
        ASSERT_NE(tips, nullptr);
        EXPECT_EQ(tips->lblTip->Caption(), "the only tip");
        Restart(Display);
        Start();
    }
}

class EmptyTipsTest : public TipsTest {
  protected:
    void BeforeStart() override { WriteFile(ProgramFolder + "TIPS.TXT", ""); }
};

TEST_F(EmptyTipsTest, AnEmptyFileShowsNothing) {
    Display.ProcessMessages();
    EXPECT_EQ(FindForm<TwinTips>(), nullptr);
    EXPECT_TRUE(Main->ShowTipsOnStartup->Checked());
}

TEST_F(MainWindowTest, InformationWindowCanBeTurnedOffForGood) {
    TwinStupid *info = FindForm<TwinStupid>();
    ASSERT_NE(info, nullptr) << "shown at the first start";
    EXPECT_TRUE(info->Visible());
    Click(info->CheckBox1);
    Click(info->btnClose);
    EXPECT_EQ(FindForm<TwinStupid>(), nullptr);
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Quillvane Software\\Quillvane Farrowdex\\winStupid\\CheckBox1"));
        EXPECT_TRUE(reg.ValueExists("Checked"));
    }
    for (int start = 0; start < 2; ++start) {
        Restart(Display);
        Start();
        EXPECT_EQ(FindForm<TwinStupid>(), nullptr) << "start " << start;
    }
}

TEST_F(MainWindowTest, InformationWindowComesBackWhileTheBoxStaysClear) {
    TwinStupid *info = FindForm<TwinStupid>();
    ASSERT_NE(info, nullptr);
    // Its picture is drawn, not an empty box.
    TBitmap *picture = info->Image1->Picture()->Bitmap();
    ASSERT_EQ(picture->Width(), 48);
    int drawn = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            drawn += picture->Canvas()->Pixels(x, y) != ToolIconMask;
    EXPECT_GT(drawn, 200);
    Display.SaveSnapshot(info->Handle(), TEST_BINARY_DIR "/information_window.png");
    Click(info->btnClose);
    Restart(Display);
    Start();
    EXPECT_NE(FindForm<TwinStupid>(), nullptr);
}

TEST_F(MainWindowTest, AboutWindowShowsTheProgramAndCloses) {
    AnsiString product;
    Display.Enqueue([&] {
        auto *about = ActiveAs<TwinAbout>();
        ASSERT_NE(about, nullptr);
        product = about->lblProduct->Caption();
        Display.SaveSnapshot(about->Handle(), TEST_BINARY_DIR "/about.png");
        Display.ClickControl(about->btnClose);
    });
    Main->actionAbout->Execute();
    Display.ProcessMessages();
    EXPECT_EQ(product, ProgramTitle);
    EXPECT_EQ(FindForm<TwinAbout>(), nullptr) << "released after its showing";
}

// Its Close button is the default and the cancel button and has the focus: Escape and Enter each
// close the window with one press, and nothing of the key reaches the main window below.
TEST_F(MainWindowTest, AboutWindowClosesOnEscapeOrEnterOnce) {
    CloseInformationWindow();
    for (int key : {VK_ESCAPE, VK_RETURN}) {
        SCOPED_TRACE(key);
        int below = 0;
        const int filter = AddMessageFilter([&](MSG &M) {
            if (M.message >= WM_KEYFIRST && M.message <= WM_KEYLAST)
                if (TWinControl *c = FindControl(M.hwnd); c && GetParentForm(c) == Main)
                    ++below;
            return false;
        });
        // A key that left the window open would leave the loop waiting with no step: the display
        // then throws, and the test fails.
        Display.Enqueue([&] {
            ASSERT_NE(ActiveAs<TwinAbout>(), nullptr);
            Display.PressKey(key);
        });
        Main->actionAbout->Execute();
        Display.ProcessMessages();
        RemoveMessageFilter(filter);
        EXPECT_EQ(below, 0) << "the key reached the main window";
        EXPECT_EQ(FindForm<TwinAbout>(), nullptr);
        EXPECT_EQ(Screen->ActiveForm(), Main);
    }
}

struct PromptCase {
    const char *Name;
    const char *Typed;
    const char *Button;
    const char *Result;
};

TEST_F(MainWindowTest, PromptGivesTheTextOnlyWhenOkClosesIt) {
    const PromptCase cases[] = {
        {"Ok", "mypage.html", "btnOk", "mypage.html"},
        {"Cancel after typing", "typed anyway", "btnCancel", ""},
        {"Ok with nothing typed", "", "btnOk", ""},
    };
    for (const PromptCase &c : cases) {
        SCOPED_TRACE(c.Name);
        AnsiString question;
        Display.Enqueue([&] {
            auto *prompt = ActiveAs<TwinFilePrompt>();
            ASSERT_NE(prompt, nullptr);
            question = prompt->Label1->Caption();
            EXPECT_EQ(prompt->SxEdit1->Text(), "") << "each question starts empty";
            prompt->SxEdit1->SetFocus();
            Display.Type(c.Typed);
            Display.ClickControl(prompt, c.Button);
        });
        EXPECT_EQ(PromptForText("Which page?"), c.Result);
        EXPECT_EQ(question, "Which page?");
    }
    // One window serves every question, and a restart of the program makes a new one.
    TwinFilePrompt *first = winFilePrompt;
    ASSERT_NE(first, nullptr);
    Restart(Display);
    EXPECT_EQ(winFilePrompt, nullptr);
}

TEST_F(MainWindowTest, ASecondStartBringsTheFirstForwardAndEnds) {
    Main->Hide();
    Display.ProcessMessages();
    // A fresh process starts with the title the first one had before its window renamed it.
    Application->SetTitle(StartTitle);
    TwMain *second = nullptr;
    Application->CreateForm(second);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(Application->ShowMainForm());
    // The first instance hears the request on its listener and comes forward on the UI thread.
    for (int i = 0; i < 100 && !Main->Visible(); ++i) {
        Display.ProcessMessages();
        ::usleep(10000);
    }
    EXPECT_TRUE(Main->Visible());
    delete second;
    EditorHost = Main;
    Application->Initialize();
    Application->SetShowMainForm(true);
}

namespace {

// Every address the program opens for the user (the help pages, the contact page, the maker's site
// from the about window, the advertising sign-up, the wizard's help): when the desktop cannot open
// it, the warning says why and shows the address to type in by hand.
TEST_F(MainWindowTest, AnAddressThatCannotBeOpenedIsShownWithTheReason) {
    CloseInformationWindow();
    const char *old = std::getenv("FARROWDEX_OPENER");
    const std::string saved = old ? old : "";
    ::setenv("FARROWDEX_OPENER", "false", 1); // an opener that reports a failure
    auto about = std::make_unique<TwinAbout>(nullptr);
    auto adbrite = std::make_unique<TwinAdbrite>(nullptr);
    auto wizard = std::make_unique<TwinServerWizard>(nullptr);
    const struct {
        std::function<void()> Run;
        AnsiString Address;
    } roads[] = {
        {[&] { Main->actionOnlineHelp->Execute(); }, "https://www.quillvane.com/farrowdex/help/"},
        {[&] { Main->actionContactUs->Execute(); }, "https://www.quillvane.com/contact/"},
        {[&] { about->WebClick(nullptr); }, MakerWebSite},
        {[&] { adbrite->SignupClick(nullptr); }, AdvertisingSignupAddress},
        {[&] { wizard->Image11Click(nullptr); }, ProfileWizardHelpAddress},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.Address);
        AnsiString warning;
        Answer("OK", &warning);
        road.Run();
        Display.ProcessMessages();
        EXPECT_EQ(warning, ShellOpenResultText(sorFailed) + "\r\n" + road.Address);
    }
    if (old)
        ::setenv("FARROWDEX_OPENER", saved.c_str(), 1);
    else
        ::unsetenv("FARROWDEX_OPENER");
}

} // namespace
