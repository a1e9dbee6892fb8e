// The suite's edit family as the program's windows use it: the framed edit, the memo, the spin
// edit for numbers and the colour edit. Each is the matching standard control plus the suite's
// published properties; the suite's own painting and pop-ups come with the rest of the suite.
#pragma once

#include "controls/sx_auto_drag.h"
#include "controls/sx_framed.h"
#include "controls/sx_framing.h"
#include "platform/ui/stdctrls/common_dialogs.h"
#include "platform/ui/stdctrls/mask_edit.h"
#include "platform/ui/stdctrls/std_common.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <algorithm>

enum TSxDropButtonState { dbsUp, dbsDown };

// Asked when the text does not fill the edit mask: a message given back replaces the standard error.
using TSxValidateErrorEvent = std::function<void(TObject *Sender, AnsiString &Message)>;

// The framed edit. It may right-align its text and show a drop-down button at its right side
// (Alt+Down or a click on it drops down what a descendant or OnDropDown offers). It stands on the
// masked edit, so a descendant may give it a mask; TSxEdit itself publishes none.
class TSxEdit : public TSxFramed<TCustomMaskEdit>, public TSxAutoDrag {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxEdit(TComponent *AOwner);

    // taLeftJustify or taRightJustify.
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool DropButtonVisible() const { return FDropButtonVisible; }
    void SetDropButtonVisible(bool Value);
    TSxDropButtonState DropButtonState() const { return FDropButtonState; }
    void SetDropButtonState(TSxDropButtonState Value);
    bool FlatButtons() const { return FFlatButtons; }
    void SetFlatButtons(bool Value);
    TColor FlatButtonColor() const { return FFlatButtonColor; }
    void SetFlatButtonColor(TColor Value);
    bool DroppedDown() const { return FDroppedDown; }
    // Drops down (only with the button shown): the button stays pressed meanwhile.
    void DropDown();
    // The button's rectangle in client coordinates (empty while hidden).
    TRect DropButtonRect() const;

    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    // Not published: only code that gives the edit a mask can meet the error.
    TSxValidateErrorEvent OnValidateError;

  protected:
    // A message from OnValidateError beeps and raises it; an empty one leaves the mask's own error.
    void ValidateError() override;
    void Paint() override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Resize() override;
    // A dmAutomatic edit's press drags it rather than placing the caret.
    void WndProc(TMessage &Message) override;
    // What the drop-down shows; the default fires OnDropDown.
    virtual void DoDropDown();
    virtual void PaintDropButton(TCanvas *Canvas, const TRect &Rect);

  private:
    TSxDropButtonState FDropButtonState = dbsUp;
    bool FDropButtonVisible = false;
    bool FDroppedDown = false;
    bool FFlatButtons = false;
    TColor FFlatButtonColor = clBtnFace;
};

using TLineColChangeEvent = std::function<void(TObject *Sender, int Line, int Column)>;
using TClipboardChangeEvent = std::function<void(TObject *Sender, bool HasSelection, bool HasText)>;

