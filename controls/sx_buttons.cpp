// Buttons paint their face from the suite's painters (classic look, or the hot-tracking look with
// cut corners), and clicks come from AdvanceState so that a group button toggles before its click.
#include "controls/sx_buttons.h"

#include "controls/bitmap_routines.h"
#include "controls/parent_background.h"
#include "controls/sx_button_publish.h"
#include "platform/core/scope_guard.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/image_list.h"

#include <algorithm>

namespace sxcontrols {
namespace {

// The caption's text flags for an alignment.
unsigned AlignFlag(TAlignment a) { return a == taLeftJustify ? DT_LEFT : a == taRightJustify ? DT_RIGHT : DT_CENTER; }

// The 8 x 8 pattern of a button that is down in a group.
std::unique_ptr<TBitmap> BuildDownPattern(TColor Color) {
    auto bmp = std::make_unique<TBitmap>(8, 8, pfDevice);
    FillRect(bmp->Canvas(), {0, 0, 8, 8}, Color);
    const TColor dot = ColorToRGB(Color) == 0xC0C0C0 ? TColor(0x808080) : TColor(0xC0C0C0);
    for (int y = 0; y < 8; ++y)
        for (int x = y % 2; x < 8; x += 2)
            bmp->Canvas()->SetPixels(x, y, dot);
    return bmp;
}

// The banded face of a hot-tracking button at rest.
void PaintBandedFace(TCanvas *c, const TRect &r, TColor color) {
    const TColor top[] = {LightenColor(color, 20), LightenColor(color, 15), LightenColor(color, 10)};
    const TColor bottom[] = {DarkenColor(color, 10), DarkenColor(color, 20), DarkenColor(color, 30)};
    for (int i = 0; i < 3; ++i)
        FillRect(c, {r.Left, r.Top + i, r.Right, r.Top + i + 1}, top[i]);
    FillRect(c, {r.Left, r.Top + 3, r.Right - 3, r.Bottom - 3}, color);
    for (int i = 0; i < 3; ++i) {
        // Each bottom row turns up the right side to the third row.
        FillRect(c, {r.Left, r.Bottom - 3 + i, r.Right, r.Bottom - 2 + i}, bottom[i]);
        FillRect(c, {r.Right - 3 + i, r.Top + 3, r.Right - 2 + i, r.Bottom - 3 + i}, bottom[i]);
    }
}

// The hot ring of a hot-tracking button: base colour B, ring colour C.
void PaintHotRing(TCanvas *c, TRect r, TColor b, TColor ring, TColor face) {
    const TColor dark = DarkenColor(b, 30);
    r = PaintBevel(c, r, ring, dark, AllSides, 1);
    r = PaintBevel(c, r, DarkenColor(ring, 10), LightenColor(dark, 10), AllSides, 1);
    FillRect(c, r, face);
}

} // namespace

void PaintText3D(TCanvas *Canvas, const TSxButtonLook &Look, const AnsiString &Text, TRect Rect, unsigned Flags,
                 bool Enabled, TColor FontColor, bool RightToLeft) {
    Canvas->Brush()->SetStyle(bsClear);
    TRect m = Rect;
    Canvas->DrawText(Text, m, DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_EXPANDTABS);
    const int h = m.Height();
    if (Look.AlignmentVertical == avCenter) {
        Rect.Top = (Rect.Top + Rect.Bottom - h) / 2;
        Rect.Bottom = Rect.Top + h;
    } else if (Look.AlignmentVertical == avBottom) {
        Rect.Top = Rect.Bottom - h - 1;
    }
    if (RightToLeft)
        Flags |= DT_RIGHT | DT_RTLREADING;
    auto draw = [&](TColor colour, int dx, int dy) {
        TRect r = Rect;
        OffsetRect(r, dx, dy);
        Canvas->Font()->SetColor(colour);
        Canvas->DrawText(Text, r, Flags);
    };
    const bool right = (Flags & DT_RIGHT) != 0;
    if (Enabled) {
        const int depth = Look.TextShadowDepth;
        if (Look.TextStyle == tsRaised || Look.TextStyle == tsRecessed) {
            const bool raised = Look.TextStyle == tsRaised;
            const TColor u = raised ? Look.TextHighlightColor : Look.TextShadowColor;
            const TColor l = raised ? Look.TextShadowColor : Look.TextHighlightColor;
            if (!raised || !Look.LightTextStyle)
                draw(l, 1, 1);
            if (raised || !Look.LightTextStyle)
                draw(u, -1, -1);
        } else if (Look.TextStyle == tsShadow) {
            draw(Look.TextShadowColor, right ? 0 : depth, depth);
        }
        draw(FontColor, right ? -depth : 0, 0);
    } else {
        draw(clBtnHighlight, 1, 1);
        draw(clBtnShadow, 0, 0);
    }
    Canvas->Font()->SetColor(FontColor);
    Canvas->Brush()->SetStyle(bsSolid);
}

} // namespace sxcontrols

