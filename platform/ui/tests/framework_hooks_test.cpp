// The framework's ways in for the menus and actions (shortcut, menu-bar, idle and hint hooks), and
// former faults: a windowed child freed while still parented.
#include "platform/display/headless_display.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/forms.h"

#include <gtest/gtest.h>

namespace {

class FrameworkHooks : public ::testing::Test {
  protected:
    void SetUp() override { Application->Initialize(); }
    void TearDown() override {
        SetFormShortCutHook(nullptr);
        SetFormMenuHook(nullptr);
        SetIdleHook(nullptr);
        SetHintHook(nullptr);
    }
    THeadlessDisplay Display;
};

TEST_F(FrameworkHooks, FreedWindowedChildLeavesTheTabList) {
    TForm form(nullptr);
    form.SetBounds(10, 10, 200, 150);
    auto *a = new TCustomControl(&form);
    auto *b = new TCustomControl(&form);
    auto *c = new TCustomControl(&form);
    for (TCustomControl *w : {a, b, c}) {
        w->SetParent(&form);
        w->SetTabStop(true);
    }
    form.Show();
    Display.ProcessMessages();
    delete b;
    std::vector<TWinControl *> order;
    form.GetTabOrderList(order);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], a);
    EXPECT_EQ(order[1], c);
    EXPECT_EQ(form.ControlCount(), 2);
    // Walking the tab order after the free must not touch the freed control.
    EXPECT_EQ(form.FindNextControl(a, true, true, false), c);
    EXPECT_EQ(c->TabOrder(), 1);
}

bool GTakeCtrlK(TCustomForm *, TMessage &Message) { return Message.WParam == 'K' && GetKeyState(VK_CONTROL) < 0; }

TEST_F(FrameworkHooks, ShortCutHookRunsAfterOnShortCut) {
    TForm form(nullptr);
    form.SetBounds(10, 10, 200, 150);
    auto *box = new TCustomControl(&form);
    box->SetParent(&form);
    box->SetTabStop(true);
    form.Show();
    box->SetFocus();
    Display.ProcessMessages();
    SetFormShortCutHook(&GTakeCtrlK);
    bool seen = false;
    form.OnShortCut = [&](TMessage &, bool &Handled) {
        seen = true;
        Handled = false;
    };
    TMessage key{CN_KEYDOWN, 'K', 0, 0};
    EXPECT_FALSE(form.IsShortCut(key)); // Ctrl is up
    EXPECT_TRUE(seen);
    Display.KeyDown(VK_CONTROL);
    EXPECT_TRUE(form.IsShortCut(key));
    Display.KeyUp(VK_CONTROL);
    // OnShortCut taking the key keeps it from the hook.
    form.OnShortCut = [](TMessage &, bool &Handled) { Handled = true; };
    SetFormShortCutHook([](TCustomForm *, TMessage &) -> bool { throw Exception("must not run"); });
    EXPECT_TRUE(form.IsShortCut(key));
}

constexpr int BarHeight = 20;

// A bar of fixed height above the client area, as the menus draw theirs.
bool GBarHook(TCustomForm *Form, TMessage &Message) {
    if (Message.Msg == CM_MENUCHANGED) {
        Message.Result = BarHeight;
        return true;
    }
    if (Message.Msg == WM_NCCALCSIZE) {
        Form->DefaultHandler(Message);
        reinterpret_cast<TRect *>(Message.LParam)->Top += BarHeight;
        return true;
    }
    return false;
}

TEST_F(FrameworkHooks, MenuBarKeepsTheClientSize) {
    SetFormMenuHook(&GBarHook);
    TComponent menu(nullptr);
    for (bool withHandle : {false, true}) {
        SCOPED_TRACE(withHandle ? "with a window" : "before the window");
        TForm form(nullptr);
        form.SetBounds(10, 10, 300, 200);
        if (withHandle) {
            form.Show();
            Display.ProcessMessages();
        }
        int height = form.Height();
        TRect client = form.ClientRect();
        form.SetMenu(&menu);
        EXPECT_EQ(form.Height(), height + BarHeight);
        EXPECT_EQ(form.ClientRect().Height(), client.Height());
        form.SetMenu(nullptr);
        EXPECT_EQ(form.Height(), height);
    }
}

