// Colour reduction of true-colour bitmaps to palettes (fixed, grey, colour cube, octree), colour
// lookups, and the error-diffusion ditherers that walk rows in serpentine order.
#pragma once

#include "gif/gif_common.h"
#include "gif/gif_picture.h"

#include <array>
#include <memory>
#include <vector>

TGIFPalette ColorCubePalette();
TGIFPalette GrayRampPalette();
TGIFPalette BlackWhitePalette();
TGIFPalette FourGrayPalette();
// The system's 20 stock colours and our fixed stand-in for a halftone palette (the 6x6x6 cube plus greys).
TGIFPalette StockPalette();
TGIFPalette HalftonePalette();

class TColorLookup {
  public:
    explicit TColorLookup(int Colors) : FColors(Colors) {}
    virtual ~TColorLookup() = default;
    int Colors() const { return FColors; }
    // The palette index for the colour; R, G and B receive the palette colour.
    virtual int Lookup(int Red, int Green, int Blue, int &R, int &G, int &B) = 0;

  protected:
    int FColors;
};

class TFastColorLookup : public TColorLookup {
  public:
    explicit TFastColorLookup(const TGIFPalette &Palette);
    int Lookup(int Red, int Green, int Blue, int &R, int &G, int &B) override;

  private:
    TGIFPalette FPalette;
    std::vector<int16_t> FInverse;
};

class TNetscapeColorLookup : public TColorLookup {
  public:
    TNetscapeColorLookup() : TColorLookup(216) {}
    int Lookup(int Red, int Green, int Blue, int &R, int &G, int &B) override;
};

class TGrayScaleLookup : public TColorLookup {
  public:
    TGrayScaleLookup() : TColorLookup(256) {}
    int Lookup(int Red, int Green, int Blue, int &R, int &G, int &B) override;
};

class TMonochromeLookup : public TColorLookup {
  public:
    TMonochromeLookup() : TColorLookup(2) {}
    int Lookup(int Red, int Green, int Blue, int &R, int &G, int &B) override;
};

class TColorQuantizer {
  public:
    TColorQuantizer(int MaxColors, int ColorBits);
    ~TColorQuantizer();
    // Rows of 3-byte pixels (blue, green, red).
    void AddPixel(int Red, int Green, int Blue);
    // Colour quads (blue, green, red, 0); gives the number of leaves written.
    int GetColorTable(std::vector<std::array<uint8_t, 4>> &Quads);
    int Leaves() const { return FLeaves; }

  private:
    struct TNode;
    std::unique_ptr<TNode> FRoot;
    int FLeaves = 0;
    std::array<TNode *, 9> FReducible{};
    int FMaxColors, FColorBits;
    void Insert(std::unique_ptr<TNode> &Place, int Red, int Green, int Blue, int Level);
    void MergeDeepestNode();
};

TGIFPalette OctreePalette(TBitmap *Bitmap24, int Colors, int ColorBits, bool WithSystemColors);
TGIFPalette OptimizedPaletteFromBitmap(TBitmap *Bitmap, int Colors, int ColorBits, bool WithSystemColors);

class TDitherEngine {
  public:
    TDitherEngine(int Width, TColorLookup *Lookup) : FLookup(Lookup), FWidth(Width) {}
    virtual ~TDitherEngine() = default;
    virtual int DitherPixel(int Red, int Green, int Blue, int &R, int &G, int &B);
    virtual void NextRow();
    int Column() const { return FColumn; }
    int Direction() const { return FDirection; }

  protected:
    TColorLookup *FLookup;
    int FWidth;
    int FDirection = 1;
    int FColumn = 0;
};

class TFloydSteinbergDitherer : public TDitherEngine {
  public:
    TFloydSteinbergDitherer(int Width, TColorLookup *Lookup);
    int DitherPixel(int Red, int Green, int Blue, int &R, int &G, int &B) override;
    void NextRow() override;

  private:
    std::array<std::vector<int32_t>, 3> FRow;
    int FCell = 0;
    std::array<int, 3> FCarried{}, FBelowPrev{}, FBelow{};
};

// The kernel ditherers: a weight table over up to four rows, walked in the direction of travel.
class TKernelDitherer : public TDitherEngine {
  public:
    struct TWeight {
        int Row, Offset, Weight;
    };
    TKernelDitherer(int Width, TColorLookup *Lookup, int Divisor, int Margin, std::vector<TWeight> Kernel);
    int DitherPixel(int Red, int Green, int Blue, int &R, int &G, int &B) override;
    void NextRow() override;

  private:
    int FDivisor, FMargin;
    std::vector<TWeight> FKernel;
    int FRows;
    std::vector<std::array<std::vector<int32_t>, 3>> FErrors; // [row][channel][cell]
};

std::unique_ptr<TDitherEngine> CreateDitherer(TDitherMode Method, int Width, TColorLookup *Lookup);

// Reduces a bitmap to an 8-bit paletted one (method rdNone gives a 24-bit copy). Custom is the palette
// for rdCustomPalette. Methods or dither modes out of range give an empty bitmap.
std::unique_ptr<TBitmap> ReduceImageColors(TBitmap *Bitmap, TColorReduction Method, TDitherMode Dither,
                                           const TGIFPalette &Custom, int Depth);
