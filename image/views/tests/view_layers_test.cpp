// Layers drawn at their own place and size, the magnifier lens, moving and resizing layers with the
// mouse, the polygon's rubber band and the aspect-keeping selection grips.
#include "view_fixture.h"

#include "image/core/proc/image_proc.h"
#include "image/formats/image_io.h"
#include "platform/system/clipboard_formats.h"

namespace {
// Adds a 20 x 10 layer of one colour (0xRRGGBB); its index.
int AddPatch(TPxImageView *View, uint32_t Colour) {
    TPxBitmap b;
    b.Allocate(20, 10, px24RGB);
    b.Fill(double(RGB(uint8_t(Colour >> 16), uint8_t(Colour >> 8), uint8_t(Colour))));
    return View->AddLayer(b);
}
} // namespace

TEST_F(ViewTest, LayersKeepTheirOwnPlaceAndSize) {
    View->SetBackground(clRed);
    Setup(200, 200, 100, 80, 0x00FF00);
    View->LayersSameSize = false;
    ASSERT_EQ(AddPatch(View, 0x0000FF), 1);
    TPxLayer *layer = View->GetLayer(1);
    layer->PosX = 30;
    layer->PosY = 20;
    layer->Width = 40; // stretched twice as wide and high
    layer->Height = 20;
    View->Update();
    EXPECT_EQ(layer->Bitmap->Width(), 20) << "no common size is forced";
    EXPECT_EQ(View->GetImageBitmap()->Width(), 100);
    const int ox = View->OffsetX(), oy = View->OffsetY();
    ASSERT_EQ(ox, 50);
    struct {
        int X, Y;
        uint32_t Colour;
    } probes[] = {{30, 20, 0x0000FF}, {69, 39, 0x0000FF}, {70, 20, 0x00FF00},
                  {29, 20, 0x00FF00}, {30, 40, 0x00FF00}, {5, 5, 0x00FF00}};
    for (auto p : probes)
        EXPECT_EQ(Rendered(ox + p.X, oy + p.Y), p.Colour) << p.X << ", " << p.Y;
    EXPECT_EQ(layer->ClientRect, TRect(ox + 30, oy + 20, ox + 70, oy + 40));
    EXPECT_EQ(View->LayerAt(ox + 35, oy + 25), 1);
    EXPECT_EQ(View->LayerAt(ox + 5, oy + 5), 0);
    EXPECT_EQ(View->LayerAt(2, 2), -1);

    // Past the picture's left edge: drawn over the margin, unless the layer is cropped.
    layer->PosX = -10;
    EXPECT_EQ(Rendered(ox - 5, oy + 25), 0x0000FFu);
    layer->Cropped = true;
    EXPECT_EQ(Rendered(ox - 5, oy + 25), 0xFF0000u);
    EXPECT_EQ(Rendered(ox + 5, oy + 25), 0x0000FFu);
    // Half transparent over green.
    layer->Transparency = 128;
    const uint32_t mixed = Rendered(ox + 5, oy + 25);
    EXPECT_NEAR(int(mixed & 0xFF), 128, 2);
    EXPECT_NEAR(int((mixed >> 8) & 0xFF), 127, 2);
}

TEST_F(ViewTest, MagnifierEnlargesWhatLiesBeneath) {
    Setup(200, 200, 100, 80, 0x000000);
    // A white line two columns wide at 50 and 51.
    View->GetImageBitmap()->FillRect(50, 0, 51, 79, Fill(0xFFFFFF));
    View->LayersSameSize = false;
    AddPatch(View, 0x00FF00);
    TPxLayer *layer = View->GetLayer(1);
    layer->PosX = 40;
    layer->PosY = 30;
    layer->Width = layer->Height = 20;
    layer->Magnify = true;
    View->Update();
    const int ox = View->OffsetX(), oy = View->OffsetY();
    // The lens shows the 10 x 10 around its centre (50, 40) at twice the size: the line is four wide.
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(Rendered(ox + 40 + x, oy + 35), x >= 10 && x <= 13 ? 0xFFFFFFu : 0u) << x;
    EXPECT_EQ(layer->Bitmap->Width(), 20);
    EXPECT_EQ(Rendered(ox + 53, oy + 10), 0u) << "outside the lens the line is two wide";

    // The round lens leaves its corners clear.
    layer->MagnifyStyle = 1;
    View->Update();
    Rendered(0, 0);
    EXPECT_EQ(layer->Bitmap->GetAlpha(0, 0), 0);
    EXPECT_EQ(layer->Bitmap->GetAlpha(10, 10), 255);
}

