#include "image/core/bitmap/dib_io.h"

#include "image/core/bitmap/dib_bitmap.h"
#include "image/core/util/image_limits.h"
#include "image/core/util/pixel_helpers.h"
#include "image/core/util/utility.h"
#include "platform/core/byte_io.h"
#include "platform/graphics/dib_compression.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace {

// Bits of a 16-bit channel to 8 bits: shifts from the mask's position and width.
uint8_t Channel16(uint32_t p, uint32_t mask) {
    if (mask == 0)
        return 0;
    const int shift = __builtin_ctz(mask), width = BitMaskWidth(mask);
    const uint32_t v = (p & mask) >> shift;
    return uint8_t(width >= 8 ? v >> (width - 8) : v << (8 - width));
}

constexpr uint32_t FourCC(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) | uint32_t(uint8_t(c[1])) << 8 | uint32_t(uint8_t(c[2])) << 16 |
           uint32_t(uint8_t(c[3])) << 24;
}

// A packed YUV layout: each group of Bytes bytes gives Pixels pixels. Y[i], Cb[i] and Cr[i] are the
// byte offsets of pixel i's samples inside the group.
struct TPackedYUV {
    uint32_t Code;
    int Bytes, Pixels;
    int Y[8], Cb[8], Cr[8];
    bool WholeRow;    // every pixel converted (otherwise groups start below width - 1)
    bool BottomFirst; // with a positive height the first stored row is the bottom one
};

constexpr TPackedYUV PackedYUV[] = {
    {FourCC("IYU1"), 6, 4, {1, 2, 4, 5}, {0, 0, 0, 0}, {3, 3, 3, 3}, false, false},
    {FourCC("IYU2"), 3, 1, {1}, {0}, {2}, true, false},
    {FourCC("UYVY"), 4, 2, {1, 3}, {0, 0}, {2, 2}, false, false},
    {FourCC("UYNV"), 4, 2, {1, 3}, {0, 0}, {2, 2}, false, false},
    {FourCC("cyuv"), 4, 2, {1, 3}, {0, 0}, {2, 2}, false, true},
    {FourCC("YUY2"), 4, 2, {0, 2}, {1, 1}, {3, 3}, false, false},
    {FourCC("YUNV"), 4, 2, {0, 2}, {1, 1}, {3, 3}, false, false},
    {FourCC("YVYU"), 4, 2, {0, 2}, {3, 3}, {1, 1}, false, false},
    {FourCC("Y211"), 4, 4, {0, 0, 2, 2}, {1, 1, 1, 1}, {3, 3, 3, 3}, false, false},
    {FourCC("Y41P"),
     12,
     8,
     {1, 3, 5, 7, 8, 9, 10, 11},
     {0, 0, 0, 0, 4, 4, 4, 4},
     {2, 2, 2, 2, 6, 6, 6, 6},
     false,
     true},
};

// Planar layouts: the Y plane, then two chroma planes of (height div Ratio) x (width div Ratio).
struct TPlanarYUV {
    uint32_t Code;
    int Ratio;
    bool CbFirst;
};

constexpr TPlanarYUV PlanarYUV[] = {
    {FourCC("YVU9"), 4, false},
    {FourCC("YV12"), 2, false},
    {FourCC("I420"), 2, true},
    {FourCC("IYUV"), 2, true},
};

const TPackedYUV *FindPacked(uint32_t Code) {
    for (const auto &p : PackedYUV)
        if (p.Code == Code)
            return &p;
    return nullptr;
}
const TPlanarYUV *FindPlanar(uint32_t Code) {
    for (const auto &p : PlanarYUV)
        if (p.Code == Code)
            return &p;
    return nullptr;
}
bool IsYUV(uint32_t Code) {
    return FindPacked(Code) != nullptr || FindPlanar(Code) != nullptr || Code == FourCC("CLJR");
}

// Groups of a packed row: every pixel for a whole-row layout, else groups starting below width - 1.
int64_t PackedGroups(const TPackedYUV *Packed, int Width) {
    const int pixels = Packed != nullptr ? Packed->Pixels : 4;
    if (Packed != nullptr && Packed->WholeRow)
        return Width;
    return (int64_t(Width) - 1 + pixels - 1) / pixels;
}

