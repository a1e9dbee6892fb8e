// Rich hints: the bold stretch, several lines, keeping on screen, and the timer's states.
#include "editor/control/ed_hint.h"
#include "platform/display/headless_display.h"
#include "platform/graphics/colors.h"
#include "platform/ui/forms.h"

#include <gtest/gtest.h>

namespace {

TEST(RichText, TheFirstTwoTildesMarkTheBoldStretch) {
    struct Case {
        const char *Text, *Before, *Bold, *After;
    };
    const Case cases[] = {
        {"a~bc~d", "a", "bc", "d"}, {"a~bc", "a", "bc", ""}, {"plain", "plain", "", ""}, {"~x~y~z", "", "x", "y~z"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Text);
        const TRichText t = ParseRichText(c.Text);
        EXPECT_EQ(t.Before, c.Before);
        EXPECT_EQ(t.Bold, c.Bold);
        EXPECT_EQ(t.After, c.After);
    }
}

class HintTest : public ::testing::Test {
  protected:
    void SetUp() override { Application->Initialize(); }
    THeadlessDisplay Display{800, 600};
};

TEST_F(HintTest, LinesKeepTheirHeightsAndPaintBelowEachOther) {
    TEdHintWindow w;
    const TSize one = w.CalcHintSize("single ~bold~");
    EXPECT_TRUE(w.Lines().empty());
    const TSize two = w.CalcHintSize("first line\r\n~second~ line");
    ASSERT_EQ(w.Lines().size(), 2u);
    EXPECT_GT(w.Lines()[0].second, 0);
    EXPECT_EQ(two.cy, w.Lines()[0].second + w.Lines()[1].second);
    EXPECT_GT(two.cy, one.cy);
    w.ActivateHint({100, 100, 100 + two.cx, 100 + two.cy}, "first line\r\n~second~ line");
    ASSERT_TRUE(w.Visible());
    const TSurface s = Display.Snapshot(w.Handle());
    // Ink on both lines' bands.
    auto inkIn = [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = 3; x < s.Width() - 3; ++x)
                if (s.Pixel(x, y) == ColorToPixel(clInfoText))
                    return true;
        return false;
    };
    const int h0 = w.Lines()[0].second;
    EXPECT_TRUE(inkIn(1, h0));
    EXPECT_TRUE(inkIn(h0, s.Height() - 2));
}

TEST_F(HintTest, KeptOnScreen) {
    TEdHintWindow w;
    w.ActivateHint({760, 580, 860, 600}, "x");
    EXPECT_EQ(w.BoundsRect().Right, 800);
    EXPECT_EQ(w.BoundsRect().Bottom, 600);
    w.ActivateHint({-30, -10, 70, 10}, "x");
    EXPECT_EQ(w.BoundsRect().Left, 0);
    EXPECT_EQ(w.BoundsRect().Top, 0);
}

TEST_F(HintTest, KeptOnTheMonitorItOpensOn) {
    // A second monitor right of the primary, its panel taking the bottom 24 pixels.
    Display.SetMonitors({{{0, 0, 800, 600}, {0, 0, 800, 600}}, {{800, 0, 1600, 500}, {800, 0, 1600, 476}}});
    TEdHintWindow w;
    w.ActivateHint({1000, 100, 1100, 120}, "x");
    EXPECT_EQ(w.BoundsRect().TopLeft(), (TPoint{1000, 100})) << "room enough on the second monitor";
    w.ActivateHint({1560, 470, 1660, 490}, "x");
    EXPECT_EQ(w.BoundsRect().Right, 1600);
    EXPECT_EQ(w.BoundsRect().Bottom, 476);
    w.ActivateHint({700, 580, 800, 600}, "x");
    EXPECT_EQ(w.BoundsRect().Bottom, 600) << "the primary keeps its own bottom";
}

TEST_F(HintTest, ImmediateShowsAtTheMouseAndVisibleFalseStopsIt) {
    TEdHint hint(nullptr);
    int changes = 0;
    hint.OnVisibleChanged = [&](TObject *) { ++changes; };
    Display.MouseMove({200, 150});
    hint.SetCaption("tip");
    hint.SetVisible(true);
    EXPECT_TRUE(hint.Visible());
    EXPECT_EQ(hint.Window().BoundsRect().TopLeft(), (TPoint{200, 150}));
    EXPECT_EQ(changes, 1);
    hint.SetVisible(false);
    EXPECT_FALSE(hint.Visible());
    EXPECT_FALSE(hint.TimerEnabled());
}

TEST_F(HintTest, DelayedHintAppearsAfterThePauseLowerAndHidesAfterTheHidePause) {
    TEdHint hint(nullptr);
    hint.Immediate = false;
    Display.MouseMove({200, 150});
    hint.SetCaption("tip");
    hint.SetVisible(true);
    EXPECT_FALSE(hint.Visible());
    Display.AdvanceTime(500);
    EXPECT_FALSE(hint.Visible());
    Display.AdvanceTime(60); // the eleventh tick
    ASSERT_TRUE(hint.Visible());
    EXPECT_EQ(hint.Window().BoundsRect().Top, 170);
    Display.AdvanceTime(2600);
    EXPECT_FALSE(hint.Visible());
}

TEST_F(HintTest, AutoHideOffStaysAndLeavingTheAreaHides) {
    TEdHint hint(nullptr);
    hint.AutoHide = false;
    hint.ShowHintAt({300, 300}, "stays");
    Display.MouseMove({10, 10});
    Display.AdvanceTime(5000);
    EXPECT_TRUE(hint.Visible());
    hint.CancelHint();
    EXPECT_FALSE(hint.Visible());
    hint.AutoHide = true;
    Display.MouseMove({305, 305});
    hint.ShowHintAt({300, 300}, "goes");
    EXPECT_TRUE(hint.Visible());
    Display.MouseMove({10, 10});
    Display.AdvanceTime(100);
    EXPECT_FALSE(hint.Visible());
    Display.AdvanceTime(100);
    EXPECT_FALSE(hint.TimerEnabled());
}

} // namespace
