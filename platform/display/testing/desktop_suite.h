// Test suites on a private X server. With a window manager (TDesktopSuite), a test is skipped only when
// Xvfb itself cannot start; a window manager that does not come up fails it.
#pragma once

#include "platform/display/sdl_display.h"
#include "platform/display/testing/x_session.h"
#include "platform/ui/display.h"
#include "platform/ui/forms.h"
#include "platform/ui/window_manager.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace xtest {

// A test suite on a private X server without a window manager, one for all of the suite's tests;
// a test is skipped when Xvfb cannot start.
class TXSessionSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { Session = new TXSession; }
    static void TearDownTestSuite() {
        delete Session;
        Session = nullptr;
    }
    // Derived SetUps call this first and return when it skipped.
    void SetUp() override {
        if (!Session->Ok())
            GTEST_SKIP() << "no X server: " << Session->Why();
    }

    static inline TXSession *Session = nullptr;
};

class TDesktopSuite : public TXSessionSuite {
  protected:
    // A suite's files under Base, apart for each window manager: a run under another manager may go
    // on beside this one (the same tests, the same names) and must not touch its files.
    static std::filesystem::path ScratchFolder(const std::filesystem::path &Base) {
        const char *manager = std::getenv("DESKTOP_TEST_WM");
        if (!manager || !*manager || std::string_view(manager) == "twm")
            return Base;
        return Base.string() + "-" + manager;
    }
    // For SetUpTestSuite: the server, and the window manager with its files in Folder.
    static void StartSession(const std::filesystem::path &Folder) {
        TXSessionSuite::SetUpTestSuite();
        std::filesystem::create_directories(Folder);
        ManagerUp = Session->Ok() && Session->StartWindowManager(Folder.string());
    }
    // Derived SetUps call this first and return when it skipped or failed.
    void SetUp() override {
        TXSessionSuite::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(ManagerUp) << Session->ManagerName() << " did not start";
    }
    bool Ready() const { return !IsSkipped() && !HasFatalFailure(); }

    // Runs this process's UI loop on the installed display until Condition holds (bounded).
    static bool Pump(const std::function<bool()> &Condition, int TimeoutMs = 5000) {
        return WaitUntil(
            [&] {
                Application->ProcessMessages();
                CurrentDisplay()->WaitForEvents(5);
                Application->ProcessMessages();
                return Condition();
            },
            TimeoutMs);
    }

    // Pixels of Area (on the screen; all of the window by default) where the screen differs from
    // what the program painted into the top-level window, leaving out what Cover hides. The window
    // is where the X server has it, found by its caption.
    static int PixelsAmiss(HWND TopLevel, const TRect &Area = Bounds(0, 0, 1 << 15, 1 << 15), const TRect &Cover = {}) {
        TSurface screen = Session->Screenshot();
        TSurfaceView own = GetWindowSurface(TopLevel);
        TRect window = Session->ScreenRect(Session->Client(Session->Find(GetWindowText(TopLevel)).Id)), area;
        if (window.Width() != own.Width || window.Height() != own.Height)
            return window.Width() * window.Height();
        IntersectRect(area, Area, window);
        int amiss = 0;
        for (int y = std::max(area.Top, 0); y < std::min(area.Bottom, screen.Height()); ++y)
            for (int x = std::max(area.Left, 0); x < std::min(area.Right, screen.Width()); ++x)
                if (!Cover.Contains({x, y}) &&
                    ((screen.Pixel(x, y) ^ own.Row(y - window.Top)[x - window.Left]) & 0xFFFFFFu))
                    ++amiss;
        return amiss;
    }

    static inline bool ManagerUp = false;
};

// A desktop suite whose windows open in this process, on the desktop display.
class TDesktopDisplaySuite : public TDesktopSuite {
  protected:
    // For SetUpTestSuite: the server, the window manager and the desktop display on them.
    static void StartSessionWithDisplay(const std::filesystem::path &Folder) {
        StartSession(Folder);
        AnsiString why;
        if (Session->Ok())
            Display = OpenDesktopDisplay(why).release();
    }
    static void TearDownTestSuite() {
        delete Display;
        Display = nullptr;
        TDesktopSuite::TearDownTestSuite();
    }
    void SetUp() override {
        TDesktopSuite::SetUp();
        if (!Ready())
            return;
        ASSERT_NE(Display, nullptr);
        Application->Initialize();
    }
    void TearDown() override {
        if (Display)
            ui::ResetWindowManager();
    }

    static inline TDisplay *Display = nullptr;
};

} // namespace xtest
