// TListView: items with a caption, sub-items, an image and data, shown as a report (columns under a
// header that can be clicked, resized by dragging a divider, and owner-drawn), as a list, or as
// icons. Single or multiple selection, check boxes, sorting by caption or by OnCompare.
#pragma once

#include "platform/core/collection.h"
#include "platform/ui/stdctrls/list_box.h"
#include "platform/ui/stdctrls/std_common.h"

#include <memory>
#include <vector>

class TCustomImageList;
class TEdit;
namespace stdctrls {
class TLabelEdit;
}
class TCustomListView;
class TListItems;
class TIconOptions;

enum TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
enum TItemState { isNone, isCut, isDropHilited, isFocused, isSelected, isActivating };
enum TItemChange { ctText, ctImage, ctState };

class TListColumn : public TCollectionItem {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TCollectionItem::TCollectionItem;
    void Assign(const TPersistent *Source) override;

    AnsiString Caption() const { return FCaption; }
    void SetCaption(const AnsiString &Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int Value) { FMinWidth = Value; }
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int Value) { FMaxWidth = Value; }
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    // An image of the list's SmallImages drawn in the header section, -1 none.
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    AnsiString DisplayName() const override { return FCaption; }

  private:
    AnsiString FCaption;
    int FWidth = 50;
    TAlignment FAlignment = taLeftJustify;
    int FMinWidth = 0;
    int FMaxWidth = 0;
    int FTag = 0;
    int FImageIndex = -1;
};

class TListColumns : public TOwnedCollection {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TListColumns(TCustomListView *Owner);
    TListColumn *Items(int Index) const { return static_cast<TListColumn *>(TCollection::Items(Index)); }
    TListColumn *Add() { return static_cast<TListColumn *>(TCollection::Add()); }

  protected:
    void Update(TCollectionItem *Item) override;

  private:
    TCustomListView *FView;
};

class TListItem {
  public:
    explicit TListItem(TListItems *Owner);
    ~TListItem();
    TListItem(const TListItem &) = delete;
    TListItem &operator=(const TListItem &) = delete;

    AnsiString Caption() const { return FCaption; }
    void SetCaption(const AnsiString &Value);
    TStrings *SubItems() const { return FSubItems.get(); }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    void *Data() const { return FData; }
    void SetData(void *Value) { FData = Value; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool Value);
    bool Focused() const;
    void SetFocused(bool Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    // A cut (or hidden) item: its image is drawn ghosted.
    bool Cut() const { return FCut; }
    void SetCut(bool Value);
    // The item a drag would drop on: drawn as a selected item of a focused list.
    bool DropTarget() const { return FDropTarget; }
    void SetDropTarget(bool Value);
    int Index() const;
    TListItems *Owner() const { return FOwner; }
    TCustomListView *ListView() const;
    void Delete();
    void MakeVisible(bool PartialOK = false);
    // Client coordinates of the item (empty when scrolled away or hidden).
    TRect DisplayRect() const;
    // Starts editing the caption in place; false when the list refuses (read-only, OnEditing).
    bool EditCaption();

  private:
    friend class TListItems;
    friend class TCustomListView;
    TListItems *FOwner;
    AnsiString FCaption;
    std::unique_ptr<TStringList> FSubItems;
    int FImageIndex = -1;
    void *FData = nullptr;
    bool FSelected = false;
    bool FChecked = false;
    bool FCut = false;
    bool FDropTarget = false;
    // Where the icon views put the item while they do not arrange the icons themselves.
    TPoint FIconPos{};
    bool FIconPlaced = false;
};

class TListItems {
  public:
    explicit TListItems(TCustomListView *Owner);
    ~TListItems();
    TListItems(const TListItems &) = delete;
    TListItems &operator=(const TListItems &) = delete;

    TCustomListView *Owner() const { return FOwner; }
    int Count() const { return int(FItems.size()); }
    TListItem *Item(int Index) const;
    TListItem *Add();
    TListItem *Insert(int Index);
    void Delete(int Index);
    void Clear();
    int IndexOf(const TListItem *Item) const;
    void BeginUpdate();
    void EndUpdate();

  private:
    friend class TListItem;
    friend class TCustomListView;
    void Changed();
    TCustomListView *FOwner;
    std::vector<TListItem *> FItems;
    int FUpdateCount = 0;
};

// How the icon views lay out their icons.
class TIconOptions : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TIconOptions(TCustomListView *AOwner) : FListView(AOwner) {}
    void Assign(const TPersistent *Source) override;
    // On: the icons flow into rows again whenever the list is resized or items come and go. Off: an
    // icon keeps the place it was given, and a new one takes the first free place.
    bool AutoArrange() const { return FAutoArrange; }
    void SetAutoArrange(bool Value);

  private:
    TCustomListView *FListView;
    bool FAutoArrange = false;
};

using TLVColumnClickEvent = std::function<void(TObject *Sender, TListColumn *Column)>;
using TLVCompareEvent =
    std::function<void(TObject *Sender, TListItem *Item1, TListItem *Item2, int Data, int &Compare)>;
