// The drop-down list is a pop-up list box that holds the mouse capture while open: a click in it
// picks an item, a click anywhere else closes it. The keyboard focus stays in the combo box, which
// hands arrow keys, Enter and Escape to the open list.
#include "platform/ui/stdctrls/combo_box.h"

#include "platform/core/properties.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <algorithm>
#include <cctype>

const TEnumInfo ComboBoxStyleInfo("TComboBoxStyle", {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed",
                                                     "csOwnerDrawVariable"});

class TComboDropList : public TCustomListBox {
  public:
    explicit TComboDropList(TCustomComboBox *Combo) : TCustomListBox(nullptr), FCombo(Combo) { FTabStop = false; }

    void WndProc(TMessage &Message) override {
        switch (Message.Msg) {
        case WM_LBUTTONDOWN: {
            TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
            if (!ClientRect().Contains(p)) {
                FCombo->SetDroppedDown(false);
                return;
            }
            int i = ItemAtPos(p, true);
            if (i >= 0)
                SetItemIndex(i);
            return;
        }
        case WM_MOUSEMOVE: {
            TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
            int i = ItemAtPos(p, true);
            if (i >= 0 && i != ItemIndex())
                SetItemIndex(i);
            return;
        }
        case WM_LBUTTONUP: {
            TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
            int i = ItemAtPos(p, true);
            if (i >= 0) {
                FCombo->CloseList(i); // frees this list
            }
            return;
        }
        case WM_MOUSEACTIVATE:
            Message.Result = MA_NOACTIVATE;
            return;
        case WM_CANCELMODE:
            FCombo->SetDroppedDown(false); // frees this list
            return;
        }
        TCustomListBox::WndProc(Message);
    }

  protected:
    void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override {
        if (FCombo->IsOwnerDrawn())
            FCombo->DrawItemOn(Canvas(), Index, Rect, State);
        else
            TCustomListBox::DrawItem(Index, Rect, State);
    }
    void CreateParams(TCreateParams &Params) override {
        TCustomListBox::CreateParams(Params);
        Params.Style = WS_POPUP | WS_BORDER | WS_VSCROLL;
        Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
        Params.WndParent = nullptr;
    }

  private:
    TCustomComboBox *FCombo;
};

const TMetaClass TCustomComboBox::StaticClass("TCustomComboBox", &TCustomControl::StaticClass);
const TMetaClass TComboBox::StaticClass("TComboBox", &TCustomComboBox::StaticClass, &TComboBox::Publish,
                                        &ComponentFactory<TComboBox>);

