// The colour grid a colour edit drops down: 40 named colours, optionally the 30 system colours, and
// rows for no colour, the default colour and "More Colors..." (our own colour dialog). Cells are
// addressed by index: 0..39 named, 40..69 system, and the negative indexes below.
#pragma once

#include "controls/sx_common.h"
#include "controls/sx_reg_ini_file.h"
#include "platform/ui/controls.h"
#include "platform/ui/stdctrls/common_dialogs.h"

#include <memory>

class THintWindow;

extern const TEnumInfo ColorDialogOptionInfo;

// A graphic control with the suite's two-style border.
class TSxBorder : public TGraphicControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxBorder(TComponent *AOwner);

    TSxBorderLook &Look() { return FLook; }
    const TSxBorderLook &Look() const { return FLook; }
    int BevelWidth() const { return FLook.BevelWidth; }
    void SetBevelWidth(int Value) { ChangeLook(FLook.BevelWidth, Value); }
    int BorderWidth() const { return FLook.BorderWidth; }
    void SetBorderWidth(int Value) { ChangeLook(FLook.BorderWidth, Value); }
    TColor BorderColor() const { return FLook.BorderColor; }
    void SetBorderColor(TColor Value) { ChangeLook(FLook.BorderColor, Value); }
    TColor BorderHighlight() const { return FLook.BorderHighlight; }
    void SetBorderHighlight(TColor Value) { ChangeLook(FLook.BorderHighlight, Value); }
    TColor BorderShadow() const { return FLook.BorderShadow; }
    void SetBorderShadow(TColor Value) { ChangeLook(FLook.BorderShadow, Value); }
    TFrameStyleEx BorderInner() const { return FLook.Inner; }
    void SetBorderInner(TFrameStyleEx Value) { ChangeLook(FLook.Inner, Value); }
    TFrameStyleEx BorderOuter() const { return FLook.Outer; }
    void SetBorderOuter(TFrameStyleEx Value) { ChangeLook(FLook.Outer, Value); }
    TSides BorderSides() const { return FLook.Sides; }
    void SetBorderSides(TSides Value) { ChangeLook(FLook.Sides, Value); }
    TColor FlatColor() const { return FLook.FlatColor; }
    void SetFlatColor(TColor Value) { ChangeLook(FLook.FlatColor, Value); }
    int FlatColorAdjustment() const { return FLook.FlatColorAdjustment; }
    void SetFlatColorAdjustment(int Value) { ChangeLook(FLook.FlatColorAdjustment, Value); }
    // A rectangle shrunk by BorderWidth and the frames on the border's sides (empty when inside out).
    virtual TRect GetInteriorRect(const TRect &Rect) const;
    TRect ClientRect() const override;
    virtual TColor GetControlColor() const { return clBtnFace; }

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

  protected:
    void Paint() override;
    void WndProc(TMessage &Message) override;
    // A border value changed: the interior moves, so the picker's size may too.
    virtual void LookChanged() { Invalidate(); }
    TSxBorderLook FLook;

  private:
    template <class V> void ChangeLook(V &Field, V Value) {
        if (Field == Value)
            return;
        Field = Value;
        LookChanged();
    }
};

// The sixteen custom colours of the colour dialog, as "ColorA=RRGGBB" .. "ColorP=RRGGBB" lines.
class TSxCustomColors : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxCustomColors(TComponent *AOwner);
    ~TSxCustomColors() override;
    TStrings *Colors() const { return FColors.get(); }
    // Copies the lines and rewrites each value as six hexadecimal digits of its low 24 bits.
    void SetColors(const TStrings *Value);
    virtual void LoadDefaults();
    // A storage link only: cleared when the storage component is freed.
    TSxRegIniFile *RegIniFile() const { return FRegIniFile; }
    void SetRegIniFile(TSxRegIniFile *Value) { sxcontrols::LinkRegIniFile(this, FRegIniFile, Value); }

  protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    // A form fills the list in place; its values are made regular as SetColors does.
    void Loaded() override;

  private:
    void NormalizeValues();
    std::unique_ptr<TStringList> FColors;
    TSxRegIniFile *FRegIniFile = nullptr;
};

enum : int {
    pcNoColor = -1,
    pcCustomColor = -2, // the swatch of the "More Colors..." row
    pcMoreColors = -3,  // the caption of that row
    pcDefaultColor = -4,
    pcNothing = -5, // the gap below the named colours or an empty cell
    pcNoHighlight = -6,
};

class TSxColorPicker : public TSxBorder {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    static constexpr int NamedColorCount = 40;
    static constexpr int ColorCount = 70;
    explicit TSxColorPicker(TComponent *AOwner);
    ~TSxColorPicker() override;

