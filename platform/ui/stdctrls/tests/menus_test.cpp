// Menus on the headless display: chosen by mouse and keys, shortcuts, hints, check and radio items,
// pop-up menus, and menus freed or edited while open.
#include "common_controls_fixture.h"

namespace {

TEST_F(CommonControlsTest, MenuItemsChosenByMouse) {
    struct TCase {
        const char *Name;
        int Bar;
        std::vector<const char *> Path;
        Log Expected;
    } cases[] = {
        {"plain item", 0, {"Open..."}, {"open"}},
        {"item of a sub-menu", 0, {"Recent", "two.ssp"}, {"recent two.ssp"}},
        {"disabled item does nothing", 0, {"Disabled"}, {}},
        {"separator does nothing", 0, {"-"}, {}},
        {"action item runs its action", 2, {"Scan site"}, {"scan"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Form->Log.clear();
        Click(Center(stdctrls::MenuBarItemRect(Form, c.Bar)));
        TMenuItem *parent = Form->MainMenu->Items()->Items(c.Bar);
        for (const char *caption : c.Path) {
            ASSERT_TRUE(stdctrls::MenuTracking());
            TMenuItem *item = parent->Find(caption);
            ASSERT_NE(item, nullptr);
            TPoint p = Center(stdctrls::MenuItemRect(item->MenuIndex()));
            Display.MouseMove(p);
            Display.ProcessMessages();
            Click(p);
            parent = item;
        }
        EXPECT_EQ(Form->Log, c.Expected);
        bool chosen = !c.Expected.empty();
        EXPECT_EQ(stdctrls::MenuTracking(), !chosen);
        stdctrls::CloseMenus();
    }
}

TEST_F(CommonControlsTest, MenuKeyboardNavigation) {
    struct TCase {
        const char *Name;
        std::vector<std::pair<int, TShiftState>> Keys;
        Log Expected;
        bool StillOpen;
    } cases[] = {
        {"alt+f, down, enter chooses the second item",
         {{'F', {ssAlt}}, {VK_DOWN, {}}, {VK_RETURN, {}}},
         {"open"},
         false},
        {"up wraps to the last item; enter on a disabled one keeps the menu open",
         {{'F', {ssAlt}}, {VK_UP, {}}, {VK_RETURN, {}}},
         {},
         true},
        {"accelerator inside the menu", {{'F', {ssAlt}}, {'O', {}}}, {"open"}, false},
        {"right opens a sub-menu, enter chooses",
         {{'F', {ssAlt}}, {'R', {}}, {VK_DOWN, {}}, {VK_RETURN, {}}},
         {"recent two.ssp"},
         false},
        {"right and left move along the bar",
         {{'F', {ssAlt}}, {VK_RIGHT, {}}, {VK_LEFT, {}}, {VK_RETURN, {}}},
         {"new"},
         false},
        {"escape closes without choosing", {{'F', {ssAlt}}, {VK_ESCAPE, {}}}, {}, false},
        {"f10 opens the first menu", {{VK_F10, {}}, {VK_RETURN, {}}}, {"new"}, false},
        {"alt alone selects the bar; down opens the menu",
         {{VK_MENU, {}}, {VK_DOWN, {}}, {VK_RETURN, {}}},
         {"new"},
         false},
        {"alt alone, then a letter of the bar", {{VK_MENU, {}}, {'T', {}}, {VK_RETURN, {}}}, {"scan"}, false},
        {"alt alone twice leaves the bar", {{VK_MENU, {}}, {VK_MENU, {}}}, {}, false},
        {"the letter that opened a menu does not choose in it", {{'V', {ssAlt}}}, {}, true},
        {"the next press of that letter does", {{'V', {ssAlt}}, {'V', {}}}, {"recent &Verbose"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Form->TitleEdit->SetFocus();
        Form->TitleEdit->SetText("Site");
        Display.ProcessMessages();
        Form->Log.clear();
        for (auto [key, shift] : c.Keys) {
            if (shift.Contains(ssAlt))
                Display.KeyDown(VK_MENU);
            Display.PressKey(key, shift);
            if (shift.Contains(ssAlt))
                Display.KeyUp(VK_MENU);
            Display.ProcessMessages();
        }
        EXPECT_EQ(Form->Log, c.Expected);
        EXPECT_EQ(stdctrls::MenuTracking(), c.StillOpen);
        // The keys went to the menu, never to the edit that has the focus.
        EXPECT_EQ(Form->TitleEdit->Text(), "Site");
        stdctrls::CloseMenus();
    }
}

// Losing and regaining the activation changes only what shows it: the focus mark on the selected tab,
// and the caption where the window draws its own. The menu bar and the pages stay as they are, and
// what is repainted leaves the window as a repaint of everything would.
TEST_F(CommonControlsTest, ActivationRepaintsOnlyWhatShowsIt) {
    for (bool desktopFrames : {true, false}) {
        SCOPED_TRACE(desktopFrames ? "framed by the desktop" : "own frame and caption");
        delete Form;
        Display.SetNativeFrames(desktopFrames);
        Form = CreateForm<TCommonControlsForm>(nullptr);
        Form->Show();
        Form->Pages->SetFocus();
        Display.ProcessMessages();
        HWND h = Form->Handle();
        TRect window, client;
        GetWindowRect(h, window);
        TPoint origin = Form->ClientToScreen({0, 0});
        GetClientRect(h, client);
        OffsetRect(client, origin.x - window.Left, origin.y - window.Top);
        TRect tab = Form->Pages->TabRect(Form->Pages->ActivePageIndex());
        TPoint tabOrigin = Form->Pages->ClientToScreen({0, 0});
        OffsetRect(tab, tabOrigin.x - window.Left, tabOrigin.y - window.Top);
        InflateRect(tab, 4, 4);
        for (bool active : {false, true}) {
            SCOPED_TRACE(active ? "activated" : "deactivated");
            Display.ClearPresented();
            ui::InputActivate(h, active);
            Display.ProcessMessages();
            ASSERT_EQ(Form->Pages->Focused(), active);
            TRect sent{};
            for (const auto &[wnd, r] : Display.Presented())
                if (wnd == h)
                    UnionRect(sent, sent, r);
            ASSERT_FALSE(sent.IsEmpty());
            if (desktopFrames) {
                bool inside = sent.Left >= tab.Left && sent.Top >= tab.Top && sent.Right <= tab.Right &&
                              sent.Bottom <= tab.Bottom;
                EXPECT_TRUE(inside) << "sent " << sent.Left << "," << sent.Top << "-" << sent.Right
                                               << "," << sent.Bottom;
            } else {
                EXPECT_LT(sent.Top, client.Top) << "the caption shows the change";
            }
            TSurface shown = Display.Snapshot(h);
            RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
            Display.ProcessMessages();
            TSurface whole = Display.Snapshot(h);
            ASSERT_EQ(shown.Width(), whole.Width());
            ASSERT_EQ(shown.Height(), whole.Height());
            EXPECT_TRUE(std::equal(shown.Pixels(), shown.Pixels() + size_t(shown.Width()) * size_t(shown.Height()),
                                   whole.Pixels()));
        }
    }
}

// Alt+F4 belongs to the desktop: the program sees Alt go down in the window it closes and come up
// in the window below, whose bar must not take the next key or click.
TEST_F(CommonControlsTest, AltReleasedInAnotherWindowDoesNotArmTheBar) {
    auto *other = new TForm(nullptr);
    other->SetBounds(40, 40, 200, 120);
    other->Show();
    Display.ProcessMessages();
    ASSERT_EQ(GetActiveWindow(), other->Handle());
    Display.KeyDown(VK_MENU);
    Display.ProcessMessages();
    delete other; // the desktop closed it
    Display.ProcessMessages();
    ASSERT_EQ(GetActiveWindow(), Form->Handle());
    Display.KeyUp(VK_MENU);
    Display.ProcessMessages();
    EXPECT_FALSE(stdctrls::MenuTracking());
    Form->Log.clear();
    Press('N', {ssCtrl});
    EXPECT_EQ(Form->Log, (Log{"new"})) << "the next shortcut is not swallowed";
    // Alt pressed and released in the window itself still arms its bar.
    Display.KeyDown(VK_MENU);
    Display.KeyUp(VK_MENU);
    Display.ProcessMessages();
    EXPECT_TRUE(stdctrls::MenuTracking());
}

// Around the focus changes of Alt+F4 the desktop display tells the keyboard's state without a key
// being typed: Alt let go in the closing window, then found held as the window below gains the
// keyboard. The real release that follows was never pressed there and arms nothing.
TEST_F(CommonControlsTest, AltTheDisplayOnlyReportsHeldDoesNotArmTheBar) {
    auto *other = new TForm(nullptr);
    other->SetBounds(40, 40, 200, 120);
    other->Show();
    Display.ProcessMessages();
    Display.KeyDown(VK_MENU);
    Display.ProcessMessages();
    ui::InputKeyState(VK_MENU, false);
    EXPECT_GE(GetAsyncKeyState(VK_MENU), 0);
    delete other;
    Display.ProcessMessages();
    ASSERT_EQ(GetActiveWindow(), Form->Handle());
    ui::InputKeyState(VK_MENU, true);
    EXPECT_LT(GetAsyncKeyState(VK_MENU), 0) << "the state follows what the display reported";
    EXPECT_LT(GetKeyState(VK_MENU), 0);
    Display.KeyUp(VK_MENU);
    Display.ProcessMessages();
    EXPECT_FALSE(stdctrls::MenuTracking());
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    Form->Log.clear();
    Press('N', {ssCtrl});
    EXPECT_EQ(Form->Log, (Log{"new"})) << "the next shortcut is not swallowed";
}

TEST_F(CommonControlsTest, ShortcutsReachMenuItemsAndActions) {
    Form->TitleEdit->SetFocus();
    Display.ProcessMessages();
    Press('N', {ssCtrl});
    Press('S', {ssCtrl});
    EXPECT_EQ(Form->Log, (Log{"new", "scan"}));
    // The action's update runs before its shortcut: a disabled action does nothing.
    Form->ScanAllowed = false;
    Press('S', {ssCtrl});
    EXPECT_EQ(Form->Log, (Log{"new", "scan"}));
    // The focused control's pop-up menu has its shortcuts too.
    Form->Tabs->SetFocus();
    Press(VK_F5);
    EXPECT_EQ(Form->Log, (Log{"new", "scan", "refresh"}));
}

TEST_F(CommonControlsTest, HighlightedMenuItemGivesTheApplicationItsHint) {
    std::vector<std::string> hints;
    Application->OnHint = [&](TObject *) { hints.push_back(Application->Hint()); };
    Form->TitleEdit->SetFocus();
    Display.KeyDown(VK_MENU);
    Display.PressKey('F', {ssAlt});
    Display.KeyUp(VK_MENU);
    Display.ProcessMessages();
    EXPECT_EQ(Application->Hint(), "Starts a new project"); // the first item is highlighted
    Press(VK_DOWN);
    EXPECT_EQ(Application->Hint(), "");
    Press(VK_UP);
    Press(VK_ESCAPE);
    EXPECT_EQ(Application->Hint(), "");
    Application->OnHint = nullptr;
    EXPECT_EQ(hints, (std::vector<std::string>{"Starts a new project", "", "Starts a new project", ""}));
}

TEST_F(CommonControlsTest, CheckAndRadioItems) {
    Form->ToolbarItem->Click();
    EXPECT_FALSE(Form->ToolbarItem->Checked());
    Form->ToolbarItem->Click();
    EXPECT_TRUE(Form->ToolbarItem->Checked());
    Form->LargeItem->Click();
    EXPECT_TRUE(Form->LargeItem->Checked());
    EXPECT_FALSE(Form->SmallItem->Checked());
    Form->LargeItem->Click(); // a radio item stays checked
    EXPECT_TRUE(Form->LargeItem->Checked());
    Form->SmallItem->SetChecked(true);
    EXPECT_FALSE(Form->LargeItem->Checked());
}

TEST_F(CommonControlsTest, PopupMenuOnContextClickAndClosingOutside) {
    TPoint inTabs = THeadlessDisplay::CenterOf(Form->Tabs);
    Display.MouseMove(inTabs);
    Display.Click(inTabs, 1);
    Display.ProcessMessages();
    ASSERT_TRUE(stdctrls::MenuTracking());
    EXPECT_EQ(Form->ListPopup->PopupComponent(), Form->Tabs);
    // A click outside closes it without choosing, and reaches nothing else.
    Click(TabPoint(Form->Pages, 1));
    EXPECT_FALSE(stdctrls::MenuTracking());
    EXPECT_TRUE(Form->Log.empty());
    EXPECT_EQ(Form->Pages->ActivePage(), Form->GeneralSheet);
    Form->ListPopup->Popup(100, 100);
    Click(Center(stdctrls::MenuItemRect(0)));
    EXPECT_EQ(Form->Log, Log{"refresh"});
    EXPECT_FALSE(stdctrls::MenuTracking());
}

TEST_F(CommonControlsTest, TheBoldDefaultItemIsMeasuredBold) {
    auto *menu = new TPopupMenu(Form);
    auto *item = new TMenuItem(menu);
    item->SetCaption("Copy everything selected into the folder here");
    menu->Items()->Add(item);
    auto widthShown = [&] {
        menu->Popup(100, 100);
        Display.ProcessMessages();
        int w = stdctrls::MenuItemRect(0).Width();
        Display.PressKey(VK_ESCAPE);
        Display.ProcessMessages();
        EXPECT_FALSE(stdctrls::MenuTracking());
        return w;
    };
    const int plain = widthShown();
    item->SetDefault(true);
    EXPECT_GT(widthShown(), plain) << "a bold caption is wider: the item must grow, not clip it";
}

TEST_F(CommonControlsTest, MenuItemsFollowTheirActionOnIdle) {
    Form->ScanAllowed = false;
    Idle(); // idle: action updates run
    EXPECT_FALSE(Form->ScanAction->Enabled());
    EXPECT_FALSE(Form->ScanItem->Enabled());
    Form->ScanAllowed = true;
    Idle();
    EXPECT_TRUE(Form->ScanItem->Enabled());
    Form->ScanAction->SetCaption("Scan &now");
    EXPECT_EQ(Form->ScanItem->Caption(), "Scan &now");
}

TEST_F(CommonControlsTest, FreeingAFormWithItsMenuOpen) {
    Click(Center(stdctrls::MenuBarItemRect(Form, 0)));
    ASSERT_TRUE(stdctrls::MenuTracking());
    delete Form;
    Form = nullptr;
    EXPECT_FALSE(stdctrls::MenuTracking());
    Display.MouseMove({300, 300});
    Display.PressKey(VK_DOWN);
    Display.ProcessMessages();
    EXPECT_EQ(stdctrls::MenuWindow(), nullptr);
}

TEST_F(CommonControlsTest, MenuTreeEditingAndFreeing) {
    auto *extra = new TMenuItem(Form);
    extra->SetCaption("&Extra");
    Form->FileMenu->Insert(0, extra);
    EXPECT_EQ(extra->MenuIndex(), 0);
    EXPECT_EQ(extra->GetParentMenu(), Form->MainMenu);
    EXPECT_THROW(Form->FileMenu->Add(extra), EInvalidOperation);
    EXPECT_THROW(extra->Add(Form->FileMenu), EInvalidOperation);
    // Freeing an item takes it out of its parent; freeing an open menu's items closes it.
    Click(Center(stdctrls::MenuBarItemRect(Form, 0)));
    ASSERT_TRUE(stdctrls::MenuTracking());
    delete extra;
    EXPECT_FALSE(stdctrls::MenuTracking());
    EXPECT_EQ(Form->FileMenu->Count(), 5);
    Form->RecentMenu->Clear();
    EXPECT_EQ(Form->RecentMenu->Count(), 0);
}

} // namespace