void TComboBox::Publish(TPropertyTable &Table) {
    TPublisher<TCustomComboBox> p(Table);
    p.Enumeration("Style", ComboBoxStyleInfo, &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Default(csDropDown);
    p.Integer("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount).Default(8);
    p.Integer("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight).Default(0);
    p.Event("OnDrawItem", &TCustomComboBox::OnDrawItem);
    p.Integer("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).Default(0);
    p.Boolean("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(false);
    p.Strings("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems);
    p.Integer("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Default(-1);
    p.String("Text", &TCustomComboBox::GetText, &TCustomComboBox::SetText);
    p.Event("OnChange", &TCustomComboBox::OnChange);
    p.Event("OnSelect", &TCustomComboBox::OnSelect);
    p.Event("OnDropDown", &TCustomComboBox::OnDropDown);
    p.Event("OnCloseUp", &TCustomComboBox::OnCloseUp);
}

// The combo box's items: each object an item carries is announced before the item goes, so that
// whoever stored it there may free it.
class TComboBoxStrings : public TStringList {
  public:
    explicit TComboBoxStrings(TCustomComboBox *Owner) : FOwner(Owner) {}
    void Delete(int Index) override {
        if (Index >= 0 && Index < Count())
            Announce(Index);
        TStringList::Delete(Index);
    }
    void Clear() override {
        for (int i = 0; i < Count(); ++i)
            Announce(i);
        TStringList::Clear();
    }

  private:
    void Announce(int Index) {
        if (TObject *object = GetObject(Index)) {
            PutObject(Index, nullptr);
            FOwner->DeletingItem(object);
        }
    }
    TCustomComboBox *FOwner;
};

TCustomComboBox::TCustomComboBox(TComponent *AOwner)
    : TCustomControl(AOwner), FItems(std::make_unique<TComboBoxStrings>(this)) {
    FWidth = 145;
    FHeight = 21;
    FTabStop = true;
    FColor = clWindow;
    FControlStyle.Exclude(csSetCaption);
    FEdit = new TEdit(nullptr);
    HookEdit();
}

TCustomComboBox::~TCustomComboBox() {
    delete FDrop;
    FDrop = nullptr;
}

void TCustomComboBox::HookEdit() {
    FEdit->SetBorderStyle(bsNoBorder);
    // The edit part looks as the combo box is: greyed with it.
    FEdit->SetEnabled(Enabled());
    FEdit->SetParent(this);
    FEdit->OnChange = [this](TObject *) {
        if (!ComponentState().Contains(csLoading) && OnChange)
            OnChange(this);
    };
    // The list keys reach the combo box from its edit part.
    FEdit->OnKeyDown = [this](TObject *, unsigned short &Key, TShiftState Shift) {
        if (Key == VK_UP || Key == VK_DOWN || Key == VK_F4 || (DroppedDown() && (Key == VK_RETURN || Key == VK_ESCAPE)))
            KeyDown(Key, Shift);
    };
    LayoutEdit();
}

void TCustomComboBox::SetItems(const TStrings *Value) { FItems->Assign(Value); }

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
    // Only the drop-down and simple styles have an edit part.
    const bool editPart = Value == csDropDown || Value == csSimple;
    if (FStyle == Value && (FEdit != nullptr) == editPart)
        return;
    FStyle = Value;
    if (!editPart && FEdit) {
        FText = FEdit->Text();
        // Leave the parent first: a windowed child freed while still parented stays in its tab list.
        FEdit->SetParent(nullptr);
        delete FEdit;
        FEdit = nullptr;
    } else if (editPart && !FEdit) {
        FEdit = new TEdit(nullptr);
        FEdit->SetText(FText);
        HookEdit();
    }
    Invalidate();
}

int TCustomComboBox::MaxLength() const { return FEdit ? FEdit->MaxLength() : 0; }
void TCustomComboBox::SetMaxLength(int Value) {
    if (FEdit)
        FEdit->SetMaxLength(Value);
}

AnsiString TCustomComboBox::GetText() const { return FEdit ? FEdit->Text() : FText; }

void TCustomComboBox::SetText(const AnsiString &Value) {
    if (FEdit) {
        FEdit->SetText(Value);
        FItemIndex = FItems->IndexOf(Value);
        return;
    }
    // A fixed list only shows texts it holds.
    int i = FItems->IndexOf(Value);
    if (i >= 0 || Value.empty())
        SetItemIndex(i);
}

void TCustomComboBox::SetItemIndex(int Value) {
    if (ComponentState().Contains(csLoading)) {
        FItemIndex = Value;
        return;
    }
    Value = std::clamp(Value, -1, FItems->Count() - 1);
    FItemIndex = Value;
    AnsiString text = Value >= 0 ? FItems->Strings(Value) : AnsiString();
    if (FEdit) {
        auto keep = std::move(FEdit->OnChange);
        FEdit->SetText(text);
        FEdit->OnChange = std::move(keep);
    } else {
        FText = text;
    }
    Invalidate();
}

void TCustomComboBox::Loaded() {
    TCustomControl::Loaded();
    if (FItemIndex >= 0)
        SetItemIndex(FItemIndex);
}

void TCustomComboBox::Choose(int Index) {
    if (Index < 0 || Index >= FItems->Count() || Index == FItemIndex)
        return;
    SetItemIndex(Index);
    if (FEdit)
        FEdit->SelectAll();
    TControlGuard guard(this);
    if (OnChange)
        OnChange(this);
    if (guard)
        Select();
}

void TCustomComboBox::Select() {
    if (OnSelect)
        OnSelect(this);
}

TCustomListBox *TCustomComboBox::DropList() const { return FDrop; }

void TCustomComboBox::DropDown() {
    if (OnDropDown)
        OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
    if (OnCloseUp)
        OnCloseUp(this);
}

int TCustomComboBox::ItemHeight() const {
    if (FItemHeight > 0)
        return FItemHeight;
    TCanvas m;
    m.SetFont(Font());
    return m.TextHeight("Wg") + 1;
}

void TCustomComboBox::SetItemHeight(int Value) {
    FItemHeight = std::max(0, Value);
    Invalidate();
}

void TCustomComboBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    if (OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    TCanvas *c = FItemCanvas;
    c->FillRect(Rect);
    if (Index < 0 || Index >= FItems->Count())
        return;
    if (State.Contains(odDisabled))
        c->Font()->SetColor(clGrayText);
    TRect t = Rect;
    t.Left += 2;
    c->Brush()->SetStyle(bsClear);
    ::DrawText(c, FItems->Strings(Index), t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    c->Brush()->SetStyle(bsSolid);
}

void TCustomComboBox::DrawItemOn(TCanvas *Canvas, int Index, TRect Rect, TOwnerDrawState State) {
    TCanvas *previous = FItemCanvas;
    FItemCanvas = Canvas;
    Canvas->SetFont(Font());
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(State.Contains(odSelected) ? clHighlight : Color());
    if (State.Contains(odSelected))
        Canvas->Font()->SetColor(clHighlightText);
    TControlGuard alive(this);
    DrawItem(Index, Rect, State);
    if (alive)
        FItemCanvas = previous;
}

bool TCustomComboBox::DroppedDown() const { return FDrop != nullptr; }

void TCustomComboBox::CloseList(int Choice) {
    if (!FDrop)
        return;
    TComboDropList *drop = FDrop;
    FDrop = nullptr;
    if (GetCapture() == drop->Handle())
        ReleaseCapture();
    // The list may be inside its own message: it is kept hidden and freed on the next drop-down.
    ShowWindow(drop->Handle(), SW_HIDE);
    FClosedDrop.reset(drop);
    Invalidate();
    // As with the system's combo box, the choice is announced before the close-up.
    TControlGuard alive(this);
    if (Choice >= 0)
        Choose(Choice);
    if (alive)
        SelEnd(Choice >= 0);
    if (alive)
        CloseUp();
}

void TCustomComboBox::SetDroppedDown(bool Value) {
    if (DroppedDown() == Value)
        return;
    if (!Value) {
        CloseList(-1);
        return;
    }
    DropDown();
    FClosedDrop.reset();
    FDrop = new TComboDropList(this);
    FDrop->SetFont(Font());
    FDrop->Items()->Assign(FItems.get());
    if (IsOwnerDrawn()) {
        FDrop->SetStyle(lbOwnerDrawFixed);
        FDrop->SetItemHeight(ItemHeight());
    }
    int rows = std::clamp(FItems->Count(), 1, FDropDownCount);
    TPoint below = ClientToScreen({0, Height()});
    FDrop->HandleNeeded();
    const int width = FDroppedWidth > 0 ? FDroppedWidth : Width();
    SetWindowPos(FDrop->Handle(), HWND_TOP, below.x, below.y, width, rows * FDrop->ItemHeight() + 2,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    FDrop->SetItemIndex(FItemIndex);
    SetCapture(FDrop->Handle());
    Invalidate();
}

TRect TCustomComboBox::ButtonRect() const {
    TRect r = ClientRect();
    InflateRect(r, -2, -2);
    return {r.Right - GetSystemMetrics(SM_CXVSCROLL), r.Top, r.Right, r.Bottom};
}

void TCustomComboBox::LayoutEdit() {
    if (!FEdit)
        return;
    TRect b = ButtonRect();
    FEdit->SetBounds(3, 3, std::max(0, b.Left - 4), std::max(0, Height() - 6));
}

void TCustomComboBox::Resize() {
    TCustomControl::Resize();
    LayoutEdit();
}

void TCustomComboBox::Paint() {
    TCanvas *c = Canvas();
    TRect r = ClientRect();
    stdctrls::FillBackground(c, r, Enabled() ? Color() : clBtnFace);
    TRect e = r;
    DrawEdge(c, e, EDGE_SUNKEN, BF_RECT);
    TRect b = ButtonRect();
    DrawFrameControl(c, b, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (DroppedDown() ? unsigned(DFCS_PUSHED | DFCS_FLAT) : 0u) |
                         (Enabled() ? 0u : unsigned(DFCS_INACTIVE)));
    if (FEdit)
        return;
    TRect t{3, 3, ButtonRect().Left - 1, r.Bottom - 3};
    if (IsOwnerDrawn()) {
        TOwnerDrawState state{odComboBoxEdit};
        if (Focused() && !DroppedDown())
            state.Include(odSelected);
        if (!Enabled())
            state.Include(odDisabled);
        DrawItemOn(c, FItemIndex, t, state);
        return;
    }
    c->SetFont(Font());
    if (!Enabled())
        c->Font()->SetColor(clGrayText);
    if (Focused() && !DroppedDown()) {
        stdctrls::FillBackground(c, t, clHighlight);
        c->Font()->SetColor(clHighlightText);
    }
    TRect tt = t;
    tt.Left += 2;
    c->Brush()->SetStyle(bsClear);
    DrawText(c, FText, tt, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (Focused() && !DroppedDown()) {
        c->Font()->SetColor(clWindowText);
        c->Brush()->SetColor(clWindow);
        c->DrawFocusRect(t);
    }
}

void TCustomComboBox::KeyDown(unsigned short &Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    bool altDown = Shift.Contains(ssAlt) && (Key == VK_DOWN || Key == VK_UP);
    if (Key == VK_F4 || altDown) {
        SetDroppedDown(!DroppedDown());
        Key = 0;
        return;
    }
    if (DroppedDown()) {
        int i = FDrop->ItemIndex();
        switch (Key) {
        case VK_RETURN:
            Key = 0;
            CloseList(i);
            return;
        case VK_ESCAPE:
            SetDroppedDown(false);
            Key = 0;
            return;
        case VK_UP:
        case VK_DOWN:
            FDrop->SetItemIndex(std::clamp(i + (Key == VK_UP ? -1 : 1), 0, FItems->Count() - 1));
            Key = 0;
            return;
        }
        return;
    }
    int target = -2;
    switch (Key) {
    case VK_UP:
        target = std::max(0, FItemIndex - 1);
        break;
    case VK_DOWN:
        target = std::min(FItems->Count() - 1, FItemIndex + 1);
        break;
    case VK_HOME:
        if (!FEdit)
            target = 0;
        break;
    case VK_END:
        if (!FEdit)
            target = FItems->Count() - 1;
        break;
    }
    if (target >= 0) {
        Choose(target);
        Key = 0;
    }
}

void TCustomComboBox::KeyPress(char32_t &Key) {
    TCustomControl::KeyPress(Key);
    if (FEdit || Key < 0x20 || FItems->Count() == 0)
        return;
    // A fixed list goes to the next item starting with the typed letter.
    auto lower = [](char32_t c) { return c < 0x80 ? char32_t(std::tolower(int(c))) : c; };
    for (int k = 1; k <= FItems->Count(); ++k) {
        int i = (std::max(FItemIndex, 0) + k) % FItems->Count();
        std::u32string s = stdctrls::ToCodePoints(FItems->Strings(i));
        if (!s.empty() && lower(s[0]) == lower(Key)) {
            Choose(i);
            break;
        }
    }
    Key = 0;
}

void TCustomComboBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        if (CanFocus() && !Focused() && !FEdit)
            SetFocus();
        else if (FEdit && !FEdit->Focused())
            FEdit->SetFocus();
        SetDroppedDown(!DroppedDown());
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomComboBox::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (DroppedDown() ? DLGC_WANTALLKEYS : 0);
        return;
    case WM_SETFOCUS:
        // The edit part takes the focus of an editable combo box.
        if (FEdit && FEdit->CanFocus()) {
            FEdit->SetFocus();
            return;
        }
        Invalidate();
        break;
    case WM_KILLFOCUS:
        Invalidate();
        break;
    case CM_CANCELMODE:
        SetDroppedDown(false);
        break;
    case WM_MOUSEWHEEL: {
        // The program's own wheel handler first; then, as the system's combo box does, an open list
        // scrolls and a closed one steps its choice: a notch away from the user goes to the item
        // before. Either way the turn goes no further up.
        const int notches = WheelNotches(GET_WHEEL_DELTA_WPARAM(Message.WParam));
        if (!WheelHandled(Message) && Enabled() && FItems->Count() > 0) {
            if (DroppedDown())
                FDrop->Perform(WM_MOUSEWHEEL, Message.WParam, Message.LParam);
            else if (notches != 0)
                Choose(std::clamp(FItemIndex - notches, 0, FItems->Count() - 1));
        }
        Message.Result = 1;
        return;
    }
    case CM_ENABLEDCHANGED:
        if (!Enabled())
            SetDroppedDown(false);
        if (FEdit)
            FEdit->SetEnabled(Enabled());
        break;
    }
    TCustomControl::WndProc(Message);
}
