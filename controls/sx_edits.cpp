#include "controls/sx_edits.h"

#include "controls/sx_color_picker.h"
#include "controls/sx_label.h"
#include "controls/sx_popup.h"
#include "controls/sx_toolbar.h"
#include "platform/core/sysutils.h"
#include "platform/ui/forms.h"
#include "platform/ui/messages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const TEnumInfo FrameStyleInfo("TFrameStyle",
                               {"fsNone", "fsFlat", "fsGroove", "fsBump", "fsLowered", "fsButtonDown", "fsRaised",
                                "fsButtonUp", "fsStatus", "fsPopup", "fsFlatBold", "fsFlatRounded"});
const TEnumInfo SideInfo("TSide", {"sdLeft", "sdTop", "sdRight", "sdBottom"});
const TEnumInfo FramingPreferenceInfo("TFramingPreference", {"fpCustomFraming", "fpXPThemes"});
const TEnumInfo OrientationInfo("TOrientation", {"orHorizontal", "orVertical"});

// --- TSxEdit ----------------------------------------------------------------------------------------

const TMetaClass TSxEdit::StaticClass("TSxEdit", &TCustomMaskEdit::StaticClass, &TSxEdit::Publish,
                                       &ComponentFactory<TSxEdit>);

void TSxEdit::Publish(TPropertyTable &Table) {
    // The plain edit's properties; the mask edit in between publishes nothing.
    TEdit::Publish(Table);
    TPublisher<TSxEdit> p(Table);
    sxcontrols::PublishFraming(p);
    p.Enumeration("Alignment", AlignmentInfo, &TSxEdit::Alignment, &TSxEdit::SetAlignment).Default(taLeftJustify);
    p.Enumeration("DragKind", DragKindInfo, &TSxEdit::DragKind, &TSxEdit::SetDragKind).Default(dkDrag);
    p.Event("OnStartDock", &TSxEdit::OnStartDock);
    p.Event("OnEndDock", &TSxEdit::OnEndDock);
    sxcontrols::PublishAutoDrag(p);
    p.Event("OnMouseEnter", &TSxEdit::OnMouseEnter);
    p.Event("OnMouseLeave", &TSxEdit::OnMouseLeave);
}

TSxEdit::TSxEdit(TComponent *AOwner) : TSxFramed<TCustomMaskEdit>(AOwner), TSxAutoDrag(this, false) {}

void TSxEdit::WndProc(TMessage &Message) {
    if (!AutoDragMessage(Message))
        TSxFramed<TCustomMaskEdit>::WndProc(Message);
}

void TSxEdit::ValidateError() {
    if (OnValidateError) {
        AnsiString message;
        OnValidateError(this, message);
        if (!message.empty()) {
            MessageBeep(0);
            throw EDBEditError(message);
        }
    }
    TSxFramed<TCustomMaskEdit>::ValidateError();
}

void TSxEdit::SetAlignment(TAlignment Value) {
    // A single-line edit aligns left or right only.
    if (Value == taCenter)
        Value = taLeftJustify;
    if (FAlignment == Value)
        return;
    FAlignment = Value;
    Invalidate();
}

TRect TSxEdit::DropButtonRect() const {
    if (!FDropButtonVisible)
        return {};
    return {ClientWidth() - GetSystemMetrics(SM_CXVSCROLL), 0, ClientWidth(), ClientHeight()};
}

void TSxEdit::SetDropButtonVisible(bool Value) {
    if (FDropButtonVisible == Value)
        return;
    FDropButtonVisible = Value;
    // The text keeps clear of the button.
    SetTextMargins(0, Value ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    Invalidate();
}

void TSxEdit::SetDropButtonState(TSxDropButtonState Value) {
    if (!FDropButtonVisible || FDropButtonState == Value)
        return;
    FDropButtonState = Value;
    Invalidate();
}

void TSxEdit::SetFlatButtons(bool Value) {
    if (FFlatButtons == Value)
        return;
    FFlatButtons = Value;
    Invalidate();
}

void TSxEdit::SetFlatButtonColor(TColor Value) {
    if (FFlatButtonColor == Value)
        return;
    FFlatButtonColor = Value;
    Invalidate();
}

void TSxEdit::Resize() {
    TSxFramed<TCustomMaskEdit>::Resize();
    if (FDropButtonVisible)
        Invalidate();
}

void TSxEdit::DoDropDown() {
    if (OnDropDown)
        OnDropDown(this);
}

void TSxEdit::DropDown() {
    if (!FDropButtonVisible || FDroppedDown)
        return;
    TControlGuard alive(this);
    FDroppedDown = true;
    SetDropButtonState(dbsDown);
    if (HandleAllocated())
        UpdateWindow(Handle());
    DoDropDown();
    if (!alive)
        return;
    if (OnCloseUp)
        OnCloseUp(this);
    if (!alive)
        return;
    FDroppedDown = false;
    SetDropButtonState(dbsUp);
}

void TSxEdit::KeyDown(unsigned short &Key, TShiftState Shift) {
    TSxFramed<TCustomMaskEdit>::KeyDown(Key, Shift);
    if (Key == VK_DOWN && Shift == TShiftState{ssAlt} && FDropButtonVisible) {
        Key = 0;
        DropDown();
    }
}

void TSxEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FDropButtonVisible && PtInRect(DropButtonRect(), {X, Y})) {
        // The button belongs to the edit but is no place for the caret or a context menu.
        if (Button != mbLeft)
            return;
        if (CanFocus() && !Focused())
            SetFocus();
        DropDown();
        return;
    }
    TSxFramed<TCustomMaskEdit>::MouseDown(Button, Shift, X, Y);
}

