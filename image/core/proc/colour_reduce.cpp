#include "image/core/proc/colour_reduce.h"

#include "image/core/bitmap/pixel_rows.h"
#include "image/core/proc/quantizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

void Report(TObject *Sender, const TPxProgressEvent &Progress, int Percent) {
    if (Progress)
        Progress(Sender, Percent);
}

inline int GreySum(TRGB c) { return c.r * GreyWeightRed + c.g * GreyWeightGreen + c.b * GreyWeightBlue; }

} // namespace

void ReduceColors24(TPxBitmap &Bitmap, int N, TRGB *Palette, TObject *Sender, const TPxProgressEvent &Progress) {
    if (Bitmap.PixelFormat() != px24RGB || N <= 0)
        return;
    std::vector<TRGB> own;
    if (Palette == nullptr) {
        own.resize(size_t(std::max(N, 256)));
        Palette = own.data();
    }
    TPxQuantizer q(Bitmap, Palette, N);
    const int h = Bitmap.Height();
    for (int y = 0; y < h; ++y) {
        auto *row = static_cast<TRGB *>(Bitmap.ScanLine(y));
        for (int x = 0; x < Bitmap.Width(); ++x) {
            const int i = q.RGBToIndex(PackRGB(row[x]));
            if (i >= 0 && i < N)
                row[x] = Palette[i];
        }
        Report(Sender, Progress, int((y + 1) * 100 / (h + 0.5)));
    }
    Bitmap.UnmapAllRows();
}

void ConvertToGray24(TPxBitmap &Bitmap, int X1, int Y1, int X2, int Y2, TObject *Sender,
                     const TPxProgressEvent &Progress) {
    if (Bitmap.PixelFormat() != px24RGB)
        return;
    X2 = std::min(X2, Bitmap.Width());
    Y2 = std::min(Y2, Bitmap.Height());
    X1 = std::max(X1, 0);
    Y1 = std::max(Y1, 0);
    const int rows = Y2 - Y1;
    for (int y = Y1; y < Y2; ++y) {
        auto *row = static_cast<TRGB *>(Bitmap.ScanLine(y));
        for (int x = X1; x < X2; ++x) {
            const auto g = uint8_t(GrayOf(row[x]));
            row[x] = MakeRGB(g, g, g);
        }
        Report(Sender, Progress, int((y - Y1 + 1) * 100 / (rows + 0.5)));
    }
    Bitmap.UnmapAllRows();
}

std::unique_ptr<TPxBitmap> TwoColorsTo1Bit(TPxBitmap &Bitmap, TRGB &Colour0, TRGB &Colour1) {
    const int w = Bitmap.Width(), h = Bitmap.Height();
    if (w <= 0 || h <= 0)
        return nullptr;
    auto out = std::make_unique<TPxBitmap>();
    out->Allocate(w, h, px1g);
    uint32_t found[2] = {};
    int count = 0;
    for (int y = 0; y < h && count <= 2; ++y) {
        auto *d = static_cast<uint8_t *>(out->ScanLine(y));
        std::memset(d, 0, size_t(out->RowLength()));
        for (int x = 0; x < w; ++x) {
            const uint32_t c = PackRGB(Bitmap.GetPixelRGB(x, y));
            if ((count < 1 || c != found[0]) && (count < 2 || c != found[1])) {
                if (count < 2)
                    found[count] = c;
                ++count;
            }
            if (c != found[0])
                SetBit(d, x, true);
        }
    }
    if (count != 2)
        return nullptr;
    Colour0 = UnpackRGB(found[0]);
    Colour1 = UnpackRGB(found[1]);
    if (std::nearbyint(GreySum(Colour1) / 100.0) < std::nearbyint(GreySum(Colour0) / 100.0)) {
        InvertRows(*out);
        std::swap(Colour0, Colour1);
    }
    out->UnmapAllRows();
    return out;
}

int NearestPaletteIndex(const TRGB *Palette, int Count, uint32_t Colour) {
    const TRGB c = UnpackRGB(Colour);
    int best = 1000, index = 0;
    for (int i = 0; i < Count; ++i) {
        const TRGB p = Palette[i];
        const int d = std::abs(c.r - p.r) + std::abs(c.g - p.g) + std::abs(c.b - p.b);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

int QuantizeRows24To8(const uint8_t *Source, uint8_t *Target, int SourceBits, int TargetBits, int Width,
                      const TRGB *Palette, const TPxQuantizer *Quantizer) {
    const int w = Width;
    auto index = [&](int i) {
        const auto *p = Source + 3 * i;
        return Quantizer != nullptr ? Quantizer->RGBToIndex(PackRGB({p[0], p[1], p[2]})) : 0;
    };
    auto nibble = [&](int i) { return (Source[i / 2] >> (i % 2 == 0 ? 4 : 0)) & 15; };
    auto bit = [&](int i) { return (Source[i / 8] >> (7 - i % 8)) & 1; };
    auto triple = [&](int i, int v) { std::memcpy(Target + 3 * i, &Palette[v], 3); };
    const int key = SourceBits * 100 + TargetBits;
    switch (key) {
    case 2404:
        for (int i = 0; i < w; ++i)
            Target[i / 2] |= uint8_t((index(i) & 15) << (i % 2 == 0 ? 4 : 0));
        break;
    case 2408:
        for (int i = 0; i < w; ++i)
            Target[i] = uint8_t(index(i));
        break;
    case 2424:
        std::memcpy(Target, Source, size_t(w) * 3);
        break;
    case 3224:
        for (int i = 0; i < w; ++i)
            std::memcpy(Target + 3 * i, Source + 4 * i, 3);
        break;
    case 801:
        std::memset(Target, 0, size_t((w + 7) / 8));
        for (int i = 0; i < w; ++i)
            Target[i / 8] |= uint8_t(Source[i] << (7 - i % 8));
        break;
    case 808:
        std::memcpy(Target, Source, size_t(w));
        break;
    case 824:
        for (int i = 0; i < w; ++i)
            triple(i, Source[i]);
        break;
    case 101:
        std::memcpy(Target, Source, size_t((w + 7) / 8));
        break;
    case 104:
        for (int i = 0; i < w; ++i)
            Target[i / 2] |= uint8_t(bit(i) << (i % 2 == 0 ? 4 : 0));
        break;
    case 108:
        for (int i = 0; i < w; ++i)
            Target[i] = uint8_t(bit(i));
        break;
    case 124:
        for (int i = 0; i < w; ++i)
            triple(i, bit(i));
        break;
    case 404:
        std::memcpy(Target, Source, size_t((w + 1) / 2));
        break;
    case 408:
        for (int i = 0; i < w; ++i)
            Target[i] = uint8_t(nibble(i));
        break;
    case 424:
        for (int i = 0; i < w; ++i)
            triple(i, nibble(i));
        break;
    default:
        return 0;
    }
    switch (TargetBits) {
    case 1:
        return (w + 7) / 8;
    case 4:
        return (w + 1) / 2;
    case 8:
        return w;
    case 24:
        return 3 * w;
    default:
        return 0;
    }
}
