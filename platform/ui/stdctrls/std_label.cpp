#include "platform/ui/stdctrls/std_label.h"

#include "platform/core/properties.h"

const TMetaClass TCustomLabel::StaticClass("TCustomLabel", &TGraphicControl::StaticClass);
const TMetaClass TLabel::StaticClass("TLabel", &TCustomLabel::StaticClass, &TLabel::Publish, &ComponentFactory<TLabel>);

void TLabel::Publish(TPropertyTable &Table) {
    TPublisher<TCustomLabel> p(Table);
    p.Enumeration("Alignment", AlignmentInfo, &TCustomLabel::Alignment, &TCustomLabel::SetAlignment)
        .Default(taLeftJustify);
    p.Enumeration("Layout", TextLayoutInfo, &TCustomLabel::Layout, &TCustomLabel::SetLayout).Default(tlTop);
    p.Boolean("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize).Default(true);
    p.Boolean("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap).Default(false);
    p.Boolean("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent).Default(false);
    p.Boolean("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar).Default(true);
    p.Object("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl);
}

TCustomLabel::TCustomLabel(TComponent *AOwner) : TGraphicControl(AOwner) {
    FParentColor = true;
    FColor = clBtnFace;
    FWidth = 65;
    FHeight = 13;
    FControlStyle.Include(csOpaque);
    FControlStyle.Include(csReplicatable);
}

#define LABEL_SETTER(Type, Name, Extra)                                                                                \
    void TCustomLabel::Set##Name(Type Value) {                                                                         \
        if (F##Name == Value)                                                                                          \
            return;                                                                                                    \
        F##Name = Value;                                                                                               \
        Extra;                                                                                                         \
        Invalidate();                                                                                                  \
    }
LABEL_SETTER(TAlignment, Alignment, AdjustBounds())
LABEL_SETTER(TTextLayout, Layout, (void)0)
LABEL_SETTER(bool, AutoSize, AdjustBounds())
LABEL_SETTER(bool, WordWrap, AdjustBounds())
LABEL_SETTER(bool, ShowAccelChar, AdjustBounds())
#undef LABEL_SETTER

void TCustomLabel::SetTransparent(bool Value) {
    if (FTransparent == Value)
        return;
    FTransparent = Value;
    if (Value)
        FControlStyle.Exclude(csOpaque);
    else
        FControlStyle.Include(csOpaque);
    Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl *Value) {
    if (FFocusControl == Value)
        return;
    FFocusControl = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent *AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl)
        FFocusControl = nullptr;
}

unsigned TCustomLabel::TextFormat() const {
    unsigned f = DT_EXPANDTABS;
    if (FWordWrap)
        f |= DT_WORDBREAK;
    else
        f |= DT_SINGLELINE;
    if (!FShowAccelChar)
        f |= DT_NOPREFIX;
    if (FAlignment == taCenter)
        f |= DT_CENTER;
    else if (FAlignment == taRightJustify)
        f |= DT_RIGHT;
    return f;
}

void TCustomLabel::AdjustBounds() {
    if (!FAutoSize || ComponentState().Contains(csLoading))
        return;
    TCanvas measure;
    measure.SetFont(Font());
    TRect r = Bounds(0, 0, FWordWrap ? FWidth : 0, 0);
    AnsiString text = Caption().empty() ? AnsiString(" ") : Caption();
    measure.DrawText(text, r, TextFormat() | DT_CALCRECT);
    int left = FLeft;
    // Under right-to-left alignment a left-aligned label grows from its right edge.
    const bool right = (FAlignment == taRightJustify) != (FAlignment != taCenter && UseRightToLeftAlignment());
    if (right && !FWordWrap)
        left = FLeft + FWidth - r.Width();
    else if (FAlignment == taCenter && !FWordWrap)
        left = FLeft + (FWidth - r.Width()) / 2;
    SetBounds(left, FTop, FWordWrap ? FWidth : r.Width(), r.Height());
}

void TCustomLabel::Loaded() {
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TCustomLabel::Paint() {
    TCanvas *c = Canvas();
    TRect r = ClientRect();
    if (!FTransparent)
        stdctrls::FillBackground(c, r, Color());
    c->SetFont(Font());
    unsigned format = TextFormat();
    if (FLayout != tlTop) {
        TRect calc = r;
        c->DrawText(Caption(), calc, format | DT_CALCRECT);
        int dy = FLayout == tlCenter ? (r.Height() - calc.Height()) / 2 : r.Height() - calc.Height();
        r.Top += dy;
    }
    stdctrls::DrawCaption(c, Caption(), r, format, Enabled());
}

void TCustomLabel::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        AdjustBounds();
        Invalidate();
        return;
    case CM_DIALOGCHAR:
        if (FFocusControl && FShowAccelChar && Enabled() && Visible() &&
            stdctrls::IsAccelerator(char32_t(Message.WParam), Caption()) && FFocusControl->CanFocus()) {
            FFocusControl->SetFocus();
            Message.Result = 1;
            return;
        }
        break;
    }
    TGraphicControl::WndProc(Message);
}
