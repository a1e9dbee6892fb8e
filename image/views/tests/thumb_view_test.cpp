// The thumbnail view's item list, layout and scrolling, and the multi-image component filling it.
#include "thumb_fixture.h"

#include "image/core/proc/image_proc.h"
#include "image/formats/multi_image.h"

TEST_F(ThumbTest, LayoutOfTheControlForGridWidthsAndModes) {
    struct {
        int GridWidth, ClientWidth, Count;
        TPxMDisplayMode Mode;
        TPoint Last;
        int Row, Column;
        TSize Extent;
    } cases[] = {
        {0, 300, 5, mdGrid, {420, 4}, 0, 4, {524, 108}},
        {-1, 300, 5, mdGrid, {4, 212}, 2, 0, {212, 316}},
        {3, 600, 7, mdGrid, {4, 212}, 2, 0, {316, 316}},
        {-1, 300, 4, mdSingle, {0, 0}, 0, 0, {104, 104}},
    };
    for (auto c : cases) {
        View->Clear();
        View->SetGridWidth(c.GridWidth);
        View->SetDisplayMode(c.Mode);
        Fill(c.ClientWidth, 200, c.Count);
        const int last = c.Count - 1;
        EXPECT_EQ(View->GetImagePosition(last).x, c.Last.x) << c.GridWidth;
        EXPECT_EQ(View->GetImagePosition(last).y, c.Last.y) << c.GridWidth;
        EXPECT_EQ(View->GetImageRow(last), c.Row);
        EXPECT_EQ(View->GetImageColumn(last), c.Column);
        EXPECT_EQ(View->Extent().cx, c.Extent.cx);
        EXPECT_EQ(View->Extent().cy, c.Extent.cy);
    }
}

TEST_F(ThumbTest, ResizingTheClientReflowsTheColumns) {
    View->SetGridWidth(-1);
    Fill(300, 400, 6);
    EXPECT_EQ(View->GetImageColumn(2), 0);
    View->SetBounds(0, 0, 420, 400);
    Display.ProcessMessages();
    EXPECT_EQ(View->GetImageColumn(2), 2);
    EXPECT_EQ(View->GetImageRow(4), 1);
}

TEST_F(ThumbTest, HitTestUsesTheCellAndItsBottomEdge) {
    View->SetGridWidth(-1);
    Fill(300, 200, 5);
    // Cells of the second row start at top 108; item 3 at left 108.
    EXPECT_EQ(View->ImageAtPos(108, 108), 3);
    EXPECT_EQ(View->ImageAtPos(207, 207), 3);
    EXPECT_EQ(View->ImageAtPos(150, 208), -1) << "208 already counts as the next row's border";
    EXPECT_EQ(View->ImageAtPos(208, 150), -1) << "one pixel right of the cell does not";
    EXPECT_EQ(View->ImageAtPos(212, 212), -1) << "past the last item";
    EXPECT_EQ(View->ImageAtPos(2, 2), -1) << "in the border";
    View->SetViewY(50);
    EXPECT_EQ(View->ImageAtPos(108, 58), 3) << "hit test follows the origin";
}

TEST_F(ThumbTest, InsertAndDeleteKeepTheSelectedPicture) {
    Fill(600, 200, 4);
    View->SetSelectedImage(2);
    const uint64_t id = View->GetImageId(2);
    View->InsertImage(0);
    EXPECT_EQ(View->SelectedImage(), 3);
    EXPECT_EQ(View->GetImageId(3), id);
    View->DeleteImage(1);
    EXPECT_EQ(View->SelectedImage(), 2) << "deleting before the selection keeps the same picture";
    EXPECT_EQ(View->GetImageId(2), id);
    View->DeleteImage(3);
    EXPECT_EQ(View->GetImageId(View->SelectedImage()), id) << "deleting after it changes nothing";
    // Deleting the selected last item selects the new last one.
    View->DeleteImage(2);
    EXPECT_EQ(View->GetImageCount(), 2);
    EXPECT_EQ(View->SelectedImage(), 1);
    EXPECT_EQ(View->IndexOfId(id), -1);
    // Out of range: nothing happens.
    View->DeleteImage(7);
    View->DeleteImage(-1);
    View->SetImageDelay(9, 100);
    EXPECT_EQ(View->GetImageCount(), 2);
    EXPECT_EQ(View->GetImageDelay(9), 0);
}

