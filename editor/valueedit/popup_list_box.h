// TPopupListBox: the hidden list that drops down under an editing control and reports the picked
// item. It selects under the mouse without taking the focus, follows a drag (scrolling past its
// edges), and closes up on a release, on Enter (accepting) or on Escape. Only an in-place editor host
// hears of the selection and the close-up; without one they do nothing. The colour, pen and brush
// lists derive from it.
#pragma once

#include "editor/valueedit/ed_list_box.h"

class TEdValueHost;

class TPopupListBox : public TEdListBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TPopupListBox(TComponent *AOwner);

    TEdValueHost *Host = nullptr;
    // The selected item's text, or empty with no selection.
    AnsiString GetText() const override;
    // Selects the first item that begins with Value, then fits the height to the items.
    void SetText(const AnsiString &Value) override;
    // The height of the items, at least one row and at most seven.
    void AdjustHeight();
    // Item height from the font: its character height plus 1, at least 9.
    void FontItemHeight();
    // Accept: the host applies the picked value.
    virtual void CloseUp(bool Accept);
    // Filled once the window exists; the subclasses fill their lists here.
    virtual void FillItems() {}
    // A pick; the release of a press on the list is none of its own (the press and the drag picked).
    void Click() override;

  protected:
    // The selection changed by the user: the host hears of it, then OnClick.
    virtual void Picked();
    void CreateWnd() override;
    void WndProc(TMessage &Message) override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  private:
    bool FDragging = false; // the left button went down on the list
    void PickAt(int X, int Y);
};
