#include "controls/sx_pages.h"
#include "controls/sx_tab_layout.h"
#include "controls/tests/form_fixture.h"

namespace {

// Five 60-pixel tabs, 20 deep, each starting 51 pixels after the one before.
TSxTabLayoutInput FiveTabs(int StripLength, bool MultiLine) {
    TSxTabLayoutInput in;
    in.Lengths = {60, 60, 60, 60, 60};
    in.FixedDimension = 20;
    in.Slant = 10;
    in.StripLength = StripLength;
    in.MultiLine = MultiLine;
    return in;
}

TEST(TabLayoutTest, RowsAndRectanglesForSeveralWidths) {
    struct Case {
        int Strip;
        bool MultiLine;
        int Rows;
        int Depth;
        TRect First, Fourth;
        bool Scrolling;
    } cases[] = {
        {400, true, 1, 20, {0, 0, 60, 20}, {153, 0, 213, 20}, false},
        {200, true, 2, 35, {0, 15, 60, 35}, {5, 0, 65, 20}, false},   // the next row is set in by 5
        {120, true, 5, 80, {0, 60, 60, 80}, {15, 15, 75, 35}, false}, // one tab per row
        {400, false, 1, 20, {0, 0, 60, 20}, {153, 0, 213, 20}, false},
        {200, false, 1, 20, {0, 0, 60, 20}, {153, 0, 213, 20}, true},
        {60, false, 1, 20, {0, 0, 26, 20}, {51, 0, 77, 20}, true}, // cut to the room beside the scroller
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Strip << (c.MultiLine ? " multi-line" : " one row"));
        TSxTabLayout l = LayoutTabs(FiveTabs(c.Strip, c.MultiLine));
        EXPECT_EQ(l.RowCount, c.Rows);
        EXPECT_EQ(l.StripDepth, c.Depth);
        EXPECT_EQ(l.Rects[0], c.First);
        EXPECT_EQ(l.Rects[3], c.Fourth);
        EXPECT_EQ(l.ScrollingNeeded, c.Scrolling);
    }
}

TEST(TabLayoutTest, CurrentRowComesNextToTheCard) {
    TSxTabLayout l = LayoutTabs(FiveTabs(200, true));
    ASSERT_EQ(l.Rows[3], 1);
    BringRowForward(l, 3);
    EXPECT_EQ(l.Rows[3], 0);
    EXPECT_EQ(l.Rects[3].Top, 15);
    EXPECT_EQ(l.Rows[0], 1);
    EXPECT_EQ(l.Rects[0].Top, 0);
    EXPECT_EQ(l.Rects[0].Left, 0) << "positions along the strip stay";
}

TEST(TabLayoutTest, ScrollingKeepsTheChosenTabInView) {
    const TSxTabLayoutInput in = FiveTabs(200, false);
    TSxTabLayout l = LayoutTabs(in);
    // Room ends at 200 - 2 * 16 = 168.
    EXPECT_TRUE(TabInView(in, l, 0, 2));
    EXPECT_FALSE(TabInView(in, l, 0, 3));
    EXPECT_FALSE(TabInView(in, l, 1, 0)) << "scrolled off to the left";
    EXPECT_EQ(ScrollToShow(in, l, 0, 4), 2);
    EXPECT_EQ(ScrollToShow(in, l, 3, 1), 1);
    EXPECT_EQ(ScrollToShow(in, l, 0, 2), 0);
}

