#include "platform/testing/damaged_copies.h"

#include "platform/core/exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <filesystem>

namespace testsupport {

std::vector<TDamagedCopy> DamagedCopies(std::string_view Good) {
    std::vector<TDamagedCopy> copies;
    copies.reserve(Good.size() * 2 + 1);
    for (std::size_t n = 0; n <= Good.size(); ++n)
        copies.push_back({std::string(Good.substr(0, n)), "cut at " + std::to_string(n)});
    for (std::size_t i = 0; i < Good.size(); ++i) {
        std::string flipped(Good);
        flipped[i] = static_cast<char>(flipped[i] ^ (1 << (i % 8)));
        copies.push_back(
            {std::move(flipped), "bit " + std::to_string(i % 8) + " of byte " + std::to_string(i) + " flipped"});
    }
    return copies;
}

void ReplayDamagedCopies(std::string_view Good, const std::function<void(const std::string &Bytes)> &Parse) {
    for (const TDamagedCopy &copy : DamagedCopies(Good)) {
        SCOPED_TRACE(copy.What);
        try {
            Parse(copy.Bytes);
        } catch (const Exception &) {
            // A clean refusal.
        } catch (const std::exception &e) {
            ADD_FAILURE() << copy.What << ": " << e.what();
        } catch (...) {
            ADD_FAILURE() << copy.What << ": an exception of no known kind";
        }
    }
}

std::vector<std::string> MalformedSamples(const std::string &Folder) {
    std::vector<std::string> files;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(Folder, error))
        if (entry.is_regular_file())
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace testsupport
