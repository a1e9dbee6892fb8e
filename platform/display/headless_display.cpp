#include "platform/display/headless_display.h"

#include "platform/ui/controls.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <chrono>

THeadlessDisplay::THeadlessDisplay(int ScreenWidth, int ScreenHeight)
    : FMonitors{{{0, 0, ScreenWidth, ScreenHeight}, {0, 0, ScreenWidth, ScreenHeight}}} {
    FPrevious = CurrentDisplay();
    ui::ResetWindowManager();
    SetCurrentDisplay(this);
}

THeadlessDisplay::~THeadlessDisplay() {
    ui::ResetWindowManager();
    SetCurrentDisplay(nullptr);
}

void THeadlessDisplay::SetMonitors(std::vector<TDisplayMonitor> Monitors) {
    if (Monitors.empty())
        throw Exception("A display has at least one monitor");
    FMonitors = std::move(Monitors);
}

void THeadlessDisplay::Present(HWND Wnd, const TRect &Dirty) {
    ++FPresents;
    FPresented.emplace_back(Wnd, Dirty);
}

void THeadlessDisplay::Wake() {
    std::lock_guard lock(FWakeLock);
    FWoken = true;
    FWakeSignal.notify_all();
}

void THeadlessDisplay::WaitForEvents(int TimeoutMs) {
    {
        std::lock_guard lock(FWakeLock);
        if (FWoken) {
            FWoken = false;
            return;
        }
    }
    if (!FSteps.empty()) {
        auto step = std::move(FSteps.front());
        FSteps.pop_front();
        step();
        return;
    }
    // A timer is due on the virtual clock: nothing to wait for.
    if (TimeoutMs == 0)
        return;
    // Only another thread can bring work now; give it a moment of real time.
    std::unique_lock lock(FWakeLock);
    if (!FWakeSignal.wait_for(lock, std::chrono::milliseconds(FIdleTimeout), [&] { return FWoken; }))
        throw EHeadlessIdle("The UI loop is waiting for input, but the script has no step left");
    FWoken = false;
}

void THeadlessDisplay::Enqueue(std::function<void()> Step) { FSteps.push_back(std::move(Step)); }

void THeadlessDisplay::ProcessMessages() { ui::PumpMessages(); }

void THeadlessDisplay::AdvanceTime(int Ms) {
    std::int64_t target = FNow + Ms;
    ProcessMessages();
    for (;;) {
        int next = NextTimerDelay();
        if (next < 0 || FNow + next > target)
            break;
        FNow += next;
        ProcessMessages();
    }
    FNow = target;
    ProcessMessages();
}

void THeadlessDisplay::MouseMove(TPoint Screen) {
    ui::InputMouseMove(Screen);
    ProcessMessages();
}

namespace {

ui::TMouseButton ButtonOf(int Button) {
    return Button == 1 ? ui::TMouseButton::Right : Button == 2 ? ui::TMouseButton::Middle : ui::TMouseButton::Left;
}

void Modifiers(TShiftState Shift, bool Down) {
    if (Shift.Contains(ssShift))
        ui::InputKey(VK_SHIFT, Down);
    if (Shift.Contains(ssCtrl))
        ui::InputKey(VK_CONTROL, Down);
    if (Shift.Contains(ssAlt))
        ui::InputKey(VK_MENU, Down);
}

// The character a key types, as a keyboard with the US layout gives it; 0 for none.
char32_t CharOf(int Vk, TShiftState Shift) {
    bool shift = Shift.Contains(ssShift), ctrl = Shift.Contains(ssCtrl);
    if (Vk >= 'A' && Vk <= 'Z') {
        if (ctrl)
            return char32_t(Vk - 'A' + 1);
        return shift ? char32_t(Vk) : char32_t(Vk - 'A' + 'a');
    }
    if (ctrl)
        return 0;
    if (Vk >= '0' && Vk <= '9' && !shift)
        return char32_t(Vk);
    switch (Vk) {
    case VK_SPACE:
        return U' ';
    case VK_RETURN:
        return U'\r';
    case VK_TAB:
        return U'\t';
    case VK_BACK:
        return U'\b';
    case VK_ESCAPE:
        return U'\x1b';
    }
    return 0;
}

// The key that types an ASCII character, and whether Shift is needed.
int KeyOf(char32_t Ch, bool &Shift) {
    Shift = false;
    if (Ch >= 'a' && Ch <= 'z')
        return int(Ch - 'a' + 'A');
    if (Ch >= 'A' && Ch <= 'Z') {
        Shift = true;
        return int(Ch);
    }
    if (Ch >= '0' && Ch <= '9')
        return int(Ch);
    switch (Ch) {
    case ' ':
        return VK_SPACE;
    case '\r':
    case '\n':
        return VK_RETURN;
    case '\t':
        return VK_TAB;
    case '\b':
        return VK_BACK;
    case 0x1b:
        return VK_ESCAPE;
    }
    return 0;
}

char32_t NextCodePoint(const AnsiString &S, size_t &I) {
    auto b = static_cast<unsigned char>(S[I++]);
    if (b < 0x80)
        return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    char32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra && I < S.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(S[I++]) & 0x3F);
    return cp;
}

} // namespace

