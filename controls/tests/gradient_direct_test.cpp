// The direct gradient drawing against the earlier work-bitmap drawing: the same pixels for every
// direction, size (odd ones included), band factor, position, clip and copy mode.
#include "controls/gradient.h"
#include "controls/gradient_ramp.h"

#include "platform/graphics/bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// The earlier drawing, kept as the reference the direct one must match pixel for pixel: every
// gradient drawn into a whole-area work bitmap (a strip replicated, a quarter mirrored, a diagonal
// flipped with one blit) and shown with one copy.
namespace work_bitmap {

// The width of the strip a linear ramp computes before replicating it.
constexpr int StripSize = 8;

using namespace controls::gradient_ramp;

void SolidBrush(TCanvas &c, TColor colour) {
    c.Brush()->SetColor(colour);
    c.Brush()->SetStyle(bsSolid);
}

// Pixel rows (or columns) From down to To (inclusive, in either direction), one step per pixel.
void LinearRun(TCanvas &c, bool alongY, int from, int to, TColorRef first, TColorRef last, int minimum) {
    const int dir = to >= from ? 1 : -1;
    const int steps = std::abs(to - from) + 1;
    ForEachBand(TRamp(first, last, steps), steps, minimum, [&](int a, int b, TColor colour) {
        SolidBrush(c, colour);
        const int p0 = from + dir * a, p1 = from + dir * (b - 1);
        const int lo = std::min(p0, p1), hi = std::max(p0, p1) + 1;
        c.FillRect(alongY ? TRect{0, lo, StripSize, hi} : TRect{lo, 0, hi, StripSize});
    });
}

void LinearRamp(TCanvas &c, int w, int h, bool alongY, bool centred, TColorRef c1, TColorRef c2, int minimum) {
    const int length = alongY ? h : w;
    if (!centred) {
        // From the far edge (second colour) to the near edge (first colour).
        LinearRun(c, alongY, length - 1, 0, c2, c1, minimum);
    } else {
        const int middle = length / 2;
        LinearRun(c, alongY, middle, 0, c2, c1, minimum);
        LinearRun(c, alongY, length - 1, std::max(0, middle - 2), c1, c2, minimum);
    }
    if (alongY)
        ReplicateStrip(c.Handle(), 0, 0, SRCCOPY, h, StripSize, h, w);
    else
        ReplicateStrip(c.Handle(), 0, 0, SRCCOPY, StripSize, w, h, w);
}

void BoxRamp(TCanvas &c, int w, int h, int insetX, int insetY, TColorRef c1, TColorRef c2, int minimum) {
    const int halfW = (w - 1) / 2, halfH = (h - 1) / 2;
    const int x0 = std::max(0, halfW - insetX), y0 = std::max(0, halfH - insetY);
    const int steps = std::max(x0, y0) + 1;
    // The inner corner of step k, moving from (x0, y0) to (0, 0).
    auto corner = [&](int k) {
        if (steps <= 1)
            return TPoint{x0, y0};
        return TPoint{x0 - x0 * k / (steps - 1), y0 - y0 * k / (steps - 1)};
    };
    ForEachBand(TRamp(c2, c1, steps), steps, minimum, [&](int a, int b, TColor colour) {
        SolidBrush(c, colour);
        // Step k covers the box from its corner to the centre; a band adds what its last corner
        // reaches beyond the previous band's: an L of a horizontal strip above and a vertical strip
        // to the left. The first band is the centre plateau.
        const TPoint outer = corner(b - 1);
        const TPoint inner = a == 0 ? TPoint{halfW + 1, halfH + 1} : corner(a - 1);
        c.FillRect({outer.x, outer.y, halfW + 1, inner.y});
        c.FillRect({outer.x, inner.y, inner.x, halfH + 1});
    });
    MirrorQuadrants(c.Handle(), 0, 0, SRCCOPY, h, w);
}

// The colour of the diagonal's last band: the work bitmap's blank pixels (its far corner, which the
// earlier drawing left white) take it, as the direct drawing paints them.
TColor lastBand;

void DiagonalRamp(TCanvas &c, int w, int h, TColorRef c1, TColorRef c2, int minimum) {
    const int steps = int(std::trunc(std::sqrt(double(w) * w + double(h) * h))) + 1;
    const int half = std::max(1, steps / 2);
    const int64_t dx = int64_t(w) * 65536 / half, dy = int64_t(h) * 65536 / half;
    const int64_t W = int64_t(w) << 16, H = int64_t(h) << 16;
    // The dividing line after step k, from the upper-left corner: end A runs along
    // the horizontal edge and then down the far vertical edge, end B down the vertical edge and then
    // along the far horizontal edge. Every such line is parallel to the other diagonal.
    struct TLine {
        TPoint A, B;
        bool SecondPhase;
    };
    auto frameY = [](int64_t y) { return int(y >> 16); };
    auto line = [&](int k) {
        if (k <= half)
            return TLine{{int(std::min(dx * k, W) >> 16), frameY(0)}, {0, frameY(std::min(dy * k, H))}, false};
        return TLine{
            {w, frameY(std::min(dy * (k - half), H))}, {int(std::min(dx * (k - half), W) >> 16), frameY(H)}, true};
    };
    c.Pen()->SetStyle(psClear);
    ForEachBand(TRamp(c1, c2, steps), steps, minimum, [&](int first, int end, TColor colour) {
        lastBand = colour;
        const TLine from = line(first), to = line(end);
        if (from.A == to.A && from.B == to.B)
            return; // no extent
        // The band runs from the earlier line to the later one; when merged steps cross the other
        // diagonal, the corners it passes belong to the band too.
        std::vector<TPoint> poly{from.A};
        if (!from.SecondPhase && to.SecondPhase)
            poly.push_back({w, frameY(0)});
        poly.push_back(to.A);
        poly.push_back(to.B);
        if (!from.SecondPhase && to.SecondPhase)
            poly.push_back({0, frameY(H)});
        poly.push_back(from.B);
        SolidBrush(c, colour);
        c.Polygon(poly);
    });
}

void Fill(TCanvas *Canvas, const TRect &Rect, TGradientDirection Direction, TColor FirstColor, TColor SecondColor,
          uint8_t BandFactor) {
    const int w = Rect.Width(), h = Rect.Height();
    const TColorRef c1 = ColorToRGB(FirstColor), c2 = ColorToRGB(SecondColor);
    TBitmap work(w, h, pfDevice);
    TCanvas &c = *work.Canvas();
    c.Pen()->SetStyle(psClear);
    c.Brush()->SetStyle(bsSolid);
    const int linear = MinimumBand(BandFactor, TRampKind::Linear);
    const int box = MinimumBand(BandFactor, TRampKind::Box);
    switch (Direction) {
    case gdDiagonalUp:
    case gdDiagonalDown:
        if (c1 == c2) {
            SolidBrush(c, TColor(c1));
            c.FillRect({0, 0, w, h});
        } else {
            constexpr uint32_t Blank = 0x00ABCDEFu;
            work.Canvas()->Brush()->SetColor(TColor(Blank));
            c.FillRect({0, 0, w, h});
            DiagonalRamp(c, w, h, c1, c2, linear);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (c.Pixels(x, y) == TColor(Blank))
                        c.SetPixels(x, y, lastBand);
            if (Direction == gdDiagonalUp)
                StretchBlt(c.Handle(), 0, h - 1, w, -h, c.Handle(), 0, 0, w, h, SRCCOPY);
        }
        break;
    case gdHorizontalEnd:
    case gdHorizontalCenter:
        LinearRamp(c, w, h, true, Direction == gdHorizontalCenter, c1, c2, linear);
        break;
    case gdVerticalEnd:
    case gdVerticalCenter:
        LinearRamp(c, w, h, false, Direction == gdVerticalCenter, c1, c2, linear);
        break;
    case gdHorizontalBox:
        BoxRamp(c, w, h, w / 4, 0, c1, c2, box);
        break;
    case gdVerticalBox:
        BoxRamp(c, w, h, 0, h / 4, c1, c2, box);
        break;
    case gdSquareBox:
        BoxRamp(c, w, h, 0, 0, c1, c2, box);
        break;
    case gdBigSquareBox:
        BoxRamp(c, w, h, w / 4, h / 4, c1, c2, box);
        break;
    }
    Canvas->Draw(Rect.Left, Rect.Top, &work);
}

} // namespace work_bitmap

