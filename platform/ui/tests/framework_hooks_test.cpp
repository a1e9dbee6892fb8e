// The framework's ways in for the menus and actions (shortcut, menu-bar, idle and hint hooks), and
// former faults: a windowed child freed while still parented.
#include "platform/display/headless_display.h"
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
