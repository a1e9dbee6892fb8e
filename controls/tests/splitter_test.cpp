#include "controls/sx_splitter.h"
#include "controls/tests/form_fixture.h"
#include "platform/core/text_form.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/window_manager.h"

namespace {

class SplitterTest : public StyledFormTest {
  protected:
    // 300 wide, panes side by side, a 4-pixel bar, no border.
    TSxSplitter *Split() {
        auto *s = Make<TSxSplitter>();
        s->SetBounds(10, 10, 300, 120);
        Display.ProcessMessages();
        return s;
    }
    // The bar's centre on the screen, moved by (Dx, Dy).
    TPoint OnBar(TSxSplitter *S, int Dy = 0, int Dx = 0) {
        TRect b = S->BarRect();
        return S->ClientToScreen({(b.Left + b.Right) / 2 + Dx, (b.Top + b.Bottom) / 2 + Dy});
    }
};

TEST_F(SplitterTest, PositionKeepsToTheMargins) {
    TSxSplitter *s = Split();
    s->SetMarginMin(30);
    s->SetMarginMax(50);
    // Upper limit: 300 - 50 - 4 = 246.
    const struct { int Set, Expect; } cases[] = {{100, 100}, {10, 30}, {-20, 30}, {246, 246}, {280, 246}};
    for (auto c : cases) {
        s->SetPosition(c.Set);
        EXPECT_EQ(s->Position(), c.Expect) << c.Set;
    }
    EXPECT_EQ(s->UpperLeft()->Width(), 246);
    EXPECT_EQ(s->BarRect(), (TRect{246, 0, 250, 120}));
    EXPECT_EQ(s->LowerRight()->Left(), 250);
    EXPECT_EQ(s->LowerRight()->Width(), 50);
    // A margin may not take more than the length leaves.
    s->SetMarginMin(400);
    EXPECT_EQ(s->MarginMin(), 250);
    // With one pane hidden nothing is clamped and the other pane takes everything.
    s->SetMarginMin(30);
    s->LowerRight()->SetVisible(false);
    s->SetPosition(5);
    EXPECT_EQ(s->Position(), 5);
    EXPECT_EQ(s->UpperLeft()->Width(), 300);
}

TEST_F(SplitterTest, PercentFollowsTheUsableLength) {
    TSxSplitter *s = Split();
    // Usable length: 300 - 4 / 2 = 298.
    const struct {
        int Percent, Width, Position;
    } cases[] = {{50, 300, 149}, {25, 300, 74 /* 74.5 to the even neighbour */}, {50, 500, 249}, {50, 101, 50}};
    for (auto c : cases) {
        s->SetWidth(c.Width);
        s->SetPercent(c.Percent);
        EXPECT_EQ(s->Position(), c.Position) << c.Percent << "% of " << c.Width;
        EXPECT_TRUE(s->UsePercent());
    }
    // Resizing keeps the bar at its percentage.
    s->SetWidth(300);
    s->SetPercent(50);
    s->SetWidth(600);
    EXPECT_EQ(s->Position(), 299);
    // Percentage margins.
    s->SetPercentMin(20);
    s->SetPercentMax(70);
    s->SetPosition(10);
    EXPECT_EQ(s->Position(), 120); // 20% of 598, rounded
    s->SetPosition(590);
    EXPECT_EQ(s->Position(), 600 - (598 - 419) - 4);
    // A position set by hand updates the percentage.
    s->SetPosition(299);
    EXPECT_EQ(s->Percent(), 50);
}

TEST_F(SplitterTest, DraggingTheBarAndEscape) {
    TSxSplitter *s = Split();
    s->SetPosition(100);
    int changes = 0;
    s->OnChange = [&](TObject *) { ++changes; };
    Display.Drag(OnBar(s), OnBar(s, 0, 40));
    EXPECT_EQ(s->Position(), 140);
    EXPECT_EQ(changes, 1);
    // Escape during a drag leaves the bar where it was.
    Display.MouseDown(OnBar(s));
    Display.MouseMove(OnBar(s, 0, -60));
    EXPECT_EQ(s->DragPosition(), 80);
    Display.PressKey(VK_ESCAPE);
    Display.MouseUp(OnBar(s, 0, -60));
    EXPECT_EQ(s->Position(), 140);
    // A locked bar does not move.
    s->SetLockBar(true);
    Display.Drag(OnBar(s), OnBar(s, 0, 40));
    EXPECT_EQ(s->Position(), 140);
}

TEST_F(SplitterTest, ARealTimeDragRepaintsThePanesAtEveryStep) {
    for (bool realTime : {false, true}) {
        TSxSplitter *s = Split();
        s->SetRealTimeDrag(realTime);
        int paints = 0;
        std::vector<int> paintedBeforeChange;
        s->LowerRight()->OnPaint = [&](TObject *) { ++paints; };
        s->OnChange = [&](TObject *) { paintedBeforeChange.push_back(paints); };
        Display.ProcessMessages();
        paints = 0;
        Display.Drag(OnBar(s), OnBar(s, 0, 40));
        ASSERT_FALSE(paintedBeforeChange.empty());
        EXPECT_EQ(paintedBeforeChange.front() > 0, realTime) << "painted as the bar moved, before it was told";
        EXPECT_EQ(s->Position(), 140);
        delete s;
    }
}

TEST_F(SplitterTest, HotSpotCollapsesAndRestores) {
    TSxSplitter *s = Split();
    s->SetMarginMin(30);
    s->SetHotSpotVisible(true);
    EXPECT_EQ(s->SplitterWidth(), 7) << "room for the hot spot";
    s->SetPosition(120);
    int clicks = 0;
    s->OnHotSpotClick = [&](TObject *) { ++clicks; };
    Display.Click(OnBar(s));
    EXPECT_TRUE(s->HotSpotClosed());
    EXPECT_EQ(s->Position(), 0) << "past MarginMin while collapsed";
    Display.Click(OnBar(s));
    EXPECT_FALSE(s->HotSpotClosed());
    EXPECT_EQ(s->Position(), 120);
    EXPECT_EQ(clicks, 2);
    // Dragging after a collapse clears it.
    Display.Click(OnBar(s));
    ASSERT_TRUE(s->HotSpotClosed());
    Display.Drag(OnBar(s, 50), OnBar(s, 50, 60));
    EXPECT_FALSE(s->HotSpotClosed());
    EXPECT_EQ(s->Position(), 60);
}

TEST_F(SplitterTest, HotSpotLightsUnderTheMouseAndItsArrowsShowTheWay) {
    TSxSplitter *s = Split();
    s->SetHotSpotVisible(true);
    s->SetHotSpotHighlight(clRed);
    s->SetPosition(120);
    Display.ProcessMessages();
    const TRect h = s->HotSpotRect();
    ASSERT_EQ(h, TRect(120, 36, 127, 84)) << "40% of the 120-pixel bar, about its middle";
    const int mid = (h.Left + h.Right) / 2, inner = mid - 1, outer = mid + 1;
    // Plain: button face inside a shadow frame.
    EXPECT_EQ(PixelOf(s, h.Left, 40), ColorToRGB(clBtnShadow));
    EXPECT_EQ(PixelOf(s, mid, 41), ColorToRGB(clBtnFace));
    // Open, collapsing towards the left: the arrows' points face left (the first row is one pixel).
    EXPECT_EQ(PixelOf(s, inner, 46), ColorToRGB(clHighlight)) << "point";
    EXPECT_NE(PixelOf(s, inner, 44), ColorToRGB(clHighlight));
    EXPECT_EQ(PixelOf(s, outer, 44), ColorToRGB(clHighlight)) << "base";
    // The grip: a light dot with a dark one below to the right.
    EXPECT_EQ(PixelOf(s, mid, 51), ColorToRGB(clHighlightText));
    EXPECT_EQ(PixelOf(s, mid + 1, 52), ColorToRGB(clHighlight));

    Display.MouseMove(s->ClientToScreen({mid, 60}));
    EXPECT_TRUE(s->HotSpotHot());
    EXPECT_EQ(PixelOf(s, mid, 41), ColorToRGB(clRed));
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/splitter_hot_spot.png");
    Display.MouseMove(s->ClientToScreen({mid, 100}));
    EXPECT_FALSE(s->HotSpotHot()) << "on the bar but off the hot spot";
    EXPECT_EQ(PixelOf(s, mid, 41), ColorToRGB(clBtnFace));

    // Collapsed to the left, the arrows turn round.
    Display.Click(s->ClientToScreen({mid, 60}));
    ASSERT_TRUE(s->HotSpotClosed());
    Display.MouseMove(s->ClientToScreen({200, 100}));
    const TRect c = s->HotSpotRect();
    const int cmid = (c.Left + c.Right) / 2;
    EXPECT_EQ(PixelOf(s, cmid - 1, 44), ColorToRGB(clHighlight)) << "base";
    EXPECT_NE(PixelOf(s, cmid + 1, 44), ColorToRGB(clHighlight));
    EXPECT_EQ(PixelOf(s, cmid + 1, 46), ColorToRGB(clHighlight)) << "point";
}

TEST_F(SplitterTest, CursorShowsWhichWayTheBarMovesAndWhereTheHotSpotIs) {
    TSxSplitter *s = Split();
    s->SetHotSpotVisible(true);
    s->SetPosition(120);
    const struct {
        TOrientation Orientation;
        bool LockBar;
        int AlongBar; // offset from the bar's centre along it
        TCursor Expect;
    } cases[] = {
        {orHorizontal, false, 0, TSxSplitter::SplitHorzHotSpotCursor},
        {orHorizontal, false, 50, TSxSplitter::SplitHorzCursor},
        {orVertical, false, 0, TSxSplitter::SplitVertHotSpotCursor},
        {orVertical, false, 100, TSxSplitter::SplitVertCursor},
        {orHorizontal, true, 50, crDefault},
    };
    for (const auto &c : cases) {
        s->SetOrientation(c.Orientation);
        s->SetLockBar(c.LockBar);
        s->SetPosition(c.Orientation == orHorizontal ? 120 : 50);
        Display.ProcessMessages();
        const bool across = c.Orientation == orHorizontal;
        Display.MouseMove(OnBar(s, across ? c.AlongBar : 0, across ? 0 : c.AlongBar));
        EXPECT_EQ(GetCursor(), Screen->Cursors(c.Expect)) << c.Orientation << c.LockBar << c.AlongBar;
    }
    // Off the bar the panes' usual cursor shows.
    s->SetLockBar(false);
    s->SetOrientation(orHorizontal);
    Display.ProcessMessages();
    Display.MouseMove(s->ClientToScreen({20, 20}));
    EXPECT_EQ(GetCursor(), Screen->Cursors(crDefault));
}

TEST_F(SplitterTest, BothWaysHotSpotLightsTheHalfUnderTheMouse) {
    TSxSplitter *s = Split();
    s->SetOrientation(orVertical);
    s->SetHotSpotVisible(true);
    s->SetHotSpotDirection(hsdBoth);
    s->SetHotSpotHighlight(clRed);
    s->SetPosition(60);
    Display.ProcessMessages();
    const TRect h = s->HotSpotRect();
    const int centre = (h.Left + h.Right) / 2, y = h.Top + 2;
    EXPECT_EQ(PixelOf(s, centre, y), ColorToRGB(clBtnShadow)) << "the divider";
    Display.MouseMove(s->ClientToScreen({h.Left + 4, y}));
    EXPECT_EQ(PixelOf(s, h.Left + 4, y), ColorToRGB(clRed));
    EXPECT_EQ(PixelOf(s, h.Right - 4, y), ColorToRGB(clBtnFace));
    Display.MouseMove(s->ClientToScreen({h.Right - 4, y}));
    EXPECT_EQ(PixelOf(s, h.Left + 4, y), ColorToRGB(clBtnFace));
    EXPECT_EQ(PixelOf(s, h.Right - 4, y), ColorToRGB(clRed));
    // A click on the second half collapses towards the bottom; the first half restores.
    Display.Click(s->ClientToScreen({h.Right - 4, y}));
    EXPECT_EQ(s->Position(), 120 - 7);
    const TRect c = s->HotSpotRect();
    Display.Click(s->ClientToScreen({c.Left + 4, c.Top + 2}));
    EXPECT_FALSE(s->HotSpotClosed());
    EXPECT_EQ(s->Position(), 60);
}

TEST_F(SplitterTest, OneWayHotSpotsCollapseTowardsTheirEndAndPointTheirArrows) {
    struct Case {
        THotSpotDirection Direction;
        int Collapsed;
    } cases[] = {{hsdMin, 0}, {hsdMax, 120 - 7}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Direction);
        TSxSplitter *s = Split();
        s->SetOrientation(orVertical);
        s->SetHotSpotVisible(true);
        s->SetHotSpotDirection(c.Direction);
        s->SetPosition(60);
        Display.ProcessMessages();
        // The first arrow, 8 pixels in: its one-pixel point is the row nearest where the bar will go.
        auto pointsUp = [&] {
            Display.MouseMove(s->ClientToScreen({2, 2}));
            const TRect h = s->HotSpotRect();
            const int x = h.Left + 8, mid = (h.Top + h.Bottom) / 2;
            const TColorRef lit = ColorToRGB(clHighlight);
            EXPECT_EQ(PixelOf(s, x + 2, mid - 1), lit);
            EXPECT_EQ(PixelOf(s, x + 2, mid + 1), lit);
            EXPECT_NE(PixelOf(s, x, mid - 1) == lit, PixelOf(s, x, mid + 1) == lit) << "a point and a base";
            return PixelOf(s, x, mid + 1) == lit;
        };
        EXPECT_EQ(pointsUp(), c.Direction == hsdMin);
        // Either half of the hot spot goes the one way.
        TRect h = s->HotSpotRect();
        Display.Click(s->ClientToScreen({h.Right - 4, h.Top + 2}));
        EXPECT_TRUE(s->HotSpotClosed());
        EXPECT_EQ(s->Position(), c.Collapsed);
        EXPECT_EQ(pointsUp(), c.Direction == hsdMax) << "closed, the arrows point back";
        h = s->HotSpotRect();
        Display.Click(s->ClientToScreen({h.Left + 4, h.Top + 2}));
        EXPECT_FALSE(s->HotSpotClosed());
        EXPECT_EQ(s->Position(), 60);
        delete s;
    }
}