void THeadlessDisplay::MouseDown(TPoint Screen, int Button, TShiftState Shift) {
    Modifiers(Shift, true);
    ui::InputMouseMove(Screen);
    ui::InputMouseButton(Screen, ButtonOf(Button), true);
    Modifiers(Shift, false);
    ProcessMessages();
}

void THeadlessDisplay::MouseUp(TPoint Screen, int Button, TShiftState Shift) {
    Modifiers(Shift, true);
    ui::InputMouseMove(Screen);
    ui::InputMouseButton(Screen, ButtonOf(Button), false);
    Modifiers(Shift, false);
    ProcessMessages();
}

void THeadlessDisplay::Click(TPoint Screen, int Button, TShiftState Shift) {
    MouseDown(Screen, Button, Shift);
    MouseUp(Screen, Button, Shift);
}

void THeadlessDisplay::DoubleClick(TPoint Screen) {
    Click(Screen);
    FNow += 50;
    Click(Screen);
}

void THeadlessDisplay::Drag(TPoint From, TPoint To, int Steps) {
    MouseDown(From);
    for (int i = 1; i <= Steps; ++i)
        MouseMove({From.x + (To.x - From.x) * i / Steps, From.y + (To.y - From.y) * i / Steps});
    MouseUp(To);
}

void THeadlessDisplay::Wheel(TPoint Screen, int Delta) {
    ui::InputMouseMove(Screen);
    ui::InputMouseWheel(Screen, Delta);
    ProcessMessages();
}

TPoint THeadlessDisplay::ClientToScreenPoint(HWND Wnd, TPoint Client) {
    ClientToScreen(Wnd, Client);
    return Client;
}

void THeadlessDisplay::KeyDown(int VirtualKey) {
    ui::InputKey(VirtualKey, true);
    ProcessMessages();
}

void THeadlessDisplay::KeyUp(int VirtualKey) {
    ui::InputKey(VirtualKey, false);
    ProcessMessages();
}

void THeadlessDisplay::PressKey(int VirtualKey, TShiftState Shift) {
    Modifiers(Shift, true);
    ui::InputKey(VirtualKey, true);
    if (char32_t ch = CharOf(VirtualKey, Shift))
        ui::InputChar(ch);
    ui::InputKey(VirtualKey, false);
    Modifiers(Shift, false);
    ProcessMessages();
}

void THeadlessDisplay::Type(const AnsiString &Text) {
    for (size_t i = 0; i < Text.size();) {
        char32_t ch = NextCodePoint(Text, i);
        bool shift = false;
        int vk = KeyOf(ch, shift);
        if (shift)
            ui::InputKey(VK_SHIFT, true);
        if (vk)
            ui::InputKey(vk, true);
        ui::InputChar(ch == '\n' ? U'\r' : ch);
        if (vk)
            ui::InputKey(vk, false);
        if (shift)
            ui::InputKey(VK_SHIFT, false);
        ProcessMessages();
    }
}

