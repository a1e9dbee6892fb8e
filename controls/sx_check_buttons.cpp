// Check boxes and radio buttons keep the standard controls' state rules and draw their glyph
// off-screen: the glyph art, its key colours mapped, then copied beside the 3-D caption. An action
// that carries Checked sets theirs.
#include "controls/sx_buttons.h"

#include "controls/bitmap_routines.h"
#include "controls/parent_background.h"
#include "controls/sx_button_publish.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/stdctrls/actions.h"

#include <algorithm>
#include <cmath>

// --- glyph buttons ----------------------------------------------------------------------------------

bool TSxCheckedActionLink::IsCheckedLinked() const {
    auto *action = FLink ? dynamic_cast<TCustomAction *>(FLink->Action()) : nullptr;
    return action && action->Checked() == FGet();
}

template <class Base> void TSxGlyphButton<Base>::ActionChanged(TCustomAction *Action) {
    TButtonControl::ActionChanged(Action);
    if (this->FActionLink->Assigning() && this->Checked())
        return;
    this->FClicksDisabled = true;
    this->SetChecked(Action->Checked());
    this->FClicksDisabled = false;
}

template <class Base> TSxGlyphButton<Base>::~TSxGlyphButton() {
    if (FFrameController)
        FFrameController->UnregisterControl(this);
}

template <class Base> std::unique_ptr<TBitmap> TSxGlyphButton<Base>::NewCustomGlyphs() {
    auto b = std::make_unique<TBitmap>();
    b->OnChange = [this](TObject *) { SetUseCustomGlyphs(!FCustomGlyphs->Empty()); };
    return b;
}

template <class Base> void TSxGlyphButton<Base>::SetCustomGlyphs(const TBitmap *Value) {
    FCustomGlyphs->Assign(Value);
    SetUseCustomGlyphs(!FCustomGlyphs->Empty());
    this->Invalidate();
}

template <class Base> void TSxGlyphButton<Base>::SetUseCustomGlyphs(bool Value) {
    FGlyph.UseCustomGlyphs = Value && !FCustomGlyphs->Empty();
    if (FGlyph.UseCustomGlyphs) {
        FGlyph.GlyphWidth = FCustomGlyphs->Width() / StateCount();
        FGlyph.GlyphHeight = FCustomGlyphs->Height();
    } else {
        FGlyph.GlyphWidth = FGlyph.GlyphHeight = 13;
    }
    this->Invalidate();
}

template <class Base> void TSxGlyphButton<Base>::SetFrameController(TSxFrameController *Value) {
    sxcontrols::LinkFrameController(this, FFrameController, Value);
}

template <class Base> void TSxGlyphButton<Base>::ApplyFrameController() {
    if (!FFrameController || !FFrameController->FrameVisible())
        return;
    FGlyph.FrameColor = FFrameController->FrameColor();
    FGlyph.DisabledColor = FFrameController->DisabledColor();
    this->Invalidate();
}

template <class Base> TColor TSxGlyphButton<Base>::MapGlyphColor(TColor Color) const {
    const TColorRef rgb = ColorToRGB(Color);
    if (rgb == ColorToRGB(FGlyph.TransparentColor) || rgb == ColorToRGB(FGlyph.WinMaskColor) || rgb == 0x808080)
        return TColor(rgb + 1);
    return Color;
}

template <class Base> TRect TSxGlyphButton<Base>::GlyphRect() const {
    const int w = FGlyph.GlyphWidth, h = FGlyph.GlyphHeight;
    const int x = this->Alignment() == taRightJustify ? 0 : this->Width() - w;
    const int y = FLook.AlignmentVertical == avTop      ? 2
                  : FLook.AlignmentVertical == avCenter ? (this->Height() - h) / 2
                                                        : this->Height() - h - 2;
    return {x, y, x + w, y + h};
}

template <class Base> void TSxGlyphButton<Base>::Notification(TComponent *AComponent, TOperation Operation) {
    Base::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFrameController)
        FFrameController = nullptr;
}

template <class Base> void TSxGlyphButton<Base>::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        FMouseOver = Message.Msg == CM_MOUSEENTER;
        if (FLook.HotTrack)
            this->Invalidate();
        if (FMouseOver ? bool(OnMouseEnter) : bool(OnMouseLeave))
            (FMouseOver ? OnMouseEnter : OnMouseLeave)(this);
        break;
    default:
        break;
    }
    Base::WndProc(Message);
}

