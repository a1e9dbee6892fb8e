#include "codec_fuzz.h"
#include "image/formats/format_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) { return FuzzCodec(data, size, ioTIFF); }