TSurface THeadlessDisplay::Snapshot(HWND Wnd) {
    ProcessMessages();
    HWND top = GetTopLevelWindow(Wnd);
    TSurfaceView src = GetWindowSurface(top);
    TRect wr, tr;
    GetWindowRect(Wnd, wr);
    GetWindowRect(top, tr);
    OffsetRect(wr, -tr.Left, -tr.Top);
    TRect area;
    IntersectRect(area, wr, src.Bounds());
    TSurface out(std::max(1, area.Width()), std::max(1, area.Height()));
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x)
            out.Pixels()[size_t(y) * size_t(out.Width()) + size_t(x)] = src.Row(area.Top + y)[area.Left + x];
    HWND caretTop = nullptr;
    TRect caret;
    if (GetCaretOverlay(caretTop, caret) && caretTop == top) {
        TRect c;
        if (IntersectRect(c, caret, area))
            for (int y = c.Top; y < c.Bottom; ++y)
                for (int x = c.Left; x < c.Right; ++x) {
                    uint32_t &p = out.Pixels()[size_t(y - area.Top) * size_t(out.Width()) + size_t(x - area.Left)];
                    p = (p ^ 0x00FFFFFFu) | 0xFF000000u;
                }
    }
    return out;
}

void THeadlessDisplay::SaveSnapshot(HWND Wnd, const AnsiString &FileName) {
    TSurface s = Snapshot(Wnd);
    SaveSurfaceToPng(FileName, s.View());
}

TPoint THeadlessDisplay::CenterOf(TControl *Control) {
    return Control->ClientToScreen({Control->Width() / 2, Control->Height() / 2});
}

void THeadlessDisplay::ClickControl(TControl *Control, int Button, TShiftState Shift) {
    Click(CenterOf(Control), Button, Shift);
}

void THeadlessDisplay::ClickControl(TControl *Root, const AnsiString &Name) {
    auto *found = dynamic_cast<TControl *>(Root->FindComponent(Name));
    if (!found)
        throw Exception("No control named " + Name + " on " + Root->Name());
    ClickControl(found);
}

void THeadlessDisplay::SetApplicationIcon(const TSurfaceView &Icon) {
    FIcon = {};
    if (Icon.IsEmpty())
        return;
    FIcon.SetSize(Icon.Width, Icon.Height);
    for (int y = 0; y < Icon.Height; ++y)
        std::copy_n(Icon.Row(y), Icon.Width, FIcon.Pixels() + size_t(y) * size_t(Icon.Width));
}

TDropAction THeadlessDisplay::DragOutside(TPoint Screen, const TOutgoingDrag &Drag, TDropAction Action) {
    FOverForeign = PtInRect(FForeignArea, Screen);
    if (!FOverForeign)
        return TDropAction::None;
    FOffered = Drag;
    FOfferedAction = Action;
    FDroppedOutside = false;
    return FForeignTakes ? Action : TDropAction::None;
}

bool THeadlessDisplay::DropOutside() {
    FDroppedOutside = FOverForeign && FForeignTakes;
    FOverForeign = false;
    return FDroppedOutside;
}

void THeadlessDisplay::FinishOutside(TDropAction Performed) {
    if (!FDroppedOutside)
        return;
    FDroppedOutside = false;
    if (auto finished = std::move(FOffered.Finished))
        finished(Performed);
}

TDropAction THeadlessDisplay::ForeignDragOver(TPoint Screen, TDropAction Proposed) {
    TForeignDropTarget *target = ForeignDropTarget();
    return target ? target->DragOver(Screen, Proposed) : TDropAction::None;
}

void THeadlessDisplay::ForeignDragLeave() {
    if (TForeignDropTarget *target = ForeignDropTarget())
        target->DragLeave();
}

std::optional<TDropAction> THeadlessDisplay::ForeignDrop(TPoint Screen, TDropAction Action, const AnsiString &UriList) {
    FForeignResult = std::make_shared<std::optional<TDropAction>>();
    DeliverForeignDrop(ForeignDropTarget(), Screen, Action, UriList,
                       [result = FForeignResult](TDropAction Performed) { *result = Performed; });
    return *FForeignResult;
}
