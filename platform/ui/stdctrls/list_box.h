// TListBox: a scrolling list of texts (with objects), single or multiple selection, owner draw.
#pragma once

#include "platform/ui/stdctrls/std_common.h"

#include <memory>
#include <vector>

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
enum TOwnerDrawStateItem { odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odComboBoxEdit };
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;
using TDrawItemEvent = std::function<void(TWinControl *Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl *Control, int Index, int &Height)>;

class TListBoxStrings;

class TCustomListBox : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TCustomListBox(TComponent *AOwner);
    ~TCustomListBox() override;

    TStrings *Items() const;
    void SetItems(const TStrings *Value);
    int Count() const;
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    bool Selected(int Index) const;
    void SetSelected(int Index, bool Value);
    int SelCount() const;
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value);
    bool ExtendedSelect() const { return FExtendedSelect; }
    void SetExtendedSelect(bool Value) { FExtendedSelect = Value; }
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle Value);
    int ItemHeight() const;
    void SetItemHeight(int Value);
    int TopIndex() const { return FTopIndex; }
    void SetTopIndex(int Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    // How wide the items may be drawn: beyond the client width the list scrolls sideways, with a
    // horizontal scroll bar when the window has one.
    int HorizontalExtent() const { return FHorzExtent; }
    void SetHorizontalExtent(int Value);
    int ScrollX() const { return FScrollX; }
    void Clear();
    void ClearSelection();
    void SelectAll();
    // The item at a client point (-1 outside the items unless Existing is false: then Count).
    int ItemAtPos(TPoint Pos, bool Existing) const;
    TRect ItemRect(int Index) const;
    // Makes the item visible.
    void MakeVisible(int Index);

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

    void WndProc(TMessage &Message) override;
    void Click() override;

  protected:
    friend class TListBoxStrings;
    void CreateParams(TCreateParams &Params) override;
    void Paint() override;
    virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State);
    // One row of Paint, brush and font set for its state: OnDrawItem in the owner-draw styles, else
    // DrawItem. A descendant that paints some rows itself takes them here.
    virtual void PaintRow(int Index, TRect Rect, TOwnerDrawState State);
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void KeyPress(char32_t &Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Resize() override;
    // The list changed: keep selection flags in step and repaint.
    virtual void ItemsChanged();
    // Moves the focus item (selecting as a user's click or key would) and fires OnClick when the
    // selection changed.
    void UserSelect(int Index, TShiftState Shift, bool FromMouse);
    int VisibleCount() const;
    int RowHeight(int Index) const;
    void UpdateScrollBar();
    std::unique_ptr<TListBoxStrings> FItems;
    std::vector<bool> FSelected;
    int FItemIndex = -1;
    int FAnchorIndex = -1;
    int FTopIndex = 0;
    int FItemHeight = 0;
    int FHorzExtent = 0;
    int FScrollX = 0;
    bool FHorzBar = false; // a horizontal scroll bar shows while the extent is wider than the list
    bool FMultiSelect = false;
    bool FExtendedSelect = true;
    bool FSorted = false;
    bool FTracking = false;
    bool FMouseClickDone = false;
    TListBoxStyle FStyle = lbStandard;
    TBorderStyle FBorderStyle = bsSingleBorder;
};

class TListBox : public TCustomListBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TCustomListBox::TCustomListBox;
};

extern const TEnumInfo ListBoxStyleInfo;
