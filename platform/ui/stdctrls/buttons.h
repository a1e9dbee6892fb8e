// Push buttons, check boxes and radio buttons, plus the speed button and the bitmap button.
// Each is clicked by the mouse (press inside, release inside), by Space while focused, by its
// "&" accelerator, and (buttons) by Enter when default or Escape when cancel.
#pragma once

#include "platform/ui/stdctrls/std_common.h"

#include <memory>

class TBasicAction;
class TBitmap;
class TCustomAction;
namespace stdctrls {
class TActionLink;
}

class TButtonControl : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TButtonControl(TComponent *AOwner);
    ~TButtonControl() override;

    // The action this control shows and runs (nullptr: none).
    TBasicAction *Action() const;
    void SetAction(TBasicAction *Value);
    void Click() override;
    void WndProc(TMessage &Message) override;

  protected:
    virtual void ActionChanged(TCustomAction *Action);
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void KeyUp(unsigned short &Key, TShiftState Shift) override;
    // Pressed look while the mouse or Space holds the control down.
    bool FPressed = false;
    bool FMouseInside = false;
    std::unique_ptr<stdctrls::TActionLink> FActionLink;
};

class TButton : public TButtonControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TButton(TComponent *AOwner);

    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int Value) { FModalResult = Value; }
    void Click() override;
    void WndProc(TMessage &Message) override;

  protected:
    void Paint() override;
    virtual void PaintContent(TCanvas *C, TRect R);

  private:
    // Escape may press it when the window has no cancel button.
    bool ClosesItsWindow() const;
    // Enter presses the focused button, or the default one while no button has the focus.
    bool TakesEnter() const;

    bool FDefault = false;
    bool FCancel = false;
    int FModalResult = 0;
};

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

// A button with a picture beside its caption.
class TBitBtn : public TButton {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TBitBtn(TComponent *AOwner);
    ~TBitBtn() override;
    TBitmap *Glyph() const { return FGlyph.get(); }
    void SetGlyph(const TBitmap *Value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    TBitBtnKind Kind() const { return FKind; }
    void SetKind(TBitBtnKind Value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);

  protected:
    void PaintContent(TCanvas *C, TRect R) override;

  private:
    std::unique_ptr<TBitmap> FGlyph;
    TButtonLayout FLayout = blGlyphLeft;
    TBitBtnKind FKind = bkCustom;
    int FSpacing = 4;
};

class TCustomCheckBox : public TButtonControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TCustomCheckBox(TComponent *AOwner);

    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState Value);
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // Moves to the next state (unchecked, checked, grayed when allowed).
    virtual void Toggle();
    void Click() override;

  protected:
    void Paint() override;
    virtual unsigned MarkStyle() const { return DFCS_BUTTONCHECK; }
    void ActionChanged(TCustomAction *Action) override;
    TCheckBoxState FState = cbUnchecked;
    bool FAllowGrayed = false;
    TAlignment FAlignment = taRightJustify;
    bool FClicksDisabled = false;
};

class TCheckBox : public TCustomCheckBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TCustomCheckBox::TCustomCheckBox;
};

// Checking a radio button unchecks the other radio buttons of the same parent.
class TRadioButton : public TCustomCheckBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TRadioButton(TComponent *AOwner);
    void Toggle() override;
    void SetStateRadio(TCheckBoxState Value);
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool Value);
    void WndProc(TMessage &Message) override;

  protected:
    unsigned MarkStyle() const override { return DFCS_BUTTONRADIO; }
};

// A flat tool-bar style button without focus; with a GroupIndex it stays down until another of
// its group is pressed (AllowAllUp lets the last one come up again).
class TSpeedButton : public TGraphicControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSpeedButton(TComponent *AOwner);
    ~TSpeedButton() override;

    bool Down() const { return FDown; }
    void SetDown(bool Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value) { FGroupIndex = Value; }
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    TBitmap *Glyph() const { return FGlyph.get(); }
    void SetGlyph(const TBitmap *Value);
    void Click() override;
    void WndProc(TMessage &Message) override;

  protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  private:
    bool FDown = false;
    bool FPressed = false;
    bool FHot = false;
    bool FFlat = false;
    bool FAllowAllUp = false;
    int FGroupIndex = 0;
    std::unique_ptr<TBitmap> FGlyph;
};

extern const TEnumInfo ButtonLayoutInfo;
extern const TEnumInfo BitBtnKindInfo;