void TSxEdit::Paint() {
    TSxFramed<TCustomMaskEdit>::Paint();
    if (FDropButtonVisible) {
        // The text was clipped to its own rectangle, which leaves the button out.
        Canvas()->SelectClipRgn(nullptr);
        PaintDropButton(Canvas(), DropButtonRect());
    }
}

void TSxEdit::PaintDropButton(TCanvas *C, const TRect &Rect) {
    const bool pressed = FDropButtonState == dbsDown;
    const bool hot = Focused() || MouseOverFlag();
    TRect r = Rect;
    if (!FFlatButtons) {
        C->Brush()->SetColor(clBtnFace);
        unsigned state = DFCS_SCROLLCOMBOBOX;
        if (pressed)
            state |= DFCS_PUSHED | DFCS_FLAT;
        if (!Enabled())
            state |= DFCS_INACTIVE;
        DrawFrameControl(C, r, DFC_SCROLL, state);
        return;
    }
    PaintFlatDropButton(C, r, Focused() ? Framing().FocusColor : NormalColor(), FFlatButtonColor, hot, pressed,
                        Enabled());
}

// --- TSxMemo ----------------------------------------------------------------------------------------

const TMetaClass TSxMemo::StaticClass("TSxMemo", &TMemo::StaticClass, &TSxMemo::Publish, &ComponentFactory<TSxMemo>);
const TMetaClass TSxRichEdit::StaticClass("TSxRichEdit", &TRichEdit::StaticClass, &TSxRichEdit::Publish,
                                          &ComponentFactory<TSxRichEdit>);

namespace sxcontrols {
namespace {
template <class T> void PublishMultiLine(TPublisher<T> &p) {
    PublishFraming(p);
    p.Event("OnMouseEnter", &T::OnMouseEnter);
    p.Event("OnMouseLeave", &T::OnMouseLeave);
    p.Event("OnLineColChange", &T::OnLineColChange);
    p.Event("OnClipboardChange", &T::OnClipboardChange);
}
} // namespace
} // namespace sxcontrols

void TSxMemo::Publish(TPropertyTable &Table) {
    TPublisher<TSxMemo> p(Table);
    sxcontrols::PublishMultiLine(p);
}

TSxMemo::TSxMemo(TComponent *AOwner) : TSxMultiLineEdit<TMemo>(AOwner) {}

void TSxRichEdit::Publish(TPropertyTable &Table) {
    TPublisher<TSxRichEdit> p(Table);
    sxcontrols::PublishMultiLine(p);
}

TSxRichEdit::TSxRichEdit(TComponent *AOwner) : TSxMultiLineEdit<TRichEdit>(AOwner) {}

// --- TSxSpinButtons --------------------------------------------------------------------------------

const TMetaClass TSxSpinButtons::StaticClass("TSxSpinButtons", &TCustomControl::StaticClass,
                                             &TSxSpinButtons::Publish, &ComponentFactory<TSxSpinButtons>);

