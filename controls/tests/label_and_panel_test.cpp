// Labels: blinking in step on the shared timer, the fly-by colour, condensed captions, angles and
// their sizes. Panels and group boxes: borders that align children, remembered enabled states, the grid.
#include "controls/sx_buttons.h"
#include "controls/sx_label.h"
#include "controls/sx_panels.h"
#include "form_fixture.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/window_manager.h"

#include <cmath>

namespace {

class LabelTest : public StyledFormTest {
  protected:
    TSxLabel *Label(const char *Caption) {
        auto *l = Make<TSxLabel>();
        l->SetCaption(Caption);
        l->Font()->SetColor(clBlack);
        return l;
    }
};

TEST_F(LabelTest, BlinkingLabelsBlinkInStepOnTheSharedTimer) {
    auto *a = Label("One");
    auto *b = Label("Two");
    auto *still = Label("Still");
    a->SetBlinkColor(clRed);
    b->SetBlinkColor(clBlue);
    a->SetBlinking(true);
    b->SetBlinking(true);
    a->SetBlinkIntervalOn(300);
    EXPECT_EQ(b->BlinkIntervalOn(), 300) << "the intervals are shared";
    // The list starts in the blink phase: the first tick (after the off-interval) shows the font
    // colour, the next (after the off-interval) the blink colour, which stays for the on-interval.
    Display.AdvanceTime(500);
    EXPECT_EQ(a->CurrentColor(), clBlack);
    Display.AdvanceTime(499);
    EXPECT_EQ(a->CurrentColor(), clBlack);
    Display.AdvanceTime(1);
    EXPECT_EQ(a->CurrentColor(), clRed);
    EXPECT_EQ(b->CurrentColor(), clBlue);
    EXPECT_EQ(still->CurrentColor(), clBlack);
    EXPECT_EQ(PixelOf(a, 0, 0), ColorToRGB(a->Color())) << "the label paints its own background";
    Display.AdvanceTime(299);
    EXPECT_EQ(a->CurrentColor(), clRed);
    Display.AdvanceTime(1);
    EXPECT_EQ(a->CurrentColor(), clBlack);
    EXPECT_EQ(b->CurrentColor(), clBlack);
    // Switching blinking off shows the font colour at once and for good.
    Display.AdvanceTime(500);
    ASSERT_EQ(a->CurrentColor(), clRed);
    a->SetBlinking(false);
    EXPECT_EQ(a->CurrentColor(), clBlack);
    Display.AdvanceTime(2000);
    EXPECT_EQ(a->CurrentColor(), clBlack);
}

TEST_F(LabelTest, TheSharedListLivesAsLongAsALabel) {
    auto *a = Label("One");
    a->SetBlinkIntervalOff(900);
    EXPECT_TRUE(BlinkingListExists());
    delete a;
    EXPECT_FALSE(BlinkingListExists()) << "the last label frees the list";
    auto *b = Label("Two");
    EXPECT_EQ(b->BlinkIntervalOff(), 500) << "a new list starts with the default intervals";
}

TEST_F(LabelTest, FlyByColourWhileTheMouseIsOver) {
    auto *l = Label("Hover me");
    l->SetBounds(20, 20, 100, 20);
    l->SetFlyByEnabled(true);
    l->SetFlyByColor(clRed);
    int entered = 0;
    l->OnMouseEnter = [&](TObject *) { ++entered; };
    Display.MouseMove({390, 290});
    Display.MouseMove(Display.CenterOf(l));
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(l->CurrentColor(), clRed);
    EXPECT_EQ(l->Font()->Color(), clRed);
    Display.MouseMove({390, 290});
    EXPECT_EQ(l->CurrentColor(), clBlack);
    Display.MouseMove(Display.CenterOf(l));
    l->SetFlyByEnabled(false);
    EXPECT_EQ(l->Font()->Color(), clBlack) << "switching fly-by off puts the colour back";
}

TEST_F(LabelTest, CondensedCaptionsKeepTheirEnds) {
    // The label draws what the canvas draws with the condensing flag, and not the plain cut text.
    struct Case {
        const char *Caption;
        TSxCondenseCaption Condense;
        unsigned Flag;
    } cases[] = {
        {"/home/owner/projects/site-search/very/deep/folder/results.xml", ccWithinPath, DT_PATH_ELLIPSIS},
        {"A long caption that cannot fit in this label at all", ccAtEnd, DT_END_ELLIPSIS},
    };
    for (const Case &c : cases) {
        auto *l = Label(c.Caption);
        l->Font()->SetName("DejaVu Sans");
        l->SetCondenseCaption(c.Condense);
        EXPECT_FALSE(l->AutoSize()) << "condensing switches auto size off";
        l->SetBounds(10, 10, 160, 18);
        l->SetColor(clWhite);
        auto render = [&](unsigned Flags) {
            TBitmap b(160, 18, pfDevice);
            FillRect(b.Canvas(), {0, 0, 160, 18}, clWhite);
            b.Canvas()->SetFont(l->Font());
            b.Canvas()->Brush()->SetStyle(bsClear);
            TRect r{0, 0, 160, 18};
            b.Canvas()->DrawText(c.Caption, r, DT_LEFT | DT_EXPANDTABS | Flags);
            std::vector<TColorRef> pixels;
            for (int y = 0; y < 18; ++y)
                for (int x = 0; x < 160; ++x)
                    pixels.push_back(ColorToRGB(b.Canvas()->Pixels(x, y)));
            return pixels;
        };
        std::vector<TColorRef> shown;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 160; ++x)
                shown.push_back(PixelOf(l, x, y));
        EXPECT_TRUE(shown == render(c.Flag)) << c.Caption;
        EXPECT_FALSE(shown == render(0)) << c.Caption;
        delete l;
    }
}

