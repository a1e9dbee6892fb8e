// Outside bytes as a packed DIB: read into an image buffer and into a DIB section, once with the
// pixels behind the header and once with the tail of the input as a separate pixel block (the way
// video frames arrive). Any input must end in a picture or our exception, never a crash or a read
// past the data.
#include "image/core/bitmap/dib_bitmap.h"
#include "image/core/bitmap/dib_io.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
    // Separate copies, so that a read past either block is caught by the sanitizer.
    const std::vector<uint8_t> whole(Data, Data + Size);
    const size_t split = Size < 40 ? Size : 40 + (Size - 40) / 2;
    const std::vector<uint8_t> header(Data, Data + split), pixels(Data + split, Data + Size);
    try {
        TPxBitmap b;
        DIBToTPxBitmap(whole.data(), whole.size(), b);
    } catch (const Exception &) {
    }
    try {
        TPxBitmap b;
        DIBToTPxBitmap(header.data(), header.size(), b, pixels.data(), pixels.size());
    } catch (const Exception &) {
    }
    try {
        TPxDibbitmap d;
        DIBToDibbitmap(whole.data(), whole.size(), d);
    } catch (const Exception &) {
    }
    return 0;
}
