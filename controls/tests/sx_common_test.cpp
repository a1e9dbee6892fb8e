// Colour maths on the 0..240 scale and the frame painters: each painter drawn on a sentinel surface,
// probed pixel by pixel, with the rectangle it hands back.
#include "controls/sx_common.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

constexpr uint32_t Sentinel = 0xFF123456u;

struct Painted {
    TSurface Surface;
    std::unique_ptr<TCanvas> Canvas;
    Painted(int w, int h) : Surface(w, h, Sentinel), Canvas(std::make_unique<TCanvas>(Surface.View())) {}
    bool Untouched(int x, int y) const { return Surface.Pixel(x, y) == Sentinel; }
    TColorRef At(int x, int y) const { return PixelToRGB(Surface.Pixel(x, y)); }
};

TColorRef Rgb(TColor c) { return ColorToRGB(c); }

} // namespace

TEST(ColourMaths, ListedCases) {
    EXPECT_EQ(Rgb(Hsl240ToRgb(239, 240, 120)), Rgb(clRed)) << "hue 239 wraps to red (the scale divides by 239)";
    EXPECT_EQ(Rgb(Hsl240ToRgb(0, 240, 120)), Rgb(clRed));
    EXPECT_EQ(RgbToHsl240(clRed), (THsl240{0, 240, 120}));
    EXPECT_EQ(RgbToHsl240(clWhite), (THsl240{0, 0, 240}));
    EXPECT_EQ(RgbToHsl240(clBlack), (THsl240{0, 0, 0}));
    EXPECT_EQ(RgbToHsl240(clLime), (THsl240{80, 240, 120}));
    EXPECT_EQ(RgbToHsl240(clBlue), (THsl240{160, 240, 120}));
    EXPECT_EQ(Rgb(Hsl240ToRgb(0, 0, 0)), Rgb(clBlack));
    // Lightening past the top of the scale gives white; darkening past the bottom black.
    const TColor light = Hsl240ToRgb(0, 0, 230);
    ASSERT_EQ(RgbToHsl240(light).L, 230);
    EXPECT_EQ(Rgb(LightenColor(light, 40)), Rgb(clWhite));
    EXPECT_EQ(Rgb(DarkenColor(TColor(0x336699), 255)), Rgb(clBlack));
    EXPECT_EQ(RgbToHsl240(DarkenColor(TColor(0x336699), 20)).L, RgbToHsl240(TColor(0x336699)).L - 20);
    EXPECT_EQ(ShiftColorLightness(clBtnFace, 0), clBtnFace) << "no shift keeps even a system colour as it is";
    EXPECT_EQ(Rgb(ShiftColorLightness(TColor(0x336699), -20)), Rgb(DarkenColor(TColor(0x336699), 20)));
    EXPECT_EQ(Rgb(ShiftColorLightness(TColor(0x336699), 20)), Rgb(LightenColor(TColor(0x336699), 20)));
    // Half and half, in single precision: 255 x 128/255 rounds to 128, the rest to 127.
    EXPECT_EQ(Rgb(MixColors(clRed, clBlue, 128)), TColorRef(RGB(128, 0, 127)));
    EXPECT_EQ(Rgb(MixColors(clRed, clBlue, 255)), Rgb(clRed));
    EXPECT_EQ(Rgb(MixColors(clRed, clBlue, 0)), Rgb(clBlue));
}

TEST(ColourMaths, RoundTripsStayWithinTheScalesStep) {
    // 241 steps per axis cannot hold 256 values: a round trip may move a channel by a few units only.
    for (TColor c : {clRed, clLime, clBlue, clWhite, clBlack, TColor(0x336699), TColor(0xC0C0C0), TColor(0x12F0A0),
                     TColor(0x808000), TColor(0x010203)}) {
        const THsl240 hsl = RgbToHsl240(c);
        const TColorRef back = Rgb(Hsl240ToRgb(hsl.H, hsl.S, hsl.L));
        const TColorRef want = Rgb(c);
        for (int shift : {0, 8, 16})
            EXPECT_LE(std::abs(int((back >> shift) & 0xFF) - int((want >> shift) & 0xFF)), 4)
                << std::hex << want << " came back as " << back;
        EXPECT_EQ(RgbToHsl240(TColor(back)).L, hsl.L) << std::hex << want;
    }
}