TEST_F(LabelTest, AnglesAndTheirSizes) {
    auto *turned = Label("Turned");
    turned->SetAngle(-30);
    EXPECT_EQ(turned->Angle(), 330);
    EXPECT_EQ(turned->Rotation(), roFlat);
    turned->SetRotation(roCurve);
    turned->SetRotation(roFlat);
    EXPECT_EQ(turned->Angle(), 0) << "choosing flat rotation resets the angle";
    // Auto size at 90 degrees swaps the text's width and height; 45 and 135 take the same box.
    auto *l = Label("Turned");
    l->Font()->SetName("DejaVu Sans");
    const int w = l->Width(), h = l->Height();
    ASSERT_GT(w, h);
    l->SetAngle(90);
    EXPECT_EQ(l->Width(), h);
    EXPECT_EQ(l->Height(), w);
    l->SetAngle(45);
    const int w45 = l->Width(), h45 = l->Height();
    EXPECT_EQ(w45, int(std::lround(std::cos(M_PI / 4) * w + std::sin(M_PI / 4) * h)));
    l->SetAngle(135);
    EXPECT_EQ(l->Width(), w45);
    EXPECT_EQ(l->Height(), h45);
}

TEST_F(LabelTest, TextStylesDrawTheirCopies) {
    auto *l = Label("WWW");
    l->Font()->SetName("DejaVu Sans");
    l->Font()->SetSize(20);
    l->SetHighlightColor(clRed);
    l->SetShadowColor(clBlue);
    l->SetLightTextStyle(true);
    EXPECT_LT(InkBounds(l, clRed).Right, 0) << "the plain style draws no copies";
    EXPECT_LT(InkBounds(l, clBlue).Right, 0);
    EXPECT_GE(InkBounds(l, clBlack).Right, 0);
    l->SetTextStyle(tsRaised);
    EXPECT_GE(InkBounds(l, clRed).Right, 0) << "the highlight copy";
    EXPECT_LT(InkBounds(l, clBlue).Right, 0) << "no shadow copy with the light style";
}

