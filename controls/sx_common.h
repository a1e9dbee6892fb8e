// The shared painting vocabulary of the styled controls: colour arithmetic on a 0..240
// hue/saturation/lightness scale, the border, bevel and frame painters every control draws with,
// the arrow glyphs, and the timer that makes every blinking label blink in step.
#pragma once

#include "controls/sx_framing.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/messages.h"

#include <cstdint>
#include <memory>
#include <vector>

class TControl;
class TMonitor;
class TTimer;

// The frame properties of labels and panels take the whole range, those of edits stop at fsFlatBold.
using TFrameStyleEx = TFrameStyle;
enum TTextStyle { tsNormal, tsRaised, tsRecessed, tsShadow };
enum TSxGroupBarGradientPath { gpTopToBottom, gpBottomToTop };
enum TSxHotTrackColorType { htctComplement, htctActual };
extern const TEnumInfo TextStyleInfo;
extern const TEnumInfo HotTrackColorTypeInfo;

inline const TSides AllSides{sdLeft, sdTop, sdRight, sdBottom};

// --- colour maths ------------------------------------------------------------------------------------
struct THsl240 {
    int H = 0, S = 0, L = 0;
    bool operator==(const THsl240 &) const = default;
};
THsl240 RgbToHsl240(TColor Color);
int HueOf(TColor Color);
TColor Hsl240ToRgb(int H, int S, int L);
TColor DarkenColor(TColor Color, uint8_t Amount);
TColor LightenColor(TColor Color, uint8_t Amount);
TColor ShiftColorLightness(TColor Color, int Amount);
TColor MixColors(TColor Color1, TColor Color2, uint8_t Alpha);
bool ColorsHardToTell(TColor Foreground, TColor Background);
bool HasFullColorDisplay();
// The work area of the monitor nearest to the window (the primary one's for no window). Pop-ups and
// drop-down menus stay inside it.
TRect ActiveWorkAreaRect(HWND Window);
int ActiveWorkAreaWidth(HWND Window);
// A monitor's work area and its whole area (empty for no monitor).
TRect MonitorWorkAreaRect(const TMonitor *Monitor);
TRect MonitorFullRect(const TMonitor *Monitor);
// The colour a hot-tracking look uses for a track colour: its complementary hue at saturation 220 and
// the given lightness (htctComplement).
TColor ComplementTrackColor(TColor Color, int Lightness);

// --- border painters: each returns the rectangle left inside what it drew -----------------------------
TRect PaintSides(TCanvas *Canvas, const TRect &Bounds, TColor UL, TColor LR, TSides Sides);
TRect PaintBevel(TCanvas *Canvas, const TRect &Bounds, TColor UL, TColor LR, TSides Sides, int Count);
TRect PaintCtl3DSides(TCanvas *Canvas, const TRect &Bounds, bool Lowered, TSides Sides);
TRect PaintButtonFrameSides(TCanvas *Canvas, const TRect &Bounds, bool Down, TSides Sides);
TRect PaintButtonFrame(TCanvas *Canvas, const TRect &Bounds, bool Down);
TRect PaintColorButtonFrameSides(TCanvas *Canvas, const TRect &Bounds, TColor Face, bool Down, TSides Sides);
TRect PaintColorButtonFrame(TCanvas *Canvas, const TRect &Bounds, TColor Face, bool Down);
TRect PaintFrameStyleSides(TCanvas *Canvas, const TRect &Bounds, TFrameStyle Style, TSides Sides);
TRect PaintFrameStyle(TCanvas *Canvas, const TRect &Bounds, TFrameStyle Style);
TRect PaintColorFrameStyleSides(TCanvas *Canvas, const TRect &Bounds, TColor Face, TFrameStyle Style, TSides Sides);
TRect PaintColorFrameStyle(TCanvas *Canvas, const TRect &Bounds, TColor Face, TFrameStyle Style);
TRect PaintRoundedFlatFrame(TCanvas *Canvas, const TRect &Bounds, TColor Color, TSides Sides);
void DotHorzLine(TCanvas *Canvas, int X1, int X2, int Y);
void DotVertLine(TCanvas *Canvas, int X, int Y1, int Y2);
TRect PaintDottedFocusFrame(TCanvas *Canvas, const TRect &Bounds);
// A frame with cut corners: edges from two pixels after to two before each corner, and one pixel
// one step inside each corner (UL colour for the top-left, top-right and bottom-left ones).
void PaintCutCornerFrame(TCanvas *Canvas, const TRect &Bounds, TColor UL, TColor LR);

