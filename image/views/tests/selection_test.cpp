// Selections: point records, the rectangle selection, and the selection stream with its round trip
// and the streams it refuses.
#include "view_fixture.h"

#include "image/views/view/selection.h"
#include "platform/core/streams.h"

#include <cstring>

TEST(SelectionRecords, SeparatorsBoxesAndShapes) {
    TPxSelectionRecord r;
    r.AddPoint(10, 20);
    r.AddPoint(4, 30);
    EXPECT_EQ((std::array{r.BoxLeft, r.BoxTop, r.BoxRight, r.BoxBottom}), (std::array{4, 20, 10, 30}));
    r.AddSeparator();
    r.AddSeparator();
    EXPECT_EQ(r.PointCount(), 3) << "a separator is stored once";
    r.AddPoint(50, 1);
    EXPECT_EQ(r.BoxRight, 50);
    EXPECT_EQ(r.BoxTop, 1);
    r.TrimLastShape();
    EXPECT_EQ(r.PointCount(), 2) << "the last polygon and its separator go";
    r.AddSeparator();
    r.AddPoint(7, 7);
    r.RemoveLastPoint();
    EXPECT_EQ(r.PointCount(), 2) << "the point, then the separators that end the list";
    r.TrimLastShape();
    EXPECT_EQ(r.PointCount(), 0);

    EXPECT_TRUE(IsRectangle({{10, 5}, {20, 5}, {20, 10}, {10, 10}}));
    EXPECT_TRUE(IsRectangle({{10, 5}, {10, 10}, {20, 10}, {20, 5}}));
    EXPECT_FALSE(IsRectangle({{10, 5}, {20, 5}, {21, 10}, {10, 10}}));
    EXPECT_FALSE(IsRectangle({{10, 5}, {20, 5}, {20, 10}}));
}

TEST_F(ViewTest, RectangleSelectionsInBitmapCoordinates) {
    Setup(200, 200, 100, 80);
    View->SelectionBase = pxsbBitmap;
    View->SelectRect(10, 10, 10, 50, false);
    EXPECT_FALSE(View->SelectionPresent()) << "no width, no selection";
    View->SelectRect(10, 5, 19, 9, false);
    ASSERT_TRUE(View->SelectionPresent());
    const TPoint *p = View->GetSelectionPoints();
    ASSERT_EQ(View->GetSelectionPointCount(), 4);
    EXPECT_EQ((std::vector<TPoint>(p, p + 4)), (std::vector<TPoint>{{10, 5}, {20, 5}, {20, 10}, {10, 10}}));
    EXPECT_TRUE(View->SelectionMask()->IsPointInside(10, 5));
    EXPECT_TRUE(View->SelectionMask()->IsPointInside(19, 9));
    EXPECT_FALSE(View->SelectionMask()->IsPointInside(20, 9));
    EXPECT_EQ(View->GetSelectionLeft(), 10);
    EXPECT_EQ(View->GetSelectionRight(), 19);
    // Dragged 100 pixels wide at aspect 0.5: 50 high (right and bottom are stored exclusive).
    View->SetSelectionAspect(0.5);
    View->SelectRect(0, 0, 100 - 1, 1, false);
    View->SelectRect(0, 0, 60, 1, false);
    p = View->GetSelectionPoints();
    EXPECT_EQ(p[2].x - p[0].x - 1, 60);
    EXPECT_EQ(p[2].y - p[0].y - 1, 30);
    View->Deselect();
    EXPECT_FALSE(View->SelectionPresent());
    EXPECT_TRUE(View->SelectionMask()->IsEmpty());
}