TEST(ColourMaths, ColorsHardToTellComparesHueAndLightnessOnly) {
    EXPECT_TRUE(ColorsHardToTell(TColor(0x808080), TColor(0xA0A0A0)));
    EXPECT_TRUE(ColorsHardToTell(TColor(0x808080), TColor(0x8080A0))) << "saturation is not compared";
    EXPECT_FALSE(ColorsHardToTell(clBlack, clWhite));
    EXPECT_FALSE(ColorsHardToTell(clRed, clLime));
}

namespace {

struct Probe {
    int X, Y;
    TColor Want; // clNone: untouched
};

struct FrameCase {
    const char *Name;
    TFrameStyle Style;
    TSides Sides;
    std::vector<Probe> Probes;
    TRect Result;
};

void CheckProbes(const Painted &p, const std::vector<Probe> &probes, const char *name) {
    for (const Probe &probe : probes) {
        if (probe.Want == clNone)
            EXPECT_TRUE(p.Untouched(probe.X, probe.Y)) << name << " at " << probe.X << "," << probe.Y;
        else
            EXPECT_EQ(p.At(probe.X, probe.Y), Rgb(probe.Want)) << name << " at " << probe.X << "," << probe.Y;
    }
}

} // namespace

TEST(FramePainters, SystemColouredStylesPerSideMask) {
    const TSides all = AllSides;
    const FrameCase cases[] = {
        {"none", fsNone, all, {{0, 0, clNone}, {9, 9, clNone}}, {0, 0, 10, 10}},
        {"flat",
         fsFlat,
         all,
         {{0, 0, cl3DDkShadow}, {9, 0, cl3DDkShadow}, {9, 9, cl3DDkShadow}, {1, 1, clNone}},
         {1, 1, 9, 9}},
        {"flat left only",
         fsFlat,
         TSides{sdLeft},
         {{0, 5, cl3DDkShadow}, {5, 0, clNone}, {9, 5, clNone}},
         {1, 0, 10, 10}},
        {"lowered",
         fsLowered,
         all,
         {{0, 0, clBtnShadow}, {9, 9, clBtnHighlight}, {1, 1, cl3DDkShadow}, {8, 8, cl3DLight}, {2, 2, clNone}},
         {2, 2, 8, 8}},
        {"raised",
         fsRaised,
         all,
         {{0, 0, cl3DLight}, {9, 9, cl3DDkShadow}, {1, 1, clBtnHighlight}, {8, 8, clBtnShadow}},
         {2, 2, 8, 8}},
        {"button up",
         fsButtonUp,
         all,
         {{0, 0, clBtnHighlight}, {9, 9, cl3DDkShadow}, {1, 1, cl3DLight}, {8, 8, clBtnShadow}},
         {2, 2, 8, 8}},
        {"button down",
         fsButtonDown,
         all,
         {{0, 0, clBtnText}, {9, 9, clBtnText}, {1, 1, clBtnShadow}, {8, 8, clBtnShadow}},
         {2, 2, 8, 8}},
        {"status", fsStatus, all, {{0, 0, clBtnShadow}, {9, 9, clBtnHighlight}, {1, 1, clNone}}, {1, 1, 9, 9}},
        {"popup", fsPopup, all, {{0, 0, clBtnHighlight}, {9, 9, clBtnShadow}}, {1, 1, 9, 9}},
        {"flat bold",
         fsFlatBold,
         all,
         {{0, 0, clBtnShadow}, {1, 1, clBtnShadow}, {8, 8, clBtnShadow}, {2, 2, clNone}},
         {2, 2, 8, 8}},
        {"groove",
         fsGroove,
         all,
         {{0, 0, clBtnShadow},
          {1, 1, clBtnHighlight},
          {8, 8, clBtnShadow},
          {9, 9, clBtnHighlight},
          {9, 0, clBtnHighlight},
          {0, 9, clBtnHighlight},
          {2, 2, clNone}},
         {2, 2, 8, 8}},
        {"groove top only",
         fsGroove,
         TSides{sdTop},
         {{0, 0, clBtnShadow},
          {9, 0, clBtnShadow},
          {0, 1, clBtnHighlight},
          {5, 1, clBtnHighlight},
          {5, 2, clNone},
          {0, 5, clNone}},
         {0, 2, 10, 10}},
        {"flat rounded",
         fsFlatRounded,
         all,
         {{0, 0, clNone},
          {1, 1, cl3DDkShadow},
          {5, 0, cl3DDkShadow},
          {0, 5, cl3DDkShadow},
          {9, 5, cl3DDkShadow},
          {8, 8, cl3DDkShadow},
          {9, 9, clNone},
          {2, 2, clNone}},
         {2, 2, 8, 8}},
        {"flat rounded left only", fsFlatRounded, TSides{sdLeft}, {{0, 0, cl3DDkShadow}, {1, 1, clNone}, {9, 5, clNone}},
         {2, 0, 10, 10}},
        {"bump bottom and right",
         fsBump,
         TSides{sdRight, sdBottom},
         {{9, 0, clBtnShadow},
          {0, 9, clBtnShadow},
          {8, 5, clBtnHighlight},
          {5, 8, clBtnHighlight},
          {9, 5, clBtnShadow},
          {0, 0, clNone}},
         {0, 0, 8, 8}},
    };
    for (const FrameCase &c : cases) {
        Painted p(10, 10);
        const TRect r = PaintFrameStyleSides(p.Canvas.get(), {0, 0, 10, 10}, c.Style, c.Sides);
        CheckProbes(p, c.Probes, c.Name);
        EXPECT_EQ(r, c.Result) << c.Name;
    }
}

