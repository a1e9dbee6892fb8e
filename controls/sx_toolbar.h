// The suite's tool bar with its tool buttons, the small control button, and the status bar. The bar
// lays its controls out in rows (wrapping when they do not fit), sizes itself to them, styles its
// border from its alignment and pushes its button size, layout and caption display to the buttons,
// which follow it until set on the button itself.
#pragma once

#include "controls/sx_panels.h"
#include "platform/ui/stdctrls/actions.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/image_list.h"

#include <optional>
#include <vector>

class TCustomImageList;
class TPopupMenu;
class TSxToolbar;
class TTimer;

enum TSxToolStyle { tsButton, tsDropDown };
enum TSxToolbarTextOptions { ttoNoTextLabels, ttoShowTextLabels, ttoSelectiveTextOnRight, ttoCustom };

// Sent by the tool bar to its children when a button setting changed.
constexpr unsigned CM_SXTOOLBARCAPTIONS = 46058;
constexpr unsigned CM_SXTOOLBARLAYOUT = 46059;
constexpr unsigned CM_SXTOOLBARSIZE = 46060;

class TSxToolButton : public TGraphicControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxToolButton(TComponent *AOwner);
    ~TSxToolButton() override;

    enum TState { tbsUp, tbsDisabled, tbsDown, tbsExclusive, tbsDropped };
    // Width of the part of a drop-down button that opens the menu.
    static constexpr int DropDownPartWidth = 14;

    TBasicAction *Action() const;
    void SetAction(TBasicAction *Value);
    // The linked action carries Checked while it equals Down, ImageIndex while the indexes agree.
    bool IsCheckedLinked() const;
    bool IsImageIndexLinked() const;
    // An action assigned from the button takes its Down as Checked and its ImageIndex.
    void AssignTo(TPersistent *Dest) const override;
    TCustomImageList *Images() const { return FImages; }
    void SetImages(TCustomImageList *Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { Change(FImageIndex, Value); }
    int HotIndex() const { return FHotIndex; }
    void SetHotIndex(int Value) { Change(FHotIndex, Value); }
    int DownIndex() const { return FDownIndex; }
    void SetDownIndex(int Value) { Change(FDownIndex, Value); }
    int DisabledIndex() const { return FDisabledIndex; }
    void SetDisabledIndex(int Value) { Change(FDisabledIndex, Value); }
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout Value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool Value);
    bool UseToolbarButtonSize() const { return FUseToolbarButtonSize; }
    void SetUseToolbarButtonSize(bool Value);
    bool UseToolbarButtonLayout() const { return FUseToolbarButtonLayout; }
    void SetUseToolbarButtonLayout(bool Value);
    bool UseToolbarShowCaption() const { return FUseToolbarShowCaption; }
    void SetUseToolbarShowCaption(bool Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value) { Change(FFlat, Value); }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value) { Change(FTransparent, Value); }
    TSxToolStyle ToolStyle() const { return FToolStyle; }
    void SetToolStyle(TSxToolStyle Value);
    // A TPopupMenu.
    TComponent *DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(TComponent *Value);
    bool Down() const { return FDown; }
    void SetDown(bool Value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool Value);
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetParent(TWinControl *AParent) override;

    TState State() const { return FState; }
    bool Hot() const { return FMouseOver; }
    void Click() override;
    // Opens DropDownMenu under the button (OnDropDown first), right-aligned with the button when it
    // would not fit on the screen.
    void ShowDropDownMenu();
    // Takes caption display, layout and size from the parent tool bar where the button follows it.
    void SyncWithToolbar();
    TSize GetImageSize() const;
    TRect GetCaptionRect();
    TRect GetImageRect();

    TNotifyEvent OnDropDown;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

  protected:
    void Paint() override;
    void Loaded() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void WndProc(TMessage &Message) override;

  private:
    template <class V> void Change(V &Field, V Value) {
        if (Field == Value)
            return;
        Field = Value;
        Invalidate();
    }
    TSxToolbar *Toolbar() const;
    TCustomImageList *ShownImages() const;
    void ActionChanged(TCustomAction *Action);
    TRect ContentRect() const;
    void ShiftWhenDown(TRect &R) const;
    void PaintFrame(TRect &R);
    void PaintDropDownPart();
    void PaintImage(const TRect &R);
    void PaintCaption(const TRect &R);
    // The height of the caption laid out in Width with Flags. A paint asks for it up to three
    // times over (image place, caption place, the caption itself): within one paint it is measured
    // once for each width and flags.
    int CaptionHeight(int Width, unsigned Flags);
    struct TCaptionMeasure {
        bool Painting = false;
        int Width = -1;
        unsigned Flags = 0;
        int Height = 0;
    } FCaptionMeasure;
    void CheckMouseOver();
    void ButtonUp(int X, int Y);
    std::unique_ptr<stdctrls::TActionLink> FActionLink;
    TCustomImageList *FImages = nullptr;
    TChangeLink FImageChangeLink;
    void FitToImages();
    int FImageIndex = -1, FHotIndex = -1, FDownIndex = -1, FDisabledIndex = -1;
    TButtonLayout FLayout = blGlyphLeft;
    bool FShowCaption = false;
    bool FUseToolbarButtonSize = true, FUseToolbarButtonLayout = true, FUseToolbarShowCaption = true;
    bool FFlat = true, FTransparent = true;
    TSxToolStyle FToolStyle = tsButton;
    TComponent *FDropDownMenu = nullptr;
    bool FDown = false, FAllowAllUp = false;
    int FGroupIndex = 0;
    TState FState = tbsUp;
    bool FDragging = false, FMouseOver = false, FPlainClick = true, FSyncing = false;
    std::optional<std::int64_t> FLastDrop; // when the menu was last dropped
};