template <class Base> void TSxGlyphButton<Base>::Paint() {
    const int w = this->Width(), h = this->Height();
    if (w <= 0 || h <= 0)
        return;
    TBitmap work(w, h, pfDevice);
    TCanvas *c = work.Canvas();
    if (FLook.Transparent)
        PaintParentBackground(this, c, false);
    else
        FillRect(c, {0, 0, w, h}, this->Color());
    // The glyph: its art, then the key colours mapped to what lies under it.
    const TRect g = GlyphRect();
    const int gw = g.Width(), gh = g.Height();
    TBitmap art(gw, gh, pfDevice);
    const bool pressed = this->FPressed && this->FMouseInside;
    if (FGlyph.UseCustomGlyphs) {
        const int cell = GlyphCell(pressed);
        BitBlt(art.Canvas(), 0, 0, gw, gh, FCustomGlyphs->Canvas(), cell * gw, 0, SRCCOPY);
    } else if (FLook.HotTrack) {
        std::map<TColorRef, TColor> keys;
        MapKeys(keys, pressed);
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x) {
                const TColor key = ArtPixel(x, y);
                auto it = keys.find(TColorRef(key));
                art.Canvas()->SetPixels(x, y, it == keys.end() ? key : it->second);
            }
    } else {
        FillRect(art.Canvas(), {0, 0, gw, gh}, FGlyph.TransparentColor);
        TRect box{0, 0, gw, gh};
        DrawFrameControl(art.Canvas(), box, DFC_BUTTON, FrameControlState() | (pressed ? DFCS_PUSHED : 0u));
    }
    TBitmap glyph(gw, gh, pfDevice);
    BitBlt(glyph.Canvas(), 0, 0, gw, gh, c, g.Left, g.Top, SRCCOPY);
    DrawTransparentBitmapRect(glyph.Canvas(), &art, {0, 0, gw, gh}, FGlyph.TransparentColor, {0, 0, gw, gh});
    const TColorRef winMask = ColorToRGB(FGlyph.WinMaskColor);
    const TColor frameMix = MixColors(FGlyph.FrameColor, c->Pixels(0, 0), 128);
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
            const TColorRef p = ColorToRGB(glyph.Canvas()->Pixels(x, y));
            if (p == winMask)
                glyph.Canvas()->SetPixels(x, y, clWindow);
            else if (p == 0x008000)
                glyph.Canvas()->SetPixels(x, y, frameMix);
        }
    BitBlt(c, g.Left, g.Top, gw, gh, glyph.Canvas(), 0, 0, SRCCOPY);
    // The caption beside it.
    TRect text{1, 1, w - 1, h - 1};
    if (this->Alignment() == taRightJustify)
        text.Left += gw + 4;
    else
        text.Right -= gw + 4;
    c->SetFont(this->Font());
    const AnsiString caption = this->Caption();
    sxcontrols::PaintText3D(c, FLook, caption, text, DT_WORDBREAK | DT_EXPANDTABS, this->Enabled(),
                            this->Font()->Color(), false);
    if (this->Focused() && !caption.empty()) {
        TRect m = text;
        c->DrawText(caption, m, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
        TRect f = text;
        f.Right = std::min(text.Right, text.Left + m.Width() + 3);
        if (FLook.AlignmentVertical == avCenter) {
            f.Top = (text.Top + text.Bottom - m.Height()) / 2 - 1;
            f.Bottom = f.Top + m.Height() + 2;
        }
        PaintDottedFocusFrame(c, f);
    }
    BitBlt(this->Canvas(), 0, 0, w, h, c, 0, 0, SRCCOPY);
}

template <class Base> typename TSxGlyphButton<Base>::TTrackColors TSxGlyphButton<Base>::TrackColors() const {
    if (!HasFullColorDisplay())
        return {clWindow, clWindow, clWindow};
    const bool actual = FLook.HotTrackColorType == htctActual;
    const TColor track = actual ? FLook.HotTrackColor : ComplementTrackColor(FLook.HotTrackColor, 180);
    const TColor light = actual ? LightenColor(FLook.HotTrackColor, 30) : track;
    return {light, DarkenColor(track, 30), DarkenColor(clWindow, 20)};
}

template class TSxGlyphButton<TCheckBox>;
template class TSxGlyphButton<TRadioButton>;

