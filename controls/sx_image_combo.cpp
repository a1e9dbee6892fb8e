#include "controls/sx_image_combo.h"

#include "platform/core/sysutils.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/image_list.h"

#include <algorithm>

void TSxImageComboBoxItem::SetImageIndex(int Value) {
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    FOwner->Invalidate();
}

void TSxImageComboBoxItem::SetOverlayIndex(int Value) {
    if (FOverlayIndex == Value)
        return;
    FOverlayIndex = Value;
    FOwner->Invalidate();
}

void TSxImageComboBoxItem::SetCaption(const AnsiString &Value) {
    if (FCaption == Value)
        return;
    FCaption = Value;
    // The list keeps the caption as its text too, so that typing finds the item.
    const int index = FOwner->Items()->IndexOfObject(this);
    if (index >= 0)
        FOwner->Items()->SetStrings(index, Value);
    FOwner->Invalidate();
}

const TMetaClass TSxCustomImageComboBox::StaticClass("TSxCustomImageComboBox", &TSxComboBox::StaticClass,
                                                     &TSxCustomImageComboBox::Publish,
                                                     &ComponentFactory<TSxCustomImageComboBox>);

void TSxCustomImageComboBox::Publish(TPropertyTable &Table) {
    TPublisher<TSxCustomImageComboBox> p(Table);
    using T = TSxCustomImageComboBox;
    p.Object("Images", &T::Images, &T::SetImages);
    p.Integer("ItemIndent", &T::ItemIndent, &T::SetItemIndent).Default(12);
    p.Boolean("AutoSizeHeight", &T::AutoSizeHeight, &T::SetAutoSizeHeight).Default(true);
    p.Boolean("FreeObjOnDelete", &T::FreeObjOnDelete, &T::SetFreeObjOnDelete).Default(false);
    p.Event("OnGetItemData", &T::OnGetItemData);
    p.Event("OnDeleteItem", &T::OnDeleteItem);
}

TSxCustomImageComboBox::TSxCustomImageComboBox(TComponent *AOwner) : TSxComboBox(AOwner) {
    SetShowFocus(false);
    SetStyle(csOwnerDrawFixed);
    FitItemHeight();
}

TSxCustomImageComboBox::~TSxCustomImageComboBox() {
    // Every item goes through the delete notice and is freed with the control.
    FDestroying = true;
    ClearItems();
}

void TSxCustomImageComboBox::SetImages(TCustomImageList *Value) {
    if (FImages == Value)
        return;
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (FImages)
        FImages->FreeNotification(this);
    Invalidate();
    if (!ComponentState().Contains(csLoading))
        FitItemHeight();
}

void TSxCustomImageComboBox::SetItemIndent(int Value) {
    if (FItemIndent == Value)
        return;
    FItemIndent = Value;
    Invalidate();
}

void TSxCustomImageComboBox::SetAutoSizeHeight(bool Value) {
    if (FAutoSizeHeight == Value)
        return;
    FAutoSizeHeight = Value;
    FitItemHeight();
}

void TSxCustomImageComboBox::Notification(TComponent *AComponent, TOperation Operation) {
    TSxComboBox::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
        Invalidate();
    }
}

void TSxCustomImageComboBox::Loaded() {
    TSxComboBox::Loaded();
    FitItemHeight();
}

void TSxCustomImageComboBox::WndProc(TMessage &Message) {
    TSxComboBox::WndProc(Message);
    if (Message.Msg == CM_FONTCHANGED)
        FitItemHeight();
}

void TSxCustomImageComboBox::FitItemHeight() {
    if (!FAutoSizeHeight)
        return;
    TCanvas m;
    m.SetFont(Font());
    TTextMetric metric;
    m.GetTextMetrics(metric);
    int height = std::abs(metric.tmHeight) + 4;
    if (FImages)
        height = std::max(height, FImages->Height());
    SetItemHeight(height);
}