enum TSxControlButtonStyle { cbsNone, cbsLeft, cbsUp, cbsRight, cbsDown, cbsDropDown };

// A small button showing a glyph, an arrow or a drop-down arrow; with RepeatClicks, holding it down
// clicks after InitialDelay and then every Delay milliseconds.
class TSxControlButton : public TGraphicControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxControlButton(TComponent *AOwner);
    ~TSxControlButton() override;

    TSxControlButtonStyle Style() const { return FStyle; }
    void SetStyle(TSxControlButtonStyle Value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    TBitmap *Glyph() const { return FGlyph.get(); }
    void SetGlyph(const TBitmap *Value);
    // The glyph's picture changed: a strip of square cells sets NumGlyphs; repaint.
    void GlyphChanged();
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int Value);
    bool RepeatClicks() const { return FRepeatClicks; }
    void SetRepeatClicks(bool Value) { FRepeatClicks = Value; }
    int InitialDelay() const { return FInitialDelay; }
    void SetInitialDelay(int Value) { FInitialDelay = uint16_t(Value); }
    int Delay() const { return FDelay; }
    void SetDelay(int Value) { FDelay = uint16_t(Value); }
    bool Down() const { return FDown; }

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

  protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WndProc(TMessage &Message) override;

  private:
    void RepeatTick();
    TRect PaintFace(TRect R);
    TSxControlButtonStyle FStyle = cbsNone;
    bool FFlat = false;
    std::unique_ptr<TBitmap> FGlyph;
    int FNumGlyphs = 1;
    bool FRepeatClicks = false;
    uint16_t FInitialDelay = 400, FDelay = 100;
    bool FDown = false, FDragging = false, FMouseOver = false;
    std::unique_ptr<TTimer> FRepeatTimer;
};

// The texts of a customize window, held and streamed only (stored once one of them was set).
class TSxCustomizeCaptions : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    enum TIndex {
        ccTitle,
        ccHint,
        ccClose,
        ccMoveUp,
        ccMoveDown,
        ccTextOptions,
        ccNoTextLabels,
        ccShowTextLabels,
        ccSelectiveTextOnRight,
        ccCount
    };
    TSxCustomizeCaptions();
    const AnsiString &Text(TIndex Index) const { return FTexts[Index]; }
    void SetText(TIndex Index, const AnsiString &Value);
    bool Changed() const { return FChanged; }
    void Assign(const TPersistent *Source) override;

  private:
    AnsiString FTexts[ccCount];
    bool FChanged = false;
};

class TSxToolbar : public TSxPanel {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxToolbar(TComponent *AOwner);
    ~TSxToolbar() override;

