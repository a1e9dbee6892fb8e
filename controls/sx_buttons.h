// The suite's push buttons, check boxes and radio buttons. They keep the standard controls' keyboard
// and focus plumbing (so the program's windows can hold them as plain buttons) and replace the look
// and the click rules: hot tracking, 3-D caption styles, default/active look, button groups in which
// one button stays down, glyph placement, and the suite's own check and radio glyphs.
#pragma once

#include "controls/sx_common.h"
#include "controls/sx_frame_controller.h"
#include "controls/sx_framing.h"
#include "controls/sx_panels.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/image_list.h"

#include <map>

class TCustomImageList;

// Sent to the siblings of a group button that went down (WParam: group index, LParam: the sender).
constexpr unsigned CM_SXBUTTONPRESSED = 9249;

// What the button base adds for every suite button: hot tracking and the 3-D caption.
struct TSxButtonLook {
    TAlignmentVertical AlignmentVertical = avCenter;
    bool HotTrack = false;
    TColor HighlightColor = clHighlight;
    TColor HotTrackColor = clHighlight;
    TSxHotTrackColorType HotTrackColorType = htctComplement;
    bool LightTextStyle = false;
    TTextStyle TextStyle = tsNormal;
    TColor TextHighlightColor = clBtnHighlight;
    TColor TextShadowColor = clBtnShadow;
    int TextShadowDepth = 2;
    bool ThemeAware = true;
    bool Transparent = false;
};

namespace sxcontrols {
// Draws Text in Rect in the look's text style (the caption of buttons and glyph buttons).
void PaintText3D(TCanvas *Canvas, const TSxButtonLook &Look, const AnsiString &Text, TRect Rect, unsigned Flags,
                 bool Enabled, TColor FontColor, bool RightToLeft);
} // namespace sxcontrols

class TSxButton : public TButton {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxButton(TComponent *AOwner);

    TSxButtonLook &Look() { return FLook; }
    TTextStyle TextStyle() const { return FLook.TextStyle; }
    void SetTextStyle(TTextStyle Value);
    bool ThemeAware() const { return FLook.ThemeAware; }
    void SetThemeAware(bool Value);
    bool HotTrack() const { return FLook.HotTrack; }
    virtual void SetHotTrack(bool Value);
    bool Transparent() const { return FLook.Transparent; }
    void SetTransparent(bool Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value);
    bool ShowDownPattern() const { return FShowDownPattern; }
    void SetShowDownPattern(bool Value);
    bool ShowFocusRect() const { return FShowFocusRect; }
    void SetShowFocusRect(bool Value);
    bool DropDownOnEnter() const { return FDropDownOnEnter; }
    void SetDropDownOnEnter(bool Value) { FDropDownOnEnter = Value; }

    // Looks like the default button: the focused button when a button has the focus, else Default.
    bool Active() const;
    bool MouseOver() const { return FMouseOver; }
    bool ShownDown() const { return FShownDown; }

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

  protected:
    enum TState { bsUp, bsDisabled, bsDown, bsExclusive };
    void Paint() override;
    void WndProc(TMessage &Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void KeyUp(unsigned short &Key, TShiftState Shift) override;
    // What a completed click does: a group button toggles Down; then the click.
    virtual void AdvanceState();
    virtual TRect GetCaptionRect();
    virtual void PaintCaption();
    void PaintText3D(TCanvas *Canvas, TRect Rect, unsigned Flags);
    bool Themed() const { return false; } // visual styles are off
    bool Pressed() const { return FState == bsDown || FState == bsExclusive || FShownDown; }
    TSxButtonLook FLook;
    TState FState = bsUp;

  private:
    void Broadcast();
    void RepaintButtons();
    TAlignment FAlignment = taCenter;
    bool FAllowAllUp = false, FDown = false, FShowDownPattern = true, FShowFocusRect = true, FDropDownOnEnter = true;
    int FGroupIndex = 0;
    bool FDragging = false, FShownDown = false, FMouseOver = false, FKeyToggle = false, FClicking = false;
};

class TSxBitBtn : public TSxButton {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxBitBtn(TComponent *AOwner);
    ~TSxBitBtn() override;

