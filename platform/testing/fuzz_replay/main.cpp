// Replays a fuzz target without libFuzzer: every file named on the command line, and every file
// below a named folder (in name order), goes through LLVMFuzzerTestOneInput once, after the empty
// input. A folder that does not exist is skipped (a target may have no saved reproducers yet); a
// seed folder that must be there is named with --require. A crash, an abort or a sanitizer report
// ends the run with the name of the input printed last.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

namespace fs = std::filesystem;

bool Collect(const fs::path &path, bool required, std::vector<fs::path> &files) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        files.push_back(path);
        return true;
    }
    if (!fs::is_directory(path, ec)) {
        if (required)
            std::fprintf(stderr, "missing seed folder: %s\n", path.c_str());
        return !required;
    }
    std::vector<fs::path> found;
    for (const auto &entry : fs::recursive_directory_iterator(path))
        if (entry.is_regular_file())
            found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    if (required && found.empty()) {
        std::fprintf(stderr, "empty seed folder: %s\n", path.c_str());
        return false;
    }
    files.insert(files.end(), found.begin(), found.end());
    return true;
}

void Run(const std::string &bytes) {
    // A copy of exactly the input's size, so that a read past its end is seen by the sanitizers.
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(data.empty() ? nullptr : data.data(), data.size());
}

} // namespace

int main(int argc, char **argv) {
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    std::vector<fs::path> files;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const bool required = std::strcmp(argv[i], "--require") == 0;
        if (required && ++i == argc)
            break;
        ok = Collect(argv[i], required, files) && ok;
    }
    if (!ok)
        return 2;
    Run({});
    for (const fs::path &file : files) {
        std::printf("%s\n", file.c_str());
        std::fflush(stdout);
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 2;
        }
        Run(bytes);
    }
    std::printf("%zu inputs replayed\n", files.size() + 1);
    return 0;
}
