// Switches the process to a German locale (decimal comma, German month names) so tests can show
// that conversions ignore the locale. The locale is compiled once into the test's build folder,
// since a fresh machine usually has none but C installed.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace core_test {

inline bool UseGermanLocale() {
    static const bool built = [] {
        const std::string dir = std::string(TEST_BINARY_DIR) + "/locales";
        // Test processes running in parallel all want it: the first builds it aside and moves it into place
        // whole, so that no process reads files another one is still writing.
        const std::string locale = dir + "/de_DE.UTF-8";
        const std::string command = "mkdir -p '" + dir + "' && flock '" + dir + "/.lock' sh -c '[ -d \"$0\" ] || " +
                                    "{ rm -rf \"$0.new\" && localedef -i de_DE -f UTF-8 \"$0.new\" && mv \"$0.new\" \"$0\"; }' '" +
                                    locale + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return false;
        ::setenv("LOCPATH", dir.c_str(), 1);
        return true;
    }();
    return built && std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
}

// Restores the C locale when the test ends.
struct GermanLocale {
    bool active = UseGermanLocale();
    ~GermanLocale() { std::setlocale(LC_ALL, "C"); }
};

} // namespace core_test
