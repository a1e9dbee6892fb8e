#include "controls/sx_pages.h"
#include "controls/sx_tab_layout.h"
#include "controls/tests/form_fixture.h"
#include "platform/core/text_form.h"
#include "platform/ui/stdctrls/std_edit.h"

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
        int Margin = 0, Indent = 5, Overlap = 5;
        bool Align = false;
    } cases[] = {
        {400, true, 1, 20, {0, 0, 60, 20}, {153, 0, 213, 20}, false},
        {200, true, 2, 35, {0, 15, 60, 35}, {5, 0, 65, 20}, false},   // the next row is set in by 5
        {120, true, 5, 80, {0, 60, 60, 80}, {15, 15, 75, 35}, false}, // one tab per row
        {400, false, 1, 20, {0, 0, 60, 20}, {153, 0, 213, 20}, false},
        {200, false, 1, 20, {0, 0, 60, 20}, {153, 0, 213, 20}, true},
        {60, false, 1, 20, {0, 0, 26, 20}, {51, 0, 77, 20}, true},         // cut to the room beside the scroller
        {400, true, 1, 20, {10, 0, 70, 20}, {163, 0, 223, 20}, false, 10}, // the margin comes first
        {200, false, 1, 20, {10, 0, 70, 20}, {163, 0, 223, 20}, true, 10},
        // Rows set in by 10 and overlapping by 8 only: 12 pixels further out each.
        {200, true, 2, 32, {0, 12, 60, 32}, {10, 0, 70, 20}, false, 0, 10, 8},
        // Aligned: row 0 shares 34 spare pixels (12, 11, 11), row 1 (set in) 85 (43, 42).
        {201, true, 2, 35, {0, 15, 72, 35}, {5, 0, 108, 20}, false, 0, 5, 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Strip << (c.MultiLine ? " multi-line" : " one row") << ", margin "
                                        << c.Margin << ", indent " << c.Indent << ", overlap " << c.Overlap
                                        << (c.Align ? ", aligned" : ""));
        TSxTabLayoutInput in = FiveTabs(c.Strip, c.MultiLine);
        in.Margin = c.Margin;
        in.RowIndent = c.Indent;
        in.RowOverlap = c.Overlap;
        in.AlignTabs = c.Align;
        TSxTabLayout l = LayoutTabs(in);
        EXPECT_EQ(l.RowCount, c.Rows);
        EXPECT_EQ(l.StripDepth, c.Depth);
        EXPECT_EQ(l.Rects[0], c.First);
        EXPECT_EQ(l.Rects[3], c.Fourth);
        EXPECT_EQ(l.ScrollingNeeded, c.Scrolling);
    }
}

TEST(TabLayoutTest, AlignedRowsReachTheEndWithTheTabsStillOverlapping) {
    TSxTabLayoutInput in = FiveTabs(201, true);
    in.AlignTabs = true;
    const TSxTabLayout l = LayoutTabs(in);
    EXPECT_EQ(l.Rects[2].Right, 201 - 5) << "row 0 ends one indent short of the strip's end";
    EXPECT_EQ(l.Rects[4].Right, 201) << "row 1, set in by one indent, reaches the end";
    for (int i : {1, 2, 4})
        EXPECT_EQ(l.Rects[size_t(i)].Left, l.Rects[size_t(i - 1)].Right - 9) << "still overlapping, tab " << i;
}

TEST(TabLayoutTest, CurrentRowComesNextToTheCard) {
    TSxTabLayout l = LayoutTabs(FiveTabs(200, true));
    ASSERT_EQ(l.Rows[3], 1);
    ASSERT_EQ(l.Rects[3].Left, 5);
    BringRowForward(l, 3, 5);
    EXPECT_EQ(l.Rows[3], 0);
    EXPECT_EQ(l.Rects[3].Top, 15);
    EXPECT_EQ(l.Rects[3].Left, 0) << "the front row is not set in";
    EXPECT_EQ(l.Rows[0], 1);
    EXPECT_EQ(l.Rects[0].Top, 0);
    EXPECT_EQ(l.Rects[0].Left, 5) << "the row now behind is set in by one indent";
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

TEST_F(PageControlTest, AWiderPageRepaintsOnlyWhatItGains) {
    TSxPageControl *pc = Pages(2, 200);
    TSxTabSheet *page = pc->ActivePage();
    const int oldWidth = page->Width();
    TRect painted;
    page->OnPaintBackground = [&](TObject *, TCanvas *C, const TRect &, bool &) {
        UnionRect(painted, painted, C->ClipRect());
    };
    pc->SetWidth(260);
    Display.ProcessMessages();
    ASSERT_EQ(page->Width(), oldWidth + 60);
    EXPECT_EQ(painted, (TRect{oldWidth, 0, page->Width(), page->Height()}));
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/page_control_widened.png");
}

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

TEST_F(PageControlTest, ActivePageDefaultIsShownAfterLoadingAndForgottenWithItsPage) {
    const char *text = R"(object PagesForm: TTestForm
  object Pages: TSxPageControl
    ActivePage = Second
    ActivePageDefault = Third
    object First: TSxTabSheet
      Caption = 'First'
    end
    object Second: TSxTabSheet
      Caption = 'Second'
    end
    object Third: TSxTabSheet
      Caption = 'Third'
    end
  end
end
)";
    TTestForm form(nullptr);
    int changing = 0, changes = 0;
    ReadComponentText(&form, text, "pages.form");
    auto *pc = dynamic_cast<TSxPageControl *>(form.FindComponent("Pages"));
    ASSERT_NE(pc, nullptr);
    pc->OnChanging = [&](TObject *, int, bool &) { ++changing; };
    pc->OnChange = [&](TObject *) { ++changes; };
    auto *third = dynamic_cast<TSxTabSheet *>(form.FindComponent("Third"));
    EXPECT_EQ(pc->ActivePage(), third);
    EXPECT_EQ(pc->TabIndex(), 2);
    EXPECT_TRUE(third->Visible());
    EXPECT_FALSE(pc->Pages(1)->Visible()) << "the designed page was hidden";
    const AnsiString written = WriteComponentText(&form);
    EXPECT_NE(written.find("ActivePageDefault = Third"), AnsiString::npos);
    EXPECT_EQ(written.find("Visible"), AnsiString::npos) << "pages never store whether they show";
    delete third;
    EXPECT_EQ(pc->ActivePageDefault(), nullptr);
    EXPECT_NE(pc->ActivePage(), nullptr);
    EXPECT_EQ(changing, 0) << "losing the page in view asks nobody";
    EXPECT_EQ(changes, 1) << "but tells of the new current tab";
}

