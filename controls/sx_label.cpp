// The label paints itself entirely: border, background, then the caption in its 3-D style. Turned
// text goes through a font with an orientation; the canvas places text by its top-left corner, so the
// centred-baseline points of the rotation rules are turned into that corner here.
#include "controls/sx_label.h"

#include "platform/ui/forms.h"
#include "platform/ui/messages.h"

#include <cmath>

namespace sxcontrols {
namespace {
const TEnumInfo RotationInfo("TRotation", {"roNone", "roFlat", "roCurve"});
const TEnumInfo CenterPointInfo("TCenterPoint",
                                {"cpUpperLeft", "cpUpperCenter", "cpUpperRight", "cpLeftCenter", "cpCenter",
                                 "cpRightCenter", "cpLowerLeft", "cpLowerCenter", "cpLowerRight"});
const TEnumInfo CondenseCaptionInfo("TSxCondenseCaption", {"ccNone", "ccAtEnd", "ccWithinPath"});

// Draws Text with its baseline centre (or, with Centred false, its baseline start) at (X, Y), turned
// by the canvas font's orientation.
void TextAtBaseline(TCanvas *c, double x, double y, const AnsiString &text, bool centred) {
    TTextMetric m;
    c->GetTextMetrics(m);
    const double a = c->Font()->Orientation() / 10.0 * M_PI / 180.0;
    const double ca = std::cos(a), sa = std::sin(a);
    const double along = centred ? c->TextWidth(text) / 2.0 : 0;
    // The cell's top-left: back along the baseline, then up by the ascent (both turned).
    const double tx = x - along * ca - m.tmAscent * sa;
    const double ty = y + along * sa - m.tmAscent * ca;
    c->TextOut(int(std::lround(tx)), int(std::lround(ty)), text);
}
} // namespace
} // namespace sxcontrols

std::unique_ptr<TFont> CreateRotatedFont(const TFont *Font, int Angle) {
    auto f = std::make_unique<TFont>();
    f->Assign(Font);
    f->SetOrientation(((Angle % 360) + 360) % 360 * 10);
    return f;
}

bool FontIsTrueType(const TFont *Font) {
    TCanvas probe;
    probe.SetFont(Font);
    TTextMetric m;
    probe.GetTextMetrics(m);
    return (m.tmPitchAndFamily & TMPF_TRUETYPE) != 0;
}

int FontLineHeight(const TFont *Font) {
    TCanvas probe;
    probe.SetFont(Font);
    TTextMetric m;
    probe.GetTextMetrics(m);
    return m.tmHeight + 2;
}

const TMetaClass TSxLabel::StaticClass("TSxLabel", &TLabel::StaticClass, &TSxLabel::Publish,
                                       &ComponentFactory<TSxLabel>);