    TColor SelectedColor() const { return GetSelectedColor(); }
    void SetSelectedColor(TColor Value);
    TColor CustomColor() const { return FCustomColor; }
    void SetCustomColor(TColor Value);
    TColor DefaultColor() const { return FDefaultColor; }
    void SetDefaultColor(TColor Value);
    TSxCustomColors *CustomColors() const { return FCustomColors; }
    void SetCustomColors(TSxCustomColors *Value);
    TColorDialogOptions ColorDlgOptions() const { return FColorDlgOptions; }
    void SetColorDlgOptions(TColorDialogOptions Value) { FColorDlgOptions = Value; }
    bool ShowNoColor() const { return FShowNoColor; }
    void SetShowNoColor(bool Value) { SetShow(FShowNoColor, Value); }
    bool ShowDefaultColor() const { return FShowDefaultColor; }
    void SetShowDefaultColor(bool Value) { SetShow(FShowDefaultColor, Value); }
    bool ShowCustomColor() const { return FShowCustomColor; }
    void SetShowCustomColor(bool Value) { SetShow(FShowCustomColor, Value); }
    bool ShowSystemColors() const { return FShowSystemColors; }
    void SetShowSystemColors(bool Value) { SetShow(FShowSystemColors, Value); }
    bool ShowColorHints() const { return FShowColorHints; }
    void SetShowColorHints(bool Value) { FShowColorHints = Value; }
    const AnsiString &NoColorCaption() const { return FNoColorCaption; }
    void SetNoColorCaption(const AnsiString &Value) { SetCaptionText(FNoColorCaption, Value); }
    const AnsiString &DefaultColorCaption() const { return FDefaultColorCaption; }
    void SetDefaultColorCaption(const AnsiString &Value) { SetCaptionText(FDefaultColorCaption, Value); }
    const AnsiString &CustomColorCaption() const { return FCustomColorCaption; }
    void SetCustomColorCaption(const AnsiString &Value) { SetCaptionText(FCustomColorCaption, Value); }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);

    int SelColorIndex() const { return FSelIndex; }
    int HighlightIndex() const { return FHotIndex; }
    virtual void SetSelColorIndex(int Index);
    virtual void SetHighlightIndex(int Index);
    // The cell under a point in control coordinates.
    int HitTest(TPoint P) const;
    // A cell of the grid (0..69) in control coordinates.
    TRect GetCellRect(int Index) const;
    int CaptionRowHeight() const;
    // The size the rows and the grid need.
    TSize AutoSizeExtent() const;
    // Offers the colour dialog; on OK (true) its colour becomes the custom colour and is selected.
    virtual bool ShowColorDialog();
    // "More Colors..." was pressed while the picker showed in a pop-up: the pop-up has been closed
    // so that whoever opened it offers the dialog once it is gone.
    bool MoreColorsAsked() const { return FMoreColorsAsked; }
    TColor GetControlColor() const override { return Color(); }

    static TColor TableColor(int Index);
    static AnsiString TableName(int Index);
    // The dialog while ShowColorDialog runs, for scripts.
    TColorDialog *ColorDialog() const { return FDialog; }
    // The colour name hint shown for the cell under the mouse (nullptr before the first).
    THintWindow *HintWindow() const { return FHint.get(); }

    TNotifyEvent OnChange;

  protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void WndProc(TMessage &Message) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void LookChanged() override;

  private:
    struct TLayout;
    TLayout Layout() const;
    TColor GetSelectedColor() const;
    void SetShow(bool &Field, bool Value);
    void SetCaptionText(AnsiString &Field, const AnsiString &Value);
    void AdjustToContents();
    void ShowCellHint(TPoint P);
    void HideCellHint();
    void PaintCell(TCanvas *C, const TRect &Cell, TColor Color, int Index);
    void PaintCaptionRow(TCanvas *C, TRect Row, const AnsiString &Caption, int CaptionIndex, int SwatchIndex,
                         TColor Swatch);

    int FSelIndex = pcNoColor;
    int FHotIndex = pcNoHighlight;
    TColor FCustomColor = 0xFFFFFF;
    TColor FDefaultColor = clHighlight;
    TSxCustomColors *FCustomColors = nullptr;
    TColorDialogOptions FColorDlgOptions{cdFullOpen};
    bool FShowNoColor = false, FShowDefaultColor = false, FShowCustomColor = false, FShowSystemColors = false;
    bool FShowColorHints = true;
    bool FAutoSize = true;
    AnsiString FNoColorCaption, FDefaultColorCaption, FCustomColorCaption;
    std::unique_ptr<THintWindow> FHint;
    TColorDialog *FDialog = nullptr;
    bool FMoreColorsAsked = false;
};