TEST(FramePainters, ColourDerivedStyles) {
    const TColor face = TColor(0x4080C0);
    auto D = [face](int n) { return DarkenColor(face, uint8_t(n)); };
    auto L = [face](int n) { return LightenColor(face, uint8_t(n)); };
    const FrameCase cases[] = {
        {"flat", fsFlat, AllSides, {{0, 0, D(50)}, {9, 9, D(50)}, {1, 1, clNone}}, {1, 1, 9, 9}},
        {"lowered", fsLowered, AllSides, {{0, 0, D(50)}, {9, 9, L(100)}, {1, 1, D(100)}, {8, 8, L(50)}}, {2, 2, 8, 8}},
        {"raised", fsRaised, AllSides, {{0, 0, L(50)}, {9, 9, D(100)}, {1, 1, L(100)}, {8, 8, D(50)}}, {2, 2, 8, 8}},
        {"status", fsStatus, AllSides, {{0, 0, D(50)}, {9, 9, L(100)}}, {1, 1, 9, 9}},
        {"button down", fsButtonDown, AllSides, {{0, 0, D(100)}, {9, 9, D(100)}, {1, 1, D(50)}}, {2, 2, 8, 8}},
        {"button up",
         fsButtonUp,
         AllSides,
         {{0, 0, L(100)}, {9, 9, D(100)}, {1, 1, L(40)}, {8, 8, D(50)}},
         {2, 2, 8, 8}},
    };
    for (const FrameCase &c : cases) {
        Painted p(10, 10);
        const TRect r = PaintColorFrameStyleSides(p.Canvas.get(), {0, 0, 10, 10}, face, c.Style, c.Sides);
        CheckProbes(p, c.Probes, c.Name);
        EXPECT_EQ(r, c.Result) << c.Name;
    }
}

TEST(FramePainters, SidesWithoutAColourStillShrink) {
    Painted p(10, 10);
    const TRect r = PaintSides(p.Canvas.get(), {0, 0, 10, 10}, clNone, clRed, AllSides);
    CheckProbes(p, {{0, 5, clNone}, {5, 0, clNone}, {9, 5, clRed}, {5, 9, clRed}}, "clNone upper-left");
    EXPECT_EQ(r, (TRect{1, 1, 9, 9}));
}

TEST(FramePainters, RoundedFlatFrameCutsItsCorners) {
    Painted p(10, 10);
    const TRect r = PaintRoundedFlatFrame(p.Canvas.get(), {0, 0, 10, 10}, clRed, AllSides);
    CheckProbes(p,
                {{0, 0, clNone},
                 {1, 0, clNone},
                 {2, 0, clRed},
                 {0, 2, clRed},
                 {1, 1, clRed},
                 {8, 8, clRed},
                 {9, 9, clNone},
                 {9, 5, clRed},
                 {2, 2, clNone}},
                "rounded");
    EXPECT_EQ(r, (TRect{2, 2, 8, 8}));
}

