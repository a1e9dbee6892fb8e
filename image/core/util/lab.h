// CIE L*a*b* (D65 white, sRGB primaries and transfer curve) for 24-bit colours, and its packed
// 3-byte form: byte 0 lightness x 255 / 100, bytes 1 and 2 a* and b* as signed bytes, each rounded
// and limited to its range.
#pragma once

#include "image/core/util/pixel_helpers.h"

struct TLabValues {
    double L, A, B;
};

TLabValues RGBToLabValues(TRGB Colour);
TRGB LabValuesToRGB(const TLabValues &Lab);
// Packed lightness, a*, b* bytes.
void RGBToCIELab(TRGB Colour, uint8_t Lab[3]);
TRGB CIELabToRGB(const uint8_t Lab[3]);
