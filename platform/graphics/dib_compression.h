// The compression field of a device-independent bitmap's information header, as BMP files, icons,
// clipboard bitmaps and video frames store it.
#pragma once

#include <cstdint>

enum TDIBCompression : uint32_t {
    BiRGB = 0,
    BiRLE8 = 1,
    BiRLE4 = 2,
    BiBitfields = 3,
    BiJPEG = 4,
    BiPNG = 5,
    BiAlphaBitfields = 6, // bit fields with an alpha mask
};