void TSxSpinButtons::Publish(TPropertyTable &Table) {
    TPublisher<TSxSpinButtons> p(Table);
    using T = TSxSpinButtons;
    // A colour taken from the parent is the parent's to store.
    p.Integer("Color", &T::Color, &T::SetColor)
        .Default(clBtnFace)
        .Idents(ColorIdentMap())
        .Stored([](T *Self) { return !Self->ParentColor(); });
    p.Boolean("ParentColor", &T::ParentColor, &T::SetParentColor).Default(true);
    p.Enumeration("Direction", SpinDirectionInfo, &T::Direction, &T::SetDirection).Default(sdUpDown);
    p.Boolean("Flat", &T::Flat, &T::SetFlat).Default(false);
    p.Object("FocusControl", &T::FocusControl, &T::SetFocusControl);
    p.Object("GlyphUpRight", &T::GlyphUpRight, &T::SetGlyphUpRight).Stored(&T::CustomGlyphUpRight);
    p.Object("GlyphDownLeft", &T::GlyphDownLeft, &T::SetGlyphDownLeft).Stored(&T::CustomGlyphDownLeft);
    p.Integer("NumGlyphsUpRight", &T::NumGlyphsUpRight, &T::SetNumGlyphsUpRight).Default(2);
    p.Integer("NumGlyphsDownLeft", &T::NumGlyphsDownLeft, &T::SetNumGlyphsDownLeft).Default(2);
    p.Enumeration("Orientation", OrientationInfo, &T::Orientation, &T::SetOrientation).Default(orVertical);
    p.Boolean("TabStop", &T::TabStop, &T::SetTabStop).Default(false);
    p.Event("OnUpRightClick", &T::OnUpRightClick);
    p.Event("OnDownLeftClick", &T::OnDownLeftClick);
}

TSxSpinButtons::TSxSpinButtons(TComponent *AOwner) : TCustomControl(AOwner) {
    FControlStyle.Exclude(csAcceptsControls);
    FControlStyle.Exclude(csSetCaption);
    FColor = clBtnFace;
    FUp = new TSxControlButton(this);
    FDown = new TSxControlButton(this);
    for (TSxControlButton *b : {FUp, FDown}) {
        b->SetParent(this);
        b->SetRepeatClicks(true);
        b->SetNumGlyphs(2);
        b->OnMouseDown = [this](TObject *, TMouseButton Button, TShiftState, int, int) { ButtonMouseDown(Button); };
        b->OnClick = [this, b](TObject *) { ButtonClick(b); };
        // The button's own handling of a new picture first, then the arrow rule.
        b->Glyph()->OnChange = [this, b](TObject *) {
            b->GlyphChanged();
            GlyphChanged(b);
        };
    }
    FUp->SetStyle(cbsUp);
    FDown->SetStyle(cbsDown);
    SetParentColor(true);
    SetBounds(0, 0, 16, 25);
}

void TSxSpinButtons::ButtonClick(TSxControlButton *Button) {
    const TNotifyEvent &event = Button == FUp ? OnUpRightClick : OnDownLeftClick;
    if (event)
        event(this);
}

void TSxSpinButtons::GlyphChanged(TSxControlButton *Button) {
    (Button == FUp ? FCustomUp : FCustomDown) = !Button->Glyph()->Empty();
    ApplyArrows();
    Button->Invalidate();
}

void TSxSpinButtons::KeyDown(unsigned short &Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_UP || Key == VK_DOWN) {
        ButtonClick(Key == VK_UP ? FUp : FDown);
        Key = 0;
    }
}

void TSxSpinButtons::WndProc(TMessage &Message) {
    if (Message.Msg == WM_GETDLGCODE) {
        Message.Result = DLGC_WANTARROWS;
        return;
    }
    TCustomControl::WndProc(Message);
}

void TSxSpinButtons::SetColor(TColor Value) {
    TCustomControl::SetColor(Value);
    SetButtonColor(Value);
}

const TEnumInfo SpinDirectionInfo("TSpinDirection", {"sdUpDown", "sdLeftRight"});

void TSxSpinButtons::AdjustButtons(int AWidth, int AHeight) {
    // The last row stays free, under both buttons.
    if (FOrientation == orVertical) {
        FUp->SetBounds(0, 0, AWidth, AHeight / 2);
        FDown->SetBounds(0, AHeight / 2, AWidth, AHeight - AHeight / 2 - 1);
    } else {
        FDown->SetBounds(0, 0, AWidth / 2, AHeight - 1);
        FUp->SetBounds(AWidth / 2, 0, AWidth - AWidth / 2, AHeight - 1);
    }
}

void TSxSpinButtons::SetOrientation(TOrientation Value) {
    if (FOrientation == Value)
        return;
    FOrientation = Value;
    if (ComponentState().Contains(csLoading)) {
        AdjustButtons(Width(), Height());
        return;
    }
    SetBounds(Left(), Top(), Value == orVertical ? Width() / 2 : Width() * 2, Height());
    Invalidate();
}

void TSxSpinButtons::SetDirection(TSpinDirection Value) {
    if (FDirection == Value)
        return;
    FDirection = Value;
    const TBitmap none;
    FUp->SetGlyph(&none);
    FDown->SetGlyph(&none);
    FCustomUp = FCustomDown = false;
    ApplyArrows();
    Invalidate();
}

