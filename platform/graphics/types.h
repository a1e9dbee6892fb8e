// Plain geometry shared by the graphics and window layers: points, sizes and rectangles whose
// right and bottom edges are exclusive, as every drawing call here treats them.
#pragma once

#include <algorithm>

struct TPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPoint &, const TPoint &) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const TSize &, const TSize &) = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(TPoint p) const { return p.x >= Left && p.x < Right && p.y >= Top && p.y < Bottom; }
    TPoint TopLeft() const { return {Left, Top}; }
    TPoint BottomRight() const { return {Right, Bottom}; }
    friend bool operator==(const TRect &, const TRect &) = default;
};

inline TPoint Point(int x, int y) { return {x, y}; }
inline TRect Rect(int Left, int Top, int Right, int Bottom) { return {Left, Top, Right, Bottom}; }
inline TRect Bounds(int Left, int Top, int Width, int Height) { return {Left, Top, Left + Width, Top + Height}; }

// The overlap of A and B; false (and an all-zero Dest) when they do not overlap.
inline bool IntersectRect(TRect &Dest, const TRect &A, const TRect &B) {
    Dest = {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
    if (Dest.IsEmpty()) {
        Dest = {};
        return false;
    }
    return true;
}

// The smallest rectangle holding both; an empty rectangle does not count.
inline bool UnionRect(TRect &Dest, const TRect &A, const TRect &B) {
    if (A.IsEmpty())
        Dest = B;
    else if (B.IsEmpty())
        Dest = A;
    else
        Dest = {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
                std::max(A.Bottom, B.Bottom)};
    if (Dest.IsEmpty()) {
        Dest = {};
        return false;
    }
    return true;
}

inline void OffsetRect(TRect &R, int dx, int dy) {
    R.Left += dx;
    R.Right += dx;
    R.Top += dy;
    R.Bottom += dy;
}

inline void InflateRect(TRect &R, int dx, int dy) {
    R.Left -= dx;
    R.Right += dx;
    R.Top -= dy;
    R.Bottom += dy;
}

inline bool PtInRect(const TRect &R, TPoint p) { return R.Contains(p); }