// --- TSxButton --------------------------------------------------------------------------------------

const TMetaClass TSxButton::StaticClass("TSxButton", &TButton::StaticClass, &TSxButton::Publish,
                                        &ComponentFactory<TSxButton>);

void TSxButton::Publish(TPropertyTable &Table) {
    TPublisher<TSxButton> p(Table);
    using T = TSxButton;
    sxcontrols::PublishLook(p);
    p.Enumeration("Alignment", AlignmentInfo, &T::Alignment, &T::SetAlignment).Default(taCenter);
    p.Enumeration(
         "AlignmentVertical", sxcontrols::SxAlignmentVerticalInfo,
         [](T *Self) { return Self->FLook.AlignmentVertical; },
         [](T *Self, TAlignmentVertical V) {
             Self->FLook.AlignmentVertical = V;
             Self->Invalidate();
         })
        .Default(avCenter);
    p.Boolean("AllowAllUp", &T::AllowAllUp, &T::SetAllowAllUp).Default(false);
    p.Boolean("Down", &T::Down, &T::SetDown).Default(false);
    p.Boolean("DropDownOnEnter", &T::DropDownOnEnter, &T::SetDropDownOnEnter).Default(true);
    p.Integer("GroupIndex", &T::GroupIndex, &T::SetGroupIndex).Default(0);
    p.Boolean("HotTrack", &T::HotTrack, &T::SetHotTrack).Default(false);
    p.Boolean("ShowDownPattern", &T::ShowDownPattern, &T::SetShowDownPattern).Default(true);
    p.Boolean("ShowFocusRect", &T::ShowFocusRect, &T::SetShowFocusRect).Default(true);
    p.Enumeration("TextStyle", TextStyleInfo, &T::TextStyle, &T::SetTextStyle).Default(tsNormal);
    p.Boolean("ThemeAware", &T::ThemeAware, &T::SetThemeAware).Default(true);
    p.Boolean("Transparent", &T::Transparent, &T::SetTransparent).Default(false);
    // Older forms: read into HotTrack, never written.
    p.Boolean(
         "FrameFlat", [](T *) { return false; }, &T::SetHotTrack)
        .Stored(false);
}

TSxButton::TSxButton(TComponent *AOwner) : TButton(AOwner) {
    // Clicks come from AdvanceState, not from the generic mouse-up click.
    FControlStyle.Exclude(csClickEvents);
    FParentColor = false;
    FColor = clBtnFace;
    SetBounds(Left(), Top(), 75, 25);
}

void TSxButton::SetTextStyle(TTextStyle Value) {
    if (FLook.TextStyle == Value)
        return;
    FLook.TextStyle = Value;
    Invalidate();
}

void TSxButton::SetThemeAware(bool Value) {
    if (FLook.ThemeAware == Value)
        return;
    FLook.ThemeAware = Value;
    Invalidate();
}

void TSxButton::SetHotTrack(bool Value) {
    if (FLook.HotTrack == Value)
        return;
    FLook.HotTrack = Value;
    // The rounded hot-tracking frame shows the parent around its corners.
    SetTransparent(Value);
    Invalidate();
}

