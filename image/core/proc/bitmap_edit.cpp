// Editing and exchange operations of TPxBitmap: size changes that keep the content, rectangle copies
// and fills, single pixels and alpha values, and the exchange with TBitmap, TPxMask and TPxDibbitmap.
// Everything goes through ScanLine and keeps at most one row of each bitmap in use, so it works at
// every location.
#include "image/core/bitmap/dib_bitmap.h"
#include "image/core/bitmap/pixel_rows.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/bitmap/tbitmap_copy.h"
#include "image/core/mask/px_mask.h"
#include "image/core/util/image_limits.h"
#include "platform/graphics/bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace pxrows;

// One side changed, the pixels kept at the top left (the alpha channel follows first).
void TPxBitmap::ChangeSize(int NewWidth, int NewHeight) {
    const bool widthChanges = NewWidth != FWidth;
    if (FLocation != pxTBitmap && NewWidth == FWidth && NewHeight == FHeight)
        return;
    pximage::CheckImageSize(std::max(NewWidth, 0), std::max(NewHeight, 0), PxFormatBits(FPixelFormat));
    if (NewWidth < 0 || NewHeight < 0)
        throw EPxImageLimit("Invalid image size: negative dimension");
    if (FAlpha)
        FAlpha->ChangeSize(NewWidth, NewHeight);
    if (FLocation != pxTBitmap) {
        if (FPixelFormat == pxNone || (widthChanges ? FHeight : FWidth) <= 0) {
            FWidth = NewWidth;
            FHeight = NewHeight;
            RecomputeRow();
            return;
        }
        TPxBitmap temp;
        auto alpha = std::move(FAlpha);
        MoveContentTo(temp);
        Allocate(NewWidth, NewHeight, temp.FPixelFormat);
        CopyRowsFrom(temp);
        if (FPixelFormat == px8p)
            CopyPaletteFrom(temp);
        FAlpha = std::move(alpha);
        FOpaque = false;
        return;
    }
    if (FTBitmap == nullptr)
        FTBitmap = new TBitmap();
    if (NewWidth == FTBitmap->Width() && NewHeight == FTBitmap->Height())
        return;
    FTBitmap->SetSize(NewWidth, NewHeight);
    FWidth = FTBitmap->Width();
    FHeight = FTBitmap->Height();
    RecomputeRow();
}

void TPxBitmap::SetWidth(int NewWidth) { ChangeSize(NewWidth, FLocation == pxTBitmap ? Height() : FHeight); }

void TPxBitmap::SetHeight(int NewHeight) { ChangeSize(FLocation == pxTBitmap ? Width() : FWidth, NewHeight); }

void TPxBitmap::Resize(int NewWidth, int NewHeight, double FillValue, double AlphaFillValue, int HorizAlign,
                       int VertAlign) {
    pximage::CheckImageSize(NewWidth, NewHeight, PxFormatBits(FPixelFormat));
    const int oldW = Width(), oldH = Height();
    auto beforeCut = [&](TPxBitmap &b, double fill) {
        if (NewWidth < oldW) {
            if (HorizAlign == 1) {
                const int d = (oldW - NewWidth) / 2;
                b.MoveRect(d, 0, d + NewWidth - 1, oldH - 1, 0, 0, fill);
            } else if (HorizAlign == 2) {
                b.MoveRect(oldW - NewWidth, 0, oldW - 1, oldH - 1, 0, 0, fill);
            }
        }
        if (NewHeight < oldH) {
            if (VertAlign == 1) {
                const int d = (oldH - NewHeight) / 2;
                b.MoveRect(0, d, oldW - 1, d + NewHeight - 1, 0, 0, fill);
            } else if (VertAlign == 2) {
                b.MoveRect(0, oldH - NewHeight, oldW - 1, oldH - 1, 0, 0, fill);
            }
        }
    };
    auto afterGrowth = [&](TPxBitmap &b, double fill) {
        const int w = b.Width(), h = b.Height();
        if (w > oldW) {
            b.FillRect(oldW, 0, w - 1, h - 1, fill);
            if (HorizAlign == 1)
                b.MoveRect(0, 0, oldW - 1, std::min(oldH, h) - 1, (w - oldW) / 2, 0, fill);
            else if (HorizAlign == 2)
                b.MoveRect(0, 0, oldW - 1, std::min(oldH, h) - 1, w - oldW, 0, fill);
        }
        if (h > oldH) {
            b.FillRect(0, oldH, w - 1, h - 1, fill);
            if (VertAlign == 1)
                b.MoveRect(0, 0, w - 1, oldH - 1, 0, (h - oldH) / 2, fill);
            else if (VertAlign == 2)
                b.MoveRect(0, 0, w - 1, oldH - 1, 0, h - oldH, fill);
        }
    };
    beforeCut(*this, FillValue);
    if (FAlpha)
        beforeCut(*FAlpha, AlphaFillValue);
    SetWidth(NewWidth);
    SetHeight(NewHeight);
    afterGrowth(*this, FillValue);
    if (FAlpha)
        afterGrowth(*FAlpha, AlphaFillValue);
}