TEST_F(ViewTest, SelectionStreamRoundTripAndNarrowerPictures) {
    Setup(200, 200, 100, 80);
    View->SelectionBase = pxsbBitmap;
    View->SelectRect(60, 5, 89, 9, false);
    TMemoryStream saved;
    View->SaveSelectionToStream(&saved);
    View->Deselect();
    saved.SetPosition(0);
    ASSERT_TRUE(View->LoadSelectionFrom(saved));
    TMemoryStream again;
    View->SaveSelectionToStream(&again);
    ASSERT_EQ(again.Size(), saved.Size());
    EXPECT_EQ(std::memcmp(again.Memory(), saved.Memory(), size_t(saved.Size())), 0) << "byte for byte";

    // Into a narrower picture: moved so that its mask ends at the last column, then cut.
    View->GetImageBitmap()->Allocate(50, 80, px24RGB);
    View->Update();
    saved.SetPosition(0);
    ASSERT_TRUE(View->LoadSelectionFrom(saved));
    EXPECT_EQ(View->SelectionMask()->Width, 50);
    EXPECT_EQ(View->GetSelectionRight(), 49);
    EXPECT_EQ(View->GetSelectionLeft(), 20);

    EXPECT_TRUE(View->PopSelection() == false) << "an empty stack";
    View->PushSelection();
    View->Deselect();
    EXPECT_TRUE(View->PopSelection());
    EXPECT_TRUE(View->SelectionPresent());
}

TEST_F(ViewTest, BrokenSelectionStreamsLeaveTheSelectionAsItWas) {
    Setup(200, 200, 100, 80);
    View->SelectionBase = pxsbBitmap;
    View->SelectRect(10, 10, 29, 19, false);
    TMemoryStream good;
    View->SaveSelectionToStream(&good);
    const auto *bytes = static_cast<const uint8_t *>(good.Memory());
    const std::vector<uint8_t> original(bytes, bytes + good.Size());
    auto patched = [&](size_t At, int32_t V) {
        std::vector<uint8_t> b = original;
        std::memcpy(b.data() + At, &V, 4);
        return b;
    };
    const size_t bpp = 12 + 4 * 8 + 16 + 1;
    struct {
        const char *What;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"cut in the points", std::vector<uint8_t>(original.begin(), original.begin() + 20)},
        {"cut in the rows", std::vector<uint8_t>(original.begin(), original.end() - 1)},
        {"negative point count", patched(8, -1)},
        {"lying point count", patched(8, 100000000)},
        {"negative width", patched(0, -5)},
        {"huge size", patched(4, 1 << 30)},
        {"depth 3", patched(bpp, 3)},
        {"box outside the mask", patched(bpp + 4 + 8, 5000)},
    };
    View->SelectRect(40, 40, 49, 49, false);
    for (auto &c : cases) {
        TMemoryStream s;
        s.WriteBuffer(c.Bytes.data(), int64_t(c.Bytes.size()));
        s.SetPosition(0);
        EXPECT_FALSE(View->LoadSelectionFrom(s)) << c.What;
        EXPECT_EQ(View->GetSelectionLeft(), 40) << c.What;
        EXPECT_EQ(View->GetSelectionPointCount(), 4) << c.What;
        EXPECT_TRUE(View->SelectionMask()->IsPointInside(45, 45)) << c.What;
    }
}

TEST_F(ViewTest, DraggingARectangleSelectsAndAClickDeselects) {
    Setup(200, 200, 100, 80);
    View->SetMouseInteract(TPxMouseInteract{miSelect});
    int changes = 0;
    View->OnSelectionChange = [&](TObject *) { ++changes; };
    auto at = [&](int X, int Y) { return THeadlessDisplay::ClientToScreenPoint(View->Handle(), {X, Y}); };
    // The picture sits at (50, 60): client (60, 70) is bitmap (10, 10).
    Display.Drag(at(60, 70), at(80, 90));
    Display.ProcessMessages();
    ASSERT_TRUE(View->SelectionPresent());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(View->GetSelectionLeft(), 10);
    EXPECT_EQ(View->GetSelectionTop(), 10);
    EXPECT_EQ(View->GetSelectionRight(), 30);
    EXPECT_TRUE(View->SelectionMask()->IsPointInside(20, 20));
    EXPECT_FALSE(View->SelectionMask()->IsPointInside(35, 35));
    // Marked outside: every other unselected pixel turns grey 97.
    View->SetSelectionOptions(View->SelectionOptions() + TPxSelectionOptions{pxsoMarkOuter});
    int grey = 0;
    for (int x = 50; x < 58; ++x)
        grey += Rendered(x, 60) == 0x616161u;
    EXPECT_EQ(grey, 4);
    EXPECT_EQ(Rendered(70, 80), 0x808080u) << "selected pixels stay";
    // A click outside the selection drops it (one inside would start moving it).
    Display.Click(at(120, 120));
    Display.ProcessMessages();
    EXPECT_FALSE(View->SelectionPresent());
    EXPECT_EQ(changes, 2);
}

