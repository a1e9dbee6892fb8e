// Mouse, wheel and keys of the image view, scripted on the headless display.
#include "view_fixture.h"

#include "platform/ui/window_manager.h"

namespace {
TPxMouseInteract Set(std::initializer_list<TPxMouseInteractItem> Items) {
    TPxMouseInteract s;
    for (auto i : Items)
        s.Include(i);
    return s;
}
} // namespace

TEST_F(ViewTest, InteractionModesExcludeEachOther) {
    struct {
        TPxMouseInteract Before, Set, After;
    } cases[] = {
        {Set({miZoom, miScroll}), Set({miZoom, miScroll, miSelectPolygon}), Set({miSelectPolygon})},
        {Set({miSelectPolygon}), Set({miSelectPolygon, miZoom}), Set({miZoom})},
        {Set({}), Set({miMoveLayers, miScroll}), Set({miScroll})},
        {Set({}), Set({miSelect, miSelectCircle, miZoom}), Set({miZoom, miSelect})},
        {Set({miZoom}), Set({miZoom, miMoveLayers}), Set({miMoveLayers})},
        {Set({miMoveLayers}), Set({miMoveLayers, miResizeLayers, miZoom}), Set({miZoom})},
        {Set({}), Set({miMoveLayers, miResizeLayers}), Set({miMoveLayers, miResizeLayers})},
    };
    for (auto &c : cases) {
        View->SetMouseInteract(c.Before);
        ASSERT_EQ(View->MouseInteract(), c.Before);
        View->SetMouseInteract(c.Set);
        EXPECT_EQ(View->MouseInteract(), c.After) << c.Set.ToInt();
        View->SetMouseInteract({});
    }
}

TEST_F(ViewTest, ClickZoomStepsAndMarginClicks) {
    Setup(200, 200, 1000, 1000);
    View->SetMouseInteract(Set({miZoom}));
    auto click = [&](int Button, TPoint At) {
        Display.Click(THeadlessDisplay::ClientToScreenPoint(View->Handle(), At), Button);
        Display.ProcessMessages();
    };
    struct {
        double From;
        int Button;
        double To;
    } cases[] = {
        {33, 0, 50}, {100, 0, 200}, {250, 0, 350}, {33, 1, 25}, {2, 1, 2}, {250, 1, 150}, {150, 1, 100},
    };
    for (auto c : cases) {
        View->SetZoom(c.From);
        click(c.Button, {100, 100});
        EXPECT_EQ(View->Zoom(), c.To) << c.From << (c.Button ? " right" : " left");
    }
    // A handler may change the zoom about to be set.
    View->SetZoom(100);
    View->OnZoomIn = [](TObject *, double &Z) { Z = 400; };
    click(0, {100, 100});
    EXPECT_EQ(View->Zoom(), 400);
    View->OnZoomIn = nullptr;
    double offered = 0;
    View->OnZoomOut = [&](TObject *, double &Z) {
        offered = Z;
        Z = 400; // keeps the zoom as it is
    };
    click(1, {100, 100});
    EXPECT_EQ(offered, 300) << "the right button offers the step down";
    EXPECT_EQ(View->Zoom(), 400);
    View->OnZoomOut = nullptr;

    // In the margin around a small picture nothing zooms.
    Setup(200, 200, 20, 20);
    View->SetZoom(100);
    click(0, {5, 5});
    EXPECT_EQ(View->Zoom(), 100);
    click(0, {100, 100});
    EXPECT_EQ(View->Zoom(), 200);
}

