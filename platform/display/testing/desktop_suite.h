// A test suite on a private X server with a window manager, one for all of the suite's tests. A test
// is skipped only when Xvfb itself cannot start; a window manager that does not come up fails it.
#pragma once

#include "platform/display/testing/x_session.h"
#include "platform/ui/display.h"
#include "platform/ui/forms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace xtest {

class TDesktopSuite : public ::testing::Test {
  protected:
    // For SetUpTestSuite: the server, and twm with its files in Folder.
    static void StartSession(const std::filesystem::path &Folder) {
        Session = new TXSession;
        std::filesystem::create_directories(Folder);
        ManagerUp = Session->Ok() && Session->StartWindowManager(Folder.string());
    }
    static void TearDownTestSuite() {
        delete Session;
        Session = nullptr;
    }
    // Derived SetUps call this first and return when it skipped or failed.
    void SetUp() override {
        if (!Session->Ok())
            GTEST_SKIP() << "no X server: " << Session->Why();
        ASSERT_TRUE(ManagerUp) << "twm did not start";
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

    static inline TXSession *Session = nullptr;
    static inline bool ManagerUp = false;
};

} // namespace xtest
