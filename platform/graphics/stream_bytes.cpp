#include "platform/graphics/stream_bytes.h"

#include "platform/core/streams.h"
#include "platform/graphics/graphic.h"

namespace graphics {

std::vector<uint8_t> ReadRest(TStream *Stream, uint64_t Limit, const AnsiString &TooLarge) {
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    for (;;) {
        const int64_t n = Stream->Read(buf, sizeof buf);
        if (n <= 0)
            break;
        data.insert(data.end(), buf, buf + n);
        if (data.size() > Limit)
            throw EInvalidGraphic(TooLarge);
    }
    return data;
}

void WriteAll(TStream *Stream, const std::vector<uint8_t> &Data, const AnsiString &Failed) {
    size_t done = 0;
    while (done < Data.size()) {
        const int64_t n = Stream->Write(Data.data() + done, int64_t(Data.size() - done));
        if (n <= 0)
            throw EInvalidGraphic(Failed);
        done += size_t(n);
    }
}

} // namespace graphics
