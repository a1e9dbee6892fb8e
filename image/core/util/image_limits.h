// The image library's size limits, in one place. Every buffer whose size comes from outside (a file
// header, a caller, a resize) is checked here in 64 bits before anything is allocated, so that a
// forged or absurd size is refused with a clear message instead of wrapping a 32-bit product or
// exhausting memory.
#pragma once

#include "platform/core/exceptions.h"
#include "platform/graphics/picture_limits.h"

#include <cstdint>

// A size the image library refuses. Nothing has been allocated when it is raised.
class EPxImageLimit : public Exception {
  public:
    using Exception::Exception;
};

namespace pximage {

// The program's picture limits (side, pixels, bytes of one pixel block, memory or temporary file).
constexpr int64_t MaxImageSide = picturelimits::MaxSide;
constexpr int64_t MaxImagePixels = picturelimits::MaxPixels;
constexpr int64_t MaxImageBytes = picturelimits::MaxBytes;
// Row length and pixel offsets are 32-bit values throughout the library: width x bits must fit.
constexpr int64_t MaxRowBits = INT32_MAX;
// Most bytes in one of the small containers (lists, byte arrays, views of a file).
constexpr int64_t MaxBlockBytes = int64_t(1) << 31;

// Bytes per row, ((width x bits + alignment - 1) div alignment) x (alignment div 8), in 64 bits.
int64_t RowBytes64(int64_t Width, int64_t BitsPerPixel, int64_t AlignmentBits = 32);

// Checks a picture of Width x Height at BitsPerPixel: negative sizes, sides, pixel count, row bits
// and the total byte count. Returns the byte count (row length x height). A side of 0 is allowed
// (an empty picture, 0 bytes).
int64_t CheckImageSize(int64_t Width, int64_t Height, int64_t BitsPerPixel);

// Checks one block of Bytes (negative or above Limit refused); returns Bytes.
int64_t CheckBlockSize(int64_t Bytes, int64_t Limit = MaxBlockBytes);

// Count x ItemSize in 64 bits, checked as one block.
int64_t CheckedProduct(int64_t Count, int64_t ItemSize, int64_t Limit = MaxBlockBytes);

} // namespace pximage
