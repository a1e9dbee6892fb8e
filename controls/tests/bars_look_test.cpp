// What the tool bar and the status bar show: the size grip and the simple caption, the divider, a
// tiled background, and a bar that fits itself to its rows or keeps its size.
#include "controls/sx_status_bar.h"
#include "controls/sx_toolbar.h"
#include "controls/tests/form_fixture.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace {

class BarsLookTest : public StyledFormTest {
  protected:
    // Pixels of one colour within a rectangle of a windowed control's picture.
    int CountOf(TWinControl *W, TRect Within, TColor Colour) {
        Display.ProcessMessages();
        const TSurface s = Display.Snapshot(W->Handle());
        int n = 0;
        for (int y = Within.Top; y < Within.Bottom; ++y)
            for (int x = Within.Left; x < Within.Right; ++x)
                n += PixelToRGB(s.Pixel(x, y)) == ColorToRGB(Colour);
        return n;
    }
};

TEST_F(BarsLookTest, TheSizeGripShowsAndSizesOnlyWhileShowSizeGripIsOn) {
    auto *form = new TCommandForm(nullptr);
    form->SetBorderStyle(bsSizeable);
    form->SetBounds(0, 0, 300, 200);
    form->Show();
    auto *bar = new TSxStatusBar(form);
    bar->SetParent(form);
    Display.ProcessMessages();
    const TRect corner{bar->Width() - 16, 0, bar->Width(), bar->Height()};
    for (bool grip : {false, true}) {
        SCOPED_TRACE(grip ? "grip" : "none");
        form->Commands.clear();
        bar->SetShowSizeGrip(grip);
        EXPECT_EQ(CountOf(bar, corner, clBtnHighlight), grip ? 6 * 4 : 0) << "six dots of two by two";
        Display.Click(bar->ClientToScreen({bar->Width() - 4, 10}));
        EXPECT_EQ(form->Commands, grip ? std::vector<unsigned>{SC_SIZE + 8} : std::vector<unsigned>{});
    }
    Display.SaveSnapshot(form->Handle(), TEST_BINARY_DIR "/status_bar_grip.png");
    delete form;
}