void TSxLabel::Publish(TPropertyTable &Table) {
    TPublisher<TSxLabel> p(Table);
    using T = TSxLabel;
    auto color = [&p](const char *Name, auto Get, auto Set, TColor Default) {
        p.Integer(Name, Get, Set).Default(Default).Idents(ColorIdentMap());
    };
    p.Integer("Angle", &T::Angle, &T::SetAngle).Default(0);
    p.Enumeration("Rotation", sxcontrols::RotationInfo, &T::Rotation, &T::SetRotation).Default(roNone);
    p.Enumeration("CenterPoint", sxcontrols::CenterPointInfo, &T::CenterPoint, &T::SetCenterPoint).Default(cpCenter);
    p.Enumeration("TextStyle", TextStyleInfo, &T::TextStyle, &T::SetTextStyle).Default(tsNormal);
    p.Boolean("LightTextStyle", &T::LightTextStyle, &T::SetLightTextStyle).Default(false);
    color("HighlightColor", &T::HighlightColor, &T::SetHighlightColor, clBtnHighlight);
    color("ShadowColor", &T::ShadowColor, &T::SetShadowColor, clBtnShadow);
    p.Integer("ShadowDepth", &T::ShadowDepth, &T::SetShadowDepth).Default(2);
    p.Boolean("Blinking", &T::Blinking, &T::SetBlinking).Default(false);
    color("BlinkColor", &T::BlinkColor, &T::SetBlinkColor, clHighlight);
    p.Integer("BlinkIntervalOn", &T::BlinkIntervalOn, &T::SetBlinkIntervalOn).Default(500);
    p.Integer("BlinkIntervalOff", &T::BlinkIntervalOff, &T::SetBlinkIntervalOff).Default(500);
    p.Boolean("FlyByEnabled", &T::FlyByEnabled, &T::SetFlyByEnabled).Default(false);
    color("FlyByColor", &T::FlyByColor, &T::SetFlyByColor, clHighlight);
    p.Enumeration("CondenseCaption", sxcontrols::CondenseCaptionInfo, &T::CondenseCaption, &T::SetCondenseCaption)
        .Default(ccNone);
    auto border = [](auto Member) {
        return std::make_pair([Member](T *Self) { return Self->Border().*Member; },
                              [Member](T *Self, auto V) {
                                  if (Self->Border().*Member == V)
                                      return;
                                  Self->Border().*Member = V;
                                  Self->Invalidate();
                              });
    };
    {
        auto [g, s_] = border(&TSxBorderLook::Outer);
        p.Enumeration("BorderOuter", FrameStyleInfo, g, [s = s_](T *Self, TFrameStyleEx V) {
             s(Self, V);
         }).Default(fsNone);
    }
    {
        auto [g, s_] = border(&TSxBorderLook::Inner);
        p.Enumeration("BorderInner", FrameStyleInfo, g, [s = s_](T *Self, TFrameStyleEx V) {
             s(Self, V);
         }).Default(fsNone);
    }
    {
        auto [g, s_] = border(&TSxBorderLook::Sides);
        p.Set("BorderSides", SideInfo, g, [s = s_](T *Self, TSides V) { s(Self, V); }).Default(AllSides);
    }
    {
        auto [g, s_] = border(&TSxBorderLook::BorderWidth);
        p.Integer("BorderWidth", g, [s = s_](T *Self, int V) { s(Self, V); }).Default(0);
    }
    {
        auto [g, s_] = border(&TSxBorderLook::BevelWidth);
        p.Integer("BevelWidth", g, [s = s_](T *Self, int V) { s(Self, V); }).Default(1);
    }
    {
        auto [g, s_] = border(&TSxBorderLook::FlatColorAdjustment);
        p.Integer("FlatColorAdjustment", g, [s = s_](T *Self, int V) { s(Self, V); }).Default(30);
    }
    auto borderColor = [&](const char *Name, TColor TSxBorderLook::*Member, TColor Default) {
        auto [g, s_] = border(Member);
        p.Integer(Name, g, [s = s_](T *Self, TColor V) { s(Self, V); }).Default(Default).Idents(ColorIdentMap());
    };
    borderColor("BorderColor", &TSxBorderLook::BorderColor, clBtnFace);
    borderColor("BorderHighlight", &TSxBorderLook::BorderHighlight, clBtnHighlight);
    borderColor("BorderShadow", &TSxBorderLook::BorderShadow, clBtnShadow);
    borderColor("FlatColor", &TSxBorderLook::FlatColor, clBtnShadow);
    p.Object("FrameController", &T::FrameController, &T::SetFrameController);
    sxcontrols::SkipSet(p, "FrameSides");
    p.Event("OnMouseEnter", &T::OnMouseEnter);
    p.Event("OnMouseLeave", &T::OnMouseLeave);
}

TSxLabel::TSxLabel(TComponent *AOwner) : TLabel(AOwner) {
    FControlStyle.Include(csOpaque);
    FColor = clBtnFace;
    FParentColor = true;
    FFontColor = FCurrentColor = FSavedColor = Font()->Color();
    BlinkingControls()->AddControl(this);
}

TSxLabel::~TSxLabel() {
    if (FFrameController)
        FFrameController->UnregisterControl(this);
    if (BlinkingListExists()) {
        BlinkingControls()->RemoveControl(this);
        ReleaseBlinkingListWhenEmpty();
    }
}

