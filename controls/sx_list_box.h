// The framed list box: the framing block, typing to find an item (letters within 1500 ms add up),
// Enter as Tab, a horizontal extent taken from the widest item so long lines scroll sideways, and
// group headers: items that start with GroupPrefix, shown without it in GroupFont on a gradient.
#pragma once

#include "controls/sx_framed.h"
#include "controls/sx_incremental_search.h"
#include "controls/sx_item_tip.h"
#include "platform/graphics/graphics_objects.h"
#include "platform/ui/stdctrls/list_box.h"

#include <memory>

class TSxListBox : public TSxFramed<TListBox> {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    static constexpr int MaxHorzExtent = 65535;
    explicit TSxListBox(TComponent *AOwner);

    bool IncrementalSearch() const { return FIncrementalSearch; }
    void SetIncrementalSearch(bool Value) { FIncrementalSearch = Value; }
    bool BeepOnInvalidKey() const { return FBeepOnInvalidKey; }
    void SetBeepOnInvalidKey(bool Value) { FBeepOnInvalidKey = Value; }
    bool TabOnEnter() const { return FTabOnEnter; }
    void SetTabOnEnter(bool Value) { FTabOnEnter = Value; }
    // The width the items may take, 0 to 65535 (larger values are cut to 65535).
    int HorzExtent() const { return FHorzExtent; }
    void SetHorzExtent(int Value);
    bool HorzScrollBar() const { return FHorzScrollBar; }
    void SetHorzScrollBar(bool Value);
    // HorzExtent := the widest item text followed by one "x".
    void RecalcHorzExtent();
    int FindItemPrefix(const AnsiString &Text) const;
    // The current item's text when there is a selection, else empty.
    AnsiString GetSelectedItem() const;
    const AnsiString &SearchText() const { return FSearch.Text(); }

    // An item wider than the list shows whole in a hint beside the pointer.
    bool ShowItemHints() const { return FShowItemHints; }
    void SetShowItemHints(bool Value);
    // The item hint while it shows, else nullptr.
    const THintWindow *ItemHint() const { return FTip.Window(); }

    // Group headers (owner-drawn while ShowGroups is on).
    bool ShowGroups() const { return FShowGroups; }
    void SetShowGroups(bool Value);
    const AnsiString &GroupPrefix() const { return FGroupPrefix; }
    void SetGroupPrefix(const AnsiString &Value);
    TColor GroupColor() const { return FGroupColor; }
    void SetGroupColor(TColor Value);
    TFont *GroupFont() const { return FGroupFont.get(); }
    void SetGroupFont(const TFont *Value);
    bool UseGradients() const { return FUseGradients; }
    void SetUseGradients(bool Value);
    // Ordinary items are drawn this far in from the left edge (group headers are not).
    int OwnerDrawIndent() const { return FOwnerDrawIndent; }
    void SetOwnerDrawIndent(int Value);
    // The item lies in the list and begins with GroupPrefix (case counts).
    bool IsGroupItem(int Index) const;
    // The nearest group item at or above Index, -1 when none.
    int FindGroupAbove(int Index) const;
    bool HasGroupAbove(int Index) const { return FindGroupAbove(Index) != -1; }
    // ItemHeight := the line height of the font.
    void FitItemHeightToFont();

    TNotifyEvent OnMatch;
    // Published for forms; the program decides when items count as deleted.
    // After items have left the list (once for a whole update).
    TNotifyEvent OnDeleteItems;

  protected:
    virtual int GetItemIndent() const { return FOwnerDrawIndent; }
    virtual void GroupFontChanged() {}
    // OnDrawItem when assigned, else PaintItemText.
    virtual void FireDrawItem(int Index, TRect Rect, TOwnerDrawState State);
    virtual void PaintGroupHeader(int Index, TRect Rect, TOwnerDrawState State);
    // The item's text, one line, vertically centred, 2 pixels in.
    virtual void PaintItemText(int Index, TRect Rect);
    void PaintRow(int Index, TRect Rect, TOwnerDrawState State) override;
    void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
    void Resize() override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    // The list scrolls three lines a notch itself; the wheel events do not fire.
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void WndProc(TMessage &Message) override;
    void CreateWnd() override;
    void Loaded() override;
    void ItemsChanged() override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void KeyPress(char32_t &Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  private:
    bool MatchPrefix(const AnsiString &Text);
    TSxIncrementalSearch FSearch;
    int FKnownCount = 0;
    bool FIncrementalSearch = true, FBeepOnInvalidKey = true, FTabOnEnter = false, FHorzScrollBar = false;
    int FHorzExtent = 0;
    void UpdateItemHint(TPoint Pos);
    void HideItemHint();
    bool FShowItemHints = true;
    TSxItemTip FTip;
    bool FShowGroups = false, FUseGradients = true;
    AnsiString FGroupPrefix = "//";
    TColor FGroupColor = clInactiveCaptionText;
    std::unique_ptr<TFont> FGroupFont;
    int FOwnerDrawIndent = 0;
};