TEST_F(FrameworkHooks, FreedMenuIsForgotten) {
    SetFormMenuHook(&GBarHook);
    TForm form(nullptr);
    auto *menu = new TComponent(nullptr);
    form.SetMenu(menu);
    delete menu;
    EXPECT_EQ(form.Menu(), nullptr);
}

int GIdleRuns = 0;
TControl *GHinted = nullptr;

TEST_F(FrameworkHooks, IdleAndHintHooksRun) {
    TForm form(nullptr);
    form.SetBounds(10, 10, 200, 150);
    auto *box = new TCustomControl(&form);
    box->SetBounds(10, 10, 50, 50);
    box->SetParent(&form);
    form.Show();
    Display.ProcessMessages();
    SetIdleHook([] { ++GIdleRuns; });
    SetHintHook([](TControl *C) { GHinted = C; });
    GIdleRuns = 0;
    Display.Enqueue([] {});
    Application->HandleMessage(); // nothing queued: idles
    EXPECT_EQ(GIdleRuns, 1);
    Display.MouseMove(THeadlessDisplay::CenterOf(box));
    Display.ProcessMessages();
    EXPECT_EQ(GHinted, box);
}

} // namespace

// A box that paints one colour and notes the area each paint was asked for, and what the screen
// showed at its centre while it painted.
class TProbeBox : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;
    bool KeepsPicture = false;
    TColor Fill = clRed;
    std::vector<TRect> Painted;
    TColorRef SeenWhilePainting = clNone;

  protected:
    void CreateParams(TCreateParams &Params) override {
        TCustomControl::CreateParams(Params);
        if (KeepsPicture)
            Params.WindowClass.style &= ~UINT(CS_HREDRAW | CS_VREDRAW);
    }
    void Paint() override {
        Painted.push_back(Canvas()->ClipRect());
        Canvas()->Brush()->SetColor(Fill);
        Canvas()->FillRect(ClientRect());
        HWND top = GetTopLevelWindow(Handle());
        TRect tr;
        GetWindowRect(top, tr);
        const TPoint p = ClientToScreen({Width() / 2, Height() / 2});
        SeenWhilePainting = PixelToRGB(GetWindowSurface(top).Row(p.y - tr.Top)[p.x - tr.Left]);
    }
};

TEST_F(FrameworkHooks, ABufferedControlReachesTheScreenOnlyWhenItsPaintIsDone) {
    TForm form(nullptr);
    form.SetBounds(10, 10, 200, 150);
    auto *box = new TProbeBox(&form);
    box->SetBounds(10, 10, 60, 40);
    box->SetParent(&form);
    form.Show();
    Display.ProcessMessages();
    // Unbuffered, the paint lands on the screen as it goes.
    box->Fill = clLime;
    box->Invalidate();
    Display.ProcessMessages();
    EXPECT_EQ(box->SeenWhilePainting, TColorRef(clLime));
    // Buffered, the screen keeps the old picture until the finished one is copied over.
    box->SetDoubleBuffered(true);
    box->Fill = clBlue;
    box->Invalidate();
    Display.ProcessMessages();
    EXPECT_EQ(box->SeenWhilePainting, TColorRef(clLime));
    EXPECT_EQ(PixelToRGB(Display.Snapshot(box->Handle()).Pixel(30, 20)), TColorRef(clBlue));
    // Only what was invalid is copied.
    box->Fill = clYellow;
    const TRect part{0, 0, 10, 10};
    InvalidateRect(box->Handle(), &part, true);
    TSurface s = Display.Snapshot(box->Handle());
    EXPECT_EQ(PixelToRGB(s.Pixel(5, 5)), TColorRef(clYellow));
    EXPECT_EQ(PixelToRGB(s.Pixel(30, 20)), TColorRef(clBlue));
    // A child that shows its parent's background asks the buffered parent to erase into its own
    // canvas: that still works.
    box->SetColor(clAqua);
    TBitmap copy(8, 8);
    box->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(copy.Canvas()), 0);
    EXPECT_EQ(ColorToRGB(copy.Canvas()->Pixels(4, 4)), TColorRef(clAqua));
}