TEST_F(ViewTest, LayersMoveAndResizeWithTheMouse) {
    Setup(200, 200, 100, 80, 0x808080);
    View->LayersSameSize = false;
    AddPatch(View, 0x0000FF);
    TPxLayer *layer = View->GetLayer(1);
    layer->PosX = 30;
    layer->PosY = 20;
    View->Update();
    Rendered(0, 0);
    std::vector<TPxLayerEvent> events;
    View->OnLayerNotify = [&](TObject *, int L, TPxLayerEvent E) {
        if (L == 1)
            events.push_back(E);
    };
    const int ox = View->OffsetX(), oy = View->OffsetY();
    auto at = [&](int X, int Y) { return THeadlessDisplay::ClientToScreenPoint(View->Handle(), {ox + X, oy + Y}); };

    // A press on the layer makes it current and a drag moves it.
    View->SetMouseInteract(TPxMouseInteract{miMoveLayers});
    Display.Drag(at(35, 25), at(45, 30));
    Display.ProcessMessages();
    EXPECT_EQ(View->CurrentLayerIndex(), 1);
    EXPECT_EQ(layer->PosX, 40);
    EXPECT_EQ(layer->PosY, 25);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), pxlSelected);
    EXPECT_EQ(events.back(), pxlMoved);

    // Grips sit on the corners and the middles of the sides.
    View->SetMouseInteract(TPxMouseInteract{miResizeLayers});
    Rendered(0, 0);
    struct {
        int X, Y;
        TPxGrip Grip;
    } grips[] = {{40, 25, pxTopLeft}, {60, 35, pxBottomRight}, {40, 30, pxLeftSide},
                 {50, 25, pxTopSide}, {63, 38, pxBottomRight}, {50, 30, pxNoGrip}};
    for (auto g : grips)
        EXPECT_EQ(View->LayerGripAt(ox + g.X, oy + g.Y), g.Grip) << g.X << ", " << g.Y;
    Display.ProcessMessages();
    Display.SaveSnapshot(View->Handle(), TEST_BINARY_DIR "/view_layer_grips.png");
    // A white grip square with a black edge over the corner.
    EXPECT_EQ(Rendered(ox + 61, oy + 36), 0xFFFFFFu);
    EXPECT_EQ(Rendered(ox + 63, oy + 38), 0u);
    // The bottom-right grip puts the corner under the mouse; the top-left one moves the origin.
    Display.Drag(at(60, 35), at(80, 45));
    Display.ProcessMessages();
    EXPECT_EQ(layer->Width, 40);
    EXPECT_EQ(layer->Height, 20);
    EXPECT_EQ(events.back(), pxlResized);
    Display.Drag(at(40, 25), at(30, 20));
    Display.ProcessMessages();
    EXPECT_EQ(layer->PosX, 30);
    EXPECT_EQ(layer->PosY, 20);
    EXPECT_EQ(layer->Width, 50);
    EXPECT_EQ(layer->Height, 25);
    // Keeping the picture's proportions (2 : 1), the right side drags the height along.
    View->ConstrainShapes = true;
    Rendered(0, 0);
    Display.Drag(at(80, 32), at(90, 32));
    Display.ProcessMessages();
    EXPECT_EQ(layer->Width, 60);
    EXPECT_EQ(layer->Height, 30);
    // Layer 0 is locked: no grips, no moves.
    View->SetCurrentLayer(0);
    EXPECT_EQ(View->LayerGripAt(View->GetLayer(0)->ClientRect.Left, View->GetLayer(0)->ClientRect.Top), pxNoGrip);
}