TEST_F(LabelTest, RightToLeftMirrorsTheAlignment) {
    // The columns where the caption's ink lies, from one snapshot of the form.
    auto ink = [&](TSxLabel *L) {
        Display.ProcessMessages();
        TSurface s = Display.Snapshot(Form->Handle());
        TRect window;
        GetWindowRect(Form->Handle(), window);
        const TPoint client = Form->ClientToScreen({0, 0});
        const int ox = client.x - window.Left + L->Left(), oy = client.y - window.Top + L->Top();
        int first = -1, last = -1;
        for (int y = 0; y < L->Height(); ++y)
            for (int x = 0; x < L->Width(); ++x)
                if (PixelToRGB(s.Pixel(ox + x, oy + y)) == ColorToRGB(clBlack)) {
                    first = first < 0 ? x : std::min(first, x);
                    last = std::max(last, x);
                }
        return std::make_pair(first, last);
    };
    struct Case {
        TBiDiMode Mode;
        TAlignment Alignment;
        bool AtRight;
    } cases[] = {
        {bdLeftToRight, taLeftJustify, false},
        {bdRightToLeft, taLeftJustify, true},
        {bdRightToLeft, taRightJustify, false},
        {bdRightToLeftNoAlign, taLeftJustify, false},
        {bdRightToLeftReadingOnly, taRightJustify, true},
    };
    auto *l = Label("Abc");
    l->SetAutoSize(false);
    l->SetBounds(10, 10, 200, 24);
    for (const Case &c : cases) {
        l->SetBiDiMode(c.Mode);
        l->SetAlignment(c.Alignment);
        const auto [first, last] = ink(l);
        ASSERT_GE(first, 0) << "the caption is drawn";
        if (c.AtRight)
            EXPECT_GT(first, 150) << c.Mode << " " << c.Alignment;
        else
            EXPECT_LT(last, 50) << c.Mode << " " << c.Alignment;
    }
    // A label follows its parent's mode until given its own.
    l->SetAlignment(taLeftJustify);
    l->SetParentBiDiMode(true);
    EXPECT_LT(ink(l).second, 50);
    Form->SetBiDiMode(bdRightToLeft);
    l->Invalidate();
    EXPECT_GT(ink(l).first, 150);
    // Auto size keeps the right edge of a label shown right-aligned.
    auto *sized = Label("Ab");
    sized->SetBounds(100, 60, 40, 20);
    sized->SetBiDiMode(bdRightToLeft);
    const int right = sized->Left() + sized->Width();
    sized->SetCaption("A much longer caption");
    EXPECT_EQ(sized->Left() + sized->Width(), right);
    EXPECT_LT(sized->Left(), 100);
}

class PanelTest : public StyledFormTest {};

TEST_F(PanelTest, BordersAlignChildrenInside) {
    struct Case {
        TFrameStyleEx Outer;
        int BevelWidth;
        TSides Sides;
        TRect Child;
    } cases[] = {
        {fsStatus, 3, AllSides, {3, 3, 97, 57}},
        {fsRaised, 1, TSides{sdTop, sdBottom}, {0, 2, 100, 58}},
        {fsNone, 1, AllSides, {0, 0, 100, 60}},
    };
    for (const Case &c : cases) {
        auto *panel = Make<TSxPanel>();
        panel->SetBounds(0, 0, 100, 60);
        panel->SetBevelWidth(c.BevelWidth);
        panel->SetBorderOuter(c.Outer);
        panel->SetBorderSides(c.Sides);
        auto *child = Make<TSxPanel>(panel);
        child->SetAlign(alClient);
        EXPECT_EQ(child->BoundsRect(), c.Child) << "outer " << c.Outer;
    }
}

TEST_F(PanelTest, RemembersItsChildrensEnabledStates) {
    auto *panel = Make<TSxPanel>();
    auto *a = Make<TSxPanel>(panel);
    auto *b = Make<TSxPanel>(panel);
    a->SetEnabled(false);
    panel->SetEnabled(false);
    EXPECT_FALSE(b->Enabled());
    auto *added = Make<TSxPanel>(panel);
    added->SetEnabled(false);
    panel->SetEnabled(true);
    EXPECT_FALSE(a->Enabled());
    EXPECT_TRUE(b->Enabled());
    EXPECT_TRUE(added->Enabled()) << "a child added while disabled comes back enabled";
}