void TSxButton::SetTransparent(bool Value) {
    if (FLook.Transparent == Value)
        return;
    FLook.Transparent = Value;
    Invalidate();
}

void TSxButton::SetAlignment(TAlignment Value) {
    if (FAlignment == Value)
        return;
    FAlignment = Value;
    Invalidate();
}

void TSxButton::SetShowDownPattern(bool Value) {
    if (FShowDownPattern == Value)
        return;
    FShowDownPattern = Value;
    Invalidate();
}

void TSxButton::SetShowFocusRect(bool Value) {
    if (FShowFocusRect == Value)
        return;
    FShowFocusRect = Value;
    Invalidate();
}

void TSxButton::SetDown(bool Value) {
    if (FGroupIndex == 0)
        Value = false;
    if (Value == FDown)
        return;
    // A down button in a group without AllowAllUp is not raised by setting Down.
    if (FDown && FGroupIndex != 0 && !FAllowAllUp)
        return;
    FDown = Value;
    FState = Value ? bsExclusive : bsUp;
    Invalidate();
    if (Value)
        Broadcast();
}

void TSxButton::SetGroupIndex(int Value) {
    if (FGroupIndex == Value)
        return;
    FGroupIndex = Value;
    Broadcast();
}

void TSxButton::SetAllowAllUp(bool Value) {
    if (FAllowAllUp == Value)
        return;
    FAllowAllUp = Value;
    Broadcast();
}

void TSxButton::Broadcast() { sxcontrols::NotifyGroup(this, CM_SXBUTTONPRESSED, FGroupIndex); }

bool TSxButton::Active() const {
    TCustomForm *form = GetParentForm(const_cast<TSxButton *>(this));
    TWinControl *focused = form ? form->ActiveControl() : nullptr;
    if (focused && dynamic_cast<TButton *>(focused))
        return focused == this;
    return Default();
}

// A focus change can move the default look from one button to another.
void TSxButton::RepaintButtons() {
    TCustomForm *form = GetParentForm(this);
    if (!form)
        return;
    std::function<void(TWinControl *)> walk = [&](TWinControl *w) {
        for (int i = 0; i < w->ControlCount(); ++i) {
            TControl *c = w->Controls(i);
            if (dynamic_cast<TSxButton *>(c))
                c->Invalidate();
            if (auto *wc = dynamic_cast<TWinControl *>(c))
                walk(wc);
        }
    };
    walk(form);
}

void TSxButton::AdvanceState() {
    if (FGroupIndex != 0)
        SetDown(!FDown);
    else
        Invalidate();
    FClicking = true;
    TScopeExit done([this] { FClicking = false; });
    Click();
}

void TSxButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && Enabled()) {
        if (CanFocus() && !Focused())
            SetFocus();
        if (Focused()) {
            FShownDown = true;
            FDragging = true;
            Invalidate();
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TSxButton::MouseMove(TShiftState Shift, int X, int Y) {
    if (FDragging) {
        const bool inside = X >= 0 && Y >= 0 && X < ClientWidth() && Y < ClientHeight();
        if (inside != FShownDown) {
            FShownDown = inside;
            Invalidate();
        }
    }
    TCustomControl::MouseMove(Shift, X, Y);
}

void TSxButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControlGuard guard(this);
    if (FDragging && Button == mbLeft) {
        FDragging = false;
        FShownDown = false;
        if (X >= 0 && Y >= 0 && X < ClientWidth() && Y < ClientHeight())
            AdvanceState();
        if (!guard)
            return;
        Invalidate();
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TSxButton::KeyDown(unsigned short &Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_SPACE && !Shift.Contains(ssAlt)) {
        FKeyToggle = true;
        FShownDown = true;
        Invalidate();
        Key = 0;
    }
}

void TSxButton::KeyUp(unsigned short &Key, TShiftState Shift) {
    TCustomControl::KeyUp(Key, Shift);
    if (Key == VK_SPACE) {
        TControlGuard guard(this);
        FShownDown = false;
        Key = 0;
        if (FKeyToggle) {
            FKeyToggle = false;
            AdvanceState();
        }
        if (guard)
            Invalidate();
    }
}

void TSxButton::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case CM_DIALOGKEY: {
        // Enter reaches the active button (the focused one, or the default one while no button has
        // the focus), Escape the cancel button; never with Shift, Ctrl or Alt held.
        const bool enter = Message.WParam == VK_RETURN && Active();
        const bool escape = Message.WParam == VK_ESCAPE && Cancel();
        const bool modifiers = (GetKeyState(VK_SHIFT) | GetKeyState(VK_CONTROL) | GetKeyState(VK_MENU)) & 0x8000;
        if ((enter || escape) && !modifiers && CanFocus()) {
            Click();
            Message.Result = 1;
        }
        return;
    }
    case WM_KEYDOWN:
        // Enter on the focused button is a dialog key, handled above.
        if (Message.WParam == VK_RETURN)
            return;
        break;
    case CM_SXBUTTONPRESSED:
        if (sxcontrols::ReceiveGroupNotice(this, Message.WParam, Message.LParam, FGroupIndex, FDown, FAllowAllUp)) {
            FState = bsUp;
            Invalidate();
        }
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        if (Message.Msg == CM_MOUSEENTER && ComponentState().Contains(csDesigning))
            break;
        FMouseOver = Message.Msg == CM_MOUSEENTER;
        if (FLook.HotTrack)
            Invalidate();
        if (FMouseOver ? bool(OnMouseEnter) : bool(OnMouseLeave))
            (FMouseOver ? OnMouseEnter : OnMouseLeave)(this);
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (Message.Msg == WM_KILLFOCUS) {
            FShownDown = false;
            FKeyToggle = false;
            FDragging = false;
        }
        RepaintButtons();
        break;
    default:
        break;
    }
    TButton::WndProc(Message);
}

void TSxButton::Paint() {
    TCanvas *c = Canvas();
    const TRect client = ClientRect();
    TRect r = client;
    const bool pressed = Pressed();
    const bool active = Active() || Focused();
    if (FLook.Transparent)
        PaintParentBackground(this, c, false);
    else
        FillRect(c, client, Color());
    TRect focus = client;
    InflateRect(focus, FLook.HotTrack ? -3 : -4, FLook.HotTrack ? -3 : -4);
    if (FGroupIndex != 0 && pressed)
        OffsetRect(focus, 1, 1);
    if (FLook.HotTrack) {
        if (Enabled()) {
            PaintCutCornerFrame(c, r, DarkenColor(clBtnFace, 20), LightenColor(clBtnFace, 20));
            InflateRect(r, -1, -1);
            const TColor inner = Color() == clBtnFace ? cl3DDkShadow : DarkenColor(Color(), 150);
            PaintCutCornerFrame(c, r, inner, inner);
            InflateRect(r, -1, -1);
            if (pressed) {
                FillRect(c, r, DarkenColor(Color(), 10));
            } else if (FMouseOver) {
                const bool actual = FLook.HotTrackColorType == htctActual;
                const TColor b = actual ? FLook.HotTrackColor : ComplementTrackColor(FLook.HotTrackColor, 180);
                const TColor ring = actual ? LightenColor(FLook.HotTrackColor, 30) : b;
                sxcontrols::PaintHotRing(c, r, b, ring, Color());
            } else if (FGroupIndex != 0 || !active || FShownDown) {
                sxcontrols::PaintBandedFace(c, r, Color());
            } else {
                const TColor b = Hsl240ToRgb(HueOf(FLook.HighlightColor), 220, 220);
                sxcontrols::PaintHotRing(c, r, b, b, Color());
            }
        } else {
            InflateRect(r, -1, -1);
            const TColor frame = Color() == clBtnFace ? LightenColor(clBtnShadow, 30) : DarkenColor(Color(), 80);
            PaintCutCornerFrame(c, r, frame, frame);
            InflateRect(r, -1, -1);
            FillRect(c, r, Color());
        }
    } else {
        if (FGroupIndex == 0 && ((active && !FShownDown) || FClicking))
            r = PaintSides(c, r, clWindowFrame, clWindowFrame, AllSides);
        const bool face = Color() == clBtnFace;
        if (FGroupIndex != 0)
            r = face ? PaintFrameStyle(c, r, pressed ? fsLowered : fsButtonUp)
                     : (pressed ? PaintColorFrameStyle(c, r, Color(), fsLowered)
                                : PaintColorButtonFrame(c, r, Color(), false));
        else
            r = face ? PaintButtonFrame(c, r, FShownDown) : PaintColorButtonFrame(c, r, Color(), FShownDown);
    }
    if (FGroupIndex != 0 && FState == bsExclusive && FShowDownPattern) {
        auto pattern = sxcontrols::BuildDownPattern(Color());
        TileBitmap(c, pattern.get(), r);
    }
    c->SetFont(Font());
    c->Brush()->SetColor(Color());
    PaintCaption();
    if (Focused() && FShowFocusRect)
        PaintDottedFocusFrame(c, focus);
}

