// A folder of a test's own: made fresh (under the system's temporary folder unless told where),
// and removed with all it holds (read-only parts included) when the test is done with it.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class TScratchFolder {
  public:
    // "<Parent>/<Stem>.XXXXXX"; throws std::runtime_error when it cannot be made.
    explicit TScratchFolder(const std::string &Stem = "farrowdex-test",
                            const std::filesystem::path &Parent = std::filesystem::temp_directory_path());
    ~TScratchFolder();
    TScratchFolder(const TScratchFolder &) = delete;
    TScratchFolder &operator=(const TScratchFolder &) = delete;

    const std::filesystem::path &Path() const { return FPath; }
    std::string operator/(const std::string &Name) const { return (FPath / Name).string(); }

  private:
    std::filesystem::path FPath;
};

} // namespace testsupport
