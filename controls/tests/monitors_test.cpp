// Monitors: the screen lists the display's monitors, windows find the one they lie on, and the
// pop-ups and drop-down menus keep to the work area of the monitor they open on.
#include "controls/sx_color_picker.h"
#include "controls/sx_common.h"
#include "controls/sx_edits.h"
#include "controls/sx_toolbar.h"
#include "controls/tests/form_fixture.h"
#include "platform/ui/stdctrls/hint_window.h"
#include "platform/ui/stdctrls/menus.h"

namespace {

// Records where the menu was asked to open and still opens it.
class TRecordingMenu : public TPopupMenu {
  public:
    using TPopupMenu::TPopupMenu;
    void Popup(int X, int Y) override {
        At = {X, Y};
        ++Opened;
        TPopupMenu::Popup(X, Y);
    }
    TPoint At{};
    int Opened = 0;
};

// The primary monitor on the left; a smaller one to its right whose desktop panel takes its
// bottom 24 pixels.
const TDisplayMonitor Primary{{0, 0, 1024, 768}, {0, 0, 1024, 768}};
const TDisplayMonitor Second{{1024, 0, 2048, 600}, {1024, 0, 2048, 576}};

class MonitorsTest : public StyledFormTest {
  protected:
    void TwoMonitors() { Display.SetMonitors({Primary, Second}); }
    void MoveForm(int Left, int Top, int Width, int Height) {
        Form->SetBounds(Left, Top, Width, Height);
        Display.ProcessMessages();
    }
};

TEST_F(MonitorsTest, TheHeadlessDisplayHasOneMonitorForEveryWindow) {
    ASSERT_EQ(Screen->MonitorCount(), 1);
    TMonitor *only = Screen->Monitors(0);
    EXPECT_TRUE(only->Primary());
    EXPECT_EQ(MonitorFullRect(only), (TRect{0, 0, 1024, 768}));
    EXPECT_EQ(MonitorWorkAreaRect(only), (TRect{0, 0, 1024, 768}));
    EXPECT_EQ(Screen->MonitorFromWindow(Form->Handle()), only);
    EXPECT_EQ(ActiveWorkAreaRect(Form->Handle()), (TRect{0, 0, 1024, 768}));
    EXPECT_EQ(ActiveWorkAreaRect(nullptr), (TRect{0, 0, 1024, 768})) << "no window: the primary monitor";
    EXPECT_EQ(Screen->Monitors(1), nullptr);
    EXPECT_EQ(MonitorWorkAreaRect(nullptr), TRect{});
    EXPECT_THROW(Display.SetMonitors({}), Exception);
}

TEST_F(MonitorsTest, AWindowBelongsToTheMonitorHoldingMostOfIt) {
    TwoMonitors();
    ASSERT_EQ(Screen->MonitorCount(), 2);
    EXPECT_EQ(MonitorFullRect(Screen->Monitors(1)), Second.Bounds);
    EXPECT_EQ(MonitorWorkAreaRect(Screen->Monitors(1)), Second.WorkArea);
    EXPECT_FALSE(Screen->Monitors(1)->Primary());
    struct Case {
        const char *Name;
        TRect Window;
        TMonitorDefaultTo Default;
        int Monitor; // -1: none
    } cases[] = {
        {"on the second", {1100, 100, 1400, 300}, mdNearest, 1},
        {"across, mostly on the first", {800, 100, 1100, 300}, mdNearest, 0},
        {"across, mostly on the second", {1000, 100, 1300, 300}, mdNearest, 1},
        {"below the second, nearest to it", {1500, 650, 1600, 700}, mdNearest, 1},
        {"off every monitor, none asked", {1500, 650, 1600, 700}, mdNull, -1},
        {"off every monitor, primary asked", {1500, 650, 1600, 700}, mdPrimary, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        MoveForm(c.Window.Left, c.Window.Top, c.Window.Width(), c.Window.Height());
        TMonitor *m = Screen->MonitorFromWindow(Form->Handle(), c.Default);
        EXPECT_EQ(m ? m->MonitorNum() : -1, c.Monitor);
        EXPECT_EQ(Screen->MonitorFromRect(c.Window, c.Default), m);
    }
    MoveForm(1100, 100, 300, 200);
    EXPECT_EQ(ActiveWorkAreaRect(Form->Handle()), Second.WorkArea);
    EXPECT_EQ(ActiveWorkAreaWidth(Form->Handle()), 1024);
    EXPECT_EQ(Screen->MonitorFromPoint({2047, 599}, mdNull), Screen->Monitors(1));
    EXPECT_EQ(Screen->MonitorFromPoint({2048, 599}, mdNull), nullptr) << "right and bottom edges are outside";
}

TEST_F(MonitorsTest, AColourPickerNearTheSecondMonitorsPanelOpensAboveItsEdit) {
    TwoMonitors();
    MoveForm(1100, 380, 300, 220);
    auto *edit = Make<TSxColorEdit>();
    edit->SetBounds(10, 150, 120, 21);
    Display.ProcessMessages();
    TRect e;
    GetWindowRect(edit->Handle(), e);
    ASSERT_LT(e.Bottom, Second.WorkArea.Bottom);
    ASSERT_GT(e.Bottom + 100, Second.WorkArea.Bottom) << "no room below on this monitor (plenty on the first)";
    TRect popup{};
    Display.Enqueue([&] {
        ASSERT_NE(edit->Picker(), nullptr);
        GetWindowRect(edit->Picker()->Parent()->Handle(), popup);
        Display.PressKey(VK_ESCAPE);
    });
    Display.Click(edit->ClientToScreen({edit->ClientWidth() - 6, 10}));
    Display.ProcessMessages();
    ASSERT_FALSE(popup.IsEmpty());
    EXPECT_EQ(popup.Bottom, e.Top) << "opened above the edit";
    EXPECT_GE(popup.Top, Second.WorkArea.Top);
}

TEST_F(MonitorsTest, AToolButtonsMenuMeasuresRoomOnTheMonitorItOpensOn) {
    TwoMonitors();
    struct Case {
        const char *Name;
        int FormLeft;
        bool RightAligned;
    } cases[] = {
        {"room to the right on the second monitor", 1100, false},
        {"at the second monitor's right edge", 2048 - 200, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        MoveForm(c.FormLeft, 100, 200, 150);
        auto *bar = Make<TSxToolbar>();
        auto *button = Make<TSxToolButton>(bar);
        button->SetToolStyle(tsDropDown);
        auto *menu = new TRecordingMenu(Form);
        auto *item = new TMenuItem(Form);
        item->SetCaption("A rather long menu item caption");
        menu->Items()->Add(item);
        button->SetDropDownMenu(menu);
        Display.ProcessMessages();
        Display.Click(button->ClientToScreen({button->Width() - 4, 10}));
        ASSERT_EQ(menu->Opened, 1);
        const TPoint corner = button->ClientToScreen({0, button->Height()});
        EXPECT_EQ(menu->At.x < corner.x, c.RightAligned) << menu->At.x << " against " << corner.x;
        Display.PressKey(VK_ESCAPE);
        delete bar;
    }
}

TEST_F(MonitorsTest, WindowsMenusAndHintsStayOnTheMonitorTheyOpenOn) {
    TwoMonitors();
    struct Case {
        const char *Name;
        TRect Asked;
        TRect Shown;
    } cases[] = {
        {"whole on the second", Bounds(1100, 100, 300, 200), Bounds(1100, 100, 300, 200)},
        {"past the second's panel", Bounds(1100, 500, 300, 200), Bounds(1100, 376, 300, 200)},
        {"below the second, off every monitor", Bounds(2000, 700, 300, 200), Bounds(1748, 376, 300, 200)},
        {"mostly on the first", Bounds(900, 600, 300, 200), Bounds(724, 568, 300, 200)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TForm form(nullptr);
        form.SetBoundsRect(c.Asked);
        form.Show();
        Display.ProcessMessages();
        EXPECT_EQ(form.BoundsRect(), c.Shown);
    }
    MoveForm(1100, 100, 300, 200);
    Form->SetWindowState(wsMaximized);
    EXPECT_EQ(Form->BoundsRect(), Second.WorkArea) << "maximized over the work area of its own monitor";
    Form->SetWindowState(wsNormal);

    TPopupMenu menu(Form);
    for (const char *caption : {"Open", "Save", "Close"}) {
        auto *item = new TMenuItem(Form);
        item->SetCaption(caption);
        menu.Items()->Add(item);
    }
    menu.Popup(2040, 570);
    Display.ProcessMessages();
    ASSERT_NE(stdctrls::MenuWindow(), nullptr);
    TRect shown;
    GetWindowRect(stdctrls::MenuWindow(), shown);
    EXPECT_EQ(shown.Right, Second.WorkArea.Right) << "moved left onto the second monitor, not onto the first";
    EXPECT_EQ(shown.Bottom, Second.WorkArea.Bottom);
    stdctrls::CloseMenus();

    THintWindow hint;
    const TRect wanted = hint.CalcHintRect(300, "A hint near the corner of the second monitor");
    hint.ActivateHint(Bounds(2000, 560, wanted.Width(), wanted.Height()),
                      "A hint near the corner of the second monitor");
    GetWindowRect(hint.Handle(), shown);
    EXPECT_EQ(shown.Right, Second.WorkArea.Right);
    EXPECT_EQ(shown.Bottom, Second.WorkArea.Bottom);
    EXPECT_GT(shown.Left, Second.Bounds.Left);
    hint.ReleaseHandle();
}

} // namespace
