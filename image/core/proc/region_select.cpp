#include "image/core/proc/region_select.h"

#include "image/core/mask/px_mask.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct TRegion {
    int W = 0, H = 0;
    std::vector<uint8_t> Visited; // one byte a pixel
    int MinX = 0, MinY = 0, MaxX = -1, MaxY = -1;
    bool At(int x, int y) const { return Visited[size_t(y) * size_t(W) + size_t(x)] != 0; }
};

// Colours of the whole picture, read once (any format, through GetPixelRGB's rules).
std::vector<TRGB> Colours(TPxBitmap &b) {
    std::vector<TRGB> c(size_t(b.Width()) * size_t(b.Height()));
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            c[size_t(y) * size_t(b.Width()) + size_t(x)] = b.GetPixelRGB(x, y);
    return c;
}

inline bool Similar(TRGB p, TRGB s, int t) {
    return std::abs(p.r - s.r) <= t && std::abs(p.g - s.g) <= t && std::abs(p.b - s.b) <= t;
}

// The 4-connected region around the seed (the visiting order is free; the region and its box are
// what count).
TRegion Fill(TPxBitmap &b, int X, int Y, int Tolerance) {
    TRegion r;
    r.W = b.Width();
    r.H = b.Height();
    r.Visited.assign(size_t(r.W) * size_t(r.H), 0);
    const std::vector<TRGB> c = Colours(b);
    const TRGB seed = c[size_t(Y) * size_t(r.W) + size_t(X)];
    r.MinX = r.MaxX = X;
    r.MinY = r.MaxY = Y;
    std::vector<std::pair<int, int>> stack{{X, Y}};
    r.Visited[size_t(Y) * size_t(r.W) + size_t(X)] = 1;
    while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        r.MinX = std::min(r.MinX, x);
        r.MaxX = std::max(r.MaxX, x);
        r.MinY = std::min(r.MinY, y);
        r.MaxY = std::max(r.MaxY, y);
        const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
        for (int k = 0; k < 4; ++k) {
            if (nx[k] < 0 || ny[k] < 0 || nx[k] >= r.W || ny[k] >= r.H)
                continue;
            const size_t i = size_t(ny[k]) * size_t(r.W) + size_t(nx[k]);
            if (r.Visited[i] == 0 && Similar(c[i], seed, Tolerance)) {
                r.Visited[i] = 1;
                stack.push_back({nx[k], ny[k]});
            }
        }
    }
    return r;
}

bool Inside(TPxBitmap &b, int X, int Y) { return X >= 0 && Y >= 0 && X < b.Width() && Y < b.Height(); }

} // namespace

void FloodFillToMask(TPxBitmap &Bitmap, int X, int Y, int Value, TPxMask &Mask, int Tolerance, bool Grow) {
    if (!Inside(Bitmap, X, Y))
        return;
    const TRegion r = Fill(Bitmap, X, Y, Tolerance);
    for (int y = r.MinY; y <= r.MaxY; ++y)
        for (int x = r.MinX; x <= r.MaxX; ++x) {
            if (!r.At(x, y))
                continue;
            if (!Grow) {
                Mask.SetPixel(x, y, Value);
                continue;
            }
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (Inside(Bitmap, x + dx, y + dy))
                        Mask.SetPixel(x + dx, y + dy, Value);
        }
}

void SelectSimilarColors(TPxBitmap &Bitmap, int X, int Y, int Value, TPxMask &Mask, int Tolerance) {
    if (!Inside(Bitmap, X, Y))
        return;
    const TRGB seed = Bitmap.GetPixelRGB(X, Y);
    for (int y = 0; y < Bitmap.Height(); ++y)
        for (int x = 0; x < Bitmap.Width(); ++x)
            if (Similar(Bitmap.GetPixelRGB(x, y), seed, Tolerance))
                Mask.SetPixel(x, y, Value);
}