TEST_F(ViewTest, WheelZoomsOrScrollsByTheParameters) {
    Setup(200, 100, 1000, 1000);
    struct {
        double From;
        int Delta;
        double To;
    } zoom[] = {{100, -120, 108}, {100, 120, 92}, {5, -120, 6}, {5, 120, 4}};
    // The wheel goes to the focused control.
    View->SetFocus();
    for (auto c : zoom) {
        View->SetZoom(c.From);
        Display.Wheel(THeadlessDisplay::ClientToScreenPoint(View->Handle(), {50, 50}), c.Delta);
        Display.ProcessMessages();
        EXPECT_EQ(View->Zoom(), c.To) << c.From << " by " << c.Delta;
    }
    // Scrolling by percent: 8 % of the client height per notch.
    View->SetZoom(100);
    View->MouseWheelParams.Action = 1;
    View->SetViewXY(0, 0);
    Display.Wheel(THeadlessDisplay::ClientToScreenPoint(View->Handle(), {50, 50}), -120);
    Display.ProcessMessages();
    EXPECT_EQ(View->ViewY(), 8);
    View->MouseWheelAction(-120, 0, 0, true);
    EXPECT_EQ(View->ViewX(), 16) << "Ctrl scrolls the other axis by 8 % of the width";
    View->MouseWheelParams.Action = 0;
    View->MouseWheelAction(-120, 0, 0, false);
    EXPECT_EQ(View->ViewY(), 8);

    // Variation 0: a fixed amount, in picture pixels when zoomed in (times the whole zoom factor).
    View->MouseWheelParams.Action = 1;
    View->MouseWheelParams.Variation = 0;
    View->MouseWheelParams.Value = 5;
    View->SetZoom(300);
    View->SetViewXY(0, 0);
    View->MouseWheelAction(-120, 0, 0, false);
    EXPECT_EQ(View->ViewY(), 15);
    View->MouseWheelParams.Action = 2;
    View->MouseWheelAction(-120, 0, 0, false);
    EXPECT_EQ(View->Zoom(), 305);

    // ZoomPosition 1 keeps the picture point under the pointer; 0 the one at the client centre.
    for (uint8_t position : {0, 1}) {
        View->MouseWheelParams.ZoomPosition = position;
        View->SetZoom(100);
        View->SetViewXY(300, 300);
        const TPoint pointer{20, 30};
        const TPoint kept = position ? pointer : TPoint{100, 50};
        const int bx = View->ScreenToBitmapX(kept.x), by = View->ScreenToBitmapY(kept.y);
        View->MouseWheelAction(-120, pointer.x, pointer.y, false);
        EXPECT_NEAR(View->ScreenToBitmapX(kept.x), bx, 1) << int(position);
        EXPECT_NEAR(View->ScreenToBitmapY(kept.y), by, 1) << int(position);
    }
    View->MouseWheelParams.ZoomPosition = 0;
    View->MouseWheelParams.Variation = 1;
    View->MouseWheelParams.Value = 8;
}

TEST_F(ViewTest, DragScrollsTheViewWithTheHandCursor) {
    Setup(100, 100, 400, 400);
    View->SetMouseInteract(Set({miScroll}));
    View->SetViewXY(100, 100);
    TPoint from = THeadlessDisplay::ClientToScreenPoint(View->Handle(), {60, 60});
    Display.MouseDown(from);
    Display.ProcessMessages();
    EXPECT_EQ(View->CurrentCursor(), pxcHand);
    Display.MouseMove({from.x - 30, from.y - 10});
    Display.ProcessMessages();
    EXPECT_EQ(View->ViewX(), 130);
    EXPECT_EQ(View->ViewY(), 110);
    Display.MouseUp({from.x - 30, from.y - 10});
    Display.ProcessMessages();
    EXPECT_EQ(View->CurrentCursor(), pxcDefault);
}

TEST_F(ViewTest, AZoomRectangleFillsTheViewAndPutsTheSelectionBack) {
    Setup(100, 100, 400, 400);
    View->SetMouseInteract(Set({miSelectZoom}));
    View->SelectRect(300, 300, 350, 350, false);
    ASSERT_TRUE(View->SelectionPresent());
    const TPoint from = THeadlessDisplay::ClientToScreenPoint(View->Handle(), {10, 20});
    Display.MouseDown(from);
    Display.ProcessMessages();
    Display.MouseMove({from.x + 10, from.y + 10});
    Display.MouseMove({from.x + 20, from.y + 20});
    Display.ProcessMessages();
    Display.MouseUp({from.x + 20, from.y + 20});
    Display.ProcessMessages();
    // A box of about 21 x 21 pixels at (10, 20) now fills the 100 x 100 view.
    EXPECT_GT(View->Zoom(), 400);
    EXPECT_LT(View->Zoom(), 550);
    const double f = View->Zoom() / 100;
    EXPECT_NEAR(View->ViewX(), 10 * f, f + 1);
    EXPECT_NEAR(View->ViewY(), 20 * f, f + 1);
    // The selection from before the rectangle is back.
    ASSERT_TRUE(View->SelectionPresent());
    EXPECT_EQ(View->GetSelectionLeft(), 300);
    EXPECT_EQ(View->GetSelectionTop(), 300);

    // Too small a box (a click) zooms nothing.
    View->SetZoom(100);
    View->ZoomToSelection();
    EXPECT_GT(View->Zoom(), 100) << "the present selection fills the view";
    View->SetZoom(100);
    View->SelectRect(5, 5, 5, 5, false);
    View->ZoomToSelection();
    EXPECT_EQ(View->Zoom(), 100);
}

