// The framed list box: the framing block, typing to find an item (letters within 1500 ms add up),
// Enter as Tab, and a horizontal extent taken from the widest item so long lines scroll sideways.
#pragma once

#include "controls/sx_framed.h"
#include "controls/sx_incremental_search.h"
#include "platform/ui/stdctrls/hint_window.h"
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
    const THintWindow *ItemHint() const { return FHint && FHint->Showing() ? FHint.get() : nullptr; }

    TNotifyEvent OnMatch;

  protected:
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
    bool FIncrementalSearch = true, FBeepOnInvalidKey = true, FTabOnEnter = false, FHorzScrollBar = false;
    int FHorzExtent = 0;
    void UpdateItemHint(TPoint Pos);
    void HideItemHint();
    bool FShowItemHints = true;
    std::unique_ptr<THintWindow> FHint;
    int FHintItem = -1;
};