void TSxLabel::SetAngle(int Value) {
    Value = Value < 0 ? Value + 360 : Value % 360;
    if (FAngle == Value)
        return;
    FAngle = Value;
    const bool loading = ComponentState().Contains(csLoading);
    if (!loading && Value != 0 && !FontIsTrueType(Font()))
        Font()->SetName("Verdana");
    if (Value != 0 && FRotation == roNone)
        FRotation = roFlat;
    AutoSizeToText();
    Invalidate();
}

void TSxLabel::SetRotation(TRotation Value) {
    if (FRotation == Value)
        return;
    FRotation = Value;
    if (!ComponentState().Contains(csLoading) && Value != roNone && !FontIsTrueType(Font()))
        Font()->SetName("Verdana");
    if (Value == roNone || Value == roFlat)
        FAngle = 0;
    if (Value == roFlat)
        FCenterPoint = cpCenter;
    Invalidate();
}

void TSxLabel::SetBlinking(bool Value) {
    if (FBlinking == Value)
        return;
    FBlinking = Value;
    // Switching on only waits for the shared timer; switching off shows the font colour at once.
    if (!Value) {
        FCurrentColor = FFontColor;
        Invalidate();
    }
}

int TSxLabel::BlinkIntervalOn() const { return BlinkingControls()->IntervalOn(); }
void TSxLabel::SetBlinkIntervalOn(int Value) { BlinkingControls()->SetIntervalOn(uint16_t(Value)); }
int TSxLabel::BlinkIntervalOff() const { return BlinkingControls()->IntervalOff(); }
void TSxLabel::SetBlinkIntervalOff(int Value) { BlinkingControls()->SetIntervalOff(uint16_t(Value)); }

void TSxLabel::SetBlinkPhase(bool On) {
    FCurrentColor = On ? FBlinkColor : FFontColor;
    Invalidate();
    Update();
}

void TSxLabel::SetFlyByEnabled(bool Value) {
    if (FFlyByEnabled == Value)
        return;
    FFlyByEnabled = Value;
    if (!Value && FFlyByActive) {
        FFlyByActive = false;
        Font()->SetColor(FSavedColor);
    }
}

void TSxLabel::SetCondenseCaption(TSxCondenseCaption Value) {
    if (FCondenseCaption == Value)
        return;
    FCondenseCaption = Value;
    if (Value != ccNone)
        SetAutoSize(false);
    Invalidate();
}

void TSxLabel::SetFrameController(TSxFrameController *Value) {
    sxcontrols::LinkFrameController(this, FFrameController, Value);
}

void TSxLabel::ApplyFrameController() {
    if (sxcontrols::TakeControllerBorder(FFrameController, this, FBorder.Outer, FBorder.Sides, FBorder.FlatColor,
                                         FBorder.FlatColorAdjustment, FBorder.BorderHighlight, FBorder.BorderShadow))
        Invalidate();
}

void TSxLabel::Notification(TComponent *AComponent, TOperation Operation) {
    TLabel::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFrameController)
        FFrameController = nullptr;
}

void TSxLabel::Loaded() {
    TLabel::Loaded();
    if (FRotation == roNone && FAngle != 0)
        FRotation = roFlat;
    if (FRotation != roNone && !FontIsTrueType(Font()))
        Font()->SetName("Verdana");
    FFontColor = FCurrentColor = Font()->Color();
    AutoSizeToText();
}

void TSxLabel::FontChanged() {
    if (ComponentState().Contains(csLoading))
        return;
    FFontColor = Font()->Color();
    if (!FBlinking)
        FCurrentColor = FFontColor;
    if (FAngle != 0 && !FontIsTrueType(Font()))
        FAngle = 0;
}