TRect TSxButton::GetCaptionRect() {
    TRect r = ClientRect();
    InflateRect(r, -5, -5);
    if (!FLook.HotTrack && ((FGroupIndex != 0 && (FState == bsDown || FState == bsExclusive)) || FShownDown))
        OffsetRect(r, 1, 1);
    return r;
}

void TSxButton::PaintCaption() {
    PaintText3D(Canvas(), GetCaptionRect(), sxcontrols::AlignFlag(FAlignment) | DT_WORDBREAK | DT_EXPANDTABS);
}

void TSxButton::PaintText3D(TCanvas *C, TRect Rect, unsigned Flags) {
    sxcontrols::PaintText3D(C, FLook, Caption(), Rect, Flags, Enabled(), Font()->Color(), UseRightToLeftReading());
}

// --- TSxBitBtn --------------------------------------------------------------------------------------

namespace sxcontrols {
namespace {
struct TKindInfo {
    const char *Caption;
    int ModalResult;
    bool Default, Cancel;
};
const TKindInfo Kinds[] = {
    {"", 0, false, false},       {"OK", 1, true, false},       {"Cancel", 2, false, true},  {"&Help", 0, false, false},
    {"&Yes", 6, true, false},    {"&No", 7, false, true},      {"&Close", 0, false, false}, {"Abort", 3, false, false},
    {"&Retry", 4, false, false}, {"&Ignore", 5, false, false}, {"&All", 8, false, false},
};
} // namespace
} // namespace sxcontrols