void TSxSpinButtons::ApplyArrows() {
    FUp->SetStyle(FCustomUp ? cbsNone : FDirection == sdUpDown ? cbsUp : cbsRight);
    FDown->SetStyle(FCustomDown ? cbsNone : FDirection == sdUpDown ? cbsDown : cbsLeft);
}

void TSxSpinButtons::SetGlyph(TSxControlButton *Button, bool &Custom, const TBitmap *Value) {
    const TBitmap none;
    Button->SetGlyph(Value ? Value : &none);
    // The picture's change notice has set the flag and the style already; an unchanged empty one has not.
    Custom = !Button->Glyph()->Empty();
    ApplyArrows();
}

TBitmap *TSxSpinButtons::GlyphUpRight() const { return FUp->Glyph(); }
TBitmap *TSxSpinButtons::GlyphDownLeft() const { return FDown->Glyph(); }
int TSxSpinButtons::NumGlyphsUpRight() const { return FUp->NumGlyphs(); }
void TSxSpinButtons::SetNumGlyphsUpRight(int Value) { FUp->SetNumGlyphs(Value); }
int TSxSpinButtons::NumGlyphsDownLeft() const { return FDown->NumGlyphs(); }
void TSxSpinButtons::SetNumGlyphsDownLeft(int Value) { FDown->SetNumGlyphs(Value); }

void TSxSpinButtons::SetFocusControl(TWinControl *Value) {
    if (FFocusControl == Value)
        return;
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TSxSpinButtons::Notification(TComponent *AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl)
        FFocusControl = nullptr;
}

void TSxSpinButtons::ButtonMouseDown(TMouseButton Button) {
    if (Button != mbLeft)
        return;
    if (FFocusControl && FFocusControl->TabStop() && FFocusControl->CanFocus() && !FFocusControl->Focused())
        FFocusControl->SetFocus();
    else if (TabStop() && CanFocus() && !Focused())
        SetFocus();
}

void TSxSpinButtons::SetButtonColor(TColor Value) {
    FUp->SetColor(Value);
    FDown->SetColor(Value);
}

void TSxSpinButtons::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (FUp)
        AdjustButtons(AWidth, AHeight);
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TSxSpinButtons::SetFlat(bool Value) {
    if (FFlat == Value)
        return;
    FFlat = Value;
    FUp->SetFlat(Value);
    FDown->SetFlat(Value);
}

void TSxSpinButtons::SetEnabled(bool Value) {
    TCustomControl::SetEnabled(Value);
    FUp->SetEnabled(Value);
    FDown->SetEnabled(Value);
}

// --- TSxSpinEdit ------------------------------------------------------------------------------------

const TMetaClass TSxSpinEdit::StaticClass("TSxSpinEdit", &TSxEdit::StaticClass, &TSxSpinEdit::Publish,
                                          &ComponentFactory<TSxSpinEdit>);

void TSxSpinEdit::Publish(TPropertyTable &Table) {
    TPublisher<TSxSpinEdit> p(Table);
    using T = TSxSpinEdit;
    // The value is the text, which is streamed already; Value itself is always written.
    p.Float("Value", &T::Value, &T::SetValue).NoDefault();
    p.Float("Min", &T::Min, &T::SetMin).Default(0.0);
    p.Float("Max", &T::Max, &T::SetMax).Default(100.0);
    p.Float("Increment", &T::Increment, &T::SetIncrement).Default(1.0);
    p.Float("PageSize", &T::PageSize, &T::SetPageSize).Default(10.0);
    p.Integer("Decimals", &T::Decimals, &T::SetDecimals).Default(0);
    p.Boolean("IntegersOnly", &T::IntegersOnly, &T::SetIntegersOnly).Default(true);
    p.Boolean("CheckRange", &T::CheckRange, &T::SetCheckRange).Default(false);
    p.Boolean("AllowBlank", &T::AllowBlank, &T::SetAllowBlank).Default(false);
    p.Float("BlankValue", &T::BlankValue, &T::SetBlankValue).Default(0.0);
    p.Boolean("AllowKeyEdit", &T::AllowKeyEdit, &T::SetAllowKeyEdit).Default(false);
    p.Integer("ButtonWidth", &T::ButtonWidth, &T::SetButtonWidth).Default(17);
    p.Enumeration("Orientation", OrientationInfo, &T::Orientation, &T::SetOrientation).Default(orVertical);
    p.Enumeration("Direction", SpinDirectionInfo, &T::Direction, &T::SetDirection).Default(sdUpDown);
    p.Object("ButtonUpGlyph", &T::ButtonUpGlyph, &T::SetButtonUpGlyph).Stored([](T *s) {
        return s->Buttons()->CustomGlyphUpRight();
    });
    p.Object("ButtonDownGlyph", &T::ButtonDownGlyph, &T::SetButtonDownGlyph).Stored([](T *s) {
        return s->Buttons()->CustomGlyphDownLeft();
    });
    p.Integer("ButtonUpNumGlyphs", &T::ButtonUpNumGlyphs, &T::SetButtonUpNumGlyphs)
        .Default(2)
        .Stored([](T *s) { return s->Buttons()->CustomGlyphUpRight(); });
    p.Integer("ButtonDownNumGlyphs", &T::ButtonDownNumGlyphs, &T::SetButtonDownNumGlyphs)
        .Default(2)
        .Stored([](T *s) { return s->Buttons()->CustomGlyphDownLeft(); });
    p.Boolean("FlatButtons", &T::FlatButtons, &T::SetFlatButtons).Default(false);
    p.Integer("FlatButtonColor", &T::FlatButtonColor, &T::SetFlatButtonColor)
        .Default(clBtnFace)
        .Idents(ColorIdentMap());
    p.Enumeration("Alignment", AlignmentInfo, &T::Alignment, &T::SetAlignment).Default(taRightJustify);
    // Older forms say whether the flat buttons took the parent's colour: read and dropped.
    p.Boolean(
         "FlatButtonParentColor", [](T *) { return false; }, [](T *, bool) {})
        .Stored(false);
    p.Event("OnChanging", &T::OnChanging);
    p.Event("OnButtonClick", &T::OnButtonClick);
}

