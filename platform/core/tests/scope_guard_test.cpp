#include "platform/core/scope_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Each way out of a scope runs the guards, the later one first.
TEST(ScopeExit, RunsOnEveryWayOutInReverseOrder) {
    std::string trace;
    auto body = [&](bool Throw) {
        TScopeExit first([&] { trace += "1"; });
        TScopeExit second([&] { trace += "2"; });
        if (Throw)
            throw std::runtime_error("out");
        trace += "body ";
    };
    body(false);
    EXPECT_EQ(trace, "body 21");
    trace.clear();
    EXPECT_THROW(body(true), std::runtime_error);
    EXPECT_EQ(trace, "21");
}

} // namespace
