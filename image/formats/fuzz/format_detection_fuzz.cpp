// Any bytes through content detection: an answer in 0..20, never a crash, the position kept.
#include "image/core/bitmap/file_buffer.h"
#include "image/formats/format_registry.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    TPxMemStream s(data, int64_t(size));
    const int code = DetectStreamFormat(s);
    if (code < 0 || code > 20 || s.Position() != 0)
        std::abort();
    return 0;
}
