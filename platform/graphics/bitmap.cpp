// TBitmap storage, format conversion, the canvas hook-up and BMP files.
//
// The native rows are the BMP file's rows (bottom-up, 4-byte aligned). 32-bit bitmaps are drawn in
// place through a negative-stride view. Other formats pair the rows with a 32-bit work copy; FSides
// says for each row which side is newer, and a side is brought up to date only when it is used. A
// 24-bit row handed out by ScanLine is converted and marked on its own, so that a painter that blits
// a few rows between canvas calls does not convert the whole bitmap both ways each time.
#include "platform/graphics/bitmap.h"

#include "platform/core/byte_io.h"
#include "platform/core/streams.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dib_compression.h"
#include "platform/graphics/picture_limits.h"
#include "platform/graphics/stream_bytes.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <unordered_map>

namespace {

// Bitmaps up to this many pixels a side and this many bytes: far beyond any screen or picture the
// program handles, small enough that a corrupt header cannot ask for absurd memory.
using picturelimits::MaxBytes;
using picturelimits::MaxPixels;
using picturelimits::MaxSide;

std::vector<TPaletteEntry> DefaultPalette(TPixelFormat f) {
    std::vector<TPaletteEntry> p;
    auto add = [&](int r, int g, int b) { p.push_back({uint8_t(r), uint8_t(g), uint8_t(b), 0}); };
    if (f == pf1bit) {
        add(0, 0, 0);
        add(255, 255, 255);
        return p;
    }
    // The sixteen VGA colours, then (8-bit) a 6x6x6 cube and a grey ramp.
    const int vga[16][3] = {{0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
                            {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
                            {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    for (auto &c : vga)
        add(c[0], c[1], c[2]);
    if (f == pf4bit)
        return p;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                add(r * 51, g * 51, b * 51);
    for (int i = 0; p.size() < 256; ++i)
        add(8 + i * 10, 8 + i * 10, 8 + i * 10);
    return p;
}

size_t PaletteSize(TPixelFormat f) { return f == pf1bit ? 2 : f == pf4bit ? 16 : f == pf8bit ? 256 : 0; }

uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }

class TBitmapCanvas : public TCanvas {
  public:
    std::function<void()> OnWrite, OnRead, OnWritten;

  protected:
    void Changing() override {
        if (OnWrite)
            OnWrite();
        TCanvas::Changing();
    }
    void Changed() override {
        TCanvas::Changed();
        if (OnWritten)
            OnWritten();
    }
    void BeforeRead() override {
        if (OnRead)
            OnRead();
    }
};

// A 16-bit pixel of a row (rows are little-endian, as the files are).
uint16_t Pixel16(const uint8_t *Row, int64_t X) { return Le16At({Row + 2 * X, 2}, 0); }

// Reads a channel through a bit mask, scaled to 0..255.
uint32_t MaskChannel(uint32_t v, uint32_t mask) {
    if (!mask)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    uint32_t m = mask >> shift, c = (v & mask) >> shift;
    return uint32_t((uint64_t(c) * 255 + m / 2) / m);
}

} // namespace

int PixelFormatBits(TPixelFormat Format) {
    switch (Format) {
    case pf1bit:
        return 1;
    case pf4bit:
        return 4;
    case pf8bit:
        return 8;
    case pf15bit:
    case pf16bit:
        return 16;
    case pf24bit:
        return 24;
    default:
        return 32;
    }
}

TBitmap::TBitmap() { AttachCanvas(); }

TBitmap::TBitmap(int Width, int Height, TPixelFormat Format) {
    AttachCanvas();
    FPixelFormat = Format == pfCustom ? pfDevice : Format;
    SetSize(Width, Height);
}

TBitmap::~TBitmap() = default;

int TBitmap::BytesPerScanLine() const { return ((FWidth * PixelFormatBits(FPixelFormat) + 31) / 32) * 4; }

void TBitmap::AttachCanvas() {
    if (!FCanvas) {
        auto c = std::make_unique<TBitmapCanvas>();
        c->OnWrite = [this] {
            SyncWork();
            if (HasWork())
                MarkRows(TSide::Work, 0, FHeight);
        };
        c->OnRead = [this] { SyncWork(); };
        c->OnWritten = [this] { Changed(); };
        FCanvas = std::move(c);
    }
    TSurfaceView view;
    if (!Empty()) {
        if (HasWork()) {
            view = {FWork.data(), FWidth, FHeight, FWidth};
        } else {
            // Bottom-up rows: the top row is the last in memory, and rows go backwards.
            auto *top = reinterpret_cast<uint32_t *>(FBits.data() + size_t(FHeight - 1) * size_t(BytesPerScanLine()));
            view = {top, FWidth, FHeight, -ptrdiff_t(FWidth)};
        }
    }
    // Keep the drawing tools, reset origin and clip, as a new handle would.
    FCanvas->SetSurface(view);
}

TCanvas *TBitmap::Canvas() { return FCanvas.get(); }

TSurfaceView TBitmap::SurfaceView() {
    SyncWork();
    return FCanvas->Surface();
}

void TBitmap::Allocate(int Width, int Height, TPixelFormat Format) {
    if (Width < 0 || Height < 0 || Width > MaxSide || Height > MaxSide)
        throw EInvalidGraphic("Bitmap image is not valid");
    const int64_t stride = ((int64_t(Width) * PixelFormatBits(Format) + 31) / 32) * 4;
    if (int64_t(Width) * Height > MaxPixels || stride * Height > MaxBytes)
        throw EInvalidGraphic("Not enough storage is available to process this command");
    FWidth = Width;
    FHeight = Height;
    FPixelFormat = Format;
    FBits.assign(size_t(stride * Height), 0);
    if (FPalette.size() != PaletteSize(Format))
        FPalette = DefaultPalette(Format);
    if (HasWork())
        FWork.assign(size_t(Width) * size_t(Height), 0xFF000000u);
    else
        FWork.clear();
    MarkRows(TSide::Native, 0, FHeight);
    AttachCanvas();
}

void TBitmap::MarkRows(TSide Side, int Top, int Bottom) {
    if (FSides.size() != size_t(FHeight))
        FSides.assign(size_t(FHeight), TSide::Both);
    std::fill(FSides.begin() + std::clamp(Top, 0, FHeight), FSides.begin() + std::clamp(Bottom, 0, FHeight), Side);
}

// Calls Convert(top, bottom) for each run of rows whose newer side is Side, then marks them Both.
template <class F> void TBitmap::SyncRuns(TSide Side, F Convert) {
    if (!HasWork() || FSides.size() != size_t(FHeight))
        return;
    for (int y = 0; y < FHeight;) {
        if (FSides[size_t(y)] != Side) {
            ++y;
            continue;
        }
        const int top = y;
        while (y < FHeight && FSides[size_t(y)] == Side)
            FSides[size_t(y++)] = TSide::Both;
        Convert(top, y);
    }
}

void TBitmap::NativeToWork(int Top, int Bottom) {
    const int stride = BytesPerScanLine();
    for (int y = std::max(Top, 0); y < std::min(Bottom, FHeight); ++y) {
        const uint8_t *src = FBits.data() + size_t(FHeight - 1 - y) * size_t(stride);
        uint32_t *dst = FWork.data() + size_t(y) * size_t(FWidth);
        if (FPixelFormat == pf24bit) {
            for (int x = 0; x < FWidth; ++x, src += 3)
                dst[x] = 0xFF000000u | (uint32_t(src[2]) << 16) | (uint32_t(src[1]) << 8) | src[0];
            continue;
        }
        for (int x = 0; x < FWidth; ++x) {
            uint32_t p = 0;
            auto pal = [&](unsigned i) {
                const TPaletteEntry &e = i < FPalette.size() ? FPalette[i] : FPalette.back();
                return 0xFF000000u | (uint32_t(e.Red) << 16) | (uint32_t(e.Green) << 8) | e.Blue;
            };
            switch (FPixelFormat) {
            case pf1bit:
                p = pal((src[x >> 3] >> (7 - (x & 7))) & 1);
                break;
            case pf4bit:
                p = pal((x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4));
                break;
            case pf8bit:
                p = pal(src[x]);
                break;
            case pf15bit: {
                uint32_t v = Pixel16(src, x);
                p = 0xFF000000u | (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
                break;
            }
            case pf16bit: {
                uint32_t v = Pixel16(src, x);
                p = 0xFF000000u | (Expand5((v >> 11) & 31) << 16) | (Expand6((v >> 5) & 63) << 8) | Expand5(v & 31);
                break;
            }
            default: // pf24bit
                p = 0xFF000000u | (uint32_t(src[3 * x + 2]) << 16) | (uint32_t(src[3 * x + 1]) << 8) | src[3 * x];
                break;
            }
            dst[x] = p;
        }
    }
}

void TBitmap::WorkToNative(int Top, int Bottom) {
    const int stride = BytesPerScanLine();
    std::unordered_map<uint32_t, uint8_t> nearest;
    auto index = [&](uint32_t p) -> uint8_t {
        p &= 0xFFFFFFu;
        auto it = nearest.find(p);
        if (it != nearest.end())
            return it->second;
        int r = int(p >> 16), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        int best = 0, bestD = 1 << 30;
        for (size_t i = 0; i < FPalette.size(); ++i) {
            int dr = r - FPalette[i].Red, dg = g - FPalette[i].Green, db = b - FPalette[i].Blue;
            int d = dr * dr + dg * dg + db * db;
            if (d < bestD) {
                bestD = d;
                best = int(i);
            }
        }
        return nearest[p] = uint8_t(best);
    };
    for (int y = std::max(Top, 0); y < std::min(Bottom, FHeight); ++y) {
        uint8_t *dst = FBits.data() + size_t(FHeight - 1 - y) * size_t(stride);
        const uint32_t *src = FWork.data() + size_t(y) * size_t(FWidth);
        if (FPixelFormat == pf24bit) {
            for (int x = 0; x < FWidth; ++x, dst += 3) {
                const uint32_t p = src[x];
                dst[0] = uint8_t(p), dst[1] = uint8_t(p >> 8), dst[2] = uint8_t(p >> 16);
            }
            continue;
        }
        std::memset(dst, 0, size_t(stride));
        for (int x = 0; x < FWidth; ++x) {
            const uint32_t p = src[x];
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            switch (FPixelFormat) {
            case pf1bit:
                dst[x >> 3] |= uint8_t(index(p) << (7 - (x & 7)));
                break;
            case pf4bit:
                dst[x >> 1] |= uint8_t((x & 1) ? index(p) : index(p) << 4);
                break;
            case pf8bit:
                dst[x] = index(p);
                break;
            case pf15bit: {
                uint32_t v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
                dst[2 * x] = uint8_t(v);
                dst[2 * x + 1] = uint8_t(v >> 8);
                break;
            }
            case pf16bit: {
                uint32_t v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
                dst[2 * x] = uint8_t(v);
                dst[2 * x + 1] = uint8_t(v >> 8);
                break;
            }
            default:
                dst[3 * x] = uint8_t(b);
                dst[3 * x + 1] = uint8_t(g);
                dst[3 * x + 2] = uint8_t(r);
                break;
            }
        }
    }
}

void TBitmap::SyncNative() {
    SyncRuns(TSide::Work, [this](int Top, int Bottom) { WorkToNative(Top, Bottom); });
}

void TBitmap::SyncWork() {
    SyncRuns(TSide::Native, [this](int Top, int Bottom) { NativeToWork(Top, Bottom); });
}

void *TBitmap::ScanLine(int Row) {
    if (Row < 0 || Row >= FHeight)
        throw EInvalidGraphic("Scan line index out of range");
    if (FPixelFormat == pf24bit && FSides.size() == size_t(FHeight)) {
        if (FSides[size_t(Row)] == TSide::Work)
            WorkToNative(Row, Row + 1);
    } else {
        // Palette formats match colours over the whole bitmap at once.
        SyncNative();
    }
    // The caller may write through the pointer: the row is the newer side from now on.
    if (HasWork())
        MarkRows(TSide::Native, Row, Row + 1);
    return FBits.data() + size_t(FHeight - 1 - Row) * size_t(BytesPerScanLine());
}

void TBitmap::SetSize(int Width, int Height) {
    Width = std::max(0, Width);
    Height = std::max(0, Height);
    if (Width == FWidth && Height == FHeight)
        return;
    // Old content as 32-bit pixels, then the new storage filled white with the overlap copied back.
    std::vector<uint32_t> old;
    const int oldW = FWidth, oldH = FHeight;
    if (!Empty()) {
        TSurfaceView v = SurfaceView();
        old.resize(size_t(oldW) * size_t(oldH));
        for (int y = 0; y < oldH; ++y)
            std::copy_n(v.Row(y), oldW, old.begin() + ptrdiff_t(y) * oldW);
    }
    Allocate(Width, Height, FPixelFormat);
    if (!Empty()) {
        TSurfaceView v = FCanvas->Surface();
        if (HasWork())
            SyncWork();
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                v.Row(y)[x] = (y < oldH && x < oldW) ? old[size_t(y) * size_t(oldW) + size_t(x)] : 0xFFFFFFFFu;
        if (HasWork()) {
            MarkRows(TSide::Work, 0, FHeight);
            SyncNative();
        }
    }
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
    if (Value == pfCustom || Value == FPixelFormat)
        return;
    std::vector<uint32_t> pixels;
    if (!Empty()) {
        TSurfaceView v = SurfaceView();
        pixels.resize(size_t(FWidth) * size_t(FHeight));
        for (int y = 0; y < FHeight; ++y)
            std::copy_n(v.Row(y), FWidth, pixels.begin() + ptrdiff_t(y) * FWidth);
    }
    FPalette.clear();
    Allocate(FWidth, FHeight, Value);
    if (!Empty()) {
        TSurfaceView v = FCanvas->Surface();
        for (int y = 0; y < FHeight; ++y)
            std::copy_n(pixels.begin() + ptrdiff_t(y) * FWidth, FWidth, v.Row(y));
        if (HasWork()) {
            MarkRows(TSide::Work, 0, FHeight);
            SyncNative();
        }
    }
    Changed();
}

void TBitmap::SetMonochrome(bool Value) {
    if (Value)
        SetPixelFormat(pf1bit);
    else if (FPixelFormat == pf1bit)
        SetPixelFormat(pfDevice);
}

void TBitmap::SetHandleType(TBitmapHandleType Value) {
    if (Value == bmDDB)
        SetPixelFormat(pfDevice);
    else if (FPixelFormat == pfDevice)
        SetPixelFormat(pf32bit);
}

void TBitmap::SetPalette(const std::vector<TPaletteEntry> &Value) {
    const size_t n = PaletteSize(FPixelFormat);
    if (n == 0)
        return;
    SyncNative();
    FPalette = Value;
    FPalette.resize(n);
    if (HasWork())
        MarkRows(TSide::Native, 0, FHeight);
    Changed();
}

TColor TBitmap::TransparentColor() {
    if (FTransparentMode == tmFixed && FTransparentColor != clDefault)
        return FTransparentColor;
    if (Empty())
        return clDefault;
    return FCanvas->Pixels(0, FHeight - 1);
}

void TBitmap::SetTransparentColor(TColor Value) {
    if (Value == FTransparentColor)
        return;
    FTransparentColor = Value;
    FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
    if (Value == FTransparentMode)
        return;
    if (Value == tmAuto)
        FTransparentColor = clDefault;
    else if (FTransparentColor == clDefault)
        FTransparentColor = TransparentColor();
    FTransparentMode = Value;
    Changed();
}

void TBitmap::Changed() { TGraphic::Changed(); }

void TBitmap::Assign(const TPersistent *Source) {
    if (Source == this)
        return;
    if (!Source) {
        FPalette.clear();
        Allocate(0, 0, pfDevice);
        Changed();
        return;
    }
    if (auto b = dynamic_cast<const TBitmap *>(Source)) {
        auto *src = const_cast<TBitmap *>(b);
        src->SyncNative();
        FPalette = src->FPalette;
        Allocate(src->FWidth, src->FHeight, src->FPixelFormat);
        FBits = src->FBits;
        FPalette = src->FPalette;
        MarkRows(TSide::Native, 0, FHeight);
        FTransparentColor = src->FTransparentColor;
        FTransparentMode = src->FTransparentMode;
        SetTransparent(src->Transparent());
        AttachCanvas();
        Changed();
        return;
    }
    if (auto g = dynamic_cast<const TGraphic *>(Source)) {
        // Another picture class that does not assign itself: draw it onto a bitmap of its size.
        auto *graphic = const_cast<TGraphic *>(g);
        try {
            TGraphic::Assign(Source);
            return;
        } catch (const EConvertError &) {
        }
        FPalette.clear();
        Allocate(graphic->Width(), graphic->Height(), pf24bit);
        FillRect(FCanvas.get(), Bounds(0, 0, FWidth, FHeight), clWhite);
        graphic->Draw(FCanvas.get(), Bounds(0, 0, FWidth, FHeight));
        Changed();
        return;
    }
    TGraphic::Assign(Source);
}

void TBitmap::Draw(TCanvas *ACanvas, const TRect &R) {
    if (!ACanvas || Empty())
        return;
    if (Transparent())
        TransparentBlt(ACanvas, R.Left, R.Top, R.Width(), R.Height(), FCanvas.get(), 0, 0, FWidth, FHeight,
                       TransparentColor());
    else
        StretchBlt(ACanvas, R.Left, R.Top, R.Width(), R.Height(), FCanvas.get(), 0, 0, FWidth, FHeight,
                   ACanvas->CopyMode());
}

void TBitmap::Mask(TColor TransparentColor) {
    if (Empty())
        return;
    const uint32_t key = ColorToPixel(TransparentColor) & 0xFFFFFFu;
    TSurfaceView v = SurfaceView();
    std::vector<uint32_t> mask(size_t(FWidth) * size_t(FHeight));
    for (int y = 0; y < FHeight; ++y)
        for (int x = 0; x < FWidth; ++x)
            mask[size_t(y) * size_t(FWidth) + size_t(x)] = (v.Row(y)[x] & 0xFFFFFFu) == key ? 0xFFFFFFFFu : 0xFF000000u;
    FPalette.clear();
    Allocate(FWidth, FHeight, pf1bit);
    FWork = std::move(mask);
    MarkRows(TSide::Work, 0, FHeight);
    AttachCanvas();
    SyncNative();
    Changed();
}

// ---------------------------------------------------------------------------------------------------
// BMP files

void TBitmap::LoadFromBytes(const uint8_t *Data, size_t Size) {
    auto fail = [](const char *why) { throw EInvalidGraphic(AnsiString("Bitmap image is not valid: ") + why); };
    if (Size < 14 + 12 || Data[0] != 'B' || Data[1] != 'M')
        fail("no bitmap file header");
    const std::span<const uint8_t> bytes(Data, Size);
    const uint32_t offBits = Le32At(bytes, 10);
    const std::span<const uint8_t> info = bytes.subspan(14);
    const uint32_t infoSize = Le32At(info, 0);
    if (infoSize != 12 && (infoSize < 40 || infoSize > 124))
        fail("unknown header size");
    if (14 + uint64_t(infoSize) > Size)
        fail("header cut off");
    int64_t width, height;
    int bpp;
    uint32_t compression = BiRGB, clrUsed = 0;
    if (infoSize == 12) {
        width = Le16At(info, 4);
        height = int16_t(Le16At(info, 6));
        bpp = Le16At(info, 10);
    } else {
        width = int32_t(Le32At(info, 4));
        height = int32_t(Le32At(info, 8));
        bpp = Le16At(info, 14);
        compression = Le32At(info, 16);
        clrUsed = Le32At(info, 32);
    }
    const bool topDown = height < 0;
    height = topDown ? -height : height;
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide)
        fail("bad dimensions");
    uint32_t masks[4] = {0, 0, 0, 0};
    size_t paletteAt = 14 + infoSize;
    if (compression == BiBitfields || compression == BiAlphaBitfields) {
        if (bpp != 16 && bpp != 32)
            fail("bit fields need 16 or 32 bits");
        if (infoSize >= 52) {
            for (size_t i = 0; i < (infoSize >= 56 ? 4u : 3u); ++i)
                masks[i] = Le32At(info, 40 + 4 * i);
        } else {
            const int n = compression == BiAlphaBitfields ? 4 : 3;
            if (paletteAt + 4u * n > Size)
                fail("masks cut off");
            for (size_t i = 0; i < size_t(n); ++i)
                masks[i] = Le32At(bytes, paletteAt + 4 * i);
            paletteAt += 4u * n;
        }
    } else if (compression != BiRGB) {
        fail("compressed bitmaps are not supported");
    }
    TPixelFormat format;
    switch (bpp) {
    case 1:
        format = pf1bit;
        break;
    case 4:
        format = pf4bit;
        break;
    case 8:
        format = pf8bit;
        break;
    case 16:
        format = (compression == BiBitfields && masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F)
                     ? pf16bit
                 : (compression == BiRGB || (masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F)) ? pf15bit
                                                                                                              : pf32bit;
        break;
    case 24:
        format = pf24bit;
        break;
    case 32:
        format = pf32bit;
        break;
    default:
        fail("unsupported bit depth");
        return;
    }
    std::vector<TPaletteEntry> palette;
    if (bpp <= 8) {
        const size_t entrySize = infoSize == 12 ? 3 : 4;
        size_t count = clrUsed ? clrUsed : (size_t(1) << bpp);
        count = std::min(count, size_t(1) << bpp);
        if (paletteAt + count * entrySize > Size)
            fail("palette cut off");
        for (size_t i = 0; i < count; ++i) {
            const uint8_t *e = Data + paletteAt + i * entrySize;
            palette.push_back({e[2], e[1], e[0], 0});
        }
        palette.resize(PaletteSize(format));
    }
    const int64_t srcStride = ((width * bpp + 31) / 32) * 4;
    if (offBits > Size || uint64_t(srcStride) * uint64_t(height) > Size - offBits)
        fail("pixel data cut off");
    const uint8_t *bits = Data + offBits;
    FPalette = palette;
    const bool generic = bpp == 16 && format == pf32bit;
    const bool masked32 = bpp == 32 && (compression == BiBitfields || compression == BiAlphaBitfields) &&
                          !(masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF);
    Allocate(int(width), int(height), format);
    const int dstStride = BytesPerScanLine();
    for (int64_t row = 0; row < height; ++row) {
        // File rows are bottom-up unless the height was negative; ours are always bottom-up.
        const uint8_t *src = bits + (topDown ? height - 1 - row : row) * srcStride;
        uint8_t *dst = FBits.data() + size_t(row) * size_t(dstStride);
        if (!generic && !masked32) {
            std::memcpy(dst, src, size_t(std::min<int64_t>(srcStride, dstStride)));
            continue;
        }
        for (int64_t x = 0; x < width; ++x) {
            uint32_t v = bpp == 16 ? Pixel16(src, x) : Le32At({src + 4 * x, 4}, 0);
            uint32_t a = masks[3] ? MaskChannel(v, masks[3]) : 255;
            uint32_t p = (a << 24) | (MaskChannel(v, masks[0]) << 16) | (MaskChannel(v, masks[1]) << 8) |
                         MaskChannel(v, masks[2]);
            std::memcpy(dst + 4 * x, &p, 4);
        }
    }
    MarkRows(TSide::Native, 0, FHeight);
    Changed();
}

std::vector<uint8_t> TBitmap::SaveToBytes() {
    SyncNative();
    const int bpp = PixelFormatBits(FPixelFormat);
    const bool bitfields = FPixelFormat == pf16bit;
    const uint32_t paletteBytes = uint32_t(FPalette.size() * 4);
    const uint32_t headers = 14 + 40 + (bitfields ? 12 : 0) + paletteBytes;
    const uint32_t imageBytes = uint32_t(FBits.size());
    TByteWriter out;
    out.Bytes.reserve(headers + imageBytes);
    out.Put("BM", 2);
    out.Le32(headers + imageBytes);
    out.Le32(0);
    out.Le32(headers);
    out.Le32(40);
    out.Le32(uint32_t(FWidth));
    out.Le32(uint32_t(FHeight));
    out.Le16(1);
    out.Le16(uint32_t(bpp));
    out.Le32(bitfields ? BiBitfields : BiRGB);
    out.Le32(imageBytes);
    out.Le32(3780); // 96 dpi in pixels per metre
    out.Le32(3780);
    out.Le32(uint32_t(FPalette.size()));
    out.Le32(0);
    if (bitfields) {
        out.Le32(0xF800);
        out.Le32(0x07E0);
        out.Le32(0x001F);
    }
    for (const auto &e : FPalette) {
        out.U8(e.Blue);
        out.U8(e.Green);
        out.U8(e.Red);
        out.U8(0);
    }
    out.Put(FBits.data(), FBits.size());
    return std::move(out.Bytes);
}

void TBitmap::LoadFromStream(TStream *Stream) {
    // The largest pixel block plus headers and a full palette.
    auto data = graphics::ReadRest(Stream, uint64_t(MaxBytes) + 65536, "Bitmap image is not valid: file too large");
    LoadFromBytes(data.data(), data.size());
}

void TBitmap::SaveToStream(TStream *Stream) { graphics::WriteAll(Stream, SaveToBytes(), "Cannot write the bitmap"); }

void TBitmap::SaveToPngFile(const AnsiString &FileName) {
    if (Empty())
        throw EInvalidGraphic("Cannot save an empty bitmap to " + FileName);
    SaveSurfaceToPng(FileName, SurfaceView(), TPngAlpha::Opaque);
}
