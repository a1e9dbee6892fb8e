// Docking driven by the mouse: a control dragged by its caption bar into a splitter's panes and
// out again, and what a panel's dock options change in what the user sees.
#include "controls/sx_panel_dock.h"
#include "controls/sx_panels.h"
#include "controls/sx_splitter.h"
#include "controls/tests/form_fixture.h"

#include <string>
#include <vector>

namespace {

class PaneDockingTest : public StyledFormTest {
  protected:
    void SetUp() override {
        StyledFormTest::SetUp();
        Form->SetBounds(0, 0, 640, 420);
        Split = Make<TSxSplitter>();
        Split->SetBounds(0, 0, 400, 200);
        Split->UpperLeft()->SetDockSite(true);
        Split->LowerRight()->SetDockSite(true);
        Home = Make<TSxPanel>();
        Home->SetBounds(0, 220, 200, 150);
        Home->SetDockSite(true);
        Tools = Make<TSxPanel>();
        Tools->SetCaption("Tools");
        Tools->SetBounds(450, 250, 100, 80);
        Display.ProcessMessages();
        ASSERT_TRUE(docking::ManualDock(Tools, Home, {}));
        Display.ProcessMessages();
    }
    void Drag(TPoint From, TPoint To) {
        Display.MouseDown(From);
        Display.MouseMove({From.x + 10, From.y + 10});
        Display.MouseMove(To);
        Display.MouseUp(To);
        Display.ProcessMessages();
    }
    // The screen point of Client's caption bar on Site, a little in from its left end.
    TPoint Grip(TSxPanel *Site) {
        const TRect g = Site->DockManager()->GrabberRect(Tools);
        return Site->ClientToScreen({g.Left + 10, (g.Top + g.Bottom) / 2});
    }
    TSxSplitter *Split = nullptr;
    TSxPanel *Home = nullptr, *Tools = nullptr;
};

struct PaneEvents {
    const char *Name;
    TGetSiteInfoEvent TSxSplitter::*Info;
    TDockOverEvent TSxSplitter::*Over;
    TDockDropEvent TSxSplitter::*Drop;
    TUnDockEvent TSxSplitter::*UnDock;
};

const PaneEvents Sides[] = {
    {"upper left", &TSxSplitter::OnULGetSiteInfo, &TSxSplitter::OnULDockOver, &TSxSplitter::OnULDockDrop,
     &TSxSplitter::OnULUnDock},
    {"lower right", &TSxSplitter::OnLRGetSiteInfo, &TSxSplitter::OnLRDockOver, &TSxSplitter::OnLRDockDrop,
     &TSxSplitter::OnLRUnDock},
};

TEST_F(PaneDockingTest, EachPaneTellsItsOwnSplitterEventsInOrderAndARefusalKeepsTheControlOut) {
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(Sides[side].Name);
        const PaneEvents &ev = Sides[side];
        const PaneEvents &other = Sides[1 - side];
        TSxPanel *pane = side == 0 ? static_cast<TSxPanel *>(Split->UpperLeft())
                                   : static_cast<TSxPanel *>(Split->LowerRight());
        std::vector<std::string> told;
        auto where = [](int X, int Y) { return " " + std::to_string(X) + "," + std::to_string(Y); };
        bool acceptOver = true, allowUndock = true;
        Split->*ev.Info = [&](TObject *Sender, TControl *Client, TRect &, TPoint At, bool &) {
            EXPECT_EQ(Sender, Split);
            told.push_back("info " + Client->Caption() + where(At.x, At.y));
        };
        Split->*ev.Over = [&](TObject *Sender, TDragDockObject *Source, int X, int Y, TDragState, bool &Accept) {
            EXPECT_EQ(Sender, Split);
            told.push_back("over " + Source->Control->Caption() + where(X, Y));
            Accept = acceptOver;
        };
        Split->*ev.Drop = [&](TObject *Sender, TDragDockObject *Source, int X, int Y) {
            EXPECT_EQ(Sender, Split);
            EXPECT_EQ(Source->Control->Parent(), pane) << "told once it is there";
            told.push_back("drop " + Source->Control->Caption() + where(X, Y));
        };
        Split->*ev.UnDock = [&](TObject *Sender, TControl *Client, TWinControl *NewTarget, bool &Allow) {
            EXPECT_EQ(Sender, Split);
            told.push_back("undock " + Client->Caption() +
                           (NewTarget == Home ? " to home" : NewTarget ? " elsewhere" : " to float"));
            Allow = allowUndock;
        };
        Split->*other.Info = [&](TObject *, TControl *, TRect &, TPoint, bool &) { told.push_back("other pane"); };
        Split->*other.Over = [&](TObject *, TDragDockObject *, int, int, TDragState, bool &) {
            told.push_back("other pane");
        };

        const TPoint at{60, 70};
        // Refused while over the pane: it stays at home.
        acceptOver = false;
        Drag(Grip(Home), pane->ClientToScreen(at));
        EXPECT_EQ(Tools->Parent(), Home);
        EXPECT_EQ(docking::HostDockSite(Tools), Home);
        EXPECT_EQ(told, (std::vector<std::string>{"info Tools" + where(60, 70), "over Tools" + where(60, 70)}));

        // Accepted: it lands on the pane, the events in the order the drop goes.
        acceptOver = true;
        told.clear();
        Drag(Grip(Home), pane->ClientToScreen(at));
        EXPECT_EQ(Tools->Parent(), pane);
        EXPECT_EQ(docking::HostDockSite(Tools), pane);
        EXPECT_EQ(told, (std::vector<std::string>{"info Tools" + where(60, 70), "over Tools" + where(60, 70),
                                                  "drop Tools" + where(60, 70)}));

        // Leaving: a refusal keeps it on the pane; allowed, it goes home and the pane is told where.
        told.clear();
        allowUndock = false;
        Drag(Grip(pane), Home->ClientToScreen({100, 100}));
        EXPECT_EQ(Tools->Parent(), pane);
        allowUndock = true;
        Drag(Grip(pane), Home->ClientToScreen({100, 100}));
        EXPECT_EQ(Tools->Parent(), Home);
        EXPECT_EQ(pane->DockClientCount(), 0);
        EXPECT_EQ(told, (std::vector<std::string>{"undock Tools to home", "undock Tools to home"}));

        // Dragged out to where no site is, it floats and the pane hears of no target.
        told.clear();
        ASSERT_TRUE(docking::ManualDock(Tools, pane, pane->ClientToScreen({0, 0})));
        Display.ProcessMessages();
        Drag(Grip(pane), Form->ClientToScreen({560, 60}));
        EXPECT_TRUE(docking::Floating(Tools));
        EXPECT_EQ(told, (std::vector<std::string>{"info Tools" + where(0, 0), "over Tools" + where(0, 0),
                                                  "drop Tools" + where(0, 0), "undock Tools to float"}));
        ASSERT_TRUE(docking::ManualDock(Tools, Home, {}));
        Display.ProcessMessages();
        for (auto *e : {&ev, &other}) {
            Split->*e->Info = nullptr;
            Split->*e->Over = nullptr;
            Split->*e->Drop = nullptr;
            Split->*e->UnDock = nullptr;
        }
    }
}

