// The colour grid a colour edit drops down: 40 named colours, optionally the 30 system colours, and
// rows for no colour, the default colour and "More Colors..." (our own colour dialog). Cells are
// addressed by index: 0..39 named, 40..69 system, and the negative indexes below.
#pragma once

#include "controls/sx_common.h"
#include "platform/ui/controls.h"
#include "platform/ui/stdctrls/common_dialogs.h"

#include <memory>

class THintWindow;

// A graphic control with the suite's two-style border.
class TSxBorder : public TGraphicControl {
  public:
    explicit TSxBorder(TComponent *AOwner);

    TSxBorderLook &Look() { return FLook; }
    const TSxBorderLook &Look() const { return FLook; }
    // A rectangle shrunk by BorderWidth and the frames on the border's sides (empty when inside out).
    virtual TRect GetInteriorRect(const TRect &Rect) const;
    TRect ClientRect() const override;
    virtual TColor GetControlColor() const { return clBtnFace; }

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

  protected:
    void Paint() override;
    void WndProc(TMessage &Message) override;
    TSxBorderLook FLook;
};

// The sixteen custom colours of the colour dialog, as "ColorA=RRGGBB" .. "ColorP=RRGGBB" lines.
class TSxCustomColors : public TComponent {
  public:
    explicit TSxCustomColors(TComponent *AOwner);
    ~TSxCustomColors() override;
    TStrings *Colors() const { return FColors.get(); }
    // Copies the lines and rewrites each value as six hexadecimal digits of its low 24 bits.
    void SetColors(const TStrings *Value);
    virtual void LoadDefaults();

  private:
    void NormalizeValues();
    std::unique_ptr<TStringList> FColors;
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
    // Offers the colour dialog; on OK its colour becomes the custom colour and is selected.
    virtual void ShowColorDialog();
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
};