// Everything the two-style border of labels, panels and group boxes takes from its control.
struct TSxBorderLook {
    TFrameStyleEx Outer = fsNone;
    TFrameStyleEx Inner = fsNone;
    bool Transparent = false;
    TColor ParentColor = clBtnFace;
    TColor Color = clBtnFace;
    TColor FlatColor = clBtnShadow;
    int FlatColorAdjustment = 30;
    TColor BorderShadow = clBtnShadow;
    TColor BorderHighlight = clBtnHighlight;
    TColor BorderColor = clBtnFace;
    int BevelWidth = 1;
    int BorderWidth = 0;
    TSides Sides = AllSides;
};
TRect PaintInnerOuterFrames(TCanvas *Canvas, const TRect &Bounds, const TSxBorderLook &Look);
// The width one frame style takes on a side (0, 1, BevelWidth or 2).
int FrameStyleWidth(TFrameStyleEx Style, int BevelWidth);
// Bounds shrunk by the outer and inner styles on the sides of Look (and by BorderWidth when asked).
TRect AdjustRectForBorders(const TRect &Bounds, const TSxBorderLook &Look, bool IncludeBorderWidth);

void PaintControlFrame(TCanvas *Canvas, int Width, int Height, TSides Sides, TColor FrameColor, TColor ControlColor,
                       TFrameStyle Style);
void PaintBarBackground(TCanvas *Canvas, const TRect &Rect, bool UseThemes, int Adjustment, TColor Color,
                        TSxGroupBarGradientPath Path);
void PaintDropDownArrow(TCanvas *Canvas, const TRect &Rect, bool Themed, bool Pressed, bool Enabled);
// A flat drop-down button: the arrow on Ground while the control is neither hot nor focused, else
// raised (sunk while Pressed) in ButtonColor, with a one-pixel bevel for the button-face colour.
void PaintFlatDropButton(TCanvas *Canvas, const TRect &Rect, TColor Ground, TColor ButtonColor, bool Hot,
                         bool Pressed, bool Enabled);
void PaintDirectionArrow(TCanvas *Canvas, const TRect &Rect, bool Themed, int Direction, bool Pressed, bool Enabled);

TRect CenteredRect(const TRect &Bounds, int Width, int Height);

namespace sxcontrols {
// Sends a group button's notice (group index, sender) to every control of its parent.
void NotifyGroup(TControl *Sender, unsigned Message, int GroupIndex);
// The receiving side of a group notice, for a button class B with Down() and AllowAllUp(): a button
// of the same group that is down goes up when the sender is down (true: it went up), and every one
// takes the sender's AllowAllUp.
template <class B>
bool ReceiveGroupNotice(const B *Self, WPARAM Group, LPARAM Sender, int GroupIndex, bool &Down, bool &AllowAllUp) {
    auto *sender = reinterpret_cast<const B *>(Sender);
    if (int(Group) != GroupIndex || GroupIndex == 0 || !sender || sender == Self)
        return false;
    AllowAllUp = sender->AllowAllUp();
    if (!(sender->Down() && Down))
        return false;
    Down = false;
    return true;
}
// An obsolete set property of older forms: read and dropped, never written.
template <class T> void SkipSet(TPublisher<T> &p, const char *Name) {
    p.Set(
         Name, SideInfo, [](T *) { return TSides{}; }, [](T *, TSides) {})
        .Stored(false);
}
} // namespace sxcontrols

// --- blinking ------------------------------------------------------------------------------------------
// Private messages of the blinking labels.
constexpr unsigned CM_BLINKQUERY = 0xB3E8;
constexpr unsigned CM_BLINKPHASE = 0xB3E9;

// One per process while any label exists: a timer that flips every blinking control between its blink
// colour (for the on-interval) and its normal colour (for the off-interval).
class TSxBlinkingControlsList {
  public:
    TSxBlinkingControlsList();
    ~TSxBlinkingControlsList();
    void AddControl(TControl *Control);
    void RemoveControl(TControl *Control);
    int Count() const { return int(FControls.size()); }
    uint16_t IntervalOn() const { return FIntervalOn; }
    uint16_t IntervalOff() const { return FIntervalOff; }
    void SetIntervalOn(uint16_t Value) { FIntervalOn = Value; }
    void SetIntervalOff(uint16_t Value);
    void TimerExpired();

  private:
    bool FBlinkPhase = true;
    uint16_t FIntervalOn = 500, FIntervalOff = 500;
    std::unique_ptr<TTimer> FTimer;
    std::vector<TControl *> FControls;
};
// The shared list, created on first use.
TSxBlinkingControlsList *BlinkingControls();
// Frees the shared list when no control is left in it.
void ReleaseBlinkingListWhenEmpty();
bool BlinkingListExists();
