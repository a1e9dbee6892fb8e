#include "platform/ui/stdctrls/buttons.h"

#include "platform/core/properties.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/actions.h"

const TEnumInfo ButtonLayoutInfo("TButtonLayout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"});
const TEnumInfo BitBtnKindInfo("TBitBtnKind", {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose",
                                               "bkAbort", "bkRetry", "bkIgnore", "bkAll"});

// --- TButtonControl ---------------------------------------------------------------------------------

const TMetaClass TButtonControl::StaticClass("TButtonControl", &TCustomControl::StaticClass);

TButtonControl::TButtonControl(TComponent *AOwner)
    : TCustomControl(AOwner),
      FActionLink(std::make_unique<stdctrls::TActionLink>(this, [this](TCustomAction *A) { ActionChanged(A); })) {
    FTabStop = true;
    FParentColor = true;
    FColor = clBtnFace;
}

TButtonControl::~TButtonControl() = default;

TBasicAction *TButtonControl::Action() const { return FActionLink->Action(); }
void TButtonControl::SetAction(TBasicAction *Value) { FActionLink->SetAction(Value); }

void TButtonControl::ActionChanged(TCustomAction *A) {
    SetCaption(A->Caption());
    SetHint(A->Hint());
    SetEnabled(A->Enabled());
    SetVisible(A->Visible());
}

void TButtonControl::Notification(TComponent *AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && FActionLink)
        FActionLink->Removed(AComponent);
}

void TButtonControl::Click() {
    // A control with an action runs the action (whose OnExecute is the click), unless the control's
    // own OnClick was set to something else.
    if (FActionLink->Action() && !OnClick) {
        FActionLink->Execute();
        return;
    }
    TCustomControl::Click();
}

void TButtonControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        if (CanFocus() && !Focused())
            SetFocus();
        FPressed = true;
        FMouseInside = true;
        Invalidate();
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TButtonControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (FPressed) {
        bool inside = ClientRect().Contains({X, Y});
        if (inside != FMouseInside) {
            FMouseInside = inside;
            Invalidate();
        }
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TButtonControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && FPressed) {
        FPressed = false;
        Invalidate();
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TButtonControl::KeyDown(unsigned short &Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_SPACE) {
        FPressed = FMouseInside = true;
        Invalidate();
        Key = 0;
    }
}

void TButtonControl::KeyUp(unsigned short &Key, TShiftState Shift) {
    TCustomControl::KeyUp(Key, Shift);
    if (Key == VK_SPACE && FPressed) {
        FPressed = false;
        Invalidate();
        Key = 0;
        Click();
    }
}

void TButtonControl::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        Message.Result = 0;
        return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (Message.Msg == WM_KILLFOCUS && FPressed) {
            FPressed = false;
        }
        Invalidate();
        break;
    case CM_DIALOGCHAR:
        if (Enabled() && Visible() && stdctrls::IsAccelerator(char32_t(Message.WParam), Caption())) {
            if (CanFocus())
                SetFocus();
            Click();
            Message.Result = 1;
            return;
        }
        break;
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
        Invalidate();
        break;
    }
    TCustomControl::WndProc(Message);
}

// --- TButton ----------------------------------------------------------------------------------------

const TMetaClass TButton::StaticClass("TButton", &TButtonControl::StaticClass, &TButton::Publish,
                                      &ComponentFactory<TButton>);