TEST_F(FrameworkHooks, AResizedChildRepaintsAllOrOnlyWhatItGainsAsItsClassSays) {
    for (bool keeps : {false, true}) {
        TForm form(nullptr);
        form.SetBounds(10, 10, 300, 200);
        auto *box = new TProbeBox(&form);
        box->KeepsPicture = keeps;
        box->SetBounds(10, 10, 60, 40);
        box->SetParent(&form);
        form.Show();
        Display.ProcessMessages();
        box->Painted.clear();
        box->SetBounds(10, 10, 90, 40);
        Display.ProcessMessages();
        ASSERT_EQ(box->Painted.size(), 1u) << keeps;
        EXPECT_EQ(box->Painted[0], keeps ? TRect(60, 0, 90, 40) : TRect(0, 0, 90, 40));
        // Shrinking uncovers the parent; a box that keeps its picture has nothing to paint.
        box->Painted.clear();
        box->SetBounds(10, 10, 50, 40);
        Display.ProcessMessages();
        EXPECT_EQ(box->Painted.size(), keeps ? 0u : 1u);
        // Moving always repaints the whole box.
        box->Painted.clear();
        box->SetBounds(20, 10, 50, 40);
        Display.ProcessMessages();
        ASSERT_EQ(box->Painted.size(), 1u);
        EXPECT_EQ(box->Painted[0], TRect(0, 0, 50, 40));
    }
}

// Answers "transparent" to the hit test, as a pane that leaves the mouse to its container.
class TSeeThroughBox : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;

  protected:
    void WndProc(TMessage &Message) override {
        if (Message.Msg == WM_NCHITTEST) {
            Message.Result = HTTRANSPARENT;
            return;
        }
        TCustomControl::WndProc(Message);
    }
};

TEST_F(FrameworkHooks, ATransparentWindowLetsTheMouseThroughButItsChildrenStillTakeIt) {
    TForm form(nullptr);
    form.SetBounds(10, 10, 200, 150);
    auto *holder = new TCustomControl(&form);
    holder->SetBounds(0, 0, 150, 100);
    holder->SetParent(&form);
    auto *pane = new TSeeThroughBox(&form);
    pane->SetBounds(10, 10, 100, 60);
    pane->SetParent(holder);
    auto *child = new TCustomControl(&form);
    child->SetBounds(5, 5, 20, 20);
    child->SetParent(pane);
    form.Show();
    Display.ProcessMessages();
    EXPECT_EQ(WindowFromPoint(pane->ClientToScreen({50, 40})), holder->Handle());
    EXPECT_EQ(WindowFromPoint(child->ClientToScreen({10, 10})), child->Handle());
}

// A container that shows one child at a time and switches to whichever is asked to show.
class TOneAtATime : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;
    std::vector<TControl *> Asked;
    void ShowControl(TControl *AControl) override {
        Asked.push_back(AControl);
        TCustomControl::ShowControl(AControl);
    }
};

TEST_F(FrameworkHooks, ShowAsksEveryParentToBringTheControlIntoView) {
    TForm form(nullptr);
    auto *outer = new TOneAtATime(&form);
    outer->SetParent(&form);
    auto *inner = new TCustomControl(&form);
    inner->SetParent(outer);
    auto *leaf = new TCustomControl(&form);
    leaf->SetParent(inner);
    leaf->SetVisible(false);
    leaf->Show();
    EXPECT_TRUE(leaf->Visible());
    ASSERT_EQ(outer->Asked.size(), 1u);
    EXPECT_EQ(outer->Asked[0], inner) << "each parent asks for itself";
}