// The memo and rich edit of the suite: the framing block, the caret's line and column (1-based)
// with a notice whenever they may have moved, a notice of what cut, copy and paste could do, and
// the wheel scrolling one line a notch (the system's lines with Ctrl).
template <class Base> class TSxMultiLineEdit : public TSxFramed<Base> {
  public:
    explicit TSxMultiLineEdit(TComponent *AOwner) : TSxFramed<Base>(AOwner) {
        this->FControlStyle.Exclude(csSetCaption);
    }
    int CaretLine() const { return this->CaretPos().y + 1; }
    void SetCaretLine(int Line) {
        this->SetCaretPos({0, std::max(0, Line - 1)});
        if (this->CaretPos().y == Line - 1) {
            for (int n = Line - this->TopRow() - 1; n > 0; --n)
                this->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
            LineColChanged();
        }
    }
    int CaretColumn() const { return this->CaretPos().x + 1; }
    void SetCaretColumn(int Column) {
        const TPoint p = this->CaretPos();
        const int length = p.y < this->Lines()->Count() ? int(this->Lines()->Strings(p.y).size()) : 0;
        if (Column < 1 || Column > length + 1)
            return;
        this->SetCaretPos({Column - 1, p.y});
        LineColChanged();
    }
    TLineColChangeEvent OnLineColChange;
    TClipboardChangeEvent OnClipboardChange;

  protected:
    void LineColChanged() {
        if (OnLineColChange)
            OnLineColChange(this, CaretLine(), CaretColumn());
        ClipboardChanged();
    }
    void ClipboardChanged() {
        if (OnClipboardChange)
            OnClipboardChange(this, this->SelLength() > 0, ::ClipboardHasText());
    }
    void Change() override {
        TSxFramed<Base>::Change();
        LineColChanged();
    }
    void Click() override {
        TSxFramed<Base>::Click();
        LineColChanged();
    }
    void KeyDown(unsigned short &Key, TShiftState Shift) override {
        TSxFramed<Base>::KeyDown(Key, Shift);
        LineColChanged();
    }
    void KeyUp(unsigned short &Key, TShiftState Shift) override {
        TSxFramed<Base>::KeyUp(Key, Shift);
        LineColChanged();
    }
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override {
        TSxFramed<Base>::MouseUp(Button, Shift, X, Y);
        ClipboardChanged();
    }
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override {
        (void)MousePos;
        const int lines = Shift.Contains(ssCtrl) ? 3 : 1; // the system's wheel lines with Ctrl
        for (int i = 0; i < lines; ++i)
            this->Perform(WM_VSCROLL, WheelDelta < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
        return true;
    }
};

class TSxMemo : public TSxMultiLineEdit<TMemo> {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxMemo(TComponent *AOwner);
};

// The framed rich edit; the program shows its upload log in one.
class TSxRichEdit : public TSxMultiLineEdit<TRichEdit> {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxRichEdit(TComponent *AOwner);
};

enum TSpinButtonState { sbNotDown, sbUp, sbDown };

class TSxControlButton;

enum TSpinDirection { sdUpDown, sdLeftRight };
extern const TEnumInfo SpinDirectionInfo;

// Two auto-repeating buttons, stacked (orVertical) or side by side (orHorizontal, the down-or-left
// button first), with up/down or left/right arrows.
class TSxSpinButtons : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxSpinButtons(TComponent *AOwner);
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    TSxControlButton *UpButton() const { return FUp; }
    TSxControlButton *DownButton() const { return FDown; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    void SetEnabled(bool Value) override;
    // The colour goes to both buttons too.
    void SetColor(TColor Value) override;
    TOrientation Orientation() const { return FOrientation; }
    // Side by side the buttons take twice the width, stacked half of it.
    void SetOrientation(TOrientation Value);
    TSpinDirection Direction() const { return FDirection; }
    // Both glyphs go back to the built-in arrows of the new direction.
    void SetDirection(TSpinDirection Value);
    // A picture of the button's own; an empty one brings the built-in arrow back.
    TBitmap *GlyphUpRight() const;
    void SetGlyphUpRight(const TBitmap *Value) { SetGlyph(FUp, FCustomUp, Value); }
    TBitmap *GlyphDownLeft() const;
    void SetGlyphDownLeft(const TBitmap *Value) { SetGlyph(FDown, FCustomDown, Value); }
    int NumGlyphsUpRight() const;
    void SetNumGlyphsUpRight(int Value);
    int NumGlyphsDownLeft() const;
    void SetNumGlyphsDownLeft(int Value);
    bool CustomGlyphUpRight() const { return FCustomUp; }
    bool CustomGlyphDownLeft() const { return FCustomDown; }
    // The buttons' face colour (flat buttons fill with it).
    void SetButtonColor(TColor Value);
    // A press on a button first gives this control the focus (when it takes the focus by Tab).
    TWinControl *FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl *Value);

    TNotifyEvent OnUpRightClick;
    TNotifyEvent OnDownLeftClick;

  private:
    void AdjustButtons(int AWidth, int AHeight);
    void SetGlyph(TSxControlButton *Button, bool &Custom, const TBitmap *Value);
    // The built-in arrows of the direction, for the buttons without a picture of their own.
    void ApplyArrows();
    TSxControlButton *FUp;
    TSxControlButton *FDown;
    bool FCustomUp = false, FCustomDown = false;
    bool FFlat = false;
    TWinControl *FFocusControl = nullptr;

  protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void ButtonMouseDown(TMouseButton Button);
    // The up-or-right button fires OnUpRightClick, the other OnDownLeftClick.
    void ButtonClick(TSxControlButton *Button);
    // A glyph's picture changed (also when a form loads it): empty brings the built-in arrow back.
    void GlyphChanged(TSxControlButton *Button);
    // With the focus, Up and Down click the buttons.
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void WndProc(TMessage &Message) override;
    TOrientation FOrientation = orVertical;
    TSpinDirection FDirection = sdUpDown;
};
using TSxSpinChangingEvent = std::function<void(TObject *Sender, bool &AllowChange)>;
using TSxSpinButtonClickEvent = std::function<void(TObject *Sender, TSpinButtonState Button)>;