void TPxBitmap::MoveRect(int X1, int Y1, int X2, int Y2, int DestX, int DestY, double FillValue) {
    if (X2 < X1 || Y2 < Y1)
        return;
    TPxBitmap temp;
    temp.SetMemoryThreshold(FMemoryThreshold);
    temp.Allocate(X2 - X1 + 1, Y2 - Y1 + 1, PixelFormat());
    CopyRectInto(temp, X1, Y1, 0, 0, X2 - X1 + 1, Y2 - Y1 + 1);
    FillRect(X1, Y1, X2, Y2, FillValue);
    temp.CopyRectInto(*this, 0, 0, DestX, DestY, X2 - X1 + 1, Y2 - Y1 + 1);
}

namespace {

int BytesPerPixel(TPxPixelFormat f) {
    switch (f) {
    case px8p:
    case px8g:
        return 1;
    case px16g:
        return 2;
    case px24RGB:
        return 3;
    case px32f:
    case pxCMYK:
        return 4;
    case pxRGB48:
        return 6;
    default:
        return 0;
    }
}

// Clips a rectangle copy on one axis; false when nothing is left.
bool ClipAxis(int &src, int &dst, int &len, int srcSize, int dstSize) {
    if (dst < 0) {
        src -= dst;
        len += dst;
        dst = 0;
    }
    if (src < 0) {
        dst -= src;
        len += src;
        src = 0;
    }
    if (src >= srcSize || dst >= dstSize)
        return false;
    len = std::min({len, srcSize - src, dstSize - dst});
    return len > 0;
}

} // namespace

void TPxBitmap::CopyRectInto(TPxBitmap &Destination, int SourceX, int SourceY, int DestX, int DestY, int W, int H) {
    if (!ClipAxis(SourceX, DestX, W, Width(), Destination.Width()) ||
        !ClipAxis(SourceY, DestY, H, Height(), Destination.Height()))
        return;
    const TPxPixelFormat sf = PixelFormat(), df = Destination.PixelFormat();
    const int bpp = BytesPerPixel(sf);
    const bool bits = sf == px1g && df == px1g;
    const bool expand = sf == px1g && df == px24RGB;
    if (!bits && !expand && !(sf == df && bpp > 0))
        return;
    TPxRowAccessScope readSrc(*this, pxaRead);
    std::vector<uint8_t> row(static_cast<size_t>(RowLength()));
    for (int y = 0; y < H; ++y) {
        // The source row is copied out first: Destination may be this bitmap at pxFile.
        std::memcpy(row.data(), ScanLine(SourceY + y), row.size());
        auto *d = static_cast<uint8_t *>(Destination.ScanLine(DestY + y));
        if (bits)
            CopyBitRange(d, row.data(), DestX, int64_t(row.size()) - SourceX / 8, W, SourceX);
        else if (expand)
            for (int x = 0; x < W; ++x)
                std::memset(d + 3 * (DestX + x), GetBit(row.data(), SourceX + x) ? 255 : 0, 3);
        else
            std::memmove(d + size_t(DestX) * bpp, row.data() + size_t(SourceX) * bpp, size_t(W) * bpp);
    }
    UnmapAllRows();
    Destination.UnmapAllRows();
}

