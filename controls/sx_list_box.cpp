#include "controls/sx_list_box.h"

#include "controls/gradient.h"
#include "controls/sx_common.h"
#include "controls/sx_label.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/std_common.h"

#include <algorithm>

const TMetaClass TSxListBox::StaticClass("TSxListBox", &TListBox::StaticClass, &TSxListBox::Publish,
                                         &ComponentFactory<TSxListBox>);

void TSxListBox::Publish(TPropertyTable &Table) {
    TPublisher<TSxListBox> p(Table);
    using T = TSxListBox;
    sxcontrols::PublishFraming(p);
    p.Boolean("IncrementalSearch", &T::IncrementalSearch, &T::SetIncrementalSearch).Default(true);
    p.Boolean("BeepOnInvalidKey", &T::BeepOnInvalidKey, &T::SetBeepOnInvalidKey).Default(true);
    p.Boolean("TabOnEnter", &T::TabOnEnter, &T::SetTabOnEnter).Default(false);
    p.Boolean("ShowItemHints", &T::ShowItemHints, &T::SetShowItemHints).Default(true);
    p.Integer("HorzExtent", &T::HorzExtent, &T::SetHorzExtent).Default(0);
    p.Boolean("HorzScrollBar", &T::HorzScrollBar, &T::SetHorzScrollBar).Default(false);
    p.Integer("OwnerDrawIndent", &T::OwnerDrawIndent, &T::SetOwnerDrawIndent).Default(0);
    p.Integer("GroupColor", &T::GroupColor, &T::SetGroupColor).Default(clInactiveCaptionText).Idents(ColorIdentMap());
    p.Object("GroupFont", &T::GroupFont, &T::SetGroupFont);
    p.String("GroupPrefix", &T::GroupPrefix, &T::SetGroupPrefix).Default("//");
    p.Boolean("ShowGroups", &T::ShowGroups, &T::SetShowGroups).Default(false);
    p.Boolean("UseGradients", &T::UseGradients, &T::SetUseGradients).Default(true);
    p.Event("OnDeleteItems", &T::OnDeleteItems);
    p.Event("OnMatch", &T::OnMatch);
    p.Event("OnMouseEnter", &T::OnMouseEnter);
    p.Event("OnMouseLeave", &T::OnMouseLeave);
}

TSxListBox::TSxListBox(TComponent *AOwner) : TSxFramed<TListBox>(AOwner), FGroupFont(std::make_unique<TFont>()) {
    FGroupFont->Assign(Font());
    TFontStyles style = FGroupFont->Style();
    style.Include(fsBold);
    FGroupFont->SetStyle(style);
    FGroupFont->SetColor(clHighlight);
    FGroupFont->OnChange = [this](TObject *) {
        GroupFontChanged();
        Invalidate();
    };
    FSearch.Match = [this](const AnsiString &Text) { return MatchPrefix(Text); };
    FSearch.SelectFirst = [this] { SetItemIndex(0); };
    FSearch.InvalidKey = [this] {
        if (FBeepOnInvalidKey)
            MessageBeep(0);
    };
}

void TSxListBox::CreateWnd() {
    TSxFramed<TListBox>::CreateWnd();
    SetHorizontalExtent(FHorzExtent);
    UpdateScrollBar();
}

void TSxListBox::SetHorzExtent(int Value) {
    Value = std::clamp(Value, 0, MaxHorzExtent);
    if (Value == FHorzExtent)
        return;
    FHorzExtent = Value;
    SetHorizontalExtent(Value);
}

void TSxListBox::SetHorzScrollBar(bool Value) {
    if (Value == FHorzScrollBar)
        return;
    FHorzScrollBar = Value;
    FHorzBar = Value;
    UpdateScrollBar();
    if (!Value && HandleAllocated())
        ShowScrollBar(Handle(), SB_HORZ, false);
    if (Value && !ComponentState().Contains(csLoading))
        RecalcHorzExtent();
}

void TSxListBox::RecalcHorzExtent() {
    TCanvas *c = Canvas();
    c->SetFont(Font());
    int widest = 0;
    for (int i = 0; i < Items()->Count(); ++i)
        widest = std::max(widest, c->TextWidth(Items()->Strings(i) + "x"));
    SetHorzExtent(widest);
}

void TSxListBox::Loaded() {
    TSxFramed<TListBox>::Loaded();
    if (FHorzScrollBar && Items()->UpdateCount() == 0)
        RecalcHorzExtent();
}