TEST_F(ViewTest, NavigatorShowsTheVisiblePartAndDraggingItScrolls) {
    Setup(100, 100, 400, 400);
    auto *nav = new TPxImageView(Form);
    nav->SetSingleBorder(false);
    nav->SetScrollBars(ssNone);
    nav->SetParent(Form);
    nav->SetBounds(300, 0, 100, 100);
    View->SetNavigator(nav);
    EXPECT_EQ(nav->GetImageBitmap(), View->GetImageBitmap()) << "the navigator shows the same picture";
    EXPECT_EQ(nav->Zoom(), 25);
    EXPECT_EQ(nav->GetSelectionLeft(), 0);
    EXPECT_EQ(nav->GetSelectionRight(), 100) << "up to the first column past the visible part";

    // Scrolling the view moves the navigator's rectangle.
    View->SetViewXY(200, 120);
    EXPECT_EQ(nav->GetSelectionLeft(), 200);
    EXPECT_EQ(nav->GetSelectionTop(), 120);

    // Dragging the rectangle in the navigator (4 bitmap pixels per client pixel) scrolls the view.
    auto at = [&](int X, int Y) { return THeadlessDisplay::ClientToScreenPoint(nav->Handle(), {X, Y}); };
    Display.Drag(at(60, 40), at(40, 30));
    Display.ProcessMessages();
    EXPECT_EQ(View->ViewX(), 120);
    EXPECT_EQ(View->ViewY(), 80);

    // A click elsewhere in the navigator puts the fixed rectangle there, centred on the point (12
    // client pixels each way at a quarter zoom), and the view follows; by an edge it slides back inside.
    Display.Click(at(75, 75));
    Display.ProcessMessages();
    EXPECT_EQ(nav->GetSelectionLeft(), 252);
    EXPECT_EQ(nav->GetSelectionRight(), 344) << "the last column, 93 in all";
    EXPECT_EQ(View->ViewX(), 252);
    EXPECT_EQ(View->ViewY(), 252);
    Display.Click(at(98, 10));
    Display.ProcessMessages();
    EXPECT_EQ(nav->GetSelectionRight(), 399) << "moved back into the picture";
    EXPECT_EQ(nav->GetSelectionRight() - nav->GetSelectionLeft(), 92) << "keeping its size";
    EXPECT_EQ(nav->GetSelectionTop(), 0);
    EXPECT_EQ(View->ViewX(), 300);
    EXPECT_EQ(View->ViewY(), 0);

    delete nav;
    EXPECT_EQ(View->Navigator(), nullptr);
    View->SetViewXY(0, 0);
}

TEST_F(ViewTest, SnapshotOfAZoomedSelection) {
    View->SetBackground(clWhite);
    View->SetBackgroundStyle(pxbsChessboard);
    Setup(240, 180, 48, 36, 0x3070C0);
    TPxBitmap *b = View->GetImageBitmap();
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 48; ++x)
            static_cast<TRGB *>(b->ScanLine(y))[x] = MakeRGB(uint8_t(x * 5), uint8_t(y * 7), 160);
    View->SetZoom(400);
    View->SelectionBase = pxsbBitmap;
    View->SelectRect(10, 8, 30, 20, false);
    View->SetViewXY(0, 0);
    // The outline waits two ticks of the ants timer after a zoom or a scroll.
    Display.AdvanceTime(700);
    Display.ProcessMessages();
    TSurface s = Display.Snapshot(View->Handle());
    // The outline runs along the selection's left edge (column 10 at 400 %): black and white dashes.
    int dark = 0, light = 0;
    const int x = View->BitmapToScreenX(10);
    for (int y = View->BitmapToScreenY(9); y < View->BitmapToScreenY(19); ++y) {
        TColorRef c = PixelToRGB(s.Pixel(x, y));
        dark += c == RGB(0, 0, 0);
        light += c == RGB(255, 255, 255);
    }
    EXPECT_GT(dark, 4);
    EXPECT_GT(light, 4);
    Display.SaveSnapshot(View->Handle(), TEST_BINARY_DIR "/image_view_400_selection.png");
}

