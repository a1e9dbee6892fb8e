// TPxMask: a plane of 1-bit or 8-bit values of a picture's size. At 1 bit it is a selection (which
// pixels an operation touches), at 8 bits graded transparency between a codec and an alpha channel.
// It keeps the bounding box of its set pixels, so operations and drawing touch only that rectangle,
// and a flag telling whether every pixel is set. Rows are bottom-up and padded to 32 bits.
#pragma once

#include "platform/graphics/colors.h"
#include "platform/graphics/types.h"

#include <cstdint>
#include <memory>
#include <vector>

class TCanvas;
class TBitmap;
class TPxBitmap;

// Points whose x is this value separate the polygons of a point list.
constexpr int PxPolygonSeparator = 0xFFFFF;

class TPxMask {
  public:
    TPxMask() = default;
    ~TPxMask();
    TPxMask(const TPxMask &) = delete;
    TPxMask &operator=(const TPxMask &) = delete;

    // Fields the views read and write directly when they save and load a selection.
    int Width = 0, Height = 0, BitsPerPixel = 0, RowLength = 0;
    int X1 = EmptyLeft, Y1 = EmptyLeft, X2 = 0, Y2 = 0; // bounding box, inclusive
    bool Full = false;                                  // every pixel set
    static constexpr int EmptyLeft = 2147483647;

    uint8_t *Bits() { return FBits.get(); }
    // Raises EPxImageLimit for a negative or oversized request, leaving the mask as it was.
    void AllocateMask(int AWidth, int AHeight, int ABitsPerPixel);
    void FreeMask();
    void Resize(int NewWidth, int NewHeight);
    uint8_t *ScanLine(int Row) { return FBits.get() + size_t(Height - 1 - Row) * size_t(RowLength); }
    void SetPixel(int X, int Y, int Value);
    int GetPixel(int X, int Y) const;
    bool IsPointInside(int X, int Y) const { return GetPixel(X, Y) != 0; }
    bool IsEmpty() const { return X1 == EmptyLeft; }
    void Fill(uint8_t Value);
    void Clear();
    int FillRange(int Value, int XFrom, int XTo, int Y);
    void DrawPolygon(int Value, const TPoint *Points, int Count);
    void DrawPolygons(int Value, const TPoint *Points, int Count);
    // Clip mode: the box is cut to stay inside after the move; otherwise the offsets are cut.
    void Translate(int &Dx, int &Dy, bool Clip);
    void UpdateAllSetFlag();
    void CopyThroughMask(TPxBitmap &Dest, TPxBitmap &Source, bool DestHoldsBox, bool SourceHoldsBox, bool WithAlpha);
    void CopyAlphaThroughMask(TPxBitmap &Dest, TPxBitmap &Source, bool DestHoldsBox, bool SourceHoldsBox);
    // Inverts the selected pixels of the destination area (1-bit masks only).
    void StretchDraw(TCanvas *Canvas, int X, int Y, int W, int H, int SrcX, int SrcY, int SrcW, int SrcH);
    // Grey 97 checkers over the pixels that are not selected.
    void DrawToBitmap(TBitmap *Bitmap, int X, int Y, int W, int H, int SrcX, int SrcY, int SrcW, int SrcH);
    // The outline dashed in two colours, four pixels each along the diagonals, moved by Phase.
    void DrawOutline(TCanvas *Canvas, int X, int Y, int W, int H, int SrcX, int SrcY, int SrcW, int SrcH, int Phase,
                     TColor Colour1, TColor Colour2);

  private:
    std::unique_ptr<uint8_t[]> FBits;
    // The mask scaled to the destination of the last drawing: one byte per pixel, top row first.
    std::vector<uint8_t> FScaled;
    int FScaledW = 0, FScaledH = 0;
    int FStepX = 0, FStepY = 0;

    void EmptyBox() {
        X1 = Y1 = EmptyLeft;
        X2 = Y2 = 0;
    }
    void LimitBox();
    void BuildScaledRows(int W, int H, int SrcX, int SrcY, int SrcW, int SrcH);
};