void TSxLabel::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case CM_BLINKQUERY:
        Message.Result = FBlinking ? 1 : 0;
        return;
    case CM_BLINKPHASE:
        if (FBlinking)
            SetBlinkPhase(Message.WParam != 0);
        return;
    case CM_FONTCHANGED:
        TLabel::WndProc(Message);
        FontChanged();
        AutoSizeToText();
        return;
    case CM_TEXTCHANGED:
        TLabel::WndProc(Message);
        AutoSizeToText();
        return;
    case CM_MOUSEENTER:
        if (ComponentState().Contains(csDesigning))
            break;
        if (FFlyByEnabled && !FFlyByActive) {
            FFlyByActive = true;
            FSavedColor = Font()->Color();
            Font()->SetColor(FFlyByColor);
        }
        if (OnMouseEnter)
            OnMouseEnter(this);
        break;
    case CM_MOUSELEAVE:
        if (FFlyByEnabled && FFlyByActive) {
            FFlyByActive = false;
            Font()->SetColor(FSavedColor);
        }
        if (OnMouseLeave)
            OnMouseLeave(this);
        break;
    default:
        break;
    }
    TLabel::WndProc(Message);
}

TRect TSxLabel::AdjustRectForBorders(TRect Rect, bool IncludeBorderWidth) const {
    return ::AdjustRectForBorders(Rect, FBorder, IncludeBorderWidth);
}

TAlignment TSxLabel::ShownAlignment() const {
    if (!UseRightToLeftAlignment())
        return Alignment();
    return Alignment() == taLeftJustify ? taRightJustify : Alignment() == taRightJustify ? taLeftJustify : taCenter;
}

unsigned TSxLabel::TextFlags(bool ForDrawing) const {
    unsigned f = ShownAlignment() == taRightJustify ? DT_RIGHT : ShownAlignment() == taCenter ? DT_CENTER : DT_LEFT;
    f |= DT_EXPANDTABS;
    if (UseRightToLeftReading())
        f |= DT_RTLREADING;
    if (WordWrap())
        f |= DT_WORDBREAK;
    if (!ShowAccelChar())
        f |= DT_NOPREFIX;
    if (FCondenseCaption == ccAtEnd)
        f |= DT_END_ELLIPSIS;
    else if (FCondenseCaption == ccWithinPath)
        f |= DT_PATH_ELLIPSIS;
    (void)ForDrawing;
    return f;
}

TRect TSxLabel::ExtentForText(TRect Rect) const {
    auto width = [this](TFrameStyleEx s) { return FrameStyleWidth(s, FBorder.BevelWidth); };
    const int frame = width(FBorder.Outer) + width(FBorder.Inner);
    const TSides s = FBorder.Sides;
    Rect.Right += (s.Contains(sdLeft) ? frame : 0) + (s.Contains(sdRight) ? frame : 0) + 2 * FBorder.BorderWidth;
    Rect.Bottom += (s.Contains(sdTop) ? frame : 0) + (s.Contains(sdBottom) ? frame : 0) + 2 * FBorder.BorderWidth;
    if (FRotation == roNone && FTextStyle == tsShadow) {
        Rect.Right += FShadowDepth;
        Rect.Bottom += FShadowDepth;
    }
    if (FRotation == roFlat && FAngle != 0 && FAngle != 180) {
        if (FTextStyle == tsShadow) {
            Rect.Right += FShadowDepth / 2;
            Rect.Bottom += FShadowDepth / 2;
        }
        double a = (FAngle % 90) * M_PI / 180.0;
        if (FAngle == 90 || FAngle == 270)
            a += M_PI / 2;
        const double w = Rect.Width(), h = Rect.Height();
        const int w2 = int(std::lround(std::abs(std::cos(a) * w + std::sin(a) * h)));
        const int h2 = int(std::lround(std::abs(std::cos(a) * h + std::sin(a) * w)));
        Rect.Right = Rect.Left + w2;
        Rect.Bottom = Rect.Top + h2;
    }
    return Rect;
}