void TPxBitmap::CopyAlphaRectInto(TPxBitmap &Destination, int SourceX, int SourceY, int DestX, int DestY, int W,
                                  int H) {
    TPxBitmap *sa = FIsAlpha ? this : AlphaChannel();
    TPxBitmap *da = Destination.FIsAlpha ? &Destination : Destination.AlphaChannel();
    if (sa == nullptr || da == nullptr || sa->PixelFormat() != px8g || da->PixelFormat() != px8g)
        return;
    if (!ClipAxis(SourceX, DestX, W, sa->Width(), da->Width()) ||
        !ClipAxis(SourceY, DestY, H, sa->Height(), da->Height()))
        return;
    std::vector<uint8_t> row(static_cast<size_t>(W));
    for (int y = 0; y < H; ++y) {
        std::memcpy(row.data(), static_cast<uint8_t *>(sa->ScanLine(SourceY + y)) + SourceX, size_t(W));
        auto *d = static_cast<uint8_t *>(da->ScanLine(DestY + y)) + DestX;
        for (int x = 0; x < W; ++x)
            d[x] = std::max(d[x], row[size_t(x)]);
    }
    sa->UnmapAllRows();
    da->UnmapAllRows();
}

namespace {

// One pixel of the fill value in the bitmap's format; Bytes receives its length.
void FillPixel(TPxPixelFormat f, double value, uint8_t *pixel, int &bytes) {
    const auto v = int64_t(std::trunc(value));
    // Colour formats take a class-library colour value (red in the low byte, system colours resolved).
    const TRGB rgb = TColorToRGB(TColor(int32_t(v)));
    bytes = 0;
    switch (f) {
    case px8p:
    case px8g:
        pixel[0] = uint8_t(v);
        bytes = 1;
        break;
    case px16g:
        Write16(pixel, unsigned(v));
        bytes = 2;
        break;
    case px24RGB:
        std::memcpy(pixel, &rgb, 3);
        bytes = 3;
        break;
    case px32f:
        WriteFloat(pixel, float(value));
        bytes = 4;
        break;
    case pxCMYK:
        RGBToCMYK(rgb, pixel);
        bytes = 4;
        break;
    case pxRGB48:
        Write16(pixel, rgb.r * 257u);
        Write16(pixel + 2, rgb.g * 257u);
        Write16(pixel + 4, rgb.b * 257u);
        bytes = 6;
        break;
    default:
        break;
    }
}

bool FillMakesOpaque(TPxPixelFormat f, double value) {
    const auto v = int64_t(std::trunc(value));
    switch (f) {
    case px1g:
        return v != 0;
    case px8p:
    case px8g:
        return v == 255;
    case px16g:
        return v == 65535;
    case px24RGB:
    case pxCMYK:
    case pxRGB48:
        return TColorToRGB(TColor(int32_t(v))) == MakeRGB(255, 255, 255);
    case px32f:
        return value == 1.0;
    default:
        return false;
    }
}

} // namespace

void TPxBitmap::Fill(double Value) {
    const TPxPixelFormat f = PixelFormat();
    if (f == pxNone)
        return;
    const auto v = int64_t(std::trunc(Value));
    TPxRowAccessScope access(*this, pxaWrite);
    const int len = RowLength(), w = Width();
    if (f == px1g || f == px8p || f == px8g) {
        const uint8_t b = f == px1g ? (v != 0 ? 255 : 0) : uint8_t(v);
        for (int y = 0; y < Height(); ++y)
            std::memset(ScanLine(y), b, size_t(len));
    } else {
        uint8_t pixel[8];
        int bytes;
        FillPixel(f, Value, pixel, bytes);
        // One row built, then copied to every row.
        std::vector<uint8_t> row(size_t(len), 0);
        for (int x = 0; x < w; ++x)
            std::memcpy(row.data() + size_t(x) * bytes, pixel, size_t(bytes));
        for (int y = 0; y < Height(); ++y)
            std::memcpy(ScanLine(y), row.data(), size_t(len));
    }
    UnmapAllRows();
    FOpaque = FillMakesOpaque(f, Value);
}

void TPxBitmap::FillRect(int X1, int Y1, int X2, int Y2, double Value) {
    const TPxPixelFormat f = PixelFormat();
    X1 = std::max(X1, 0);
    Y1 = std::max(Y1, 0);
    X2 = std::min(X2, Width() - 1);
    Y2 = std::min(Y2, Height() - 1);
    if (X1 > X2 || Y1 > Y2 || f == pxNone)
        return;
    const auto v = int64_t(std::trunc(Value));
    uint8_t pixel[8];
    int bytes = 0;
    // px32f takes the integer part here, unlike Fill.
    FillPixel(f, f == px32f ? double(v) : Value, pixel, bytes);
    TPxRowAccessScope access(*this, pxaReadWrite);
    for (int y = Y1; y <= Y2; ++y) {
        auto *row = static_cast<uint8_t *>(ScanLine(y));
        if (f == px1g) {
            for (int x = X1; x <= X2; ++x)
                SetBit(row, x, v != 0);
        } else if (bytes == 1) {
            std::memset(row + X1, pixel[0], size_t(X2 - X1 + 1));
        } else {
            for (int x = X1; x <= X2; ++x)
                std::memcpy(row + size_t(x) * bytes, pixel, size_t(bytes));
        }
    }
    UnmapAllRows();
}