void TSxListBox::ItemsChanged() {
    TSxFramed<TListBox>::ItemsChanged();
    // Fewer items than last time: some were deleted (a batch in an update tells once).
    const int count = Items()->Count();
    const bool fewer = count < FKnownCount;
    FKnownCount = count;
    if (fewer && OnDeleteItems && !ComponentState().Contains(csLoading) && !ComponentState().Contains(csDestroying))
        OnDeleteItems(this);
    if (FHorzScrollBar && Items()->UpdateCount() == 0 && !ComponentState().Contains(csLoading))
        RecalcHorzExtent();
}

int TSxListBox::FindItemPrefix(const AnsiString &Text) const {
    return TSxIncrementalSearch::FindItemPrefix(Items(), Text);
}

AnsiString TSxListBox::GetSelectedItem() const {
    const bool any = MultiSelect() ? SelCount() > 0 : ItemIndex() != -1;
    return any && ItemIndex() >= 0 && ItemIndex() < Items()->Count() ? Items()->Strings(ItemIndex()) : AnsiString();
}

bool TSxListBox::MatchPrefix(const AnsiString &Text) {
    const int found = FindItemPrefix(Text);
    if (found < 0)
        return false;
    if (MultiSelect()) {
        if (ItemIndex() >= 0)
            SetSelected(ItemIndex(), false);
        SetSelected(found, true);
    }
    SetItemIndex(found);
    MakeVisible(found);
    Click();
    if (OnMatch)
        OnMatch(this);
    return true;
}

void TSxListBox::KeyDown(unsigned short &Key, TShiftState Shift) {
    if (TSxIncrementalSearch::ResetsSearch(Key))
        FSearch.Clear();
    TSxFramed<TListBox>::KeyDown(Key, Shift);
}

void TSxListBox::KeyPress(char32_t &Key) {
    if (!FIncrementalSearch) {
        TSxFramed<TListBox>::KeyPress(Key);
        return;
    }
    if (Key == U'\r') {
        if (FTabOnEnter) {
            PostMessage(Handle(), WM_KEYDOWN, VK_TAB, 0);
            Key = 0;
        }
        return;
    }
    if (Key == 27) {
        SetItemIndex(-1);
        Key = 0;
        return;
    }
    // Space selects in a multiple-selection list; elsewhere it is a letter like any other.
    if (Key == U' ' && MultiSelect() && !ExtendedSelect()) {
        TSxFramed<TListBox>::KeyPress(Key);
        return;
    }
    if (FSearch.HandleChar(Key))
        Key = 0;
}

void TSxListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft)
        FSearch.Clear();
    TSxFramed<TListBox>::MouseDown(Button, Shift, X, Y);
}

// --- item hints -------------------------------------------------------------------------------------

void TSxListBox::SetShowItemHints(bool Value) {
    FShowItemHints = Value;
    if (!Value)
        HideItemHint();
}

void TSxListBox::HideItemHint() { FTip.Hide(); }

// The item under the pointer, whole, over its own place when the list cuts it off.
void TSxListBox::UpdateItemHint(TPoint Pos) {
    const int index = ItemAtPos(Pos, true);
    if (index < 0 || !FShowItemHints || ComponentState().Contains(csDesigning)) {
        HideItemHint();
        return;
    }
    AnsiString text = Items()->Strings(index);
    Canvas()->SetFont(Font());
    if (Canvas()->TextWidth(text) + 2 <= ClientWidth()) {
        HideItemHint();
        return;
    }
    for (size_t at = text.find('\t'); at != AnsiString::npos; at = text.find('\t', at + 8))
        text.replace(at, 1, "        ");
    FTip.Show(this, index, ItemRect(index), text, Canvas()->TextWidth(text));
}

void TSxListBox::MouseMove(TShiftState Shift, int X, int Y) {
    TSxFramed<TListBox>::MouseMove(Shift, X, Y);
    UpdateItemHint({X, Y});
}

void TSxListBox::WndProc(TMessage &Message) {
    TSxFramed<TListBox>::WndProc(Message);
    if (Message.Msg == CM_MOUSELEAVE || Message.Msg == WM_DESTROY)
        HideItemHint();
    if (Message.Msg == CM_FONTCHANGED) {
        if (FHorzScrollBar && Items()->UpdateCount() == 0)
            RecalcHorzExtent();
        if (FShowGroups)
            FitItemHeightToFont();
    }
}

bool TSxListBox::DoMouseWheel(TShiftState, int WheelDelta, TPoint) {
    constexpr int LinesPerNotch = 3; // the desktop's usual scroll-lines setting
    const int lines = std::max(1, std::abs(WheelDelta) / 120) * LinesPerNotch;
    SetTopIndex(std::max(0, TopIndex() + (WheelDelta < 0 ? lines : -lines)));
    HideItemHint();
    return true;
}

