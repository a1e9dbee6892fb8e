// Report style scrolls by whole rows under a fixed header; icon and list styles lay the items out in
// cells (rows of icons, or columns of small-icon captions). The header is part of the control's own
// painting, not a window of its own: a click hits a section, a press near a divider drags it.
#include "platform/ui/stdctrls/list_view.h"

#include "platform/core/properties.h"
#include "platform/core/sysutils.h"
#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/label_edit.h"

#include <algorithm>
#include <set>

const TEnumInfo ViewStyleInfo("TViewStyle", {"vsIcon", "vsSmallIcon", "vsList", "vsReport"});

namespace {
constexpr int DividerSlop = 3; // a press this close to a divider drags it
constexpr int CheckBoxSize = 13;
constexpr int IconCellWidth = 75;

int Sign(int V) { return V < 0 ? -1 : V > 0 ? 1 : 0; }
} // namespace

// --- TListColumn ------------------------------------------------------------------------------------

const TMetaClass TListColumn::StaticClass("TListColumn", &TCollectionItem::StaticClass, &TListColumn::Publish,
                                          CollectionItemFactory<TListColumn>);

void TListColumn::Publish(TPropertyTable &Table) {
    TPublisher<TListColumn> p(Table);
    p.Enumeration("Alignment", AlignmentInfo, &TListColumn::Alignment, &TListColumn::SetAlignment)
        .Default(taLeftJustify);
    p.String("Caption", &TListColumn::Caption, &TListColumn::SetCaption);
    p.Integer("ImageIndex", &TListColumn::ImageIndex, &TListColumn::SetImageIndex).Default(-1);
    p.Integer("MaxWidth", &TListColumn::MaxWidth, &TListColumn::SetMaxWidth).Default(0);
    p.Integer("MinWidth", &TListColumn::MinWidth, &TListColumn::SetMinWidth).Default(0);
    p.Integer("Tag", &TListColumn::Tag, &TListColumn::SetTag).Default(0);
    p.Integer("Width", &TListColumn::Width, &TListColumn::SetWidth).Default(50);
}

void TListColumn::Assign(const TPersistent *Source) {
    if (auto *c = dynamic_cast<const TListColumn *>(Source)) {
        FCaption = c->FCaption;
        FWidth = c->FWidth;
        FAlignment = c->FAlignment;
        FMinWidth = c->FMinWidth;
        FMaxWidth = c->FMaxWidth;
        FTag = c->FTag;
        FImageIndex = c->FImageIndex;
        Changed(false);
        return;
    }
    TCollectionItem::Assign(Source);
}

void TListColumn::SetCaption(const AnsiString &Value) {
    if (FCaption == Value)
        return;
    FCaption = Value;
    Changed(false);
}

void TListColumn::SetImageIndex(int Value) {
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    Changed(false);
}

void TListColumn::SetWidth(int Value) {
    Value = std::max(Value, FMinWidth);
    if (FMaxWidth > 0)
        Value = std::min(Value, FMaxWidth);
    Value = std::max(Value, 0);
    if (FWidth == Value)
        return;
    FWidth = Value;
    Changed(false);
}

void TListColumn::SetAlignment(TAlignment Value) {
    if (FAlignment == Value)
        return;
    FAlignment = Value;
    Changed(false);
}

const TMetaClass TListColumns::StaticClass("TListColumns", &TOwnedCollection::StaticClass);

TListColumns::TListColumns(TCustomListView *Owner) : TOwnedCollection(Owner, &TListColumn::StaticClass), FView(Owner) {}

void TListColumns::Update(TCollectionItem *) { FView->ItemsChanged(); }

// --- TListItem --------------------------------------------------------------------------------------

TListItem::TListItem(TListItems *Owner) : FOwner(Owner), FSubItems(std::make_unique<TStringList>()) {
    FSubItems->OnChange = [this](TObject *) { FOwner->Changed(); };
}

TListItem::~TListItem() { FSubItems->OnChange = nullptr; }

TCustomListView *TListItem::ListView() const { return FOwner->Owner(); }

void TListItem::SetCaption(const AnsiString &Value) {
    if (FCaption == Value)
        return;
    FCaption = Value;
    if (ListView()->OnChange)
        ListView()->OnChange(ListView(), this, ctText);
    FOwner->Changed();
}

void TListItem::SetCut(bool Value) {
    if (FCut == Value)
        return;
    FCut = Value;
    FOwner->Changed();
}

void TListItem::SetDropTarget(bool Value) {
    if (FDropTarget == Value)
        return;
    FDropTarget = Value;
    FOwner->Changed();
}

void TListItem::SetImageIndex(int Value) {
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    FOwner->Changed();
}

void TListItem::SetSelected(bool Value) {
    if (FSelected == Value)
        return;
    TCustomListView *view = ListView();
    if (Value && !view->MultiSelect())
        for (TListItem *i : FOwner->FItems)
            if (i != this && i->FSelected) {
                i->FSelected = false;
                view->SelectionChanged(i, false);
            }
    FSelected = Value;
    if (Value && !view->FFocused)
        view->FFocused = this;
    view->SelectionChanged(this, Value);
    view->Invalidate();
}

bool TListItem::Focused() const { return ListView()->FFocused == this; }

void TListItem::SetFocused(bool Value) {
    TCustomListView *view = ListView();
    if (Value)
        view->FFocused = this;
    else if (view->FFocused == this)
        view->FFocused = nullptr;
    view->Invalidate();
}

void TListItem::SetChecked(bool Value) {
    if (FChecked == Value || !ListView()->ItemCheckChanging(this, Value))
        return;
    FChecked = Value;
    if (ListView()->OnChange)
        ListView()->OnChange(ListView(), this, ctState);
    ListView()->ItemCheckChanged(this);
    ListView()->Invalidate();
}

int TListItem::Index() const { return FOwner->IndexOf(this); }
void TListItem::Delete() { FOwner->Delete(Index()); }
TRect TListItem::DisplayRect() const { return ListView()->ItemRect(Index()); }

bool TListItem::EditCaption() {
    TCustomListView *view = ListView();
    if (!view->CanEdit(this))
        return false;
    view->StartEdit(this);
    return true;
}

