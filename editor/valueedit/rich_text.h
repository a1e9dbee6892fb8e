// Texts with one bold stretch, as the suite's hints and list columns show them: "~" opens the
// stretch and the next "~" closes it.
#pragma once

#include "platform/core/strings.h"
#include "platform/graphics/types.h"

class TCanvas;
class TFont;

// One line's text split around its bold stretch: the first "~" opens it, the next closes it (to
// the end without one); further "~" are shown as they are.
struct TRichText {
    AnsiString Before, Bold, After;
};
TRichText ParseRichText(const AnsiString &Text);
TSize MeasureRichText(TCanvas &C, const TFont &Normal, const TFont &Bold, const AnsiString &Text);
// Draws the pieces in one line, left-aligned in text order or right-aligned from the last piece.
void DrawRichText(TCanvas &C, const TFont &Normal, const TFont &Bold, bool RightAligned, const TRichText &Text,
                  TRect R);
