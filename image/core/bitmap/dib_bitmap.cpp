#include "image/core/bitmap/dib_bitmap.h"

#include "image/core/util/image_limits.h"
#include "platform/core/sysutils.h"
#include "platform/graphics/bitmap.h"

#include <cstring>

TPxDibbitmap::TPxDibbitmap() = default;
TPxDibbitmap::~TPxDibbitmap() { FreeSection(); }

void *TPxDibbitmap::ScanLine(int Row) { return FSection ? FSection->ScanLine(Row) : nullptr; }

void TPxDibbitmap::Allocate(int Width, int Height, TPxPixelFormat Format) {
    if (Format == px1g)
        CreateSection(Width, Height, 1);
    else if (Format == px24RGB)
        CreateSection(Width, Height, 24);
}

void TPxDibbitmap::Assign(TObject *Source) {
    auto *src = dynamic_cast<TPxDibbitmap *>(Source);
    if (src == nullptr || src == this || !src->FSection)
        return;
    CreateSection(src->FWidth, src->FHeight, src->FBitCount);
    for (int y = 0; y < FHeight; ++y)
        std::memcpy(ScanLine(y), src->ScanLine(y), size_t(FRowLength));
}

void TPxDibbitmap::CreateSection(int Width, int Height, int BitCount) {
    if (Width == 0 || Height == 0)
        return;
    if (BitCount != 1 && BitCount != 24)
        throw EPxImageLimit("Invalid bitmap depth: " + IntToStr(BitCount) + " bits per pixel");
    pximage::CheckImageSize(Width, Height, BitCount);
    FreeSection();
    FWidth = Width;
    FHeight = Height;
    FBitCount = BitCount;
    FRowLength = int(pximage::RowBytes64(Width, BitCount));
    FSection = std::make_unique<TBitmap>(Width, Height, BitCount == 1 ? pf1bit : pf24bit);
    if (BitCount == 1)
        FSection->SetPalette({{0, 0, 0, 0}, {255, 255, 255, 0}});
}

void TPxDibbitmap::FreeSection() {
    FSection.reset();
    FWidth = FHeight = FBitCount = 0;
}

TCanvas *TPxDibbitmap::Canvas() { return FSection ? FSection->Canvas() : nullptr; }

TPxWorkBitmap::TPxWorkBitmap(int Width, int Height, int BitsPerPixel) {
    if (Width > 0 && Height > 0)
        Allocate(Width, Height, BitsPerPixel);
}

void TPxWorkBitmap::Allocate(int Width, int Height, int BitsPerPixel) {
    if (Width == FWidth && Height == FHeight && BitsPerPixel == FBitsPerPixel)
        return;
    const int64_t bytes = pximage::CheckImageSize(Width, Height, BitsPerPixel);
    FreePixels();
    FWidth = Width;
    FHeight = Height;
    FBitsPerPixel = BitsPerPixel;
    FRowLength = int(pximage::RowBytes64(Width, BitsPerPixel));
    FBits.reset(new uint8_t[size_t(std::max<int64_t>(bytes, 1))]);
}

void TPxWorkBitmap::FreePixels() {
    FBits.reset();
    FWidth = FHeight = FBitsPerPixel = FRowLength = 0;
}