using TLVSelectItemEvent = std::function<void(TObject *Sender, TListItem *Item, bool Selected)>;
using TLVChangeEvent = std::function<void(TObject *Sender, TListItem *Item, TItemChange Change)>;
using TLVDeletedEvent = std::function<void(TObject *Sender, TListItem *Item)>;
using TLVDrawItemEvent =
    std::function<void(TCustomListView *Sender, TListItem *Item, TRect Rect, TOwnerDrawState State)>;
// Draws one header section; DefaultDraw = false keeps the standard drawing from painting over it.
using TLVDrawColumnHeaderEvent =
    std::function<void(TCustomListView *Sender, TListColumn *Column, TRect Rect, bool Pressed, bool &DefaultDraw)>;
using TLVEditingEvent = std::function<void(TObject *Sender, TListItem *Item, bool &AllowEdit)>;
// S is the text typed, which the handler may change; throwing EAbort refuses the new caption.
using TLVEditedEvent = std::function<void(TObject *Sender, TListItem *Item, AnsiString &S)>;
using TLVCustomDrawItemEvent =
    std::function<void(TCustomListView *Sender, TListItem *Item, TOwnerDrawState State, bool &DefaultDraw)>;

class TCustomListView : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TCustomListView(TComponent *AOwner);
    ~TCustomListView() override;

    TListColumns *Columns() const { return FColumns.get(); }
    void SetColumns(TListColumns *Value) { FColumns->Assign(Value); }
    TListItems *Items() const { return FItems.get(); }
    TViewStyle ViewStyle() const { return FViewStyle; }
    virtual void SetViewStyle(TViewStyle Value);
    TListItem *Selected() const;
    void SetSelected(TListItem *Value);
    TListItem *ItemFocused() const { return FFocused; }
    void SetItemFocused(TListItem *Value);
    int ItemIndex() const;
    void SetItemIndex(int Value);
    int SelCount() const;
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    bool ShowColumnHeaders() const { return FShowColumnHeaders; }
    void SetShowColumnHeaders(bool Value);
    bool ColumnClick() const { return FColumnClick; }
    void SetColumnClick(bool Value) { FColumnClick = Value; }
    bool GridLines() const { return FGridLines; }
    void SetGridLines(bool Value);
    bool Checkboxes() const { return FCheckboxes; }
    void SetCheckboxes(bool Value);
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool Value);
    // The header's sections are drawn by OnDrawColumnHeader.
    bool OwnerDrawHeader() const { return FOwnerDrawHeader; }
    void SetOwnerDrawHeader(bool Value);
    TCustomImageList *SmallImages() const { return FSmallImages; }
    void SetSmallImages(TCustomImageList *Value);
    TCustomImageList *LargeImages() const { return FLargeImages; }
    void SetLargeImages(TCustomImageList *Value);
    TSortType SortType() const { return FSortType; }
    void SetSortType(TSortType Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TIconOptions *IconOptions() const { return FIconOptions.get(); }
    void SetIconOptions(const TIconOptions *Value) { FIconOptions->Assign(Value); }

    // Sorts by OnCompare (with Data passed on), or by caption when there is none.
    bool AlphaSort();
    using TCompareProc = int (*)(TListItem *A, TListItem *B, long Data);
    bool CustomSort(TCompareProc Proc, long Data);
    TListItem *GetItemAt(int X, int Y) const;
    TListItem *TopItem() const;
    int VisibleRowCount() const;
    // The report style's columns side by side: the width its rows scroll over.
    int ReportWidth() const;
    // Pixels; the list style moves one whole column a call, whichever way and however far.
    void Scroll(int DX, int DY);
    // Client-coordinate rectangle of a header section (empty outside report style).
    TRect HeaderSectionRect(int Column) const;
    int HeaderHeight() const;
    // The header section under the mouse (-1 when none, or while a button is down in the header).
    int HotHeaderSection() const { return FHotColumn; }
    // Client rectangle of an item's caption: where a click starts editing and the editor goes.
    TRect LabelRect(int Index) const;
    bool IsEditing() const { return FEditItem != nullptr; }
    // The in-place editor while a caption is edited.
    TEdit *EditControl() const;
    // Ends the caption edit: Cancel throws the text away.
    void EndEditing(bool Cancel);
    void Clear() { FItems->Clear(); }
    void WndProc(TMessage &Message) override;

    TLVColumnClickEvent OnColumnClick;
    TLVCompareEvent OnCompare;
    TLVSelectItemEvent OnSelectItem;
    TLVChangeEvent OnChange;
    TLVDeletedEvent OnDeletion;
    TLVDrawItemEvent OnDrawItem;
    TLVDrawColumnHeaderEvent OnDrawColumnHeader;
    TLVCustomDrawItemEvent OnCustomDrawItem;
    TNotifyEvent OnColumnResize;
    TLVEditingEvent OnEditing;
    TLVEditedEvent OnEdited;

  protected:
    friend class TListItem;
    friend class TListItems;
    friend class TListColumns;
    void CreateParams(TCreateParams &Params) override;
    void Paint() override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void KeyPress(char32_t &Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void Resize() override;
    // Whether an item's caption may be edited now (ReadOnly, then OnEditing).
    virtual bool CanEdit(TListItem *Item);
    void StartEdit(TListItem *Item);
    void Notification(TComponent *AComponent, TOperation Operation) override;
    virtual void ColClick(TListColumn *Column);
    // Whether OnCustomDrawItem (or a descendant) draws items.
    virtual bool IsCustomDrawn() const { return static_cast<bool>(OnCustomDrawItem); }
    // Before the standard drawing of an item; false when it was fully drawn.
    virtual bool CustomDrawItem(TListItem *Item, TOwnerDrawState State);
    virtual void DrawHeaderSection(TCanvas *Canvas, TListColumn *Column, TRect Rect, bool Pressed);
    // An item's check box is about to change (false keeps it as it is), and has changed.
    virtual bool ItemCheckChanging(TListItem *, bool) { return true; }
    virtual void ItemCheckChanged(TListItem *) {}
    // A header divider was dragged to a new width.
    virtual void ColumnResized();
    // The rows are about to move (scroll bar, wheel, an item brought into view): whatever floats
    // over a row must go first. Ends the view's own caption edit.
    virtual void Scrolling();
    void ItemsChanged();
    void ItemDeleting(TListItem *Item);
    void UserSelect(TListItem *Item, TShiftState Shift);
    void SelectionChanged(TListItem *Item, bool Selected);
    int RowHeight() const;
    // Layout for icon and list styles: the cell size and the cells per row (or rows per column).
    TSize CellSize() const;
    TRect ItemRect(int Index) const;
    // The icons take new places on the next layout (after a sort, a new view style, AutoArrange).
    void ForgetIconPlaces();
    void UpdateScrollBars();
    // The column divider at a client point in the header, or -1.
    int DividerAt(int X, int Y) const;

    TCanvas *DrawCanvas() { return Canvas(); }

  private:
    friend class TIconOptions;
    int SortCompare(TListItem *A, TListItem *B);
    // Moves the first shown row (clamped), telling Scrolling first when it moves. In the list style
    // the view scrolls sideways by columns, and the "row" is the first shown column.
    void SetTopRow(int Row);
    // What SetTopRow moves over: rows, or the list style's columns, and how many of them show.
    int ScrollLineCount() const;
    int ScrollPageSize() const;
    // Items in one column of the list style.
    int ListRowsPerColumn() const;
    // Gives every item without a place the first free cell, in rows as wide as the list is now.
    void PlaceIcons(TSize Cell) const;
    std::unique_ptr<TListColumns> FColumns;
    std::unique_ptr<TListItems> FItems;
    std::unique_ptr<TIconOptions> FIconOptions;
    mutable bool FIconsToPlace = false;
    // The widest caption in the font it was measured in, for CellSize, which every item's place
    // needs: measured again after a change of the items or of the font, not for each item (a paint
    // of 20,000 items measured every caption 20,000 times). -1: to be measured.
    struct TCaptionFont {
        AnsiString Name;
        int Height = 0;
        TFontStyles Style;
        TFontPitch Pitch = fpDefault;
        bool operator==(const TCaptionFont &) const = default;
    };
    mutable int FWidestCaption = -1;
    mutable TCaptionFont FWidestCaptionFont;
    TListItem *FFocused = nullptr;
    stdctrls::TTypeAhead FTypeAhead;
    TListItem *FAnchor = nullptr;
    TCustomImageList *FSmallImages = nullptr;
    TCustomImageList *FLargeImages = nullptr;
    TViewStyle FViewStyle = vsIcon;
    TSortType FSortType = stNone;
    TBorderStyle FBorderStyle = bsSingleBorder;
    bool FMultiSelect = false;
    bool FRowSelect = false;
    bool FReadOnly = false;
    bool FHideSelection = true;
    bool FShowColumnHeaders = true;
    bool FColumnClick = true;
    bool FGridLines = false;
    bool FCheckboxes = false;
    bool FOwnerDraw = false;
    bool FOwnerDrawHeader = false;
    int FTopRow = 0;
    int FScrollX = 0;
    int FPressedColumn = -1;
    int FResizeColumn = -1;
    int FResizeStartX = 0;
    int FResizeStartWidth = 0;
    int FHotColumn = -1;
    bool FUpdatingSelection = false;
    // The selected item pressed on while others were selected too; it alone is selected on a release without a drag.
    TListItem *FPendingSelect = nullptr;
    TPoint FPressPos;
    TListItem *FEditItem = nullptr;
    stdctrls::TLabelEdit *FEditor = nullptr;
};

class TListView : public TCustomListView {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TCustomListView::TCustomListView;
};

extern const TEnumInfo ViewStyleInfo;