namespace sxcontrols {
namespace {
template <class T> void PublishGlyphButton(TPublisher<T> &p) {
    PublishLook(p);
    // An action that carries Checked stores it; the button then does not.
    p.Boolean(
         "Checked", [](T *Self) { return Self->Checked(); }, [](T *Self, bool V) { Self->SetChecked(V); })
        .Default(false)
        .Stored([](T *Self) { return !(Self->Action() && Self->CheckedLink().IsCheckedLinked()); });
    p.Enumeration(
         "AlignmentVertical", SxAlignmentVerticalInfo, [](T *Self) { return Self->GlyphLook().AlignmentVertical; },
         [](T *Self, TAlignmentVertical V) {
             Self->GlyphLook().AlignmentVertical = V;
             Self->Look().AlignmentVertical = V;
             Self->Invalidate();
         })
        .Default(avTop);
    auto color = [&](const char *Name, TColor TSxGlyphLook::*Member, TColor Default) {
        p.Integer(
             Name, [Member](T *Self) { return Self->GlyphLook().*Member; },
             [Member](T *Self, TColor V) {
                 Self->GlyphLook().*Member = V;
                 Self->Invalidate();
             })
            .Default(Default)
            .Idents(ColorIdentMap());
    };
    color("FrameColor", &TSxGlyphLook::FrameColor, clBtnShadow);
    color("DisabledColor", &TSxGlyphLook::DisabledColor, clBtnFace);
    color("TransparentColor", &TSxGlyphLook::TransparentColor, TColor(0x008080));
    color("WinMaskColor", &TSxGlyphLook::WinMaskColor, TColor(0x00FF00));
    p.Object("FrameController", &T::FrameController, &T::SetFrameController);
    p.Object("CustomGlyphs", &T::CustomGlyphs, &T::SetCustomGlyphs);
    // Read after the strip, which turns it on by itself; only a strip switched off says so.
    p.Boolean("UseCustomGlyphs", &T::UseCustomGlyphs, &T::SetUseCustomGlyphs).NoDefault().Stored([](T *Self) {
        return !Self->CustomGlyphs()->Empty();
    });
    p.Boolean(
         "HotTrack", [](T *Self) { return Self->Look().HotTrack; },
         [](T *Self, bool V) {
             Self->Look().HotTrack = V;
             Self->Invalidate();
         })
        .Default(false);
    p.Enumeration(
         "TextStyle", TextStyleInfo, [](T *Self) { return Self->Look().TextStyle; },
         [](T *Self, TTextStyle V) {
             Self->Look().TextStyle = V;
             Self->Invalidate();
         })
        .Default(tsNormal);
    p.Boolean(
         "Flat", [](T *) { return false; },
         [](T *Self, bool V) {
             Self->Look().HotTrack = V;
             Self->Invalidate();
         })
        .Stored(false); // older forms' name for HotTrack
    p.Boolean(
         "Transparent", [](T *Self) { return Self->Look().Transparent; },
         [](T *Self, bool V) {
             Self->Look().Transparent = V;
             Self->Invalidate();
         })
        .Default(false);
}
} // namespace
} // namespace sxcontrols

// --- TSxCheckBox ------------------------------------------------------------------------------------

const TMetaClass TSxCheckBox::StaticClass("TSxCheckBox", &TCheckBox::StaticClass, &TSxCheckBox::Publish,
                                          &ComponentFactory<TSxCheckBox>);

void TSxCheckBox::Publish(TPropertyTable &Table) {
    TPublisher<TSxCheckBox> p(Table);
    sxcontrols::PublishGlyphButton(p);
}

TSxCheckBox::TSxCheckBox(TComponent *AOwner) : TSxGlyphButton<TCheckBox>(AOwner) {
    FParentColor = true;
    FColor = clWindow;
}

TSxCheckBox::~TSxCheckBox() = default;

