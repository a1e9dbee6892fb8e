// TPxImagePaletteDialog: a small modal window showing up to 256 palette colours as 16-pixel cells,
// 32 to a row; clicking a highlighted cell chooses its colour.
#pragma once

#include "image/core/util/pixel_helpers.h"
#include "platform/ui/forms.h"

class TButton;

class TPxImagePaletteDialog : public TForm {
  public:
    explicit TPxImagePaletteDialog(TComponent *AOwner);

    // The caller's palette (blue, green, red per entry), kept alive while the dialog is shown.
    void SetPalette(const TRGB *Palette, int Count);
    // True when a colour was chosen (SelectedColor), false on Cancel, Escape or closing.
    bool Execute();
    TColor SelectedColor = clNone;
    TButton *CancelButton = nullptr;
    int Highlighted() const { return FHighlighted; }

    // The cell under a client point, or -1.
    int CellAt(int X, int Y) const;

  private:
    int FHighlighted = -1;
    const TRGB *FPalette = nullptr;
    int FCount = 0;
    void PaintCells(TCanvas *Canvas);
};
