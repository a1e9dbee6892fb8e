// Outside bytes through the TIFF LZW decoder with a row length from the input: rows come back or the
// strip is refused, never a read past the data or the table.
#include "image/formats/tiff_lzw.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    const int rowLength = 1 + ((data[0] | data[1] << 8) % 20000);
    std::vector<uint8_t> coded(data + 2, data + size);
    TTIFFLZWDecoderState state;
    const uint8_t *base = coded.empty() ? data : coded.data();
    volatile uint8_t sink = 0;
    for (int y = 0; y < 256; ++y) {
        const uint8_t *row = TIFFLZWDecompress(base, int64_t(coded.size()), rowLength, state);
        if (!row)
            break;
        sink = sink ^ row[0] ^ row[rowLength - 1];
    }
    TIFFLZWDecompress(nullptr, 0, 0, state);
    return 0;
}