void TButton::Publish(TPropertyTable &Table) {
    TPublisher<TButton> p(Table);
    p.Object("Action", &TButton::Action, &TButton::SetAction);
    p.Boolean("Default", &TButton::Default, &TButton::SetDefault).Default(false);
    p.Boolean("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
    p.Integer("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(0);
}

TButton::TButton(TComponent *AOwner) : TButtonControl(AOwner) {
    FWidth = 75;
    FHeight = 25;
}

void TButton::SetDefault(bool Value) {
    if (FDefault == Value)
        return;
    FDefault = Value;
    Invalidate();
}

void TButton::Click() {
    TControlGuard guard(this);
    TCustomForm *form = GetParentForm(this);
    if (form && FModalResult != 0)
        form->SetModalResult(FModalResult);
    TButtonControl::Click();
    (void)guard;
}

bool TButton::TakesEnter() const {
    if (Focused())
        return true;
    // Another button with the focus takes Enter itself, so the default one steps back.
    TCustomForm *form = GetParentForm(const_cast<TButton *>(this));
    TWinControl *focused = form ? form->ActiveControl() : nullptr;
    return FDefault && !(focused && focused->Focused() && dynamic_cast<TButton *>(focused));
}

bool TButton::ClosesItsWindow() const {
    if (FModalResult == mrCancel)
        return true;
    AnsiString caption;
    for (char c : Caption())
        if (c != '&')
            caption += c;
    return caption == "Cancel" || caption == "Close";
}

void TButton::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        // A button wants no key for itself: Enter and Escape must stay dialog keys, or a focused
        // default button that is also the cancel button would swallow Escape.
        Message.Result = 0;
        return;
    case CM_DIALOGKEY:
        // Enter reaches the focused button, else the default one; Escape the cancel button.
        if ((Message.WParam == VK_RETURN && TakesEnter()) || (Message.WParam == VK_ESCAPE && FCancel)) {
            if (Enabled() && Showing()) {
                Click();
                Message.Result = 1;
                return;
            }
        }
        break;
    case CM_ESCAPECLOSE:
        if (ClosesItsWindow() && Enabled() && Showing()) {
            Click();
            Message.Result = 1;
            return;
        }
        break;
    case WM_KEYDOWN:
        if (Message.WParam == VK_RETURN) {
            Click();
            return;
        }
        break;
    }
    TButtonControl::WndProc(Message);
}

void TButton::Paint() {
    TCanvas *c = Canvas();
    TRect r = ClientRect();
    stdctrls::FillBackground(c, r, clBtnFace);
    bool down = FPressed && FMouseInside;
    bool isDefault = FDefault || Focused();
    if (isDefault) {
        c->Brush()->SetColor(clWindowFrame);
        c->FrameRect(r);
        InflateRect(r, -1, -1);
    }
    TRect face = r;
    if (down) {
        c->Brush()->SetColor(clBtnShadow);
        c->FrameRect(face);
        InflateRect(face, -1, -1);
    } else {
        DrawFrameControl(c, face, DFC_BUTTON, DFCS_BUTTONPUSH | (Enabled() ? 0u : unsigned(DFCS_INACTIVE)));
    }
    TRect content = r;
    InflateRect(content, -4, -4);
    if (down)
        OffsetRect(content, 1, 1);
    c->SetFont(Font());
    PaintContent(c, content);
    if (Focused()) {
        TRect f = r;
        InflateRect(f, -4, -4);
        c->Brush()->SetColor(clBtnFace);
        c->Font()->SetColor(clBtnText);
        c->DrawFocusRect(f);
    }
}

void TButton::PaintContent(TCanvas *C, TRect R) {
    stdctrls::DrawCaption(C, Caption(), R, DT_CENTER | DT_VCENTER | DT_SINGLELINE, Enabled());
}

// --- TBitBtn ----------------------------------------------------------------------------------------

const TMetaClass TBitBtn::StaticClass("TBitBtn", &TButton::StaticClass, &TBitBtn::Publish, &ComponentFactory<TBitBtn>);

