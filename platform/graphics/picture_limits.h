// The size limits every picture in the program shares: the platform's bitmaps, the image library
// and the GIF frames all check against these, so that no layer refuses a picture another one
// accepted (a picture the library reads must also fit the bitmap it is shown in).
#pragma once

#include <cstdint>

namespace picturelimits {

// Widest or tallest picture: the largest side the common file formats can declare (16-bit fields).
constexpr std::int64_t MaxSide = 65535;
// Most pixels in one picture: 2^30, e.g. 32768 x 32768; larger ones are not desktop pictures.
constexpr std::int64_t MaxPixels = std::int64_t(1) << 30;
// Most bytes of one picture's pixels: the largest allowed picture at 32 bits per pixel (4 GiB).
constexpr std::int64_t MaxBytes = std::int64_t(1) << 32;

} // namespace picturelimits
