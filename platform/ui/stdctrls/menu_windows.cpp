// Open menus. A pop-up level is a bare top-level window of its own class (no control: it never takes
// the focus or activation); the bar of a main menu is drawn in the form's non-client area, between
// the caption and the client area. While anything is open, the tracker sees every queued message
// first (the framework's message hook): it takes the mouse and the keys, so the focused control
// never hears them, and a click outside closes everything.
//
// The tracker is not modal: Popup returns at once and the chosen item's Click runs from the message
// that chose it, after every menu window is gone.
#include "platform/ui/stdctrls/menus.h"

#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/hint_window.h"
#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/tab_controls.h"

#include <algorithm>
#include <memory>

namespace stdctrls {

namespace {

constexpr const char *MenuClass = "TMenuWindow";
constexpr int Gutter = 22; // the check or image column, and the sub-menu arrow column
constexpr int SeparatorHeight = 8;
constexpr int BarItemPadding = 7; // each side of a bar caption

struct TOpenMenu {
    TMenuItem *Parent = nullptr;
    HWND Wnd = nullptr;
    int Selected = -1;
    TRect Bounds; // screen
};

struct TTracker {
    std::vector<TOpenMenu> Stack;
    TMenu *Menu = nullptr;
    TCustomForm *BarForm = nullptr;
    int BarIndex = -1;
    std::unique_ptr<TControlGuard> FormGuard;
};

TTracker &Tracker() {
    static TTracker t;
    return t;
}

TCanvas &Measure() {
    static TCanvas canvas;
    static TFont font;
    canvas.SetFont(&font);
    return canvas;
}

int ItemHeight(TMenu *Menu, TMenuItem *Item) {
    if (Item->IsLine())
        return SeparatorHeight;
    int h = Measure().TextHeight("Ag") + 6;
    if (Menu && Menu->Images())
        h = std::max(h, Menu->Images()->Height() + 4);
    return h;
}

std::vector<int> VisibleItems(TMenuItem *Parent) {
    std::vector<int> out;
    for (int i = 0; i < Parent->Count(); ++i)
        if (Parent->Items(i)->Visible())
            out.push_back(i);
    return out;
}

// Item rectangles of a pop-up level in its client coordinates, by item index (empty when hidden).
std::vector<TRect> LevelLayout(TMenu *Menu, TMenuItem *Parent, TSize *Size) {
    std::vector<TRect> rects(size_t(Parent->Count()));
    int captionW = 0, shortcutW = 0, y = 2;
    for (int i : VisibleItems(Parent)) {
        TMenuItem *item = Parent->Items(i);
        int h = ItemHeight(Menu, item);
        rects[size_t(i)] = {2, y, 0, y + h};
        y += h;
        if (!item->IsLine()) {
            // The default item is drawn bold, so it is measured bold.
            TCanvas &m = Measure();
            m.Font()->SetStyle(item->Default() ? TFontStyles{fsBold} : TFontStyles{});
            captionW = std::max(captionW, m.TextWidth(StripAccelerator(item->Caption())));
            m.Font()->SetStyle(TFontStyles{});
            if (item->ShortCut() != scNone)
                shortcutW = std::max(shortcutW, Measure().TextWidth(ShortCutToText(item->ShortCut())));
        }
    }
    int width = Gutter + captionW + (shortcutW ? 24 + shortcutW : 0) + Gutter + 4;
    width = std::max(width, 80);
    for (TRect &r : rects)
        if (r.Bottom > r.Top)
            r.Right = width - 2;
    if (Size)
        *Size = {width, y + 2};
    return rects;
}

int LevelItemAt(const TOpenMenu &Level, TPoint Screen) {
    if (!PtInRect(Level.Bounds, Screen))
        return -1;
    TPoint p{Screen.x - Level.Bounds.Left, Screen.y - Level.Bounds.Top};
    auto rects = LevelLayout(Tracker().Menu, Level.Parent, nullptr);
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].Bottom > rects[i].Top && PtInRect(rects[i], p))
            return int(i);
    return -1;
}

