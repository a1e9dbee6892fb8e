// A headless UI thread for the tests: the test's own thread pumps the message queue while it waits,
// always within a time limit.
#pragma once

#include "platform/display/headless_display.h"
#include "platform/ui/window_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace httptest {

class UiFixture : public ::testing::Test {
  protected:
    THeadlessDisplay Display;
    std::thread::id UiThread = std::this_thread::get_id();

    // Pumps messages until Done() holds; false when it did not within Ms milliseconds.
    bool PumpUntil(const std::function<bool()> &Done, int Ms = 5000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
        for (;;) {
            Display.ProcessMessages();
            if (Done())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Pumps messages for Ms milliseconds (to see that nothing more arrives).
    void PumpFor(int Ms) {
        PumpUntil([] { return false; }, Ms);
    }
};

} // namespace httptest