// Bytes a YUV picture of Width x Height takes.
int64_t YUVBytes(uint32_t Code, int Width, int Height) {
    if (const TPlanarYUV *planar = FindPlanar(Code))
        return int64_t(Width) * Height + 2 * int64_t(Width / planar->Ratio) * (Height / planar->Ratio);
    const TPackedYUV *packed = FindPacked(Code);
    return PackedGroups(packed, Width) * (packed != nullptr ? packed->Bytes : 4) * Height;
}

// The caller has checked the length (YUVBytes). Video YUV pictures carry no row padding; rows run top-down for a
// positive height (bottom-up for the two formats marked so) and the other way for a negative one.
void ReadYUV(uint32_t Code, const uint8_t *Pixels, int Width, int32_t RawHeight, TPxBitmap &Bitmap) {
    const int height = int(RawHeight < 0 ? -int64_t(RawHeight) : RawHeight);
    const TPackedYUV *packed = FindPacked(Code);
    const TPlanarYUV *planar = FindPlanar(Code);
    const bool bottomFirst = (packed != nullptr && packed->BottomFirst) ? RawHeight > 0 : RawHeight < 0;
    auto targetRow = [&](int r) { return static_cast<TRGB *>(Bitmap.ScanLine(bottomFirst ? height - 1 - r : r)); };
    if (planar != nullptr) {
        const int64_t lumaBytes = int64_t(Width) * height;
        const int cw = Width / planar->Ratio, ch = height / planar->Ratio;
        const int64_t chromaBytes = int64_t(cw) * ch;
        const uint8_t *first = Pixels + lumaBytes, *second = first + chromaBytes;
        const uint8_t *cbPlane = planar->CbFirst ? first : second, *crPlane = planar->CbFirst ? second : first;
        for (int r = 0; r < height; ++r) {
            const uint8_t *y = Pixels + int64_t(r) * Width;
            // Pictures whose sides are not multiples of the ratio share the last chroma row and column.
            const int cy = std::min(r / planar->Ratio, ch - 1);
            TRGB *d = targetRow(r);
            for (int x = 0; x < Width; ++x) {
                const int cx = std::min(x / planar->Ratio, cw - 1);
                const bool chroma = cx >= 0 && cy >= 0;
                const int64_t at = int64_t(cy) * cw + cx;
                d[x] = YCbCrToRGB(y[x], chroma ? cbPlane[at] : 128, chroma ? crPlane[at] : 128);
            }
        }
        return;
    }
    const int groupBytes = packed != nullptr ? packed->Bytes : 4, groupPixels = packed != nullptr ? packed->Pixels : 4;
    const int64_t groups = PackedGroups(packed, Width);
    const uint8_t *s = Pixels;
    for (int r = 0; r < height; ++r) {
        TRGB *d = targetRow(r);
        for (int64_t g = 0; g < groups; ++g, s += groupBytes) {
            const int x0 = int(g * groupPixels);
            for (int i = 0; i < groupPixels && x0 + i < Width; ++i) {
                if (packed != nullptr) {
                    d[x0 + i] = YCbCrToRGB(s[packed->Y[i]], s[packed->Cb[i]], s[packed->Cr[i]]);
                    continue;
                }
                // CLJR: one little-endian word per four pixels, 5-bit luma and 6-bit chroma samples,
                // widened to 8 bits.
                const uint32_t w = Le32At({s, 4}, 0);
                const uint32_t y5 = (w >> (12 + 5 * i)) & 31, cb6 = (w >> 6) & 63, cr6 = w & 63;
                d[x0 + i] = YCbCrToRGB(int(y5 << 3 | y5 >> 2), int(cb6 << 2 | cb6 >> 4), int(cr6 << 2 | cr6 >> 4));
            }
        }
    }
}

} // namespace