void PaintLevel(const TOpenMenu &Level, TCanvas *C) {
    TMenu *menu = Tracker().Menu;
    TSize size;
    auto rects = LevelLayout(menu, Level.Parent, &size);
    TRect all = Bounds(0, 0, size.cx, size.cy);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clMenu);
    C->FillRect(all);
    TRect frame = all;
    DrawEdge(C, frame, EDGE_RAISED, BF_RECT);
    TFont font;
    C->SetFont(&font);
    for (int i : VisibleItems(Level.Parent)) {
        TMenuItem *item = Level.Parent->Items(i);
        TRect r = rects[size_t(i)];
        if (item->IsLine()) {
            TRect line{r.Left + 1, r.Top + SeparatorHeight / 2 - 1, r.Right - 1, r.Top + SeparatorHeight / 2 + 1};
            DrawEdge(C, line, EDGE_ETCHED, BF_TOP);
            continue;
        }
        bool selected = i == Level.Selected;
        TColor text = !item->Enabled() ? clGrayText : selected ? clHighlightText : clMenuText;
        if (selected) {
            C->Brush()->SetColor(clHighlight);
            C->FillRect(r);
        }
        // The check column: an image, or the check or radio mark.
        TRect mark{r.Left, r.Top, r.Left + Gutter, r.Bottom};
        if (menu && menu->Images() && item->ImageIndex() >= 0) {
            TCustomImageList *il = menu->Images();
            int x = mark.Left + (mark.Width() - il->Width()) / 2, y = mark.Top + (mark.Height() - il->Height()) / 2;
            if (item->Checked()) {
                TRect box{x - 2, y - 2, x + il->Width() + 2, y + il->Height() + 2};
                DrawEdge(C, box, BDR_SUNKENOUTER, BF_RECT);
            }
            il->Draw(C, x, y, item->ImageIndex(), item->Enabled());
        } else if (item->Checked()) {
            C->Brush()->SetColor(text);
            C->Pen()->SetColor(text);
            int cx = (mark.Left + mark.Right) / 2, cy = (mark.Top + mark.Bottom) / 2;
            if (item->RadioItem()) {
                C->Ellipse(cx - 3, cy - 3, cx + 3, cy + 3);
            } else {
                // A tick: three strokes, two pixels thick.
                for (int d = 0; d < 3; ++d) {
                    C->MoveTo(cx - 4, cy - 2 + d);
                    C->LineTo(cx - 2, cy + d);
                    C->LineTo(cx + 3, cy - 5 + d);
                }
            }
        }
        C->Brush()->SetStyle(bsClear);
        C->Font()->SetColor(text);
        if (item->Default())
            C->Font()->SetStyle(TFontStyles{fsBold});
        TRect caption{r.Left + Gutter, r.Top, r.Right - Gutter, r.Bottom};
        C->DrawText(item->Caption(), caption, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        if (item->ShortCut() != scNone)
            C->DrawText(ShortCutToText(item->ShortCut()), caption, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
        C->Font()->SetStyle(TFontStyles{});
        C->Brush()->SetStyle(bsSolid);
        if (item->Count() > 0) {
            // The sub-menu arrow: a small solid triangle.
            int cx = r.Right - Gutter / 2, cy = (r.Top + r.Bottom) / 2;
            C->Pen()->SetColor(text);
            for (int d = 0; d < 4; ++d) {
                C->MoveTo(cx - 2 + d, cy - 3 + d);
                C->LineTo(cx - 2 + d, cy + 4 - d);
            }
        }
    }
}

LRESULT MenuWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    switch (Msg) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(Wnd, ps);
        for (const TOpenMenu &l : Tracker().Stack)
            if (l.Wnd == Wnd)
                PaintLevel(l, dc);
        EndPaint(Wnd, ps);
        return 0;
    }
    }
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

void RegisterMenuClass() {
    WNDCLASS c;
    if (GetClassInfo(MenuClass, c))
        return;
    c.style = CS_SAVEBITS;
    c.lpfnWndProc = &MenuWndProc;
    c.hbrBackground = clMenu;
    c.hCursor = IDC_ARROW;
    c.lpszClassName = MenuClass;
    RegisterClass(c);
}