constexpr uint32_t Sentinel = 0xFF123456u;

const TGradientDirection AllDirections[] = {gdDiagonalUp,    gdDiagonalDown, gdHorizontalEnd,  gdHorizontalCenter,
                                            gdHorizontalBox, gdVerticalEnd,  gdVerticalCenter, gdVerticalBox,
                                            gdSquareBox,     gdBigSquareBox};

// A surface with something beneath the gradient: a sentinel and a checker of other pixels.
TSurface Underlay(int w, int h) {
    TSurface s(w, h, Sentinel);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x / 3 + y / 2) % 2)
                s.View().Row(y)[x] = 0xFF000000u | uint32_t(x * 7919 + y * 104729) % 0xFFFFFFu;
    return s;
}

struct TSetup {
    TPoint Origin;
    std::optional<TRect> Clip; // logical
    TCopyMode Mode = SRCCOPY;
};

template <class Paint> TSurface Painted(int sw, int sh, const TSetup &setup, Paint paint) {
    TSurface s = Underlay(sw, sh);
    TCanvas c(s.View());
    c.SetOrigin(setup.Origin);
    if (setup.Clip)
        c.IntersectClipRect(*setup.Clip);
    c.SetCopyMode(setup.Mode);
    paint(c);
    return s;
}

std::string FirstDifference(const TSurface &a, const TSurface &b) {
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y)) {
                char text[96];
                std::snprintf(text, sizeof text, "at %d,%d: %08X against %08X", x, y, a.Pixel(x, y), b.Pixel(x, y));
                return text;
            }
    return {};
}

} // namespace