TEST_F(PageControlTest, HidingAllTabsKeepsThePageShowingAndShowingThemBringsItsTabBack) {
    TSxPageControl *pc = Pages(3, 300);
    pc->SetActivePageIndex(1);
    pc->HideAllTabs();
    EXPECT_EQ(pc->TabIndex(), -1);
    EXPECT_EQ(pc->ActivePageIndex(), 1);
    EXPECT_TRUE(pc->Pages(1)->Visible());
    EXPECT_EQ(pc->TabRect(0).Width(), 0) << "no tabs drawn";
    pc->ShowAllTabs();
    EXPECT_EQ(pc->TabIndex(), 1);
    EXPECT_GT(pc->TabRect(2).Width(), 0);
    // A page whose tab is hidden can still be shown by code, with no tab current.
    pc->Pages(2)->SetTabVisible(false);
    pc->SetActivePage(pc->Pages(2));
    EXPECT_EQ(pc->ActivePageIndex(), 2);
    EXPECT_EQ(pc->TabIndex(), -1);
}

TEST_F(PageControlTest, SavingResourcesFreesTheWindowsOfHiddenPages) {
    TSxPageControl *pc = Pages(3, 300);
    for (int i = 0; i < 3; ++i) {
        pc->SetActivePageIndex(i);
        Display.ProcessMessages();
    }
    ASSERT_TRUE(pc->Pages(0)->HandleAllocated());
    pc->SetSaveResources(true);
    EXPECT_FALSE(pc->Pages(0)->HandleAllocated());
    EXPECT_FALSE(pc->Pages(1)->HandleAllocated());
    EXPECT_TRUE(pc->Pages(2)->HandleAllocated()) << "the page in view keeps its window";
    ClickTab(pc, 0);
    Display.ProcessMessages();
    EXPECT_TRUE(pc->Pages(0)->HandleAllocated()) << "made again when shown";
    EXPECT_FALSE(pc->Pages(2)->HandleAllocated());
}

TEST_F(PageControlTest, APagePaintsItsOwnBackgroundAndRefusesVisible) {
    TSxPageControl *pc = Pages(2, 300);
    TSxTabSheet *page = pc->Pages(0);
    page->OnPaintBackground = [](TObject *, TCanvas *C, const TRect &R, bool &Handled) {
        C->Brush()->SetColor(clTeal);
        C->FillRect(R);
        Handled = true;
    };
    page->Invalidate();
    EXPECT_EQ(PixelOf(page, 20, 20), ColorToRGB(clTeal));
    pc->Pages(1)->SetDisabledIndex(3);
    pc->Pages(1)->SetTabEnabled(false);
    EXPECT_EQ(pc->Tabs()->Items(1)->DisabledIndex, 3) << "the tab carries the page's disabled picture";
    EXPECT_FALSE(pc->Tabs()->Items(1)->Enabled);
    for (bool value : {false, true})
        try {
            page->SetVisible(value);
            ADD_FAILURE() << "Visible changed";
        } catch (const EInvalidOperation &e) {
            EXPECT_EQ(AnsiString(e.Message()), "You cannot change the Visible property of a page");
        }
    EXPECT_TRUE(page->Visible());
    const char *text = R"(object PagesForm: TTestForm
  object Pages: TSxPageControl
    object First: TSxTabSheet
      Visible = False
    end
  end
end
)";
    TTestForm form(nullptr);
    EXPECT_THROW(ReadComponentText(&form, text, "pages.form"), Exception) << "nor from a form";
}