// --- group headers and owner drawing ----------------------------------------------------------------

void TSxListBox::SetShowGroups(bool Value) {
    if (Value == FShowGroups)
        return;
    FShowGroups = Value;
    if (Value) {
        SetStyle(lbOwnerDrawFixed);
        FitItemHeightToFont();
    }
    Invalidate();
}

void TSxListBox::SetGroupPrefix(const AnsiString &Value) {
    if (Value == FGroupPrefix)
        return;
    FGroupPrefix = Value;
    Invalidate();
}

void TSxListBox::SetGroupColor(TColor Value) {
    if (Value == FGroupColor)
        return;
    FGroupColor = Value;
    Invalidate();
}

void TSxListBox::SetGroupFont(const TFont *Value) {
    if (Value)
        FGroupFont->Assign(Value);
}

void TSxListBox::SetUseGradients(bool Value) {
    if (Value == FUseGradients)
        return;
    FUseGradients = Value;
    Invalidate();
}

void TSxListBox::SetOwnerDrawIndent(int Value) {
    if (Value == FOwnerDrawIndent)
        return;
    FOwnerDrawIndent = Value;
    Invalidate();
}

void TSxListBox::FitItemHeightToFont() { SetItemHeight(FontLineHeight(Font())); }

bool TSxListBox::IsGroupItem(int Index) const {
    if (Index < 0 || Index >= Items()->Count())
        return false;
    return Items()->Strings(Index).compare(0, FGroupPrefix.size(), FGroupPrefix) == 0;
}

int TSxListBox::FindGroupAbove(int Index) const {
    for (int i = std::min(Index, Items()->Count() - 1); i >= 0; --i)
        if (IsGroupItem(i))
            return i;
    return -1;
}

void TSxListBox::Resize() {
    TSxFramed<TListBox>::Resize();
    if (FUseGradients)
        Invalidate();
}

void TSxListBox::PaintRow(int Index, TRect Rect, TOwnerDrawState State) {
    if (Style() == lbStandard) {
        TSxFramed<TListBox>::PaintRow(Index, Rect, State);
        return;
    }
    if (FShowGroups && IsGroupItem(Index)) {
        PaintGroupHeader(Index, Rect, State);
        return;
    }
    if (UseRightToLeftAlignment())
        Rect.Right -= GetItemIndent();
    else
        Rect.Left += GetItemIndent();
    FireDrawItem(Index, Rect, State);
}

// The standard style reaches the text painter too, so a descendant changes one place.
void TSxListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    if (State.Contains(odDisabled))
        Canvas()->Font()->SetColor(clGrayText);
    PaintItemText(Index, Rect);
}

void TSxListBox::FireDrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    if (OnDrawItem)
        OnDrawItem(this, Index, Rect, State);
    else
        PaintItemText(Index, Rect);
}

void TSxListBox::PaintItemText(int Index, TRect Rect) {
    TCanvas *c = Canvas();
    c->FillRect(Rect);
    if (Index < 0 || Index >= Items()->Count())
        return;
    const bool rtl = UseRightToLeftReading();
    if (rtl)
        Rect.Right -= 2;
    else
        Rect.Left += 2;
    c->Brush()->SetStyle(bsClear);
    DrawText(c, Items()->Strings(Index), Rect,
             DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (rtl ? DT_RIGHT | DT_RTLREADING : 0));
}

void TSxListBox::PaintGroupHeader(int Index, TRect Rect, TOwnerDrawState State) {
    TCanvas *c = Canvas();
    c->SetFont(FGroupFont.get());
    const bool rtl = UseRightToLeftReading();
    if (State.Contains(odSelected)) {
        c->Font()->SetColor(clHighlightText);
        c->Brush()->SetColor(clHighlight);
        c->FillRect(Rect);
    } else if (FUseGradients && HasFullColorDisplay()) {
        FillGradientArea(c, Rect, gdVerticalEnd, rtl ? FGroupColor : Color(), rtl ? Color() : FGroupColor, 1);
    } else {
        c->Brush()->SetColor(FGroupColor);
        c->FillRect(Rect);
    }
    const AnsiString text = Items()->Strings(Index).substr(FGroupPrefix.size());
    const int top = Rect.Top + (ItemHeight() - c->TextHeight("Pp")) / 2;
    const int left = rtl ? Rect.Right - 2 - c->TextWidth(text) : Rect.Left + 2;
    c->Brush()->SetStyle(bsClear);
    c->TextRect(Rect, left, top, text);
}
