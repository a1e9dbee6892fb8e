#include "editor/valueedit/ed_list_box.h"

#include "editor/valueedit/rich_text.h"
#include "platform/core/properties.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/messages.h"

#include <algorithm>

const TMetaClass TEdListBoxColumn::StaticClass{"TEdListBoxColumn", &TCollectionItem::StaticClass,
                                               &TEdListBoxColumn::Publish, &CollectionItemFactory<TEdListBoxColumn>};
const TMetaClass TEdListBoxColumns::StaticClass{"TEdListBoxColumns", &TOwnedCollection::StaticClass};
const TMetaClass TEdListBox::StaticClass("TEdListBox", &TCustomListBox::StaticClass, &TEdListBox::Publish,
                                         &ComponentFactory<TEdListBox>);

void TEdListBoxColumn::Publish(TPropertyTable &Table) {
    TPublisher<TEdListBoxColumn> p(Table);
    p.Integer("ColumnSize", &TEdListBoxColumn::ColumnSize, &TEdListBoxColumn::SetColumnSize).Default(0);
    static const TEnumInfo AlignInfo("TLeftRightAlign", {"lrLeftJustify", "lrRightJustify"});
    p.Enumeration("Alignment", AlignInfo, &TEdListBoxColumn::Alignment, &TEdListBoxColumn::SetAlignment)
        .Default(lrLeftJustify);
}

void TEdListBoxColumn::SetColumnSize(int Value) {
    if (Value == FColumnSize)
        return;
    FColumnSize = Value;
    Changed(false);
}

void TEdListBoxColumn::SetAlignment(TLeftRightAlign Value) {
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    Changed(false);
}

TEdListBoxColumns::TEdListBoxColumns(TPersistent *AOwner) : TOwnedCollection(AOwner, &TEdListBoxColumn::StaticClass) {}

void TEdListBoxColumns::Update(TCollectionItem *Item) {
    TOwnedCollection::Update(Item);
    if (auto *box = dynamic_cast<TEdListBox *>(GetOwner()))
        box->Invalidate();
}

void TEdListBox::Publish(TPropertyTable &Table) {
    TPublisher<TEdListBox> p(Table);
    p.Object("Columns", &TEdListBox::Columns, &TEdListBox::SetColumns);
}

TEdListBox::TEdListBox(TComponent *AOwner)
    : TCustomListBox(AOwner), FBold(std::make_unique<TFont>()), FColumns(std::make_unique<TEdListBoxColumns>(this)) {
    FontChanged();
}

TEdListBox::~TEdListBox() = default;

void TEdListBox::SetCustomDraw(bool Value) {
    if (Value == FCustomDraw)
        return;
    FCustomDraw = Value;
    SetStyle(Value ? lbOwnerDrawFixed : lbStandard);
    UpdateColumnWidths();
    Invalidate();
}

int TEdListBox::ColumnWidthOf(const TEdListBoxColumns &Columns, const std::vector<int> &Widths, int Index) {
    if (const int size = Columns.ColumnSize(Index); size != 0)
        return size;
    return Index < static_cast<int>(Widths.size()) ? Widths[static_cast<size_t>(Index)] : 0;
}

namespace {
// The column texts of an item, split at "|".
template <class Fn> void EachColumn(const AnsiString &Item, Fn &&Visit) {
    size_t start = 0;
    for (int i = 0;; ++i) {
        const size_t bar = Item.find('|', start);
        Visit(i, Item.substr(start, bar == AnsiString::npos ? AnsiString::npos : bar - start));
        if (bar == AnsiString::npos)
            return;
        start = bar + 1;
    }
}
} // namespace

void TEdListBox::MeasureColumns(TCanvas &C, const TFont &Normal, const TFont &Bold, const AnsiString &Item,
                                std::vector<int> &Widths) {
    EachColumn(Item, [&](int I, const AnsiString &Text) {
        const int w = MeasureRichText(C, Normal, Bold, Text + " ").cx;
        if (Widths.size() <= static_cast<size_t>(I))
            Widths.resize(static_cast<size_t>(I) + 1, 0);
        Widths[static_cast<size_t>(I)] = std::max(Widths[static_cast<size_t>(I)], w);
    });
}

void TEdListBox::DrawColumns(TCanvas &C, const TFont &Normal, const TFont &Bold, const AnsiString &Item, TRect Text,
                             const std::function<int(int)> &Width, const TEdListBoxColumns &Columns) {
    int left = Text.Left;
    EachColumn(Item, [&](int I, const AnsiString &Column) {
        const int w = Width(I);
        const bool right = Columns.RightAligned(I);
        DrawRichText(C, Normal, Bold, right, ParseRichText(Column),
                     {left, Text.Top, left + w - (right ? 1 : 0), Text.Bottom});
        left += w;
    });
}

void TEdListBox::UpdateColumnWidths() {
    if (!FCustomDraw || FRedrawOff > 0)
        return;
    TBitmap measure(1, 1);
    for (int i = 0; i < Items()->Count(); ++i)
        MeasureColumns(*measure.Canvas(), *Font(), *FBold, Items()->Get(i), FWidths);
}

void TEdListBox::ItemsChanged() {
    TCustomListBox::ItemsChanged();
    UpdateColumnWidths();
}

void TEdListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    if (!FCustomDraw) {
        TCustomListBox::DrawItem(Index, Rect, State);
        return;
    }
    TCanvas &c = *Canvas();
    c.FillRect(Rect);
    if (Index < 0 || Index >= Items()->Count())
        return;
    // The canvas font's colour (the selection's ink when selected) is the ink of every piece.
    c.Brush()->SetStyle(bsClear);
    const TRect text{Rect.Left + 2, Rect.Top, Rect.Right - 2, Rect.Bottom};
    DrawColumns(c, *Font(), *FBold, Items()->Get(Index), text, [this](int I) { return ColumnWidth(I); }, *FColumns);
    c.Brush()->SetStyle(bsSolid);
}

void TEdListBox::FontChanged() {
    FBold->Assign(Font());
    FBold->SetStyle(Font()->Style() + TFontStyles{fsBold});
    UpdateColumnWidths();
}

void TEdListBox::WndProc(TMessage &Message) {
    if (Message.Msg == WM_SETREDRAW) {
        // Measuring waits while redraw is off, however often it was switched off.
        if (Message.WParam)
            FRedrawOff = std::max(0, FRedrawOff - 1);
        else
            ++FRedrawOff;
        if (FRedrawOff == 0)
            UpdateColumnWidths();
    }
    TCustomListBox::WndProc(Message);
    if (Message.Msg == CM_FONTCHANGED)
        FontChanged();
}
