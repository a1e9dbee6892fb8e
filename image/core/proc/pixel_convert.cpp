// Pixel-format conversion of TPxBitmap: the image moves into a temporary bitmap, this one is
// allocated in the new format (location preference and memory threshold apply again), and every
// row is converted from the temporary's row of the same index. One source and one target row are
// in use at a time, and they belong to two bitmaps, so file-held pictures of any size convert.
#include "image/core/bitmap/pixel_rows.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/bitmap/tbitmap_copy.h"
#include "image/core/proc/black_white.h"
#include "image/core/proc/quantizer.h"
#include "platform/graphics/bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace pxrows;

AnsiString RefusedText(TPxPixelFormat from, TPxPixelFormat to) {
    auto name = [](TPxPixelFormat f) -> const char * {
        switch (f) {
        case px1g:
            return "1bit gray scale";
        case px8p:
            return "8bit paletted";
        case px8g:
            return "8bit gray scale";
        case px16g:
            return "16bit gray scale";
        case px32f:
            return "32bit float point gray scale";
        case pxRGB48:
            return "48 bit RGB";
        case pxCMYK:
            return "CMYK";
        default:
            return "unknown";
        }
    };
    return AnsiString(name(from)) + " to " + name(to) + " not supported";
}

bool Refused(TPxPixelFormat from, TPxPixelFormat to) {
    if (to == pxCMYK)
        return from != px24RGB;
    if (from == pxCMYK)
        return to != px24RGB;
    return false;
}

inline unsigned Grey16(TRGB c) {
    return (unsigned(c.r) * 256 * 212 + unsigned(c.g) * 256 * 713 + unsigned(c.b) * 256 * 75) / 1000;
}
inline float GreyF(TRGB c) { return float((c.r * 0.2126 + c.g * 0.7152 + c.b * 0.0722) / 255); }

void SetGreyPalette(TPxBitmap &b) {
    for (int i = 0; i < 256; ++i)
        b.Palette()[i] = MakeRGB(uint8_t(i), uint8_t(i), uint8_t(i));
}

// The common conversions from 24-bit colour in loops of their own; false for the other pairs.
bool ConvertRow24Fast(const uint8_t *s, uint8_t *d, int w, TPxPixelFormat to) {
    switch (to) {
    case px8g:
        GreyRow24(s, d, w);
        return true;
    case pxCMYK:
        CMYKRow24(s, d, w);
        return true;
    case px32f:
        FloatGreyRow24(s, reinterpret_cast<float *>(d), w);
        return true;
    default:
        return false;
    }
}