TSxSpinEdit::TSxSpinEdit(TComponent *AOwner) : TSxEdit(AOwner) {
    FButtons = new TSxSpinButtons(this);
    // The edit's own colour changes with its state; the buttons keep their face unless flat.
    FButtons->SetParentColor(false);
    FButtons->SetBounds(0, 0, 17, 17);
    FButtons->SetParent(this);
    FButtons->SetFocusControl(this);
    FButtons->OnUpRightClick = [this](TObject *) { UpClick(FIncrement); };
    FButtons->OnDownLeftClick = [this](TObject *) { DownClick(FIncrement); };
    SetWidth(47);
    SetAlignment(taRightJustify);
    SetValue(0);
    PlaceButtons();
}

void TSxSpinEdit::SetFlatButtons(bool Value) {
    TSxEdit::SetFlatButtons(Value);
    FButtons->SetFlat(Value);
    ColourButtons();
    PlaceButtons();
}

void TSxSpinEdit::SetFlatButtonColor(TColor Value) {
    TSxEdit::SetFlatButtonColor(Value);
    ColourButtons();
}

// Flat buttons stand out in FlatButtonColor while the edit is hot or focused and blend in otherwise.
void TSxSpinEdit::ColourButtons() {
    if (!FlatButtons())
        return;
    const bool hot = MouseOverFlag() || Focused();
    FButtons->SetButtonColor(hot ? FlatButtonColor() : Color());
}

void TSxSpinEdit::SetHotState(bool MouseOver, bool Value) {
    TSxEdit::SetHotState(MouseOver, Value);
    ColourButtons();
}

void TSxSpinEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (!ComponentState().Contains(csLoading))
        AHeight = std::max(AHeight, FontLineHeight(Font()));
    TSxEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TSxSpinEdit::FitHeightToFont() {
    if (ComponentState().Contains(csLoading))
        return;
    const int line = FontLineHeight(Font());
    if (Height() < line) {
        SetHeight(line); // the resize places the buttons
        return;
    }
    PlaceButtons();
}

double TSxSpinEdit::ClampValue(double Value) const {
    if (FMax != FMin || FCheckRange)
        return std::clamp(Value, FMin, std::max(FMin, FMax));
    return Value;
}

double TSxSpinEdit::Value() const {
    AnsiString text = Trim(GetText());
    if (text.empty()) {
        if (FAllowBlank)
            return FBlankValue;
        auto *self = const_cast<TSxSpinEdit *>(this);
        self->SetValue(FMin);
        // The user emptied the field: the minimum shows selected, so that what is typed next
        // replaces it rather than landing in front of it.
        if (self->Focused())
            self->SelectAll();
        return FMin;
    }
    double v = 0;
    return TryStrToFloat(text, v) && std::isfinite(v) ? v : FMin;
}

int TSxSpinEdit::IntValue() const { return int(std::lround(Value())); }

void TSxSpinEdit::SetValue(double Value) {
    Value = ClampValue(Value);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", std::clamp(FDecimals, 0, 18), Value);
    SetText(buf);
}

void TSxSpinEdit::SetMin(double Value) {
    if (Value == FMin)
        return;
    FMin = Value;
    if (FMin > FMax)
        FMax = FMin;
    if (!ComponentState().Contains(csLoading))
        SetValue(this->Value());
}