std::vector<TPoint> TraceContour(TPxBitmap &Bitmap, int X, int Y, bool Grow, int Tolerance) {
    if (!Inside(Bitmap, X, Y))
        return {};
    const TRegion r = Fill(Bitmap, X, Y, Tolerance);
    const int bw = r.MaxX - r.MinX + 1, bh = r.MaxY - r.MinY + 1;
    std::vector<uint8_t> region(size_t(bw) * size_t(bh), 0);
    for (int i = 0; i < bh; ++i)
        for (int j = 0; j < bw; ++j) {
            if (!r.At(r.MinX + j, r.MinY + i))
                continue;
            for (int di = Grow ? -1 : 0; di <= (Grow ? 1 : 0); ++di)
                for (int dj = Grow ? -1 : 0; dj <= (Grow ? 1 : 0); ++dj)
                    if (i + di >= 0 && i + di < bh && j + dj >= 0 && j + dj < bw)
                        region[size_t(i + di) * size_t(bw) + size_t(j + dj)] = 1;
        }
    // The contour map: each region pixel a 4 x 4 block, with a margin of 2 cells.
    const int mw = bw * 4 + 4, mh = bh * 4 + 4;
    std::vector<uint8_t> map(size_t(mw) * size_t(mh), 0);
    auto cell = [&](int row, int col) -> uint8_t & { return map[size_t(row) * size_t(mw) + size_t(col)]; };
    for (int i = 0; i < bh; ++i)
        for (int j = 0; j < bw; ++j)
            if (region[size_t(i) * size_t(bw) + size_t(j)])
                for (int a = 0; a < 4; ++a)
                    for (int b = 0; b < 4; ++b)
                        cell(4 * i + 2 + a, 4 * j + 2 + b) = 1;
    // Boundary cells just outside every run of 1s, in four directions.
    for (int row = 0; row < mh; ++row) {
        for (int col = 1; col < mw; ++col)
            if (cell(row, col) == 1 && cell(row, col - 1) != 1)
                cell(row, col - 1) = 3;
        for (int col = mw - 2; col >= 0; --col)
            if (cell(row, col) == 1 && cell(row, col + 1) != 1)
                cell(row, col + 1) = 3;
    }
    for (int col = 0; col < mw; ++col) {
        for (int row = 1; row < mh; ++row)
            if (cell(row, col) == 1 && cell(row - 1, col) != 1)
                cell(row - 1, col) = 3;
        for (int row = mh - 2; row >= 0; --row)
            if (cell(row, col) == 1 && cell(row + 1, col) != 1)
                cell(row + 1, col) = 3;
    }
    // Start: the boundary cell nearest the corner of the smallest row and column.
    int minRow = mh, minCol = mw;
    for (int row = 0; row < mh; ++row)
        for (int col = 0; col < mw; ++col)
            if (cell(row, col) == 3) {
                minRow = std::min(minRow, row);
                minCol = std::min(minCol, col);
            }
    if (minRow == mh)
        return {};
    int sr = -1, sc = -1;
    int64_t best = INT64_MAX;
    for (int row = 0; row < mh; ++row)
        for (int col = 0; col < mw; ++col)
            if (cell(row, col) == 3) {
                const int64_t d = int64_t(row - minRow) * (row - minRow) + int64_t(col - minCol) * (col - minCol);
                if (d < best) {
                    best = d;
                    sr = row;
                    sc = col;
                }
            }
    cell(sr, sc) = 2;
    static const int stepX[8] = {1, 0, -1, 0, 1, -1, -1, 1}, stepY[8] = {0, -1, 0, 1, -1, -1, 1, 1};
    static const int code[8] = {0, 2, 4, 6, 1, 3, 5, 7};
    static const int moveX[8] = {1, 1, 0, -1, -1, -1, 0, 1}, moveY[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    std::vector<int> chain;
    int cr = sr, cc = sc, dir = 4;
    auto open = [&](int d) {
        const int row = cr + stepY[d], col = cc + stepX[d];
        return row >= 0 && col >= 0 && row < mh && col < mw && cell(row, col) == 3;
    };
    auto take = [&](int d) {
        cr += stepY[d];
        cc += stepX[d];
        cell(cr, cc) = 2;
        chain.push_back(code[d]);
    };
    for (;;) {
        if (open(dir))
            take(dir);
        int found = -1;
        for (int d = 0; d < 8 && found < 0; ++d)
            if (open(d))
                found = d;
        if (found < 0)
            break;
        take(found);
        dir = found;
    }
    for (int d = 0; d < 8; ++d)
        if (cr + stepY[d] == sr && cc + stepX[d] == sc) {
            chain.push_back(code[d]);
            break;
        }
    std::vector<TPoint> points;
    int px = sc - 1 + 4 * r.MinX, py = sr - 1 + 4 * r.MinY;
    points.push_back({px, py});
    for (size_t k = 0; k < chain.size(); ++k) {
        if (k > 0 && chain[k] != chain[k - 1])
            points.push_back({px, py});
        px += moveX[chain[k]];
        py += moveY[chain[k]];
    }
    for (TPoint &p : points) {
        p.x /= 4;
        p.y /= 4;
    }
    return points;
}
