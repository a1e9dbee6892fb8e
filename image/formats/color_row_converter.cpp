#include "image/formats/color_row_converter.h"

#include "image/core/bitmap/pixel_rows.h"
#include "image/core/util/lab.h"

#include <cstring>

TColorRowConverter ColorRowConverter = ConvertColorRow;

void CMYKToRGB(const uint8_t *Pixel, TRGB &Triple) { Triple = pxrows::CMYKToRGB(Pixel); }

std::array<uint8_t, 4> RGBToCMYK(const TRGB &Triple) {
    std::array<uint8_t, 4> bytes{};
    pxrows::RGBToCMYK(Triple, bytes.data());
    return bytes;
}

void ConvertColorRow(uint8_t *Source, int SourceKind, uint8_t *Dest, int DestKind, int Count, TIOParamsVals *) {
    if (Count <= 0 || DestKind < 0 || DestKind > 7)
        return;
    auto *out = reinterpret_cast<TRGB *>(Dest); // a BGR row is an array of triples
    const int pair = (SourceKind & 0x7F) * 8 + DestKind;
    switch (pair) {
    case crkRGB * 8 + crkBGR:
        CopyRGBSwapped(Dest, Source, Count);
        break;
    case crkBGR * 8 + crkBGR:
        std::memmove(Dest, Source, size_t(Count) * 3);
        break;
    case crkBGR * 8 + crkCMYK:
        pxrows::CMYKRow24(Source, Dest, Count);
        break;
    case crkBGR * 8 + crkCIELab:
        for (int x = 0; x < Count; ++x)
            RGBToCIELab(reinterpret_cast<const TRGB *>(Source)[x], Dest + 3 * x);
        break;
    case crkBGR * 8 + crkGrey:
        pxrows::GreyRow24(Source, Dest, Count);
        break;
    case crkCMYK * 8 + crkBGR:
        for (int x = 0; x < Count; ++x)
            out[x] = pxrows::CMYKToRGB(Source + 4 * x);
        break;
    case crkTIFFCMYK6 * 8 + crkBGR:
        for (int x = 0; x < Count; ++x) {
            uint8_t *p = Source + 6 * x;
            for (int i = 0; i < 4; ++i)
                p[i] = uint8_t(255 - p[i]);
            out[x] = pxrows::CMYKToRGB(p);
        }
        break;
    case crkCIELab * 8 + crkBGR:
        for (int x = 0; x < Count; ++x)
            out[x] = CIELabToRGB(Source + 3 * x);
        break;
    case crkRGB48Intel * 8 + crkBGR:
    case crkRGB48Motorola * 8 + crkBGR: {
        // The high byte of each 16-bit sample: second in little-endian files, first in big-endian ones.
        const int high = (SourceKind & 0x7F) == crkRGB48Intel ? 1 : 0;
        for (int x = 0; x < Count; ++x) {
            const uint8_t *p = Source + 6 * x + high;
            out[x] = MakeRGB(p[0], p[2], p[4]);
        }
        break;
    }
    default:
        break;
    }
}
