// TEdListBox: a list box that draws each item as columns. Columns are separated by "|"; within a
// column the text between a first and a second "~" is bold. A column is as wide as its
// ColumnSize, or else as the widest text measured in it so far (measured widths never shrink, so
// a list that loses items keeps its layout). The same measuring and drawing serve the editor's
// completion popup.
#pragma once

#include "platform/core/collection.h"
#include "platform/ui/stdctrls/list_box.h"

#include <functional>
#include <memory>
#include <vector>

enum TLeftRightAlign { lrLeftJustify, lrRightJustify };

class TEdListBoxColumn : public TCollectionItem {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TCollectionItem::TCollectionItem;

    // Pixels; 0 takes the measured width.
    int ColumnSize() const { return FColumnSize; }
    void SetColumnSize(int Value);
    TLeftRightAlign Alignment() const { return FAlignment; }
    void SetAlignment(TLeftRightAlign Value);

  private:
    int FColumnSize = 0;
    TLeftRightAlign FAlignment = lrLeftJustify;
};

class TEdListBoxColumns : public TOwnedCollection {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    // Owner: the list box that repaints on a change, or nullptr.
    explicit TEdListBoxColumns(TPersistent *AOwner);
    TEdListBoxColumn *Items(int Index) const { return static_cast<TEdListBoxColumn *>(TCollection::Items(Index)); }
    TEdListBoxColumn *Add() { return static_cast<TEdListBoxColumn *>(TCollection::Add()); }
    bool RightAligned(int Index) const { return Index < Count() && Items(Index)->Alignment() == lrRightJustify; }
    int ColumnSize(int Index) const { return Index < Count() ? Items(Index)->ColumnSize() : 0; }

  protected:
    void Update(TCollectionItem *Item) override;
};

class TEdListBox : public TCustomListBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TEdListBox(TComponent *AOwner);
    ~TEdListBox() override;

    TEdListBoxColumns *Columns() const { return FColumns.get(); }
    void SetColumns(const TEdListBoxColumns *Value) { FColumns->Assign(Value); }
    const TFont *BoldFont() const { return FBold.get(); }
    // Items drawn as columns (owner-drawn with a fixed height); off draws them as plain texts.
    bool CustomDraw() const { return FCustomDraw; }
    void SetCustomDraw(bool Value);
    // The widest text measured so far in each column.
    const std::vector<int> &ColumnWidths() const { return FWidths; }
    // ColumnSize when set, else the measured width, else 0.
    int ColumnWidth(int Index) const { return ColumnWidthOf(*FColumns, FWidths, Index); }
    static int ColumnWidthOf(const TEdListBoxColumns &Columns, const std::vector<int> &Widths, int Index);

    // Raises Widths to the columns of Item (each text with one blank after it).
    static void MeasureColumns(TCanvas &C, const TFont &Normal, const TFont &Bold, const AnsiString &Item,
                               std::vector<int> &Widths);
    // Draws Item's columns from Text.Left on, Width(i) pixels each, right-aligned ones 1 pixel short.
    static void DrawColumns(TCanvas &C, const TFont &Normal, const TFont &Bold, const AnsiString &Item, TRect Text,
                            const std::function<int(int)> &Width, const TEdListBoxColumns &Columns);

    void WndProc(TMessage &Message) override;

  protected:
    void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
    void ItemsChanged() override;
    void UpdateColumnWidths();
    // The bold font follows the font; the widths are measured again.
    void FontChanged();
    std::vector<int> &MeasuredWidths() { return FWidths; }

  private:
    std::unique_ptr<TFont> FBold;
    std::unique_ptr<TEdListBoxColumns> FColumns;
    std::vector<int> FWidths;
    bool FCustomDraw = false;
    int FRedrawOff = 0;
};