uint8_t TPxBitmap::GetByte(int X, int Y) { return static_cast<uint8_t *>(ScanLine(Y))[X]; }

void TPxBitmap::SetByte(int X, int Y, uint8_t Value) {
    static_cast<uint8_t *>(ScanLine(Y))[X] = Value;
    if (Value != 255)
        FOpaque = false;
}

uint8_t TPxBitmap::GetAlpha(int X, int Y) {
    TPxBitmap *a = FIsAlpha ? this : AlphaChannel();
    return static_cast<uint8_t *>(a->ScanLine(Y))[X];
}

void TPxBitmap::SetAlpha(int X, int Y, uint8_t Value) {
    TPxBitmap *a = FIsAlpha ? this : AlphaChannel();
    static_cast<uint8_t *>(a->ScanLine(Y))[X] = Value;
    if (Value != 255) {
        a->FOpaque = false;
        FOpaque = false;
    }
}

TRGB TPxBitmap::GetPixelRGB(int X, int Y) {
    const TPxPixelFormat f = PixelFormat();
    if (f == pxNone)
        return {};
    return PixelRGB(static_cast<const uint8_t *>(ScanLine(Y)), X, f, FPalette.get());
}

void TPxBitmap::LoadFromTBitmap(TBitmap *Bitmap) {
    if (Bitmap == nullptr)
        return;
    const TPixelFormat pf = Bitmap->PixelFormat();
    if (FLocation == pxTBitmap) {
        pximage::CheckImageSize(Bitmap->Width(), Bitmap->Height(), 24);
        FAlpha.reset();
        if (FTBitmap == nullptr)
            FTBitmap = new TBitmap();
        CopyTBitmap(*Bitmap, *FTBitmap);
        FWidth = FTBitmap->Width();
        FHeight = FTBitmap->Height();
        if (pf == pf1bit)
            FPixelFormat = px1g;
        else if (pf == pf24bit)
            FPixelFormat = px24RGB;
        RecomputeRow();
        SyncFromTBitmap();
        return;
    }
    TPxPixelFormat f;
    switch (pf) {
    case pf1bit: {
        const auto &pal = Bitmap->Palette();
        const bool mono =
            pal.size() >= 2 && pal[0] == TPaletteEntry{0, 0, 0, 0} && pal[1] == TPaletteEntry{255, 255, 255, 0};
        f = mono ? px1g : px8p;
        break;
    }
    case pf4bit:
    case pf8bit:
        f = px8p;
        break;
    case pf15bit:
    case pf16bit:
    case pf24bit:
    case pf32bit:
        f = px24RGB;
        break;
    default:
        return; // device-dependent and custom formats: nothing is loaded
    }
    Allocate(Bitmap->Width(), Bitmap->Height(), f);
    if (f == px8p) {
        const auto &pal = Bitmap->Palette();
        for (size_t i = 0; i < pal.size() && i < 256; ++i)
            FPalette[i] = MakeRGB(pal[i].Red, pal[i].Green, pal[i].Blue);
    }
    TPxRowAccessScope access(*this, pxaWrite);
    const int w = FWidth;
    for (int y = 0; y < FHeight; ++y) {
        const auto *s = static_cast<const uint8_t *>(Bitmap->ScanLine(y));
        auto *d = static_cast<uint8_t *>(ScanLine(y));
        switch (pf) {
        case pf1bit:
            if (f == px1g)
                std::memcpy(d, s, size_t(std::min(FRowLength, Bitmap->BytesPerScanLine())));
            else
                for (int x = 0; x < w; ++x)
                    d[x] = GetBit(s, x) ? 1 : 0;
            break;
        case pf4bit:
            for (int x = 0; x < w; ++x)
                d[x] = (x & 1) ? (s[x >> 1] & 15) : (s[x >> 1] >> 4);
            break;
        case pf8bit:
            std::memcpy(d, s, size_t(std::min(FRowLength, Bitmap->BytesPerScanLine())));
            break;
        case pf15bit:
        case pf16bit:
            for (int x = 0; x < w; ++x) {
                const unsigned v = Read16(s + 2 * x);
                TRGB &c = reinterpret_cast<TRGB *>(d)[x];
                if (pf == pf15bit)
                    c = MakeRGB(uint8_t(((v >> 10) & 31) << 3), uint8_t(((v >> 5) & 31) << 3), uint8_t((v & 31) << 3));
                else
                    c = MakeRGB(uint8_t((v >> 11) << 3), uint8_t(((v >> 5) & 63) << 2), uint8_t((v & 31) << 3));
            }
            break;
        case pf24bit:
            std::memcpy(d, s, size_t(std::min(FRowLength, Bitmap->BytesPerScanLine())));
            break;
        case pf32bit:
            for (int x = 0; x < w; ++x)
                std::memcpy(d + 3 * x, s + 4 * x, 3);
            break;
        default:
            break;
        }
    }
    UnmapAllRows();
    FOpaque = false;
}

