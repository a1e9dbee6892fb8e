// Store texts of any shape: parsing never crashes, and a parsed tree's text form reads back to
// the same text.
#include "platform/system/registry_store.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    sys::RegTree tree;
    if (!sys::ParseRegText(text, tree))
        return 0;
    const std::string once = sys::FormatRegText(tree);
    sys::RegTree again;
    if (!sys::ParseRegText(once, again) || sys::FormatRegText(again) != once)
        std::abort();
    return 0;
}