void TSxLabel::AutoSizeToText() {
    if (!AutoSize() || ComponentState().Contains(csReading) || ComponentState().Contains(csLoading))
        return;
    TRect r = AdjustRectForBorders(ClientRect(), true);
    OffsetRect(r, -r.Left, -r.Top);
    TCanvas probe;
    probe.SetFont(Font());
    const AnsiString text = Caption().empty() ? AnsiString(" ") : Caption();
    probe.DrawText(text, r, DT_CALCRECT | (TextFlags(false) & ~unsigned(DT_CENTER | DT_RIGHT)));
    r = ExtentForText(r);
    int left = Left();
    if (ShownAlignment() == taRightJustify)
        left = Left() + Width() - r.Width();
    SetBounds(left, Top(), r.Width(), r.Height());
}

void TSxLabel::Paint() {
    TCanvas *c = Canvas();
    const TRect all{0, 0, Width(), Height()};
    TSxBorderLook look = FBorder;
    look.Transparent = Transparent();
    look.ParentColor = Parent() ? Parent()->Color() : Color();
    look.Color = Color();
    const TRect inside = PaintInnerOuterFrames(c, all, look);
    if (!Transparent())
        FillRect(c, inside, Color());
    c->Brush()->SetStyle(bsClear);
    c->SetFont(Font());
    if (FRotation == roCurve)
        PaintCurve(c);
    else
        PaintCaption(c, AdjustRectForBorders(ClientRect(), true));
    c->Brush()->SetStyle(bsSolid);
}

void TSxLabel::DrawInStyle(const std::function<void(TColor, int, int)> &Draw, int ShadowOffset, int TextOffset) {
    if (!Enabled()) {
        Draw(clBtnHighlight, 1, 1);
        Draw(clBtnShadow, 0, 0);
        return;
    }
    if (FTextStyle == tsRaised) {
        if (!FLightTextStyle)
            Draw(FShadowColor, 1, 1);
        Draw(FHighlightColor, -1, -1);
    } else if (FTextStyle == tsRecessed) {
        Draw(FHighlightColor, 1, 1);
        if (!FLightTextStyle)
            Draw(FShadowColor, -1, -1);
    } else if (FTextStyle == tsShadow) {
        Draw(FShadowColor, ShadowOffset, ShadowOffset);
    }
    Draw(FCurrentColor, TextOffset, TextOffset);
}

void TSxLabel::PaintCaption(TCanvas *C, const TRect &Text) {
    if (FRotation == roFlat) {
        PaintFlat(C, Text);
        return;
    }
    const AnsiString text = Caption();
    const unsigned flags = TextFlags(true);
    auto laidOut = [&]() {
        TRect r = Text;
        if (Layout() == tlCenter || Layout() == tlBottom) {
            TRect m = r;
            C->DrawText(text, m, flags | DT_CALCRECT);
            int dy = Height() - FBorder.BorderWidth - m.Bottom;
            if (Layout() == tlCenter)
                dy /= 2;
            OffsetRect(r, 0, dy);
        }
        if (FTextStyle == tsShadow) {
            if (ShownAlignment() == taRightJustify)
                r.Right -= FShadowDepth;
            if (Layout() == tlBottom)
                OffsetRect(r, 0, -FShadowDepth);
        }
        return r;
    };
    auto draw = [&](TColor colour, int dx, int dy) {
        TRect r = laidOut();
        OffsetRect(r, dx, dy);
        C->Font()->SetColor(colour);
        C->DrawText(text, r, flags);
    };
    DrawInStyle(draw, FShadowDepth, 0);
}

