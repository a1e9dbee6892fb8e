// The test-side face of the scratch folder: a fixture that hands each test one.
#pragma once

#include "platform/core/strings.h"
#include "platform/testing/scratch_folder.h"

#include <gtest/gtest.h>

namespace testsupport {

// A fixture whose every test gets a scratch folder; Dir ends with a slash.
class ScratchDir : public ::testing::Test {
  protected:
    void SetUp() override { Dir = AnsiString(FFolder.Path().string()) + "/"; }
    AnsiString Dir;

  private:
    TScratchFolder FFolder;
};

} // namespace testsupport