namespace sxcontrols {
namespace {
// The stock kinds' glyphs: an enabled and a disabled 18 x 18 cell on an olive key colour, drawn on
// first use and kept until shut-down.
constexpr int KindCell = 18;
constexpr TColor KindKey = TColor(0x008080);

void DrawKindMark(TCanvas *c, TBitBtnKind kind, int x0, TColor ink) {
    auto line = [&](int x1, int y1, int x2, int y2, int width) {
        c->Pen()->SetColor(ink);
        c->Pen()->SetWidth(width);
        c->MoveTo(x0 + x1, y1);
        c->LineTo(x0 + x2, y2);
    };
    c->Brush()->SetStyle(bsClear);
    switch (kind) {
    case bkOK:
    case bkYes:
        line(3, 9, 7, 13, 3);
        line(7, 13, 14, 4, 3);
        break;
    case bkAll:
        line(1, 9, 4, 12, 2);
        line(4, 12, 9, 5, 2);
        line(8, 10, 11, 13, 2);
        line(11, 13, 16, 5, 2);
        break;
    case bkCancel:
    case bkClose:
        line(4, 4, 14, 14, 3);
        line(14, 4, 4, 14, 3);
        break;
    case bkNo:
        c->Pen()->SetColor(ink);
        c->Pen()->SetWidth(2);
        c->Ellipse(x0 + 3, 3, x0 + 15, 15);
        line(5, 13, 13, 5, 2);
        break;
    case bkAbort:
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(ink);
        c->Pen()->SetColor(ink);
        c->Pen()->SetWidth(1);
        c->Rectangle(x0 + 4, 4, x0 + 14, 14);
        break;
    case bkRetry:
        c->Pen()->SetColor(ink);
        c->Pen()->SetWidth(2);
        c->Arc(x0 + 3, 3, x0 + 15, 15, x0 + 15, 6, x0 + 9, 3);
        line(13, 2, 15, 7, 2);
        line(15, 7, 10, 7, 2);
        break;
    case bkIgnore:
        line(3, 9, 14, 9, 3);
        line(10, 5, 14, 9, 3);
        line(14, 9, 10, 13, 3);
        break;
    case bkHelp: {
        TFont font;
        font.SetName("DejaVu Sans");
        font.SetHeight(-16);
        font.SetStyle(TFontStyles{fsBold});
        font.SetColor(ink);
        c->SetFont(&font);
        c->TextOut(x0 + 4, 0, "?");
        break;
    }
    case bkCustom:
        break;
    }
    c->Pen()->SetWidth(1);
    c->Brush()->SetStyle(bsSolid);
}

TBitmap *KindGlyph(TBitBtnKind kind) {
    static std::unique_ptr<TBitmap> cache[bkAll + 1];
    std::unique_ptr<TBitmap> &glyph = cache[kind];
    if (!glyph) {
        glyph = std::make_unique<TBitmap>(2 * KindCell, KindCell, pfDevice);
        TCanvas *c = glyph->Canvas();
        FillRect(c, {0, 0, 2 * KindCell, KindCell}, KindKey);
        static const TColor inks[] = {clBlack,          TColor(0x00A000), TColor(0x0000C0), TColor(0xC00000),
                                      TColor(0x00A000), TColor(0x0000C0), TColor(0x0000C0), TColor(0x0000C0),
                                      TColor(0x00A000), TColor(0x606060), TColor(0x00A000)};
        DrawKindMark(c, kind, 0, inks[kind]);
        // Disabled: the mark embossed in the 3-D shades.
        DrawKindMark(c, kind, KindCell + 1, clBtnHighlight);
        DrawKindMark(c, kind, KindCell, clBtnShadow);
    }
    return glyph.get();
}
} // namespace
} // namespace sxcontrols

const TMetaClass TSxBitBtn::StaticClass("TSxBitBtn", &TSxButton::StaticClass, &TSxBitBtn::Publish,
                                        &ComponentFactory<TSxBitBtn>);

void TSxBitBtn::Publish(TPropertyTable &Table) {
    TPublisher<TSxBitBtn> p(Table);
    using T = TSxBitBtn;
    // A stock kind brings its own caption, glyph and results: only what differs from it is stored.
    const auto custom = [](T *Self) { return Self->Kind() == bkCustom; };
    p.Boolean("Default", &T::Default, &T::SetDefault).Default(false).Stored(custom);
    p.Boolean("Cancel", &T::Cancel, &T::SetCancel).Default(false).Stored(custom);
    p.Integer("ModalResult", &T::ModalResult, &T::SetModalResult).Default(0).Stored(custom);
    p.String("Caption", &T::Caption, &T::SetCaption).Stored([](T *Self) {
        return Self->Caption() != sxcontrols::Kinds[Self->Kind()].Caption;
    });
    p.Object("Glyph", &T::Glyph, &T::SetGlyph).Stored(custom);
    p.Integer("NumGlyphs", &T::NumGlyphs, &T::SetNumGlyphs).Default(1).Stored(custom);
    p.Enumeration("Kind", BitBtnKindInfo, &T::Kind, &T::SetKind).Default(bkCustom);
    p.Enumeration("Layout", ButtonLayoutInfo, &T::Layout, &T::SetLayout).Default(blGlyphLeft);
    p.Integer("Margin", &T::Margin, &T::SetMargin).Default(2);
    p.Integer("Spacing", &T::Spacing, &T::SetSpacing).Default(4);
    p.Object("Images", &T::Images, &T::SetImages);
    p.Integer("ImageIndex", &T::ImageIndex, &T::SetImageIndex).Default(-1);
    p.Integer("DisabledIndex", &T::DisabledIndex, &T::SetDisabledIndex).Default(-1);
}

