// A test that runs past its limit has this program's threads written to its output while it goes on;
// one that ends in time has nothing written. Tried in a child of this test program.
#include "platform/display/testing/stall_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

const char ChildVariable[] = "STALL_REPORT_CHILD_MS";

std::string RunChild(int TestMs) {
    const std::string log = std::string(TEST_BINARY_DIR) + "/stall_report_child." + std::to_string(getpid()) + ".log";
    const std::string command = std::string("XTEST_STALL_SECONDS=1 ") + ChildVariable + "=" + std::to_string(TestMs) +
                                " /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_filter=StallReportChild.* --gtest_also_run_disabled_tests > '" + log +
                                "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(log.c_str());
    return text.str();
}

TEST(StallReport, ATestPastTheLimitHasItsThreadsWrittenOneInTimeNothing) {
    struct TCase {
        int TestMs;
        bool Written;
    } const cases[] = {{2500, true}, {200, false}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.TestMs);
        const std::string text = RunChild(c.TestMs);
        const bool written = text.find("*** StallReportChild.Sleeps still running after 1 s") != std::string::npos;
        EXPECT_EQ(written, c.Written) << text;
        if (c.Written) {
            // The sleeping thread is among those named, and the report is whole.
            EXPECT_NE(text.find(" S waits in "), std::string::npos) << text;
            EXPECT_NE(text.find("*** end of the threads of StallReportChild.Sleeps"), std::string::npos) << text;
        }
        EXPECT_NE(text.find("[       OK ] StallReportChild.Sleeps"), std::string::npos) << text;
    }
}

TEST(StallReportChild, Sleeps) {
    const char *ms = std::getenv(ChildVariable);
    if (!ms)
        GTEST_SKIP() << "only as the child of the test above";
    xtest::ReportStalls();
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
}

} // namespace