// The long hint of the highlighted item is the application's hint while the menu is open (a status
// bar shows it through OnHint).
bool GMenuHint = false;

// The pop-up menu whose highlight was last told, and the item it was told of.
TPopupMenu *GHighlightMenu = nullptr;
TMenuItem *GHighlightItem = nullptr;

void TellHighlight(TMenuItem *Item) {
    auto *popup = Item ? dynamic_cast<TPopupMenu *>(Item->GetParentMenu()) : GHighlightMenu;
    if (popup == GHighlightMenu && Item == GHighlightItem)
        return;
    GHighlightMenu = Item ? popup : nullptr;
    GHighlightItem = Item;
    if (popup && popup->OnHighlight)
        popup->OnHighlight(Item);
}

void ShowMenuHint() {
    TMenuItem *item = MenuSelectedItem();
    TellHighlight(item);
    if (!Application)
        return;
    AnsiString hint = item ? GetLongHint(item->Hint()) : AnsiString();
    if (hint.empty() && !GMenuHint)
        return;
    GMenuHint = !hint.empty();
    Application->SetHint(hint);
}

void RepaintLevel(const TOpenMenu &Level) {
    if (Level.Wnd && IsWindow(Level.Wnd)) {
        InvalidateRect(Level.Wnd, nullptr, false);
        UpdateWindow(Level.Wnd);
    }
    ShowMenuHint();
}

// --- the bar ----------------------------------------------------------------------------------------

TMainMenu *BarMenu(TCustomForm *Form) { return Form ? dynamic_cast<TMainMenu *>(Form->Menu()) : nullptr; }

int BarHeightOf() { return Measure().TextHeight("Ag") + 6; }

std::vector<TRect> BarLayout(TCustomForm *Form, const TRect &Bar) {
    TMainMenu *menu = BarMenu(Form);
    std::vector<TRect> rects;
    if (!menu)
        return rects;
    rects.resize(size_t(menu->Items()->Count()));
    int x = Bar.Left + 1;
    for (int i : VisibleItems(menu->Items())) {
        int w = Measure().TextWidth(StripAccelerator(menu->Items()->Items(i)->Caption())) + 2 * BarItemPadding;
        rects[size_t(i)] = {x, Bar.Top + 1, x + w, Bar.Bottom - 1};
        x += w;
    }
    return rects;
}

int BarItemAt(TCustomForm *Form, TPoint Screen) {
    auto rects = BarLayout(Form, MenuBarRect(Form));
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].Right > rects[i].Left && PtInRect(rects[i], Screen))
            return int(i);
    return -1;
}