TEST_F(SplitterTest, ASqueezedPaneGrowsBack) {
    TSxSplitter *s = Split();
    s->SetPositionAndRemember(200);
    s->SetWidth(150);
    EXPECT_EQ(s->Position(), 146);
    s->SetWidth(400);
    EXPECT_EQ(s->Position(), 200);
    // The lower pane can be the one that keeps its size.
    s->SetFixedPane(fpLowerRight);
    s->SetWidth(500);
    EXPECT_EQ(s->Position(), 300);
}

TEST_F(SplitterTest, BarStylesDrawGroovesRidgesOrAGradient) {
    const struct {
        TSplitterStyle Style;
        TColor FirstStripEdge; // the first strip's left column: dark for a groove, light for a ridge
    } cases[] = {{ssStandard, clBtnFace}, {ssGroove, clBtnShadow}, {ssBump, clBtnHighlight}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Style));
        TSxSplitter *s = Split();
        s->SetSplitterStyle(c.Style);
        EXPECT_EQ(s->SplitterWidth(), c.Style == ssStandard ? 4 : 6) << "a drawn bar is at least 6 wide";
        const TRect b = s->BarRect();
        const int first = (b.Left + b.Right) / 2 - 3;
        EXPECT_EQ(PixelOf(s, first, (b.Top + b.Bottom) / 2), ColorToRGB(c.FirstStripEdge));
        delete s;
    }
    TSxSplitter *s = Split();
    s->SetOrientation(orVertical);
    s->SetSplitterStyle(ssGroupBar);
    s->SetSplitterWidth(20);
    const TRect b = s->BarRect();
    const int x = (b.Left + b.Right) / 2;
    EXPECT_NE(PixelOf(s, x, b.Top + 1), PixelOf(s, x, b.Bottom - 2)) << "a gradient runs across the group bar";
    s->SetUseGradients(false);
    EXPECT_EQ(PixelOf(s, x, b.Top + 1), PixelOf(s, x, b.Bottom - 2));
}