    bool AutoResize() const { return FAutoResize; }
    void SetAutoResize(bool Value);
    bool AutoStyle() const { return FAutoStyle; }
    void SetAutoStyle(bool Value) { FAutoStyle = Value; }
    TBitmap *Background() const { return FBackground.get(); }
    void SetBackground(const TBitmap *Value);
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Value);
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int Value);
    TButtonLayout ButtonLayout() const { return FButtonLayout; }
    void SetButtonLayout(TButtonLayout Value);
    bool ShowButtonCaptions() const { return FShowButtonCaptions; }
    void SetShowButtonCaptions(bool Value);
    TSxToolbarTextOptions TextOptions() const { return FTextOptions; }
    void SetTextOptions(TSxToolbarTextOptions Value);
    TCustomImageList *Images() const { return FImages; }
    void SetImages(TCustomImageList *Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value) { Rearrange(FMargin, Value); }
    int TopMargin() const { return FTopMargin; }
    void SetTopMargin(int Value) { Rearrange(FTopMargin, Value); }
    int RowHeight() const { return FRowHeight; }
    void SetRowHeight(int Value) { Rearrange(FRowHeight, Value); }
    TOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TOrientation Value) { Rearrange(FOrientation, Value); }
    bool WrapControls() const { return FWrapControls; }
    void SetWrapControls(bool Value) { Rearrange(FWrapControls, Value); }
    bool ShowDivider() const { return FShowDivider; }
    void SetShowDivider(bool Value);
    // Hides the control's setter: the bar restyles its border and resizes on a new alignment.
    void SetAlign(TAlign Value);

    // Places the controls in rows (columns when vertical) and, with AutoResize, fits the bar to them.
    void ArrangeControls();
    // The controls in layout order (streamed by name as "ToolbarControls").
    const std::vector<TControl *> &ControlOrder() const { return FOrder; }
    void ApplyButtonLayout(int Width, int Height, bool ShowCaptions);
    TSxCustomizeCaptions *CustomizeCaptions() const { return FCustomizeCaptions.get(); }
    void SetCustomizeCaptions(const TSxCustomizeCaptions *Value) { FCustomizeCaptions->Assign(Value); }
    // A storage link only: cleared when the storage component is freed.
    TSxRegIniFile *RegIniFile() const { return FRegIniFile; }
    void SetRegIniFile(TSxRegIniFile *Value) { sxcontrols::LinkRegIniFile(this, FRegIniFile, Value); }
    void AdjustBordersForAlign(TAlign Value);
    TNotifyEvent OnVisibleChanged;

  protected:
    void BorderSetByHand() override { FAutoStyle = false; }
    void Loaded() override;
    void Paint() override;
    void Resize() override;
    void AlignControls(TControl *AControl, TRect &Rect) override;
    void WndProc(TMessage &Message) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void PaintCaptionText(TRect Rect) override;
    void DefineProperties(TFiler *Filer) override;

  private:
    void Notify(unsigned Message);
    void ResolveStoredOrder();
    void PruneOrder();
    std::vector<TControl *> FOrder;
    std::optional<std::vector<AnsiString>> FStoredNames; // while read from a form
    template <class V> void Rearrange(V &Field, V Value) {
        if (Field == Value)
            return;
        Field = Value;
        ArrangeControls();
    }
    bool VetoHostParent(bool Flag) const;
    bool FAutoResize = true, FAutoStyle = true;
    std::unique_ptr<TBitmap> FBackground;
    std::unique_ptr<TSxCustomizeCaptions> FCustomizeCaptions;
    int FButtonWidth = 25, FButtonHeight = 25;
    TButtonLayout FButtonLayout = blGlyphLeft;
    bool FShowButtonCaptions = false;
    TSxToolbarTextOptions FTextOptions = ttoNoTextLabels;
    bool FChangingTextOptions = false;
    TCustomImageList *FImages = nullptr;
    int FMargin = 4, FTopMargin = 2, FRowHeight = 25;
    TOrientation FOrientation = orHorizontal;
    bool FWrapControls = true;
    bool FShowDivider = true;
    bool FArranging = false;
    TSxRegIniFile *FRegIniFile = nullptr;
};
