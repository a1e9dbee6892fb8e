#include "platform/graphics/region.h"

#include <gtest/gtest.h>

#include <vector>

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

// Every operation against pixel sets, for shapes of every kind: empty, one rectangle (inside, around,
// apart from or across the other), and ragged shapes with holes. The answer must hold the right
// pixels in the one canonical band form, also when the destination is one of the operands.
TEST(Region, CombineMatchesPixelSetsWhateverTheShapes) {
    constexpr int W = 24, H = 20;
    using TBits = std::vector<std::vector<bool>>;
    auto toRegion = [](const TBits &bits, int top) {
        std::vector<std::vector<TRegion::TSpan>> rows;
        for (const auto &row : bits) {
            rows.emplace_back();
            for (int x = 0; x < W; ++x)
                if (row[size_t(x)] && (x == 0 || !row[size_t(x) - 1]))
                    rows.back().push_back({x, x + 1});
                else if (row[size_t(x)])
                    rows.back().back().Right = x + 1;
        }
        return TRegion::FromRows(top, rows);
    };
    auto rect = [](TRect r) {
        TBits bits(H, std::vector<bool>(W));
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                bits[size_t(y)][size_t(x)] = true;
        return bits;
    };
    std::vector<TBits> shapes{rect({}), rect({2, 3, 20, 15}), rect({5, 5, 9, 8}), rect({0, 0, W, H}),
                              rect({21, 16, 24, 20}), rect({10, 0, 14, H})};
    uint32_t seed = 12345;
    for (int k = 0; k < 6; ++k) {
        TBits bits(H, std::vector<bool>(W));
        for (auto &row : bits)
            for (size_t x = 0; x < row.size(); ++x) {
                seed = seed * 1103515245u + 12345u;
                // Runs of rows alike, so that bands span several rows.
                row[x] = (seed >> 16) % 3 != 0 && (x / 4 + size_t(k)) % 3 != 0;
            }
        for (int y = 1; y < H; y += 2)
            if (k % 2)
                bits[size_t(y)] = bits[size_t(y) - 1];
        shapes.push_back(bits);
    }
    // Shapes that reach only some of the rows, and stripes alike in every row: the rows only one
    // operand reaches must join the shared rows' bands wherever they are alike.
    TBits stripes(H, std::vector<bool>(W)), middle = shapes.back();
    for (size_t y = 0; y < size_t(H); ++y)
        for (size_t x = 0; x < size_t(W); ++x) {
            stripes[y][x] = x % 6 < 3;
            if (y < 6 || y >= 13)
                middle[y][x] = false;
        }
    shapes.push_back(stripes);
    shapes.push_back(middle);
    const TRegionCombine ops[] = {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF, RGN_COPY};
    for (size_t i = 0; i < shapes.size(); ++i)
        for (size_t j = 0; j < shapes.size(); ++j)
            for (const TRegionCombine op : ops) {
                TBits want(H, std::vector<bool>(W));
                for (size_t y = 0; y < size_t(H); ++y)
                    for (size_t x = 0; x < size_t(W); ++x) {
                        const bool a = shapes[i][y][x], b = shapes[j][y][x];
                        want[y][x] = op == RGN_AND ? a && b : op == RGN_OR ? a || b : op == RGN_XOR ? a != b
                                                          : op == RGN_DIFF ? a && !b : a;
                    }
                const TRegion a = toRegion(shapes[i], 0), b = toRegion(shapes[j], 0), expected = toRegion(want, 0);
                TRegion fresh, intoA = a, intoB = b;
                EXPECT_EQ(TRegion::Combine(fresh, a, b, op), expected.Kind()) << i << " " << j << " op " << op;
                EXPECT_EQ(fresh, expected) << i << " " << j << " op " << op;
                TRegion::Combine(intoA, intoA, b, op);
                EXPECT_EQ(intoA, expected) << i << " " << j << " op " << op << " into the first";
                TRegion::Combine(intoB, a, intoB, op);
                EXPECT_EQ(intoB, expected) << i << " " << j << " op " << op << " into the second";
            }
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
