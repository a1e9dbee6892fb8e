#include "codec_fuzz.h"
#include "image/formats/format_registry.h"

// The first byte picks the file form or the bare code stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    return FuzzCodec(data + 1, size - 1, (data[0] & 1) ? ioJ2K : ioJP2);
}
