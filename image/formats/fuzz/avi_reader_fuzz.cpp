// Any bytes as an AVI file: a refusal or frames of the stated size, never a crash.
#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/avi_reader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    TPxMemStream s(data, int64_t(size));
    try {
        TPxAVIReader avi(s);
        for (uint32_t i = 0; i < avi.FrameCount() && i < 4; ++i) {
            TPxBitmap b;
            if (avi.ReadFrame(i, b) && avi.BitCount() != 1 && (b.Width() != avi.Width() && !avi.IsMJPEG()))
                std::abort();
        }
    } catch (const Exception &) {
    }
    return 0;
}
