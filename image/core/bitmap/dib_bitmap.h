// Two small image buffers beside TPxBitmap. TPxDibbitmap is a 1- or 24-bit bitmap that can be drawn
// into through its canvas while the library reads its rows directly (rows bottom-up). TPxWorkBitmap
// is a bare block of bottom-up rows for the resamplers, reallocated only when its shape changes.
#pragma once

#include "image/core/bitmap/px_bitmap.h"

#include <memory>

class TPxDibbitmap : public TPxBaseBitmap {
  public:
    TPxDibbitmap();
    ~TPxDibbitmap() override;

    void *ScanLine(int Row) override;
    int BitCount() override { return FBitCount; }
    int Height() override { return FHeight; }
    int Width() override { return FWidth; }
    TPxPixelFormat PixelFormat() override { return FBitCount == 1 ? px1g : FBitCount == 24 ? px24RGB : pxNone; }
    int RowLength() override { return FRowLength; }
    // px1g and px24RGB only; any other format does nothing.
    void Allocate(int Width, int Height, TPxPixelFormat Format) override;
    // Copies another TPxDibbitmap with pixels; anything else does nothing.
    void Assign(TObject *Source) override;

    // A side of 0 keeps the old section; 1 (palette black, white) or 24 bits.
    void CreateSection(int Width, int Height, int BitCount);
    void FreeSection();
    // The drawing surface of the section (nil while empty).
    TCanvas *Canvas();
    TBitmap *Section() { return FSection.get(); }

  private:
    int FWidth = 0, FHeight = 0, FBitCount = 0, FRowLength = 0;
    std::unique_ptr<TBitmap> FSection;
};

class TPxWorkBitmap {
  public:
    TPxWorkBitmap() = default;
    TPxWorkBitmap(int Width, int Height, int BitsPerPixel);
    ~TPxWorkBitmap() = default;
    // Nothing when the shape is unchanged; otherwise a new block (contents undefined).
    void Allocate(int Width, int Height, int BitsPerPixel);
    uint8_t *ScanLine(int Row) { return FBits.get() + size_t(FHeight - 1 - Row) * size_t(FRowLength); }
    void FreePixels();
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int BitsPerPixel() const { return FBitsPerPixel; }
    int RowLength() const { return FRowLength; }
    const uint8_t *Bits() const { return FBits.get(); }

  private:
    int FWidth = 0, FHeight = 0, FBitsPerPixel = 0, FRowLength = 0;
    std::unique_ptr<uint8_t[]> FBits;
};
