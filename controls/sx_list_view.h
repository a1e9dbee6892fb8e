// The framed list view: the framing block over the list view, a sort arrow in the column header
// (four placements), the last column stretched to the client width, items painted on DisabledColor
// while disabled, check-box changes that may be refused, and a context menu that may be swapped or
// suppressed per item. The shell list builds on it.
#pragma once

#include "controls/sx_framed.h"
#include "platform/ui/stdctrls/list_view.h"

class TPopupMenu;

enum TSxLVHeaderSortDisplayMode { hsdmNone, hsdmLeftAlign, hsdmRightOfText, hsdmRightAlign };
extern const TEnumInfo SxLVHeaderSortDisplayModeInfo;

using TSxLVOnItemContextMenuEvent =
    std::function<void(TObject *Sender, TListItem *Item, TPoint &Pos, TPopupMenu *&Menu)>;
using TSxLVItemCheckChangingEvent = std::function<void(TObject *Sender, TListItem *Item, bool Checked, bool &Allow)>;
using TSxLVItemCheckChangedEvent = std::function<void(TObject *Sender, TListItem *Item)>;

class TSxCustomListView : public TSxFramed<TCustomListView> {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    // The list view's published block; the classes that publish a list view call it.
    static void Publish(TPropertyTable &Table);
    explicit TSxCustomListView(TComponent *AOwner);

    TSxLVHeaderSortDisplayMode HeaderSortDisplayMode() const { return FHeaderSortDisplayMode; }
    void SetHeaderSortDisplayMode(TSxLVHeaderSortDisplayMode Value);
    int SortColumn() const { return FSortColumn; }
    void SetSortColumn(int Index);
    bool SortDescending() const { return FSortDescending; }
    void SetSortDescending(bool Value);
    bool FillLastColumn() const { return FFillLastColumn; }
    virtual void SetFillLastColumn(bool Value);
    void SetViewStyle(TViewStyle Value) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    // The last column takes the width the others leave (never less than 5 pixels).
    virtual void StretchLastColumn();
    // The window the column header is drawn in: none without a window or outside report style.
    HWND GetHeaderHandle();
    // The face of the header section under the mouse.
    static TColor HotHeaderColor();
    // The box the sort arrow is drawn in, for a header text rectangle starting at its left edge.
    static TRect SortArrowBox(const TRect &R);

    TSxLVOnItemContextMenuEvent OnItemContextMenu;
    TSxLVItemCheckChangingEvent OnItemCheckChanging;
    TSxLVItemCheckChangedEvent OnItemCheckChanged;

  protected:
    void Loaded() override;
    void WndProc(TMessage &Message) override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool IsCustomDrawn() const override;
    bool CustomDrawItem(TListItem *Item, TOwnerDrawState State) override;
    void DrawHeaderSection(TCanvas *Canvas, TListColumn *Column, TRect Rect, bool Pressed) override;
    bool ItemCheckChanging(TListItem *Item, bool Checked) override;
    void ItemCheckChanged(TListItem *Item) override;
    void ColumnResized() override;
    virtual bool DoItemCheckChanging(TListItem *Item, bool Checked);
    virtual void DoItemCheckChanged(TListItem *Item);
    virtual void DoItemContextMenu(TListItem *Item, TPoint &Pos, TPopupMenu *&Menu);
    // Client point; FromMouse tells a right click from the menu key.
    void ShowContextMenu(TPoint Pos, bool FromMouse);
    void ShowItemContextMenu(TPoint Pos);

  private:
    void InvalidateSection(int Index);
    void DrawSortArrow(TCanvas *Canvas, const TRect &Box) const;
    TSxLVHeaderSortDisplayMode FHeaderSortDisplayMode = hsdmRightOfText;
    int FSortColumn = -1;
    bool FSortDescending = false;
    bool FFillLastColumn = true;
    bool FMenuShown = false;
    bool FStretching = false;
};
