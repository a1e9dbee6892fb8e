#include "editor/valueedit/popup_list_box.h"

#include "editor/valueedit/value_editors.h"
#include "platform/core/properties.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/messages.h"

#include <algorithm>

const TMetaClass TPopupListBox::StaticClass("TPopupListBox", &TEdListBox::StaticClass, &TPopupListBox::Publish,
                                            &ComponentFactory<TPopupListBox>);

void TPopupListBox::Publish(TPropertyTable &Table) {
    TPublisher<TCustomListBox> p(Table);
    p.Integer("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight);
    p.Boolean("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(false);
}

TPopupListBox::TPopupListBox(TComponent *AOwner) : TEdListBox(AOwner) {
    SetVisible(false);
    SetTabStop(false);
}

void TPopupListBox::CreateWnd() {
    TEdListBox::CreateWnd();
    if (Items()->Count() == 0)
        FillItems();
}

AnsiString TPopupListBox::GetText() const {
    return ItemIndex() >= 0 && ItemIndex() < Items()->Count() ? Items()->Get(ItemIndex()) : AnsiString();
}

void TPopupListBox::SetText(const AnsiString &Value) {
    for (int i = 0; i < Items()->Count(); ++i)
        if (Items()->Get(i).compare(0, Value.size(), Value) == 0) {
            SetItemIndex(i);
            break;
        }
    AdjustHeight();
}

void TPopupListBox::AdjustHeight() { SetClientHeight(ItemHeight() * std::clamp(Items()->Count(), 1, 7)); }

void TPopupListBox::FontItemHeight() {
    TBitmap measure(1, 1);
    measure.Canvas()->Font()->Assign(Font());
    SetItemHeight(std::max(9, measure.Canvas()->TextHeight("Wg") + 1));
}

void TPopupListBox::CloseUp(bool Accept) {
    if (Accept && Host != nullptr)
        Host->Apply();
}

void TPopupListBox::Click() {
    if (!FDragging)
        Picked();
}

void TPopupListBox::Picked() {
    if (Host != nullptr)
        Host->Changed();
    TEdListBox::Click();
}

void TPopupListBox::WndProc(TMessage &Message) {
    TEdListBox::WndProc(Message);
    // Escape must reach the list, not close the dialog around it.
    if (Message.Msg == WM_GETDLGCODE)
        Message.Result |= DLGC_WANTALLKEYS;
}

void TPopupListBox::KeyDown(unsigned short &Key, TShiftState Shift) {
    if ((Key == VK_RETURN || Key == VK_ESCAPE) && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) &&
        !Shift.Contains(ssAlt)) {
        const bool accept = Key == VK_RETURN;
        Key = 0;
        CloseUp(accept);
        return;
    }
    TEdListBox::KeyDown(Key, Shift);
}

// Selects the item under the point; above or below the list its neighbour, so a drag scrolls.
void TPopupListBox::PickAt(int X, int Y) {
    if (Count() == 0)
        return;
    int i;
    if (Y < 0)
        i = std::max(ItemIndex() - 1, 0);
    else if (Y >= ClientHeight())
        i = std::min(ItemIndex() + 1, Count() - 1);
    else
        i = ItemAtPos({X, Y}, true);
    if (i >= 0 && i != ItemIndex()) {
        SetItemIndex(i);
        Picked();
    }
}

void TPopupListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button != mbLeft) {
        TEdListBox::MouseDown(Button, Shift, X, Y);
        return;
    }
    // The editing control keeps the focus while the list is open.
    FDragging = true;
    PickAt(X, Y);
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TPopupListBox::MouseMove(TShiftState Shift, int X, int Y) {
    if (FDragging && Shift.Contains(ssLeft))
        PickAt(X, Y);
    TCustomControl::MouseMove(Shift, X, Y);
}

void TPopupListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || !FDragging)
        return;
    FDragging = false;
    CloseUp(ClientRect().Contains(TPoint{X, Y}));
}
