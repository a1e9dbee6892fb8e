// Regions: sets of pixels kept as y-bands of sorted, disjoint x-intervals. They serve as clip
// regions of a canvas and as shapes to fill, and combine with the usual boolean operations.
#pragma once

#include "platform/graphics/types.h"

#include <span>
#include <vector>

enum TRegionCombine { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum TPolyFillMode { ALTERNATE = 1, WINDING = 2 };
// What a combine produced, as the system reports it.
enum TRegionKind { NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

class TRegion {
  public:
    struct TSpan {
        int Left, Right; // [Left, Right)
        friend bool operator==(const TSpan &, const TSpan &) = default;
    };
    struct TBand {
        int Top, Bottom; // [Top, Bottom)
        std::vector<TSpan> Spans;
    };

    TRegion() = default;
    explicit TRegion(const TRect &R);

    static TRegion FromRect(const TRect &R) { return TRegion(R); }
    static TRegion FromPolygon(std::span<const TPoint> Points, TPolyFillMode Mode = ALTERNATE);
    static TRegion FromEllipse(const TRect &Bounds);

    // Dest = A op B (RGN_COPY copies A); returns what kind of region resulted.
    static TRegionKind Combine(TRegion &Dest, const TRegion &A, const TRegion &B, TRegionCombine Op);
    // The same with a rectangle for B, which is made a region only where the answer needs it.
    static TRegionKind Combine(TRegion &Dest, const TRegion &A, const TRect &B, TRegionCombine Op);
    TRegionKind Kind() const;

    void Offset(int dx, int dy);
    // Turns the region upside down within rows [0, Height): row y moves to Height - 1 - y.
    void FlipRows(int Height);
    bool Contains(TPoint p) const;
    bool Empty() const { return FBands.empty(); }
    TRect BoundingBox() const;
    // The region as disjoint rectangles, top to bottom and left to right.
    std::vector<TRect> Rects() const;
    const std::vector<TBand> &Bands() const { return FBands; }
    friend bool operator==(const TRegion &A, const TRegion &B);

    // Builds a region from per-row spans; rows must come in ascending y and each row's spans sorted.
    static TRegion FromRows(int Top, const std::vector<std::vector<TSpan>> &Rows);

  private:
    std::vector<TBand> FBands;
    void Coalesce();
    void SetRect(const TRect &R);
    static bool CombineAtOnce(TRegion &Dest, const TRegion &A, const TRect &b, bool BIsRect, const TRegion *B,
                              TRegionCombine Op);
};