void TSxSpinEdit::SetMax(double Value) {
    if (Value == FMax)
        return;
    FMax = Value;
    if (FMax < FMin)
        FMin = FMax;
    if (!ComponentState().Contains(csLoading))
        SetValue(this->Value());
}

void TSxSpinEdit::SetDecimals(int Value) {
    if (Value == FDecimals)
        return;
    FDecimals = std::clamp(Value, 0, 18);
    SetValue(this->Value());
}

void TSxSpinEdit::SetIntegersOnly(bool Value) {
    if (Value == FIntegersOnly)
        return;
    FIntegersOnly = Value;
    if (Value) {
        FDecimals = 0;
        SetValue(std::round(this->Value()));
    }
}

void TSxSpinEdit::SetCheckRange(bool Value) {
    if (Value == FCheckRange)
        return;
    FCheckRange = Value;
    SetValue(this->Value());
}

void TSxSpinEdit::Step(double Amount, TSpinButtonState Button) {
    if (ReadOnly()) {
        MessageBeep(0);
        return;
    }
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    if (!allow)
        return;
    SetValue(Value() + Amount);
    if (OnButtonClick)
        OnButtonClick(this, Button);
}

void TSxSpinEdit::UpClick(double Amount) { Step(Amount, sbUp); }
void TSxSpinEdit::DownClick(double Amount) { Step(-Amount, sbDown); }

void TSxSpinEdit::KeyDown(unsigned short &Key, TShiftState Shift) {
    switch (Key) {
    case VK_UP:
        UpClick(FIncrement);
        break;
    case VK_DOWN:
        DownClick(FIncrement);
        break;
    case VK_PRIOR:
        UpClick(FPageSize);
        break;
    case VK_NEXT:
        DownClick(FPageSize);
        break;
    case VK_DELETE:
        // Without key editing the text changes only by stepping.
        if (!FAllowKeyEdit) {
            MessageBeep(0);
            break;
        }
        TSxEdit::KeyDown(Key, Shift);
        return;
    default:
        TSxEdit::KeyDown(Key, Shift);
        return;
    }
    Key = 0;
}

bool TSxSpinEdit::IsValidChar(char32_t Key) const {
    const char32_t separator = U'.';
    const bool sign = Key == U'+' || Key == U'-';
    const bool digit = Key >= U'0' && Key <= U'9';
    bool valid = sign || digit || (!FIntegersOnly && Key == separator) || (Key < 32 && Key != U'\r');
    const AnsiString text = GetText();
    if (Key == separator && valid) {
        const bool inText = text.find('.') != AnsiString::npos;
        valid = SelLength() > 0 ? !inText || SelText().find('.') != AnsiString::npos : !inText;
    }
    if (sign) {
        const bool signInText = text.find_first_of("+-") != AnsiString::npos;
        const bool wholeSelected =
            SelLength() > 0 &&
            SelLength() == int(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
        valid = (SelStart() == 0 && !signInText) || wholeSelected;
    }
    // Without key editing only control characters (not Backspace, not Enter) get through.
    if (!FAllowKeyEdit && valid && (Key == 8 || Key >= 32))
        valid = false;
    return valid;
}

void TSxSpinEdit::KeyPress(char32_t &Key) {
    // Enter may move on as Tab first; a character the filter refuses never reaches the text.
    if (Key == U'\r')
        TSxEdit::KeyPress(Key);
    if (Key != 0 && !IsValidChar(Key)) {
        Key = 0;
        MessageBeep(0);
        return;
    }
    if (Key != 0)
        TSxEdit::KeyPress(Key);
}

void TSxSpinEdit::DoEnter() {
    TSxEdit::DoEnter();
    PlaceButtons();
}

bool TSxSpinEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    TSxEdit::DoMouseWheel(Shift, WheelDelta, MousePos);
    const double amount = Shift.Contains(ssCtrl) ? FPageSize : FIncrement;
    if (WheelDelta > 0)
        UpClick(amount);
    else if (WheelDelta < 0)
        DownClick(amount);
    return true;
}

void TSxSpinEdit::WndProc(TMessage &Message) {
    // Paste and cut change the text only where typing may.
    if ((Message.Msg == WM_PASTE || Message.Msg == WM_CUT) && (!FAllowKeyEdit || ReadOnly()))
        return;
    TSxEdit::WndProc(Message);
    if (Message.Msg == CM_ENABLEDCHANGED) {
        // The buttons follow the edit; flat ones take its (now disabled or normal) colour.
        FButtons->SetEnabled(Enabled());
        if (FlatButtons())
            FButtons->SetButtonColor(Color());
    }
}

