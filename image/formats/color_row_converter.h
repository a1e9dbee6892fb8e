// Colour-space changes of whole rows for the codecs. The JPEG and TIFF readers and writers do not
// convert pixels themselves: they call whatever ColorRowConverter holds, so one routine decides how
// CMYK, L*a*b*, grey and 48-bit rows map onto the bitmap's 24-bit rows.
#pragma once

#include "image/core/util/pixel_helpers.h"

#include <array>
#include <cstdint>

class TIOParamsVals;

// Row layouts the converter knows.
enum TColorRowKind : int {
    crkRGB = 0,        // red, green, blue
    crkBGR = 1,        // blue, green, red: a px24RGB row
    crkCMYK = 2,       // C, M, Y, K inverted (255 = no ink)
    crkTIFFCMYK6 = 3,  // C, M, Y, K as TIFF stores them (0 = no ink) and two further samples
    crkCIELab = 4,     // packed L*a*b* bytes
    crkGrey = 5,       // one byte
    crkRGB48Intel = 6, // three 16-bit little-endian samples
    crkRGB48Motorola = 7,
};

// Converts Count pixels from Source (of SourceKind) into Dest (of DestKind). Params is the image's
// record, for converters that want it. A pair the converter does not know leaves Dest as it was.
// SourceKind crkTIFFCMYK6 inverts the first four bytes of every source pixel in place.
using TColorRowConverter = void (*)(uint8_t *Source, int SourceKind, uint8_t *Dest, int DestKind, int Count,
                                    TIOParamsVals *Params);

void ConvertColorRow(uint8_t *Source, int SourceKind, uint8_t *Dest, int DestKind, int Count, TIOParamsVals *Params);

// Set once at start-up and only read afterwards, from any thread.
extern TColorRowConverter ColorRowConverter;

// Inverted CMYK bytes c0, c1, c2, k to the colour (red = c0 x k div 255 ...).
void CMYKToRGB(const uint8_t *Pixel, TRGB &Triple);
// The inverse, up to the truncation of the divisions: k = the largest channel (at least 1), then
// red x 255 div k, green x 255 div k, blue x 255 div k, k.
std::array<uint8_t, 4> RGBToCMYK(const TRGB &Triple);
