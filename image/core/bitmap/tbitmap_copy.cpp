#include "image/core/bitmap/tbitmap_copy.h"

#include "platform/graphics/bitmap.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

// Entry b holds the eight pixels of byte b, most significant bit first, each three bytes of 0 or 255.
using TBitExpandTable = std::array<std::array<uint8_t, 24>, 256>;

constexpr TBitExpandTable BuildBitExpandTable() {
    TBitExpandTable t{};
    for (int b = 0; b < 256; ++b)
        for (int k = 0; k < 8; ++k)
            for (int c = 0; c < 3; ++c)
                t[size_t(b)][size_t(3 * k + c)] = (b & (0x80 >> k)) != 0 ? 255 : 0;
    return t;
}

constexpr TBitExpandTable BitExpandTable = BuildBitExpandTable();

} // namespace

void CopyTBitmap(TBitmap &Source, TBitmap &Target) {
    if (&Source == &Target)
        return;
    const TPixelFormat format = Source.PixelFormat();
    if (Source.Width() == 0 || Source.Height() == 0) {
        Target.SetPixelFormat(format);
        Target.SetSize(1, 1);
        return;
    }
    if (Target.Width() != Source.Width() || Target.Height() != Source.Height() || Target.PixelFormat() != format) {
        Target.SetPixelFormat(format);
        Target.SetSize(1, 1);
        Target.SetSize(Source.Width(), Source.Height());
    }
    if (!Source.Palette().empty())
        Target.SetPalette(Source.Palette());
    // Rows lie bottom-up in one block: the bottom row has the lowest address.
    const int bottom = Source.Height() - 1;
    std::memcpy(Target.ScanLine(bottom), Source.ScanLine(bottom),
                size_t(Source.BytesPerScanLine()) * size_t(Source.Height()));
}

std::unique_ptr<TBitmap> CloneTBitmap(TBitmap &Source) {
    auto copy = std::make_unique<TBitmap>();
    CopyTBitmap(Source, *copy);
    return copy;
}

void Expand1bitTBitmapTo24(TBitmap &Source, TBitmap &Target, TObject *Sender, const TPxProgressEvent &Progress) {
    const int width = Source.Width(), height = Source.Height();
    Target.SetPixelFormat(pf24bit);
    Target.SetSize(1, 1);
    Target.SetSize(width, height);
    const int whole = width / 8, rest = width % 8;
    for (int y = 0; y < height; ++y) {
        const auto *s = static_cast<const uint8_t *>(Source.ScanLine(y));
        auto *d = static_cast<uint8_t *>(Target.ScanLine(y));
        for (int i = 0; i < whole; ++i, d += 24)
            std::memcpy(d, BitExpandTable[s[i]].data(), 24);
        if (rest != 0)
            std::memcpy(d, BitExpandTable[s[whole]].data(), size_t(rest) * 3);
        if (Progress)
            Progress(Sender, int(std::trunc((y + 1) * 100 / (height + 0.5))));
    }
}
