#include "platform/graphics/region.h"

#include <gtest/gtest.h>

namespace {

int Area(const TRegion &r) {
    int a = 0;
    for (const auto &rc : r.Rects())
        a += rc.Width() * rc.Height();
    return a;
}

} // namespace

TEST(Region, CombineOperations) {
    const TRegion a(TRect{0, 0, 10, 10}), b(TRect{5, 5, 15, 15});
    struct Case {
        TRegionCombine Op;
        int Area;
        TRegionKind Kind;
    } cases[] = {
        {RGN_AND, 25, SIMPLEREGION},   {RGN_OR, 175, COMPLEXREGION},  {RGN_XOR, 150, COMPLEXREGION},
        {RGN_DIFF, 75, COMPLEXREGION}, {RGN_COPY, 100, SIMPLEREGION},
    };
    for (const auto &c : cases) {
        TRegion r;
        EXPECT_EQ(TRegion::Combine(r, a, b, c.Op), c.Kind) << c.Op;
        EXPECT_EQ(Area(r), c.Area) << c.Op;
    }
    TRegion r;
    EXPECT_EQ(TRegion::Combine(r, a, TRegion(TRect{20, 20, 30, 30}), RGN_AND), NULLREGION);
    EXPECT_TRUE(r.Empty());
}

TEST(Region, UnionOfTouchingRectanglesCoalesces) {
    TRegion r;
    TRegion::Combine(r, TRegion(TRect{0, 0, 10, 5}), TRegion(TRect{0, 5, 10, 10}), RGN_OR);
    EXPECT_EQ(r, TRegion(TRect{0, 0, 10, 10}));
    EXPECT_EQ(r.Kind(), SIMPLEREGION);
}

TEST(Region, PolygonSamplesPixelCentres) {
    // A right triangle: row y holds the pixels whose centres lie left of the hypotenuse (x < y).
    const TPoint tri[] = {{0, 0}, {10, 10}, {0, 10}};
    TRegion r = TRegion::FromPolygon(tri);
    EXPECT_EQ(Area(r), 45);
    EXPECT_FALSE(r.Contains({0, 0}));
    EXPECT_TRUE(r.Contains({0, 1}));
    EXPECT_TRUE(r.Contains({8, 9}));
    EXPECT_FALSE(r.Contains({9, 9}));
    EXPECT_EQ(r.BoundingBox(), (TRect{0, 1, 9, 10}));
    // A square as a polygon is exactly the rectangle: right and bottom edges excluded.
    const TPoint sq[] = {{2, 3}, {7, 3}, {7, 9}, {2, 9}};
    EXPECT_EQ(TRegion::FromPolygon(sq), TRegion(TRect{2, 3, 7, 9}));
}

TEST(Region, WindingAndAlternateDifferOnSelfOverlap) {
    // A star-like path that covers its middle twice.
    const TPoint pts[] = {{0, 0}, {20, 0}, {20, 20}, {5, 20}, {5, 5}, {15, 5}, {15, 15}, {0, 15}};
    TRegion alt = TRegion::FromPolygon(pts, ALTERNATE), wind = TRegion::FromPolygon(pts, WINDING);
    EXPECT_FALSE(alt.Contains({10, 10}));
    EXPECT_TRUE(wind.Contains({10, 10}));
}

TEST(Region, OffsetAndEllipse) {
    TRegion e = TRegion::FromEllipse({0, 0, 10, 10});
    EXPECT_TRUE(e.Contains({5, 5}));
    EXPECT_FALSE(e.Contains({0, 0}));
    EXPECT_EQ(e.BoundingBox(), (TRect{0, 0, 10, 10}));
    e.Offset(100, 50);
    EXPECT_TRUE(e.Contains({105, 55}));
    EXPECT_EQ(e.BoundingBox(), (TRect{100, 50, 110, 60}));
}

TEST(Region, FlipRowsTurnsTheRegionUpsideDown) {
    // A triangle with its long side at the top: every pixel moves from row y to row 9 - y.
    const TPoint pts[] = {{0, 0}, {10, 0}, {0, 7}};
    const TRegion before = TRegion::FromPolygon(pts);
    TRegion after = before;
    after.FlipRows(10);
    for (int y = -1; y <= 10; ++y)
        for (int x = -1; x <= 10; ++x)
            ASSERT_EQ(after.Contains({x, y}), before.Contains({x, 9 - y})) << x << "," << y;
    EXPECT_EQ(after.BoundingBox(), (TRect{0, 3, before.BoundingBox().Right, 10}));
}