// Writes one converted row for every pair except those going to px1g (dither / threshold) and to px8p
// from colour (quantizer).
void ConvertRow(const uint8_t *s, uint8_t *d, int w, TPxPixelFormat from, TPxPixelFormat to, const TRGB *pal) {
    // The source colour of pixel x through the common 24-bit path, used by the rows from palettes.
    switch (from) {
    case px1g:
        for (int x = 0; x < w; ++x) {
            const bool on = GetBit(s, x);
            switch (to) {
            case px8p:
                d[x] = on ? 1 : 0;
                break;
            case px8g:
                d[x] = on ? 255 : 0;
                break;
            case px16g:
                Write16(d + 2 * x, on ? 65535 : 0);
                break;
            case px24RGB:
                std::memset(d + 3 * x, on ? 255 : 0, 3);
                break;
            case px32f:
                WriteFloat(d + 4 * x, on ? 1.0f : 0.0f);
                break;
            case pxRGB48:
                std::memset(d + 6 * x, on ? 255 : 0, 6);
                break;
            default:
                break;
            }
        }
        break;
    case px8p:
    case px24RGB:
    case pxRGB48:
        // No conversion is defined from 48-bit colour; the high byte of each value is what the
        // renderer shows, so the other formats are computed from that colour (px8p: grey palette).
        for (int x = 0; x < w; ++x) {
            const TRGB c = from == px8p      ? pal[s[x]]
                           : from == px24RGB ? reinterpret_cast<const TRGB *>(s)[x]
                                             : MakeRGB(s[6 * x + 1], s[6 * x + 3], s[6 * x + 5]);
            switch (to) {
            case px8p:
            case px8g:
                d[x] = uint8_t(GrayOf(c));
                break;
            case px16g:
                Write16(d + 2 * x, Grey16(c));
                break;
            case px24RGB:
                reinterpret_cast<TRGB *>(d)[x] = c;
                break;
            case px32f:
                WriteFloat(d + 4 * x, GreyF(c));
                break;
            case pxCMYK:
                RGBToCMYK(c, d + 4 * x);
                break;
            case pxRGB48:
                Write16(d + 6 * x, c.r * 257u);
                Write16(d + 6 * x + 2, c.g * 257u);
                Write16(d + 6 * x + 4, c.b * 257u);
                break;
            default:
                break;
            }
        }
        break;
    case px8g:
        switch (to) {
        case px8p:
            std::memcpy(d, s, size_t(w));
            break;
        case px16g:
            for (int x = 0; x < w; ++x)
                Write16(d + 2 * x, unsigned(s[x]) << 8);
            break;
        case px24RGB:
            for (int x = 0; x < w; ++x)
                std::memset(d + 3 * x, s[x], 3);
            break;
        case px32f:
            for (int x = 0; x < w; ++x)
                WriteFloat(d + 4 * x, float(s[x] / 255.0));
            break;
        case pxRGB48:
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < 3; ++k)
                    Write16(d + 6 * x + 2 * k, s[x] * 257u);
            break;
        default:
            break;
        }
        break;
    case px16g:
        for (int x = 0; x < w; ++x) {
            const unsigned v = Read16(s + 2 * x);
            switch (to) {
            case px8p:
            case px8g:
                d[x] = uint8_t(v >> 8);
                break;
            case px24RGB:
                std::memset(d + 3 * x, int(v >> 8), 3);
                break;
            case px32f:
                WriteFloat(d + 4 * x, float(v / 65535.0));
                break;
            case pxRGB48:
                for (int k = 0; k < 3; ++k)
                    Write16(d + 6 * x + 2 * k, v);
                break;
            default:
                break;
            }
        }
        break;
    case px32f:
        for (int x = 0; x < w; ++x) {
            const double v = ReadFloat(s + 4 * x);
            // Values outside 0..1 are not clamped: the low bits of the truncated integer are kept.
            const auto t255 = int64_t(std::trunc(v * 255));
            const auto t65535 = int64_t(std::trunc(v * 65535));
            switch (to) {
            case px8p:
            case px8g:
                d[x] = uint8_t(t255);
                break;
            case px16g:
                Write16(d + 2 * x, unsigned(t65535));
                break;
            case px24RGB:
                std::memset(d + 3 * x, int(uint8_t(t255)), 3);
                break;
            case pxRGB48:
                for (int k = 0; k < 3; ++k)
                    Write16(d + 6 * x + 2 * k, unsigned(t65535));
                break;
            default:
                break;
            }
        }
        break;
    case pxCMYK:
        for (int x = 0; x < w; ++x)
            reinterpret_cast<TRGB *>(d)[x] = CMYKToRGB(s + 4 * x);
        break;
    default:
        break;
    }
}

// Dither level 0..63 of pixel x (64: always white).
int DitherLevel(const uint8_t *s, int x, TPxPixelFormat f, const TRGB *pal) {
    switch (f) {
    case px8p:
        return GrayOf(pal[s[x]]) >> 2;
    case px8g:
        return s[x] >> 2;
    case px16g:
        return Read16(s + 2 * x) >> 10;
    case px24RGB:
        return GrayOf(reinterpret_cast<const TRGB *>(s)[x]) >> 2;
    case px32f:
        return int(std::trunc(ReadFloat(s + 4 * x) * 255)) >> 2;
    case pxRGB48:
        return GrayOf(MakeRGB(s[6 * x + 1], s[6 * x + 3], s[6 * x + 5])) >> 2;
    default:
        return 0;
    }
}

} // namespace