void TListItem::MakeVisible(bool) {
    TCustomListView *view = ListView();
    if (view->ViewStyle() != vsReport && view->ViewStyle() != vsList)
        return;
    // The row, or in the list style the column, that holds the item.
    const int line = view->ViewStyle() == vsList ? Index() / view->ListRowsPerColumn() : Index();
    if (line < view->FTopRow)
        view->SetTopRow(line);
    else if (line >= view->FTopRow + view->ScrollPageSize())
        view->SetTopRow(line - view->ScrollPageSize() + 1);
    view->ItemsChanged();
}

// --- TListItems -------------------------------------------------------------------------------------

TListItems::TListItems(TCustomListView *Owner) : FOwner(Owner) {}

TListItems::~TListItems() {
    for (TListItem *i : FItems)
        delete i;
}

TListItem *TListItems::Item(int Index) const {
    if (Index < 0 || Index >= Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return FItems[size_t(Index)];
}

TListItem *TListItems::Add() { return Insert(Count()); }

TListItem *TListItems::Insert(int Index) {
    if (Index < 0 || Index > Count())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    auto *item = new TListItem(this);
    FItems.insert(FItems.begin() + Index, item);
    FOwner->FIconsToPlace = true;
    Changed();
    return item;
}

void TListItems::Delete(int Index) {
    TListItem *item = Item(Index);
    FOwner->ItemDeleting(item);
    FItems.erase(FItems.begin() + Index);
    delete item;
    // An emptied list starts again at its top, as a folder listed anew does.
    if (FItems.empty())
        FOwner->FTopRow = 0;
    Changed();
}

void TListItems::Clear() {
    BeginUpdate();
    while (!FItems.empty())
        Delete(Count() - 1);
    EndUpdate();
}

int TListItems::IndexOf(const TListItem *Item) const {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TListItems::BeginUpdate() { ++FUpdateCount; }

void TListItems::EndUpdate() {
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

void TListItems::Changed() {
    FOwner->FWidestCaption = -1;
    if (FUpdateCount == 0)
        FOwner->ItemsChanged();
}

// --- TIconOptions -----------------------------------------------------------------------------------

namespace {
void PublishIconOptions(TPropertyTable &Table) {
    TPublisher<TIconOptions> p(Table);
    p.Boolean("AutoArrange", &TIconOptions::AutoArrange, &TIconOptions::SetAutoArrange).Default(false);
}
} // namespace

const TMetaClass TIconOptions::StaticClass("TIconOptions", &TPersistent::StaticClass, &PublishIconOptions);

void TIconOptions::Assign(const TPersistent *Source) {
    if (auto *o = dynamic_cast<const TIconOptions *>(Source)) {
        SetAutoArrange(o->FAutoArrange);
        return;
    }
    TPersistent::Assign(Source);
}

void TIconOptions::SetAutoArrange(bool Value) {
    if (FAutoArrange == Value)
        return;
    FAutoArrange = Value;
    // Turned off, the icons stay where the flow put them last: they are placed afresh at that flow.
    FListView->ForgetIconPlaces();
}

// --- TCustomListView --------------------------------------------------------------------------------

const TMetaClass TCustomListView::StaticClass("TCustomListView", &TCustomControl::StaticClass);
const TMetaClass TListView::StaticClass("TListView", &TCustomListView::StaticClass, &TListView::Publish,
                                        &ComponentFactory<TListView>);

void TListView::Publish(TPropertyTable &Table) {
    TPublisher<TCustomListView> p(Table);
    p.Enumeration("BorderStyle", BorderStyleInfo, &TCustomListView::BorderStyle, &TCustomListView::SetBorderStyle)
        .Default(bsSingleBorder);
    p.Boolean("Checkboxes", &TCustomListView::Checkboxes, &TCustomListView::SetCheckboxes).Default(false);
    p.Boolean("ColumnClick", &TCustomListView::ColumnClick, &TCustomListView::SetColumnClick).Default(true);
    p.Object("Columns", &TCustomListView::Columns, &TCustomListView::SetColumns);
    p.Boolean("GridLines", &TCustomListView::GridLines, &TCustomListView::SetGridLines).Default(false);
    p.Boolean("HideSelection", &TCustomListView::HideSelection, &TCustomListView::SetHideSelection).Default(true);
    p.Object("IconOptions", &TCustomListView::IconOptions, &TCustomListView::SetIconOptions);
    p.Object("LargeImages", &TCustomListView::LargeImages, &TCustomListView::SetLargeImages);
    p.Boolean("MultiSelect", &TCustomListView::MultiSelect, &TCustomListView::SetMultiSelect).Default(false);
    p.Boolean("OwnerDraw", &TCustomListView::OwnerDraw, &TCustomListView::SetOwnerDraw).Default(false);
    p.Boolean("OwnerDrawHeader", &TCustomListView::OwnerDrawHeader, &TCustomListView::SetOwnerDrawHeader)
        .Default(false);
    p.Boolean("ReadOnly", &TCustomListView::ReadOnly, &TCustomListView::SetReadOnly).Default(false);
    p.Boolean("RowSelect", &TCustomListView::RowSelect, &TCustomListView::SetRowSelect).Default(false);
    p.Boolean("ShowColumnHeaders", &TCustomListView::ShowColumnHeaders, &TCustomListView::SetShowColumnHeaders)
        .Default(true);
    p.Object("SmallImages", &TCustomListView::SmallImages, &TCustomListView::SetSmallImages);
    p.Enumeration("SortType", SortTypeInfo, &TCustomListView::SortType, &TCustomListView::SetSortType).Default(stNone);
    p.Enumeration("ViewStyle", ViewStyleInfo, &TCustomListView::ViewStyle, &TCustomListView::SetViewStyle)
        .Default(vsIcon);
    p.Event("OnChange", &TCustomListView::OnChange);
    p.Event("OnColumnClick", &TCustomListView::OnColumnClick);
    p.Event("OnColumnResize", &TCustomListView::OnColumnResize);
    p.Event("OnCompare", &TCustomListView::OnCompare);
    p.Event("OnCustomDrawItem", &TCustomListView::OnCustomDrawItem);
    p.Event("OnDeletion", &TCustomListView::OnDeletion);
    p.Event("OnDrawColumnHeader", &TCustomListView::OnDrawColumnHeader);
    p.Event("OnDrawItem", &TCustomListView::OnDrawItem);
    p.Event("OnEdited", &TCustomListView::OnEdited);
    p.Event("OnEditing", &TCustomListView::OnEditing);
    p.Event("OnSelectItem", &TCustomListView::OnSelectItem);
}

TCustomListView::TCustomListView(TComponent *AOwner)
    : TCustomControl(AOwner), FColumns(std::make_unique<TListColumns>(this)),
      FItems(std::make_unique<TListItems>(this)), FIconOptions(std::make_unique<TIconOptions>(this)) {
    FWidth = 250;
    FHeight = 150;
    FTabStop = true;
    FColor = clWindow;
}

TCustomListView::~TCustomListView() {
    // The caption editor dies later, with the children; its leaving must not reach a freed item.
    FEditItem = nullptr;
    OnDeletion = nullptr;
    OnSelectItem = nullptr;
    FFocused = nullptr;
    FItems.reset();
    FColumns.reset();
}

void TCustomListView::CreateParams(TCreateParams &Params) {
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_VSCROLL;
    if (FBorderStyle == bsSingleBorder)
        Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListView::Notification(TComponent *AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FSmallImages)
        FSmallImages = nullptr;
    if (AComponent == FLargeImages)
        FLargeImages = nullptr;
}

void TCustomListView::SetSmallImages(TCustomImageList *Value) {
    if (stdctrls::SetReference(this, FSmallImages, Value))
        ItemsChanged();
}

void TCustomListView::SetLargeImages(TCustomImageList *Value) {
    if (stdctrls::SetReference(this, FLargeImages, Value))
        ItemsChanged();
}

#define LISTVIEW_SETTER(Type, Name)                                                                                    \
    void TCustomListView::Set##Name(Type Value) {                                                                      \
        if (F##Name == Value)                                                                                          \
            return;                                                                                                    \
        F##Name = Value;                                                                                               \
        ItemsChanged();                                                                                                \
    }
LISTVIEW_SETTER(bool, RowSelect)
LISTVIEW_SETTER(bool, HideSelection)
LISTVIEW_SETTER(bool, ShowColumnHeaders)
LISTVIEW_SETTER(bool, GridLines)
LISTVIEW_SETTER(bool, Checkboxes)
LISTVIEW_SETTER(bool, OwnerDraw)
LISTVIEW_SETTER(bool, OwnerDrawHeader)
#undef LISTVIEW_SETTER

void TCustomListView::SetViewStyle(TViewStyle Value) {
    if (FViewStyle == Value)
        return;
    FViewStyle = Value;
    FTopRow = 0; // rows and the list style's columns do not match
    ForgetIconPlaces();
}

void TCustomListView::SetBorderStyle(TBorderStyle Value) {
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    if (HandleAllocated())
        RecreateWnd();
}

void TCustomListView::SetMultiSelect(bool Value) {
    if (FMultiSelect == Value)
        return;
    FMultiSelect = Value;
    if (!Value) {
        TListItem *keep = Selected();
        for (TListItem *i : FItems->FItems)
            if (i != keep)
                i->SetSelected(false);
    }
}

void TCustomListView::SetSortType(TSortType Value) {
    if (FSortType == Value)
        return;
    FSortType = Value;
    if (Value != stNone)
        AlphaSort();
}

int TCustomListView::SortCompare(TListItem *A, TListItem *B) {
    if (OnCompare) {
        int c = 0;
        OnCompare(this, A, B, 0, c);
        return Sign(c);
    }
    if (FSortType == stData)
        return std::less<void *>()(A->Data(), B->Data()) ? -1 : A->Data() == B->Data() ? 0 : 1;
    return Sign(AnsiCompareText(A->Caption(), B->Caption()));
}

bool TCustomListView::AlphaSort() {
    std::stable_sort(FItems->FItems.begin(), FItems->FItems.end(),
                     [this](TListItem *A, TListItem *B) { return SortCompare(A, B) < 0; });
    ForgetIconPlaces();
    return true;
}

bool TCustomListView::CustomSort(TCompareProc Proc, long Data) {
    if (!Proc)
        return AlphaSort();
    std::stable_sort(FItems->FItems.begin(), FItems->FItems.end(),
                     [Proc, Data](TListItem *A, TListItem *B) { return Proc(A, B, Data) < 0; });
    ForgetIconPlaces();
    return true;
}

void TCustomListView::ItemsChanged() {
    if (!FItems || FItems->FUpdateCount > 0)
        return;
    FTopRow = std::clamp(FTopRow, 0, std::max(0, ScrollLineCount() - ScrollPageSize()));
    UpdateScrollBars();
    Invalidate();
}

void TCustomListView::ItemDeleting(TListItem *Item) {
    if (FEditItem == Item)
        EndEditing(true);
    if (OnDeletion)
        OnDeletion(this, Item);
    if (FAnchor == Item)
        FAnchor = nullptr;
    if (FPendingSelect == Item)
        FPendingSelect = nullptr;
    if (FFocused == Item)
        FFocused = nullptr;
    if (Item->FSelected) {
        Item->FSelected = false;
        SelectionChanged(Item, false);
    }
}

void TCustomListView::SelectionChanged(TListItem *Item, bool Selected) {
    if (OnSelectItem && !ComponentState().Contains(csDestroying))
        OnSelectItem(this, Item, Selected);
}

TListItem *TCustomListView::Selected() const {
    if (FFocused && FFocused->FSelected)
        return FFocused;
    for (TListItem *i : FItems->FItems)
        if (i->FSelected)
            return i;
    return nullptr;
}

void TCustomListView::SetSelected(TListItem *Value) {
    for (TListItem *i : FItems->FItems)
        if (i != Value && i->FSelected)
            i->SetSelected(false);
    if (Value) {
        FFocused = Value;
        FAnchor = Value;
        Value->SetSelected(true);
        Value->MakeVisible();
    }
    Invalidate();
}

void TCustomListView::SetItemFocused(TListItem *Value) {
    FFocused = Value;
    Invalidate();
}

int TCustomListView::ItemIndex() const {
    TListItem *s = Selected();
    return s ? s->Index() : -1;
}

void TCustomListView::SetItemIndex(int Value) {
    SetSelected(Value >= 0 && Value < FItems->Count() ? FItems->Item(Value) : nullptr);
}

int TCustomListView::SelCount() const {
    return int(std::count_if(FItems->FItems.begin(), FItems->FItems.end(), [](TListItem *I) { return I->FSelected; }));
}

// --- geometry ---------------------------------------------------------------------------------------

int TCustomListView::RowHeight() const {
    TCanvas &m = *const_cast<TCustomListView *>(this)->Canvas();
    m.SetFont(Font());
    int h = m.TextHeight("Ag") + 3;
    if (FSmallImages)
        h = std::max(h, FSmallImages->Height() + 1);
    if (FCheckboxes)
        h = std::max(h, CheckBoxSize + 2);
    return h;
}

int TCustomListView::HeaderHeight() const {
    if (FViewStyle != vsReport || !FShowColumnHeaders)
        return 0;
    TCanvas &m = *const_cast<TCustomListView *>(this)->Canvas();
    m.SetFont(Font());
    return m.TextHeight("Ag") + 6;
}

TRect TCustomListView::HeaderSectionRect(int Column) const {
    if (HeaderHeight() == 0 || Column < 0 || Column >= FColumns->Count())
        return {};
    int x = -FScrollX;
    for (int i = 0; i < Column; ++i)
        x += FColumns->Items(i)->Width();
    return {x, 0, x + FColumns->Items(Column)->Width(), HeaderHeight()};
}

int TCustomListView::DividerAt(int X, int Y) const {
    if (Y < 0 || Y >= HeaderHeight())
        return -1;
    for (int i = FColumns->Count() - 1; i >= 0; --i) {
        TRect r = HeaderSectionRect(i);
        if (std::abs(X - r.Right) <= DividerSlop)
            return i;
    }
    return -1;
}

TSize TCustomListView::CellSize() const {
    TCanvas &m = *const_cast<TCustomListView *>(this)->Canvas();
    m.SetFont(Font());
    if (FViewStyle == vsIcon) {
        int image = FLargeImages ? FLargeImages->Height() : 32;
        return {IconCellWidth, image + 6 + 2 * m.TextHeight("Ag")};
    }
    const TFont &font = *Font();
    const TCaptionFont measuredIn{font.Name(), font.Height(), font.Style(), font.Pitch()};
    if (FWidestCaption < 0 || !(measuredIn == FWidestCaptionFont)) {
        FWidestCaption = 40;
        for (TListItem *i : FItems->FItems)
            FWidestCaption = std::max(FWidestCaption, m.TextWidth(i->Caption()));
        FWidestCaptionFont = measuredIn;
    }
    const int widest = FWidestCaption;
    int image = FSmallImages ? FSmallImages->Width() + 2 : 0;
    return {std::min(widest + image + 12, std::max(40, ClientWidth())), RowHeight()};
}

int TCustomListView::VisibleRowCount() const { return std::max(1, (ClientHeight() - HeaderHeight()) / RowHeight()); }

TRect TCustomListView::ItemRect(int Index) const {
    if (Index < 0 || Index >= FItems->Count())
        return {};
    if (FViewStyle == vsReport) {
        int row = Index - FTopRow;
        if (row < 0)
            return {};
        int h = RowHeight(), top = HeaderHeight() + row * h;
        const int width = ReportWidth();
        return {-FScrollX, top, -FScrollX + std::max(width, FColumns->Count() ? 0 : ClientWidth()), top + h};
    }
    TSize cell = CellSize();
    if (FViewStyle == vsList) {
        // Columns of captions, filled top to bottom, from the first shown column on.
        const int perColumn = std::max(1, ClientHeight() / cell.cy);
        const int col = Index / perColumn - FTopRow, row = Index % perColumn;
        return Bounds(col * cell.cx, row * cell.cy, cell.cx, cell.cy);
    }
    if (!FIconOptions->AutoArrange()) {
        if (FIconsToPlace)
            PlaceIcons(cell);
        const TPoint at = FItems->Item(Index)->FIconPos;
        return Bounds(at.x, at.y, cell.cx, cell.cy);
    }
    int perRow = std::max(1, ClientWidth() / cell.cx);
    return Bounds((Index % perRow) * cell.cx, (Index / perRow) * cell.cy, cell.cx, cell.cy);
}

void TCustomListView::ForgetIconPlaces() {
    for (TListItem *i : FItems->FItems)
        i->FIconPlaced = false;
    FIconsToPlace = true;
    ItemsChanged();
}

void TCustomListView::PlaceIcons(TSize Cell) const {
    FIconsToPlace = false;
    const int perRow = std::max(1, ClientWidth() / Cell.cx);
    // Cells taken by icons that have a place; an icon placed while the cells had another size
    // takes every cell it covers.
    std::set<std::pair<int, int>> taken;
    for (const TListItem *i : FItems->FItems) {
        if (!i->FIconPlaced)
            continue;
        const TPoint p = i->FIconPos;
        for (int y = p.y / Cell.cy; y * Cell.cy < p.y + Cell.cy; ++y)
            for (int x = p.x / Cell.cx; x * Cell.cx < p.x + Cell.cx; ++x)
                taken.insert({y, x});
    }
    int slot = 0;
    for (TListItem *i : FItems->FItems) {
        if (i->FIconPlaced)
            continue;
        while (taken.count({slot / perRow, slot % perRow}))
            ++slot;
        i->FIconPos = {(slot % perRow) * Cell.cx, (slot / perRow) * Cell.cy};
        i->FIconPlaced = true;
        ++slot;
    }
}

TRect TCustomListView::LabelRect(int Index) const {
    const TRect r = ItemRect(Index);
    if (r.IsEmpty())
        return r;
    TCanvas &m = *const_cast<TCustomListView *>(this)->Canvas();
    m.SetFont(Font());
    TRect text = r;
    if (FViewStyle == vsReport) {
        // The caption's part of the first column, after the check box and the image.
        const int right = FColumns->Count() ? r.Left + FColumns->Items(0)->Width() : r.Right;
        if (FCheckboxes)
            text.Left += CheckBoxSize + 5;
        if (FSmallImages)
            text.Left += FSmallImages->Width() + 4;
        text.Right = std::min(right, text.Left + m.TextWidth(FItems->Item(Index)->Caption()) + 6);
    } else if (FViewStyle == vsIcon) {
        text.Top += (FLargeImages ? FLargeImages->Height() : 32) + 4;
    } else if (FSmallImages) {
        text.Left += FSmallImages->Width() + 4;
    }
    return text;
}

TListItem *TCustomListView::GetItemAt(int X, int Y) const {
    if (FViewStyle == vsReport) {
        if (Y < HeaderHeight())
            return nullptr;
        int i = FTopRow + (Y - HeaderHeight()) / RowHeight();
        if (i >= FItems->Count())
            return nullptr;
        TRect r = ItemRect(i);
        // Outside row select, only the first column's part is the item.
        if (!FRowSelect && FColumns->Count() > 0)
            r.Right = r.Left + FColumns->Items(0)->Width();
        return PtInRect(r, {X, Y}) ? FItems->Item(i) : nullptr;
    }
    for (int i = 0; i < FItems->Count(); ++i)
        if (PtInRect(ItemRect(i), {X, Y}))
            return FItems->Item(i);
    return nullptr;
}

TListItem *TCustomListView::TopItem() const {
    const int first = FViewStyle == vsReport ? FTopRow : FViewStyle == vsList ? FTopRow * ListRowsPerColumn() : 0;
    return first < FItems->Count() ? FItems->Item(first) : nullptr;
}

void TCustomListView::Scroll(int DX, int DY) {
    if (FViewStyle == vsList) {
        // Sideways by whole columns: one a step (a wheel notch), whichever way is asked.
        const int d = DX != 0 ? DX : DY;
        SetTopRow(FTopRow + (d > 0) - (d < 0));
        ItemsChanged();
        return;
    }
    if (const int x = std::max(0, FScrollX + DX); x != FScrollX) {
        Scrolling();
        FScrollX = x;
    }
    if (FViewStyle == vsReport)
        SetTopRow(FTopRow + DY / std::max(1, RowHeight()));
    ItemsChanged();
}

void TCustomListView::SetTopRow(int Row) {
    stdctrls::MoveTopRow(FTopRow, Row, ScrollPageSize(), ScrollLineCount(), [this] { Scrolling(); });
}

int TCustomListView::ListRowsPerColumn() const { return std::max(1, ClientHeight() / CellSize().cy); }

int TCustomListView::ScrollLineCount() const {
    if (FViewStyle == vsList) {
        const int perColumn = ListRowsPerColumn();
        return (FItems->Count() + perColumn - 1) / perColumn;
    }
    return FItems->Count();
}

int TCustomListView::ScrollPageSize() const {
    // Only whole columns count as shown: the last one must come fully into view.
    return FViewStyle == vsList ? std::max(1, ClientWidth() / CellSize().cx) : VisibleRowCount();
}

void TCustomListView::Scrolling() {
    if (FEditItem)
        EndEditing(false); // the editor would be left over another row
}

void TCustomListView::UpdateScrollBars() {
    if (!HandleAllocated())
        return;
    // The report style scrolls by rows, the list style sideways by columns.
    const bool list = FViewStyle == vsList, scrolls = list || FViewStyle == vsReport;
    // A bar that comes or goes changes the client area and with it the columns: once more then.
    for (int pass = 0; pass < 2; ++pass) {
        const int lines = ScrollLineCount(), page = ScrollPageSize();
        SCROLLINFO si;
        si.fMask = SIF_ALL;
        si.nMin = 0;
        si.nMax = scrolls ? std::max(0, lines - 1) : 0;
        si.nPage = UINT(scrolls ? page : 1);
        si.nPos = FTopRow = std::clamp(FTopRow, 0, std::max(0, lines - page));
        SCROLLINFO none = si;
        none.nMax = 0;
        none.nPage = 1;
        none.nPos = 0;
        SetScrollInfo(FHandle, SB_VERT, list ? none : si, true);
        const int width = ClientWidth(), columns = ReportWidth();
        if (FViewStyle == vsReport) {
            // Columns wider than the view scroll sideways, by pixels.
            FScrollX = std::clamp(FScrollX, 0, std::max(0, columns - width));
            stdctrls::SetHorizontalBar(FHandle, columns, width, FScrollX);
        } else {
            SetScrollInfo(FHandle, SB_HORZ, list ? si : none, true);
        }
        if (lines == ScrollLineCount() && page == ScrollPageSize() && width == ClientWidth())
            break;
    }
}

int TCustomListView::ReportWidth() const {
    int width = 0;
    for (int i = 0; i < FColumns->Count(); ++i)
        width += FColumns->Items(i)->Width();
    return width;
}

void TCustomListView::Resize() {
    TCustomControl::Resize();
    ItemsChanged();
}

// --- painting ---------------------------------------------------------------------------------------

bool TCustomListView::CustomDrawItem(TListItem *Item, TOwnerDrawState State) {
    bool defaultDraw = true;
    if (OnCustomDrawItem)
        OnCustomDrawItem(this, Item, State, defaultDraw);
    return defaultDraw;
}

void TCustomListView::DrawHeaderSection(TCanvas *C, TListColumn *Column, TRect R, bool Pressed) {
    bool defaultDraw = true;
    if (FOwnerDrawHeader && OnDrawColumnHeader) {
        C->Brush()->SetColor(clBtnFace);
        C->FillRect(R);
        OnDrawColumnHeader(this, Column, R, Pressed, defaultDraw);
        if (!defaultDraw)
            return;
    }
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(R);
    TRect e = R;
    DrawEdge(C, e, Pressed ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT | (Pressed ? 0u : unsigned(BF_SOFT)));
    TRect text = R;
    InflateRect(text, -6, 0);
    if (Pressed)
        OffsetRect(text, 1, 1);
    C->Brush()->SetStyle(bsClear);
    C->Font()->SetColor(clBtnText);
    unsigned align = Column->Alignment() == taCenter         ? DT_CENTER
                     : Column->Alignment() == taRightJustify ? DT_RIGHT
                                                             : DT_LEFT;
    C->DrawText(Column->Caption(), text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | align);
    C->Brush()->SetStyle(bsSolid);
}

void TCustomListView::Paint() {
    TCanvas *c = Canvas();
    TRect client = ClientRect();
    stdctrls::FillBackground(c, client, Color());
    c->SetFont(Font());
    bool focused = Focused();
    for (int i = 0; i < FItems->Count(); ++i) {
        TRect r = ItemRect(i);
        if (r.IsEmpty() || r.Top >= client.Bottom || r.Right <= 0 || r.Left >= client.Right)
            continue;
        if (r.Bottom <= HeaderHeight())
            continue;
        TListItem *item = FItems->Item(i);
        TOwnerDrawState state;
        if (item->FSelected)
            state.Include(odSelected);
        if (item == FFocused && focused)
            state.Include(odFocused);
        if (!Enabled())
            state.Include(odDisabled);
        if (FOwnerDraw && OnDrawItem && FViewStyle == vsReport) {
            c->Brush()->SetColor(Color());
            c->Font()->SetColor(Font()->Color());
            OnDrawItem(this, item, r, state);
            continue;
        }
        c->Brush()->SetColor(Enabled() ? Color() : clBtnFace);
        c->Font()->SetColor(Font()->Color());
        if (IsCustomDrawn() && !CustomDrawItem(item, state))
            continue;
        const bool strong = focused || item->FDropTarget;
        bool showSelected = item->FDropTarget || (item->FSelected && (focused || !FHideSelection));
        TColor back = showSelected ? (strong ? clHighlight : clBtnFace) : c->Brush()->Color();
        TColor fore = showSelected && strong ? clHighlightText : c->Font()->Color();
        TColor plainFore = c->Font()->Color();
        if (FViewStyle == vsReport) {
            int x = r.Left;
            for (int col = 0; col < std::max(1, FColumns->Count()); ++col) {
                int w = FColumns->Count() ? FColumns->Items(col)->Width() : r.Width();
                TRect cell{x, r.Top, x + w, r.Bottom};
                x += w;
                TRect text = cell;
                if (col == 0) {
                    if (FCheckboxes) {
                        TRect box = Bounds(cell.Left + 3, cell.Top + (cell.Height() - CheckBoxSize) / 2, CheckBoxSize,
                                           CheckBoxSize);
                        DrawFrameControl(c, box, DFC_BUTTON,
                                         DFCS_BUTTONCHECK | (item->Checked() ? unsigned(DFCS_CHECKED) : 0u));
                        text.Left += CheckBoxSize + 5;
                    }
                    if (FSmallImages) {
                        if (item->ImageIndex() >= 0)
                            FSmallImages->Draw(c, text.Left + 2,
                                               cell.Top + (cell.Height() - FSmallImages->Height()) / 2,
                                               item->ImageIndex(), Enabled() && !item->Cut());
                        text.Left += FSmallImages->Width() + 4;
                    }
                }
                AnsiString s = col == 0                              ? item->Caption()
                               : col - 1 < item->SubItems()->Count() ? item->SubItems()->Strings(col - 1)
                                                                     : AnsiString();
                bool paintSelected = showSelected && (col == 0 || FRowSelect);
                if (paintSelected) {
                    TRect fill = text;
                    if (col == 0 && !FRowSelect)
                        fill.Right = std::min(cell.Right, text.Left + c->TextWidth(s) + 6);
                    c->Brush()->SetColor(back);
                    c->FillRect(fill);
                }
                c->Brush()->SetStyle(bsClear);
                c->Font()->SetColor(paintSelected ? fore : plainFore);
                TRect t = text;
                InflateRect(t, -3, 0);
                TAlignment align = FColumns->Count() ? FColumns->Items(col)->Alignment() : taLeftJustify;
                c->DrawText(s, t,
                            DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX |
                                (align == taRightJustify ? DT_RIGHT
                                 : align == taCenter     ? DT_CENTER
                                                         : DT_LEFT));
                c->Brush()->SetStyle(bsSolid);
            }
            if (FGridLines) {
                c->Pen()->SetColor(clBtnFace);
                c->MoveTo(r.Left, r.Bottom - 1);
                c->LineTo(r.Right, r.Bottom - 1);
            }
        } else {
            TCustomImageList *images = FViewStyle == vsIcon ? FLargeImages : FSmallImages;
            TRect text = r;
            unsigned format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
            if (FViewStyle == vsIcon) {
                int ih = images ? images->Height() : 32;
                if (images && item->ImageIndex() >= 0)
                    images->Draw(c, r.Left + (r.Width() - images->Width()) / 2, r.Top + 2, item->ImageIndex(),
                                 Enabled() && !item->Cut());
                text.Top += ih + 4;
                format = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS;
            } else if (images) {
                if (item->ImageIndex() >= 0)
                    images->Draw(c, r.Left + 2, r.Top + (r.Height() - images->Height()) / 2, item->ImageIndex(),
                                 Enabled() && !item->Cut());
                text.Left += images->Width() + 4;
            }
            if (showSelected) {
                c->Brush()->SetColor(back);
                c->FillRect(text);
            }
            c->Brush()->SetStyle(bsClear);
            c->Font()->SetColor(showSelected ? fore : plainFore);
            TRect t = text;
            InflateRect(t, -2, 0);
            c->DrawText(item->Caption(), t, format);
            c->Brush()->SetStyle(bsSolid);
        }
        if (item == FFocused && focused) {
            TRect f = r;
            if (FViewStyle == vsReport && !FRowSelect && FColumns->Count())
                f.Right = f.Left + FColumns->Items(0)->Width();
            c->DrawFocusRect(f);
        }
    }
    // The header last, over anything scrolled beneath it.
    int hh = HeaderHeight();
    if (hh) {
        for (int col = 0; col < FColumns->Count(); ++col)
            DrawHeaderSection(c, FColumns->Items(col), HeaderSectionRect(col), col == FPressedColumn);
        TRect rest{HeaderSectionRect(FColumns->Count() - 1).Right, 0, client.Right, hh};
        if (FColumns->Count() == 0)
            rest.Left = 0;
        if (rest.Left < rest.Right) {
            c->Brush()->SetColor(clBtnFace);
            c->FillRect(rest);
            DrawEdge(c, rest, EDGE_RAISED, BF_RECT | BF_SOFT);
        }
    }
}

// --- input ------------------------------------------------------------------------------------------

void TCustomListView::ColumnResized() {
    if (OnColumnResize)
        OnColumnResize(this);
}

void TCustomListView::ColClick(TListColumn *Column) {
    if (OnColumnClick)
        OnColumnClick(this, Column);
}

void TCustomListView::UserSelect(TListItem *Item, TShiftState Shift) {
    if (!Item)
        return;
    FUpdatingSelection = true;
    if (FMultiSelect && Shift.Contains(ssCtrl)) {
        Item->SetSelected(!Item->FSelected);
        FAnchor = Item;
    } else if (FMultiSelect && Shift.Contains(ssShift) && FAnchor) {
        int a = FAnchor->Index(), b = Item->Index();
        if (a > b)
            std::swap(a, b);
        for (int i = 0; i < FItems->Count(); ++i)
            FItems->Item(i)->SetSelected(i >= a && i <= b);
    } else {
        for (TListItem *i : FItems->FItems)
            if (i != Item && i->FSelected)
                i->SetSelected(false);
        Item->SetSelected(true);
        FAnchor = Item;
    }
    FFocused = Item;
    FUpdatingSelection = false;
    Item->MakeVisible();
    Invalidate();
}

void TCustomListView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControlGuard guard(this);
    KillTimer(FHandle, stdctrls::EditDelayTimer);
    if (CanFocus() && !Focused())
        SetFocus();
    if (!guard)
        return;
    if (Button == mbLeft && Y < HeaderHeight()) {
        int divider = DividerAt(X, Y);
        if (divider >= 0) {
            FResizeColumn = divider;
            FResizeStartX = X;
            FResizeStartWidth = FColumns->Items(divider)->Width();
        } else {
            for (int col = 0; col < FColumns->Count(); ++col)
                if (PtInRect(HeaderSectionRect(col), {X, Y}) && FColumnClick)
                    FPressedColumn = col;
            Invalidate();
        }
    } else if (Button == mbLeft || Button == mbRight) {
        TListItem *item = GetItemAt(X, Y);
        if (item && FCheckboxes && FViewStyle == vsReport && Button == mbLeft) {
            TRect r = item->DisplayRect();
            if (X >= r.Left && X < r.Left + CheckBoxSize + 5)
                item->SetChecked(!item->Checked());
        }
        // Pressing on one of several selected items keeps them all, so a drag carries them; a release without
        // a drag then selects that item alone.
        const bool keep = item && item->FSelected && FMultiSelect && !Shift.Contains(ssShift) &&
                          !Shift.Contains(ssCtrl) && SelCount() > 1;
        // A second click on the caption of the current item starts editing it.
        const bool edit = item && Button == mbLeft && item == FFocused && item->FSelected && !keep && !FReadOnly &&
                          !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssDouble) &&
                          PtInRect(LabelRect(item->Index()), {X, Y});
        if (keep && Button == mbLeft) {
            FPendingSelect = item;
            FPressPos = {X, Y};
            FFocused = item;
            FAnchor = item;
            Invalidate();
        } else if (item && !(Button == mbRight && item->FSelected))
            UserSelect(item, Shift);
        // The editor opens once a double click (which opens the item) can no longer come.
        if (guard && edit)
            SetTimer(FHandle, stdctrls::EditDelayTimer, UINT(GetDoubleClickTime()));
        else if (!item && Button == mbLeft && !Shift.Contains(ssCtrl))
            for (TListItem *i : FItems->FItems)
                i->SetSelected(false);
    }
    if (guard)
        TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListView::MouseMove(TShiftState Shift, int X, int Y) {
    if (FPendingSelect && (std::abs(X - FPressPos.x) > GetSystemMetrics(SM_CXDRAG) ||
                           std::abs(Y - FPressPos.y) > GetSystemMetrics(SM_CYDRAG)))
        FPendingSelect = nullptr; // it became a drag
    // The hot section follows the mouse while no button is down in the header.
    if (FPressedColumn < 0 && FResizeColumn < 0) {
        int hot = -1;
        for (int col = 0; col < FColumns->Count() && Y >= 0 && Y < HeaderHeight(); ++col)
            if (PtInRect(HeaderSectionRect(col), {X, Y}))
                hot = col;
        if (hot != FHotColumn) {
            FHotColumn = hot;
            Invalidate();
        }
    }
    if (FResizeColumn >= 0) {
        FColumns->Items(FResizeColumn)->SetWidth(FResizeStartWidth + X - FResizeStartX);
    } else if (Y < HeaderHeight() && DividerAt(X, Y) >= 0) {
        ::SetCursor(IDC_SIZEWE);
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomListView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControlGuard guard(this);
    if (TListItem *pending = std::exchange(FPendingSelect, nullptr); pending && Button == mbLeft)
        UserSelect(pending, {});
    if (!guard)
        return;
    if (FResizeColumn >= 0) {
        FResizeColumn = -1;
        ColumnResized();
    } else if (FPressedColumn >= 0) {
        int col = FPressedColumn;
        FPressedColumn = -1;
        Invalidate();
        if (PtInRect(HeaderSectionRect(col), {X, Y}))
            ColClick(FColumns->Items(col));
    }
    if (guard)
        TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomListView::DblClick() {
    KillTimer(FHandle, stdctrls::EditDelayTimer);
    if (FEditItem)
        EndEditing(true);
    TCustomControl::DblClick();
}

// --- caption editing --------------------------------------------------------------------------------

TEdit *TCustomListView::EditControl() const { return FEditor; }

bool TCustomListView::CanEdit(TListItem *Item) { return stdctrls::AllowLabelEdit(this, FReadOnly, Item, OnEditing); }

void TCustomListView::StartEdit(TListItem *Item) {
    if (FEditItem)
        EndEditing(false);
    Item->MakeVisible();
    if (!FEditor)
        FEditor = new stdctrls::TLabelEdit(
            this, [this] { return IsEditing(); }, [this](bool Cancel) { EndEditing(Cancel); });
    FEditItem = Item;
    TRect r = LabelRect(Item->Index());
    // Room to type beyond the caption, within the first column in report style.
    int width = std::max(r.Width() + 40, 60);
    if (FViewStyle == vsReport && FColumns->Count())
        width = std::max(r.Width(), ItemRect(Item->Index()).Left + FColumns->Items(0)->Width() - r.Left);
    FEditor->Open(Bounds(r.Left, r.Top, width, std::max(r.Height(), RowHeight())), Item->Caption());
}

void TCustomListView::EndEditing(bool Cancel) {
    stdctrls::FinishLabelEdit(this, FEditor, FEditItem, Cancel, OnEdited,
                              [](TListItem *Item, const AnsiString &Text) { Item->SetCaption(Text); });
}

void TCustomListView::KeyDown(unsigned short &Key, TShiftState Shift) {
    int count = FItems->Count();
    int current = FFocused ? FFocused->Index() : -1;
    int step = 0;
    bool grid = FViewStyle == vsIcon || FViewStyle == vsSmallIcon;
    int perRow = grid ? std::max(1, ClientWidth() / CellSize().cx) : 1;
    int perColumn = FViewStyle == vsList ? ListRowsPerColumn() : 1;
    switch (Key) {
    case VK_UP:
        step = grid ? -perRow : -1;
        break;
    case VK_DOWN:
        step = grid ? perRow : 1;
        break;
    case VK_LEFT:
        step = FViewStyle == vsList ? -perColumn : grid ? -1 : 0;
        break;
    case VK_RIGHT:
        step = FViewStyle == vsList ? perColumn : grid ? 1 : 0;
        break;
    case VK_PRIOR:
        step = -std::max(1, VisibleRowCount() - 1);
        break;
    case VK_NEXT:
        step = std::max(1, VisibleRowCount() - 1);
        break;
    case VK_HOME:
        step = -count;
        break;
    case VK_END:
        step = count;
        break;
    case VK_F2:
        if (FFocused)
            FFocused->EditCaption();
        Key = 0;
        return;
    case VK_SPACE:
        if (FFocused && FCheckboxes)
            FFocused->SetChecked(!FFocused->Checked());
        Key = 0;
        return;
    case 'A':
        if (Shift.Contains(ssCtrl) && FMultiSelect) {
            for (TListItem *i : FItems->FItems)
                i->SetSelected(true);
            Key = 0;
            return;
        }
        [[fallthrough]];
    default:
        TCustomControl::KeyDown(Key, Shift);
        return;
    }
    if (count > 0 && step != 0) {
        int target = std::clamp(current < 0 ? 0 : current + step, 0, count - 1);
        UserSelect(FItems->Item(target), Shift.Contains(ssShift) ? TShiftState{ssShift} : TShiftState{});
    }
    Key = 0;
}

void TCustomListView::KeyPress(char32_t &Key) {
    TCustomControl::KeyPress(Key);
    if (Key < 32 || FItems->Count() == 0)
        return;
    const int found = FTypeAhead.Find(Key, GetMessageTime(), FItems->Count(), FFocused ? FFocused->Index() : -1,
                                      [this](int I) { return FItems->Item(I)->Caption(); });
    if (found >= 0)
        UserSelect(FItems->Item(found), {});
    Key = 0;
}

void TCustomListView::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_FONTCHANGED:
    case CM_ENABLEDCHANGED:
        Invalidate();
        break;
    case CM_MOUSELEAVE:
        if (FHotColumn >= 0) {
            FHotColumn = -1;
            Invalidate();
        }
        break;
    case WM_VSCROLL:
        SetTopRow(stdctrls::ScrolledTopRow(FHandle, Message.WParam, FTopRow, VisibleRowCount(), FItems->Count()));
        ItemsChanged();
        return;
    case WM_HSCROLL:
        if (FViewStyle == vsList) {
            int to = FTopRow;
            if (const int request = LOWORD(LPARAM(Message.WParam)); request == SB_THUMBTRACK || request == SB_THUMBPOSITION) {
                SCROLLINFO si;
                si.fMask = SIF_ALL;
                GetScrollInfo(FHandle, SB_HORZ, si);
                to = si.nTrackPos;
            } else {
                to = stdctrls::ScrolledTopRow(FHandle, Message.WParam, FTopRow, ScrollPageSize(), ScrollLineCount());
            }
            SetTopRow(to);
            ItemsChanged();
            return;
        }
        if (FViewStyle == vsReport) {
            const int x = stdctrls::ScrolledLeft(FHandle, Message.WParam, FScrollX, ClientWidth(), ReportWidth());
            if (x != FScrollX) {
                Scrolling();
                FScrollX = x;
                ItemsChanged();
            }
            return;
        }
        break;
    case WM_MOUSEWHEEL:
        // The program's handler first; the list scrolls itself and the turn goes no further up.
        if (!WheelHandled(Message))
            Scroll(0, -3 * RowHeight() * GET_WHEEL_DELTA_WPARAM(Message.WParam) / WHEEL_DELTA);
        Message.Result = 1;
        return;
    case WM_SIZE:
    case CM_SHOWINGCHANGED:
        TCustomControl::WndProc(Message);
        UpdateScrollBars();
        return;
    case WM_TIMER:
        if (Message.WParam == stdctrls::EditDelayTimer) {
            KillTimer(FHandle, stdctrls::EditDelayTimer);
            if (FFocused && FFocused->FSelected && Focused())
                FFocused->EditCaption();
            return;
        }
        break;
    case CN_SYSCHAR:
        if (stdctrls::ForwardSysChar(this, Message))
            return;
        break;
    case WM_LBUTTONDBLCLK:
        // The header is a control of its own: a double click there is two presses on a section,
        // not the list's double click (which opens the selected item where the list shows files).
        if (GET_Y_LPARAM(Message.LParam) < HeaderHeight())
            Message.Msg = WM_LBUTTONDOWN;
        break;
    }
    TCustomControl::WndProc(Message);
}