void TSxSpinEdit::Resize() {
    TSxEdit::Resize();
    FitHeightToFont();
}

void TSxSpinEdit::Loaded() {
    TSxEdit::Loaded();
    FitHeightToFont();
}

void TSxSpinEdit::SetOrientation(TOrientation Value) {
    FButtons->SetOrientation(Value);
    PlaceButtons();
}

void TSxSpinEdit::SetButtonWidth(int Value) {
    FButtonWidth = std::max(0, Value);
    PlaceButtons();
}

// The buttons at the right inside the frame, and the text kept clear of them.
void TSxSpinEdit::PlaceButtons() {
    if (!FButtons || ComponentState().Contains(csLoading))
        return;
    const int w = FButtons->Orientation() == orVertical ? FButtonWidth : 2 * FButtonWidth;
    const TRect c = ClientRect();
    FButtons->SetBounds(c.Right - w, c.Top, w, c.Height());
    SetTextMargins(0, w); // with the edit's own 2 pixels: a 2-pixel gap before the buttons
}

void TSxSpinEdit::DoExit() {
    TSxEdit::DoExit();
    if (FAllowBlank && Trim(GetText()).empty())
        return;
    SetValue(Value());
}

// --- TSxColorEdit -----------------------------------------------------------------------------------

const TMetaClass TSxColorEdit::StaticClass("TSxColorEdit", &TSxEdit::StaticClass, &TSxColorEdit::Publish,
                                           &ComponentFactory<TSxColorEdit>);

void TSxColorEdit::Publish(TPropertyTable &Table) {
    TPublisher<TSxColorEdit> p(Table);
    using T = TSxColorEdit;
    p.Integer("SelectedColor", &T::SelectedColor, &T::SetSelectedColor).Default(clNone).Idents(ColorIdentMap());
    p.Integer("CustomColor", &T::CustomColor, &T::SetCustomColor).Default(0xFFFFFF).Idents(ColorIdentMap());
    p.Integer("DefaultColor", &T::DefaultColor, &T::SetDefaultColor).Default(clHighlight).Idents(ColorIdentMap());
    p.Boolean("ShowNoColor", &T::ShowNoColor, &T::SetShowNoColor).Default(false);
    p.Boolean("ShowCustomColor", &T::ShowCustomColor, &T::SetShowCustomColor).Default(false);
    p.Boolean("ShowDefaultColor", &T::ShowDefaultColor, &T::SetShowDefaultColor).Default(false);
    p.Boolean("ShowSystemColors", &T::ShowSystemColors, &T::SetShowSystemColors).Default(false);
    p.Boolean("ShowColorHints", &T::ShowColorHints, &T::SetShowColorHints).Default(true);
    p.String("NoColorCaption", &T::NoColorCaption, &T::SetNoColorCaption);
    p.String("CustomColorCaption", &T::CustomColorCaption, &T::SetCustomColorCaption);
    p.String("DefaultColorCaption", &T::DefaultColorCaption, &T::SetDefaultColorCaption);
    p.Boolean("FlatButtons", &T::FlatButtons, &T::SetFlatButtons).Default(false);
    p.Integer("FlatButtonColor", &T::FlatButtonColor, &T::SetFlatButtonColor)
        .Default(clBtnFace)
        .Idents(ColorIdentMap());
    p.Object("CustomColors", &T::CustomColors, &T::SetCustomColors);
    p.Set("ColorDlgOptions", ColorDialogOptionInfo, &T::ColorDlgOptions, &T::SetColorDlgOptions)
        .Default(TColorDialogOptions{cdFullOpen});
    p.Event("OnDropDown", &T::OnDropDown);
    p.Event("OnCloseUp", &T::OnCloseUp);
}

TSxColorEdit::TSxColorEdit(TComponent *AOwner) : TSxEdit(AOwner) {
    SetDropButtonVisible(true);
    FParentColor = false;
    FControlStyle.Exclude(csDoubleClicks);
}

void TSxColorEdit::SetCustomColors(TSxCustomColors *Value) {
    if (FCustomColors == Value)
        return;
    if (FCustomColors)
        FCustomColors->RemoveFreeNotification(this);
    FCustomColors = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TSxColorEdit::Notification(TComponent *AComponent, TOperation Operation) {
    TSxEdit::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FCustomColors)
        FCustomColors = nullptr;
}

void TSxColorEdit::SetSelectedColor(TColor Value) {
    if (Value == FSelectedColor)
        return;
    FSelectedColor = Value;
    Invalidate();
    if (OnChange && !ComponentState().Contains(csLoading))
        OnChange(this);
}