TEST_F(ViewTest, SelectionGripsKeepTheProportionsWhenConstrained) {
    Setup(300, 300, 200, 200);
    View->SelectionBase = pxsbBitmap;
    View->SetMouseInteract(TPxMouseInteract{miSelect});
    View->ConstrainShapes = true;
    View->SelectRect(10, 10, 109, 59, false); // 100 x 50
    auto at = [&](int X, int Y) { return THeadlessDisplay::ClientToScreenPoint(View->Handle(), {X + 50, Y + 50}); };
    // The right side dragged 40 further: the box grows to about 140 x 70, keeping 2 : 1.
    Display.Drag(at(110, 35), at(150, 35));
    Display.ProcessMessages();
    const int w = View->GetSelectionRight() - View->GetSelectionLeft() + 1;
    const int h = View->GetSelectionBottom() - View->GetSelectionTop() + 1;
    EXPECT_EQ(View->GetSelectionLeft(), 10);
    EXPECT_EQ(View->GetSelectionTop(), 10);
    EXPECT_NEAR(w, 141, 1);
    EXPECT_NEAR(double(w) / h, 2.0, 0.05);
    // Dragged past the picture's bottom, it is pulled back inside with the same proportions.
    Display.Drag(at(150, 80), at(150, 260));
    Display.ProcessMessages();
    EXPECT_LE(View->GetSelectionBottom(), 200);
    const int w2 = View->GetSelectionRight() - View->GetSelectionLeft() + 1;
    const int h2 = View->GetSelectionBottom() - View->GetSelectionTop() + 1;
    EXPECT_NEAR(double(w2) / h2, 2.0, 0.05);
}

TEST_F(ViewTest, PolygonRubberBandFollowsTheMouse) {
    Setup(300, 300, 200, 200, 0x202020);
    auto client = [](int X, int Y) { return TPoint{X + 50, Y + 50}; };
    auto at = [&](int X, int Y) { return THeadlessDisplay::ClientToScreenPoint(View->Handle(), client(X, Y)); };
    View->SetMouseInteract(TPxMouseInteract{miSelectPolygon});
    Display.Click(at(10, 10));
    Display.Click(at(60, 10));
    EXPECT_EQ(Rendered(50 + 60, 50 + 60), 0x202020u) << "no band before the mouse moves";
    Display.MouseMove(at(60, 110));
    Display.ProcessMessages();
    // An inverted line from the last point (60, 10) down to the mouse.
    EXPECT_EQ(Rendered(50 + 60, 50 + 60), 0xDFDFDFu);
    EXPECT_EQ(Rendered(50 + 70, 50 + 60), 0x202020u);
    // Constrained, a nearly level move snaps to the horizontal through the last point.
    View->ConstrainShapes = true;
    Display.MouseMove(at(160, 14));
    Display.ProcessMessages();
    EXPECT_EQ(Rendered(50 + 110, 50 + 10), 0xDFDFDFu);
    EXPECT_EQ(Rendered(50 + 60, 50 + 60), 0x202020u) << "the old band is gone";
    Display.DoubleClick(at(160, 10));
    Display.ProcessMessages();
    EXPECT_EQ(Rendered(50 + 110, 50 + 12), 0x202020u) << "closing the polygon ends the band";
}

TEST(VectorClipboard, FormatIsRegisteredAtStart) {
    EXPECT_GE(CF_PXVECT, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormat("PXIMAGE VECT"), CF_PXVECT);
}

TEST_F(ViewTest, ProgressReachesTheIOAndProcessingComponents) {
    Setup(100, 100, 300, 200);
    std::vector<int> first, second;
    // Set before the components exist: they take it when made.
    View->SetOnProgress([&](TObject *, int Percent) { first.push_back(Percent); });
    View->GetProc()->ConvertToGray();
    EXPECT_FALSE(first.empty()) << "processing reports through the view's handler";
    const size_t afterProc = first.size();
    View->GetIO()->LoadFromFile(TEST_DATA_DIR "/alpha.png");
    ASSERT_FALSE(View->GetIO()->Aborting);
    EXPECT_GT(first.size(), afterProc) << "loading reports through the view's handler";
    // Set while they exist: both follow.
    View->SetOnProgress([&](TObject *, int Percent) { second.push_back(Percent); });
    first.clear();
    View->GetIO()->LoadFromFile(TEST_DATA_DIR "/photo.jpg");
    View->GetProc()->ConvertToGray();
    EXPECT_TRUE(first.empty());
    EXPECT_FALSE(second.empty());
}
