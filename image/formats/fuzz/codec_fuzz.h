// Any bytes through one codec's reader, parameters only and whole: a picture of the stated size or the
// abort flag, never a crash; a small decoded picture is written again and reads back the same size.
#pragma once

#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/image_io.h"
#include "platform/core/streams.h"

#include <cstdint>
#include <cstdlib>

// RoundTrip off for formats whose writer does not write the picture at its own size (icons take the
// record's size list) or that have no writer.
inline int FuzzCodec(const uint8_t *data, size_t size, int Code, bool RoundTrip = true) {
    TPxImageIO io;
    TPxMemStream s(data, int64_t(size));
    io.ReadParamsFromStreamOfType(s, Code);
    s.SetPosition(0);
    io.LoadFromStreamOfType(s, Code);
    if (io.Aborting)
        return 0;
    TPxBitmap &b = *io.PxBitmap();
    if (b.Width() != io.Params().Width || b.Height() != io.Params().Height)
        std::abort();
    if (RoundTrip && b.Width() > 0 && b.Height() > 0 && int64_t(b.Width()) * b.Height() <= 1 << 16) {
        TMemoryStream out;
        io.SaveToStreamOfType(out, Code);
        out.SetPosition(0);
        TPxImageIO back;
        back.LoadFromStreamOfType(out, Code);
        if (back.Aborting || back.PxBitmap()->Width() != b.Width())
            std::abort();
    }
    return 0;
}