TEST(FramePainters, DottedFocusFrameSetsBlackDotsFromOnePastEachCorner) {
    Painted p(10, 10);
    const TRect r = PaintDottedFocusFrame(p.Canvas.get(), {0, 0, 10, 10});
    // Inside the corners the dots alternate; the left and right lines count from the top, the top
    // and bottom lines from the left.
    for (int i = 1; i < 9; ++i) {
        const bool dot = i % 2 == 1;
        EXPECT_EQ(p.Untouched(i, 0), !dot) << "top " << i;
        EXPECT_EQ(p.Untouched(i, 9), !dot) << "bottom " << i;
        EXPECT_EQ(p.Untouched(0, i), !dot) << "left " << i;
        EXPECT_EQ(p.Untouched(9, i), !dot) << "right " << i;
        if (dot) {
            EXPECT_EQ(p.At(i, 0), Rgb(clBlack));
        }
    }
    EXPECT_TRUE(p.Untouched(0, 0)) << "the first dot is one pixel after the corner";
    EXPECT_TRUE(p.Untouched(5, 5));
    EXPECT_EQ(r, (TRect{1, 1, 9, 9}));
}

TEST(FramePainters, ControlFrameTakesItsColoursFromTheControl) {
    // Over the system window colour the system table; over any other colour the derived one.
    Painted white(12, 12);
    PaintControlFrame(white.Canvas.get(), 12, 12, AllSides, clRed, clWindow, fsLowered);
    EXPECT_EQ(white.At(0, 0), Rgb(clBtnShadow));
    Painted yellow(12, 12);
    PaintControlFrame(yellow.Canvas.get(), 12, 12, AllSides, clRed, clYellow, fsLowered);
    EXPECT_EQ(yellow.At(0, 0), Rgb(DarkenColor(clYellow, 50)));
    EXPECT_EQ(yellow.At(1, 1), Rgb(DarkenColor(clYellow, 100)));
    // Flat: the hidden border ring in the control colour, one ring of the frame colour on the sides.
    Painted flat(12, 12);
    PaintControlFrame(flat.Canvas.get(), 12, 12, TSides{sdBottom}, clRed, clYellow, fsFlat);
    CheckProbes(flat, {{5, 11, clRed}, {0, 5, clYellow}, {1, 5, clYellow}, {5, 0, clYellow}, {2, 2, clNone}},
                "flat bottom");
}

TEST(FramePainters, InnerAndOuterFrames) {
    TSxBorderLook look;
    look.Outer = fsStatus;
    look.BevelWidth = 3;
    look.BorderShadow = clRed;
    look.BorderHighlight = clBlue;
    Painted p(20, 20);
    const TRect r = PaintInnerOuterFrames(p.Canvas.get(), {0, 0, 20, 20}, look);
    EXPECT_EQ(r, (TRect{3, 3, 17, 17}));
    CheckProbes(p, {{2, 10, clRed}, {17, 10, clBlue}, {3, 10, clNone}}, "status bevel 3");
    EXPECT_EQ(AdjustRectForBorders({0, 0, 20, 20}, look, true), r);
    // Flat outer with a border width between it and a flat inner frame.
    look = {};
    look.Outer = fsFlat;
    look.Inner = fsFlat;
    look.FlatColor = TColor(0x404040);
    look.FlatColorAdjustment = 30;
    look.BorderWidth = 2;
    look.BorderColor = clGreen;
    Painted q(20, 20);
    const TRect inner = PaintInnerOuterFrames(q.Canvas.get(), {0, 0, 20, 20}, look);
    const TColor flat = LightenColor(TColor(0x404040), 30);
    CheckProbes(q, {{0, 10, flat}, {1, 10, clGreen}, {2, 10, clGreen}, {3, 10, flat}, {4, 10, clNone}}, "flat inner");
    EXPECT_EQ(inner, (TRect{4, 4, 16, 16}));
    // Only the top and bottom: the sides stay flush.
    look = {};
    look.Outer = fsRaised;
    look.Sides = TSides{sdTop, sdBottom};
    EXPECT_EQ(AdjustRectForBorders({0, 0, 20, 20}, look, false), (TRect{0, 2, 20, 18}));
}

