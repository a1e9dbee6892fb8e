// The browser stand-in hands addresses to the desktop's opener (a recording script here), keeps
// what it showed and how that went, and its "Open Again" button repeats the hand-over.
#include "platform/web/web_browser.h"

#include "platform/display/headless_display.h"
#include "platform/system/thread_dispatcher.h"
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
        // The desktop's applications: a text editor and a browser, none chosen yet.
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
            const char *v = std::getenv(name);
            SavedXdg.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            fs::create_directories(Dir / name);
            ::setenv(name, (Dir / name).c_str(), 1);
        }
        fs::create_directories(Dir / "XDG_DATA_DIRS" / "applications");
        std::ofstream(Dir / "XDG_DATA_DIRS" / "applications" / "editor.desktop")
            << "[Desktop Entry]\nName=Text Editor\nCategories=Utility;TextEditor;\n";
        std::ofstream(Dir / "XDG_DATA_DIRS" / "applications" / "browser.desktop")
            << "[Desktop Entry]\nName=Example Browser\nCategories=Network;WebBrowser;\n";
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
        for (const auto &[name, value] : SavedXdg)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }
    // Every argument the opener was started with so far, in order.
    std::vector<std::string> Opened() const {
        std::vector<std::string> out;
        std::ifstream in(Dir / "args.txt");
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    TPoint ButtonCentre() const { return Centre(Browser->OpenAgainRect()); }
    static TPoint Centre(const TRect &B) { return {B.Left + B.Width() / 2, B.Top + B.Height() / 2}; }
    // The desktop's choice of program for web pages ("" for none).
    void Choose(const std::string &Id) {
        std::ofstream(Dir / "XDG_CONFIG_HOME" / "mimeapps.list")
            << "[Default Applications]\ntext/html=" << Id << "\nx-scheme-handler/https=" << Id << "\n";
    }
    void ClickAt(TPoint Client) {
        Display.Click(THeadlessDisplay::ClientToScreenPoint(Browser->Handle(), Client));
        Display.ProcessMessages();
    }

    THeadlessDisplay Display;
    testsupport::TScratchFolder Scratch{"webbrowser"};
    fs::path Dir;
    std::optional<std::string> SavedOpener;
    std::vector<std::pair<std::string, std::optional<std::string>>> SavedXdg;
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

// The control says which program the desktop opened the page with, or that it failed, and offers
// the page's folder when no web browser showed a local page.
TEST_F(WebBrowserTest, SaysWhatOpenedThePageAndOffersItsFolderWhenNoBrowserDid) {
    const fs::path page = Dir / "temp" / "temp.html";
    fs::create_directories(page.parent_path());
    std::ofstream(page) << "<html></html>";
    struct {
        const char *Chosen;
        std::string Target;
        bool FailingOpener;
        const char *Status;
        bool Folder;
    } cases[] = {
        {"browser.desktop", page.string(), false, "Shown in Example Browser:", false},
        {"editor.desktop", page.string(), false, "Opened with Text Editor, which is not a web browser:", true},
        {"", page.string(), false, "Handed to the desktop, which names no web browser for it:", true},
        {"browser.desktop", page.string(), true,
         "Could not open the page: The program that opens it reported a failure.", true},
        {"", "https://www.example.test/", false, "Handed to the desktop, which names no web browser for it:", false},
        {"browser.desktop", "https://www.example.test/", false, "Shown in Example Browser:", false},
    };
    const fs::path opener = Dir / "opener.sh", failing = Dir / "failing.sh";
    std::ofstream(failing) << "#!/bin/sh\nexit 3\n";
    fs::permissions(failing, fs::perms::owner_all);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Chosen) + " " + c.Target);
        Choose(c.Chosen);
        ::setenv("FARROWDEX_OPENER", (c.FailingOpener ? failing : opener).c_str(), 1);
        fs::remove(Dir / "args.txt");
        Browser->Navigate(Utf8ToWide(c.Target));
        ::setenv("FARROWDEX_OPENER", opener.c_str(), 1);
        EXPECT_EQ(Browser->StatusText(), c.Status);
        EXPECT_EQ(Browser->OffersFolder(), c.Folder);
        if (std::string(c.Chosen) == "editor.desktop")
            Display.SaveSnapshot(Browser->Handle(), TEST_BINARY_DIR "/web_browser_not_a_browser.png");
        // "Open Folder" hands the page's folder to the desktop, and is there only when offered.
        fs::remove(Dir / "args.txt");
        ClickAt(Centre(Browser->OpenFolderRect()));
        EXPECT_EQ(Opened(), c.Folder ? std::vector<std::string>{page.parent_path().string()}
                                     : std::vector<std::string>{});
        EXPECT_EQ(Browser->FolderResult(), sorOpened);
    }
}

// An opener that takes its time (one that tries program after program before it gives up): the
// windows are painted while it decides, and nothing else runs until its verdict is in.
TEST_F(WebBrowserTest, WindowsArePaintedWhileTheOpenerDecidesAndNothingElseRuns) {
    const fs::path slow = Dir / "slow.sh", done = Dir / "done";
    std::ofstream(slow) << "#!/bin/sh\nsleep 0.5\n: > '" << done.string() << "'\nexit 4\n";
    fs::permissions(slow, fs::perms::owner_all);
    ::setenv("FARROWDEX_OPENER", slow.c_str(), 1);
    TForm other(nullptr);
    other.SetBounds(450, 10, 200, 120);
    other.Show();
    Display.ProcessMessages();
    int paintsBefore = 0, paintsAfter = 0;
    other.OnPaint = [&](TObject *) { ++(fs::exists(done) ? paintsAfter : paintsBefore); };
    std::optional<bool> postedRanAfter;
    TThreadDispatcher::Post([&] { postedRanAfter = fs::exists(done); });
    other.Invalidate();
    Browser->Navigate(u"https://www.example.test/");
    EXPECT_EQ(Browser->LastResult(), sorFailed);
    EXPECT_GE(paintsBefore, 1) << "the window was not painted while the opener decided";
    EXPECT_FALSE(postedRanAfter.has_value()) << "a queued call ran inside the wait";
    Display.ProcessMessages();
    EXPECT_EQ(postedRanAfter, std::optional<bool>(true));
}

// While an opener takes its time the pointer says the program is busy, and afterwards shows what it
// showed before; a quick opener does not make it flicker.
TEST_F(WebBrowserTest, ThePointerShowsTheWaitForASlowOpenerOnly) {
    struct TCase {
        const char *Script;
        bool Busy;
    } const cases[] = {{"sleep 0.5\nexit 4\n", true}, {"exit 4\n", false}, {"sleep 0.5\nexit 0\n", true}};
    const fs::path opener = Dir / "timed.sh";
    ::setenv("FARROWDEX_OPENER", opener.c_str(), 1);
    // The shape the windows asked for last (a text box under the pointer, say).
    SetCursor(IDC_IBEAM);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Script);
        std::ofstream(opener) << "#!/bin/sh\n" << c.Script;
        fs::permissions(opener, fs::perms::owner_all);
        Display.ClearCursorShapes();
        Browser->Navigate(u"https://www.example.test/");
        const std::vector<int> busy{int(IDC_WAIT), int(IDC_IBEAM)};
        EXPECT_EQ(Display.CursorShapes(), c.Busy ? busy : std::vector<int>());
        EXPECT_EQ(Display.Cursor(), int(IDC_IBEAM));
    }
}

} // namespace
