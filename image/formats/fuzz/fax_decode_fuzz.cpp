// Outside bytes through the fax decoders: every coding, both fill orders, a width from the input. Rows
// must stay inside their bytes, bit positions must move forward, and nothing may read past the data.
// 2-D strips also go through the strip decoder, which must give the same rows and positions.
#include "image/formats/fax_coding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 3)
        return 0;
    const int width = 1 + ((data[0] | data[1] << 8) % 4000);
    const int coding = data[2] & 3;
    const TFaxFillOrder order = data[2] & 4 ? foLsbFirst : foMsbFirst;
    // A copy of exactly the coded bytes, so that the sanitizer sees any read past them.
    std::vector<uint8_t> coded(data + 3, data + size);
    const int64_t length = int64_t(coded.size());
    const size_t rowBytes = size_t(width + 7) / 8;
    std::vector<uint8_t> row(rowBytes), ref(rowBytes, 0xFF), stripRow(rowBytes);
    std::optional<TFaxDecoder2D> strip;
    if (coding >= 2)
        strip.emplace(coded.data(), length, coding == 2 ? fmGroup3 : fmGroup4, order, width);
    int64_t pos = 0;
    for (int y = 0; y < 64; ++y) {
        int64_t next = pos;
        switch (coding) {
        case 0: {
            int64_t at = pos < length ? pos : length;
            next = pos + CCITTDecodeRowMH(row.data(), coded.data() + at, length - at, order, width);
            break;
        }
        case 1:
            next = CCITTDecodeRow1D(row.data(), coded.data(), length, order, pos, width);
            break;
        case 2:
            next = CCITTDecodeRow2D(row.data(), coded.data(), length, fmGroup3, order, pos, ref.data(), width);
            break;
        case 3:
            next = CCITTDecodeRow2D(row.data(), coded.data(), length, fmGroup4, order, pos, ref.data(), width);
            break;
        }
        if (next < pos)
            abort();
        if (strip) {
            strip->DecodeRow(stripRow.data());
            if (strip->BitPosition() != next || std::memcmp(stripRow.data(), row.data(), rowBytes) != 0)
                abort();
        }
        pos = next;
    }
    return 0;
}