TEST_F(SplitterTest, AFormNamesItsPropertiesAndPanesAndThePanesDockWithTheSplitterAsSender) {
    const char *text = R"(object SplitForm: TTestForm
  Left = 0
  Top = 0
  Width = 400
  Height = 300
  object Split: TSxSplitter
    Left = 0
    Top = 0
    Width = 300
    Height = 150
    Orientation = orVertical
    Position = 60
    MarginMin = 20
    SplitterWidth = 6
    SplitterStyle = ssGroove
    HotSpotVisible = True
    HotSpotDirection = hsdBoth
    SelectedPane = spLowerRight
    UpperLeft.DockSite = True
    UpperLeft.Color = clYellow
    LowerRight.FlatColorAdjustment = 10
    LowerRight.TabStop = True
  end
end
)";
    TTestForm form(nullptr);
    ReadComponentText(&form, text, "split.form");
    auto *s = dynamic_cast<TSxSplitter *>(form.FindComponent("Split"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Orientation(), orVertical);
    EXPECT_EQ(s->Position(), 60);
    EXPECT_EQ(s->MarginMin(), 20);
    EXPECT_EQ(s->SplitterStyle(), ssGroove);
    EXPECT_EQ(s->SplitterWidth(), 7) << "the hot spot wants 7 pixels";
    EXPECT_EQ(s->HotSpotDirection(), hsdBoth);
    EXPECT_TRUE(s->UpperLeft()->DockSite());
    EXPECT_FALSE(s->LowerRight()->DockSite());
    EXPECT_EQ(s->UpperLeft()->Color(), clYellow);
    EXPECT_EQ(s->LowerRight()->FlatColorAdjustment(), 10);
    EXPECT_TRUE(s->LowerRight()->TabStop());
    EXPECT_FALSE(s->UpperLeft()->TabStop());
    s->SetTransparent(true);
    EXPECT_TRUE(s->UpperLeft()->Transparent() && s->LowerRight()->Transparent()) << "the panes follow";
    form.SetColor(clTeal);
    s->SetParentColor(true);
    EXPECT_EQ(s->Color(), clTeal);
    EXPECT_EQ(s->UpperLeft()->Color(), clTeal) << "the panes take the colour through the splitter";
    EXPECT_TRUE(s->LowerRight()->ParentColor());
    const AnsiString written = WriteComponentText(&form);
    for (const char *line : {"Orientation = orVertical", "Position = 60", "UpperLeft.DockSite = True",
                             "LowerRight.FlatColorAdjustment = 10", "HotSpotDirection = hsdBoth"})
        EXPECT_NE(written.find(line), AnsiString::npos) << line;
    EXPECT_EQ(written.find("UpperLeft.Visible"), AnsiString::npos) << "defaults are not written";
    EXPECT_EQ(s->SelectedPane(), spLowerRight);
    EXPECT_EQ(written.find("SelectedPane"), AnsiString::npos) << "a designer's choice, never stored";

    // Docking onto the upper pane is told through the splitter's own events.
    std::vector<TObject *> senders;
    s->OnULGetSiteInfo = [&](TObject *Sender, TControl *, TRect &, TPoint, bool &) { senders.push_back(Sender); };
    s->OnULDockDrop = [&](TObject *Sender, TDragDockObject *Source, int, int) {
        senders.push_back(Sender);
        EXPECT_EQ(Source->Control->Name(), "Tool");
    };
    auto *tool = new TSxPanel(&form);
    tool->SetName("Tool");
    ASSERT_TRUE(docking::ManualDock(tool, s->UpperLeft(), {}));
    EXPECT_EQ(tool->Parent(), s->UpperLeft());
    EXPECT_EQ(senders, (std::vector<TObject *>{s, s}));
    EXPECT_FALSE(docking::ManualDock(new TSxPanel(&form), s->LowerRight(), {})) << "not a dock site";
}