TEST_F(ViewTest, GripsAndHoverCursors) {
    Setup(200, 200, 100, 80);
    View->SelectionBase = pxsbBitmap;
    View->SetMouseInteract(TPxMouseInteract{miSelect});
    View->SelectRect(10, 10, 29, 39, false);
    // The picture sits at (50, 60): the rectangle's client corners are (60, 70) and (80, 100).
    struct {
        int X, Y;
        TPxGrip Grip;
        int Cursor;
    } cases[] = {
        {60, 70, pxTopLeft, pxcGripDiagonal1},
        {84, 66, pxTopRight, pxcGripDiagonal2},
        {80, 100, pxBottomRight, pxcGripDiagonal1},
        {56, 104, pxBottomLeft, pxcGripDiagonal2},
        {61, 85, pxLeftSide, pxcGripHorizontal},
        {79, 85, pxRightSide, pxcGripHorizontal},
        {70, 71, pxTopSide, pxcGripVertical},
        {70, 101, pxBottomSide, pxcGripVertical},
        {70, 86, pxNoGrip, pxcMove},
        {120, 120, pxNoGrip, pxcDefault},
    };
    std::vector<TPxGrip> reported;
    View->OnMouseInResizingGrip = [&](TObject *, TPxGrip G) { reported.push_back(G); };
    for (auto c : cases) {
        EXPECT_EQ(View->GripHitTest(c.X, c.Y, {}), c.Grip) << c.X << "," << c.Y;
        Display.MouseMove(THeadlessDisplay::ClientToScreenPoint(View->Handle(), {c.X, c.Y}));
        Display.ProcessMessages();
        EXPECT_EQ(View->CurrentCursor(), c.Cursor) << c.X << "," << c.Y;
    }
    EXPECT_EQ(reported.size(), std::size(cases));
    EXPECT_EQ(View->GripHitTest(60, 70, TShiftState{ssShift}), pxNoGrip) << "Shift adds a selection instead";
}

TEST_F(ViewTest, DraggingGripsResizesAndFlipsTheRectangle) {
    Setup(200, 200, 100, 80);
    View->SelectionBase = pxsbBitmap;
    View->SetMouseInteract(TPxMouseInteract{miSelect});
    View->SelectRect(10, 10, 29, 39, false);
    auto at = [&](int X, int Y) { return THeadlessDisplay::ClientToScreenPoint(View->Handle(), {X, Y}); };
    // Bottom-right corner (80, 100) dragged to (90, 110): the last column and row are 40 and 50.
    Display.Drag(at(80, 100), at(90, 110));
    Display.ProcessMessages();
    EXPECT_EQ(View->GetSelectionLeft(), 10);
    EXPECT_EQ(View->GetSelectionRight(), 40);
    EXPECT_EQ(View->GetSelectionBottom(), 50);
    EXPECT_TRUE(View->SelectionMask()->IsPointInside(40, 50));
    // The left side dragged past the right one: the old right edge becomes the left one and the
    // grip, now the right side, takes the column under the mouse.
    Display.Drag(at(60, 85), at(100, 85));
    Display.ProcessMessages();
    EXPECT_EQ(View->GetSelectionLeft(), 41);
    EXPECT_EQ(View->GetSelectionRight(), 50);
    EXPECT_TRUE(IsRectangle(View->MainSelection().Points));
}

