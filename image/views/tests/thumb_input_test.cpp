// Selection of the thumbnail view by the mouse and the keyboard.
#include "thumb_fixture.h"

namespace {
TShiftState With(TShiftStateEnum S) {
    TShiftState r;
    r.Include(S);
    return r;
}
// The client point in the middle of a cell of a grid with 100-pixel cells and 4-pixel borders.
TPoint CellCentre(int Row, int Column) { return {4 + Column * 104 + 50, 4 + Row * 104 + 50}; }
} // namespace

TEST_F(ThumbTest, ClickSelectsAndFiresTheEvent) {
    View->SetGridWidth(-1);
    Fill(420, 400, 6);
    std::vector<int> fired;
    View->OnImageSelect = [&](TObject *, int I) { fired.push_back(I); };
    const TPoint p = CellCentre(1, 1);
    Click(p.x, p.y);
    EXPECT_EQ(View->SelectedImage(), 5);
    EXPECT_EQ(fired, std::vector<int>{5});
    // A click between cells selects nothing new.
    Click(2, 2);
    EXPECT_EQ(View->SelectedImage(), 5);
    // Without mmiSelect the mouse does not select.
    View->MouseInteract = {};
    Click(CellCentre(0, 0).x, CellCentre(0, 0).y);
    EXPECT_EQ(View->SelectedImage(), 5);
}