TEST_F(PanelTest, PaintsItsFrameAndGrid) {
    auto *panel = Make<TSxPanel>();
    panel->SetBounds(10, 10, 40, 30);
    panel->SetBorderOuter(fsFlat);
    panel->SetFlatColor(clBlack);
    panel->SetFlatColorAdjustment(0);
    panel->SetColor(clWhite);
    panel->SetShowGrid(true);
    panel->SetGridColor(clRed);
    EXPECT_EQ(PixelOf(panel, 0, 0), ColorToRGB(clBlack));
    EXPECT_EQ(PixelOf(panel, 1 + 7, 1 + 7), ColorToRGB(clRed)) << "a dot every 8 pixels from the interior";
    EXPECT_EQ(PixelOf(panel, 1 + 6, 1 + 7), ColorToRGB(clWhite));
    panel->SetGridXSize(0);
    EXPECT_EQ(PixelOf(panel, 1 + 7, 1 + 7), ColorToRGB(clWhite)) << "no columns, no dots";
}

TEST_F(PanelTest, GroupBoxFramesItsCaption) {
    auto *box = Make<TSxGroupBox>();
    box->SetBounds(10, 10, 150, 80);
    box->SetColor(clWhite);
    box->SetFlatColor(clBlack);
    box->SetFlatColorAdjustment(0);
    Display.ProcessMessages();
    box->Canvas()->SetFont(box->Font());
    const int top = box->Canvas()->TextHeight("Pp") / 2 - 1;
    EXPECT_EQ(PixelOf(box, 40, top), ColorToRGB(clBlack)) << "without a caption the frame is unbroken";
    box->SetCaption("Background");
    EXPECT_NE(PixelOf(box, 40, top), ColorToRGB(clBlack)) << "the caption covers the frame line";
    EXPECT_EQ(PixelOf(box, 120, top), ColorToRGB(clBlack));
    EXPECT_EQ(PixelOf(box, 0, 40), ColorToRGB(clBlack));
    auto *child = Make<TSxPanel>(box);
    child->SetAlign(alClient);
    EXPECT_GT(child->Top(), top) << "children sit below the caption";
}

TEST_F(PanelTest, EachGridStyleDrawsItsOwnLines) {
    // Interior from (1, 1), cells of 8: the first column at x = 8, the first row at y = 8.
    struct Case {
        TSxGridStyle Style;
        bool OnColumnAt2, OnColumnAt3, OnRowAt2, OnRowAt3, Crossing;
    } cases[] = {
        {gsDots, false, false, false, false, true},
        {gsDottedLines, true, false, true, false, true},
        {gsSolidLines, true, true, true, true, true},
    };
    auto *panel = Make<TSxPanel>();
    panel->SetBounds(10, 10, 40, 30);
    panel->SetBorderOuter(fsFlat);
    panel->SetColor(clWhite);
    panel->SetShowGrid(true);
    panel->SetGridColor(clRed);
    const TColorRef red = ColorToRGB(clRed);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Style);
        panel->SetGridStyle(c.Style);
        EXPECT_EQ(PixelOf(panel, 8, 2) == red, c.OnColumnAt2);
        EXPECT_EQ(PixelOf(panel, 8, 3) == red, c.OnColumnAt3);
        EXPECT_EQ(PixelOf(panel, 2, 8) == red, c.OnRowAt2);
        EXPECT_EQ(PixelOf(panel, 3, 8) == red, c.OnRowAt3);
        EXPECT_EQ(PixelOf(panel, 8, 8) == red, c.Crossing);
        EXPECT_NE(PixelOf(panel, 5, 5), red) << "inside a cell";
    }
}