TEST_F(ViewTest, PolygonLassoEllipseAndMagicWandGestures) {
    Setup(300, 300, 200, 200);
    // The 200 x 200 picture sits at (50, 50): client = bitmap + 50.
    auto at = [&](int X, int Y) { return THeadlessDisplay::ClientToScreenPoint(View->Handle(), {X + 50, Y + 50}); };
    int changes = 0;
    View->OnSelectionChange = [&](TObject *) { ++changes; };

    // Polygon: three clicks and a double click on the fourth corner.
    View->SetMouseInteract(TPxMouseInteract{miSelectPolygon});
    for (TPoint p : {TPoint{10, 10}, TPoint{60, 10}, TPoint{60, 40}})
        Display.Click(at(p.x, p.y));
    Display.DoubleClick(at(10, 40));
    Display.ProcessMessages();
    EXPECT_EQ(View->GetSelectionPointCount(), 4);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(View->SelectionMask()->IsPointInside(30, 25));
    EXPECT_FALSE(View->SelectionMask()->IsPointInside(70, 25));

    // Lasso: every point of the drag.
    View->SetMouseInteract(TPxMouseInteract{miSelectLasso});
    Display.MouseDown(at(100, 100));
    for (TPoint p : {TPoint{150, 100}, TPoint{150, 150}, TPoint{100, 150}})
        Display.MouseMove(at(p.x, p.y));
    Display.MouseUp(at(100, 150));
    Display.ProcessMessages();
    EXPECT_GE(View->GetSelectionPointCount(), 4);
    EXPECT_TRUE(View->SelectionMask()->IsPointInside(120, 120));
    EXPECT_FALSE(View->SelectionMask()->IsPointInside(30, 25)) << "a new lasso replaces the polygon";

    // A lasso held past the picture's edge scrolls the view and reaches the far side.
    Setup(200, 200, 300, 200);
    auto client = [&](int X, int Y) { return THeadlessDisplay::ClientToScreenPoint(View->Handle(), {X, Y}); };
    Display.MouseDown(client(150, 50));
    Display.MouseMove(client(220, 50));
    Display.MouseMove(client(150, 150));
    Display.MouseUp(client(150, 150));
    Display.ProcessMessages();
    EXPECT_EQ(View->ViewX(), 100);
    EXPECT_EQ(View->GetSelectionRight(), 299);
    View->SetViewXY(0, 0);
    Setup(300, 300, 200, 200);

    // Ellipses: at least 50 points, else Trunc(min radius x 2 pi). A press inside a selection would
    // move it, so each starts from none.
    View->SetMouseInteract(TPxMouseInteract{miSelectCircle});
    for (auto [dx, dy, points] : {std::tuple{3, 5, 50}, {90, 40, 251}}) {
        View->Deselect();
        Display.Drag(at(100, 100), at(100 + dx, 100 + dy));
        Display.ProcessMessages();
        EXPECT_EQ(View->GetSelectionPointCount(), points) << dx << " x " << dy;
    }
    EXPECT_TRUE(View->SelectionMask()->IsPointInside(180, 100));
    EXPECT_FALSE(View->SelectionMask()->IsPointInside(195, 140));

    // Magic wand on a block of another colour; a seed on the picture's far edge does nothing.
    TPxBitmap *b = View->GetImageBitmap();
    b->FillRect(20, 30, 59, 49, Fill(0xFF0000));
    View->SelectionBase = pxsbBitmap;
    View->Deselect();
    View->MagicWand(200, 10, false);
    EXPECT_FALSE(View->SelectionPresent());
    for (int mode : {0, 1, 2}) {
        View->MagicWandMode = mode;
        View->MagicWand(25, 35, false);
        ASSERT_TRUE(View->SelectionPresent()) << mode;
        EXPECT_EQ(View->GetSelectionLeft(), 20) << mode;
        EXPECT_EQ(View->GetSelectionRight(), 59) << mode;
        EXPECT_EQ(View->GetSelectionBottom(), 49) << mode;
    }
}