    TBitmap *Glyph() const { return FGlyph.get(); }
    void SetGlyph(const TBitmap *Value);
    // The glyph's picture changed: a strip of square cells sets NumGlyphs; repaint.
    void GlyphChanged();
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int Value);
    TBitBtnKind Kind();
    TBitBtnKind StoredKind() const { return FKind; }
    void SetKind(TBitBtnKind Value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    void ChangeScale(int M, int D) override;
    TCustomImageList *Images() const { return FImages; }
    void SetImages(TCustomImageList *Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    int DisabledIndex() const { return FDisabledIndex; }
    void SetDisabledIndex(int Value);

    TSize GetGlyphSize() const;
    TRect GetGlyphRect();
    TRect GetCaptionRect() override;

  protected:
    void PaintCaption() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

  private:
    bool HasPicture() const;
    std::unique_ptr<TBitmap> FGlyph;
    int FNumGlyphs = 1;
    TBitBtnKind FKind = bkCustom;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = 2, FSpacing = 4;
    TCustomImageList *FImages = nullptr;
    TChangeLink FImageChangeLink;
    int FImageIndex = -1, FDisabledIndex = -1;
    bool FGlyphModified = false;
};

// The glyph buttons' shared part: the 13 x 13 glyph beside a caption, custom glyph strips, and the
// frame controller link. Kept as a mixin over the standard check box and radio button.
struct TSxGlyphLook {
    TAlignmentVertical AlignmentVertical = avTop;
    TColor FrameColor = clBtnShadow;
    TColor DisabledColor = clBtnFace;
    TColor TransparentColor = TColor(0x008080);
    TColor WinMaskColor = TColor(0x00FF00);
    bool UseCustomGlyphs = false;
    int GlyphWidth = 13, GlyphHeight = 13;
};

// What an action carries for a glyph button besides the usual: Checked, linked while the action's
// and the button's agree; setting it through the link sets the button's.
class TSxCheckedActionLink {
  public:
    TSxCheckedActionLink(const stdctrls::TActionLink *Link, std::function<bool()> GetChecked,
                         std::function<void(bool)> SetChecked)
        : FLink(Link), FGet(std::move(GetChecked)), FSet(std::move(SetChecked)) {}
    bool IsCheckedLinked() const;
    void SetChecked(bool Value) {
        if (IsCheckedLinked())
            FSet(Value);
    }

  private:
    const stdctrls::TActionLink *FLink;
    std::function<bool()> FGet;
    std::function<void(bool)> FSet;
};

template <class Base> class TSxGlyphButton : public Base, public IFrameControllerClient {
  public:
    using Base::Base;
    TSxButtonLook &Look() { return FLook; }
    TSxGlyphLook &GlyphLook() { return FGlyph; }
    TBitmap *CustomGlyphs() const { return FCustomGlyphs.get(); }
    void SetCustomGlyphs(const TBitmap *Value);
    bool UseCustomGlyphs() const { return FGlyph.UseCustomGlyphs; }
    void SetUseCustomGlyphs(bool Value);
    TSxFrameController *FrameController() const { return FFrameController; }
    void SetFrameController(TSxFrameController *Value);
    void ApplyFrameController() override;
    // A colour equal to a key colour of the glyph art moves one step off it.
    TColor MapGlyphColor(TColor Color) const;
    TRect GlyphRect() const;
    const TSxCheckedActionLink &CheckedLink() const { return FCheckedLink; }
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

  protected:
    ~TSxGlyphButton() override;
    // An action's Checked becomes the button's, except that assigning an action leaves a button
    // that is already checked as it is.
    void ActionChanged(TCustomAction *Action) override;
    TSxCheckedActionLink FCheckedLink{this->FActionLink.get(), [this] { return this->Checked(); },
                                      [this](bool V) { this->SetChecked(V); }};
    virtual int StateCount() const = 0;
    // The custom-strip cell and the classic frame-control state of the current look.
    virtual int GlyphCell(bool Pressed) const = 0;
    virtual unsigned FrameControlState() const = 0;
    // The hot-tracking look: the 13 x 13 art in key colours, and what each key becomes now.
    virtual TColor ArtPixel(int X, int Y) const = 0;
    virtual void MapKeys(std::map<TColorRef, TColor> &Keys, bool Pressed) const = 0;
    // The track colours of the hot look: the track colour, its light and its dark shade.
    struct TTrackColors {
        TColor Light, Dark, PressedBackground;
    };
    TTrackColors TrackColors() const;
    void Paint() override;
    void WndProc(TMessage &Message) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    bool FShownPressed = false;
    bool FMouseOver = false;
    TSxButtonLook FLook{avTop};
    TSxGlyphLook FGlyph;
    // Always there, so that a form can load a strip into it; a strip loaded in place turns
    // UseCustomGlyphs on (an empty one off), as assigning one does.
    std::unique_ptr<TBitmap> NewCustomGlyphs();
    std::unique_ptr<TBitmap> FCustomGlyphs = NewCustomGlyphs();
    TSxFrameController *FFrameController = nullptr;
};

class TSxCheckBox : public TSxGlyphButton<TCheckBox> {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxCheckBox(TComponent *AOwner);
    ~TSxCheckBox() override;
    // unchecked -> grayed (when allowed) -> checked -> unchecked.
    void Toggle() override;

  protected:
    int StateCount() const override { return 9; }
    int GlyphCell(bool Pressed) const override;
    unsigned FrameControlState() const override;
    TColor ArtPixel(int X, int Y) const override;
    void MapKeys(std::map<TColorRef, TColor> &Keys, bool Pressed) const override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void KeyUp(unsigned short &Key, TShiftState Shift) override;
};

class TSxRadioButton : public TSxGlyphButton<TRadioButton> {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxRadioButton(TComponent *AOwner);
    ~TSxRadioButton() override;
    void WndProc(TMessage &Message) override;

  protected:
    int StateCount() const override { return 6; }
    int GlyphCell(bool Pressed) const override;
    unsigned FrameControlState() const override;
    TColor ArtPixel(int X, int Y) const override;
    void MapKeys(std::map<TColorRef, TColor> &Keys, bool Pressed) const override;

  private:
    bool FUsingMouse = false;
};