void TSxCheckBox::Toggle() {
    switch (FState) {
    case cbUnchecked:
        SetState(FAllowGrayed ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetState(cbUnchecked);
        break;
    case cbGrayed:
        SetState(cbChecked);
        break;
    }
}

int TSxCheckBox::GlyphCell(bool Pressed) const {
    const int base = FState == cbChecked ? 1 : FState == cbGrayed ? 2 : 0;
    if (!Enabled())
        return 6 + base;
    return Pressed ? base + 3 : base;
}

unsigned TSxCheckBox::FrameControlState() const {
    unsigned s = DFCS_BUTTONCHECK | DFCS_TRANSPARENT;
    if (FState == cbChecked)
        s |= DFCS_CHECKED;
    if (FState == cbGrayed)
        s |= DFCS_CHECKED | DFCS_BUTTON3STATE;
    if (!Enabled())
        s |= DFCS_INACTIVE;
    return s;
}

void TSxCheckBox::KeyDown(unsigned short &Key, TShiftState Shift) {
    if (Key == VK_ESCAPE && FPressed) {
        // Escape takes back a Space that is held down.
        FPressed = false;
        Invalidate();
    }
    TSxGlyphButton<TCheckBox>::KeyDown(Key, Shift);
}

void TSxCheckBox::KeyUp(unsigned short &Key, TShiftState Shift) { TSxGlyphButton<TCheckBox>::KeyUp(Key, Shift); }

// --- TSxRadioButton ---------------------------------------------------------------------------------

const TMetaClass TSxRadioButton::StaticClass("TSxRadioButton", &TRadioButton::StaticClass, &TSxRadioButton::Publish,
                                             &ComponentFactory<TSxRadioButton>);

void TSxRadioButton::Publish(TPropertyTable &Table) {
    TPublisher<TSxRadioButton> p(Table);
    sxcontrols::PublishGlyphButton(p);
}

TSxRadioButton::TSxRadioButton(TComponent *AOwner) : TSxGlyphButton<TRadioButton>(AOwner) {
    FParentColor = true;
    FColor = clWindow;
}

TSxRadioButton::~TSxRadioButton() = default;

int TSxRadioButton::GlyphCell(bool Pressed) const {
    const int base = FState == cbChecked ? 1 : 0;
    if (!Enabled())
        return 4 + base;
    return Pressed ? base + 2 : base;
}

unsigned TSxRadioButton::FrameControlState() const {
    unsigned s = DFCS_BUTTONRADIO | DFCS_TRANSPARENT;
    if (FState == cbChecked)
        s |= DFCS_CHECKED;
    if (!Enabled())
        s |= DFCS_INACTIVE;
    return s;
}

void TSxRadioButton::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        FUsingMouse = true;
        break;
    case WM_LBUTTONUP:
        FUsingMouse = false;
        break;
    case WM_SETFOCUS:
        // Gaining the focus from the keyboard checks the button; a press checks it on its release.
        TCustomCheckBox::WndProc(Message);
        if (!FUsingMouse && !Checked())
            SetChecked(true);
        return;
    default:
        break;
    }
    TSxGlyphButton<TRadioButton>::WndProc(Message);
}

// --- hot-tracking glyph art ---------------------------------------------------------------------------

namespace sxcontrols {
namespace {
// Key colours of the glyph art, replaced when the glyph is drawn.
constexpr TColor kInterior = TColor(0xFFFFFF), kDark = TColor(0x000000), kRingLight = TColor(0x008000),
                 kMid1 = TColor(0x808080), kMid2 = TColor(0x800080), kSoft1 = TColor(0x000080),
                 kSoft2 = TColor(0x00FF00), kShadeLR = TColor(0x0000FF), kShadeUL = TColor(0xFF00FF),
                 kInnerSoft = TColor(0x00FFFF), kDot = TColor(0x800000), kDotEdge = TColor(0xFF0000),
                 kCorner = TColor(0xFFFF00), kClear = TColor(0x008080);

// The check mark inside the 7 x 7 interior.
const char *const CheckMark[7] = {"......X", ".....XX", "X...XX.", "XX.XX..", ".XXX...", "..X....", "......."};
} // namespace
} // namespace sxcontrols

TColor TSxCheckBox::ArtPixel(int X, int Y) const {
    using namespace sxcontrols;
    if (X == 0 || Y == 0 || X == 12 || Y == 12)
        return kMid1; // the outer square
    const bool upperLeft = X <= 2 || Y <= 2, lowerRight = X >= 10 || Y >= 10;
    if (upperLeft || lowerRight)
        return upperLeft && (!lowerRight || X + Y < 12) ? kShadeUL : kShadeLR;
    const int ix = X - 3, iy = Y - 3;
    if (FState == cbGrayed || (FState == cbChecked && CheckMark[iy][ix] == 'X'))
        return kDotEdge;
    return kInterior;
}