TEST_F(ViewTest, DrawnRectanglesAddWithShiftAndAreSquaresWhenConstrained) {
    Setup(100, 100, 100, 100);
    View->SetMouseInteract(TPxMouseInteract{miSelect});
    auto at = [&](int X, int Y) { return THeadlessDisplay::ClientToScreenPoint(View->Handle(), {X, Y}); };
    Display.Drag(at(10, 10), at(30, 20));
    Display.ProcessMessages();
    // With Shift held a second rectangle joins the first; the moves in between leave only the last shape.
    Display.KeyDown(VK_SHIFT);
    Display.MouseDown(at(60, 60));
    Display.MouseMove(at(75, 95));
    Display.MouseMove(at(80, 70));
    Display.MouseUp(at(80, 70));
    Display.KeyUp(VK_SHIFT);
    Display.ProcessMessages();
    EXPECT_EQ(View->GetSelectionPointCount(), 9) << "two rectangles and their separator";
    EXPECT_TRUE(View->SelectionMask()->IsPointInside(20, 15)) << "the first stays selected";
    EXPECT_TRUE(View->SelectionMask()->IsPointInside(75, 65));
    EXPECT_FALSE(View->SelectionMask()->IsPointInside(65, 85)) << "the shape of a passing move is gone";

    // Without Shift a rectangle (begun off the selection) replaces it; ConstrainShapes draws a square.
    View->ConstrainShapes = true;
    Display.Drag(at(5, 40), at(35, 50));
    Display.ProcessMessages();
    EXPECT_EQ(View->GetSelectionPointCount(), 4);
    EXPECT_EQ(View->GetSelectionRight() - View->GetSelectionLeft(), 30) << "31 columns";
    EXPECT_EQ(View->GetSelectionBottom() - View->GetSelectionTop(), 30) << "as many rows";

    // The pointer over the selected pixels is announced; elsewhere it is not.
    int inside = 0;
    View->OnMouseInSel = [&](TObject *) { ++inside; };
    Display.MouseMove(at(20, 55));
    EXPECT_EQ(inside, 1);
    Display.MouseMove(at(50, 55));
    EXPECT_EQ(inside, 1);

    // Held beyond the edge, the view scrolls and the rectangle grows to the picture's far side.
    View->ConstrainShapes = false;
    View->OnMouseInSel = nullptr;
    Setup(100, 100, 400, 100);
    Display.MouseDown(at(50, 20));
    Display.MouseMove(at(130, 60));
    Display.MouseUp(at(130, 60));
    Display.ProcessMessages();
    EXPECT_EQ(View->ViewX(), 300);
    EXPECT_EQ(View->GetSelectionLeft(), 50);
    EXPECT_EQ(View->GetSelectionRight(), 399);
    EXPECT_EQ(View->GetSelectionTop(), 20);
    EXPECT_EQ(View->GetSelectionBottom(), 60);
}

TEST_F(ViewTest, InFixedSizeModeAClickPlacesTheEllipseAtOnce) {
    Setup(300, 300, 300, 300);
    View->SetMouseInteract(TPxMouseInteract{miSelectCircle});
    View->SetSelectionAspect(0);
    Display.Click(THeadlessDisplay::ClientToScreenPoint(View->Handle(), {150, 120}));
    Display.ProcessMessages();
    ASSERT_TRUE(View->SelectionPresent()) << "the click keeps what it placed";
    // The fixed box is 100 x 100 pixels: radii of 50 around the point.
    EXPECT_NEAR(View->GetSelectionLeft(), 100, 1);
    EXPECT_NEAR(View->GetSelectionRight(), 200, 1);
    EXPECT_NEAR(View->GetSelectionTop(), 70, 1);
    EXPECT_NEAR(View->GetSelectionBottom(), 170, 1);

    // A free ellipse held past the edge scrolls the view (20 pixels here); the centre stays on its
    // picture point, so the radius grows by what was scrolled.
    View->SetSelectionAspect(-1);
    Setup(100, 100, 120, 100);
    auto at = [&](int X, int Y) { return THeadlessDisplay::ClientToScreenPoint(View->Handle(), {X, Y}); };
    Display.MouseDown(at(80, 50));
    Display.MouseMove(at(105, 70));
    Display.MouseUp(at(105, 70));
    Display.ProcessMessages();
    EXPECT_EQ(View->ViewX(), 20);
    EXPECT_NEAR(View->GetSelectionLeft(), 80 - 45, 1);
    EXPECT_NEAR(View->GetSelectionTop(), 50 - 20, 1);
}