TEST(GradientDirect, EveryDirectionSizeAndBandMatchesTheWorkBitmapDrawing) {
    const std::pair<int, int> sizes[] = {{1, 1},   {2, 1},  {1, 2},  {3, 3},   {4, 4},    {37, 23}, {64, 64},
                                         {101, 57}, {57, 101}, {300, 7}, {7, 300}, {255, 2}, {640, 33}};
    const std::pair<TColor, TColor> colours[] = {{clBlack, clWhite}, {TColor(RGB(200, 30, 90)), TColor(RGB(10, 240, 160))},
                                                 {clTeal, clTeal}};
    for (TGradientDirection d : AllDirections)
        for (auto [w, h] : sizes)
            for (uint8_t band : {uint8_t(1), uint8_t(8), uint8_t(16), uint8_t(200)})
                for (auto [c1, c2] : colours) {
                    const TRect r{3, 2, 3 + w, 2 + h};
                    TSurface direct =
                        Painted(w + 6, h + 5, {}, [&](TCanvas &c) { FillGradientArea(&c, r, d, c1, c2, band); });
                    TSurface reference =
                        Painted(w + 6, h + 5, {}, [&](TCanvas &c) { work_bitmap::Fill(&c, r, d, c1, c2, band); });
                    ASSERT_EQ(FirstDifference(direct, reference), "")
                        << "direction " << d << " size " << w << "x" << h << " band " << int(band);
                }
}

TEST(GradientDirect, OriginClipsAndCopyModesAreHonouredAlike) {
    // Partly off the surface, behind a clip, moved by an origin, combined by another copy mode.
    const TSetup setups[] = {
        {{0, 0}, std::nullopt, SRCCOPY},     {{-20, 9}, std::nullopt, SRCCOPY}, {{5, -4}, TRect{10, 8, 61, 40}, SRCCOPY},
        {{0, 0}, TRect{0, 0, 33, 99}, SRCINVERT}, {{2, 3}, std::nullopt, SRCAND},
    };
    const TRect areas[] = {{4, 6, 85, 57}, {-10, -7, 40, 31}, {50, 30, 140, 120}};
    for (TGradientDirection d : AllDirections)
        for (const TSetup &setup : setups)
            for (const TRect &r : areas) {
                TSurface direct = Painted(
                    90, 70, setup, [&](TCanvas &c) { FillGradientArea(&c, r, d, clNavy, clYellow, 1); });
                TSurface reference =
                    Painted(90, 70, setup, [&](TCanvas &c) { work_bitmap::Fill(&c, r, d, clNavy, clYellow, 1); });
                ASSERT_EQ(FirstDifference(direct, reference), "")
                    << "direction " << d << " copy mode " << std::hex << setup.Mode << std::dec << " area "
                    << r.Left << "," << r.Top;
            }
}

TEST(GradientDirect, TheTargetsBrushIsLeftAsItWas) {
    TSurface s(40, 30, Sentinel);
    TCanvas c(s.View());
    c.Brush()->SetColor(clLime);
    c.Brush()->SetStyle(bsDiagCross);
    for (TGradientDirection d : AllDirections) {
        FillGradientArea(&c, {0, 0, 40, 30}, d, clRed, clBlue, 1);
        EXPECT_EQ(c.Brush()->Color(), clLime) << d;
        EXPECT_EQ(c.Brush()->Style(), bsDiagCross) << d;
    }
}
