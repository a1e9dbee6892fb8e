// What a label shows: the whole caption, as written, an "&" included.
#pragma once

#include "platform/graphics/bitmap.h"
#include "platform/ui/stdctrls/std_label.h"

#include <gtest/gtest.h>

// The label's caption is Text and the label is sized for all of it: one that took "&" for an
// accelerator's mark would draw the text without it, and be narrower.
inline void ExpectShownWhole(TLabel *Label, const AnsiString &Text) {
    SCOPED_TRACE(Label->Name());
    EXPECT_EQ(Label->Caption(), Text);
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->SetFont(Label->Font());
    EXPECT_EQ(Label->Width(), measure.Canvas()->TextWidth(Text)) << "the label is sized for the whole text";
}
