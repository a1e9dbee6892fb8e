// A headless display and a private settings store for the editor's dialog tests.
#pragma once

#include "editor/foundation/options.h"
#include "platform/display/headless_display.h"
#include "platform/ui/forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Dir = std::filesystem::temp_directory_path() / ("editor_dialogs_" + std::to_string(::getpid()));
        std::filesystem::create_directories(Dir);
        ::setenv("FARROWDEX_REGISTRY_FILE", (Dir / "user.reg").c_str(), 1);
        ::setenv("FARROWDEX_SYSTEM_REGISTRY_FILE", (Dir / "system.reg").c_str(), 1);
        FreeGlobalOptions();
        Application->Initialize();
    }
    void TearDown() override {
        FreeGlobalOptions();
        std::filesystem::remove_all(Dir);
        ::unsetenv("FARROWDEX_REGISTRY_FILE");
        ::unsetenv("FARROWDEX_SYSTEM_REGISTRY_FILE");
    }
    THeadlessDisplay Display;
    std::filesystem::path Dir;
};
