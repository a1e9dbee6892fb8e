// TComboBox: a drop-down list, either a fixed list (csDropDownList) or an edit with a list
// (csDropDown). The edit part is an ordinary TEdit child (EditControl) that a component may hook.
#pragma once

#include "platform/ui/stdctrls/list_box.h"

class TEdit;
class TComboDropList;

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

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

    void WndProc(TMessage &Message) override;

  protected:
    friend class TComboDropList;
    void Paint() override;
    void Resize() override;
    void Loaded() override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void KeyPress(char32_t &Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // The user picked an item (list click, arrow key): the text follows, OnChange and OnSelect fire.
    void Choose(int Index);
    void LayoutEdit();
    void HookEdit();
    TRect ButtonRect() const;

  private:
    std::unique_ptr<TStringList> FItems;
    TEdit *FEdit = nullptr;
    TComboDropList *FDrop = nullptr;
    std::unique_ptr<TComboDropList> FClosedDrop;
    TComboBoxStyle FStyle = csDropDown;
    int FItemIndex = -1;
    int FDropDownCount = 8;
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