TEST_F(BarsLookTest, TheSimpleCaptionIsDrawnInSimpleModeOnlyAndFollowsItsText) {
    auto *bar = Make<TSxStatusBar>();
    Display.ProcessMessages();
    const TRect text{0, 0, bar->Width() / 2, bar->Height()};
    bar->SetSimpleCaption("C:/site/index.html");
    EXPECT_EQ(CountOf(bar, text, clWindowText), 0) << "not simple: the panes show, not the caption";
    bar->SetSimpleStatus(true);
    const int full = CountOf(bar, text, clWindowText);
    EXPECT_GT(full, 20);
    Display.SaveSnapshot(bar->Handle(), TEST_BINARY_DIR "/status_bar_simple.png");
    bar->SetSimpleCaption("C:/");
    const int shorter = CountOf(bar, text, clWindowText);
    EXPECT_GT(shorter, 0);
    EXPECT_LT(shorter, full) << "repainted with the new text";
    // The text starts just inside the frame, vertically in the middle.
    Display.ProcessMessages();
    const TSurface s = Display.Snapshot(bar->Handle());
    int left = -1, top = bar->Height(), bottom = -1;
    for (int y = 0; y < bar->Height(); ++y)
        for (int x = 0; x < text.Right; ++x)
            if (PixelToRGB(s.Pixel(x, y)) == ColorToRGB(clWindowText)) {
                left = left < 0 ? x : std::min(left, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_GE(left, 2);
    EXPECT_LE(left, 6);
    EXPECT_LE(std::abs((top + bottom + 1) - bar->Height()), 4) << "centred: " << top << ".." << bottom;
}

TEST_F(BarsLookTest, TheDividerIsAGrooveOnTheEdgeTheBarIsAlignedTo) {
    const struct {
        TAlign Align;
        TPoint Inner; // a pixel of the groove's light line, inside the bar
    } cases[] = {{alTop, {50, 1}}, {alBottom, {50, -1}}, {alLeft, {1, 50}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Align));
        auto *bar = Make<TSxToolbar>();
        bar->SetAlign(c.Align);
        Display.ProcessMessages();
        const TPoint at{c.Inner.x < 0 ? bar->Width() + c.Inner.x : c.Inner.x,
                        c.Inner.y < 0 ? bar->Height() + c.Inner.y : c.Inner.y};
        const TRect line = c.Align == alLeft ? TRect{at.x, 40, at.x + 1, 60} : TRect{40, at.y, 60, at.y + 1};
        EXPECT_EQ(CountOf(bar, line, clBtnHighlight), 20) << "a groove's light line";
        bar->SetShowDivider(false);
        EXPECT_EQ(bar->BorderOuter(), fsNone);
        EXPECT_EQ(CountOf(bar, line, clBtnHighlight), 0);
        bar->SetShowDivider(true);
        EXPECT_EQ(CountOf(bar, line, clBtnHighlight), 20);
        delete bar;
    }
}

TEST_F(BarsLookTest, TheBackgroundIsTiledFromInsideTheBorderAndClipped) {
    auto *bar = Make<TSxToolbar>();
    Display.ProcessMessages();
    TBitmap tile;
    tile.SetSize(16, 10);
    tile.Canvas()->Brush()->SetColor(clYellow);
    tile.Canvas()->FillRect({0, 0, 16, 10});
    tile.Canvas()->Brush()->SetColor(clMaroon);
    tile.Canvas()->FillRect({0, 0, 4, 3}); // a mark in each tile's corner
    bar->SetBackground(&tile);
    Display.ProcessMessages();
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/toolbar_background.png");
    const TRect inside = bar->AdjustRectForBorders(bar->ClientRect(), true);
    const TSurface s = Display.Snapshot(bar->Handle());
    auto at = [&](int X, int Y) { return PixelToRGB(s.Pixel(X, Y)); };
    for (int col = 0; inside.Left + 16 * col < inside.Right; ++col)
        for (int row = 0; inside.Top + 10 * row + 2 < inside.Bottom; ++row) {
            const int x = inside.Left + 16 * col, y = inside.Top + 10 * row;
            EXPECT_EQ(at(x, y), ColorToRGB(clMaroon)) << col << "," << row;
            if (x + 8 < inside.Right) {
                EXPECT_EQ(at(x + 8, y + 1), ColorToRGB(clYellow)) << col << "," << row;
            }
        }
    EXPECT_NE(at(inside.Left, inside.Top - 1), ColorToRGB(clMaroon)) << "the border is left alone";
    bar->SetBackground(nullptr);
    EXPECT_EQ(CountOf(bar, inside, clMaroon), 0) << "an empty picture shows the face again";
}

TEST_F(BarsLookTest, WithAutoResizeTheBarFitsItsRowsAndWithoutItKeepsItsSize) {
    for (bool fit : {true, false}) {
        SCOPED_TRACE(fit ? "fits" : "keeps");
        auto *holder = Make<TSxPanel>();
        holder->SetBorderOuter(fsNone);
        holder->SetBounds(0, 0, 100, 200);
        auto *bar = Make<TSxToolbar>(holder);
        bar->SetAutoResize(fit);
        bar->SetHeight(40);
        std::vector<TSxToolButton *> buttons;
        for (int i = 0; i < 5; ++i)
            buttons.push_back(Make<TSxToolButton>(bar));
        bar->ArrangeControls();
        Display.ProcessMessages();
        EXPECT_EQ(buttons[3]->Top(), 27) << "wrapped to the second row either way";
        EXPECT_EQ(bar->Height(), fit ? 2 * 25 + 2 * 2 : 40);
        // Turning it on later fits at once.
        bar->SetAutoResize(true);
        EXPECT_EQ(bar->Height(), 54);
        delete holder;
    }
}

TEST_F(BarsLookTest, VisibleChangedFiresAfterTheBarShowsOrHides) {
    auto *bar = Make<TSxToolbar>();
    std::vector<bool> seen;
    bar->OnVisibleChanged = [&](TObject *Sender) {
        EXPECT_EQ(Sender, bar);
        seen.push_back(bar->Visible());
    };
    bar->Hide();
    bar->Show();
    bar->Show();
    bar->SetVisible(false);
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false})) << "told once per change, with the new state";
}

} // namespace