TEST_F(PanelTest, GroupStylesFrameAndPlaceTheCaptionTheirOwnWay) {
    struct Case {
        TSxGroupBox::TGroupStyle Style;
        bool LeftSide, LineAtCaptionMiddle, LineAtTop, ThemeAware;
        int CaptionLeft; // -1: the panel's own painting, which has no group caption
        int ChildInset;
    } cases[] = {
        {TSxGroupBox::gsStandard, true, true, false, true, 8, 3},
        {TSxGroupBox::gsFlat, true, true, false, true, 8, 2},
        {TSxGroupBox::gsTopLine, false, true, false, false, 0, 2},
        {TSxGroupBox::gsCustom, true, false, true, false, -1, 3},
    };
    const TColor ink = TColor(0x00B000);
    const TColorRef black = ColorToRGB(clBlack);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Style);
        auto *box = Make<TSxGroupBox>();
        box->SetBounds(10, 10, 150, 80);
        box->SetColor(clWhite);
        box->SetBorderOuter(fsFlat);
        box->SetFlatColor(clBlack);
        box->SetFlatColorAdjustment(0);
        box->SetCaption("Wide");
        box->Font()->SetColor(ink);
        box->SetGroupStyle(c.Style);
        Display.ProcessMessages();
        box->Canvas()->SetFont(box->Font());
        const int top = box->Canvas()->TextHeight("Pp") / 2 - 1;
        EXPECT_EQ(PixelOf(box, 0, 40) == black, c.LeftSide);
        EXPECT_EQ(PixelOf(box, 120, top) == black, c.LineAtCaptionMiddle);
        EXPECT_EQ(PixelOf(box, 120, 0) == black, c.LineAtTop);
        EXPECT_EQ(box->ThemeAware(), c.ThemeAware);
        if (c.CaptionLeft >= 0) {
            int first = -1;
            for (int x = 0; x < 40 && first < 0; ++x)
                for (int y = 0; y < 2 * top + 2 && first < 0; ++y)
                    if (PixelOf(box, x, y) == ColorToRGB(ink))
                        first = x;
            EXPECT_GE(first, c.CaptionLeft);
            EXPECT_LE(first, c.CaptionLeft + 2);
        }
        auto *child = Make<TSxPanel>(box);
        child->SetAlign(alClient);
        EXPECT_EQ(child->Left(), c.ChildInset);
        EXPECT_EQ(box->ClientWidth() - child->Left() - child->Width(), c.ChildInset);
        delete box;
    }
}

// What the screen shows at a control's client point right now, without letting paints run.
uint32_t &OnScreenPixel(TWinControl *Control, TPoint P) {
    HWND top = GetTopLevelWindow(Control->Handle());
    TRect tr;
    GetWindowRect(top, tr);
    const TPoint s = Control->ClientToScreen(P);
    return GetWindowSurface(top).Row(s.y - tr.Top)[s.x - tr.Left];
}
TColorRef OnScreen(TWinControl *Control, TPoint P) { return PixelToRGB(OnScreenPixel(Control, P)); }

