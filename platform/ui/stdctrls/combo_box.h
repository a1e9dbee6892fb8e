// TComboBox: a drop-down list, either a fixed list (csDropDownList) or an edit with a list
// (csDropDown). The edit part is an ordinary TEdit child (EditControl) that a component may hook.
#pragma once

#include "platform/ui/stdctrls/list_box.h"

class TEdit;
class TComboDropList;
class TComboBoxStrings;

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TCustomComboBox : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TCustomComboBox(TComponent *AOwner);
    ~TCustomComboBox() override;

    TStrings *Items() const { return FItems.get(); }
    void SetItems(const TStrings *Value);
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    TComboBoxStyle Style() const { return FStyle; }
    void SetStyle(TComboBoxStyle Value);
    int DropDownCount() const { return FDropDownCount; }
    void SetDropDownCount(int Value) { FDropDownCount = std::max(1, Value); }
    bool Sorted() const { return FItems->Sorted(); }
    void SetSorted(bool Value) { FItems->SetSorted(Value); }
    int MaxLength() const;
    void SetMaxLength(int Value);
    bool DroppedDown() const;
    void SetDroppedDown(bool Value);
    AnsiString GetText() const override;
    void SetText(const AnsiString &Value) override;
    // The edit part (nullptr for a fixed list).
    TEdit *EditControl() const { return FEdit; }
    // The open list, while dropped down.
    TCustomListBox *DropList() const;
    // The owner-draw styles draw items (in the list and in the closed box) through DrawItem.
    bool IsOwnerDrawn() const { return FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable; }
    // Height of an item in the list; 0 (the default) follows the font.
    int ItemHeight() const;
    void SetItemHeight(int Value);
    // Width of the dropped list; 0 (the default) is the control's width.
    int DroppedWidth() const { return FDroppedWidth; }
    void SetDroppedWidth(int Value) { FDroppedWidth = std::max(0, Value); }
    // The canvas an owner-drawn item is being drawn on (the list's or the box's own).
    TCanvas *ItemCanvas() const { return FItemCanvas; }

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    // Draws an item of an owner-drawn combo box on ItemCanvas(); Index -1 is the empty box.
    TDrawItemEvent OnDrawItem;

    void WndProc(TMessage &Message) override;

  protected:
    friend class TComboDropList;
    friend class TComboBoxStrings;
    void Paint() override;
    void Resize() override;
    void Loaded() override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void KeyPress(char32_t &Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // The user picked an item (list click, arrow key): the text follows, OnChange and OnSelect fire.
    void Choose(int Index);
    // Closes the open list, choosing an item first unless Choice is -1.
    void CloseList(int Choice);
    void LayoutEdit();
    void HookEdit();
    TRect ButtonRect() const;
    // Draws one item on ItemCanvas() (brush and font already set for its state): OnDrawItem, or
    // the text on the brush colour.
    virtual void DrawItem(int Index, TRect Rect, TOwnerDrawState State);
    // The user's choice is made (fires OnSelect).
    virtual void Select();
    // The list opens (fires OnDropDown) and has closed (fires OnCloseUp).
    virtual void DropDown();
    virtual void CloseUp();
    // The open list closed with a choice (Ok) or without one; comes after the choice's OnChange
    // and before the close-up.
    virtual void SelEnd(bool) {}
    // An item that carries an object is about to leave the list (Delete, Clear, a new list).
    virtual void DeletingItem(TObject *) {}
    // Sets up a canvas for an item and draws it.
    void DrawItemOn(TCanvas *Canvas, int Index, TRect Rect, TOwnerDrawState State);

  private:
    std::unique_ptr<TStringList> FItems;
    TEdit *FEdit = nullptr;
    TComboDropList *FDrop = nullptr;
    std::unique_ptr<TComboDropList> FClosedDrop;
    TComboBoxStyle FStyle = csDropDown;
    int FItemIndex = -1;
    int FDropDownCount = 8;
    int FItemHeight = 0;
    int FDroppedWidth = 0;
    TCanvas *FItemCanvas = nullptr;
    AnsiString FText; // text of a fixed list
};

class TComboBox : public TCustomComboBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TCustomComboBox::TCustomComboBox;
};

extern const TEnumInfo ComboBoxStyleInfo;