TEST_F(PageControlTest, CtrlTabWrapsAndTheFocusFollowsIntoTheNewPage) {
    TSxPageControl *pc = Pages(3, 300);
    auto *first = new TEdit(Form), *last = new TEdit(Form);
    first->SetParent(pc->Pages(0));
    last->SetParent(pc->Pages(2));
    pc->Pages(1)->SetTabVisible(false);
    pc->SetActivePageIndex(2);
    Display.ProcessMessages();
    last->SetFocus();
    Display.PressKey(VK_TAB, TShiftState{ssCtrl});
    EXPECT_EQ(pc->ActivePageIndex(), 0) << "past the hidden tab, round to the first";
    EXPECT_TRUE(first->Focused()) << "the focus went along into the new page";
    pc->OnChanging = [](TObject *, int, bool &AllowChange) { AllowChange = false; };
    Display.PressKey(VK_TAB, TShiftState{ssCtrl, ssShift});
    EXPECT_EQ(pc->ActivePageIndex(), 0) << "refused";
    EXPECT_TRUE(pc->Pages(0)->Visible());
    EXPECT_FALSE(pc->Pages(2)->Visible());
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

// Tabs of a fixed 60 x 20 (along x across the strip) on every side, so that the numbers below
// hold whatever the font: each starts 51 pixels after the one before (single slant of 10).
class TabSidesTest : public PageControlTest {
  protected:
    TSxPageControl *Sided(TSxTabOrientation Side, int Count, int Length, bool MultiLine) {
        const bool side = Side == toLeft || Side == toRight;
        TSxPageControl *pc = Pages(Count, side ? 150 : Length);
        pc->SetTabOrientation(Side);
        pc->SetHeight(side ? Length : 150);
        pc->SetTabWidth(side ? 20 : 60);
        pc->SetTabHeight(side ? 60 : 20);
        pc->SetMultiLine(MultiLine);
        Display.ProcessMessages();
        return pc;
    }
};

TEST_F(TabSidesTest, RectanglesAndRowsOnEverySide) {
    const struct Case {
        TSxTabOrientation Side;
        int Count, Length;
        bool MultiLine;
        int Rows;
        TRect First, Fourth;
        TSxTabSequence Sequence = tsStandard;
        int Margin = 0, Indent = 5, Overlap = 5;
        bool Align = false;
    } cases[] = {
        // One row: along the top and bottom from the left, down the right side, up the left side.
        {toTop, 5, 401, false, 1, {0, 2, 60, 22}, {153, 2, 213, 22}},
        {toBottom, 5, 401, false, 1, {0, 128, 60, 148}, {153, 128, 213, 148}},
        {toRight, 5, 401, false, 1, {128, 0, 148, 60}, {128, 153, 148, 213}},
        {toLeft, 5, 401, false, 1, {2, 341, 22, 401}, {2, 188, 22, 248}},
        // Two rows: the second further out and set in by 5; row 0 lies against the card.
        {toTop, 5, 201, true, 2, {0, 17, 60, 37}, {5, 2, 65, 22}},
        {toBottom, 5, 201, true, 2, {0, 113, 60, 133}, {5, 128, 65, 148}},
        {toRight, 5, 201, true, 2, {113, 0, 133, 60}, {128, 5, 148, 65}},
        {toLeft, 5, 201, true, 2, {17, 141, 37, 201}, {2, 136, 22, 196}},
        // Ten tabs need four rows of three (the rows shrink by 5 each time one is added).
        {toTop, 10, 201, true, 4, {0, 47, 60, 67}, {5, 32, 65, 52}},
        {toRight, 10, 201, true, 4, {83, 0, 103, 60}, {98, 5, 118, 65}},
        // Reversed: from the right-hand end (2 pixels short of it on top, for the shadow), from the
        // top on the left side and from the bottom on the right side.
        {toTop, 5, 401, false, 1, {339, 2, 399, 22}, {186, 2, 246, 22}, tsReverse},
        {toLeft, 5, 401, false, 1, {2, 0, 22, 60}, {2, 153, 22, 213}, tsReverse},
        {toRight, 5, 401, false, 1, {128, 341, 148, 401}, {128, 188, 148, 248}, tsReverse},
        {toBottom, 5, 201, true, 2, {141, 113, 201, 133}, {136, 128, 196, 148}, tsReverse},
        // A margin before the first tab, at whichever end that is.
        {toTop, 5, 401, false, 1, {10, 2, 70, 22}, {163, 2, 223, 22}, tsStandard, 10},
        {toTop, 5, 401, false, 1, {329, 2, 389, 22}, {176, 2, 236, 22}, tsReverse, 10},
        // Rows set in by 10, overlapping by 8.
        {toTop, 5, 201, true, 2, {0, 14, 60, 34}, {10, 2, 70, 22}, tsStandard, 0, 10, 8},
        // Tabs of a fixed width are not stretched to align the rows.
        {toTop, 5, 201, true, 2, {0, 17, 60, 37}, {5, 2, 65, 22}, tsStandard, 0, 5, 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << int(c.Side) << ", " << c.Count << " tabs, " << c.Length
                                        << ", sequence " << int(c.Sequence) << ", margin " << c.Margin);
        TSxPageControl *pc = Sided(c.Side, c.Count, c.Length, c.MultiLine);
        pc->SetTabSequence(c.Sequence);
        pc->SetMargin(c.Margin);
        pc->SetRowIndent(c.Indent);
        pc->SetRowOverlap(c.Overlap);
        pc->SetAlignTabs(c.Align);
        for (int negative : {-1, -20}) { // ignored
            pc->SetMargin(negative);
            pc->SetRowIndent(negative);
            pc->SetRowOverlap(negative);
        }
        Display.ProcessMessages();
        EXPECT_EQ(pc->RowCount(), c.Rows);
        EXPECT_EQ(pc->TabRect(0), c.First);
        EXPECT_EQ(pc->TabRect(3), c.Fourth);
        // The pages sit beside the strip, never under a tab.
        const TRect page = pc->DisplayRect();
        for (int i = 0; i < c.Count; ++i) {
            TRect overlap;
            EXPECT_FALSE(IntersectRect(overlap, page, pc->TabRect(i))) << "tab " << i;
        }
        delete pc;
    }
}

TEST_F(TabSidesTest, SideTabsAreClickedAndScrolledAlongTheirSide) {
    TSxPageControl *pc = Sided(toLeft, 12, 201, false);
    ASSERT_TRUE(pc->ScrollingNeeded());
    ClickTab(pc, 1);
    EXPECT_EQ(pc->ActivePageIndex(), 1);
    EXPECT_GT(pc->Pages(1)->Left(), 20) << "the page lies right of the strip";
    // Left-hand tabs run upwards: the lower half of the scroller steps back, the upper forward.
    const TRect s = pc->ScrollerRect(), back = pc->ScrollBackRect();
    EXPECT_EQ(back.Bottom, s.Bottom);
    EXPECT_LT(s.Top, back.Top);
    Display.Click(pc->ClientToScreen({(s.Left + s.Right) / 2, s.Top + 3}));
    EXPECT_EQ(pc->FirstShownTab(), 1);
    EXPECT_EQ(pc->TabRect(0).Width(), 0);
    Display.Click(pc->ClientToScreen({(s.Left + s.Right) / 2, s.Bottom - 3}));
    EXPECT_EQ(pc->FirstShownTab(), 0);
    // A press that slides off its half before the release does nothing.
    Display.MouseDown(pc->ClientToScreen({(s.Left + s.Right) / 2, s.Top + 3}));
    Display.MouseMove(pc->ClientToScreen({(s.Left + s.Right) / 2, s.Bottom - 3}));
    Display.MouseUp(pc->ClientToScreen({(s.Left + s.Right) / 2, s.Bottom - 3}));
    EXPECT_EQ(pc->FirstShownTab(), 0);
    // Right-hand tabs run downwards: there the upper half steps back.
    pc->SetTabOrientation(toRight);
    EXPECT_EQ(pc->ScrollBackRect().Top, pc->ScrollerRect().Top);
}

TEST_F(TabSidesTest, CloseButtonAsksBeforeClosingTheCurrentPage) {
    TSxPageControl *pc = Pages(4, 300);
    pc->SetShowCloseButton(true);
    ClickTab(pc, 2);
    const TRect r = pc->CloseButtonRect();
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_EQ(r.Right, 300 - 1 - 2 - 1) << "at the end of the strip, clear of the shadow";
    const TPoint centre = pc->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    EXPECT_EQ(pc->IndexOfTabAt((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), -1);
    // No handler: nothing closes.
    Display.Click(centre);
    EXPECT_EQ(pc->PageCount(), 4);
    // Pressed while the mouse stays on it; a release elsewhere is no click.
    int asked = 0;
    bool allow = false;
    pc->OnClose = [&](TObject *, bool &AllowClose) {
        ++asked;
        AllowClose = allow;
    };
    Display.MouseDown(centre);
    EXPECT_TRUE(pc->CloseButtonPressed());
    Display.MouseMove(pc->ClientToScreen({150, 100}));
    EXPECT_FALSE(pc->CloseButtonPressed());
    Display.MouseUp(pc->ClientToScreen({150, 100}));
    EXPECT_EQ(asked, 0);
    // Refused, then allowed: the current page goes and the one before it takes over.
    Display.Click(centre);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(pc->PageCount(), 4);
    allow = true;
    TSxTabSheet *closing = pc->ActivePage(), *before = pc->Pages(1);
    int changes = 0;
    pc->OnChange = [&](TObject *) { ++changes; };
    Display.Click(centre);
    EXPECT_EQ(pc->PageCount(), 3);
    for (int i = 0; i < pc->PageCount(); ++i)
        EXPECT_NE(pc->Pages(i), closing);
    EXPECT_EQ(pc->ActivePage(), before);
    EXPECT_EQ(changes, 1);
    // Closing the first page moves on to the new first one.
    ClickTab(pc, 0);
    TSxTabSheet *second = pc->Pages(1);
    Display.Click(centre);
    EXPECT_EQ(pc->ActivePage(), second);
}

TEST_F(TabSidesTest, TheTabUnderTheMouseIsHotUntilTheMouseLeaves) {
    TSxPageControl *pc = Pages(4, 300);
    pc->SetHotTrackColor(clRed);
    const TRect r = pc->TabRect(2);
    Display.MouseMove(pc->ClientToScreen({(r.Left + r.Right) / 2, r.Bottom - 4}));
    EXPECT_EQ(pc->HotTab(), 2);
    // The bar along the hot tab's outer edge is in the complement of red: cyan, full and light.
    const TColorRef bar = PixelOf(pc, (r.Left + r.Right) / 2, r.Top + 2);
    EXPECT_EQ(bar, ColorToRGB(pc->HotBarColor()));
    EXPECT_LT(GetRValue(bar), 100);
    EXPECT_GT(GetGValue(bar), 200);
    EXPECT_GT(GetBValue(bar), 200);
    EXPECT_NE(PixelOf(pc, (r.Left + r.Right) / 2, r.Top + 2 + 8), bar) << "only the outer edge";
    const TRect other = pc->TabRect(1);
    EXPECT_NE(PixelOf(pc, (other.Left + other.Right) / 2 - 4, other.Top + 2), bar);
    // Over the card: nothing is hot.
    Display.MouseMove(pc->ClientToScreen({150, 100}));
    EXPECT_EQ(pc->HotTab(), -1);
    // Leaving the control straight from a tab clears it too.
    Display.MouseMove(pc->ClientToScreen({(r.Left + r.Right) / 2, r.Bottom - 4}));
    ASSERT_EQ(pc->HotTab(), 2);
    Display.MouseMove({380, 290});
    Display.AdvanceTime(60);
    EXPECT_EQ(pc->HotTab(), -1);
    pc->SetHotTrack(false);
    Display.MouseMove(pc->ClientToScreen({(r.Left + r.Right) / 2, r.Bottom - 4}));
    EXPECT_EQ(pc->HotTab(), -1);
}

TEST_F(TabSidesTest, DraggingATabMovesItsPage) {
    TSxPageControl *pc = Pages(5, 390);
    auto centreOf = [&](int Tab) {
        const TRect r = pc->TabRect(Tab);
        return pc->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    };
    TSxTabSheet *first = pc->Pages(0);
    // Without AllowTabDragging a drag only selects.
    Display.Drag(centreOf(0), centreOf(3));
    EXPECT_EQ(pc->Pages(0), first);
    pc->SetAllowTabDragging(true);
    ClickTab(pc, 0);
    // The marker: a triangle across the outer edge of the target, at the edge the page would go to.
    const TRect target3 = pc->TabRect(3);
    const TColorRef unmarked = PixelOf(pc, target3.Right - 1, target3.Top - 1);
    Display.MouseDown(centreOf(0));
    Display.MouseMove(centreOf(3));
    EXPECT_EQ(pc->DragTarget(), 3);
    EXPECT_EQ(PixelOf(pc, target3.Right - 1, target3.Top - 1), ColorToRGB(clBtnShadow));
    EXPECT_NE(unmarked, ColorToRGB(clBtnShadow));
    Display.MouseMove(centreOf(0));
    EXPECT_EQ(pc->DragTarget(), -1) << "the dragged tab itself is no target";
    Display.MouseMove(centreOf(3));
    Display.MouseUp(centreOf(3));
    EXPECT_EQ(PixelOf(pc, target3.Right - 1, target3.Top - 1), unmarked) << "erased on the drop";
    EXPECT_EQ(pc->Pages(3), first);
    EXPECT_EQ(pc->ActivePage(), first);
    EXPECT_EQ(pc->DragTarget(), -1);
    // Escape drops nothing.
    Display.MouseDown(centreOf(3));
    Display.MouseMove(centreOf(1));
    Display.PressKey(VK_ESCAPE);
    Display.MouseUp(centreOf(1));
    EXPECT_EQ(pc->Pages(3), first);
    // With a hidden tab, a drop on a tab still lands on that tab's page.
    pc->Pages(1)->SetTabVisible(false);
    TSxTabSheet *target = pc->Pages(2); // now the second tab
    ASSERT_EQ(target->TabIndex(), 1);
    Display.Drag(centreOf(first->TabIndex()), centreOf(1));
    EXPECT_EQ(first->PageIndex(), 2);
    EXPECT_EQ(pc->Pages(3), target);
}

TEST_F(PageControlTest, HomeEndAndWrappingArrowsSkipTabsThatCannotBeChosen) {
    TSxPageControl *pc = Pages(5, 390);
    static_cast<TSxTabSheet *>(pc->Pages(2))->SetTabEnabled(false);
    pc->SetFocus();
    int asked = 0, changed = 0;
    bool allow = true;
    pc->OnChanging = [&](TObject *, int, bool &AllowChange) {
        ++asked;
        AllowChange = allow;
    };
    pc->OnChange = [&](TObject *) { ++changed; };
    const struct {
        TSxTabSequence Sequence;
        int Key, Expect;
    } steps[] = {
        {tsStandard, VK_LEFT, 4}, // wraps from the first to the last
        {tsStandard, VK_RIGHT, 0}, {tsStandard, VK_DOWN, 1}, {tsStandard, VK_RIGHT, 3}, // past the disabled tab
        {tsStandard, VK_UP, 1},    {tsStandard, VK_END, 4},  {tsStandard, VK_HOME, 0},
        {tsReverse, VK_RIGHT, 4}, // the strip runs the other way
        {tsReverse, VK_LEFT, 0},   {tsReverse, VK_LEFT, 1},
    };
    for (const auto &step : steps) {
        pc->SetTabSequence(step.Sequence);
        asked = changed = 0;
        Display.PressKey(step.Key);
        EXPECT_EQ(pc->ActivePageIndex(), step.Expect) << "key " << step.Key;
        EXPECT_EQ(asked, 1) << "asked once, the change not asked again";
        EXPECT_EQ(changed, 1);
    }
    // Home on the current first tab, and any key while every change is refused, changes nothing.
    pc->SetTabSequence(tsStandard);
    ASSERT_EQ(pc->ActivePageIndex(), 1);
    allow = false;
    asked = changed = 0;
    for (int key : {VK_RIGHT, VK_LEFT, VK_HOME, VK_END})
        Display.PressKey(key);
    EXPECT_EQ(pc->ActivePageIndex(), 1);
    EXPECT_EQ(changed, 0);
    // Right and Left ask three tabs each, Home the first, End the last two: never the disabled one.
    EXPECT_EQ(asked, 3 + 3 + 1 + 2);
    // With no current tab, Left starts from the last tab.
    allow = true;
    pc->SetActivePage(nullptr);
    ASSERT_EQ(pc->ActivePage(), nullptr);
    Display.PressKey(VK_LEFT);
    EXPECT_EQ(pc->ActivePageIndex(), 4);
}

TEST_F(PageControlTest, ADisabledTabIsNeitherClickedNorTakenByItsAccelerator) {
    TSxPageControl *pc = Pages(3, 390);
    pc->Pages(1)->SetCaption("&Second");
    pc->Pages(2)->SetCaption("&Third");
    static_cast<TSxTabSheet *>(pc->Pages(1))->SetTabEnabled(false);
    Display.ProcessMessages();
    int asked = 0, changed = 0;
    pc->OnChanging = [&](TObject *, int, bool &) { ++asked; };
    pc->OnChange = [&](TObject *) { ++changed; };
    ClickTab(pc, 1);
    Display.PressKey('S', TShiftState{ssAlt});
    EXPECT_EQ(pc->ActivePageIndex(), 0);
    EXPECT_EQ(asked, 0) << "a disabled tab is not even asked for";
    EXPECT_EQ(changed, 0);
    // The enabled neighbours still answer both.
    ClickTab(pc, 2);
    EXPECT_EQ(pc->ActivePageIndex(), 2);
    pc->SetActivePageIndex(0);
    Display.PressKey('T', TShiftState{ssAlt});
    EXPECT_EQ(pc->ActivePageIndex(), 2);
    // Enabled again, the tab is chosen by a click.
    static_cast<TSxTabSheet *>(pc->Pages(1))->SetTabEnabled(true);
    ClickTab(pc, 1);
    EXPECT_EQ(pc->ActivePageIndex(), 1);
}

TEST_F(PageControlTest, HomeScrollsTheFirstTabBackIntoView) {
    TSxPageControl *pc = Pages(12, 300);
    pc->SetFocus();
    Display.PressKey(VK_END);
    EXPECT_EQ(pc->ActivePageIndex(), 11);
    EXPECT_GT(pc->FirstShownTab(), 0);
    Display.PressKey(VK_HOME);
    EXPECT_EQ(pc->ActivePageIndex(), 0);
    EXPECT_EQ(pc->FirstShownTab(), 0);
    EXPECT_GT(pc->TabRect(0).Width(), 0);
}

TEST_F(PageControlTest, OtherTabsAreShadedAndTheCurrentCaptionIsBold) {
    TSxPageControl *pc = Pages(3, 390);
    const TRect r = pc->TabRect(2);
    const int x = (r.Left + r.Right) / 2;
    // Top tabs: from the shadow colour at the outer edge to the unselected colour by the card.
    const TColorRef outer = PixelOf(pc, x, r.Top + 1), inner = PixelOf(pc, x, r.Bottom - 2);
    EXPECT_NE(outer, inner);
    EXPECT_LT(GetRValue(outer) + GetGValue(outer) + GetBValue(outer),
              GetRValue(inner) + GetGValue(inner) + GetBValue(inner));
    EXPECT_NEAR(GetGValue(outer), GetGValue(ColorToRGB(clBtnFace)), 8);
    EXPECT_NEAR(GetGValue(inner), GetGValue(ColorToRGB(clWindow)), 8);
    // Bottom tabs turn it round: the shadow is still outermost.
    pc->SetTabOrientation(toBottom);
    const TRect b = pc->TabRect(2);
    EXPECT_LT(GetGValue(PixelOf(pc, x, b.Bottom - 1)), GetGValue(PixelOf(pc, x, b.Top + 1)));
    pc->SetTabOrientation(toTop);
    pc->SetUseGradients(false);
    EXPECT_EQ(PixelOf(pc, x, r.Top + 1), ColorToRGB(clWindow));
    EXPECT_EQ(PixelOf(pc, x, r.Bottom - 2), ColorToRGB(clWindow));

    // The current tab's caption: more ink when bold, and every tab measured bold.
    auto ink = [&](int Tab) {
        const TRect t = pc->TabRect(Tab);
        Display.ProcessMessages();
        const TSurface shot = Display.Snapshot(pc->Handle());
        int dark = 0;
        for (int y = t.Top; y < t.Bottom; ++y)
            for (int xx = t.Left; xx < t.Right; ++xx)
                dark += PixelToRGB(shot.Pixel(xx, y)) == ColorToRGB(clBtnText);
        return dark;
    };
    const int plainInk = ink(0), plainWidth = pc->TabRect(1).Width();
    pc->SetBoldCurrentTab(true);
    EXPECT_GT(ink(0), plainInk);
    EXPECT_GT(pc->TabRect(1).Width(), plainWidth);
    const int notCurrentInk = ink(1), boldWidth = pc->TabRect(1).Width();
    ClickTab(pc, 1);
    EXPECT_GT(ink(1), notCurrentInk) << "only the current tab is bold";
    EXPECT_EQ(pc->TabRect(1).Width(), boldWidth) << "measured bold whether current or not";
}

TEST_F(PageControlTest, TabAndCaptionColoursComeFromTheirSets) {
    TSxPageControl *pc = Pages(3, 390);
    pc->SetUseGradients(false);
    pc->TabColors()->SetUnselected(clYellow);
    pc->TabColors()->SetHighlightBar(clRed);
    const TRect current = pc->TabRect(0), other = pc->TabRect(2);
    EXPECT_EQ(PixelOf(pc, (other.Left + other.Right) / 2, other.Bottom - 2), ColorToRGB(clYellow));
    EXPECT_EQ(PixelOf(pc, (current.Left + current.Right) / 2, current.Top + 2), ColorToRGB(clRed));
    pc->SetUseGradients(true);
    pc->TabColors()->SetShadow(clBlue);
    const TColorRef outer = PixelOf(pc, (other.Left + other.Right) / 2, other.Top + 1);
    EXPECT_GT(GetBValue(outer), 200);
    EXPECT_LT(GetRValue(outer), 60) << "the shaded end is the shadow colour";

    // Captions: current, other and (embossed in two colours) disabled.
    pc->TextColors()->SetSelected(clLime);
    pc->TextColors()->SetUnselected(clFuchsia);
    pc->TextColors()->SetDisabledHighlight(clAqua);
    pc->TextColors()->SetDisabledShadow(clNavy);
    static_cast<TSxTabSheet *>(pc->Pages(1))->SetTabEnabled(false);
    auto ink = [&](int Tab, TColor Colour) {
        const TRect t = pc->TabRect(Tab);
        Display.ProcessMessages();
        const TSurface shot = Display.Snapshot(pc->Handle());
        int n = 0;
        // Short of the slanted end, under which the next tab's caption starts.
        for (int y = t.Top; y < t.Bottom; ++y)
            for (int x = t.Left; x < t.Right - t.Height(); ++x)
                n += PixelToRGB(shot.Pixel(x, y)) == ColorToRGB(Colour);
        return n;
    };
    EXPECT_GT(ink(0, clLime), 0);
    EXPECT_EQ(ink(0, clFuchsia), 0);
    EXPECT_GT(ink(2, clFuchsia), 0);
    EXPECT_GT(ink(1, clAqua), 0);
    EXPECT_GT(ink(1, clNavy), 0);
    EXPECT_EQ(ink(1, clFuchsia), 0) << "a disabled caption is only embossed";
    // Under the mouse a disabled tab stays as it is; an enabled one gets the hot bar.
    pc->SetHotTrackColorType(htctActual);
    pc->SetHotTrackColor(clMaroon);
    for (int tab : {1, 2}) {
        const TRect t = pc->TabRect(tab);
        Display.MouseMove(pc->ClientToScreen({(t.Left + t.Right) / 2, t.Bottom - 4}));
        EXPECT_EQ(ink(tab, clMaroon) > 0, tab == 2) << "tab " << tab;
    }
    Display.SaveSnapshot(pc->Handle(), TEST_BINARY_DIR "/page_control_caption_colours.png");
}

TEST_F(PageControlTest, ColourSetsAndFrameOptionsAreReadFromAForm) {
    const char *text = R"(object TabsForm: TTestForm
  object Tabs: TSxPageControl
    UseColoredTabs = True
    ShowFullFrame = False
    TabColors.HighlightBar = clHotLight
    TextColors.DisabledShadow = clRed
  end
end
)";
    TTestForm form(nullptr);
    ReadComponentText(&form, text, "tabs.form");
    auto *pc = dynamic_cast<TSxPageControl *>(form.FindComponent("Tabs"));
    ASSERT_NE(pc, nullptr);
    EXPECT_TRUE(pc->UseColoredTabs());
    EXPECT_FALSE(pc->ShowFullFrame());
    EXPECT_FALSE(pc->ShowShadow()) << "no shadow without the full frame";
    EXPECT_EQ(pc->TabColors()->HighlightBar(), clHotLight);
    EXPECT_EQ(pc->TabColors()->Unselected(), clWindow);
    EXPECT_EQ(pc->TextColors()->DisabledShadow(), clRed);
    EXPECT_EQ(pc->TextColors()->Selected(), clBtnText);
}

TEST_F(PageControlTest, APageOfItsOwnColourTurnsColouredTabsOn) {
    TSxPageControl *pc = Pages(3, 390);
    pc->SetUseGradients(false);
    ASSERT_FALSE(pc->UseColoredTabs());
    pc->Pages(1)->SetColor(clYellow);
    EXPECT_TRUE(pc->UseColoredTabs());
    const TRect t = pc->TabRect(1);
    const int x = (t.Left + t.Right) / 2;
    EXPECT_EQ(PixelOf(pc, x, t.Bottom - 2), ColorToRGB(clYellow));
    const TRect plain = pc->TabRect(2);
    EXPECT_EQ(PixelOf(pc, (plain.Left + plain.Right) / 2, plain.Bottom - 2), ColorToRGB(pc->Color()));
    // Current, the tab opens into a card of its own colour.
    ClickTab(pc, 1);
    EXPECT_EQ(PixelOf(pc, x, t.Bottom), ColorToRGB(clYellow));
    // Turned off, every page takes the control's colour again.
    pc->SetUseColoredTabs(false);
    for (int i = 0; i < pc->PageCount(); ++i)
        EXPECT_EQ(pc->Pages(i)->Color(), pc->Color()) << "page " << i;
    pc->SetShowFocusRect(false); // the dotted focus line runs along this row
    EXPECT_EQ(PixelOf(pc, x, t.Bottom - 2), ColorToRGB(pc->Color()));
}

TEST_F(PageControlTest, WithoutTheFullFrameOnlyTheSideAlongTheTabsIsFramed) {
    TSxPageControl *pc = Pages(3, 390);
    auto framed = [&](bool Bottom) {
        Display.ProcessMessages();
        const TSurface shot = Display.Snapshot(pc->Handle());
        // A column right of the tabs, across the card's top or bottom edge.
        const int x = pc->Width() - 20, from = Bottom ? pc->Height() - 8 : pc->DisplayRect().Top - 6;
        for (int y = from; y < from + 8; ++y)
            if (PixelToRGB(shot.Pixel(x, y)) != ColorToRGB(pc->Color()))
                return true;
        return false;
    };
    EXPECT_TRUE(framed(true));
    EXPECT_TRUE(framed(false));
    pc->SetShowFullFrame(false);
    EXPECT_FALSE(pc->ShowShadow());
    EXPECT_FALSE(framed(true));
    EXPECT_TRUE(framed(false));
    Display.SaveSnapshot(pc->Handle(), TEST_BINARY_DIR "/page_control_card_side_only.png");
    pc->SetShowShadow(true);
    EXPECT_TRUE(pc->ShowFullFrame());
    EXPECT_TRUE(framed(true));
}

// A page whose tab is hidden stays in view with no tab current; a disabled one hands on.
TEST_F(PageControlTest, AHiddenCurrentTabKeepsItsPageADisabledOneHandsTheSelectionOn) {
    enum Change { Hide, Disable };
    const struct Case {
        int Current;
        Change What;
        std::vector<int> AlreadyDisabled, AlreadyHidden;
        int Expected;
    } cases[] = {
        {1, Hide, {}, {}, 1},
        {4, Hide, {}, {}, 4},
        {1, Disable, {}, {}, 2},
        {4, Disable, {}, {}, 3},         // the last tab: the one before it
        {1, Disable, {}, {2}, 3},        // a hidden tab is passed over
        {2, Disable, {3, 4}, {}, 1},     // none acceptable after it: the nearest before
        {2, Disable, {0, 1, 4}, {3}, 2}, // none anywhere: the page stays
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "current " << c.Current << (c.What == Hide ? " hidden" : " disabled"));
        TSxPageControl *pc = Pages(5, 390);
        auto sheet = [&](int I) { return pc->Pages(I); };
        for (int i : c.AlreadyDisabled)
            sheet(i)->SetTabEnabled(false);
        for (int i : c.AlreadyHidden)
            sheet(i)->SetTabVisible(false);
        pc->SetActivePageIndex(c.Current);
        if (c.What == Hide)
            sheet(c.Current)->SetTabVisible(false);
        else
            sheet(c.Current)->SetTabEnabled(false);
        Display.ProcessMessages();
        EXPECT_EQ(pc->ActivePageIndex(), c.Expected);
        EXPECT_TRUE(pc->Pages(c.Expected)->Visible());
        if (c.Expected != c.Current) {
            EXPECT_FALSE(pc->Pages(c.Current)->Visible());
            EXPECT_EQ(pc->TabIndex(), pc->Pages(c.Expected)->TabIndex());
        }
        if (c.What == Hide) {
            EXPECT_EQ(pc->TabIndex(), -1) << "no tab is current while the page shows";
        }
        delete pc;
    }
}

