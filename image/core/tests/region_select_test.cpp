// The magic wand: traced outlines of hand-checked regions, the fill into a mask with and without
// growing, similar colours anywhere, tolerance and seeds outside the picture.
#include "image/core/mask/px_mask.h"
#include "image/core/proc/region_select.h"

#include <gtest/gtest.h>

namespace {

// A 24-bit picture, black, with the listed pixels white.
void Picture(TPxBitmap &b, int W, int H, std::initializer_list<std::pair<int, int>> White) {
    b.Allocate(W, H, px24RGB);
    b.Fill(0);
    for (auto [x, y] : White)
        static_cast<TRGB *>(b.ScanLine(y))[x] = MakeRGB(255, 255, 255);
}

std::vector<std::pair<int, int>> Pairs(const std::vector<TPoint> &p) {
    std::vector<std::pair<int, int>> out;
    for (const TPoint &q : p)
        out.emplace_back(q.x, q.y);
    return out;
}

using V = std::vector<std::pair<int, int>>;

} // namespace

TEST(PxRegionSelect, TracedOutlinesOnPixelCorners) {
    TPxBitmap b;
    Picture(b, 10, 10, {{5, 7}});
    EXPECT_EQ((V{{5, 7}, {6, 7}, {6, 7}, {6, 8}, {6, 8}, {5, 8}, {5, 8}, {5, 7}}),
              Pairs(TraceContour(b, 5, 7, false, 0)));
    Picture(b, 10, 10, {{3, 2}, {4, 2}, {5, 2}, {3, 3}, {4, 3}, {5, 3}});
    EXPECT_EQ((V{{3, 2}, {6, 2}, {6, 2}, {6, 4}, {6, 4}, {3, 4}, {3, 4}, {3, 2}}),
              Pairs(TraceContour(b, 4, 3, false, 0)));
    // Diagonal neighbours are not connected.
    Picture(b, 4, 4, {{0, 0}, {1, 1}});
    EXPECT_EQ((V{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 1}, {0, 0}}),
              Pairs(TraceContour(b, 0, 0, false, 0)));
    // Tolerance 255: the whole picture's outline.
    const auto all = Pairs(TraceContour(b, 2, 2, false, 255));
    EXPECT_EQ((V{{0, 0}, {4, 0}, {4, 0}, {4, 4}, {4, 4}, {0, 4}, {0, 4}, {0, 0}}), all);
    EXPECT_TRUE(TraceContour(b, 4, 0, false, 0).empty()); // one past the last column
}

TEST(PxRegionSelect, FillIntoMaskAndSimilarColours) {
    TPxBitmap b;
    Picture(b, 6, 3, {{0, 0}, {1, 0}, {4, 2}});
    TPxMask m;
    m.AllocateMask(6, 3, 8);
    FloodFillToMask(b, 0, 0, 200, m, 0, false);
    EXPECT_EQ(200, m.GetPixel(1, 0));
    EXPECT_EQ(0, m.GetPixel(4, 2)); // same colour, not connected
    EXPECT_EQ(0, m.GetPixel(2, 0));
    // Growing at the corner stays inside the picture.
    m.Clear();
    FloodFillToMask(b, 0, 0, 9, m, 0, true);
    EXPECT_EQ(9, m.GetPixel(2, 1));
    EXPECT_EQ(0, m.GetPixel(3, 0));
    // Similar colours anywhere.
    m.Clear();
    SelectSimilarColors(b, 0, 0, 7, m, 0);
    EXPECT_EQ(7, m.GetPixel(4, 2));
    EXPECT_EQ(0, m.GetPixel(3, 2));
    // Tolerance: a grey of 250 is within 5 of white, not within 4.
    static_cast<TRGB *>(b.ScanLine(0))[2] = MakeRGB(250, 250, 250);
    m.Clear();
    FloodFillToMask(b, 0, 0, 1, m, 4, false);
    EXPECT_EQ(0, m.GetPixel(2, 0));
    FloodFillToMask(b, 0, 0, 1, m, 5, false);
    EXPECT_EQ(1, m.GetPixel(2, 0));
    // A seed outside changes nothing.
    m.Clear();
    FloodFillToMask(b, 6, 0, 1, m, 255, false);
    SelectSimilarColors(b, -1, 0, 1, m, 255);
    EXPECT_TRUE(m.IsEmpty());
}
