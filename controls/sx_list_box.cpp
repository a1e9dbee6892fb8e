#include "controls/sx_list_box.h"

#include "platform/graphics/canvas.h"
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
    p.Integer("HorzExtent", &T::HorzExtent, &T::SetHorzExtent).Default(0);
    p.Boolean("HorzScrollBar", &T::HorzScrollBar, &T::SetHorzScrollBar).Default(false);
    p.Event("OnMatch", &T::OnMatch);
    p.Event("OnMouseEnter", &T::OnMouseEnter);
    p.Event("OnMouseLeave", &T::OnMouseLeave);
}

TSxListBox::TSxListBox(TComponent *AOwner) : TSxFramed<TListBox>(AOwner) {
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
