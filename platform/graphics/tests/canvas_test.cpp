// Painter tests: the surface starts as a sentinel colour, so every pixel a call touches shows.
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/raster.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

constexpr uint32_t Sentinel = 0xFF123456u;

class CanvasTest : public ::testing::Test {
  protected:
    TSurface Surface{32, 32, Sentinel};
    TCanvas Canvas{Surface.View()};

    uint32_t At(int x, int y) const { return Surface.Pixel(x, y); }
    TColorRef Rgb(int x, int y) const { return PixelToRGB(At(x, y)); }
    // The touched pixels, as (x, y) pairs.
    std::set<std::pair<int, int>> Touched() const {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < Surface.Height(); ++y)
            for (int x = 0; x < Surface.Width(); ++x)
                if (At(x, y) != Sentinel)
                    out.insert({x, y});
        return out;
    }
};

using Pixels = std::set<std::pair<int, int>>;

} // namespace

TEST_F(CanvasTest, LinesLeaveOutTheirEndPoint) {
    struct Case {
        TPoint From, To;
        Pixels Expected;
    } cases[] = {
        {{1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {{5, 1}, {1, 1}, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
        {{2, 2}, {2, 5}, {{2, 2}, {2, 3}, {2, 4}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {{4, 4}, {4, 4}, {}},
    };
    for (const auto &c : cases) {
        Surface.Fill(Sentinel);
        Canvas.MoveTo(c.From.x, c.From.y);
        Canvas.LineTo(c.To.x, c.To.y);
        EXPECT_EQ(Touched(), c.Expected) << c.From.x << "," << c.From.y << " -> " << c.To.x << "," << c.To.y;
        EXPECT_EQ(Canvas.PenPos(), c.To);
    }
}

TEST_F(CanvasTest, RectangleFrameAndFill) {
    Canvas.Pen()->SetColor(clRed);
    Canvas.Brush()->SetColor(clBlue);
    Canvas.Rectangle(2, 2, 6, 5);
    const auto red = RGBToPixel(ColorToRGB(clRed)), blue = RGBToPixel(ColorToRGB(clBlue));
    // Outline on the rectangle's own edge pixels, right and bottom excluded.
    for (int x = 2; x < 6; ++x) {
        EXPECT_EQ(At(x, 2), red);
        EXPECT_EQ(At(x, 4), red);
    }
    EXPECT_EQ(At(2, 3), red);
    EXPECT_EQ(At(5, 3), red);
    EXPECT_EQ(At(3, 3), blue);
    EXPECT_EQ(At(4, 3), blue);
    EXPECT_EQ(Touched().size(), 12u);
}

TEST_F(CanvasTest, RectangleWithoutPenEndsOnePixelShort) {
    Canvas.Pen()->SetStyle(psClear);
    Canvas.Brush()->SetColor(clLime);
    Canvas.Rectangle(0, 0, 4, 4);
    EXPECT_EQ(Touched().size(), 9u);
    EXPECT_EQ(At(3, 3), Sentinel);
}

TEST_F(CanvasTest, WidePensInsideFrameStayInside) {
    struct Case {
        TPenStyle Style;
        TRect Covered;
    } cases[] = {
        {psInsideFrame, {4, 4, 12, 12}}, {psSolid, {3, 3, 13, 13}}, // width 3 is centred on the edge pixels
    };
    for (const auto &c : cases) {
        Surface.Fill(Sentinel);
        Canvas.Pen()->SetWidth(3);
        Canvas.Pen()->SetStyle(c.Style);
        Canvas.Brush()->SetStyle(bsClear);
        Canvas.Rectangle(4, 4, 12, 12);
        const auto t = Touched();
        int minX = 99, minY = 99, maxX = -1, maxY = -1;
        for (auto [x, y] : t) {
            minX = std::min(minX, x), minY = std::min(minY, y), maxX = std::max(maxX, x), maxY = std::max(maxY, y);
        }
        EXPECT_EQ((TRect{minX, minY, maxX + 1, maxY + 1}), c.Covered) << c.Style;
        // A clear brush leaves the middle alone.
        EXPECT_EQ(At(8, 8), Sentinel);
    }
}

TEST_F(CanvasTest, FocusRectangleTwiceRestores) {
    TSurface before = Surface;
    Canvas.DrawFocusRect({3, 3, 11, 9});
    const auto once = Touched();
    EXPECT_FALSE(once.empty());
    // Dotted: alternate pixels along the top edge, starting at the corner, inverted.
    EXPECT_EQ(At(3, 3), (Sentinel ^ 0xFFFFFFu));
    EXPECT_EQ(At(4, 3), Sentinel);
    EXPECT_EQ(At(5, 3), (Sentinel ^ 0xFFFFFFu));
    EXPECT_EQ(At(5, 5), Sentinel);
    Canvas.DrawFocusRect({3, 3, 11, 9});
    EXPECT_TRUE(Touched().empty());
}

TEST_F(CanvasTest, PenModesCombineWithTheDestination) {
    struct Case {
        TPenMode Mode;
        uint32_t Expected; // destination is the sentinel, pen is $0000FF (red)
    } cases[] = {
        {pmCopy, 0xFFFF0000u},
        {pmXor, 0xFF000000u | ((0x123456u ^ 0xFF0000u) & 0xFFFFFFu)},
        {pmNot, 0xFF000000u | (~0x123456u & 0xFFFFFFu)},
        {pmMerge, 0xFF000000u | (0x123456u | 0xFF0000u)},
        {pmMask, 0xFF000000u | (0x123456u & 0xFF0000u)},
        {pmNop, Sentinel},
        {pmBlack, 0xFF000000u},
        {pmWhite, 0xFFFFFFFFu},
        {pmNotXor, 0xFF000000u | (~(0x123456u ^ 0xFF0000u) & 0xFFFFFFu)},
    };
    for (const auto &c : cases) {
        Surface.Fill(Sentinel);
        Canvas.Pen()->SetColor(clRed);
        Canvas.Pen()->SetMode(c.Mode);
        Canvas.MoveTo(0, 0);
        Canvas.LineTo(2, 0);
        EXPECT_EQ(At(0, 0), c.Expected) << c.Mode;
    }
}

TEST_F(CanvasTest, OriginAndClipTranslate) {
    Canvas.SetOrigin({10, 10});
    Canvas.IntersectClipRect({0, 0, 4, 4});
    Canvas.Brush()->SetColor(clRed);
    Canvas.FillRect({-5, -5, 20, 20});
    EXPECT_EQ(Touched().size(), 16u);
    EXPECT_NE(At(10, 10), Sentinel);
    EXPECT_EQ(At(14, 14), Sentinel);
    EXPECT_EQ(Canvas.ClipRect(), (TRect{0, 0, 4, 4}));
    EXPECT_EQ(Canvas.Pixels(0, 0), clRed);
    EXPECT_EQ(Canvas.Pixels(5, 5), -1);
}

TEST_F(CanvasTest, SaveAndRestoreBringBackTheClipAndTools) {
    Canvas.Brush()->SetColor(clRed);
    int level = Canvas.SaveState();
    Canvas.IntersectClipRect({0, 0, 2, 2});
    Canvas.Brush()->SetColor(clBlue);
    EXPECT_TRUE(Canvas.RestoreState(level));
    EXPECT_EQ(Canvas.Brush()->Color(), clRed);
    Canvas.FillRect({0, 0, 4, 4});
    EXPECT_EQ(Touched().size(), 16u);
    EXPECT_FALSE(Canvas.RestoreState(level));
}

TEST_F(CanvasTest, DeviceClipRegionLimitsEveryCall) {
    TRegion clip;
    TRegion::Combine(clip, TRegion(TRect{0, 0, 8, 8}), TRegion(TRect{2, 2, 6, 6}), RGN_DIFF);
    Canvas.SetDeviceClip(clip);
    Canvas.Brush()->SetColor(clRed);
    Canvas.FillRect({0, 0, 32, 32});
    EXPECT_EQ(Touched().size(), 48u);
    EXPECT_EQ(At(3, 3), Sentinel);
    // A clip of the caller's own narrows it further, in whichever order the two are set; neither
    // reaches past the surface.
    Canvas.IntersectClipRect({0, 0, 4, 32});
    Canvas.Brush()->SetColor(clBlue);
    Canvas.FillRect({0, 0, 32, 32});
    EXPECT_EQ(Rgb(1, 7), ColorToRGB(clBlue));
    EXPECT_EQ(Rgb(4, 7), ColorToRGB(clRed));
    EXPECT_EQ(At(3, 3), Sentinel);
    Canvas.SetDeviceClip(TRect{2, 28, 40, 40});
    Canvas.Brush()->SetColor(clLime);
    Canvas.FillRect({-8, -8, 40, 40});
    EXPECT_EQ(Touched().size(), 48u + 2u * 4u); // the device clip's two columns within the user clip
    EXPECT_EQ(Rgb(3, 31), ColorToRGB(clLime));
    EXPECT_EQ(At(4, 31), Sentinel);
    Canvas.SelectClipRgn(nullptr);
    Canvas.FillRect({-8, -8, 40, 40});
    EXPECT_EQ(Touched().size(), 48u + 30u * 4u);
}

TEST_F(CanvasTest, HatchBrushLeavesTheBackground) {
    Canvas.Brush()->SetColor(clRed);
    Canvas.Brush()->SetStyle(bsHorizontal);
    Canvas.FillRect({0, 0, 8, 8});
    EXPECT_EQ(Touched().size(), 8u); // one row of eight
}

TEST_F(CanvasTest, FloodFillStopsAtTheBorder) {
    Canvas.Pen()->SetColor(clBlack);
    Canvas.Brush()->SetStyle(bsClear);
    Canvas.Rectangle(2, 2, 10, 10);
    Canvas.Brush()->SetColor(clRed);
    Canvas.FloodFill(5, 5, clBlack, fsBorder);
    EXPECT_EQ(Rgb(5, 5), ColorToRGB(clRed));
    EXPECT_EQ(Rgb(3, 3), ColorToRGB(clRed));
    EXPECT_EQ(At(1, 1), Sentinel);
    // Surface style: the connected area of one colour.
    Canvas.Brush()->SetColor(clLime);
    Canvas.FloodFill(20, 20, TColor(PixelToRGB(Sentinel)), fsSurface);
    EXPECT_EQ(Rgb(0, 0), ColorToRGB(clLime));
    EXPECT_EQ(Rgb(5, 5), ColorToRGB(clRed));
}

TEST_F(CanvasTest, ShapesStayInsideTheirBox) {
    // Ellipse, round rectangle, pie and chord touch nothing outside [4, 20) and fill their middle.
    auto check = [&](const char *name, auto draw) {
        Surface.Fill(Sentinel);
        Canvas.Pen()->SetColor(clBlack);
        Canvas.Brush()->SetColor(clRed);
        draw();
        for (auto [x, y] : Touched())
            EXPECT_TRUE(x >= 4 && x < 20 && y >= 4 && y < 20) << name << " " << x << "," << y;
        EXPECT_FALSE(Touched().empty()) << name;
    };
    check("ellipse", [&] { Canvas.Ellipse(4, 4, 20, 20); });
    check("roundrect", [&] { Canvas.RoundRect(4, 4, 20, 20, 6, 6); });
    check("pie", [&] { Canvas.Pie(4, 4, 20, 20, 20, 12, 12, 4); });
    check("chord", [&] { Canvas.Chord(4, 4, 20, 20, 20, 12, 4, 12); });
    check("arc", [&] { Canvas.Arc(4, 4, 20, 20, 20, 12, 4, 12); });
    // The upper half-disc: a chord from the right to the left end covers the top, not the bottom.
    Surface.Fill(Sentinel);
    Canvas.Pen()->SetStyle(psClear);
    Canvas.Chord(4, 4, 20, 20, 20, 12, 4, 12);
    EXPECT_NE(At(12, 6), Sentinel);
    EXPECT_EQ(At(12, 17), Sentinel);
    Canvas.Pen()->SetStyle(psSolid);
}

TEST_F(CanvasTest, EllipseIsSymmetric) {
    // Box [3, 18) x [5, 14): mirrored pixels are x -> 20 - x and y -> 18 - y.
    Canvas.Ellipse(3, 5, 18, 14);
    for (auto [x, y] : Touched()) {
        EXPECT_EQ(At(20 - x, y), At(x, y)) << x << "," << y;
        EXPECT_EQ(At(x, 18 - y), At(x, y)) << x << "," << y;
    }
}

TEST_F(CanvasTest, PolygonFillsAndOutlines) {
    const TPoint tri[] = {{2, 2}, {12, 2}, {2, 12}};
    Canvas.Pen()->SetColor(clBlack);
    Canvas.Brush()->SetColor(clRed);
    Canvas.Polygon(tri);
    EXPECT_EQ(Rgb(2, 2), 0u);
    EXPECT_EQ(Rgb(4, 4), ColorToRGB(clRed));
    EXPECT_EQ(At(12, 12), Sentinel);
}

TEST_F(CanvasTest, DashedLinesShowTheirPattern) {
    Canvas.Brush()->SetStyle(bsClear);
    Canvas.Pen()->SetStyle(psDot);
    Canvas.MoveTo(0, 0);
    Canvas.LineTo(12, 0);
    // Three on, three off.
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(At(x, 0) != Sentinel, (x / 3) % 2 == 0) << x;
    // A solid brush fills the gaps in its colour.
    Canvas.Brush()->SetColor(clRed);
    Canvas.MoveTo(0, 1);
    Canvas.LineTo(12, 1);
    EXPECT_EQ(Rgb(4, 1), ColorToRGB(clRed));
}

namespace {

// The wide fill writes exactly the pixels asked for, whatever the start's alignment and the count.
TEST(FillPixels, WritesEveryPixelAskedForAndNothingAround) {
    std::vector<uint32_t> row(64);
    for (size_t start = 0; start < 4; ++start)
        for (size_t n = 0; n <= 40; ++n) {
            std::fill(row.begin(), row.end(), 0x12345678u);
            graphics::FillPixels(row.data() + start + 1, n, 0xFFC0C0C1u);
            for (size_t i = 0; i < row.size(); ++i)
                ASSERT_EQ(row[i], i > start && i <= start + n ? 0xFFC0C0C1u : 0x12345678u)
                    << "start " << start << ", " << n << " pixels, at " << i;
        }
}

} // namespace

namespace {

// A fill of half a million pixels or more takes the streaming road: every pixel of the rectangle inside
// the clip, from any start alignment, and nothing outside it.
TEST(FillPixels, LargeRectanglesFillExactlyTheirClippedArea) {
    TSurface surface(1031, 1030, 0xFF123456u);
    TCanvas c(surface.View());
    c.ExcludeClipRect({500, 100, 503, 900});
    c.Brush()->SetColor(clRed);
    const TRect r{1, 2, 1030, 1029};
    c.FillRect(r);
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x) {
            const bool in = r.Contains({x, y}) && !TRect{500, 100, 503, 900}.Contains({x, y});
            ASSERT_EQ(surface.Pixel(x, y), in ? 0xFFFF0000u : 0xFF123456u) << x << "," << y;
        }
}

} // namespace

namespace {

// A pattern repeats from its origin in both directions: each pixel of a span shows the pattern's
// pixel at its distance from the origin, wrapped, whatever the span's start, the origin's side of
// it and the pattern's size; transparent pattern pixels leave the surface, other modes combine.
TEST(PatternSpans, EveryPixelShowsThePatternPixelAtItsWrappedOffset) {
    struct Case {
        int W, H, OriginX, OriginY;
        TPenMode Mode;
    } cases[] = {{8, 8, 0, 0, pmCopy}, {3, 5, 7, -4, pmCopy}, {5, 2, -13, 9, pmXor}, {1, 3, 2, 2, pmCopy}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H << " from " << c.OriginX << "," << c.OriginY);
        std::vector<uint32_t> pattern(size_t(c.W * c.H));
        for (size_t i = 0; i < pattern.size(); ++i)
            pattern[i] = i % 4 == 3 ? 0x00FFFFFFu : 0xFF000000u | uint32_t(i * 0x0B0D07u);
        graphics::TPaint paint;
        paint.Pattern = pattern.data();
        paint.PatternWidth = c.W;
        paint.PatternHeight = c.H;
        paint.PatternX = c.OriginX;
        paint.PatternY = c.OriginY;
        paint.Mode = c.Mode;
        TSurface surface(40, 30, Sentinel);
        TRegion clip;
        TRegion::Combine(clip, TRegion(TRect{0, 0, 40, 30}), TRegion(TRect{9, 4, 17, 20}), RGN_DIFF);
        const TRect r{1, 2, 37, 27};
        graphics::TRaster(surface.View(), clip).Rect(r, paint);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                uint32_t expected = Sentinel;
                if (r.Contains({x, y}) && !TRect{9, 4, 17, 20}.Contains({x, y})) {
                    const int px = ((x - c.OriginX) % c.W + c.W) % c.W, py = ((y - c.OriginY) % c.H + c.H) % c.H;
                    const uint32_t p = pattern[size_t(py * c.W + px)];
                    if (p >> 24)
                        expected = c.Mode == pmCopy ? p : 0xFF000000u | ((p ^ Sentinel) & 0xFFFFFFu);
                }
                ASSERT_EQ(surface.Pixel(x, y), expected) << x << "," << y;
            }
    }
}

} // namespace