TEST_F(ViewTest, ArrowAndPageKeysAreClaimed) {
    int keyUps = 0;
    View->OnKeyUp = [&](TObject *, unsigned short &, TShiftState) { ++keyUps; };
    EXPECT_EQ(View->Perform(CM_WANTSPECIALKEY, VK_NEXT), 1);
    EXPECT_EQ(keyUps, 1) << "without a handler the key-up runs at once";
    EXPECT_EQ(View->Perform(CM_WANTSPECIALKEY, VK_TAB), 0);
    View->OnSpecialKey = [](TObject *, uint16_t, bool &Handled) { Handled = true; };
    EXPECT_EQ(View->Perform(CM_WANTSPECIALKEY, VK_NEXT), 1);
    EXPECT_EQ(keyUps, 1);
}

TEST_F(ViewTest, WheelEventsFollowTheDirectionUnlessOnMouseWheelTookTheTurn) {
    Setup(100, 100, 400, 400);
    std::vector<std::string> heard;
    View->OnMouseWheelDown = [&](TObject *Sender, TShiftState, TPoint, bool &) {
        EXPECT_EQ(Sender, View);
        heard.push_back("down");
    };
    View->OnMouseWheelUp = [&](TObject *, TShiftState, TPoint, bool &) { heard.push_back("up"); };
    const TPoint at = THeadlessDisplay::ClientToScreenPoint(View->Handle(), {50, 50});
    View->SetFocus(); // the wheel goes to the focused window
    Display.ProcessMessages();
    Display.Wheel(at, -120);
    Display.ProcessMessages();
    EXPECT_GT(View->Zoom(), 100.0) << "the view still zooms by the wheel: toward the user zooms in";
    View->MouseWheelParams.InvertDirection = true;
    View->SetZoom(100);
    View->MouseWheelAction(-120, 0, 0, false);
    EXPECT_LT(View->Zoom(), 100.0) << "inverted";
    View->MouseWheelParams.InvertDirection = false;
    Display.Wheel(at, 120);
    Display.ProcessMessages();
    EXPECT_EQ(heard, (std::vector<std::string>{"down", "up"}));

    heard.clear();
    View->OnMouseWheel = [](TObject *, TShiftState, int, TPoint, bool &Handled) { Handled = true; };
    Display.Wheel(at, -120);
    Display.ProcessMessages();
    EXPECT_TRUE(heard.empty());
}