TSxBitBtn::TSxBitBtn(TComponent *AOwner) : TSxButton(AOwner), FGlyph(std::make_unique<TBitmap>()) {
    FImageChangeLink.OnChange = [this](TObject *) { Invalidate(); };
    // A picture changed in place (a form's glyph data) counts as a new glyph.
    FGlyph->OnChange = [this](TObject *) { GlyphChanged(); };
}

TSxBitBtn::~TSxBitBtn() = default;

void TSxBitBtn::SetGlyph(const TBitmap *Value) {
    FGlyph->Assign(Value);
    FGlyphModified = true;
    GlyphChanged();
}

void TSxBitBtn::GlyphChanged() {
    // A strip of square cells tells its own cell count.
    const int w = FGlyph->Width(), h = FGlyph->Height();
    if (h != 0 && w % h == 0) {
        const int n = w / h;
        FNumGlyphs = n >= 1 && n <= 4 ? n : 1;
    }
    Invalidate();
}

void TSxBitBtn::SetNumGlyphs(int Value) {
    Value = std::clamp(Value, 1, 4);
    if (FNumGlyphs == Value)
        return;
    FNumGlyphs = Value;
    Invalidate();
}

TBitBtnKind TSxBitBtn::Kind() {
    if (FKind != bkCustom) {
        const auto &k = sxcontrols::Kinds[FKind];
        if (Default() != k.Default || Cancel() != k.Cancel || ModalResult() != k.ModalResult || FGlyphModified)
            FKind = bkCustom;
    }
    return FKind;
}

void TSxBitBtn::SetKind(TBitBtnKind Value) {
    if (Value == FKind)
        return;
    if (Value != bkCustom) {
        const auto &k = sxcontrols::Kinds[Value];
        SetDefault(k.Default);
        SetCancel(k.Cancel);
        if (!(ComponentState().Contains(csReading) && !Caption().empty()))
            SetCaption(k.Caption);
        SetModalResult(k.ModalResult);
        FGlyph->Assign(sxcontrols::KindGlyph(Value));
        FNumGlyphs = 2;
        FGlyphModified = false;
    }
    FKind = Value;
    Invalidate();
}

void TSxBitBtn::SetLayout(TButtonLayout Value) {
    if (FLayout == Value)
        return;
    FLayout = Value;
    Invalidate();
}

void TSxBitBtn::SetMargin(int Value) {
    if (Value < -1 || FMargin == Value)
        return;
    FMargin = Value;
    Invalidate();
}

void TSxBitBtn::SetSpacing(int Value) {
    if (FSpacing == Value)
        return;
    FSpacing = Value;
    Invalidate();
}

void TSxBitBtn::ChangeScale(int M, int D) {
    if (M != D && D != 0) {
        // -1 (centred) stays -1: -M / D truncates towards zero for any factor below 2.
        SetMargin(int(int64_t(FMargin) * M / D));
        SetSpacing(int(int64_t(FSpacing) * M / D));
    }
    TSxButton::ChangeScale(M, D);
}

void TSxBitBtn::SetImages(TCustomImageList *Value) {
    if (!sxcontrols::SetWatchedReference(this, FImages, Value))
        return;
    FImageChangeLink.SetSender(FImages);
    Invalidate();
}

void TSxBitBtn::SetImageIndex(int Value) {
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    Invalidate();
}

void TSxBitBtn::SetDisabledIndex(int Value) {
    if (FDisabledIndex == Value)
        return;
    FDisabledIndex = Value;
    Invalidate();
}

void TSxBitBtn::Notification(TComponent *AComponent, TOperation Operation) {
    TSxButton::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages)
        FImages = nullptr;
}

bool TSxBitBtn::HasPicture() const { return (FImages && FImageIndex != -1) || !FGlyph->Empty(); }