void TSxCheckBox::MapKeys(std::map<TColorRef, TColor> &Keys, bool Pressed) const {
    using namespace sxcontrols;
    const TTrackColors t = TrackColors();
    const TColor face = !Enabled() ? FGlyph.DisabledColor : Pressed ? t.PressedBackground : clWindow;
    Keys[TColorRef(kInterior)] = face;
    Keys[TColorRef(kMid1)] = FGlyph.FrameColor;
    Keys[TColorRef(kShadeLR)] = face;
    Keys[TColorRef(kShadeUL)] = face;
    Keys[TColorRef(kDotEdge)] = Enabled() ? MapGlyphColor(FLook.HighlightColor) : clBtnShadow;
    if (Enabled() && !Pressed && FMouseOver) {
        Keys[TColorRef(kShadeLR)] = t.Dark;
        Keys[TColorRef(kShadeUL)] = t.Light;
    }
}

TColor TSxRadioButton::ArtPixel(int X, int Y) const {
    using namespace sxcontrols;
    const double d = std::hypot(X - 6.0, Y - 6.0);
    const bool upperLeft = X + Y < 12;
    if (d > 6.6)
        return kClear;
    if (d > 6.0)
        return std::abs(X - 6) == std::abs(Y - 6) ? kCorner : upperLeft ? kSoft1 : kSoft2;
    if (d > 5.0)
        return upperLeft ? kDark : kRingLight;
    if (d > 4.2)
        return upperLeft ? kMid1 : kMid2;
    if (d > 3.4)
        return X + Y == 12 ? kInnerSoft : upperLeft ? kShadeUL : kShadeLR;
    if (FState == cbChecked && d <= 1.0)
        return kDot;
    if (FState == cbChecked && d <= 2.0)
        return kDotEdge;
    return kInterior;
}

void TSxRadioButton::MapKeys(std::map<TColorRef, TColor> &Keys, bool Pressed) const {
    using namespace sxcontrols;
    const TColor frame = FGlyph.FrameColor, highlight = FLook.HighlightColor;
    auto set = [&](TColor key, TColor colour) { Keys[TColorRef(key)] = colour; };
    if (!HasFullColorDisplay()) {
        for (TColor key : {kInterior, kMid1, kMid2, kSoft1, kSoft2, kShadeLR, kShadeUL, kInnerSoft})
            set(key, clWindow);
        set(kDark, MapGlyphColor(frame));
        set(kRingLight, MapGlyphColor(frame));
        set(kDot, MapGlyphColor(highlight));
        set(kDotEdge, MapGlyphColor(highlight));
        set(kCorner, MapGlyphColor(frame));
        return;
    }
    const TTrackColors t = TrackColors();
    set(kInterior, clWindow);
    set(kDark, MapGlyphColor(frame));
    set(kRingLight, LightenColor(frame, 10));
    set(kMid1, MixColors(frame, clWindow, 128));
    set(kMid2, MixColors(frame, clWindow, 128));
    set(kSoft1, MixColors(frame, clWindow, 80));
    set(kSoft2, MixColors(frame, clWindow, 80));
    for (TColor key : {kShadeLR, kShadeUL, kInnerSoft})
        set(key, clWindow);
    set(kDot, MapGlyphColor(highlight));
    set(kDotEdge, MixColors(highlight, clWindow, 153));
    set(kCorner, kRingLight); // becomes the frame blended with the background
    if (!Enabled() || Pressed) {
        // Disabled, or shown pressed: the same map over the disabled or pressed background.
        const TColor back = !Enabled() ? FGlyph.DisabledColor : t.PressedBackground;
        set(kInterior, back);
        set(kMid1, MixColors(frame, back, 128));
        set(kMid2, MixColors(frame, back, 128));
        set(kSoft1, MixColors(frame, back, 80));
        set(kSoft2, MixColors(frame, back, 80));
        for (TColor key : {kShadeLR, kShadeUL, kInnerSoft})
            set(key, back);
        if (!Enabled()) {
            set(kDot, clBtnShadow);
            set(kDotEdge, MixColors(highlight, back, 128));
        } else {
            set(kDotEdge, MixColors(highlight, back, 153));
        }
    } else if (FMouseOver) {
        set(kMid1, MixColors(frame, t.Dark, 128));
        set(kMid2, MixColors(frame, t.Light, 128));
        set(kSoft1, MixColors(frame, t.Dark, 80));
        set(kSoft2, MixColors(frame, t.Light, 80));
        set(kShadeLR, t.Dark);
        set(kShadeUL, t.Light);
        set(kInnerSoft, MixColors(t.Light, clWindow, 128));
    }
}