TEST_F(ThumbTest, ShiftAndCtrlClicksWithMultiSelect) {
    View->SetGridWidth(4);
    Fill(420, 400, 12);
    View->SetEnableMultiSelect(true);
    Click(CellCentre(0, 1).x, CellCentre(0, 1).y);
    Click(CellCentre(1, 0).x, CellCentre(1, 0).y, With(ssShift));
    EXPECT_EQ(Listed(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(View->SelectedImage(), 4);
    // Ctrl+click on a listed item takes it out and leaves no selected item.
    Click(CellCentre(0, 2).x, CellCentre(0, 2).y, With(ssCtrl));
    EXPECT_EQ(Listed(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(View->SelectedImage(), -1);
    // Ctrl+click on an unlisted one adds it.
    Click(CellCentre(2, 3).x, CellCentre(2, 3).y, With(ssCtrl));
    EXPECT_EQ(Listed(), (std::vector<int>{1, 3, 4, 11}));
    // A plain click starts again.
    Click(CellCentre(0, 0).x, CellCentre(0, 0).y);
    EXPECT_EQ(Listed(), std::vector<int>{0});
}

TEST_F(ThumbTest, ShiftClickSelectsARegionOfRowsAndColumns) {
    View->SetGridWidth(4);
    Fill(420, 400, 12);
    View->SetEnableMultiSelect(true);
    View->MultiSelectionOptions = TPxMultiSelectionOptions{pxmoRegion};
    Click(CellCentre(0, 1).x, CellCentre(0, 1).y);
    Click(CellCentre(2, 3).x, CellCentre(2, 3).y, With(ssShift));
    EXPECT_EQ(Listed(), (std::vector<int>{1, 2, 3, 5, 6, 7, 9, 10, 11}));
    EXPECT_EQ(View->SelectedImage(), 11);
}

TEST_F(ThumbTest, DraggingSelectsTheRangeFromTheDownItem) {
    View->SetGridWidth(4);
    Fill(420, 400, 8);
    View->SetEnableMultiSelect(true);
    const TPoint a = CellCentre(0, 1), b = CellCentre(1, 1);
    Display.Drag(Screen(a.x, a.y), Screen(b.x, b.y));
    Display.ProcessMessages();
    EXPECT_EQ(Listed(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(ThumbTest, SelectOnMouseUp) {
    Fill(420, 200, 3);
    View->MultiSelectionOptions = TPxMultiSelectionOptions{pxmoSelectOnMouseUp};
    const TPoint p = CellCentre(0, 2);
    Display.MouseDown(Screen(p.x, p.y));
    Display.ProcessMessages();
    EXPECT_EQ(View->SelectedImage(), -1);
    Display.MouseUp(Screen(p.x, p.y));
    Display.ProcessMessages();
    EXPECT_EQ(View->SelectedImage(), 2);
}

TEST_F(ThumbTest, MouseScrollDragsTheView) {
    View->SetGridWidth(2);
    Fill(220, 200, 10);
    View->MouseInteract = TPxMMouseInteract{mmiScroll};
    Display.Drag(Screen(100, 150), Screen(100, 50));
    Display.ProcessMessages();
    EXPECT_EQ(View->ViewY(), 100);
    EXPECT_EQ(View->SelectedImage(), -1);
}

TEST_F(ThumbTest, KeysMoveTheSelection) {
    // A 3-column grid of 10 items in a client showing two rows (page = 6 items).
    View->SetGridWidth(3);
    Fill(316, 212, 10);
    struct {
        int From, Key, To;
    } cases[] = {
        {4, VK_LEFT, 3}, {4, VK_RIGHT, 5}, {4, VK_UP, 1},    {4, VK_DOWN, 7},   {8, VK_DOWN, 9},
        {1, VK_UP, 0},   {9, VK_RIGHT, 9}, {0, VK_LEFT, 0},  {5, VK_HOME, 0},   {2, VK_END, 9},
        {1, VK_NEXT, 7}, {7, VK_NEXT, 7},  {7, VK_PRIOR, 1}, {-1, VK_RIGHT, 0}, {-1, VK_DOWN, 2},
    };
    for (auto c : cases) {
        View->Deselect();
        if (c.From >= 0)
            View->SetSelectedImage(c.From);
        View->SetViewXY(0, 0);
        Key(c.Key);
        EXPECT_EQ(View->SelectedImage(), c.To) << c.From << " key " << c.Key;
    }
    // With one row, Up and Down move like Left and Right.
    View->SetGridWidth(0);
    View->SetSelectedImage(4);
    Key(VK_DOWN);
    EXPECT_EQ(View->SelectedImage(), 5);
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(View->SelectedImage(), 3);
    // Without mkiMoveSelected keys do nothing.
    View->KeyInteract = {};
    Key(VK_RIGHT);
    EXPECT_EQ(View->SelectedImage(), 3);
}

TEST_F(ThumbTest, KeysScrollTheSelectedCellIntoViewOnlyWhenNeeded) {
    View->SetGridWidth(3);
    Fill(316, 212, 12);
    View->SetSelectedImage(0);
    Key(VK_DOWN);
    EXPECT_EQ(View->SelectedImage(), 3);
    EXPECT_EQ(View->ViewY(), 0) << "row 1 is fully visible already";
    Key(VK_DOWN);
    EXPECT_EQ(View->SelectedImage(), 6);
    EXPECT_EQ(View->ViewY(), 3 * 104 + 4 - 212) << "row 2 brought in at the bottom";
    Key(VK_END);
    EXPECT_EQ(View->ViewY(), 4 * 104 + 4 - 212);
    Key(VK_UP);
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(View->SelectedImage(), 2);
    EXPECT_EQ(View->ViewY(), 0) << "row 0 brought in at the top";
    Key(VK_END);
    Key(VK_HOME);
    EXPECT_EQ(View->ViewY(), 0);
}

TEST_F(ThumbTest, ShiftArrowsExtendTheMultiSelection) {
    View->SetGridWidth(4);
    Fill(420, 400, 8);
    View->SetEnableMultiSelect(true);
    View->SetSelectedImage(1);
    Key(VK_RIGHT, With(ssShift));
    Key(VK_RIGHT, With(ssShift));
    EXPECT_EQ(Listed(), (std::vector<int>{1, 2, 3}));
    Key(VK_RIGHT);
    EXPECT_EQ(Listed(), std::vector<int>{4});
}

TEST_F(ThumbTest, SnapshotOfASelection) {
    View->SetGridWidth(-1);
    Fill(430, 220, 7, 64, 48, 0x3366CC);
    View->SetImageBottomText(1, "second picture with a long name");
    View->SetEnableMultiSelect(true);
    Click(CellCentre(0, 1).x, CellCentre(0, 1).y);
    Click(CellCentre(1, 0).x, CellCentre(1, 0).y, With(ssShift));
    Display.ProcessMessages();
    Display.SaveSnapshot(View->Handle(), TEST_BINARY_DIR "/thumbnail_view_selection.png");
    EXPECT_EQ(Listed(), (std::vector<int>{1, 2, 3, 4}));
}
