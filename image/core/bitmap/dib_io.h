// Packed device-independent bitmaps (a 40-byte or longer info header, a colour table or three
// bit-field masks, then rows padded to 4 bytes) to and from TPxBitmaps. A block always comes with
// its length and is checked against it before anything is read: a short or inconsistent block, or a
// run-length compressed one, is refused with EPxDIB and leaves the bitmap as it was.
#pragma once

#include "image/core/bitmap/px_bitmap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class EPxDIB : public Exception {
  public:
    using Exception::Exception;
};

class TPxDibbitmap;

// Reads a packed DIB of Length bytes into Bitmap: px1g for 1 bit (a colour table whose entry 0 is
// the brighter one inverts the bits, so the picture looks as the DIB does), px24RGB for 4, 8, 16,
// 24 and 32 bits and for the YUV formats of video capture (IYU1, IYU2, UYVY, UYNV, cyuv, YUY2, YUNV,
// YVYU, Y211, Y41P, CLJR, YVU9, YV12, I420, IYUV). Bottom-up and top-down (negative height) rows.
// The pixels are read from Pixels (PixelLength bytes) when given, else from behind the header and
// colour table. Returns the bit count.
int DIBToTPxBitmap(const uint8_t *Data, size_t Length, TPxBitmap &Bitmap, const uint8_t *Pixels = nullptr,
                   size_t PixelLength = 0);
// The same into the section of Target: 1 bit stays 1 bit, every other depth becomes 24 bits. A bit
// count other than 1, 4, 8, 16, 24 and 32 (and not a YUV format) leaves Target without a section.
int DIBToDibbitmap(const uint8_t *Data, size_t Length, TPxDibbitmap &Target, const uint8_t *Pixels = nullptr,
                   size_t PixelLength = 0);
// A packed DIB of the rectangle [X1, X2) x [Y1, Y2) of Bitmap (X2 or Y2 0: the width or height):
// 1 bit for px1g (black and white colour table), 24 bits for every other format.
std::vector<uint8_t> TPxBitmapToDIB(TPxBitmap &Bitmap, int X1 = 0, int Y1 = 0, int Y2 = 0, int X2 = 0);