class PageControlTest : public StyledFormTest {
  protected:
    TSxPageControl *Pages(int Count, int Width) {
        auto *pc = Make<TSxPageControl>();
        pc->SetBounds(10, 10, Width, 150);
        for (int i = 0; i < Count; ++i) {
            auto *sheet = new TSxTabSheet(Form);
            sheet->SetCaption("Page " + std::to_string(i + 1));
            sheet->SetPageControl(pc);
        }
        pc->SetActivePageIndex(0);
        Display.ProcessMessages();
        return pc;
    }
    void ClickTab(TSxPageControl *Pc, int Index) {
        TRect r = Pc->TabRect(Index);
        ASSERT_GT(r.Width(), 0) << "tab " << Index << " is in view";
        Display.Click(Pc->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
    }
};

TEST_F(PageControlTest, NegativePageIndexIsRefusedLikeATooLargeOne) {
    TSxPageControl *pc = Pages(3, 300);
    auto *sheet = static_cast<TSxTabSheet *>(pc->Pages(1));
    for (int bad : {-1, 3})
        try {
            sheet->SetPageIndex(bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const EListError &e) {
            EXPECT_EQ(AnsiString(e.Message()),
                      std::to_string(bad) + " is an invalid PageIndex value. PageIndex must be between 0 and 2");
        }
    EXPECT_EQ(sheet->PageIndex(), 1);
    sheet->SetPageIndex(0);
    EXPECT_EQ(pc->Pages(0), sheet);
}

TEST_F(PageControlTest, TabsSwitchByMouseCtrlTabAndScroller) {
    TSxPageControl *pc = Pages(12, 300);
    ASSERT_TRUE(pc->ScrollingNeeded());
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/page_control_many_tabs.png");
    ClickTab(pc, 2);
    EXPECT_EQ(pc->ActivePageIndex(), 2);
    EXPECT_TRUE(pc->Pages(2)->Visible());
    // Ctrl+Tab walks on; the strip scrolls so the current tab stays in view.
    for (int i = 0; i < 8; ++i)
        Display.PressKey(VK_TAB, TShiftState{ssCtrl});
    EXPECT_EQ(pc->ActivePageIndex(), 10);
    EXPECT_GT(pc->FirstShownTab(), 0);
    EXPECT_GT(pc->TabRect(10).Width(), 0);
    EXPECT_EQ(pc->TabRect(0).Width(), 0) << "scrolled out of view";
    Display.PressKey(VK_TAB, TShiftState{ssCtrl, ssShift});
    EXPECT_EQ(pc->ActivePageIndex(), 9);
    // The scroller's left arrow brings the first tabs back.
    const TRect s = pc->ScrollerRect();
    const int first = pc->FirstShownTab();
    for (int i = 0; i < first; ++i)
        Display.Click(pc->ClientToScreen({s.Left + 4, (s.Top + s.Bottom) / 2}));
    EXPECT_EQ(pc->FirstShownTab(), 0);
    ClickTab(pc, 0);
    EXPECT_EQ(pc->ActivePageIndex(), 0);
    // The right arrow stops once the last tab is in view.
    for (int i = 0; i < 20; ++i)
        Display.Click(pc->ClientToScreen({s.Right - 4, (s.Top + s.Bottom) / 2}));
    EXPECT_GT(pc->TabRect(11).Width(), 0);
    EXPECT_EQ(pc->TabRect(pc->FirstShownTab() - 1).Width(), 0);
    EXPECT_EQ(pc->ActivePageIndex(), 0) << "scrolling changes no page";
}

TEST_F(PageControlTest, MultiLineTabsGiveThePagesLessRoom) {
    TSxPageControl *pc = Pages(12, 300);
    const int oneRowTop = pc->DisplayRect().Top;
    pc->SetMultiLine(true);
    Display.ProcessMessages();
    EXPECT_GT(pc->RowCount(), 1);
    EXPECT_FALSE(pc->ScrollingNeeded());
    EXPECT_GT(pc->DisplayRect().Top, oneRowTop);
    for (int i = 0; i < 12; ++i)
        EXPECT_GT(pc->TabRect(i).Width(), 0) << i;
    ClickTab(pc, 11);
    EXPECT_EQ(pc->ActivePageIndex(), 11);
    // The chosen tab's row moved next to the pages.
    for (int i = 0; i < 12; ++i)
        EXPECT_LE(pc->TabRect(i).Bottom, pc->TabRect(11).Bottom) << i;
    EXPECT_LT(pc->TabRect(0).Bottom, pc->TabRect(11).Bottom);
}

} // namespace
