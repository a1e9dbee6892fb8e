// The suite's label: a two-style border around the text, 3-D text styles, text turned by an angle
// or laid along an arc, blinking on the timer all labels share, a fly-by colour under the mouse,
// and captions condensed with an ellipsis at the end or inside a path.
#pragma once

#include "controls/sx_common.h"
#include "controls/sx_frame_controller.h"
#include "platform/ui/stdctrls/std_label.h"

#include <functional>
#include <memory>

enum TRotation { roNone, roFlat, roCurve };
enum TCenterPoint {
    cpUpperLeft,
    cpUpperCenter,
    cpUpperRight,
    cpLeftCenter,
    cpCenter,
    cpRightCenter,
    cpLowerLeft,
    cpLowerCenter,
    cpLowerRight
};
enum TSxCondenseCaption { ccNone, ccAtEnd, ccWithinPath };

// A new font like Font turned by Angle degrees; the caller owns it.
std::unique_ptr<TFont> CreateRotatedFont(const TFont *Font, int Angle);
bool FontIsTrueType(const TFont *Font);
int FontLineHeight(const TFont *Font);

class TSxLabel : public TLabel, public IFrameControllerClient {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxLabel(TComponent *AOwner);
    ~TSxLabel() override;

    int Angle() const { return FAngle; }
    void SetAngle(int Value);
    TRotation Rotation() const { return FRotation; }
    void SetRotation(TRotation Value);
    TCenterPoint CenterPoint() const { return FCenterPoint; }
    void SetCenterPoint(TCenterPoint Value) { Change(FCenterPoint, Value); }
    TTextStyle TextStyle() const { return FTextStyle; }
    void SetTextStyle(TTextStyle Value) { Change(FTextStyle, Value); }
    bool LightTextStyle() const { return FLightTextStyle; }
    void SetLightTextStyle(bool Value) { Change(FLightTextStyle, Value); }
    TColor HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor Value) { Change(FHighlightColor, Value); }
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor Value) { Change(FShadowColor, Value); }
    int ShadowDepth() const { return FShadowDepth; }
    void SetShadowDepth(int Value) { Change(FShadowDepth, Value); }
    bool Blinking() const { return FBlinking; }
    void SetBlinking(bool Value);
    TColor BlinkColor() const { return FBlinkColor; }
    void SetBlinkColor(TColor Value) { Change(FBlinkColor, Value); }
    // Shared by every label.
    int BlinkIntervalOn() const;
    void SetBlinkIntervalOn(int Value);
    int BlinkIntervalOff() const;
    void SetBlinkIntervalOff(int Value);
    bool FlyByEnabled() const { return FFlyByEnabled; }
    void SetFlyByEnabled(bool Value);
    TColor FlyByColor() const { return FFlyByColor; }
    void SetFlyByColor(TColor Value) { Change(FFlyByColor, Value); }
    TSxCondenseCaption CondenseCaption() const { return FCondenseCaption; }
    void SetCondenseCaption(TSxCondenseCaption Value);
    TSxBorderLook &Border() { return FBorder; }
    void SetBorderOuter(TFrameStyleEx Value) { Change(FBorder.Outer, Value); }
    void SetBorderInner(TFrameStyleEx Value) { Change(FBorder.Inner, Value); }
    void SetBorderSides(TSides Value) { Change(FBorder.Sides, Value); }
    void SetBorderWidth(int Value) { Change(FBorder.BorderWidth, Value); }
    void SetBevelWidth(int Value) { Change(FBorder.BevelWidth, Value); }
    TSxFrameController *FrameController() const { return FFrameController; }
    void SetFrameController(TSxFrameController *Value);
    void ApplyFrameController() override;

    // The colour the text is drawn in now (font, blink or fly-by colour).
    TColor CurrentColor() const { return FCurrentColor; }
    virtual void SetBlinkPhase(bool On);
    TRect AdjustRectForBorders(TRect Rect, bool IncludeBorderWidth) const;
    // Grows a measured text rectangle back to a control size.
    TRect ExtentForText(TRect Rect) const;
    void AutoSizeToText();

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    void WndProc(TMessage &Message) override;

  protected:
    void Paint() override;
    void Loaded() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    template <class V> void Change(V &Field, V Value) {
        if (Field == Value)
            return;
        Field = Value;
        Invalidate();
    }

  private:
    unsigned TextFlags(bool ForDrawing) const;
    // Alignment as shown: left and right swap under right-to-left alignment.
    TAlignment ShownAlignment() const;
    void PaintCaption(TCanvas *C, const TRect &Text);
    void PaintFlat(TCanvas *C, const TRect &Text);
    void PaintCurve(TCanvas *C);
    // The disabled look, or the text style's copies and then the text in the current colour.
    void DrawInStyle(const std::function<void(TColor, int, int)> &Draw, int ShadowOffset, int TextOffset);
    void FontChanged();
    int FAngle = 0;
    TRotation FRotation = roNone;
    TCenterPoint FCenterPoint = cpCenter;
    TTextStyle FTextStyle = tsNormal;
    bool FLightTextStyle = false;
    TColor FHighlightColor = clBtnHighlight, FShadowColor = clBtnShadow;
    int FShadowDepth = 2;
    bool FBlinking = false;
    TColor FBlinkColor = clHighlight;
    bool FFlyByEnabled = false;
    TColor FFlyByColor = clHighlight;
    TSxCondenseCaption FCondenseCaption = ccNone;
    TSxBorderLook FBorder;
    TSxFrameController *FFrameController = nullptr;
    TColor FFontColor = clWindowText, FCurrentColor = clWindowText, FSavedColor = clWindowText;
    bool FFlyByActive = false;
    bool FSettingFont = false;
};