TSxImageComboBoxItem *TSxCustomImageComboBox::AddItem(const AnsiString &Caption, int ImageIndex, int IndentLevel) {
    auto item = std::make_unique<TSxImageComboBoxItem>(this);
    item->FCaption = Caption;
    item->FImageIndex = ImageIndex;
    item->FIndentLevel = IndentLevel;
    item->FIndex = Items()->AddObject(Caption, item.get());
    Invalidate();
    return item.release();
}

TSxImageComboBoxItem *TSxCustomImageComboBox::Item(int Index) const {
    if (Index < 0 || Index >= Items()->Count())
        return nullptr;
    return dynamic_cast<TSxImageComboBoxItem *>(Items()->Objects(Index));
}

void TSxCustomImageComboBox::DeleteItem(int Index) {
    TSxImageComboBoxItem *item = Item(Index);
    if (Index < 0 || Index >= Items()->Count())
        return;
    Items()->Delete(Index);
    if (ItemIndex() >= Items()->Count())
        SetItemIndex(-1);
    if (item)
        FireDeleteItem(item);
    Invalidate();
}

void TSxCustomImageComboBox::ClearItems() {
    std::vector<TSxImageComboBoxItem *> items;
    for (int i = 0; i < Items()->Count(); ++i)
        if (TSxImageComboBoxItem *item = Item(i))
            items.push_back(item);
    Items()->Clear();
    if (!FDestroying)
        SetItemIndex(-1);
    for (TSxImageComboBoxItem *item : items)
        FireDeleteItem(item);
}

void TSxCustomImageComboBox::FireDeleteItem(TSxImageComboBoxItem *Item) {
    if (OnDeleteItem)
        OnDeleteItem(this, Item);
    if (FFreeObjOnDelete || FDestroying)
        delete Item;
}

int TSxCustomImageComboBox::IndexOfItem(const AnsiString &Text) const {
    for (int i = 0; i < Items()->Count(); ++i)
        if (TSxImageComboBoxItem *item = Item(i); item && AnsiCompareText(item->Caption(), Text) == 0)
            return i;
    return -1;
}

void TSxCustomImageComboBox::GetItemData(TSxImageComboBoxItem *Item) {
    if (OnGetItemData)
        OnGetItemData(this, Item);
}

void TSxCustomImageComboBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    if (OnDrawItem) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    TCanvas *c = ItemCanvas();
    TSxImageComboBoxItem *item = Item(Index);
    const bool selected = State.Contains(odSelected);
    c->Brush()->SetColor(Color());
    c->FillRect(Rect);
    if (!item)
        return;
    GetItemData(item);
    // The closed box shows the item without its indent.
    const int indent = FItemIndent * (State.Contains(odComboBoxEdit) ? 0 : item->IndentLevel());
    int textLeft = Rect.Left + 1 + indent + 4;
    if (FImages) {
        const int x = Rect.Left + 2 + indent, y = (Rect.Top + Rect.Bottom - FImages->Height()) / 2;
        if (item->ImageIndex() >= 0)
            FImages->Draw(c, x, y, item->ImageIndex(), Enabled());
        if (item->OverlayIndex() >= 0)
            FImages->Draw(c, x, y, item->OverlayIndex(), Enabled());
        textLeft += FImages->Width();
    }
    if (item->Caption().empty())
        return;
    c->SetFont(Font());
    const TRect text{textLeft, Rect.Top, textLeft + c->TextWidth(item->Caption()) + 3, Rect.Bottom - 1};
    c->Brush()->SetColor(selected ? clHighlight : Color());
    c->FillRect(text);
    c->Font()->SetColor(!Enabled() ? clBtnShadow : selected ? clHighlightText : Font()->Color());
    c->Brush()->SetStyle(bsClear);
    TRect inner = text;
    OffsetRect(inner, 1, 1);
    c->DrawText(item->Caption(), inner, DT_SINGLELINE | DT_NOPREFIX);
    c->Brush()->SetStyle(bsSolid);
}