TSize TSxBitBtn::GetGlyphSize() const {
    if (FImages && FImageIndex != -1)
        return {FImages->Width(), FImages->Height()};
    return {FGlyph->Width() / FNumGlyphs, FGlyph->Height()};
}

TRect TSxBitBtn::GetCaptionRect() {
    TRect r = TSxButton::GetCaptionRect();
    if (!HasPicture())
        return r;
    const TSize g = GetGlyphSize();
    const int across = FLayout == blGlyphLeft || FLayout == blGlyphRight ? g.cx : g.cy;
    const int step = (FMargin < 0 ? 0 : FMargin) + across + FSpacing;
    if (FMargin >= 0 || FLayout == blGlyphLeft || FLayout == blGlyphRight) {
        switch (FLayout) {
        case blGlyphLeft:
            r.Left += step;
            break;
        case blGlyphRight:
            r.Right -= step;
            break;
        case blGlyphTop:
            r.Top += step;
            break;
        case blGlyphBottom:
            r.Bottom -= step;
            break;
        }
        if (FMargin < 0 && FLayout == blGlyphLeft)
            r.Left += 0;
        return r;
    }
    TRect m = r;
    Canvas()->SetFont(Font());
    Canvas()->DrawText(Caption(), m, DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_EXPANDTABS);
    const int t = m.Height();
    const int centre = (Height() - (g.cy + t + FSpacing)) / 2;
    if (FLayout == blGlyphTop)
        r.Top += centre + g.cy;
    else
        r.Top += centre;
    r.Bottom = r.Top + t;
    return r;
}

TRect TSxBitBtn::GetGlyphRect() {
    TRect r = TSxButton::GetCaptionRect();
    const bool shown = ShownDown();
    if (shown)
        OffsetRect(r, -1, -1);
    const TSize g = GetGlyphSize();
    if (FMargin >= 0) {
        switch (FLayout) {
        case blGlyphLeft:
            r.Left += FMargin;
            break;
        case blGlyphRight:
            r.Left = r.Right - FMargin - g.cx;
            break;
        case blGlyphTop:
            r.Top += FMargin;
            break;
        case blGlyphBottom:
            r.Top = r.Bottom - FMargin - g.cy;
            break;
        }
    } else {
        TRect m = r;
        Canvas()->SetFont(Font());
        Canvas()->DrawText(Caption(), m, DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_EXPANDTABS);
        const int t = m.Height();
        const int centre = (Height() - (g.cy + t + FSpacing)) / 2;
        if (FLayout == blGlyphRight)
            r.Left = r.Right - g.cx;
        else if (FLayout == blGlyphTop)
            r.Top = centre;
        else if (FLayout == blGlyphBottom)
            r.Top += t + centre;
    }
    if (FLayout == blGlyphLeft || FLayout == blGlyphRight)
        r.Top += (r.Height() - g.cy + 1) / 2;
    else
        r.Left += (r.Width() - g.cx + 1) / 2;
    r.Right = r.Left + g.cx;
    r.Bottom = r.Top + g.cy;
    if (shown)
        OffsetRect(r, 1, 1);
    return r;
}

void TSxBitBtn::PaintCaption() {
    TSxButton::PaintCaption();
    if (!HasPicture())
        return;
    const TRect g = GetGlyphRect();
    TCanvas *c = Canvas();
    if (FKind != bkCustom || !FImages || FImageIndex == -1) {
        if (FGlyph->Empty())
            return;
        const int cell = !Enabled() && FNumGlyphs >= 2 ? 1 : 0;
        const TSize size = GetGlyphSize();
        // The key colour is the glyph's bottom-left pixel.
        const TColor key = FGlyph->Canvas()->Pixels(0, FGlyph->Height() - 1);
        DrawTransparentBitmapRect(c, FGlyph.get(), g, key, {cell * size.cx, 0, (cell + 1) * size.cx, size.cy});
        return;
    }
    if (FDisabledIndex == -1)
        FImages->Draw(c, g.Left, g.Top, FImageIndex, Enabled());
    else
        FImages->Draw(c, g.Left, g.Top, Enabled() ? FImageIndex : FDisabledIndex, true);
}