TEST_F(PageControlTest, TheCurrentTabsBarIsDrawnOnlyWithHotTracking) {
    TSxPageControl *pc = Pages(3, 390);
    pc->SetUseGradients(false);
    pc->TabColors()->SetHighlightBar(clRed);
    const TRect current = pc->TabRect(0);
    const int x = (current.Left + current.Right) / 2;
    EXPECT_EQ(PixelOf(pc, x, current.Top + 2), ColorToRGB(clRed));
    pc->SetHotTrack(false);
    EXPECT_EQ(PixelOf(pc, x, current.Top + 2), ColorToRGB(pc->Color()));
}

TEST_F(TabSidesTest, PagesFillTheCardInsideItsFrame) {
    // 300 x 150, tabs 20 deep after a 2-pixel top: the card starts 22 pixels in on the tab side;
    // its corners are inclusive, so an unframed right or bottom edge reaches the control's edge.
    const struct Case {
        TSxTabOrientation Side;
        bool CardFrame, FullFrame, Shadow;
        TRect Expected;
    } cases[] = {
        {toTop, true, true, true, {1, 23, 297, 147}}, // the shadow takes two pixels right and below
        {toTop, true, true, false, {1, 23, 299, 149}},
        {toTop, true, false, false, {0, 23, 300, 150}}, // framed only along the tabs
        {toTop, false, true, true, {0, 22, 300, 150}},
        {toBottom, true, true, true, {1, 1, 299, 127}}, // no shadow below the tabs
        {toBottom, true, false, false, {0, 0, 300, 127}},
        {toLeft, true, false, false, {23, 0, 300, 150}},
        {toRight, true, false, false, {0, 0, 277, 150}},
        {toRight, false, false, false, {0, 0, 278, 150}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.Side << (c.CardFrame ? " card frame" : "")
                                        << (c.FullFrame ? " full frame" : "") << (c.Shadow ? " shadow" : ""));
        const bool side = c.Side == toLeft || c.Side == toRight;
        TSxPageControl *pc = Sided(c.Side, 3, side ? 150 : 300, false);
        pc->SetWidth(300);
        pc->SetHeight(150);
        pc->SetShowFullFrame(c.FullFrame);
        pc->SetShowShadow(c.Shadow);
        pc->SetShowCardFrame(c.CardFrame);
        Display.ProcessMessages();
        EXPECT_EQ(pc->DisplayRect(), c.Expected);
        EXPECT_EQ(pc->ActivePage()->BoundsRect(), c.Expected) << "the page is aligned there";
        delete pc;
    }
}

