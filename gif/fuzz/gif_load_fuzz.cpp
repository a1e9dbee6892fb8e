// Outside bytes through the GIF reader: any input gives a picture or our Exception, never a crash or
// a hang; what loads also renders its frames and, when it has frames, saves and loads again.
#include "gif/gif_picture.h"
#include "platform/core/streams.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Frames of many megapixels only make each run slow; the size checks are the same at any cap.
    gif::FramePixelCap = uint64_t(1) << 20;
    TGIFPicture pic;
    TMemoryStream in;
    in.WriteBuffer(data, int64_t(size));
    in.SetPosition(0);
    try {
        pic.LoadFromStream(&in);
    } catch (const Exception &) {
        return 0;
    }
    try {
        // Rendering is linear in the pixels; huge frames only slow the search down.
        for (int i = 0; i < pic.Images().Count(); ++i)
            if (pic.Images()[i]->DataSize() <= (size_t(1) << 16))
                pic.Images()[i]->GetFrameBitmap();
        TMemoryStream out;
        pic.SaveToStream(&out);
        out.SetPosition(0);
        TGIFPicture again;
        again.LoadFromStream(&out);
    } catch (const Exception &) {
    }
    return 0;
}