void TPxBitmap::LoadFromMask(TPxMask *Mask) {
    if (Mask == nullptr) {
        Fill(255);
        return;
    }
    if (Mask->BitsPerPixel != 1 && Mask->BitsPerPixel != 8)
        return;
    Allocate(Mask->Width, Mask->Height, Mask->BitsPerPixel == 1 ? px1g : px8g);
    TPxRowAccessScope access(*this, pxaWrite);
    const int n = std::min(RowLength(), Mask->RowLength);
    for (int y = 0; y < Height(); ++y)
        std::memcpy(ScanLine(y), Mask->ScanLine(y), size_t(n));
    UnmapAllRows();
    FOpaque = Mask->Full;
}

void TPxBitmap::SaveToMask(TPxMask &Mask) {
    const TPxPixelFormat f = PixelFormat();
    if (f != px1g && f != px8g)
        return;
    Mask.AllocateMask(Width(), Height(), f == px1g ? 1 : 8);
    TPxRowAccessScope access(*this, pxaRead);
    const int n = std::min(RowLength(), Mask.RowLength);
    for (int y = 0; y < Height(); ++y)
        std::memcpy(Mask.ScanLine(y), ScanLine(y), size_t(n));
    UnmapAllRows();
    Mask.Full = FOpaque;
}

void TPxBitmap::LoadFromDibbitmap(TPxDibbitmap *Dib) {
    if (Dib == nullptr || Dib->ScanLine(0) == nullptr)
        return;
    const int bc = Dib->BitCount();
    const TPxPixelFormat f = bc == 1 ? px1g : bc == 8 ? px8g : bc == 24 ? px24RGB : pxNone;
    if (f == pxNone)
        return;
    if (FLocation == pxTBitmap) {
        pximage::CheckImageSize(Dib->Width(), Dib->Height(), bc);
        FAlpha.reset();
        FWidth = Dib->Width();
        FHeight = Dib->Height();
        FPixelFormat = f;
        SetupTBitmap();
    } else {
        Allocate(Dib->Width(), Dib->Height(), f);
    }
    TPxRowAccessScope access(*this, pxaWrite);
    const int n = std::min(RowLength(), Dib->RowLength());
    for (int y = 0; y < Height(); ++y)
        std::memcpy(ScanLine(y), Dib->ScanLine(y), size_t(n));
    UnmapAllRows();
}

void TPxBitmap::UpdateOpaqueFlag() {
    TPxRowAccessScope access(*this, pxaRead);
    const int len = RowLength();
    FOpaque = true;
    for (int y = 0; y < Height() && FOpaque; ++y) {
        const auto *row = static_cast<const uint8_t *>(ScanLine(y));
        for (int i = 0; i < len; ++i)
            if (row[i] != 255) {
                FOpaque = false;
                break;
            }
    }
    UnmapAllRows();
}

bool TPxBitmap::AllGray() {
    const TPxPixelFormat f = PixelFormat();
    if (f == px8p) {
        for (int i = 0; i < FPaletteCount; ++i)
            if (FPalette[size_t(i)].r != FPalette[size_t(i)].g || FPalette[size_t(i)].g != FPalette[size_t(i)].b)
                return false;
        return true;
    }
    if (f != px24RGB)
        return true;
    TPxRowAccessScope access(*this, pxaRead);
    for (int y = 0; y < Height(); ++y) {
        const auto *row = static_cast<const TRGB *>(ScanLine(y));
        for (int x = 0; x < Width(); ++x)
            if (row[x].r != row[x].g || row[x].g != row[x].b) {
                UnmapAllRows();
                return false;
            }
    }
    UnmapAllRows();
    return true;
}