TEST_F(ThumbTest, AttachedComponentsReadTheLastChange) {
    Fill(600, 200, 2);
    std::vector<std::pair<int, int>> seen;
    View->AttachComponent(
        [&](TObject *, IPxView *, bool Destroying) {
            if (!Destroying && View->GetLastChangeKind() != icNone)
                seen.push_back({View->GetLastChangeKind(), View->GetLastChangeIndex()});
        },
        nullptr);
    View->InsertImage(1);
    View->DeleteImage(0);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{icInsert, 1}, {icDelete, 0}}));
    EXPECT_EQ(View->GetLastChangeKind(), icNone) << "reset once the components were told";
}

TEST_F(ThumbTest, StoreTypesAndOriginalSizes) {
    View->InsertImage(0);
    View->InsertImage(1);
    TPxBitmap wide;
    wide.Allocate(400, 200, px24RGB);
    View->SetImageBitmap(0, &wide);
    View->StoreType = pxtThumb;
    View->SetImageBitmap(1, &wide);
    EXPECT_EQ(View->GetItemBitmap(0)->Width(), 400);
    EXPECT_EQ(View->GetItemBitmap(1)->Width(), 100);
    EXPECT_EQ(View->GetItemBitmap(1)->Height(), 50);
    EXPECT_EQ(View->GetImageOriginalWidth(1), 400);
    EXPECT_EQ(View->GetImageOriginalHeight(1), 200);
    View->SetImageBitmap(1, nullptr);
    EXPECT_EQ(View->GetItemBitmap(1)->Width(), 100) << "nil leaves the picture";
}

TEST_F(ThumbTest, SizesAndBordersAreClamped) {
    Fill(300, 300, 3);
    View->SetThumbWidth(0);
    View->SetThumbHeight(-5);
    View->SetHorizBorder(-3);
    View->SetGridWidth(-1);
    EXPECT_EQ(View->ThumbWidth(), 1);
    EXPECT_EQ(View->ThumbHeight(), 1);
    EXPECT_EQ(View->HorizBorder(), 0);
    EXPECT_EQ(View->ImageAtPos(0, 0), -1) << "in the vertical border";
    View->DrawTo(&Target); // no division by zero while drawing either
    EXPECT_EQ(Target.Width(), 300);
}

TEST_F(ThumbTest, WheelScrollsByOneCell) {
    View->SetGridWidth(2);
    Fill(220, 200, 10);
    ASSERT_EQ(View->Extent().cy, 5 * 104 + 4);
    View->SetFocus();
    Display.Wheel(Screen(50, 50), -120);
    Display.ProcessMessages();
    EXPECT_EQ(View->ViewY(), 104);
    Display.Wheel(Screen(50, 50), -120);
    Display.Wheel(Screen(50, 50), 120);
    Display.ProcessMessages();
    EXPECT_EQ(View->ViewY(), 104);
    // Clamped to the maximum origin.
    View->SetViewY(100000);
    EXPECT_EQ(View->ViewY(), 524 - 200);
}

TEST_F(ThumbTest, ScrollBarMessages) {
    View->SetGridWidth(2);
    Fill(220, 200, 10); // extent 524 high: the origin runs 0..324
    struct {
        int Code, Position, From, To;
    } cases[] = {
        {SB_LINEDOWN, 0, 0, 104},
        {SB_LINEUP, 0, 104, 0},
        {SB_PAGEDOWN, 0, 10, 210},
        {SB_PAGEUP, 0, 210, 10},
        {SB_BOTTOM, 0, 0, 324},
        {SB_TOP, 0, 300, 0},
        {SB_PAGEDOWN, 0, 300, 324},
        {SB_ENDSCROLL, 0, 50, 50},
        // Thumb positions run 0..65535 over client + maximum - 1 pixels.
        {SB_THUMBPOSITION, 32768, 0, int((200 + 324 - 1) / 65536.0 * 32768)},
    };
    View->SetScrollBars(ssVertical);
    Display.ProcessMessages();
    for (auto c : cases) {
        View->SetViewY(c.From);
        View->Perform(WM_VSCROLL, WPARAM(c.Code | (c.Position << 16)), 0);
        EXPECT_EQ(View->ViewY(), c.To) << "code " << c.Code << " from " << c.From;
    }
    View->VertScrollBarParams.LineStep = 7;
    View->VertScrollBarParams.Tracking = false;
    View->SetViewY(0);
    View->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(View->ViewY(), 7);
    View->Perform(WM_VSCROLL, WPARAM(SB_THUMBTRACK | (30000 << 16)), 0);
    EXPECT_EQ(View->ViewY(), 7) << "tracking off";
}

