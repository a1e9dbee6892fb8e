#include "image/core/proc/black_white.h"

#include "image/core/bitmap/pixel_rows.h"
#include "image/core/bitmap/px_bitmap.h"

#include <cmath>
#include <cstring>
#include <vector>

const uint8_t PxDitherMatrix[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                      {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                      {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                      {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

namespace {

// Grey level 0..255 of pixel x of a row, as the threshold conversion and the histogram read it.
int GreyAt(const uint8_t *row, int x, TPxPixelFormat f, const TRGB *pal) {
    switch (f) {
    case px1g:
        return GetBit(row, x) ? 255 : 0;
    case px8p:
        return GrayOf(pal[row[x]]);
    case px8g:
        return row[x];
    case px16g:
        return row[2 * x + 1];
    case px24RGB:
        return GrayOf(reinterpret_cast<const TRGB *>(row)[x]);
    case px32f: {
        float v;
        std::memcpy(&v, row + 4 * x, 4);
        return int(std::trunc(v * 255));
    }
    case pxCMYK:
        return GrayOf(pxrows::CMYKToRGB(row + 4 * x));
    case pxRGB48: {
        const uint8_t *p = row + 6 * x;
        return (p[1] * GreyWeightRed + p[3] * GreyWeightGreen + p[5] * GreyWeightBlue) / 100;
    }
    default:
        return 0;
    }
}

} // namespace

void Histogram256(TPxBitmap &Bitmap, int64_t Counters[256]) {
    std::fill_n(Counters, 256, 0);
    const TPxPixelFormat f = Bitmap.PixelFormat();
    TPxRowAccessScope access(Bitmap, pxaRead);
    for (int y = 0; y < Bitmap.Height(); ++y) {
        const auto *row = static_cast<const uint8_t *>(Bitmap.ScanLine(y));
        for (int x = 0; x < Bitmap.Width(); ++x) {
            int g = f == px1g ? (GetBit(row, x) ? 1 : 0) : GreyAt(row, x, f, Bitmap.Palette());
            ++Counters[std::clamp(g, 0, 255)];
        }
    }
}

TRGB AverageRGB(TPxBitmap &Bitmap) {
    try {
        const int w = Bitmap.Width(), h = Bitmap.Height();
        if (w <= 0 || h <= 0)
            return {};
        const bool colour = Bitmap.PixelFormat() == px24RGB;
        TPxRowAccessScope access(Bitmap, pxaRead);
        int64_t tr = 0, tg = 0, tb = 0;
        for (int y = 0; y < h; ++y) {
            const auto *row = static_cast<const uint8_t *>(Bitmap.ScanLine(y));
            int64_t sr = 0, sg = 0, sb = 0;
            if (colour) {
                // Row sums of 24-bit pixels in one pass without the per-format switch.
                uint32_t r32, g32, b32;
                pxrows::SumRow24(row, w, r32, g32, b32);
                tr += r32 / unsigned(w);
                tg += g32 / unsigned(w);
                tb += b32 / unsigned(w);
                continue;
            }
            for (int x = 0; x < w; ++x) {
                const TRGB c = pxrows::PixelRGB(row, x, Bitmap.PixelFormat(), Bitmap.Palette());
                sr += c.r;
                sg += c.g;
                sb += c.b;
            }
            tr += sr / w;
            tg += sg / w;
            tb += sb / w;
        }
        return MakeRGB(uint8_t(tr / h), uint8_t(tg / h), uint8_t(tb / h));
    } catch (const Exception &) {
        return MakeRGB(128, 128, 128);
    }
}

static int MaxEntropyThreshold(TPxBitmap &Source) {
    int64_t h[256];
    Histogram256(Source, h);
    const double n = double(Source.Width()) * Source.Height();
    double p[256];
    double E = 0;
    for (int i = 0; i < 256; ++i) {
        p[i] = h[i] / n;
        if (p[i] > 0)
            E -= p[i] * std::log(p[i]);
    }
    int threshold = -2;
    double best = 0, phi = 0, P = 0, Eb = 0;
    for (int t = 1; t <= 255; ++t) {
        P += p[t - 1];
        if (p[t - 1] > 0)
            Eb -= p[t - 1] * std::log(p[t - 1]);
        if (P > 0 && P < 1)
            phi = std::log(P - P * P) + Eb / P + (E - Eb) / (1 - P);
        if (phi > best) {
            best = phi;
            threshold = t;
        }
    }
    return threshold;
}

void ConvertTo1BitThreshold(TPxBitmap &Source, TPxBitmap &Target, int Threshold) {
    const TPxPixelFormat f = Source.PixelFormat();
    if (f == px1g) {
        Target.AssignImage(Source);
        return;
    }
    if (Threshold == -2)
        Threshold = MaxEntropyThreshold(Source);
    else if (Threshold == -1)
        Threshold = GrayOf(AverageRGB(Source));
    TPxRowAccessScope readSrc(Source, pxaRead);
    TPxRowAccessScope writeDst(Target, pxaWrite);
    const int w = std::min(Source.Width(), Target.Width());
    const int len = Target.RowLength();
    std::vector<uint8_t> grey(f == px24RGB ? size_t(w) + 8 : 0);
    for (int y = 0; y < std::min(Source.Height(), Target.Height()); ++y) {
        const auto *s = static_cast<const uint8_t *>(Source.ScanLine(y));
        auto *d = static_cast<uint8_t *>(Target.ScanLine(y));
        std::memset(d, 0, size_t(len));
        if (f == px24RGB) {
            pxrows::GreyRow24(s, grey.data(), w);
            pxrows::ThresholdRow(grey.data(), d, w, Threshold);
            continue;
        }
        for (int x = 0; x < w; ++x)
            if (GreyAt(s, x, f, Source.Palette()) >= Threshold)
                d[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    Source.UnmapAllRows();
    Target.UnmapAllRows();
}

void BitmapToBWOrdered(TPxBitmap &Bitmap) {
    if (Bitmap.PixelFormat() != px24RGB)
        return;
    TPxBitmap bw;
    bw.Allocate(Bitmap.Width(), Bitmap.Height(), px1g);
    {
        TPxRowAccessScope readSrc(Bitmap, pxaRead);
        TPxRowAccessScope writeDst(bw, pxaWrite);
        for (int y = 0; y < Bitmap.Height(); ++y) {
            const auto *s = static_cast<const TRGB *>(Bitmap.ScanLine(y));
            auto *d = static_cast<uint8_t *>(bw.ScanLine(y));
            std::memset(d, 0, size_t(bw.RowLength()));
            for (int x = 0; x < Bitmap.Width(); ++x) {
                const TRGB c = s[x];
                const int level = (c.r >= 251 && c.g >= 251 && c.b >= 251) ? 64 : GrayOf(c) >> 2;
                if (PxDitherMatrix[x & 7][y & 7] < level)
                    d[x >> 3] |= uint8_t(0x80 >> (x & 7));
            }
        }
        Bitmap.UnmapAllRows();
        bw.UnmapAllRows();
    }
    Bitmap.AssignImage(bw);
}

void BitmapToBWThreshold(TPxBitmap &Bitmap, int Threshold) {
    if (Bitmap.PixelFormat() != px24RGB)
        return;
    TPxBitmap bw;
    bw.Allocate(Bitmap.Width(), Bitmap.Height(), px1g);
    ConvertTo1BitThreshold(Bitmap, bw, Threshold);
    Bitmap.AssignImage(bw);
}
