#include "controls/sx_edits.h"
#include "controls/sx_pages.h"
#include "controls/sx_panel_dock.h"
#include "controls/sx_panels.h"
#include "controls/sx_tree_view.h"
#include "controls/tests/form_fixture.h"
#include "platform/core/text_form.h"
#include "platform/ui/stdctrls/std_edit.h"

namespace {

// Two panel dock sites side by side, a page control dock site below them, and a tool panel.
class DockingTest : public StyledFormTest {
  protected:
    void SetUp() override {
        StyledFormTest::SetUp();
        Form->SetBounds(0, 0, 600, 400);
        Left = Site(0, 0);
        Right = Site(220, 0);
        PagesSite = Make<TSxPageControl>();
        PagesSite->SetBounds(0, 220, 420, 150);
        PagesSite->SetDockSite(true);
        Tools = Make<TSxPanel>();
        Tools->SetCaption("Tools");
        Tools->SetBounds(450, 250, 100, 80);
        Display.ProcessMessages();
    }
    TSxPanel *Site(int X, int Y) {
        auto *p = Make<TSxPanel>();
        p->SetBounds(X, Y, 200, 200);
        p->SetDockSite(true);
        return p;
    }
    // Drags from a client point of one control to a screen point, as the user would.
    void Drag(TControl *From, TPoint Grip, TPoint To) {
        const TPoint start = From->ClientToScreen(Grip);
        Display.MouseDown(start);
        Display.MouseMove({start.x + 10, start.y + 10});
        Display.MouseMove(To);
        Display.MouseUp(To);
        Display.ProcessMessages();
    }
    TPoint GripOf(TSxPanel *Site, TControl *Client) {
        const TRect g = Site->DockManager()->GrabberRect(Client);
        return {g.Left + 10, (g.Top + g.Bottom) / 2};
    }
    TSxPanel *Left = nullptr, *Right = nullptr, *Tools = nullptr;
    TSxPageControl *PagesSite = nullptr;
};

TEST_F(DockingTest, AControlIsDraggedByItsCaptionBarFromSiteToSiteAndOutToFloat) {
    std::vector<std::string> told;
    Left->OnUnDock = [&](TObject *, TControl *Client, TWinControl *NewTarget, bool &) {
        told.push_back("left undock " + Client->Caption() + (NewTarget == Right ? " to right" : ""));
    };
    Right->OnDockDrop = [&](TObject *, TDragDockObject *Source, int, int) {
        told.push_back("right drop " + Source->Control->Caption());
    };
    ASSERT_TRUE(docking::ManualDock(Tools, Left, Left->ClientToScreen({50, 50})));
    EXPECT_EQ(Tools->Parent(), Left);
    EXPECT_EQ(docking::HostDockSite(Tools), Left);
    const TRect inside = Left->AdjustRectForBorders(Left->ClientRect(), true);
    EXPECT_EQ(Tools->BoundsRect(), (TRect{inside.Left, inside.Top + TSxPanelDockManager::GrabberSize, inside.Right,
                                          inside.Bottom}))
        << "the docked control fills the site below its caption bar";
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/docked_panel.png");

    // A click on the bar without moving is no drag.
    Display.Click(Left->ClientToScreen(GripOf(Left, Tools)));
    EXPECT_EQ(Tools->Parent(), Left);

    Drag(Left, GripOf(Left, Tools), Right->ClientToScreen({100, 100}));
    EXPECT_EQ(Tools->Parent(), Right);
    EXPECT_EQ(Left->DockClientCount(), 0);
    EXPECT_EQ(Right->DockClientCount(), 1);
    EXPECT_EQ(told, (std::vector<std::string>{"left undock Tools to right", "right drop Tools"}));

    // Dropped where no site is, it floats in a window of its own.
    Drag(Right, GripOf(Right, Tools), Form->ClientToScreen({500, 50}));
    ASSERT_TRUE(docking::Floating(Tools));
    TCustomForm *host = docking::FloatingHost(Tools);
    EXPECT_EQ(Tools->Parent(), host);
    EXPECT_NE(host, Form);
    EXPECT_EQ(host->Caption(), "Tools");
    EXPECT_EQ(Right->DockClientCount(), 0);
    EXPECT_EQ(docking::HostDockSite(Tools), nullptr);

    // And it docks back; its floating window goes.
    ASSERT_TRUE(docking::ManualDock(Tools, Left, Left->ClientToScreen({50, 50})));
    Display.ProcessMessages();
    EXPECT_FALSE(docking::Floating(Tools));
    EXPECT_EQ(Tools->Parent(), Left);
}

TEST_F(DockingTest, SitesMayRefuseAClientAndTheCrossHidesIt) {
    ASSERT_TRUE(docking::ManualDock(Tools, Left, Left->ClientToScreen({50, 50})));
    Right->OnGetSiteInfo = [](TObject *, TControl *, TRect &, TPoint, bool &CanDock) { CanDock = false; };
    Drag(Left, GripOf(Left, Tools), Right->ClientToScreen({100, 100}));
    EXPECT_EQ(Tools->Parent(), Left) << "the right site refused";
    Right->OnGetSiteInfo = nullptr;
    Left->OnUnDock = [](TObject *, TControl *, TWinControl *, bool &Allow) { Allow = false; };
    Drag(Left, GripOf(Left, Tools), Right->ClientToScreen({100, 100}));
    EXPECT_EQ(Tools->Parent(), Left) << "the left site kept it";
    Left->SetDockSite(false);
    EXPECT_FALSE(docking::ManualDock(new TSxPanel(Form), Left, {})) << "not a dock site";
    const TRect cross = Left->DockManager()->CloseRect(Tools);
    Display.Click(Left->ClientToScreen({(cross.Left + cross.Right) / 2, (cross.Top + cross.Bottom) / 2}));
    EXPECT_FALSE(Tools->Visible());
    EXPECT_EQ(Tools->Parent(), Left) << "closed, not undocked";
}

TEST_F(DockingTest, ACaptionBarShowsWhetherTheFocusIsInItsControl) {
    auto *other = Make<TSxPanel>();
    other->SetCaption("Other");
    ASSERT_TRUE(docking::ManualDock(Tools, Left, {}));
    ASSERT_TRUE(docking::ManualDock(other, Left, {}));
    auto *toolsEdit = new TEdit(Form), *otherEdit = new TEdit(Form);
    toolsEdit->SetParent(Tools);
    otherEdit->SetParent(other);
    auto barColour = [&](TControl *Client) {
        const TRect bar = Left->DockManager()->GrabberRect(Client);
        return PixelOf(Left, bar.Left + (bar.Width() * 3) / 4, bar.Top + 1);
    };
    toolsEdit->SetFocus();
    EXPECT_EQ(barColour(Tools), ColorToRGB(clActiveCaption));
    EXPECT_EQ(barColour(other), ColorToRGB(clInactiveCaption));
    otherEdit->SetFocus();
    EXPECT_EQ(barColour(Tools), ColorToRGB(clInactiveCaption)) << "repainted as the focus left";
    EXPECT_EQ(barColour(other), ColorToRGB(clActiveCaption));
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/docked_panels.png");
}

TEST_F(DockingTest, AClickOnADockedControlRepaintsTheSite) {
    ASSERT_TRUE(docking::ManualDock(Tools, Left, {}));
    Display.ProcessMessages();
    // Another window is active, so the click activates the form again.
    TForm other(nullptr);
    other.SetBounds(500, 500, 100, 100);
    other.Show();
    Display.ProcessMessages();
    int left = 0, right = 0;
    Left->OnPaint = [&](TObject *) { ++left; };
    Right->OnPaint = [&](TObject *) { ++right; };
    Display.ClickControl(Tools);
    Display.ProcessMessages();
    EXPECT_EQ(left, 1) << "the site holding the docked control, once";
    EXPECT_EQ(right, 0);
}

TEST_F(DockingTest, APageControlGivesEachDockedControlAPageWhoseTabIsItsGrip) {
    TSxPanel *other = Make<TSxPanel>();
    other->SetCaption("Other");
    ASSERT_TRUE(docking::ManualDock(Tools, PagesSite, PagesSite->ClientToScreen({50, 50})));
    ASSERT_TRUE(docking::ManualDock(other, PagesSite, PagesSite->ClientToScreen({50, 50})));
    ASSERT_EQ(PagesSite->PageCount(), 2);
    TSxTabSheet *toolsPage = PagesSite->PageOfDockClient(Tools);
    ASSERT_NE(toolsPage, nullptr);
    EXPECT_EQ(toolsPage->Caption(), "Tools");
    EXPECT_EQ(Tools->Parent(), toolsPage);
    EXPECT_EQ(Tools->Align(), alClient);
    EXPECT_EQ(PagesSite->ActivePage(), PagesSite->PageOfDockClient(other)) << "the newest page shows";
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/docked_pages.png");
    // The page follows its control's caption (up to a line break) and visibility.
    Tools->SetCaption("Tool box\r\nsecond line");
    EXPECT_EQ(toolsPage->Caption(), "Tool box");
    Tools->SetVisible(false);
    EXPECT_FALSE(toolsPage->TabVisible());
    Tools->SetVisible(true);
    EXPECT_TRUE(toolsPage->TabVisible());
    EXPECT_NE(PagesSite->ActivePage(), toolsPage);
    Tools->Hide();
    Tools->Show();
    EXPECT_EQ(PagesSite->ActivePage(), toolsPage) << "a docked control that shows brings its page forward";

    // Dragging the tab takes the control to another site; its page goes.
    const TRect tab = PagesSite->TabRect(0);
    Drag(PagesSite, {(tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2}, Right->ClientToScreen({100, 100}));
    EXPECT_EQ(Tools->Parent(), Right);
    EXPECT_EQ(PagesSite->PageCount(), 1);
    Tools->SetCaption("Tools");
    EXPECT_EQ(PagesSite->Pages(0)->Caption(), "Other") << "no longer watched once it left";
    EXPECT_EQ(PagesSite->PageOfDockClient(Tools), nullptr);

    // A double click on a docked control's tab floats it.
    const TRect last = PagesSite->TabRect(0);
    Display.DoubleClick(PagesSite->ClientToScreen({(last.Left + last.Right) / 2, (last.Top + last.Bottom) / 2}));
    Display.ProcessMessages();
    EXPECT_TRUE(docking::Floating(other));
    EXPECT_EQ(PagesSite->PageCount(), 0);
}

TEST_F(DockingTest, AnEditWhoseDragKindIsDockIsDraggedByItselfOntoASiteAndOutToFloat) {
    auto *docks = Make<TSxEdit>();
    docks->SetBounds(450, 20, 120, 21);
    docks->SetText("docks");
    docks->SetDragKind(dkDock);
    auto *stays = Make<TSxEdit>();
    stays->SetBounds(450, 60, 120, 21);
    stays->SetText("stays");
    Display.ProcessMessages();

    // A click without a move stays the edit's own.
    Display.Click(docks->ClientToScreen({5, 5}));
    Display.ProcessMessages();
    EXPECT_TRUE(docks->Focused());
    EXPECT_EQ(docks->Parent(), Form);

    Drag(docks, {5, 5}, Left->ClientToScreen({100, 100}));
    EXPECT_EQ(docks->Parent(), Left);
    EXPECT_EQ(docking::HostDockSite(docks), Left);
    EXPECT_EQ(Left->DockClientCount(), 1);
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/edit_docked_by_itself.png");

    // The usual drag kind leaves the mouse to the edit: it selects text and goes nowhere.
    Drag(stays, {5, 5}, Right->ClientToScreen({100, 100}));
    EXPECT_EQ(stays->Parent(), Form);
    EXPECT_EQ(stays->BoundsRect(), Bounds(450, 60, 120, 21));
    EXPECT_EQ(Right->DockClientCount(), 0);
    EXPECT_EQ(docking::HostDockSite(stays), nullptr);

    // Dragged by itself from its site to where no site is, it floats; and back onto a site.
    Drag(docks, {5, 5}, Form->ClientToScreen({570, 150}));
    ASSERT_TRUE(docking::Floating(docks));
    EXPECT_EQ(Left->DockClientCount(), 0);
    TCustomForm *host = docking::FloatingHost(docks);
    Drag(docks, {5, 5}, Right->ClientToScreen({100, 100}));
    EXPECT_EQ(docks->Parent(), Right);
    EXPECT_FALSE(docking::Floating(docks));
    EXPECT_NE(docks->Parent(), host);

    // A tree docks the same way, beside the edit.
    auto *tree = Make<TSxTreeView>();
    tree->SetBounds(450, 100, 120, 100);
    tree->Items()->Add(nullptr, "node");
    tree->SetDragKind(dkDock);
    Display.ProcessMessages();
    Drag(tree, {60, 80}, Right->ClientToScreen({100, 150}));
    EXPECT_EQ(tree->Parent(), Right);
    EXPECT_EQ(Right->DockClientCount(), 2);
}

TEST_F(DockingTest, FormsNameTheDragKindOfEditsAndTrees) {
    for (const char *cls : {"TSxEdit", "TSxTreeView"}) {
        SCOPED_TRACE(cls);
        TTestForm form(nullptr);
        ReadComponentText(
            &form, AnsiString("object F: TTestForm\n  object C: ") + cls + "\n    DragKind = dkDock\n  end\nend\n",
            "dock.form");
        auto *c = dynamic_cast<TControl *>(form.FindComponent("C"));
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->DragKind(), dkDock);
        EXPECT_NE(WriteComponentText(&form).find("DragKind = dkDock"), AnsiString::npos);
        c->SetDragKind(dkDrag);
        EXPECT_EQ(WriteComponentText(&form).find("DragKind"), AnsiString::npos) << "the default is not written";
    }
}

// The control's own dock events: the start once the drag is under way (a click is no drag), the end
// with the site it landed on, or none when it floats or a site refuses it.
TEST_F(DockingTest, AControlsDockEventsTellWhenItsDragStartsAndWhereItEnds) {
    auto *edit = Make<TSxEdit>();
    edit->SetBounds(450, 20, 120, 21);
    edit->SetText("docks");
    edit->SetDragKind(dkDock);
    std::vector<std::string> told;
    edit->OnStartDock = [&](TObject *Sender, TDragDockObject *&Object) {
        ASSERT_NE(Object, nullptr);
        told.push_back(std::string("start ") + (Sender == edit && Object->Control == edit ? "edit" : "?"));
    };
    TPoint at{-1, -1};
    edit->OnEndDock = [&](TObject *Sender, TObject *Target, int X, int Y) {
        const char *where = Target == Left ? "left" : Target ? "other" : "none";
        told.push_back(std::string("end ") + (Sender == edit ? where : "?"));
        at = {X, Y};
    };
    Display.ProcessMessages();

    Display.Click(edit->ClientToScreen({5, 5}));
    Display.ProcessMessages();
    EXPECT_TRUE(told.empty()) << "a click is no drag";

    const TPoint drop = Left->ClientToScreen({100, 100});
    Drag(edit, {5, 5}, drop);
    ASSERT_EQ(edit->Parent(), Left);
    EXPECT_EQ(told, (std::vector<std::string>{"start edit", "end left"}));
    EXPECT_EQ(at, TPoint(100, 100)) << "the drop point in the site's client coordinates";

    // Refused by the other site: it stays on the left, and the end names no target.
    told.clear();
    Right->OnDockOver = [](TObject *, TDragDockObject *, int, int, TDragState, bool &Accept) { Accept = false; };
    Drag(edit, {5, 5}, Right->ClientToScreen({100, 100}));
    EXPECT_EQ(edit->Parent(), Left);
    EXPECT_EQ(told, (std::vector<std::string>{"start edit", "end none"}));

    // Out to where no site is: it floats, and the end names no target either.
    told.clear();
    Drag(edit, {5, 5}, Form->ClientToScreen({570, 150}));
    EXPECT_TRUE(docking::Floating(edit));
    EXPECT_EQ(told, (std::vector<std::string>{"start edit", "end none"}));
}

class TDockEventsForm : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TForm::TForm;
    int Heard = 0;
    void Started(TObject *, TDragDockObject *&) { ++Heard; }
    void Ended(TObject *, TObject *, int, int) { Heard += 10; }
    static void Publish(TPropertyTable &Table) {
        TPublisher<TDockEventsForm> p(Table);
        p.Method("Started", &TDockEventsForm::Started);
        p.Method("Ended", &TDockEventsForm::Ended);
    }
};
const TMetaClass TDockEventsForm::StaticClass("TDockEventsForm", &TForm::StaticClass, &TDockEventsForm::Publish,
                                              &ComponentFactory<TDockEventsForm>);

TEST_F(DockingTest, FormsNameTheDockEventsOfEditsAndTrees) {
    for (const char *cls : {"TSxEdit", "TSxTreeView"}) {
        SCOPED_TRACE(cls);
        TDockEventsForm form(nullptr);
        ReadComponentText(&form,
                          AnsiString("object F: TDockEventsForm\n  object C: ") + cls +
                              "\n    OnStartDock = Started\n    OnEndDock = Ended\n  end\nend\n",
                          "dock.form");
        auto *c = dynamic_cast<TControl *>(form.FindComponent("C"));
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->OnStartDock && c->OnEndDock);
        TDragDockObject *object = nullptr;
        c->OnStartDock(c, object);
        c->OnEndDock(c, nullptr, 0, 0);
        EXPECT_EQ(form.Heard, 11);
        const AnsiString written = WriteComponentText(&form);
        EXPECT_NE(written.find("OnStartDock = Started"), AnsiString::npos) << written;
        EXPECT_NE(written.find("OnEndDock = Ended"), AnsiString::npos) << written;
    }
}

} // namespace