TEST_F(PageControlTest, TabHintsShowThePageHintOverItsTab) {
    TSxPageControl *pc = Pages(3, 390);
    pc->SetHint("Pages");
    pc->Pages(1)->SetHint("Second page");
    pc->SetHotTrack(false); // hints work without hot tracking
    auto over = [&](int Tab) {
        const TRect r = pc->TabRect(Tab);
        Display.MouseMove(pc->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
    };
    over(1);
    EXPECT_EQ(pc->Hint(), "Pages") << "off unless asked for";
    pc->SetTabHints(true);
    over(0);
    EXPECT_EQ(pc->Hint(), "Pages") << "a tab without a hint keeps the control's";
    over(1);
    EXPECT_EQ(pc->Hint(), "Second page");
    over(0);
    EXPECT_EQ(pc->Hint(), "Pages");
    over(1);
    Display.MouseMove(pc->ClientToScreen({150, 100}));
    EXPECT_EQ(pc->Hint(), "Pages") << "restored over the card";
    over(1);
    pc->SetTabHints(false);
    EXPECT_EQ(pc->Hint(), "Pages");
}

TEST_F(TabSidesTest, Snapshots) {
    TSxPageControl *bottom = Pages(4, 380);
    bottom->SetHeight(130);
    bottom->SetTabOrientation(toBottom);
    bottom->SetShowCloseButton(true);
    Display.ProcessMessages();
    const TRect r = bottom->TabRect(2);
    Display.MouseMove(bottom->ClientToScreen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
    ASSERT_EQ(bottom->HotTab(), 2);
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/page_control_bottom_tabs.png");
    delete bottom;
    TSxPageControl *left = Pages(4, 380);
    left->SetHeight(240);
    left->SetTabOrientation(toLeft);
    left->SetTextOrientation(orVertical);
    left->SetShowCloseButton(true);
    left->Pages(1)->SetCaption("Two\r\nlines");
    Display.ProcessMessages();
    const TRect l = left->TabRect(0);
    EXPECT_LT(l.Width(), l.Height()) << "turned captions make tall, narrow tabs";
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/page_control_left_tabs.png");
    delete left;
    TSxPageControl *reversed = Pages(12, 380);
    reversed->SetTabSequence(tsReverse);
    reversed->SetBoldCurrentTab(true);
    reversed->SetShowCloseButton(true);
    reversed->SetMargin(4);
    Display.ProcessMessages();
    ASSERT_TRUE(reversed->ScrollingNeeded());
    EXPECT_LT(reversed->ScrollerRect().Left, reversed->TabRect(0).Left) << "the scroller at the strip's start";
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/page_control_reversed_tabs.png");
    delete reversed;
    TSxPageControl *top = Pages(12, 380);
    top->SetShowCloseButton(true);
    top->SetActivePageIndex(2);
    Display.ProcessMessages();
    ASSERT_TRUE(top->ScrollingNeeded());
    EXPECT_LT(top->ScrollerRect().Right, top->CloseButtonRect().Left) << "the close button ends the strip";
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/page_control_scroller_and_close.png");
}

TEST_F(PageControlTest, ShowingAControlBringsItsPageForwardThroughNestedPageControls) {
    TSxPageControl *outer = Pages(3, 300);
    auto *inner = Make<TSxPageControl>(outer->Pages(2));
    inner->SetAlign(alClient);
    std::vector<TSxTabSheet *> innerPages;
    for (int i = 0; i < 2; ++i) {
        innerPages.push_back(new TSxTabSheet(Form));
        innerPages.back()->SetPageControl(inner);
    }
    inner->SetActivePageIndex(0);
    auto *edit = new TEdit(Form);
    edit->SetParent(innerPages[1]);
    int changes = 0;
    outer->OnChange = [&](TObject *) { ++changes; };
    Display.ProcessMessages();
    ASSERT_FALSE(edit->Showing());
    edit->Show();
    Display.ProcessMessages();
    EXPECT_EQ(outer->ActivePage(), outer->Pages(2));
    EXPECT_EQ(outer->TabIndex(), 2);
    EXPECT_EQ(inner->ActivePage(), innerPages[1]);
    EXPECT_TRUE(edit->Showing());
    EXPECT_EQ(changes, 1);
    // A page's own Show makes it the active page as well.
    outer->Pages(0)->Show();
    EXPECT_EQ(outer->ActivePageIndex(), 0);
}

} // namespace