// A number edit: the text is the state, Value reads it (text that is no number reads as Min) and
// writes it clamped and formatted. Up and Down step by Increment, Page Up and Page Down by
// PageSize; typing is refused unless AllowKeyEdit.
class TSxSpinEdit : public TSxEdit {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxSpinEdit(TComponent *AOwner);

    double Value() const;
    void SetValue(double Value);
    int IntValue() const;
    void SetIntValue(int Value) { SetValue(Value); }
    double Min() const { return FMin; }
    void SetMin(double Value);
    double Max() const { return FMax; }
    void SetMax(double Value);
    double Increment() const { return FIncrement; }
    void SetIncrement(double Value) { FIncrement = Value; }
    double PageSize() const { return FPageSize; }
    void SetPageSize(double Value) { FPageSize = Value; }
    int Decimals() const { return FDecimals; }
    void SetDecimals(int Value);
    bool IntegersOnly() const { return FIntegersOnly; }
    void SetIntegersOnly(bool Value);
    bool CheckRange() const { return FCheckRange; }
    void SetCheckRange(bool Value);
    bool AllowBlank() const { return FAllowBlank; }
    void SetAllowBlank(bool Value) { FAllowBlank = Value; }
    double BlankValue() const { return FBlankValue; }
    void SetBlankValue(double Value) { FBlankValue = Value; }
    bool AllowKeyEdit() const { return FAllowKeyEdit; }
    void SetAllowKeyEdit(bool Value) { FAllowKeyEdit = Value; }
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Value);
    TOrientation Orientation() const { return FButtons->Orientation(); }
    void SetOrientation(TOrientation Value);
    TSpinDirection Direction() const { return FButtons->Direction(); }
    void SetDirection(TSpinDirection Value) { FButtons->SetDirection(Value); }

    // Steps by Amount up or down unless read-only or OnChanging refuses.
    void UpClick(double Amount);
    void DownClick(double Amount);
    double ClampValue(double Value) const;
    // Whether a typed character may reach the text, as the caret, the selection and the text stand.
    bool IsValidChar(char32_t Key) const;
    TSxSpinButtons *Buttons() const { return FButtons; }
    TBitmap *ButtonUpGlyph() const { return FButtons->GlyphUpRight(); }
    void SetButtonUpGlyph(const TBitmap *Value) { FButtons->SetGlyphUpRight(Value); }
    TBitmap *ButtonDownGlyph() const { return FButtons->GlyphDownLeft(); }
    void SetButtonDownGlyph(const TBitmap *Value) { FButtons->SetGlyphDownLeft(Value); }
    int ButtonUpNumGlyphs() const { return FButtons->NumGlyphsUpRight(); }
    void SetButtonUpNumGlyphs(int Value) { FButtons->SetNumGlyphsUpRight(Value); }
    int ButtonDownNumGlyphs() const { return FButtons->NumGlyphsDownLeft(); }
    void SetButtonDownNumGlyphs(int Value) { FButtons->SetNumGlyphsDownLeft(Value); }
    // Flat buttons, in FlatButtonColor while the edit is hot or focused and in its colour otherwise.
    void SetFlatButtons(bool Value);
    void SetFlatButtonColor(TColor Value);
    // The height at least the font's line height; then the buttons are placed again.
    void FitHeightToFont();
    // A height below the font's line height is raised to it.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    TSxSpinChangingEvent OnChanging;
    TSxSpinButtonClickEvent OnButtonClick;

  protected:
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void KeyPress(char32_t &Key) override;
    void DoExit() override;
    void DoEnter() override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void WndProc(TMessage &Message) override;
    void Resize() override;
    void Loaded() override;
    void SetHotState(bool MouseOver, bool Value) override;

  private:
    void Step(double Amount, TSpinButtonState Button);
    void ColourButtons();
    void PlaceButtons();
    TSxSpinButtons *FButtons = nullptr;
    double FMin = 0, FMax = 100, FIncrement = 1, FPageSize = 10, FBlankValue = 0;
    int FDecimals = 0;
    int FButtonWidth = 17;
    bool FIntegersOnly = true;
    bool FCheckRange = false;
    bool FAllowBlank = false;
    bool FAllowKeyEdit = false;
};

