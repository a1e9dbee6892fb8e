// Turning a decoded picture upright by its EXIF/TIFF orientation value. Every value is a mirror, a
// quarter turn or both, so the pixels are moved exactly, whatever their format. The transposing
// values read the source by columns; the target is built in strips of rows held in memory, each
// strip filled from one sequential pass over the source rows, so file-held pictures work too.
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/util/pixel_helpers.h"
#include "image/core/util/utility.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Where target pixel (tx, ty) comes from, for a W x H source.
struct TMapping {
    int Orientation, W, H;
    bool Transposed() const { return Orientation >= 5; }
    int SourceX(int tx, int ty) const {
        switch (Orientation) {
        case 2:
        case 3:
            return W - 1 - tx;
        case 4:
            return tx;
        case 5:
        case 6:
            return ty;
        default: // 7, 8
            return W - 1 - ty;
        }
    }
    int SourceY(int tx, int ty) const {
        switch (Orientation) {
        case 2:
            return ty;
        case 3:
        case 4:
            return H - 1 - ty;
        case 5:
        case 8:
            return tx;
        default: // 6, 7
            return H - 1 - tx;
        }
    }
};

inline void CopyPixel(const uint8_t *s, int sx, uint8_t *d, int dx, int bits) {
    if (bits == 1)
        SetBit(d, dx, GetBit(s, sx));
    else
        std::memcpy(d + size_t(dx) * size_t(bits / 8), s + size_t(sx) * size_t(bits / 8), size_t(bits / 8));
}

// Source transformed into Target (allocated here, same format and location preference).
void Transform(TPxBitmap &Source, TPxBitmap &Target, int Orientation) {
    const int W = Source.Width(), H = Source.Height(), bits = Source.BitCount();
    const TMapping map{Orientation, W, H};
    const int TW = map.Transposed() ? H : W, TH = map.Transposed() ? W : H;
    Target.SetMemoryThreshold(Source.MemoryThreshold());
    Target.SetLocation(Source.Location() == pxTBitmap ? pxMemory : Source.Location());
    Target.Allocate(TW, TH, Source.PixelFormat());
    TPxRowAccessScope readSrc(Source, pxaRead);
    TPxRowAccessScope writeDst(Target, pxaWrite);
    const size_t len = size_t(Target.RowLength());
    if (!map.Transposed()) {
        // One source row per target row.
        std::vector<uint8_t> row(size_t(Source.RowLength()));
        for (int ty = 0; ty < TH; ++ty) {
            std::memcpy(row.data(), Source.ScanLine(map.SourceY(0, ty)), row.size());
            auto *d = static_cast<uint8_t *>(Target.ScanLine(ty));
            std::memset(d, 0, len);
            for (int tx = 0; tx < TW; ++tx)
                CopyPixel(row.data(), map.SourceX(tx, ty), d, tx, bits);
        }
    } else {
        // A target row is a source column: strips of target rows, one pass over the source each.
        const int strip = int(std::clamp<size_t>((size_t(8) << 20) / std::max<size_t>(len, 1), 1, size_t(TH)));
        std::vector<uint8_t> rows(len * size_t(strip));
        for (int ty0 = 0; ty0 < TH; ty0 += strip) {
            const int n = std::min(strip, TH - ty0);
            std::fill(rows.begin(), rows.end(), 0);
            for (int sy = 0; sy < H; ++sy) {
                const auto *s = static_cast<const uint8_t *>(Source.ScanLine(sy));
                // The target column this source row fills: SourceY(tx, ty) == sy.
                const int tx = (Orientation == 5 || Orientation == 8) ? sy : H - 1 - sy;
                for (int k = 0; k < n; ++k)
                    CopyPixel(s, map.SourceX(tx, ty0 + k), rows.data() + size_t(k) * len, tx, bits);
            }
            for (int k = 0; k < n; ++k)
                std::memcpy(Target.ScanLine(ty0 + k), rows.data() + size_t(k) * len, len);
        }
    }
    Source.UnmapAllRows();
    Target.UnmapAllRows();
}

} // namespace

void ApplyEXIFOrientation(TPxBitmap &Bitmap, int Orientation) {
    if (Orientation < 2 || Orientation > 8 || Bitmap.IsEmpty())
        return;
    TPxBitmap turned;
    Transform(Bitmap, turned, Orientation);
    for (int i = 0; i < Bitmap.PaletteCount() && i < turned.PaletteCount(); ++i)
        turned.Palette()[i] = Bitmap.Palette()[i];
    TPxBitmap turnedAlpha;
    const bool alpha = Bitmap.HasAlphaChannel();
    if (alpha)
        Transform(*Bitmap.AlphaChannel(), turnedAlpha, Orientation);
    Bitmap.AssignImage(turned);
    if (alpha)
        Bitmap.AlphaChannel()->Assign(&turnedAlpha);
}
