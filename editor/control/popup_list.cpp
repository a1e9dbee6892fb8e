#include "editor/control/popup_list.h"

#include "editor/control/font_manager.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/display.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr const char *PopupClass = "TEdPopupListBox";
constexpr int Border = 1;

} // namespace

TEdPopupListBox::TEdPopupListBox()
    : FFont(std::make_unique<TFont>()), FBold(std::make_unique<TFont>()),
      FColumns(std::make_unique<TEdListBoxColumns>(nullptr)) {
    SetFont(nullptr);
}

void TEdPopupListBox::SetColumns(const std::vector<TLeftRightAlign> &Alignments) {
    FColumns->Clear();
    for (const TLeftRightAlign a : Alignments)
        FColumns->Add()->SetAlignment(a);
}

TEdPopupListBox::~TEdPopupListBox() {
    if (FWnd && IsWindow(FWnd))
        DestroyWindow(FWnd);
}

void TEdPopupListBox::SetFont(const TFont *Value) {
    if (Value)
        FFont->Assign(Value);
    else {
        FFont->SetName("DejaVu Sans");
        FFont->SetSize(8);
    }
    FBold->Assign(FFont.get());
    FBold->SetStyle(FFont->Style() + TFontStyles{fsBold});
    TCanvas &c = MeasureCanvas();
    c.SetFont(FFont.get());
    TTextMetric tm{};
    c.GetTextMetrics(tm);
    FItemHeight = std::max(9, tm.tmHeight + 1);
    for (const AnsiString &i : FItems)
        MeasureItem(i);
}

void TEdPopupListBox::MeasureItem(const AnsiString &Item) {
    TEdListBox::MeasureColumns(MeasureCanvas(), *FFont, *FBold, Item, FWidths);
}

void TEdPopupListBox::SetItems(std::vector<AnsiString> Items) {
    FItems = std::move(Items);
    for (const AnsiString &i : FItems)
        MeasureItem(i);
    FIndex = FItems.empty() ? -1 : 0;
    FTop = 0;
}

void TEdPopupListBox::DeleteItem(int Index) {
    if (Index < 0 || Index >= static_cast<int>(FItems.size()))
        return;
    FItems.erase(FItems.begin() + Index);
    FIndex = std::min(FIndex, static_cast<int>(FItems.size()) - 1);
}

int TEdPopupListBox::VisibleRows() const { return std::clamp(static_cast<int>(FItems.size()), 1, MaxRows); }

void TEdPopupListBox::ShowAt(int X, int Y) {
    // Column widths, scaled down to the maximum width when one is set.
    int total = 8;
    for (int w : FWidths)
        total += w;
    if (MaxSize > 0 && MaxSize < total) {
        int sum = 0;
        for (int &w : FWidths) {
            w = static_cast<int>(std::nearbyint(static_cast<double>(w) * MaxSize / total));
            sum += w;
        }
        total = sum + (sum != 0 ? 1 : 0);
    }
    const int width = std::max(total, 40) + 2 * Border;
    const int height = VisibleRows() * FItemHeight + 2 * Border;
    const TRect screen = CurrentDisplay() ? CurrentDisplay()->WorkArea() : TRect{0, 0, 1 << 20, 1 << 20};
    if (Y + height > screen.Bottom)
        Y -= height;
    if (X + width > screen.Right)
        X -= width;
    if (!FItems.empty())
        FIndex = 0;
    FTop = 0;
    FBounds = {X, Y, X + width, Y + height};
    WNDCLASS c;
    if (!GetClassInfo(PopupClass, c)) {
        c.lpfnWndProc = &TEdPopupListBox::WndProc;
        c.hbrBackground = clNone;
        c.hCursor = IDC_ARROW;
        c.lpszClassName = PopupClass;
        RegisterClass(c);
    }
    if (!FWnd || !IsWindow(FWnd))
        FWnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, PopupClass, "", WS_POPUP, X, Y, width, height, nullptr,
                              0, this);
    else
        SetWindowPos(FWnd, HWND_TOP, X, Y, width, height, SWP_NOACTIVATE);
    ShowWindow(FWnd, SW_SHOWNOACTIVATE);
    InvalidateRect(FWnd, nullptr, false);
    FVisible = true;
}