void TPxBitmap::ConvertRows(TPxBitmap &Source, TPxPixelFormat Format) {
    const TPxPixelFormat from = Source.FPixelFormat;
    const int w = FWidth, h = FHeight;
    if (Format == px1g) {
        if (BWConversionMethod == 1) {
            ConvertTo1BitThreshold(Source, *this, -1);
            return;
        }
        if (BWConversionMethod != 0)
            return;
    }
    std::unique_ptr<TPxQuantizer> quantizer;
    if (Format == px8p) {
        if (from == px1g) {
            FPalette[0] = MakeRGB(0, 0, 0);
            FPalette[1] = MakeRGB(255, 255, 255);
        } else if (from == px8p) {
            CopyPaletteFrom(Source);
        } else if (from == px24RGB) {
            quantizer = std::make_unique<TPxQuantizer>(Source, FPalette.get(), PaletteSizeForConversion);
        } else {
            SetGreyPalette(*this);
        }
    }
    TPxRowAccessScope readSrc(Source, pxaRead);
    TPxRowAccessScope writeDst(*this, pxaWrite);
    std::vector<uint8_t> levels(Format == px1g ? size_t(w) + 8 : 0);
    for (int y = 0; y < h; ++y) {
        const auto *s = static_cast<const uint8_t *>(Source.ScanLine(y));
        auto *d = static_cast<uint8_t *>(ScanLine(y));
        if (Format == px1g) {
            // Levels of the row first, then eight pixels a byte against the matrix column.
            if (from == px24RGB) {
                GreyRow24(s, levels.data(), w);
                for (int x = 0; x < w; ++x)
                    levels[size_t(x)] >>= 2;
            } else {
                for (int x = 0; x < w; ++x)
                    levels[size_t(x)] = uint8_t(DitherLevel(s, x, from, Source.FPalette.get()));
            }
            std::memset(d, 0, size_t(FRowLength));
            uint8_t column[8];
            for (int k = 0; k < 8; ++k)
                column[k] = PxDitherMatrix[k][y & 7];
            DitherRow(levels.data(), d, w, column);
        } else if (from == px24RGB && !quantizer && ConvertRow24Fast(s, d, w, Format)) {
        } else if (quantizer) {
            for (int x = 0; x < w; ++x) {
                d[x] = uint8_t(quantizer->RGBToIndex(PackRGB(reinterpret_cast<const TRGB *>(s)[x])));
            }
        } else {
            ConvertRow(s, d, w, from, Format, Source.FPalette.get());
        }
    }
    Source.UnmapAllRows();
    UnmapAllRows();
}

void TPxBitmap::ConvertTBitmap(TPxPixelFormat Format) {
    if (FTBitmap->Width() == 0 || FTBitmap->Height() == 0) {
        if (Format == px1g || Format == px24RGB) {
            FTBitmap->SetPixelFormat(Format == px1g ? pf1bit : pf24bit);
            FPixelFormat = Format;
            RecomputeRow();
        }
        return;
    }
    const TPixelFormat pf = FTBitmap->PixelFormat();
    if (pf == pf1bit && Format == px24RGB) {
        // Each bit becomes 0 or 255 in all three bytes.
        TBitmap *wide = new TBitmap();
        Expand1bitTBitmapTo24(*FTBitmap, *wide);
        if (FTBitmapNotOwned) {
            FTBitmap->Assign(wide);
            delete wide;
        } else {
            delete FTBitmap;
            FTBitmap = wide;
        }
    } else if (pf == pf24bit && Format == px1g) {
        TPxBitmap wrap;
        wrap.WrapTBitmap(FTBitmap, false);
        if (BWConversionMethod == 0)
            BitmapToBWOrdered(wrap);
        else if (BWConversionMethod == 1)
            BitmapToBWThreshold(wrap, -1);
        else
            return;
        wrap.WrapTBitmap(nullptr, false);
    } else {
        return; // any other pair leaves the TBitmap as it is
    }
    FPixelFormat = Format;
    RecomputeRow();
}

void TPxBitmap::ConvertTo(TPxPixelFormat Format) {
    if (FLocation == pxTBitmap && FTBitmap != nullptr) {
        ConvertTBitmap(Format);
        return;
    }
    TPxBitmap source;
    MoveContentTo(source);
    FWidth = source.FWidth;
    FHeight = source.FHeight;
    FPixelFormat = Format;
    AllocatePixels();
    if (Refused(source.FPixelFormat, Format))
        throw Exception(RefusedText(source.FPixelFormat, Format));
    if (source.FPixelFormat != pxNone && Format != pxNone)
        ConvertRows(source, Format);
    FAlpha = std::move(source.FAlpha);
    UpdateTBitmapPalette();
}