// An opaque panel is not erased before it paints, so its own painting must cover every pixel of
// its window, whatever its frames: what it leaves would show whatever was there before.
TEST_F(PanelTest, AnOpaquePanelPaintsEveryPixelWithoutAnErase) {
    const uint32_t stale = 0xFFFF00FFu;
    // Pixels of the control still showing the stale colour after a repaint.
    auto leftStale = [&](TWinControl *c) {
        Display.ProcessMessages();
        for (int y = 0; y < c->Height(); ++y)
            for (int x = 0; x < c->Width(); ++x)
                OnScreenPixel(c, {x, y}) = stale;
        c->Invalidate();
        Display.ProcessMessages();
        int n = 0;
        for (int y = 0; y < c->Height(); ++y)
            for (int x = 0; x < c->Width(); ++x)
                n += OnScreenPixel(c, {x, y}) == stale;
        return n;
    };
    auto *panel = Make<TSxPanel>();
    panel->SetBounds(10, 10, 60, 40);
    EXPECT_TRUE(panel->ControlStyle().Contains(csOpaque));
    panel->SetTransparent(true);
    EXPECT_FALSE(panel->ControlStyle().Contains(csOpaque));
    panel->SetTransparent(false);
    EXPECT_TRUE(panel->ControlStyle().Contains(csOpaque));
    panel->SetCaption("Caption");
    for (int outer = fsNone; outer <= fsFlatRounded; ++outer)
        for (int inner = fsNone; inner <= fsFlatRounded; ++inner)
            for (const TSides sides : {AllSides, TSides{sdTop, sdRight}})
                for (const int width : {0, 2}) {
                    panel->SetBorderOuter(TFrameStyleEx(outer));
                    panel->SetBorderInner(TFrameStyleEx(inner));
                    panel->SetBorderSides(sides);
                    panel->SetBorderWidth(width);
                    ASSERT_EQ(leftStale(panel), 0) << "outer " << outer << ", inner " << inner << ", border " << width;
                }
    auto *box = Make<TSxGroupBox>();
    box->SetBounds(80, 10, 120, 70);
    box->SetCaption("Group");
    for (const auto style :
         {TSxGroupBox::gsStandard, TSxGroupBox::gsFlat, TSxGroupBox::gsTopLine, TSxGroupBox::gsCustom}) {
        box->SetGroupStyle(style);
        EXPECT_EQ(leftStale(box), 0) << "group style " << style;
    }
    auto *plain = Make<TPanel>();
    plain->SetBounds(210, 10, 60, 40);
    plain->SetBevelInner(bvLowered);
    plain->SetBorderWidth(3);
    plain->SetBorderStyle(bsSingleBorder);
    EXPECT_EQ(leftStale(plain), 0) << "the class library's panel";
}

TEST_F(PanelTest, ADockManagerPaintsThePanelOffScreen) {
    auto *panel = Make<TSxPanel>();
    panel->SetBounds(10, 10, 120, 80);
    panel->SetColor(clWhite);
    Display.ProcessMessages();
    TColorRef seen = 0;
    panel->OnPaint = [&](TObject *) { seen = OnScreen(panel, {60, 40}); };
    panel->SetColor(clRed);
    Display.ProcessMessages();
    EXPECT_EQ(seen, ColorToRGB(clRed)) << "painted straight onto the window";
    EXPECT_FALSE(panel->DoubleBuffered());
    panel->SetDockSite(true);
    ASSERT_TRUE(panel->DockManager());
    EXPECT_TRUE(panel->DoubleBuffered());
    panel->SetColor(clLime);
    Display.ProcessMessages();
    EXPECT_EQ(seen, ColorToRGB(clRed)) << "the window keeps the old picture until the new one is whole";
    EXPECT_EQ(PixelOf(panel, 60, 40), ColorToRGB(clLime));
}

TEST_F(PanelTest, WithoutFullRepaintAWiderPanelRepaintsOnlyItsMovedBorder) {
    struct Case {
        bool FullRepaint;
        const char *Caption;
        TRect Painted;
    } cases[] = {
        {false, "", {98, 0, 130, 50}}, // from just inside the old 1-pixel border
        {true, "", {0, 0, 130, 50}},
        {false, "Text", {0, 0, 130, 50}}, // a centred caption moves too
    };
    for (const Case &c : cases) {
        auto *panel = Make<TSxPanel>();
        panel->SetBounds(10, 10, 100, 50);
        panel->SetBorderOuter(fsFlat);
        panel->SetFlatColor(clBlack);
        panel->SetFlatColorAdjustment(0);
        panel->SetColor(clWhite);
        panel->SetFullRepaint(c.FullRepaint);
        panel->SetCaption(c.Caption);
        Display.ProcessMessages();
        TRect painted;
        panel->OnPaint = [&](TObject *) { UnionRect(painted, painted, panel->Canvas()->ClipRect()); };
        panel->SetWidth(130);
        Display.ProcessMessages();
        EXPECT_EQ(painted, c.Painted) << c.FullRepaint << " '" << c.Caption << "'";
        EXPECT_EQ(PixelOf(panel, 99, 25), ColorToRGB(clWhite)) << "the old right border is gone";
        EXPECT_EQ(PixelOf(panel, 129, 25), ColorToRGB(clBlack));
        delete panel;
    }
}

} // namespace