void TSxColorEdit::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_SYSKEYDOWN:
        if (Message.WParam == VK_DOWN && KeyDataToShiftState(Message.LParam) == TShiftState{ssAlt})
            DropDown();
        return;
    case WM_RBUTTONDOWN:
        return;
    case WM_CONTEXTMENU:
        // No text, so none of the edit's own commands: only a menu given to it or its parent.
        TCustomControl::WndProc(Message);
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TSxEdit::WndProc(Message);
        // No text, so no caret; the swatch shows the focus instead.
        if (Message.Msg == WM_SETFOCUS && HandleAllocated())
            HideCaret(Handle());
        if (Message.Msg == WM_SETFOCUS || !DroppedDown())
            Invalidate();
        return;
    default:
        // The keyboard changes nothing here.
        if (Message.Msg >= WM_KEYDOWN && Message.Msg <= WM_KEYLAST)
            return;
        TSxEdit::WndProc(Message);
    }
}

// A click anywhere drops down the picker, as a click on the button does.
void TSxColorEdit::MouseDown(TMouseButton Button, TShiftState, int, int) {
    if (Button != mbLeft)
        return;
    if (CanFocus() && !Focused())
        SetFocus();
    if (HandleAllocated())
        HideCaret(Handle());
    DropDown();
}

void TSxColorEdit::DoDropDown() {
    if (ReadOnly() || !Enabled() || !GetParentForm(this))
        return;
    TControlGuard alive(this);
    TSxEdit::DoDropDown();
    if (!alive)
        return;
    // The panel and its picker live for this drop-down only.
    std::unique_ptr<TSxPopupPanel> panel(new TSxPopupPanel(nullptr));
    panel->Font()->SetName(Font()->Name());
    auto *picker = new TSxColorPicker(panel.get());
    picker->Font()->SetName(Font()->Name());
    picker->SetNoColorCaption(FNoColorCaption);
    picker->SetShowNoColor(FShowNoColor);
    picker->SetCustomColorCaption(FCustomColorCaption);
    picker->SetDefaultColorCaption(FDefaultColorCaption);
    picker->SetShowCustomColor(FShowCustomColor);
    picker->SetShowDefaultColor(FShowDefaultColor);
    picker->SetShowSystemColors(FShowSystemColors);
    picker->SetShowColorHints(FShowColorHints);
    picker->SetCustomColor(FCustomColor);
    picker->SetDefaultColor(FDefaultColor);
    picker->SetSelectedColor(FSelectedColor);
    picker->SetCustomColors(FCustomColors);
    picker->SetColorDlgOptions(FColorDlgOptions);
    // A flat-framed edit gets a flat-bordered picker in its frame colour.
    if ((Framing().FrameVisible && !UsesThemedFrame() && Framing().FrameStyle == fsFlat) ||
        Framing().FrameStyle == fsFlatBold) {
        picker->Look().Outer = fsFlat;
        picker->Look().FlatColor = Framing().FrameColor;
    }
    picker->SetParent(panel.get());
    TSxPopupPanel *host = panel.get();
    picker->OnClick = [host](TObject *) { host->ClosePopup(); };
    FPicker = picker;
    struct TForget {
        TSxColorPicker *&Picker;
        ~TForget() { Picker = nullptr; }
    } forget{FPicker};
    bool accepted = panel->PopupBelow(this);
    if (!alive)
        return;
    // The click that asked for more colours also closed the drop-down; the dialog decides.
    if (picker->MoreColorsAsked()) {
        accepted = picker->ShowColorDialog();
        if (!alive)
            return;
    }
    if (accepted) {
        FCustomColor = picker->CustomColor();
        SetSelectedColor(picker->SelectedColor());
    }
}

TRect TSxColorEdit::SwatchRect() const {
    TRect r = ClientRect();
    if (DropButtonVisible())
        r.Right = DropButtonRect().Left;
    InflateRect(r, -2, -2);
    return r;
}

void TSxColorEdit::Paint() {
    TSxEdit::Paint();
    TCanvas *c = Canvas();
    TRect r = SwatchRect();
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    const bool active = Focused() || DroppedDown();
    if (FSelectedColor == clNone) {
        const TColor hatch = active ? clBtnShadow : clBtnFace;
        c->Pen()->SetColor(hatch);
        c->Brush()->SetColor(hatch);
        c->Brush()->SetStyle(bsBDiagonal);
        c->Rectangle(r);
        c->Brush()->SetStyle(bsSolid);
    } else {
        DrawEdge(c->Handle(), r, BDR_RAISEDOUTER, BF_RECT | BF_FLAT | BF_ADJUST);
        c->Brush()->SetColor(FSelectedColor);
        c->FillRect(r);
    }
    if (active)
        c->DrawFocusRect(r);
}