TEST(FramePainters, ArrowsFillTheirTriangleAndRestoreTheBrush) {
    struct ArrowCase {
        const char *Name;
        int Direction; // -1: drop-down
        bool Pressed, Enabled;
        TPoint Inside, Outside;
        TColor Colour;
    } cases[] = {
        {"drop-down", -1, false, true, {8, 6}, {8, 11}, clBlack},
        {"drop-down pressed", -1, true, true, {9, 7}, {9, 4}, clBlack},
        {"drop-down disabled", -1, false, false, {8, 6}, {8, 11}, clBtnShadow},
        {"up", 0, false, true, {8, 7}, {8, 2}, clBlack},
        {"down", 1, false, true, {8, 7}, {8, 12}, clBlack},
        {"left", 2, false, true, {8, 7}, {4, 7}, clBlack},
        {"right", 3, false, true, {8, 7}, {11, 7}, clBlack},
    };
    for (const ArrowCase &c : cases) {
        Painted p(16, 16);
        p.Canvas->Brush()->SetColor(clAqua);
        if (c.Direction < 0)
            PaintDropDownArrow(p.Canvas.get(), {0, 0, 16, 16}, false, c.Pressed, c.Enabled);
        else
            PaintDirectionArrow(p.Canvas.get(), {0, 0, 16, 16}, false, c.Direction, c.Pressed, c.Enabled);
        EXPECT_EQ(p.At(c.Inside.x, c.Inside.y), Rgb(c.Colour)) << c.Name;
        EXPECT_TRUE(p.Untouched(c.Outside.x, c.Outside.y)) << c.Name;
        EXPECT_EQ(p.Canvas->Brush()->Color(), clAqua) << c.Name;
        EXPECT_EQ(p.Canvas->Pen()->Style(), psSolid) << c.Name;
    }
    Painted none(16, 16);
    PaintDirectionArrow(none.Canvas.get(), {0, 0, 16, 16}, false, 7, false, true);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_TRUE(none.Untouched(x, y)) << "an unknown direction draws nothing";
}

TEST(FramePainters, BarBackgroundLeavesOneThirdToTheCaller) {
    // Rows 0 and 29 are the ends; the gradient covers two thirds, from the end the path and sign name.
    struct Case {
        TSxGroupBarGradientPath Path;
        int Adjustment;
        int Tinted, Plain, Untouched; // rows: the lightened or darkened end, the face colour, left alone
        bool Lighter;
    } cases[] = {
        {gpTopToBottom, 40, 0, 19, 20, true},
        {gpTopToBottom, -40, 29, 10, 9, false},
        {gpBottomToTop, 40, 29, 10, 9, true},
        {gpBottomToTop, -40, 0, 19, 20, false},
    };
    const TColor face = TColor(0x806040);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.Path) + " " + std::to_string(c.Adjustment));
        Painted p(4, 30);
        PaintBarBackground(p.Canvas.get(), {0, 0, 4, 30}, false, c.Adjustment, face, c.Path);
        // The bands step, so the ends are compared by lightness.
        const int faceL = RgbToHsl240(face).L;
        const int tinted = RgbToHsl240(TColor(p.At(1, c.Tinted))).L - faceL;
        EXPECT_GT(c.Lighter ? tinted : -tinted, 30);
        EXPECT_NEAR(RgbToHsl240(TColor(p.At(1, c.Plain))).L, faceL, 8);
        EXPECT_TRUE(p.Untouched(1, c.Untouched)) << "the other third keeps what was there";
    }
    Painted r(4, 30);
    PaintBarBackground(r.Canvas.get(), {0, 0, 4, 30}, false, 0, TColor(0x806040), gpTopToBottom);
    EXPECT_TRUE(r.Untouched(1, 15)) << "no adjustment, no gradient";
}

TEST(FramePainters, CenteredRect) {
    EXPECT_EQ(CenteredRect({0, 0, 10, 10}, 4, 4), (TRect{3, 3, 7, 7}));
    EXPECT_EQ(CenteredRect({0, 0, 9, 9}, 4, 4), (TRect{2, 2, 6, 6}));
    EXPECT_EQ(CenteredRect({0, 0, 2, 2}, 5, 5), (TRect{-1, -1, 4, 4})) << "a larger rectangle sticks out evenly";
}