class TSxColorPicker;
class TSxCustomColors;

// A colour chooser: the selected colour as a swatch over the whole edit (no text, no typing; no
// colour is a hatch that darkens while focused). A click anywhere or Alt+Down drops down the colour
// picker; other keys and the right button do nothing.
class TSxColorEdit : public TSxEdit {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxColorEdit(TComponent *AOwner);

    TColor SelectedColor() const { return FSelectedColor; }
    // Stores, shows and fires OnChange when the colour differs.
    void SetSelectedColor(TColor Value);
    TColor CustomColor() const { return FCustomColor; }
    void SetCustomColor(TColor Value) { FCustomColor = Value; }
    TColor DefaultColor() const { return FDefaultColor; }
    void SetDefaultColor(TColor Value) { FDefaultColor = Value; }
    bool ShowNoColor() const { return FShowNoColor; }
    void SetShowNoColor(bool Value) { FShowNoColor = Value; }
    bool ShowCustomColor() const { return FShowCustomColor; }
    void SetShowCustomColor(bool Value) { FShowCustomColor = Value; }
    bool ShowDefaultColor() const { return FShowDefaultColor; }
    void SetShowDefaultColor(bool Value) { FShowDefaultColor = Value; }
    bool ShowSystemColors() const { return FShowSystemColors; }
    void SetShowSystemColors(bool Value) { FShowSystemColors = Value; }
    bool ShowColorHints() const { return FShowColorHints; }
    void SetShowColorHints(bool Value) { FShowColorHints = Value; }
    // Shared with the picker and its colour dialog, which may change them.
    TSxCustomColors *CustomColors() const { return FCustomColors; }
    void SetCustomColors(TSxCustomColors *Value);
    TColorDialogOptions ColorDlgOptions() const { return FColorDlgOptions; }
    void SetColorDlgOptions(TColorDialogOptions Value) { FColorDlgOptions = Value; }
    const AnsiString &NoColorCaption() const { return FNoColorCaption; }
    void SetNoColorCaption(const AnsiString &Value) { FNoColorCaption = Value; }
    const AnsiString &CustomColorCaption() const { return FCustomColorCaption; }
    void SetCustomColorCaption(const AnsiString &Value) { FCustomColorCaption = Value; }
    const AnsiString &DefaultColorCaption() const { return FDefaultColorCaption; }
    void SetDefaultColorCaption(const AnsiString &Value) { FDefaultColorCaption = Value; }
    void WndProc(TMessage &Message) override;
    // The picker while it is dropped down, for scripts.
    TSxColorPicker *Picker() const { return FPicker; }
    // The swatch: the client rectangle less the drop button, 2 pixels in.
    TRect SwatchRect() const;

  protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // Drops down the colour picker; a colour chosen there becomes the selected one.
    void DoDropDown() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

  private:
    TColor FSelectedColor = clNone;
    TColor FCustomColor = 0xFFFFFF;
    TColor FDefaultColor = clHighlight;
    bool FShowNoColor = false, FShowCustomColor = false, FShowDefaultColor = false, FShowSystemColors = false;
    bool FShowColorHints = true;
    AnsiString FNoColorCaption, FCustomColorCaption, FDefaultColorCaption;
    TSxColorPicker *FPicker = nullptr;
    TSxCustomColors *FCustomColors = nullptr;
    TColorDialogOptions FColorDlgOptions{cdFullOpen};
};
