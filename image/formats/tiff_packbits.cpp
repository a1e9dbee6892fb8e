#include "image/formats/tiff_packbits.h"

#include "image/core/bitmap/file_buffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

int64_t PackBitsDecode(const uint8_t *Data, int64_t Length, uint8_t *Out, int64_t Count) {
    int64_t in = 0, out = 0;
    while (out < Count && in < Length) {
        const int n = int8_t(Data[in++]);
        if (n >= 0) {
            const int64_t copy = std::min<int64_t>({n + 1, Length - in});
            const int64_t kept = std::min(copy, Count - out);
            std::memcpy(Out + out, Data + in, size_t(kept));
            out += kept;
            in += copy;
        } else if (n != -128) {
            if (in >= Length)
                break;
            const int64_t kept = std::min<int64_t>(1 - n, Count - out);
            std::memset(Out + out, Data[in++], size_t(kept));
            out += kept;
        }
    }
    return in;
}

void PackBitsEncode(const uint8_t *Data, int64_t Length, TStream *Stream, bool &Abort) {
    std::vector<uint8_t> out;
    out.reserve(size_t(Length + Length / 128 + 2));
    int64_t literal = 0; // bytes of the pending literal, ending at i
    auto flush = [&](int64_t End) {
        if (literal == 0)
            return;
        out.push_back(uint8_t(literal - 1));
        out.insert(out.end(), Data + End - literal, Data + End);
        literal = 0;
    };
    int64_t i = 0;
    while (i < Length) {
        int64_t run = 1;
        while (i + run < Length && run < 128 && Data[i + run] == Data[i])
            ++run;
        if (run >= 4) {
            flush(i);
            out.push_back(uint8_t(1 - run));
            out.push_back(Data[i]);
            i += run;
            continue;
        }
        if (literal == 128)
            flush(i);
        ++literal;
        ++i;
    }
    flush(i);
    if (!out.empty())
        SafeStreamWrite(Stream, Abort, out.data(), int64_t(out.size()));
}
