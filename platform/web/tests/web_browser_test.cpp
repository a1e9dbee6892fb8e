// The browser stand-in hands addresses to the desktop's opener (a recording script here), keeps
// what it showed and how that went, and its "Open Again" button repeats the hand-over.
#include "platform/web/web_browser.h"

#include "platform/display/headless_display.h"
#include "platform/testing/scratch_dir.h"
#include "platform/ui/forms.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class WebBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Dir = Scratch.Path();
        const fs::path script = Dir / "opener.sh";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (Dir / "args.txt").string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        const char *old = std::getenv("FARROWDEX_OPENER");
        SavedOpener = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("FARROWDEX_OPENER", script.c_str(), 1);
        Application->Initialize();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(10, 10, 400, 200);
        Browser = new TWebBrowser(Form.get());
        Browser->SetParent(Form.get());
        Browser->SetBounds(0, 0, 400, 200);
        Form->Show();
        Display.ProcessMessages();
    }
    void TearDown() override {
        Form.reset();
        if (SavedOpener)
            ::setenv("FARROWDEX_OPENER", SavedOpener->c_str(), 1);
        else
            ::unsetenv("FARROWDEX_OPENER");
    }
    // Every argument the opener was started with so far, in order.
    std::vector<std::string> Opened() const {
        std::vector<std::string> out;
        std::ifstream in(Dir / "args.txt");
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    TPoint ButtonCentre() const {
        const TRect b = Browser->OpenAgainRect();
        return {b.Left + b.Width() / 2, b.Top + b.Height() / 2};
    }
    void ClickAt(TPoint Client) {
        Display.Click(THeadlessDisplay::ClientToScreenPoint(Browser->Handle(), Client));
        Display.ProcessMessages();
    }

    THeadlessDisplay Display;
    testsupport::TScratchFolder Scratch{"webbrowser"};
    fs::path Dir;
    std::optional<std::string> SavedOpener;
    std::unique_ptr<TForm> Form;
    TWebBrowser *Browser = nullptr;
};

TEST_F(WebBrowserTest, NavigateHandsOverOnlyWhatTheDesktopMayOpen) {
    struct Case {
        const char16_t *Url;
        TShellOpenResult Result;
        bool Started;
    } cases[] = {
        {u"https://www.example.test/search?q=a b", sorOpened, true},
        {u"javascript:alert(1)", sorRefused, false},
        {u"file:///etc/passwd", sorRefused, false},
    };
    std::vector<std::string> expected;
    int count = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(WideToUtf8(c.Url));
        Browser->Navigate(c.Url);
        EXPECT_EQ(Browser->LocationURL(), c.Url);
        EXPECT_EQ(Browser->LastResult(), c.Result);
        EXPECT_EQ(Browser->NavigateCount(), ++count);
        if (c.Started)
            expected.push_back(WideToUtf8(c.Url));
        EXPECT_EQ(Opened(), expected);
    }
}

TEST_F(WebBrowserTest, OpenAgainRepeatsTheLastAddressOnlyFromItsButton) {
    ClickAt(ButtonCentre());
    EXPECT_EQ(Browser->NavigateCount(), 0) << "nothing to open before the first address";
    Browser->Navigate(u"https://www.example.test/");
    ClickAt({Browser->OpenAgainRect().Right + 20, Browser->OpenAgainRect().Top + 5});
    EXPECT_EQ(Browser->NavigateCount(), 1);
    ClickAt(ButtonCentre());
    EXPECT_EQ(Browser->NavigateCount(), 2);
    EXPECT_EQ(Opened(), (std::vector<std::string>{"https://www.example.test/", "https://www.example.test/"}));
}

} // namespace