TEST_F(ThumbTest, MultiImageComponentFillsTheView) {
    View->SetBounds(0, 0, 400, 200);
    TPxImageMIO *mio = View->GetMIO();
    ASSERT_EQ(mio, View->GetMIO());
    mio->LoadFromFile(TEST_DATA_DIR "/photo.jpg");
    mio->LoadFromFile(TEST_DATA_DIR "/photo.gif");
    ASSERT_EQ(View->GetImageCount(), 2);
    EXPECT_EQ(mio->GetParamsCount(), 2) << "one record per item, following the view";
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(View->GetItemBitmap(i), nullptr) << i;
        EXPECT_EQ(View->GetImageOriginalWidth(i), 64);
        EXPECT_EQ(View->GetImageOriginalHeight(i), 48);
    }
    // The picture is drawn in its cell: the red block of its top-left corner.
    View->Style = pxmsFlat;
    View->Update();
    EXPECT_EQ(Rendered(4 + 5, 4 + 12 + 5) & 0xF0F0F0, 0xF00000u);
    // A damaged file gets the placeholder; deleting an item drops its record.
    mio->LoadFromFile(TEST_DATA_DIR "/broken.jpg");
    EXPECT_EQ(View->GetImageCount(), 3);
    ASSERT_NE(View->GetItemBitmap(2), nullptr);
    EXPECT_EQ(View->GetItemBitmap(2)->Width(), View->ThumbWidth());
    View->DeleteImage(0);
    EXPECT_EQ(mio->GetParamsCount(), 2);
}

TEST_F(ThumbTest, ProgressAndProcessingReachTheViewsComponents) {
    View->SetBounds(0, 0, 400, 200);
    std::vector<int> loads, items, fresh;
    View->SetOnProgress([&](TObject *, int Percent) { loads.push_back(Percent); });
    View->OnIOProgress = [&](TObject *, int Percent) { items.push_back(Percent); };
    View->SetThreadPoolSize(0); // pictures by name load on the spot
    View->GetMIO()->LoadFromFile(TEST_DATA_DIR "/anim2.gif");
    EXPECT_FALSE(loads.empty()) << "the multi-image component reports through the view";
    View->InsertImage(2);
    View->SetImageFileName(2, TEST_DATA_DIR "/photo.jpg");
    ASSERT_NE(View->GetItemBitmap(2), nullptr);
    EXPECT_FALSE(items.empty()) << "a picture loaded on the spot reports through OnIOProgress";
    // Processing works on the selected item; a handler set later reaches both components.
    View->SetOnProgress([&](TObject *, int Percent) { fresh.push_back(Percent); });
    View->SetSelectedImage(0);
    TPxImageProc *proc = View->GetProc();
    ASSERT_EQ(proc, View->GetProc());
    proc->ConvertToGray();
    EXPECT_FALSE(fresh.empty());
    const TRGB c = View->GetImageBitmap()->GetPixelRGB(5, 5);
    EXPECT_EQ(c.r, c.g) << "the selected frame turned grey";
    // Original sizes: kept for items with a picture, ignored for the others.
    View->SetImageOriginalWidth(0, 4800);
    View->SetImageOriginalHeight(0, 3200);
    EXPECT_EQ(View->GetImageOriginalWidth(0), 4800);
    EXPECT_EQ(View->GetImageOriginalHeight(0), 3200);
    View->InsertImage(3);
    View->SetImageOriginalWidth(3, 99);
    EXPECT_EQ(View->GetImageOriginalWidth(3), 0);
}