TEST_F(SplitterTest, AFormKeepsEachChildOnItsPaneAndTheCollapsedState) {
    TTestForm form(nullptr);
    form.SetName("SplitForm");
    auto *split = new TSxSplitter(&form);
    split->SetName("Split");
    split->SetParent(&form);
    split->SetBounds(0, 0, 300, 120);
    split->SetHotSpotVisible(true);
    auto *tree = new TSxPanel(&form), *list = new TSxPanel(&form);
    tree->SetName("Tree");
    list->SetName("List");
    tree->SetParent(split->UpperLeft());
    list->SetParent(split->LowerRight());
    split->SetPosition(120);
    // Collapse the upper pane with the hot spot.
    form.Show();
    Display.ProcessMessages();
    const TRect spot = split->HotSpotRect();
    Display.Click(split->ClientToScreen({(spot.Left + spot.Right) / 2, (spot.Top + spot.Bottom) / 2}));
    ASSERT_TRUE(split->HotSpotClosed());
    const AnsiString text = WriteComponentText(&form);
    for (const char *line : {"UpperLeftControls = (", "LowerRightControls = (", "HotSpotClosed = True",
                             "HotSpotPosition = 120", "BarSize = ("})
        EXPECT_NE(text.find(line), AnsiString::npos) << line << "\n" << text;

    // Older forms carry limits that are margins now: read and dropped.
    AnsiString older = text;
    older.insert(older.find("    Orientation") == AnsiString::npos ? older.find("    HotSpotVisible") : older.find("    Orientation"),
                 "    PositionMin = 10\n");
    TTestForm copy(nullptr);
    ReadComponentText(&copy, older, "split.form");
    auto *s = dynamic_cast<TSxSplitter *>(copy.FindComponent("Split"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(copy.FindComponent("Tree") ? static_cast<TControl *>(copy.FindComponent("Tree"))->Parent() : nullptr,
              s->UpperLeft());
    EXPECT_EQ(copy.FindComponent("List") ? static_cast<TControl *>(copy.FindComponent("List"))->Parent() : nullptr,
              s->LowerRight());
    EXPECT_TRUE(s->HotSpotClosed());
    EXPECT_EQ(s->Position(), 0);
    // A second click restores the position from before the collapse.
    copy.Show();
    Display.ProcessMessages();
    const TRect again = s->HotSpotRect();
    Display.Click(s->ClientToScreen({(again.Left + again.Right) / 2, (again.Top + again.Bottom) / 2}));
    EXPECT_EQ(s->Position(), 120);
}

TEST_F(SplitterTest, AReadFormKeepsTheTabOrderAndActiveControlOfPaneChildren) {
    TTestForm form(nullptr);
    form.SetName("SplitForm");
    form.SetBounds(0, 0, 400, 300);
    auto *split = new TSxSplitter(&form);
    split->SetName("Split");
    split->SetParent(&form);
    split->SetBounds(0, 0, 300, 200);
    auto add = [&](const char *Name, TWinControl *Parent, int Top) {
        auto *e = new TEdit(&form);
        e->SetName(Name);
        e->SetParent(Parent);
        e->SetBounds(5, Top, 60, 20);
        return e;
    };
    add("First", split->UpperLeft(), 5);
    add("Second", split->UpperLeft(), 30)->SetTabOrder(0);
    // A splitter nested on a pane is laid out by its own loading.
    auto *inner = new TSxSplitter(&form);
    inner->SetName("Inner");
    inner->SetParent(split->LowerRight());
    inner->SetAlign(alClient);
    inner->SetPosition(50);
    add("Deep", inner->LowerRight(), 5);
    form.SetActiveControl(static_cast<TWinControl *>(form.FindComponent("First")));
    const AnsiString text = WriteComponentText(&form);

    TTestForm copy(nullptr);
    ReadComponentText(&copy, text, "split.form");
    auto *s = dynamic_cast<TSxSplitter *>(copy.FindComponent("Split"));
    auto *first = dynamic_cast<TWinControl *>(copy.FindComponent("First"));
    auto *second = dynamic_cast<TWinControl *>(copy.FindComponent("Second"));
    auto *in = dynamic_cast<TSxSplitter *>(copy.FindComponent("Inner"));
    auto *deep = dynamic_cast<TWinControl *>(copy.FindComponent("Deep"));
    ASSERT_TRUE(s && first && second && in && deep);
    EXPECT_EQ(first->Parent(), s->UpperLeft());
    EXPECT_EQ(second->TabOrder(), 0) << text;
    EXPECT_EQ(first->TabOrder(), 1);
    EXPECT_EQ(copy.ActiveControl(), first) << "the active control survives the move to its pane";
    EXPECT_EQ(in->Parent(), s->LowerRight());
    EXPECT_EQ(deep->Parent(), in->LowerRight());
    EXPECT_EQ(in->UpperLeft()->Width(), 50);
    EXPECT_EQ(in->LowerRight()->Left(), 54);
    EXPECT_EQ(in->Width(), s->LowerRight()->Width());
}

TEST_F(SplitterTest, AContextClickOnAControlOfAPaneReachesThePanesEvent) {
    TSxSplitter *s = Split();
    auto *panel = new TSxPanel(Form);
    panel->SetParent(s->LowerRight());
    panel->SetBounds(5, 5, 40, 40);
    TObject *sender = nullptr;
    TPoint where{-1, -1};
    s->GetPaneData(2)->OnContextPopup = [&](TObject *Sender, TPoint P, bool &Handled) {
        sender = Sender;
        where = P;
        Handled = true;
    };
    const TPoint screen = panel->ClientToScreen({10, 12});
    EXPECT_EQ(panel->Perform(WM_CONTEXTMENU, 0, MAKELPARAM(screen.x, screen.y)), 1);
    EXPECT_EQ(sender, s->LowerRight());
    EXPECT_EQ(where, s->LowerRight()->ScreenToClient(screen));
    sender = nullptr;
    auto *other = new TSxPanel(Form);
    other->SetParent(s->UpperLeft());
    other->Perform(WM_CONTEXTMENU, 0, MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(sender, nullptr) << "the other pane has no handler";
}

TEST_F(SplitterTest, TheMouseOverABarePaneGoesToTheSplitterUnlessThePaneIsADockSite) {
    TSxSplitter *s = Split();
    auto *edit = new TEdit(Form);
    edit->SetBounds(10, 10, 60, 20);
    edit->SetParent(s->LowerRight());
    Display.ProcessMessages();
    const TPoint upper = s->UpperLeft()->ClientToScreen({50, 60});
    EXPECT_EQ(WindowFromPoint(upper), s->Handle());
    EXPECT_EQ(WindowFromPoint(s->LowerRight()->ClientToScreen({90, 60})), s->Handle());
    EXPECT_EQ(WindowFromPoint(edit->ClientToScreen({5, 5})), edit->Handle()) << "controls on a pane take it";
    s->UpperLeft()->SetDockSite(true);
    EXPECT_EQ(WindowFromPoint(upper), s->UpperLeft()->Handle()) << "a dock site sees the mouse itself";
}

TEST_F(SplitterTest, ADockSiteSplitterLaysItsPanesOverItsBorders) {
    TSxSplitter *s = Split();
    s->SetBorderOuter(fsRaised);
    EXPECT_EQ(s->UpperLeft()->BoundsRect(), (TRect{2, 2, 102, 118}));
    EXPECT_EQ(s->LowerRight()->BoundsRect(), (TRect{106, 2, 298, 118}));
    s->SetDockSite(true);
    EXPECT_EQ(s->UpperLeft()->BoundsRect(), (TRect{0, 0, 100, 120}));
    EXPECT_EQ(s->LowerRight()->BoundsRect(), (TRect{104, 0, 300, 120}));
    EXPECT_EQ(s->BarRect(), (TRect{100, 0, 104, 120}));
}

TEST_F(SplitterTest, ShowingAControlOnAHiddenPaneShowsThePaneAndTakesTheFocusOffTheOther) {
    TSxSplitter *s = Split();
    auto *left = new TEdit(Form);
    left->SetParent(s->UpperLeft());
    auto *right = new TEdit(Form);
    right->SetParent(s->LowerRight());
    s->UpperLeft()->SetVisible(false);
    Display.ProcessMessages();
    EXPECT_EQ(s->LowerRight()->BoundsRect(), (TRect{0, 0, 300, 120})) << "one pane takes everything";
    right->SetFocus();
    Display.ProcessMessages();
    left->Show();
    Display.ProcessMessages();
    EXPECT_TRUE(s->UpperLeft()->Visible());
    EXPECT_EQ(s->LowerRight()->Left(), 104) << "the bar is back between the panes";
    EXPECT_TRUE(s->Focused()) << "the focus left the pane that moved";
    // Showing a pane that shows already leaves the focus alone.
    right->SetFocus();
    right->Show();
    EXPECT_TRUE(right->Focused());
}

TEST_F(SplitterTest, PaintedOffScreenItLooksTheSame) {
    TSxSplitter *s = Split();
    s->SetSplitterStyle(ssGroove);
    s->SetHotSpotVisible(true);
    s->SetBorderOuter(fsLowered);
    s->UpperLeft()->SetColor(clYellow);
    const TSurface direct = Display.Snapshot(s->Handle());
    s->SetDoubleBuffered(true);
    s->Invalidate();
    const TSurface buffered = Display.Snapshot(s->Handle());
    ASSERT_EQ(direct.Width(), buffered.Width());
    int differing = 0;
    for (int y = 0; y < direct.Height(); ++y)
        for (int x = 0; x < direct.Width(); ++x)
            differing += direct.Pixel(x, y) != buffered.Pixel(x, y);
    EXPECT_EQ(differing, 0);
}

} // namespace