void TSxLabel::PaintFlat(TCanvas *C, const TRect &Text) {
    const AnsiString text = Caption();
    const int d = FShadowDepth / 2;
    const int dd = FTextStyle == tsShadow ? d : 0;
    const TPoint centre{Width() / 2, Height() / 2};
    const double theta = FAngle * M_PI / 180.0 + M_PI / 2;
    const int h = C->TextHeight("Pp");
    const double q = h / 4.0;
    const int w = C->TextWidth(text);
    const int H = h + dd, W = w + dd;
    // The baseline centre of the text; angles 0 and 360 place the top instead.
    double x = centre.x - std::round(std::cos(theta) * q);
    double y = centre.y + std::round(std::sin(theta) * q);
    bool fromTop = false;
    if (FAngle == 0) {
        fromTop = true;
        x = ShownAlignment() == taCenter         ? centre.x
            : ShownAlignment() == taRightJustify ? Text.Right - w - 2 * dd + w / 2.0
                                                 : Text.Left + dd + w / 2.0;
        y = centre.y - H / 2;
    } else if (FAngle == 90) {
        y = ShownAlignment() == taCenter
                ? Text.Bottom - (Text.Bottom - W) / 2 - W / 2.0
                : (ShownAlignment() == taRightJustify ? Text.Top + W + dd : Text.Bottom - dd) - w / 2.0;
    } else if (FAngle == 180) {
        x = (ShownAlignment() == taCenter         ? Text.Right - (Text.Right - W) / 2
             : ShownAlignment() == taRightJustify ? Text.Left + W
                                                  : Text.Right - dd) -
            w / 2.0;
        y = centre.y - H / 4;
    } else if (FAngle == 270) {
        y = (ShownAlignment() == taCenter         ? (Text.Bottom - W) / 2
             : ShownAlignment() == taRightJustify ? Text.Bottom - W - dd
                                                  : Text.Top + dd) +
            w / 2.0;
    }
    auto rotated = CreateRotatedFont(C->Font(), FAngle);
    C->SetFont(rotated.get());
    const int saved = C->SaveState();
    C->IntersectClipRect(Text);
    auto draw = [&](TColor colour, int dx, int dy) {
        C->Font()->SetColor(colour);
        if (fromTop) {
            C->TextOut(int(std::lround(x - w / 2.0)) + dx, int(y) + dy, text);
        } else {
            sxcontrols::TextAtBaseline(C, x + dx, y + dy, text, true);
        }
    };
    DrawInStyle(draw, d, FTextStyle == tsShadow ? -d : 0);
    C->RestoreState(saved);
}

void TSxLabel::PaintCurve(TCanvas *C) {
    const int W = Width(), H = Height(), B = FBorder.BorderWidth;
    TPoint p;
    int rx = 0, ry = 0;
    const bool midX = FCenterPoint == cpUpperCenter || FCenterPoint == cpCenter || FCenterPoint == cpLowerCenter;
    const bool midY = FCenterPoint == cpLeftCenter || FCenterPoint == cpCenter || FCenterPoint == cpRightCenter;
    const bool right = FCenterPoint == cpUpperRight || FCenterPoint == cpRightCenter || FCenterPoint == cpLowerRight;
    const bool lower = FCenterPoint == cpLowerLeft || FCenterPoint == cpLowerCenter || FCenterPoint == cpLowerRight;
    p.x = midX ? W / 2 : right ? W - B : B;
    p.y = midY ? H / 2 : lower ? H - B : B;
    rx = (midX ? W / 2 : W) - 2 * B;
    ry = (midY ? H / 2 : H) - 2 * B;
    // Nothing to lay text along.
    if (rx <= 0 || ry <= 0)
        return;
    const AnsiString text = Caption();
    const int h = C->TextHeight("Yy");
    const double step = (C->TextWidth("w") + 2.0) / rx;
    double theta = FAngle * M_PI / 180.0;
    const std::unique_ptr<TFont> base = std::make_unique<TFont>();
    base->Assign(C->Font());
    for (size_t i = 0; i < text.size();) {
        // One UTF-8 character at a time.
        size_t n = 1;
        while (i + n < text.size() && (uint8_t(text[i + n]) & 0xC0) == 0x80)
            ++n;
        const AnsiString ch = text.substr(i, n);
        i += n;
        const double x = p.x - std::round(std::sin(theta) * (rx - h));
        const double y = p.y - std::round(std::cos(theta) * (ry - h));
        auto f = CreateRotatedFont(base.get(), int(std::lround(theta * 180 / M_PI)));
        C->SetFont(f.get());
        auto draw = [&](TColor colour, int dx, int dy) {
            C->Font()->SetColor(colour);
            sxcontrols::TextAtBaseline(C, x + dx, y + dy, ch, true);
        };
        DrawInStyle(draw, FShadowDepth, 0);
        theta -= step;
    }
    C->SetFont(base.get());
}