TEST_F(PaneDockingTest, WithoutTheDockManagerADockedControlHasNoCaptionBarAndTurningItOnGivesItOne) {
    auto *plain = Make<TSxPanel>();
    plain->SetBounds(220, 220, 200, 150);
    plain->SetUseDockManager(false);
    plain->SetDockSite(true);
    Display.ProcessMessages();
    Drag(Grip(Home), plain->ClientToScreen({100, 100}));
    ASSERT_EQ(Tools->Parent(), plain);
    EXPECT_EQ(plain->DockManager(), nullptr);
    const TColorRef face = ColorToRGB(plain->Color());
    const TRect inside = plain->AdjustRectForBorders(plain->ClientRect(), true);
    // Keep the control clear of the strip where a bar would go.
    Tools->SetBounds(inside.Left, inside.Top + 30, inside.Width(), inside.Height() - 30);
    EXPECT_EQ(PixelOf(plain, inside.Left + 120, inside.Top + 5), face) << "no caption bar";

    plain->SetUseDockManager(true);
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/docked_manager_on.png");
    ASSERT_NE(plain->DockManager(), nullptr);
    EXPECT_EQ(Tools->BoundsRect(),
              (TRect{inside.Left, inside.Top + TSxPanelDockManager::GrabberSize, inside.Right, inside.Bottom}));
    EXPECT_EQ(PixelOf(plain, inside.Left + 120, inside.Top + 5), ColorToRGB(clInactiveCaption));

    // Off again: the manager goes with its bar, and a press there starts no drag.
    plain->SetUseDockManager(false);
    EXPECT_EQ(plain->DockManager(), nullptr);
    Tools->SetBounds(inside.Left, inside.Top + 30, inside.Width(), inside.Height() - 30);
    EXPECT_EQ(PixelOf(plain, inside.Left + 120, inside.Top + 5), face);
    Drag(plain->ClientToScreen({inside.Left + 120, inside.Top + 5}), Home->ClientToScreen({100, 100}));
    EXPECT_EQ(Tools->Parent(), plain);
}

TEST_F(PaneDockingTest, WithoutClientCaptionsTheBarIsAPlainGripThatStillDrags) {
    const TRect bar = Home->DockManager()->GrabberRect(Tools);
    const int x = bar.Right - 25; // clear of the caption text and the cross
    EXPECT_EQ(PixelOf(Home, x, bar.Top + 4), ColorToRGB(clInactiveCaption));
    Home->SetShowDockClientCaptions(false);
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/docked_plain_grip.png");
    EXPECT_EQ(PixelOf(Home, x, bar.Top + 1), ColorToRGB(Home->Color()));
    EXPECT_EQ(PixelOf(Home, x, bar.Top + 4), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(PixelOf(Home, x, bar.Top + 8), ColorToRGB(clBtnShadow));
    Drag(Grip(Home), Split->UpperLeft()->ClientToScreen({50, 50}));
    EXPECT_EQ(Tools->Parent(), Split->UpperLeft()) << "the grip drags like the bar";
    Split->UpperLeft()->SetShowDockClientCaptions(false);
    Split->UpperLeft()->SetShowDockClientCaptions(true);
    const TRect paneBar = Split->UpperLeft()->DockManager()->GrabberRect(Tools);
    EXPECT_EQ(PixelOf(Split->UpperLeft(), paneBar.Right - 25, paneBar.Top + 4), ColorToRGB(clInactiveCaption));
}

} // namespace
