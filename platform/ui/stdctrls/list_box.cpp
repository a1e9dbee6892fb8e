#include "platform/ui/stdctrls/list_box.h"

#include "platform/core/properties.h"

#include <algorithm>
#include <cctype>

const TEnumInfo ListBoxStyleInfo("TListBoxStyle", {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable"});

// The items of a list box: a string list that tells the box of every change.
class TListBoxStrings : public TStringList {
  public:
    explicit TListBoxStrings(TCustomListBox *Box) : FBox(Box) {}

  protected:
    void Changed() override {
        TStringList::Changed();
        if (UpdateCount() == 0)
            FBox->ItemsChanged();
    }

  private:
    TCustomListBox *FBox;
};

const TMetaClass TCustomListBox::StaticClass("TCustomListBox", &TCustomControl::StaticClass);
const TMetaClass TListBox::StaticClass("TListBox", &TCustomListBox::StaticClass, &TListBox::Publish,
                                       &ComponentFactory<TListBox>);

void TListBox::Publish(TPropertyTable &Table) {
    TPublisher<TCustomListBox> p(Table);
    p.Enumeration("BorderStyle", BorderStyleInfo, &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle)
        .Default(bsSingleBorder);
    p.Boolean("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect).Default(true);
    p.Integer("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight).Default(0);
    p.Strings("Items", &TCustomListBox::Items, &TCustomListBox::SetItems);
    p.Boolean("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Default(false);
    p.Boolean("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(false);
    p.Enumeration("Style", ListBoxStyleInfo, &TCustomListBox::Style, &TCustomListBox::SetStyle).Default(lbStandard);
    p.Event("OnDrawItem", &TCustomListBox::OnDrawItem);
    p.Event("OnMeasureItem", &TCustomListBox::OnMeasureItem);
}

TCustomListBox::TCustomListBox(TComponent *AOwner)
    : TCustomControl(AOwner), FItems(std::make_unique<TListBoxStrings>(this)) {
    FWidth = 121;
    FHeight = 97;
    FTabStop = true;
    FColor = clWindow;
}

TCustomListBox::~TCustomListBox() = default;

TStrings *TCustomListBox::Items() const { return FItems.get(); }
void TCustomListBox::SetItems(const TStrings *Value) { FItems->Assign(Value); }
int TCustomListBox::Count() const { return FItems->Count(); }

void TCustomListBox::ItemsChanged() {
    FSelected.resize(size_t(Count()), false);
    if (FItemIndex >= Count())
        FItemIndex = Count() - 1;
    FTopIndex = std::clamp(FTopIndex, 0, std::max(0, Count() - 1));
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::Clear() {
    FItems->Clear();
    FSelected.clear();
    FItemIndex = -1;
    FTopIndex = 0;
    Invalidate();
}

void TCustomListBox::SetItemIndex(int Value) {
    Value = std::clamp(Value, -1, Count() - 1);
    if (!FMultiSelect) {
        std::fill(FSelected.begin(), FSelected.end(), false);
        if (Value >= 0)
            FSelected[size_t(Value)] = true;
    }
    FItemIndex = Value;
    FAnchorIndex = Value;
    if (Value >= 0)
        MakeVisible(Value);
    Invalidate();
}

bool TCustomListBox::Selected(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return size_t(Index) < FSelected.size() && FSelected[size_t(Index)];
}

void TCustomListBox::SetSelected(int Index, bool Value) {
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    FSelected.resize(size_t(Count()), false);
    if (!FMultiSelect) {
        if (Value)
            SetItemIndex(Index);
        else if (FItemIndex == Index)
            SetItemIndex(-1);
        return;
    }
    FSelected[size_t(Index)] = Value;
    Invalidate();
}

int TCustomListBox::SelCount() const {
    if (!FMultiSelect)
        return -1; // as the classic control answers for a single-selection list
    return int(std::count(FSelected.begin(), FSelected.end(), true));
}

void TCustomListBox::ClearSelection() {
    std::fill(FSelected.begin(), FSelected.end(), false);
    if (!FMultiSelect)
        FItemIndex = -1;
    Invalidate();
}

void TCustomListBox::SelectAll() {
    if (!FMultiSelect)
        return;
    std::fill(FSelected.begin(), FSelected.end(), true);
    Invalidate();
}

void TCustomListBox::SetMultiSelect(bool Value) {
    if (FMultiSelect == Value)
        return;
    FMultiSelect = Value;
    std::fill(FSelected.begin(), FSelected.end(), false);
    if (FItemIndex >= 0 && !Value)
        FSelected[size_t(FItemIndex)] = true;
    Invalidate();
}

void TCustomListBox::SetSorted(bool Value) {
    if (FSorted == Value)
        return;
    FSorted = Value;
    FItems->SetSorted(Value);
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
    FStyle = Value;
    Invalidate();
}

int TCustomListBox::ItemHeight() const {
    if (FItemHeight > 0)
        return FItemHeight;
    TCanvas m;
    m.SetFont(Font());
    return m.TextHeight("Wg") + 1;
}

void TCustomListBox::SetItemHeight(int Value) {
    FItemHeight = std::max(0, Value);
    UpdateScrollBar();
    Invalidate();
}

int TCustomListBox::RowHeight(int Index) const {
    int h = ItemHeight();
    if (FStyle == lbOwnerDrawVariable && OnMeasureItem)
        OnMeasureItem(const_cast<TCustomListBox *>(this), Index, h);
    return std::max(1, h);
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TCustomListBox::CreateParams(TCreateParams &Params) {
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_VSCROLL;
    if (FBorderStyle == bsSingleBorder)
        Params.ExStyle |= WS_EX_CLIENTEDGE;
}

int TCustomListBox::VisibleCount() const {
    int h = ClientHeight(), n = 0;
    for (int i = FTopIndex; i < Count() && h >= RowHeight(i); ++i, ++n)
        h -= RowHeight(i);
    return std::max(1, n);
}

void TCustomListBox::SetTopIndex(int Value) {
    Value = std::clamp(Value, 0, std::max(0, Count() - 1));
    if (FTopIndex == Value)
        return;
    FTopIndex = Value;
    UpdateScrollBar();
    Invalidate();
}

void TCustomListBox::MakeVisible(int Index) {
    if (Index < 0 || Index >= Count())
        return;
    if (Index < FTopIndex) {
        SetTopIndex(Index);
        return;
    }
    // The first row from which the rows down to Index fill no more than the view (Index alone
    // when it is taller): found from Index upwards, in one step however far the list moves.
    const int room = ClientHeight();
    int top = Index, filled = RowHeight(Index);
    while (top > FTopIndex && filled + RowHeight(top - 1) <= room)
        filled += RowHeight(--top);
    SetTopIndex(top);
}

void TCustomListBox::UpdateScrollBar() {
    FScrollX = std::clamp(FScrollX, 0, std::max(0, FHorzExtent - ClientWidth()));
    if (!HandleAllocated())
        return;
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMin = 0;
    si.nMax = std::max(0, Count() - 1);
    si.nPage = UINT(VisibleCount());
    si.nPos = FTopIndex;
    SetScrollInfo(FHandle, SB_VERT, si, true);
    if (FHorzBar)
        stdctrls::SetHorizontalBar(FHandle, FHorzExtent, ClientWidth(), FScrollX);
}

void TCustomListBox::SetHorizontalExtent(int Value) {
    Value = std::max(0, Value);
    if (Value == FHorzExtent)
        return;
    FHorzExtent = Value;
    UpdateScrollBar();
    Invalidate();
}

TRect TCustomListBox::ItemRect(int Index) const {
    int y = 0;
    if (Index >= FTopIndex)
        for (int i = FTopIndex; i < Index; ++i)
            y += RowHeight(i);
    else
        for (int i = Index; i < FTopIndex; ++i)
            y -= RowHeight(i);
    return {0, y, ClientWidth(), y + RowHeight(Index)};
}

int TCustomListBox::ItemAtPos(TPoint Pos, bool Existing) const {
    if (Pos.x < 0 || Pos.x >= ClientWidth() || Pos.y < 0)
        return Existing ? -1 : Count();
    int y = 0;
    for (int i = FTopIndex; i < Count(); ++i) {
        int h = RowHeight(i);
        if (Pos.y < y + h)
            return i;
        y += h;
    }
    return Existing ? -1 : Count();
}

void TCustomListBox::Paint() {
    TCanvas *c = Canvas();
    stdctrls::FillBackground(c, ClientRect(), Enabled() ? Color() : clBtnFace);
    int y = 0;
    for (int i = FTopIndex; i < Count() && y < ClientHeight(); ++i) {
        int h = RowHeight(i);
        TOwnerDrawState state;
        if (Selected(i))
            state.Include(odSelected);
        if (i == FItemIndex && Focused())
            state.Include(odFocused);
        if (!Enabled())
            state.Include(odDisabled);
        TRect r{-FScrollX, y, std::max(ClientWidth(), FHorzExtent) - FScrollX, y + h};
        c->SetFont(Font());
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(state.Contains(odSelected) ? clHighlight : Color());
        if (state.Contains(odSelected))
            c->Font()->SetColor(clHighlightText);
        PaintRow(i, r, state);
        if (state.Contains(odFocused)) {
            c->Brush()->SetColor(clWindow);
            c->Font()->SetColor(clWindowText);
            c->DrawFocusRect(r);
        }
        y += h;
    }
}

void TCustomListBox::PaintRow(int Index, TRect Rect, TOwnerDrawState State) {
    if (FStyle != lbStandard && OnDrawItem)
        OnDrawItem(this, Index, Rect, State);
    else
        DrawItem(Index, Rect, State);
}

void TCustomListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    TCanvas *c = Canvas();
    c->FillRect(Rect);
    if (State.Contains(odDisabled))
        c->Font()->SetColor(clGrayText);
    TRect t = Rect;
    t.Left += 2;
    c->Brush()->SetStyle(bsClear);
    DrawText(c, FItems->Strings(Index), t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void TCustomListBox::UserSelect(int Index, TShiftState Shift, bool FromMouse) {
    if (Index < 0 || Index >= Count())
        return;
    std::vector<bool> before = FSelected;
    int oldIndex = FItemIndex;
    if (!FMultiSelect) {
        SetItemIndex(Index);
    } else if (FExtendedSelect && Shift.Contains(ssShift) && FAnchorIndex >= 0) {
        if (!Shift.Contains(ssCtrl))
            std::fill(FSelected.begin(), FSelected.end(), false);
        for (int i = std::min(FAnchorIndex, Index); i <= std::max(FAnchorIndex, Index); ++i)
            FSelected[size_t(i)] = true;
        FItemIndex = Index;
    } else if (!FExtendedSelect || Shift.Contains(ssCtrl)) {
        // Ctrl+click (or any click in a plain multiple list) toggles one item.
        if (FromMouse || !FExtendedSelect)
            FSelected[size_t(Index)] = !FSelected[size_t(Index)];
        FItemIndex = FAnchorIndex = Index;
    } else {
        std::fill(FSelected.begin(), FSelected.end(), false);
        FSelected[size_t(Index)] = true;
        FItemIndex = FAnchorIndex = Index;
    }
    MakeVisible(Index);
    Invalidate();
    if (FSelected != before || FItemIndex != oldIndex)
        Click();
}

void TCustomListBox::KeyDown(unsigned short &Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Count() == 0)
        return;
    int cur = std::max(FItemIndex, 0), target = -1;
    switch (Key) {
    case VK_UP:
        target = FItemIndex < 0 ? 0 : cur - 1;
        break;
    case VK_DOWN:
        target = FItemIndex < 0 ? 0 : cur + 1;
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = Count() - 1;
        break;
    case VK_PRIOR:
        target = cur - std::max(1, VisibleCount() - 1);
        break;
    case VK_NEXT:
        target = cur + std::max(1, VisibleCount() - 1);
        break;
    case VK_SPACE:
        if (FMultiSelect && FItemIndex >= 0) {
            FSelected[size_t(FItemIndex)] = !FSelected[size_t(FItemIndex)];
            Invalidate();
            Click();
        }
        Key = 0;
        return;
    default:
        if (Key == 'A' && Shift.Contains(ssCtrl) && FMultiSelect) {
            SelectAll();
            Click();
            Key = 0;
        }
        return;
    }
    target = std::clamp(target, 0, Count() - 1);
    if (FMultiSelect && !FExtendedSelect) {
        FItemIndex = target;
        MakeVisible(target);
        Invalidate();
    } else {
        UserSelect(target, Shift, false);
    }
    Key = 0;
}

void TCustomListBox::KeyPress(char32_t &Key) {
    TCustomControl::KeyPress(Key);
    if (Key < 0x20 || Key == U' ' || Count() == 0)
        return;
    // Typing a letter goes to the next item starting with it.
    auto lower = [](char32_t c) { return c < 0x80 ? char32_t(std::tolower(int(c))) : c; };
    for (int k = 1; k <= Count(); ++k) {
        int i = (std::max(FItemIndex, 0) + k) % Count();
        std::u32string s = stdctrls::ToCodePoints(FItems->Strings(i));
        if (!s.empty() && lower(s[0]) == lower(Key)) {
            UserSelect(i, {}, false);
            break;
        }
    }
    Key = 0;
}

void TCustomListBox::Click() {
    // The selection fired OnClick when the button went down; the release is no second click.
    if (FMouseClickDone) {
        FMouseClickDone = false;
        return;
    }
    TCustomControl::Click();
}

void TCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        if (CanFocus() && !Focused())
            SetFocus();
        UserSelect(ItemAtPos({X, Y}, true), Shift, true);
        FTracking = true;
        FMouseClickDone = true;
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListBox::MouseMove(TShiftState Shift, int X, int Y) {
    if (FTracking && Shift.Contains(ssLeft) && !FMultiSelect) {
        int i = ItemAtPos({X, std::clamp(Y, 0, ClientHeight() - 1)}, true);
        if (i >= 0 && i != FItemIndex)
            UserSelect(i, {}, true);
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FTracking = false;
    FMouseClickDone = false; // released outside: no click came to swallow
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomListBox::Resize() {
    TCustomControl::Resize();
    UpdateScrollBar();
}

void TCustomListBox::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Invalidate();
        break;
    case CN_SYSCHAR:
        if (stdctrls::ForwardSysChar(this, Message))
            return;
        break;
    case WM_VSCROLL: {
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        GetScrollInfo(FHandle, SB_VERT, si);
        switch (LOWORD(LPARAM(Message.WParam))) {
        case SB_LINEUP:
            SetTopIndex(FTopIndex - 1);
            break;
        case SB_LINEDOWN:
            SetTopIndex(std::min(FTopIndex + 1, std::max(0, Count() - VisibleCount())));
            break;
        case SB_PAGEUP:
            SetTopIndex(FTopIndex - VisibleCount());
            break;
        case SB_PAGEDOWN:
            SetTopIndex(std::min(FTopIndex + VisibleCount(), std::max(0, Count() - VisibleCount())));
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            SetTopIndex(si.nTrackPos);
            break;
        }
        return;
    }
    case WM_HSCROLL: {
        const int x = stdctrls::ScrolledLeft(FHandle, Message.WParam, FScrollX, ClientWidth(), FHorzExtent);
        if (x != FScrollX) {
            FScrollX = x;
            UpdateScrollBar();
            Invalidate();
        }
        return;
    }
    case WM_MOUSEWHEEL:
        // The program's handler first; the list scrolls itself and the turn goes no further up.
        if (!WheelHandled(Message))
            SetTopIndex(std::clamp(FTopIndex - 3 * GET_WHEEL_DELTA_WPARAM(Message.WParam) / WHEEL_DELTA, 0,
                                   std::max(0, Count() - VisibleCount())));
        Message.Result = 1;
        return;
    case WM_SIZE:
    case CM_SHOWINGCHANGED:
        TCustomControl::WndProc(Message);
        UpdateScrollBar();
        return;
    }
    TCustomControl::WndProc(Message);
}
