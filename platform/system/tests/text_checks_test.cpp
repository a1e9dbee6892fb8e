#include "platform/system/text_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextChecks, BareNamesCannotReachOutsideTheirFolder) {
    const struct {
        std::string Name;
        bool Bare;
    } cases[] = {
        {"page.html", true},
        {"..hidden", true},
        {"caf\xC3\xA9 menu.txt", true},
        {std::string(255, 'n'), true},
        {"", false},
        {".", false},
        {"..", false},
        {"../up", false},
        {"a/b", false},
        {"a\\b", false},
        {std::string("a\0b", 3), false},
        {"line\nbreak", false},
        {"del\x7F", false},
        {std::string(256, 'n'), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sys::IsBareName(c.Name), c.Bare) << c.Name;
}

} // namespace
