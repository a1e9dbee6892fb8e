// Selections of the image view: the records of drawn polygons (bitmap points, a separator point
// between polygons, a bounding box) and the stream in which the image processing component saves
// and restores a selection around its operations.
//
// The stream comes back from elsewhere, so reading it trusts nothing: sizes, counts and the mask's
// depth are checked against the bytes left and against named limits before anything is allocated,
// and a stream that fails any check leaves the selection exactly as it was.
#pragma once

#include "image/core/mask/px_mask.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/types.h"

#include <cstdint>
#include <vector>

class TStream;

// The point (0xFFFFF, 0xFFFFF) ends one polygon and starts the next.
inline bool IsSeparator(const TPoint &P) { return P.x == PxPolygonSeparator && P.y == PxPolygonSeparator; }

struct TPxSelectionRecord {
    std::vector<TPoint> Points;
    TColor Color1 = clBlack, Color2 = clWhite;
    bool Animated = true;
    int Phase = 0;
    int BoxLeft = 0, BoxTop = 0, BoxRight = 0, BoxBottom = 0;
    bool Visible = true;
    bool ShowGrips = true;

    int PointCount() const { return int(Points.size()); }
    // Appends a point; the box follows (two points set it, later ones widen it).
    void AddPoint(int X, int Y);
    // A separator, unless the last point already is one.
    void AddSeparator();
    // The last point, then every separator that ends the list.
    void RemoveLastPoint();
    // Everything from the last separator on (all points when there is none).
    void TrimLastShape();
    void ClearPoints();
};

// Exactly four points whose consecutive pairs (the fourth to the first included) alternately share
// their x and their y: an axis-aligned rectangle.
bool IsRectangle(const std::vector<TPoint> &Points);

// What a selection stream holds: the mask's size and depth, the main record's points and box, the
// present flag, the mask's box, its fully-set flag and its rows.
struct TPxSelectionState {
    int Width = 0, Height = 0;
    std::vector<TPoint> Points;
    int BoxLeft = 0, BoxTop = 0, BoxRight = 0, BoxBottom = 0;
    bool Present = false;
    int BitsPerPixel = 1;
    int MaskX1 = TPxMask::EmptyLeft, MaskY1 = TPxMask::EmptyLeft, MaskX2 = 0, MaskY2 = 0;
    bool Full = false;
    std::vector<uint8_t> Rows; // bottom-up, each padded to 4 bytes
};

// Limits of a selection read from a stream: a side of at most 65535 and at most 2^28 pixels.
constexpr int MaxSelectionSide = 65535;
constexpr int64_t MaxSelectionPixels = int64_t(1) << 28;

void WriteSelectionState(TStream &Stream, const TPxSelectionState &State);
// False (State untouched) for a truncated stream, a negative or oversized count or size, a depth
// other than 1 or 8, or a mask box outside the mask.
bool ReadSelectionState(TStream &Stream, TPxSelectionState &State);