TEST_F(ViewTest, AViewDragsOntoAnotherThatAcceptsAndDropsThere) {
    Setup(100, 100, 50, 50);
    auto *target = new TPxImageView(Form);
    target->SetSingleBorder(false);
    target->SetScrollBars(ssNone);
    target->SetParent(Form);
    target->SetBounds(200, 0, 100, 100);
    Display.ProcessMessages();

    std::vector<std::string> log;
    View->DragMode = dmAutomatic;
    View->DragCursor = crMultiDrag;
    View->OnMouseDown = [&](TObject *, TMouseButton, TShiftState, int, int) { log.push_back("mouse down"); };
    View->OnStartDrag = [&](TObject *Sender) { log.push_back(Sender == View ? "start" : "start from?"); };
    View->OnEndDrag = [&](TObject *, TObject *Target, int X, int Y) {
        log.push_back(Target == target ? "end on target at " + std::to_string(X) + "," + std::to_string(Y)
                                       : std::string(Target ? "end elsewhere" : "end on nothing"));
    };
    bool accept = true;
    target->OnDragOver = [&](TObject *Sender, TObject *Source, int, int, TDragState State, bool &Accept) {
        EXPECT_EQ(Sender, target);
        EXPECT_EQ(Source, View);
        EXPECT_TRUE(Accept) << "a control with a drag-over handler accepts unless it says no";
        Accept = accept;
        // However many moves the display reports, one "over" stands for them.
        const char *what = State == dsDragEnter ? "enter" : State == dsDragLeave ? "leave" : "over";
        if (log.empty() || log.back() != what || State != dsDragMove)
            log.push_back(what);
    };
    target->OnDragDrop = [&](TObject *, TObject *Source, int X, int Y) {
        log.push_back(Source == View ? "drop at " + std::to_string(X) + "," + std::to_string(Y) : "drop?");
    };

    const TPoint from = THeadlessDisplay::ClientToScreenPoint(View->Handle(), {20, 20});
    const TPoint over = THeadlessDisplay::ClientToScreenPoint(target->Handle(), {30, 40});
    Display.MouseDown(from);
    Display.MouseMove(over);
    Display.ProcessMessages();
    EXPECT_EQ(View->Cursor(), crMultiDrag) << "the accepting target shows the drag cursor";
    Display.MouseUp(over);
    Display.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "enter", "over", "drop at 30,40", "end on target at 30,40"}));
    EXPECT_FALSE(View->Dragging());
    EXPECT_EQ(View->Zoom(), 100.0) << "the press started the drag, not the view's own mouse work";

    // A target that refuses gets no drop; the source hears the drag ended on nothing, and the cursor
    // says no while over it.
    log.clear();
    accept = false;
    Display.MouseDown(from);
    Display.MouseMove(over);
    Display.ProcessMessages();
    EXPECT_EQ(View->Cursor(), crNoDrop);
    Display.MouseUp(over);
    Display.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"start", "enter", "over", "leave", "end on nothing"}));

    // Escape gives the drag up: no drop, the end names no target.
    log.clear();
    accept = true;
    Display.MouseDown(from);
    Display.MouseMove(over);
    Display.ProcessMessages();
    Display.KeyDown(VK_ESCAPE);
    Display.KeyUp(VK_ESCAPE);
    EXPECT_FALSE(View->Dragging());
    Display.MouseUp(over);
    Display.ProcessMessages();
    std::erase(log, "over"); // the display may or may not report a move before the key
    EXPECT_EQ(log, (std::vector<std::string>{"start", "enter", "leave", "end on nothing"}));

    // In manual mode the press is the view's own again.
    log.clear();
    View->DragMode = dmManual;
    Display.Click(from);
    Display.ProcessMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"mouse down"}));
}

TEST_F(ViewTest, ASelectionDraggedPastTheEdgeScrollsAndKeepsItsGrip) {
    Setup(100, 100, 200, 100);
    View->SetMouseInteract(Set({miSelect}));
    View->SelectRect(10, 10, 50, 50, false);
    std::vector<bool> scrollingSeen;
    View->OnViewChange = [&](TObject *, int) { scrollingSeen.push_back(View->AutoScrolling()); };
    // Grab the selection in its middle, away from its grips, and hold the pointer beyond the view's
    // right edge.
    Display.MouseDown(THeadlessDisplay::ClientToScreenPoint(View->Handle(), {30, 30}));
    Display.MouseMove(THeadlessDisplay::ClientToScreenPoint(View->Handle(), {130, 30}));
    Display.ProcessMessages();
    EXPECT_EQ(View->ViewX(), 100) << "scrolled to the right edge";
    ASSERT_FALSE(scrollingSeen.empty());
    EXPECT_TRUE(scrollingSeen.front()) << "the outline is held back while the loop scrolls";
    EXPECT_FALSE(View->AutoScrolling()) << "and drawn again after it";
    Display.MouseUp(THeadlessDisplay::ClientToScreenPoint(View->Handle(), {130, 30}));
    Display.ProcessMessages();
    // The grab point stayed under the pointer as the picture moved: the box went to the picture's
    // right edge (it would have moved only 84 pixels had the grab point stayed where it was on screen).
    int left = -1;
    for (int x = 0; x < 200 && left < 0; ++x)
        if (View->SelectionMask()->IsPointInside(x, 30))
            left = x;
    EXPECT_GE(left, 150);
}