void PaintBar(TCustomForm *Form) {
    TMainMenu *menu = BarMenu(Form);
    if (!menu || !Form->HandleAllocated())
        return;
    TRect window;
    GetWindowRect(Form->Handle(), window);
    TRect bar = MenuBarRect(Form);
    HDC dc = GetWindowDC(Form->Handle());
    if (!dc)
        return;
    auto toWindow = [&](TRect r) {
        OffsetRect(r, -window.Left, -window.Top);
        return r;
    };
    // The window DC reaches the whole form; kept to the bar, the form's client area is neither
    // filled ahead of its own erase after a resize nor walked by every call here.
    dc->IntersectClipRect(toWindow(bar));
    dc->Brush()->SetStyle(bsSolid);
    dc->Brush()->SetColor(clMenu);
    dc->FillRect(toWindow(bar));
    TFont font;
    dc->SetFont(&font);
    TTracker &t = Tracker();
    auto rects = BarLayout(Form, bar);
    for (int i : VisibleItems(menu->Items())) {
        TMenuItem *item = menu->Items()->Items(i);
        TRect r = toWindow(rects[size_t(i)]);
        if (t.BarForm == Form && t.BarIndex == i) {
            TRect e = r;
            DrawEdge(dc, e, t.Stack.empty() ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        }
        dc->Brush()->SetStyle(bsClear);
        dc->Font()->SetColor(item->Enabled() ? clMenuText : clGrayText);
        TRect text = r;
        if (t.BarForm == Form && t.BarIndex == i && !t.Stack.empty())
            OffsetRect(text, 1, 1);
        dc->DrawText(item->Caption(), text, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        dc->Brush()->SetStyle(bsSolid);
    }
    ReleaseDC(Form->Handle(), dc);
}

// --- opening and closing ----------------------------------------------------------------------------

void CloseLevelsAbove(size_t Keep) {
    TTracker &t = Tracker();
    while (t.Stack.size() > Keep) {
        HWND w = t.Stack.back().Wnd;
        t.Stack.pop_back();
        if (w && IsWindow(w))
            DestroyWindow(w);
    }
}

void CloseAll() {
    TTracker &t = Tracker();
    CloseLevelsAbove(0);
    TellHighlight(nullptr);
    if (GMenuHint && Application) {
        GMenuHint = false;
        Application->SetHint("");
    }
    TCustomForm *bar = t.FormGuard && t.FormGuard->Alive() ? t.BarForm : nullptr;
    auto *popup = dynamic_cast<TPopupMenu *>(t.Menu);
    const std::function<void()> closed = popup ? popup->OnClosed : nullptr;
    t.BarForm = nullptr;
    t.BarIndex = -1;
    t.Menu = nullptr;
    t.FormGuard.reset();
    if (bar)
        PaintBar(bar);
    if (closed)
        closed();
}

// Opens the sub-items of Parent at a screen point; false when there is nothing to show.
bool OpenLevel(TMenuItem *Parent, TPoint At, bool SelectFirst) {
    for (int i = 0; i < Parent->Count(); ++i)
        Parent->Items(i)->UpdateActions(false);
    if (VisibleItems(Parent).empty())
        return false;
    RegisterMenuClass();
    TSize size;
    LevelLayout(Tracker().Menu, Parent, &size);
    // Kept on the monitor the menu opens on.
    const TRect work = Screen->MonitorFromPoint(At)->WorkareaRect();
    At.x = std::max(work.Left, std::min(At.x, work.Right - size.cx));
    At.y = std::max(work.Top, std::min(At.y, work.Bottom - size.cy));
    TOpenMenu level;
    level.Parent = Parent;
    level.Bounds = Bounds(At.x, At.y, size.cx, size.cy);
    if (SelectFirst)
        for (int i : VisibleItems(Parent))
            if (!Parent->Items(i)->IsLine()) {
                level.Selected = i;
                break;
            }
    level.Wnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, MenuClass, "", WS_POPUP, At.x, At.y, size.cx, size.cy,
                               nullptr);
    Tracker().Stack.push_back(level);
    ShowWindow(level.Wnd, SW_SHOWNOACTIVATE);
    UpdateWindow(level.Wnd);
    ShowMenuHint();
    return true;
}

void OpenSubMenu(size_t Level, bool SelectFirst) {
    TTracker &t = Tracker();
    CloseLevelsAbove(Level + 1);
    TOpenMenu &l = t.Stack[Level];
    if (l.Selected < 0)
        return;
    TMenuItem *item = l.Parent->Items(l.Selected);
    if (item->Count() == 0 || !item->Enabled())
        return;
    TRect r = LevelLayout(t.Menu, l.Parent, nullptr)[size_t(l.Selected)];
    OpenLevel(item, {l.Bounds.Right - 3, l.Bounds.Top + r.Top - 2}, SelectFirst);
}

void OpenBarItem(TCustomForm *Form, int Index, bool SelectFirst) {
    TTracker &t = Tracker();
    CloseLevelsAbove(0);
    TMainMenu *menu = BarMenu(Form);
    t.Menu = menu;
    t.BarForm = Form;
    t.FormGuard = std::make_unique<TControlGuard>(Form);
    t.BarIndex = Index;
    TMenuItem *item = menu->Items()->Items(Index);
    item->UpdateActions(false);
    if (item->Count() > 0 && item->Enabled()) {
        TRect r = BarLayout(Form, MenuBarRect(Form))[size_t(Index)];
        OpenLevel(item, {r.Left, r.Bottom + 1}, SelectFirst);
    }
    PaintBar(Form);
}

void Choose(TMenuItem *Item) {
    CloseAll();
    Item->Click();
}

// Activates an item of a level as a click or Enter does: opens its sub-menu, or chooses it.
void ActivateItem(size_t Level, int Index, bool SelectFirst) {
    TTracker &t = Tracker();
    TMenuItem *item = t.Stack[Level].Parent->Items(Index);
    if (item->IsLine() || !item->Enabled())
        return;
    t.Stack[Level].Selected = Index;
    if (item->Count() > 0) {
        OpenSubMenu(Level, SelectFirst);
        RepaintLevel(t.Stack[Level]);
        return;
    }
    Choose(item);
}

void MoveSelection(TOpenMenu &Level, int Step) {
    auto visible = VisibleItems(Level.Parent);
    std::vector<int> choices;
    for (int i : visible)
        if (!Level.Parent->Items(i)->IsLine())
            choices.push_back(i);
    if (choices.empty())
        return;
    auto it = std::find(choices.begin(), choices.end(), Level.Selected);
    int pos = it == choices.end() ? (Step > 0 ? -1 : 0) : int(it - choices.begin());
    int n = int(choices.size());
    Level.Selected = choices[size_t(((pos + Step) % n + n) % n)];
    RepaintLevel(Level);
}

void StepBar(int Step) {
    TTracker &t = Tracker();
    TMainMenu *menu = BarMenu(t.BarForm);
    if (!menu)
        return;
    auto visible = VisibleItems(menu->Items());
    auto it = std::find(visible.begin(), visible.end(), t.BarIndex);
    int n = int(visible.size());
    int pos = it == visible.end() ? 0 : int(it - visible.begin());
    OpenBarItem(t.BarForm, visible[size_t(((pos + Step) % n + n) % n)], true);
}

// --- what the tracker does with the messages --------------------------------------------------------

bool IsMouseMessage(UINT Msg) {
    return (Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST) || (Msg >= WM_NCMOUSEMOVE && Msg <= WM_NCMBUTTONDOWN + 2) ||
           Msg == WM_CONTEXTMENU;
}

void TrackMouse(const MSG &Msg) {
    TTracker &t = Tracker();
    bool nonClient = Msg.message >= WM_NCMOUSEMOVE && Msg.message <= WM_NCMBUTTONDOWN + 2;
    TPoint p{GET_X_LPARAM(Msg.lParam), GET_Y_LPARAM(Msg.lParam)};
    if (!nonClient && Msg.message != WM_MOUSEWHEEL && Msg.message != WM_CONTEXTMENU)
        ClientToScreen(Msg.hwnd, p);
    UINT m = nonClient ? Msg.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE : Msg.message;
    if (m == WM_MOUSEWHEEL || m == WM_CONTEXTMENU || m == WM_MOUSELEAVE)
        return;
    bool move = m == WM_MOUSEMOVE;
    bool down = m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK;
    bool up = m == WM_LBUTTONUP || m == WM_RBUTTONUP;
    for (size_t level = t.Stack.size(); level-- > 0;) {
        int index = LevelItemAt(t.Stack[level], p);
        if (!PtInRect(t.Stack[level].Bounds, p))
            continue;
        if (index < 0)
            return;
        TOpenMenu &l = t.Stack[level];
        TMenuItem *item = l.Parent->Items(index);
        if (move) {
            if (l.Selected != index) {
                l.Selected = index;
                RepaintLevel(l);
                CloseLevelsAbove(level + 1);
                if (item->Count() > 0 && item->Enabled())
                    OpenSubMenu(level, false);
            }
        } else if (up && item->Count() == 0) {
            ActivateItem(level, index, false);
        }
        return;
    }
    if (t.BarForm && t.FormGuard && t.FormGuard->Alive()) {
        int bar = BarItemAt(t.BarForm, p);
        if (bar >= 0) {
            if (move && bar != t.BarIndex && !t.Stack.empty())
                OpenBarItem(t.BarForm, bar, false);
            else if (down && bar == t.BarIndex)
                CloseAll();
            else if (down)
                OpenBarItem(t.BarForm, bar, false);
            return;
        }
    }
    if (down)
        CloseAll();
}

// The character of the Alt+letter that opened a bar menu follows its key; it is not for the menu.
char32_t GSwallowChar = 0;

void TrackKey(const MSG &Msg) {
    TTracker &t = Tracker();
    if (Msg.message == WM_CHAR || Msg.message == WM_SYSCHAR) {
        char32_t ch = char32_t(Msg.wParam);
        bool swallow = GSwallowChar && (ch == GSwallowChar || ch == GSwallowChar - 'A' + 'a');
        GSwallowChar = 0;
        if (swallow)
            return;
        if (t.Stack.empty()) {
            // The bar selected from the keyboard: a letter opens its menu.
            if (TMainMenu *menu = BarMenu(t.BarForm))
                for (int i : VisibleItems(menu->Items()))
                    if (menu->Items()->Items(i)->Enabled() &&
                        IsAccelerator(char32_t(Msg.wParam), menu->Items()->Items(i)->Caption())) {
                        OpenBarItem(t.BarForm, i, true);
                        return;
                    }
            return;
        }
        size_t level = t.Stack.size() - 1;
        TMenuItem *parent = t.Stack[level].Parent;
        for (int i : VisibleItems(parent))
            if (IsAccelerator(char32_t(Msg.wParam), parent->Items(i)->Caption())) {
                ActivateItem(level, i, true);
                return;
            }
        return;
    }
    if (Msg.message != WM_KEYDOWN && Msg.message != WM_SYSKEYDOWN)
        return;
    GSwallowChar = 0;
    switch (Msg.wParam) {
    case VK_ESCAPE:
        if (t.Stack.size() > 1)
            CloseLevelsAbove(t.Stack.size() - 1);
        else
            CloseAll();
        return;
    case VK_MENU:
    case VK_F10:
        CloseAll();
        return;
    case VK_UP:
    case VK_DOWN:
        if (!t.Stack.empty())
            MoveSelection(t.Stack.back(), Msg.wParam == VK_DOWN ? 1 : -1);
        else if (t.BarForm && Msg.wParam == VK_DOWN)
            OpenBarItem(t.BarForm, t.BarIndex, true);
        return;
    case VK_RIGHT: {
        if (!t.Stack.empty()) {
            TOpenMenu &l = t.Stack.back();
            if (l.Selected >= 0 && l.Parent->Items(l.Selected)->Count() > 0 && l.Parent->Items(l.Selected)->Enabled()) {
                OpenSubMenu(t.Stack.size() - 1, true);
                return;
            }
        }
        if (t.BarForm)
            StepBar(1);
        return;
    }
    case VK_LEFT:
        if (t.Stack.size() > 1)
            CloseLevelsAbove(t.Stack.size() - 1);
        else if (t.BarForm)
            StepBar(-1);
        return;
    case VK_RETURN:
        if (!t.Stack.empty() && t.Stack.back().Selected >= 0)
            ActivateItem(t.Stack.size() - 1, t.Stack.back().Selected, true);
        else if (t.BarForm && t.BarIndex >= 0)
            OpenBarItem(t.BarForm, t.BarIndex, true);
        return;
    }
}

// Alt pressed and released on its own selects the first item of the focused form's bar.
bool GAltAlone = false;

void WatchAltAlone(const MSG &Msg) {
    bool keyDown = Msg.message == WM_KEYDOWN || Msg.message == WM_SYSKEYDOWN;
    if (keyDown) {
        GAltAlone = Msg.wParam == VK_MENU;
        return;
    }
    if (Msg.message != WM_SYSKEYUP && Msg.message != WM_KEYUP)
        return;
    bool alone = GAltAlone && Msg.wParam == VK_MENU;
    GAltAlone = false;
    TWinControl *control = nullptr;
    for (HWND w = Msg.hwnd; w && !(control = FindControl(w));)
        w = GetParent(w);
    TCustomForm *form = control ? GetParentForm(control) : nullptr;
    if (!form)
        form = dynamic_cast<TCustomForm *>(control);
    TMainMenu *menu = BarMenu(form);
    if (!alone || !menu)
        return;
    auto visible = VisibleItems(menu->Items());
    if (visible.empty())
        return;
    TTracker &t = Tracker();
    t.Menu = menu;
    t.BarForm = form;
    t.FormGuard = std::make_unique<TControlGuard>(form);
    t.BarIndex = visible.front();
    PaintBar(form);
}

bool MessageHook(MSG &Msg) {
    HintSeesMessage(Msg);
    TTracker &t = Tracker();
    if (t.Stack.empty() && !t.BarForm) {
        WatchAltAlone(Msg);
        return false;
    }
    GAltAlone = false;
    // The window the menu belongs to lost activation.
    if (Msg.message == WM_CANCELMODE) {
        CloseAll();
        return false;
    }
    if (t.BarForm && !(t.FormGuard && t.FormGuard->Alive())) {
        CloseAll();
        return false;
    }
    if (IsMouseMessage(Msg.message)) {
        TrackMouse(Msg);
        return true;
    }
    if (Msg.message >= WM_KEYFIRST && Msg.message <= WM_KEYLAST) {
        TrackKey(Msg);
        return true;
    }
    return false;
}

// --- the form's side --------------------------------------------------------------------------------

bool FormMenuHook(TCustomForm *Form, TMessage &Message) {
    TMainMenu *menu = BarMenu(Form);
    if (!menu)
        return false;
    switch (Message.Msg) {
    case CM_MENUCHANGED:
        Message.Result = BarHeightOf();
        return true;
    case WM_NCCALCSIZE:
        Form->DefaultHandler(Message);
        reinterpret_cast<TRect *>(Message.LParam)->Top += BarHeightOf();
        return true;
    case WM_NCPAINT:
        Form->DefaultHandler(Message);
        PaintBar(Form);
        return true;
    case WM_NCHITTEST: {
        TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        if (PtInRect(MenuBarRect(Form), p)) {
            Message.Result = HTMENU;
            return true;
        }
        return false;
    }
    case WM_NCLBUTTONDOWN:
        if (Message.WParam == WPARAM(HTMENU)) {
            int i = BarItemAt(Form, {GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
            if (i >= 0) {
                TMenuItem *item = menu->Items()->Items(i);
                item->UpdateActions(false);
                if (item->Count() == 0) {
                    if (item->Enabled())
                        item->Click();
                } else {
                    OpenBarItem(Form, i, false);
                }
            }
            return true;
        }
        return false;
    }
    return false;
}

TShortCut KeyMessageShortCut(const TMessage &Message) {
    TShiftState shift;
    if (GetKeyState(VK_SHIFT) < 0)
        shift.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0)
        shift.Include(ssCtrl);
    if (GetKeyState(VK_MENU) < 0)
        shift.Include(ssAlt);
    return ::ShortCut((unsigned short)(Message.WParam), shift);
}

// A form's keys: Ctrl+Tab for its page controls, Alt+letter and F10 for its bar, the shortcuts of
// its main menu, of the focused control's pop-up menu, and of its action lists.
bool FormShortCutHook(TCustomForm *Form, TMessage &Message) {
    if (Message.Msg != CN_KEYDOWN && Message.Msg != CN_SYSKEYDOWN)
        return false;
    if (PageControlDialogKey(Form, Message))
        return true;
    TMainMenu *menu = BarMenu(Form);
    TShortCut key = KeyMessageShortCut(Message);
    bool alt = GetKeyState(VK_MENU) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    if (menu && Form->HandleAllocated()) {
        // Shift+F10 is the context menu's key, not the bar's.
        if (Message.WParam == VK_F10 && !alt && !ctrl && GetKeyState(VK_SHIFT) >= 0) {
            auto visible = VisibleItems(menu->Items());
            if (!visible.empty())
                OpenBarItem(Form, visible.front(), true);
            return true;
        }
        if (alt && !ctrl && Message.WParam >= '0' && Message.WParam <= 'Z')
            for (int i : VisibleItems(menu->Items())) {
                TMenuItem *item = menu->Items()->Items(i);
                if (item->Enabled() && IsAccelerator(char32_t(Message.WParam), item->Caption())) {
                    if (item->Count() == 0) {
                        item->Click();
                    } else {
                        OpenBarItem(Form, i, true);
                        GSwallowChar = char32_t(Message.WParam);
                    }
                    return true;
                }
            }
    }
    if (key == scNone)
        return false;
    if (menu && menu->IsShortCut(key))
        return true;
    for (TControl *c = Form->ActiveControl(); c; c = c->Parent())
        if (auto *popup = dynamic_cast<TPopupMenu *>(c->PopupMenu()); popup && popup->IsShortCut(key))
            return true;
    return ExecuteActionShortCut(Form, key);
}

void ShowPopupFor(TComponent *PopupMenu, TControl *Control, TPoint Screen) {
    auto *popup = dynamic_cast<TPopupMenu *>(PopupMenu);
    if (!popup || !popup->AutoPopup())
        return;
    popup->SetPopupComponent(Control);
    popup->Popup(Screen.x, Screen.y);
}

// Idle time brings every action up to date, so that what shows them (enabled, checked) follows.
void IdleUpdate() {
    for (TActionList *list : std::vector<TActionList *>(AllActionLists()))
        list->UpdateActions();
}

} // namespace

void OpenPopupMenu(TPopupMenu *Menu, TPoint Screen) {
    CloseAll();
    Tracker().Menu = Menu;
    TSize size;
    LevelLayout(Menu, Menu->Items(), &size);
    if (Menu->Alignment() == paRight)
        Screen.x -= size.cx;
    else if (Menu->Alignment() == paCenter)
        Screen.x -= size.cx / 2;
    if (!OpenLevel(Menu->Items(), Screen, false))
        Tracker().Menu = nullptr;
}

// Something in a menu changed (nullptr: a menu is going away): an open menu closes rather than
// show freed items; a bar repaints.
void MenuItemChanged(TMenu *Menu) {
    TTracker &t = Tracker();
    if (!Menu || t.Menu == Menu)
        CloseAll();
    if (auto *main = dynamic_cast<TMainMenu *>(Menu); main && Screen)
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (Screen->Forms(i)->Menu() == main)
                PaintBar(Screen->Forms(i));
}

bool MenuTracking() { return !Tracker().Stack.empty() || Tracker().BarForm; }

TMenuItem *MenuSelectedItem() {
    TTracker &t = Tracker();
    if (t.Stack.empty() || t.Stack.back().Selected < 0)
        return nullptr;
    return t.Stack.back().Parent->Items(t.Stack.back().Selected);
}

HWND MenuWindow() { return Tracker().Stack.empty() ? nullptr : Tracker().Stack.back().Wnd; }

void CloseMenus() { CloseAll(); }

int MenuBarHeight(TCustomForm *Form) { return BarMenu(Form) ? BarHeightOf() : 0; }

TRect MenuBarRect(TCustomForm *Form) {
    if (!BarMenu(Form))
        return {};
    TPoint origin = Form->ClientOrigin();
    return {origin.x, origin.y - BarHeightOf(), origin.x + Form->ClientWidth(), origin.y};
}

TRect MenuBarItemRect(TCustomForm *Form, int Index) {
    auto rects = BarLayout(Form, MenuBarRect(Form));
    return Index >= 0 && size_t(Index) < rects.size() ? rects[size_t(Index)] : TRect{};
}

TRect MenuItemRect(int Index) {
    TTracker &t = Tracker();
    if (t.Stack.empty())
        return {};
    auto rects = LevelLayout(t.Menu, t.Stack.back().Parent, nullptr);
    if (Index < 0 || size_t(Index) >= rects.size())
        return {};
    TRect r = rects[size_t(Index)];
    OffsetRect(r, t.Stack.back().Bounds.Left, t.Stack.back().Bounds.Top);
    return r;
}

void InstallMenuHooks() {
    SetFormMenuHook(&FormMenuHook);
    SetFormShortCutHook(&FormShortCutHook);
    SetMessageHook(&MessageHook);
    SetPopupMenuHandler(&ShowPopupFor);
    SetIdleHook(&IdleUpdate);
    InstallHintHook();
}

} // namespace stdctrls