void TEdPopupListBox::CloseUp(bool Accept) {
    if (!FVisible)
        return;
    FVisible = false;
    if (FWnd && IsWindow(FWnd))
        ShowWindow(FWnd, SW_HIDE);
    if (GetCapture() == FWnd)
        ReleaseCapture();
    if (OnPick)
        OnPick(this, Accept ? FIndex : -1);
}

void TEdPopupListBox::SetItemIndex(int Value) {
    if (FItems.empty())
        return;
    FIndex = std::clamp(Value, 0, static_cast<int>(FItems.size()) - 1);
    if (FIndex < FTop)
        FTop = FIndex;
    else if (FIndex >= FTop + MaxRows)
        FTop = FIndex - MaxRows + 1;
    if (FWnd)
        InvalidateRect(FWnd, nullptr, false);
}

bool TEdPopupListBox::HandleKey(unsigned short Key, TShiftState Shift) {
    switch (Key) {
    case VK_UP:
        SetItemIndex(FIndex - 1);
        return true;
    case VK_DOWN:
        SetItemIndex(FIndex + 1);
        return true;
    case VK_PRIOR:
        SetItemIndex(FIndex - MaxRows);
        return true;
    case VK_NEXT:
        SetItemIndex(FIndex + MaxRows);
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

int TEdPopupListBox::ItemAtY(int Y) const { return FTop + (Y - Border) / FItemHeight; }

void TEdPopupListBox::Paint(TCanvas &C) {
    const TRect r{0, 0, FBounds.Width(), FBounds.Height()};
    C.Brush()->SetStyle(bsSolid);
    C.Brush()->SetColor(clWindow);
    C.FillRect(r);
    C.Brush()->SetColor(clWindowFrame);
    C.FrameRect(r);
    for (int row = 0; row < VisibleRows(); ++row) {
        const int i = FTop + row;
        if (i >= static_cast<int>(FItems.size()))
            break;
        const bool sel = i == FIndex;
        const TRect item{Border, Border + row * FItemHeight, r.Right - Border, Border + (row + 1) * FItemHeight};
        C.Brush()->SetStyle(bsSolid);
        C.Brush()->SetColor(sel ? clHighlight : clWindow);
        C.FillRect(item);
        C.Brush()->SetStyle(bsClear);
        C.SetFont(FFont.get());
        C.Font()->SetColor(sel ? clHighlightText : clWindowText);
        const auto width = [this](int I) { return TEdListBox::ColumnWidthOf(*FColumns, FWidths, I); };
        TEdListBox::DrawColumns(C, *FFont, *FBold, FItems[static_cast<size_t>(i)],
                                {item.Left + 2, item.Top, item.Right - 2, item.Bottom}, width, *FColumns);
    }
}

LRESULT TEdPopupListBox::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    auto *self = static_cast<TEdPopupListBox *>(GetCreateParam(Wnd));
    switch (Msg) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(Wnd, ps);
        if (self)
            self->Paint(*dc);
        EndPaint(Wnd, ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (self) {
            SetCapture(Wnd);
            self->FMouseDown = true;
            self->SetItemIndex(self->ItemAtY(GET_Y_LPARAM(LParam)));
        }
        return 0;
    case WM_MOUSEMOVE:
        if (self && self->FMouseDown)
            self->SetItemIndex(self->ItemAtY(GET_Y_LPARAM(LParam)));
        return 0;
    case WM_LBUTTONUP:
        if (self && self->FMouseDown) {
            self->FMouseDown = false;
            ReleaseCapture();
            const int x = GET_X_LPARAM(LParam), y = GET_Y_LPARAM(LParam);
            self->CloseUp(x >= 0 && y >= 0 && x < self->FBounds.Width() && y < self->FBounds.Height());
        }
        return 0;
    }
    return DefWindowProc(Wnd, Msg, WParam, LParam);
}

std::unique_ptr<TEdPopupListBox> CreatePopupListBox(TControl *Control, std::vector<AnsiString> Items, int X, int Y,
                                                    std::vector<TLeftRightAlign> Alignments, const TFont *Font,
                                                    TEdPopupListBox::TPickHandler OnPick, int MaxWidth) {
    auto popup = std::make_unique<TEdPopupListBox>();
    popup->MaxSize = MaxWidth;
    const TPoint origin = Control->ClientOrigin();
    popup->SetColumns(std::move(Alignments));
    popup->SetFont(Font);
    popup->OnPick = std::move(OnPick);
    popup->SetItems(std::move(Items));
    popup->ShowAt(origin.x + X, origin.y + Y);
    return popup;
}
