#include "platform/testing/scratch_folder.h"

#include <stdexcept>
#include <system_error>

#include <stdlib.h>

namespace testsupport {
namespace fs = std::filesystem;

TScratchFolder::TScratchFolder(const std::string &Stem, const fs::path &Parent) {
    std::string name = (Parent / (Stem + ".XXXXXX")).string();
    if (::mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder from " + name);
    FPath = name;
}

// A test may leave folders without write or search rights behind; give them back first so that
// everything under the folder can go.
TScratchFolder::~TScratchFolder() {
    std::error_code ec;
    fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(FPath, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(FPath, ec);
}

} // namespace testsupport