namespace {
// Curved text follows an ellipse round CenterPoint: the middle of the label, an edge's middle or a
// corner, with the half or whole width and height as radii; Angle is where the text starts.
TEST_F(LabelTest, TurnedTextIsDrawnTurned) {
    // The ink of a long caption is wide at 0 and 180 degrees, tall at 90 and 270, and both at 45.
    struct Case {
        int Angle;
        bool Wide, Tall;
    } cases[] = {{0, true, false}, {90, false, true}, {180, true, false}, {270, false, true}, {45, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Angle);
        auto *l = Label("Turned text");
        l->Font()->SetName("DejaVu Sans");
        l->Font()->SetSize(14);
        l->SetAngle(c.Angle);
        const TRect ink = InkBounds(l, clBlack);
        ASSERT_GE(ink.Right, 0) << "the caption is drawn";
        l->Canvas()->SetFont(l->Font());
        const int text = l->Canvas()->TextWidth("Turned text");
        EXPECT_EQ(ink.Width() > text / 2, c.Wide) << ink.Width() << " of " << text;
        EXPECT_EQ(ink.Height() > text / 2, c.Tall) << ink.Height() << " of " << text;
        delete l;
    }
}

TEST_F(LabelTest, CurvedTextRunsRoundItsCentrePoint) {
    constexpr int W = 160, H = 160;
    struct Case {
        TCenterPoint Centre;
        int Angle;
        TPoint At;
        int Rx, Ry;
    } cases[] = {
        {cpCenter, 0, {W / 2, H / 2}, W / 2, H / 2},
        {cpUpperLeft, 270, {0, 0}, W, H},
        {cpUpperCenter, 270, {W / 2, 0}, W / 2, H},
        {cpUpperRight, 180, {W, 0}, W, H},
        {cpLeftCenter, 0, {0, H / 2}, W, H / 2},
        {cpRightCenter, 90, {W, H / 2}, W, H / 2},
        {cpLowerLeft, 0, {0, H}, W, H},
        {cpLowerCenter, 0, {W / 2, H}, W / 2, H},
        {cpLowerRight, 90, {W, H}, W, H},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.Centre));
        auto *l = Label("CURVED TEXT");
        l->SetAutoSize(false);
        l->SetBounds(10, 10, W, H);
        l->Font()->SetName("DejaVu Sans");
        l->Font()->SetSize(12);
        l->SetRotation(roCurve);
        l->SetCenterPoint(c.Centre);
        l->SetAngle(c.Angle);
        Display.ProcessMessages();
        if (c.Centre == cpUpperLeft)
            Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/label_curve_upper_left.png");
        TSurface s = Display.Snapshot(Form->Handle());
        TRect window;
        GetWindowRect(Form->Handle(), window);
        const TPoint origin = Form->ClientToScreen({l->Left(), l->Top()});
        // Every inked pixel lies on the ring: the letters stand on the curve a text height inside it.
        int ink = 0, off = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (PixelToRGB(s.Pixel(origin.x - window.Left + x, origin.y - window.Top + y)) ==
                    ColorToRGB(l->Color()))
                    continue;
                ++ink;
                const double d = std::hypot(double(x - c.At.x) / c.Rx, double(y - c.At.y) / c.Ry);
                off += d > 1.03 || d < 1 - 40.0 / std::min(c.Rx, c.Ry);
            }
        EXPECT_GT(ink, 150) << "the text shows";
        EXPECT_EQ(off, 0) << "of " << ink << " inked pixels";
        delete l;
    }
}
} // namespace

