#include "image/core/palette_dialog.h"

#include "platform/graphics/canvas.h"
#include "platform/ui/stdctrls/buttons.h"

#include <algorithm>

TPxImagePaletteDialog::TPxImagePaletteDialog(TComponent *AOwner) : TForm(AOwner) {
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetBorderStyle(bsDialog);
    SetCaption("Palette");
    SetHeight(199);
    SetWidth(520);
    SetPosition(poScreenCenter);
    CancelButton = new TButton(this);
    CancelButton->SetParent(this);
    CancelButton->SetModalResult(mrCancel);
    CancelButton->SetCaption("&Cancel");
    CancelButton->SetCancel(true);
    CancelButton->SetLeft(4);
    CancelButton->SetTop(136);
    OnPaint = [this](TObject *) { PaintCells(Canvas()); };
    OnMouseMove = [this](TObject *, TShiftState, int X, int Y) {
        const int i = CellAt(X, Y);
        if (i >= 0 && i != FHighlighted) {
            FHighlighted = i;
            Invalidate();
        }
    };
    OnClick = [this](TObject *) {
        // A click before any cell was highlighted chooses nothing and leaves the dialog open.
        if (FHighlighted < 0 || FHighlighted >= FCount || FPalette == nullptr)
            return;
        const TRGB c = FPalette[FHighlighted];
        SelectedColor = TColor(c.r | c.g << 8 | c.b << 16);
        SetModalResult(mrOk);
    };
}

void TPxImagePaletteDialog::SetPalette(const TRGB *Palette, int Count) {
    FPalette = Palette;
    FCount = std::clamp(Count, 0, 256);
}

bool TPxImagePaletteDialog::Execute() { return ShowModal() == mrOk; }

int TPxImagePaletteDialog::CellAt(int X, int Y) const {
    const int i = ((Y - 1) / 16) * 32 + (X - 1) / 16;
    return (X - 1) / 16 < 32 && i >= 0 && i < FCount ? i : -1;
}

void TPxImagePaletteDialog::PaintCells(TCanvas *Canvas) {
    if (FPalette == nullptr)
        return;
    for (int i = 0; i < FCount; ++i) {
        const TRGB c = FPalette[i];
        Canvas->Brush()->SetColor(TColor(c.r | c.g << 8 | c.b << 16));
        Canvas->Pen()->SetColor(i == FHighlighted ? clBlack : clWhite);
        const int row = i / 32, col = i % 32;
        Canvas->Rectangle(16 * col + 1, 16 * row + 1, 16 * col + 16, 16 * row + 16);
    }
}
