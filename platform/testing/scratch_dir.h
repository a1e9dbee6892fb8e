// A scratch folder per test in the test build folder, emptied before and removed after the test.
#pragma once

#include "platform/core/files.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace testsupport {

class ScratchDir : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = AnsiString(TEST_BINARY_DIR) + "/scratch_" + info->test_suite_name() + "_" + info->name() + "/";
        Remove();
        ASSERT_TRUE(ForceDirectories(Dir));
    }
    void TearDown() override { Remove(); }
    AnsiString Dir;

  private:
    // Tests may leave read-only folders behind.
    void Remove() const { std::system(("chmod -R u+w '" + Dir + "' 2>/dev/null; rm -rf '" + Dir + "'").c_str()); }
};

} // namespace testsupport