void TBitBtn::Publish(TPropertyTable &Table) {
    TPublisher<TBitBtn> p(Table);
    p.Object("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph);
    p.Enumeration("Layout", ButtonLayoutInfo, &TBitBtn::Layout, &TBitBtn::SetLayout).Default(blGlyphLeft);
    p.Enumeration("Kind", BitBtnKindInfo, &TBitBtn::Kind, &TBitBtn::SetKind).Default(bkCustom);
    p.Integer("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing).Default(4);
}

TBitBtn::TBitBtn(TComponent *AOwner) : TButton(AOwner), FGlyph(std::make_unique<TBitmap>()) {}
TBitBtn::~TBitBtn() = default;

void TBitBtn::SetGlyph(const TBitmap *Value) {
    FGlyph->Assign(Value);
    Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout Value) {
    FLayout = Value;
    Invalidate();
}

void TBitBtn::SetSpacing(int Value) {
    FSpacing = Value;
    Invalidate();
}

void TBitBtn::SetKind(TBitBtnKind Value) {
    if (FKind == Value)
        return;
    FKind = Value;
    // The standard kinds bring their caption and modal result, as the classic button does.
    static const struct {
        const char *Caption;
        int Result;
    } kinds[] = {{"", 0},        {"OK", mrOk},  {"Cancel", mrCancel}, {"&Help", 0},        {"&Yes", mrYes},
                 {"&No", mrNo},  {"&Close", 0}, {"Abort", mrAbort},   {"&Retry", mrRetry}, {"&Ignore", mrIgnore},
                 {"&All", mrAll}};
    if (Value != bkCustom && !ComponentState().Contains(csLoading)) {
        SetCaption(kinds[Value].Caption);
        SetModalResult(kinds[Value].Result);
    }
    if (Value == bkOK)
        SetDefault(true);
    if (Value == bkCancel)
        SetCancel(true);
    Invalidate();
}

void TBitBtn::PaintContent(TCanvas *C, TRect R) {
    if (FGlyph->Empty()) {
        TButton::PaintContent(C, R);
        return;
    }
    TRect textR = R;
    C->DrawText(Caption(), textR, DT_CALCRECT | DT_SINGLELINE);
    int gw = FGlyph->Width(), gh = FGlyph->Height();
    int tw = textR.Width(), th = textR.Height();
    bool horizontal = FLayout == blGlyphLeft || FLayout == blGlyphRight;
    int total = horizontal ? gw + FSpacing + tw : gh + FSpacing + th;
    int start = horizontal ? R.Left + (R.Width() - total) / 2 : R.Top + (R.Height() - total) / 2;
    TPoint g;
    TRect t;
    if (horizontal) {
        int gx = FLayout == blGlyphLeft ? start : start + tw + FSpacing;
        int tx = FLayout == blGlyphLeft ? start + gw + FSpacing : start;
        g = {gx, R.Top + (R.Height() - gh) / 2};
        t = {tx, R.Top, tx + tw + 1, R.Bottom};
    } else {
        int gy = FLayout == blGlyphTop ? start : start + th + FSpacing;
        int ty = FLayout == blGlyphTop ? start + gh + FSpacing : start;
        g = {R.Left + (R.Width() - gw) / 2, gy};
        t = {R.Left, ty, R.Right, ty + th};
    }
    C->Draw(g.x, g.y, FGlyph.get());
    stdctrls::DrawCaption(C, Caption(), t, DT_CENTER | DT_VCENTER | DT_SINGLELINE, Enabled());
}

// --- TCustomCheckBox --------------------------------------------------------------------------------

const TMetaClass TCustomCheckBox::StaticClass("TCustomCheckBox", &TButtonControl::StaticClass);
const TMetaClass TCheckBox::StaticClass("TCheckBox", &TCustomCheckBox::StaticClass, &TCheckBox::Publish,
                                        &ComponentFactory<TCheckBox>);

void TCheckBox::Publish(TPropertyTable &Table) {
    TPublisher<TCustomCheckBox> p(Table);
    p.Object("Action", &TCustomCheckBox::Action, &TCustomCheckBox::SetAction);
    p.Enumeration("Alignment", AlignmentInfo, &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment)
        .Default(taRightJustify);
    p.Boolean("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed).Default(false);
    p.Boolean("Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked).Default(false);
    p.Enumeration("State", CheckBoxStateInfo, &TCustomCheckBox::State, &TCustomCheckBox::SetState).Default(cbUnchecked);
}

TCustomCheckBox::TCustomCheckBox(TComponent *AOwner) : TButtonControl(AOwner) {
    FWidth = 97;
    FHeight = 17;
}

void TCustomCheckBox::SetState(TCheckBoxState Value) {
    if (FState == Value)
        return;
    FState = Value;
    Invalidate();
    // Setting the state fires OnClick, as the classic check box does (not while a form is read).
    if (!FClicksDisabled && !ComponentState().Contains(csLoading))
        TCustomControl::Click();
}

void TCustomCheckBox::SetAlignment(TAlignment Value) {
    if (FAlignment == Value)
        return;
    FAlignment = Value;
    Invalidate();
}

void TCustomCheckBox::Toggle() {
    switch (FState) {
    case cbUnchecked:
        SetState(cbChecked);
        break;
    case cbChecked:
        SetState(FAllowGrayed ? cbGrayed : cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbUnchecked);
        break;
    }
}

void TCustomCheckBox::Click() {
    if (FActionLink->Action()) {
        TButtonControl::Click();
        return;
    }
    Toggle();
}

void TCustomCheckBox::ActionChanged(TCustomAction *A) {
    TButtonControl::ActionChanged(A);
    FClicksDisabled = true;
    SetState(A->Checked() ? cbChecked : cbUnchecked);
    FClicksDisabled = false;
}

void TCustomCheckBox::Paint() {
    TCanvas *c = Canvas();
    TRect r = ClientRect();
    stdctrls::FillBackground(c, r, Color());
    const int box = 13;
    int top = (r.Height() - box) / 2;
    bool boxLeft = FAlignment == taRightJustify;
    TRect mark = boxLeft ? Bounds(0, top, box, box) : Bounds(r.Right - box, top, box, box);
    unsigned state = MarkStyle();
    if (FState == cbChecked)
        state |= DFCS_CHECKED;
    if (FState == cbGrayed)
        state |= DFCS_CHECKED | (MarkStyle() == DFCS_BUTTONCHECK ? unsigned(DFCS_BUTTON3STATE) : 0u);
    if (!Enabled() || FState == cbGrayed)
        state |= DFCS_INACTIVE;
    if (FPressed && FMouseInside)
        state |= DFCS_PUSHED;
    DrawFrameControl(c, mark, DFC_BUTTON, state);
    c->SetFont(Font());
    TRect text = boxLeft ? TRect{box + 4, 0, r.Right, r.Bottom} : TRect{0, 0, r.Right - box - 4, r.Bottom};
    stdctrls::DrawCaption(c, Caption(), text, DT_VCENTER | DT_SINGLELINE, Enabled());
    if (Focused()) {
        TRect f = text;
        c->DrawText(Caption(), f, DT_CALCRECT | DT_SINGLELINE);
        f = {f.Left - 1, (r.Height() - f.Height()) / 2 - 1, f.Right + 1, (r.Height() + f.Height()) / 2 + 1};
        c->Brush()->SetColor(Color());
        c->Font()->SetColor(clBtnText);
        c->DrawFocusRect(f);
    }
}

// --- TRadioButton -----------------------------------------------------------------------------------

const TMetaClass TRadioButton::StaticClass("TRadioButton", &TCustomCheckBox::StaticClass, &TRadioButton::Publish,
                                           &ComponentFactory<TRadioButton>);

void TRadioButton::Publish(TPropertyTable &Table) {
    TPublisher<TRadioButton> p(Table);
    p.Object("Action", &TRadioButton::Action, &TRadioButton::SetAction);
    p.Enumeration("Alignment", AlignmentInfo, &TRadioButton::Alignment, &TRadioButton::SetAlignment)
        .Default(taRightJustify);
    p.Boolean("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked).Default(false);
}

TRadioButton::TRadioButton(TComponent *AOwner) : TCustomCheckBox(AOwner) { FWidth = 113; }

void TRadioButton::SetChecked(bool Value) {
    if (Checked() == Value)
        return;
    if (Value && Parent())
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (auto *other = dynamic_cast<TRadioButton *>(Parent()->Controls(i)); other && other != this)
                other->SetStateRadio(cbUnchecked);
    SetState(Value ? cbChecked : cbUnchecked);
}

void TRadioButton::SetStateRadio(TCheckBoxState Value) {
    // Unchecking a sibling is not a click on it.
    FClicksDisabled = true;
    SetState(Value);
    FClicksDisabled = false;
}

void TRadioButton::Toggle() { SetChecked(true); }

void TRadioButton::WndProc(TMessage &Message) {
    if (Message.Msg == WM_SETFOCUS && !Checked() && (GetKeyState(VK_LBUTTON) & 0x8000) == 0 &&
        !(GetKeyState(VK_TAB) & 0x8000)) {
        // Arrow keys move the focus through a group and check as they go.
        TCustomCheckBox::WndProc(Message);
        SetChecked(true);
        return;
    }
    if (Message.Msg == WM_GETDLGCODE) {
        Message.Result = 0;
        return;
    }
    TCustomCheckBox::WndProc(Message);
}

// --- TSpeedButton -----------------------------------------------------------------------------------

const TMetaClass TSpeedButton::StaticClass("TSpeedButton", &TGraphicControl::StaticClass, &TSpeedButton::Publish,
                                           &ComponentFactory<TSpeedButton>);

void TSpeedButton::Publish(TPropertyTable &Table) {
    TPublisher<TSpeedButton> p(Table);
    p.Boolean("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false);
    p.Integer("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
    p.Boolean("Down", &TSpeedButton::Down, &TSpeedButton::SetDown).Default(false);
    p.Boolean("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat).Default(false);
    p.Object("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
}

TSpeedButton::TSpeedButton(TComponent *AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
    FWidth = 23;
    FHeight = 22;
    FParentColor = true;
    FColor = clBtnFace;
    // The click comes from the button's own release, after a grouped button has changed its
    // state: a click handler reads the state the user just gave it.
    FControlStyle.Exclude(csClickEvents);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::SetDown(bool Value) {
    if (FGroupIndex == 0)
        Value = false;
    if (FDown == Value)
        return;
    if (!Value && !FAllowAllUp) {
        // The last button of a group cannot come up by itself.
        bool other = false;
        if (Parent())
            for (int i = 0; i < Parent()->ControlCount(); ++i)
                if (auto *b = dynamic_cast<TSpeedButton *>(Parent()->Controls(i));
                    b && b != this && b->FGroupIndex == FGroupIndex && b->FDown)
                    other = true;
        if (!other && !ComponentState().Contains(csLoading))
            return;
    }
    FDown = Value;
    if (Value && Parent())
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (auto *b = dynamic_cast<TSpeedButton *>(Parent()->Controls(i));
                b && b != this && b->FGroupIndex == FGroupIndex && b->FDown) {
                b->FDown = false;
                b->Invalidate();
            }
    Invalidate();
}

void TSpeedButton::SetFlat(bool Value) {
    FFlat = Value;
    Invalidate();
}

void TSpeedButton::SetGlyph(const TBitmap *Value) {
    FGlyph->Assign(Value);
    Invalidate();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && Enabled()) {
        FPressed = true;
        Invalidate();
    }
    TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
    bool inside = ClientRect().Contains({X, Y});
    if (FPressed && !inside) {
        FPressed = false;
        Invalidate();
    }
    TGraphicControl::MouseMove(Shift, X, Y);
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    const bool released = Button == mbLeft && FPressed;
    TControlGuard guard(this);
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!guard || !released)
        return;
    FPressed = false;
    const bool inside = ClientRect().Contains({X, Y});
    if (inside && FGroupIndex != 0)
        SetDown(FAllowAllUp ? !FDown : true);
    Invalidate();
    if (inside)
        Click();
}

void TSpeedButton::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        FHot = Message.Msg == CM_MOUSEENTER;
        if (FFlat)
            Invalidate();
        break;
    case CM_TEXTCHANGED:
        Invalidate();
        return;
    }
    TGraphicControl::WndProc(Message);
}

void TSpeedButton::Paint() {
    TCanvas *c = Canvas();
    TRect r = ClientRect();
    bool down = FDown || FPressed;
    stdctrls::FillBackground(c, r, FDown && !FPressed ? clBtnHighlight : Color());
    if (FDown && !FPressed)
        stdctrls::FillBackground(c, {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1}, clBtnFace);
    if (!FFlat || FHot || down) {
        TRect e = r;
        DrawEdge(c, e, down ? (FFlat ? BDR_SUNKENOUTER : EDGE_SUNKEN) : (FFlat ? BDR_RAISEDINNER : EDGE_RAISED),
                 BF_RECT);
    }
    TRect content = r;
    InflateRect(content, -2, -2);
    if (down)
        OffsetRect(content, 1, 1);
    c->SetFont(Font());
    if (!FGlyph->Empty()) {
        int x = content.Left + (content.Width() - FGlyph->Width()) / 2;
        int y = content.Top + (content.Height() - FGlyph->Height()) / 2;
        if (!Caption().empty())
            x = content.Left + 2;
        c->Draw(x, y, FGlyph.get());
        content.Left = x + FGlyph->Width() + 2;
    }
    if (!Caption().empty())
        stdctrls::DrawCaption(c, Caption(), content, DT_CENTER | DT_VCENTER | DT_SINGLELINE, Enabled());
}
