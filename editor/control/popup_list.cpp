#include "editor/control/popup_list.h"

#include "platform/ui/display.h"
#include "platform/ui/forms.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int Border = 1;
}

TEdPopupListBox::TEdPopupListBox() : TPopupListBox(nullptr) {
    SetCustomDraw(true);
    SetFont(nullptr);
}

void TEdPopupListBox::CreateParams(TCreateParams &Params) {
    TPopupListBox::CreateParams(Params);
    // A window of its own above the others, so that it may leave the editor's bounds.
    Params.Style = WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    Params.WndParent = nullptr;
}

void TEdPopupListBox::SetFont(const TFont *Value) {
    if (Value)
        Font()->Assign(Value);
    else {
        Font()->SetName("DejaVu Sans");
        Font()->SetSize(8);
    }
    FontChanged();
    FontItemHeight();
}

void TEdPopupListBox::SetColumns(const std::vector<TLeftRightAlign> &Alignments) {
    Columns()->Clear();
    for (const TLeftRightAlign a : Alignments)
        Columns()->Add()->SetAlignment(a);
}

void TEdPopupListBox::SetItems(const std::vector<AnsiString> &Items) {
    TStrings &items = *this->Items();
    items.BeginUpdate();
    items.Clear();
    for (const AnsiString &i : Items)
        items.Add(i);
    items.EndUpdate();
    SetItemIndex(Items.empty() ? -1 : 0);
}

void TEdPopupListBox::ShowAt(int X, int Y) {
    // Column widths, scaled down to the maximum width when one is set.
    std::vector<int> &widths = MeasuredWidths();
    int total = 8;
    for (int w : widths)
        total += w;
    if (MaxSize > 0 && MaxSize < total) {
        int sum = 0;
        for (int &w : widths) {
            w = static_cast<int>(std::nearbyint(static_cast<double>(w) * MaxSize / total));
            sum += w;
        }
        total = sum + (sum != 0 ? 1 : 0);
    }
    // The client area takes the columns; a list longer than the rows shows a scroll bar beside it.
    const int bar = Count() > MaxRows ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    const int width = std::max(total, 40) + 2 * Border + bar;
    const int height = std::clamp(Count(), 1, MaxRows) * ItemHeight() + 2 * Border;
    // The work area of the monitor the list opens on, not the primary one.
    TMonitor *monitor = Screen ? Screen->MonitorFromPoint({X, Y}) : nullptr;
    const TRect screen = monitor ? monitor->WorkareaRect() : TRect{0, 0, 1 << 20, 1 << 20};
    if (Y + height > screen.Bottom)
        Y -= height;
    if (X + width > screen.Right)
        X -= width;
    if (Count() > 0)
        SetItemIndex(0);
    SetTopIndex(0);
    HandleNeeded();
    SetBounds(X, Y, width, height);
    SetWindowPos(Handle(), HWND_TOP, X, Y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    FShown = true;
}

void TEdPopupListBox::CloseUp(bool Accept) {
    if (!FShown)
        return;
    FShown = false;
    if (HandleAllocated()) {
        if (GetCapture() == Handle())
            ReleaseCapture();
        ShowWindow(Handle(), SW_HIDE);
    }
    if (OnPick)
        OnPick(this, Accept ? ItemIndex() : -1);
}

bool TEdPopupListBox::HandleKey(unsigned short Key, TShiftState Shift) {
    const auto move = [this](int Delta) {
        if (Count() == 0)
            return;
        SetItemIndex(std::clamp(ItemIndex() + Delta, 0, Count() - 1));
        MakeVisible(ItemIndex());
    };
    switch (Key) {
    case VK_UP:
        move(-1);
        return true;
    case VK_DOWN:
        move(1);
        return true;
    case VK_PRIOR:
        move(-MaxRows);
        return true;
    case VK_NEXT:
        move(MaxRows);
        return true;
    case VK_RETURN:
    case VK_ESCAPE:
        if (Shift.ToInt() != 0)
            return false;
        CloseUp(Key == VK_RETURN);
        return true;
    default:
        return false;
    }
}

void TEdPopupListBox::WndProc(TMessage &Message) {
    // A click on the list never takes the focus from the editor.
    if (Message.Msg == WM_MOUSEACTIVATE) {
        Message.Result = MA_NOACTIVATE;
        return;
    }
    // The program losing (or gaining) the activation closes the list, choosing nothing.
    if (Message.Msg == WM_ACTIVATEAPP)
        CloseUp(false);
    TPopupListBox::WndProc(Message);
}

std::unique_ptr<TEdPopupListBox> CreatePopupListBox(TControl *Control, const std::vector<AnsiString> &Items, int X,
                                                    int Y, const std::vector<TLeftRightAlign> &Alignments,
                                                    const TFont *Font, TEdPopupListBox::TPickHandler OnPick,
                                                    int MaxWidth) {
    auto popup = std::make_unique<TEdPopupListBox>();
    popup->MaxSize = MaxWidth;
    const TPoint origin = Control->ClientOrigin();
    popup->SetColumns(Alignments);
    popup->SetFont(Font);
    popup->OnPick = std::move(OnPick);
    popup->SetItems(Items);
    popup->ShowAt(origin.x + X, origin.y + Y);
    return popup;
}