int DIBToTPxBitmap(const uint8_t *Data, size_t Length, TPxBitmap &Bitmap, const uint8_t *Pixels, size_t PixelLength) {
    if (Data == nullptr || Length < 40)
        throw EPxDIB("DIB too short for its header");
    const std::span<const uint8_t> block(Data, Length);
    const uint32_t headerSize = Le32At(block, 0);
    const int32_t width = int32_t(Le32At(block, 4)), rawHeight = int32_t(Le32At(block, 8));
    const int bits = Le16At(block, 14);
    const uint32_t compression = Le32At(block, 16), clrUsed = Le32At(block, 32);
    if (headerSize < 40 || headerSize > Length)
        throw EPxDIB("DIB header size " + std::to_string(headerSize) + " does not fit the block");
    if (IsYUV(compression)) {
        if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN)
            throw EPxDIB("Invalid DIB size");
        const int height = int(rawHeight < 0 ? -int64_t(rawHeight) : rawHeight);
        pximage::CheckImageSize(width, height, 24);
        // Without a pixel pointer the picture follows the header.
        const uint8_t *pixels = Pixels != nullptr ? Pixels : Data + headerSize;
        const size_t available = Pixels != nullptr ? PixelLength : Length - headerSize;
        if (YUVBytes(compression, width, height) > int64_t(available))
            throw EPxDIB("YUV data shorter than its picture");
        Bitmap.Allocate(width, height, px24RGB);
        TPxRowAccessScope access(Bitmap, pxaWrite);
        ReadYUV(compression, pixels, width, rawHeight, Bitmap);
        Bitmap.UnmapAllRows();
        return bits;
    }
    if (compression == BiRLE8 || compression == BiRLE4)
        throw EPxDIB("Run-length compressed DIBs are not supported");
    if (compression != BiRGB && compression != BiBitfields)
        throw EPxDIB("Unsupported DIB compression " + std::to_string(compression));
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw EPxDIB("Unsupported DIB bit count " + std::to_string(bits));
    if (compression == BiBitfields && bits != 16 && bits != 32)
        throw EPxDIB("Bit-field masks need 16 or 32 bits per pixel");
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN)
        throw EPxDIB("Invalid DIB size");
    const bool topDown = rawHeight < 0;
    const int64_t height = topDown ? -int64_t(rawHeight) : rawHeight;
    pximage::CheckImageSize(width, height, bits);
    // Colour table or masks, then the rows.
    int64_t tableEntries = 0;
    if (bits <= 8) {
        tableEntries = clrUsed != 0 ? int64_t(clrUsed) : int64_t(1) << bits;
        if (tableEntries > 256)
            throw EPxDIB("DIB colour table of " + std::to_string(tableEntries) + " entries");
    }
    // Longer headers hold the masks themselves; after a 40-byte one they follow it.
    const bool masksInHeader = headerSize >= 52;
    const int64_t tableBytes = compression == BiBitfields ? (masksInHeader ? 0 : 12) : tableEntries * 4;
    const int64_t stride = ((int64_t(bits) * width + 31) / 32) * 4;
    const int64_t pixelsAt = int64_t(headerSize) + tableBytes;
    if (Pixels == nullptr && pixelsAt + stride * height > int64_t(Length))
        throw EPxDIB("DIB block shorter than its rows");
    if (Pixels != nullptr && stride * height > int64_t(PixelLength))
        throw EPxDIB("DIB pixels shorter than their rows");
    if (pixelsAt > int64_t(Length))
        throw EPxDIB("DIB block shorter than its colour table");
    const uint8_t *rows = Pixels != nullptr ? Pixels : Data + pixelsAt;
    TRGB table[256] = {};
    for (int64_t i = 0; i < tableEntries; ++i) {
        const uint8_t *e = Data + headerSize + 4 * i;
        table[i] = {e[0], e[1], e[2]};
    }
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (compression == BiBitfields)
        for (size_t k = 0; k < 3; ++k)
            masks[k] = Le32At(block, (masksInHeader ? 40 : headerSize) + 4 * k);

    Bitmap.Allocate(width, int(height), bits == 1 ? px1g : px24RGB);
    const bool invert = bits == 1 && tableEntries >= 2 && GrayOf(table[0]) > GrayOf(table[1]);
    TPxRowAccessScope access(Bitmap, pxaWrite);
    for (int64_t r = 0; r < height; ++r) {
        const uint8_t *s = rows + stride * r;
        auto *d = static_cast<uint8_t *>(Bitmap.ScanLine(int(topDown ? r : height - 1 - r)));
        std::memset(d, 0, size_t(Bitmap.RowLength()));
        auto *px = reinterpret_cast<TRGB *>(d);
        switch (bits) {
        case 1:
            for (int64_t i = 0; i < (width + 7) / 8; ++i)
                d[i] = invert ? uint8_t(~s[i]) : s[i];
            break;
        case 4:
            for (int x = 0; x < width; ++x)
                px[x] = table[(s[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15];
            break;
        case 8:
            for (int x = 0; x < width; ++x)
                px[x] = table[s[x]];
            break;
        case 16:
            for (int x = 0; x < width; ++x) {
                const uint32_t p = Le16At({s + 2 * x, 2}, 0);
                px[x] = MakeRGB(Channel16(p, masks[0]), Channel16(p, masks[1]), Channel16(p, masks[2]));
            }
            break;
        case 24:
            std::memcpy(d, s, size_t(width) * 3);
            break;
        case 32:
            for (int x = 0; x < width; ++x)
                px[x] = {s[4 * x], s[4 * x + 1], s[4 * x + 2]};
            break;
        }
    }
    Bitmap.UnmapAllRows();
    return bits;
}

int DIBToDibbitmap(const uint8_t *Data, size_t Length, TPxDibbitmap &Target, const uint8_t *Pixels,
                   size_t PixelLength) {
    if (Data == nullptr || Length < 40)
        throw EPxDIB("DIB too short for its header");
    const std::span<const uint8_t> block(Data, Length);
    const int bits = Le16At(block, 14);
    if (!IsYUV(Le32At(block, 16)) && bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return bits;
    TPxBitmap decoded;
    DIBToTPxBitmap(Data, Length, decoded, Pixels, PixelLength);
    Target.CreateSection(decoded.Width(), decoded.Height(), decoded.PixelFormat() == px1g ? 1 : 24);
    TPxRowAccessScope access(decoded, pxaRead);
    for (int y = 0; y < decoded.Height(); ++y)
        std::memcpy(Target.ScanLine(y), decoded.ScanLine(y), size_t(std::min(decoded.RowLength(), Target.RowLength())));
    decoded.UnmapAllRows();
    return bits;
}

std::vector<uint8_t> TPxBitmapToDIB(TPxBitmap &Bitmap, int X1, int Y1, int Y2, int X2) {
    const TPxPixelFormat f = Bitmap.PixelFormat();
    if (f != px1g && f != px24RGB && !Bitmap.IsEmpty()) {
        TPxBitmap colour;
        colour.Assign(&Bitmap);
        colour.RemoveAlphaChannel();
        colour.SetPixelFormat(px24RGB);
        return TPxBitmapToDIB(colour, X1, Y1, Y2, X2);
    }
    if (X2 == 0)
        X2 = Bitmap.Width();
    if (Y2 == 0)
        Y2 = Bitmap.Height();
    X1 = std::clamp(X1, 0, Bitmap.Width());
    Y1 = std::clamp(Y1, 0, Bitmap.Height());
    X2 = std::clamp(X2, X1, Bitmap.Width());
    Y2 = std::clamp(Y2, Y1, Bitmap.Height());
    const int w = X2 - X1, h = Y2 - Y1, bits = f == px1g ? 1 : 24;
    // Each DIB row has the stride of its own width, so sub-rectangles export correctly too.
    const int64_t stride = ((int64_t(bits) * w + 31) / 32) * 4;
    const size_t tableBytes = bits == 1 ? 8 : 0;
    std::vector<uint8_t> dib(40 + tableBytes + size_t(stride * h), 0);
    PutLe32At(dib, 0, 40);
    PutLe32At(dib, 4, uint32_t(w));
    PutLe32At(dib, 8, uint32_t(h));
    PutLe16At(dib, 12, 1);
    PutLe16At(dib, 14, uint16_t(bits));
    PutLe32At(dib, 20, uint32_t(stride * h));
    if (bits == 1)
        std::memset(dib.data() + 44, 0xFF, 4);
    uint8_t *rows = dib.data() + 40 + tableBytes;
    TPxRowAccessScope access(Bitmap, pxaRead);
    for (int y = Y2 - 1, k = 0; y >= Y1; --y, ++k) {
        const auto *s = static_cast<const uint8_t *>(Bitmap.ScanLine(y));
        uint8_t *d = rows + stride * k;
        if (bits == 1)
            CopyBitRange(d, s, 0, Bitmap.RowLength() - X1 / 8, w, X1);
        else
            std::memcpy(d, s + 3 * X1, size_t(w) * 3);
    }
    Bitmap.UnmapAllRows();
    return dib;
}