namespace {
// A shadowed caption: one copy in ShadowColor, ShadowDepth pixels down and right of the text.
TEST_F(LabelTest, AShadowLiesShadowDepthFromTheText) {
    for (int depth : {2, 5}) {
        SCOPED_TRACE(depth);
        auto *l = Label("HI");
        l->Font()->SetName("DejaVu Sans");
        l->Font()->SetSize(20);
        l->SetTextStyle(tsShadow);
        l->SetShadowColor(clBlue);
        l->SetShadowDepth(depth);
        Display.ProcessMessages();
        // The first column and row holding a colour.
        auto first = [&](TColor Colour) {
            TPoint at{-1, -1};
            for (int y = 0; y < l->Height(); ++y)
                for (int x = 0; x < l->Width(); ++x)
                    if (PixelOf(l, x, y) == ColorToRGB(Colour)) {
                        at.x = at.x < 0 ? x : std::min(at.x, x);
                        at.y = at.y < 0 ? y : at.y;
                    }
            return at;
        };
        const TPoint text = first(clBlack), shadow = first(clBlue);
        ASSERT_GE(text.x, 0);
        EXPECT_EQ(shadow.x - text.x, depth);
        EXPECT_EQ(shadow.y - text.y, depth);
        delete l;
    }
}
// Panels, labels and check boxes place their caption at the top, in the middle or at the bottom.
TEST_F(LabelTest, CaptionsSitAtTheTopMiddleOrBottom) {
    enum TPlace { Top, Middle, Bottom };
    struct Host {
        const char *Name;
        std::function<TControl *()> Make;
        std::function<void(TControl *, TPlace)> Place;
    } hosts[] = {
        {"panel",
         [&] {
             auto *p = Make<TSxPanel>();
             p->SetBorderOuter(fsNone);
             return p;
         },
         [](TControl *c, TPlace At) {
             static_cast<TSxPanel *>(c)->SetAlignmentVertical(At == Top ? avTop : At == Middle ? avCenter : avBottom);
         }},
        {"label",
         [&] {
             auto *l = Make<TSxLabel>();
             l->SetAutoSize(false);
             return l;
         },
         [](TControl *c, TPlace At) {
             static_cast<TSxLabel *>(c)->SetLayout(At == Top ? tlTop : At == Middle ? tlCenter : tlBottom);
         }},
        {"check box", [&] { return Make<TSxCheckBox>(); },
         [](TControl *c, TPlace At) {
             auto *b = static_cast<TSxCheckBox *>(c);
             const TAlignmentVertical v = At == Top ? avTop : At == Middle ? avCenter : avBottom;
             b->Look().AlignmentVertical = v;
             b->GlyphLook().AlignmentVertical = v;
             b->Invalidate();
         }},
    };
    const TColor ink = TColor(0x00B000);
    for (const Host &h : hosts) {
        TControl *c = h.Make();
        c->SetBounds(10, 10, 160, 80);
        c->SetCaption("Caption");
        c->Font()->SetColor(ink);
        for (TPlace at : {Top, Middle, Bottom}) {
            SCOPED_TRACE(std::string(h.Name) + " " + std::to_string(at));
            h.Place(c, at);
            Display.ProcessMessages();
            const TRect inked = InkBounds(c, ink);
            ASSERT_GE(inked.Right, 0) << "the caption is drawn";
            const int first = inked.Top, last = inked.Bottom - 1;
            if (at == Top)
                EXPECT_LT(first, 12);
            else if (at == Bottom)
                EXPECT_GT(last, 80 - 12);
            else
                EXPECT_NEAR((first + last) / 2, 40, 4);
        }
        if (auto *b = dynamic_cast<TSxCheckBox *>(c)) {
            // The box goes with the caption.
            h.Place(b, Top);
            EXPECT_EQ(b->GlyphRect().Top, 2);
            h.Place(b, Bottom);
            EXPECT_EQ(b->GlyphRect().Bottom, 80 - 2);
        }
        delete c; // the next host takes its place
    }
}
} // namespace
