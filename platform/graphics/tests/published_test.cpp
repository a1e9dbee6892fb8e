// Pen, brush and font properties as form files and settings reach them: by name.
#include "platform/core/properties.h"
#include "platform/graphics/graphics_objects.h"

#include <gtest/gtest.h>

TEST(Published, FontPenAndBrushBeSetByName) {
    TFont f;
    int changes = 0;
    f.OnChange = [&](TObject *) { ++changes; };
    SetStrProp(&f, "Name", "Tahoma");
    SetOrdProp(&f, "Height", -13);
    SetSetProp(&f, "Style", "[fsBold,fsUnderline]");
    SetOrdProp(&f, "Color", clRed);
    SetEnumProp(&f, "Pitch", "fpFixed");
    SetOrdProp(&f, "Charset", 0);
    EXPECT_EQ(f.Name(), "Tahoma");
    EXPECT_EQ(f.Height(), -13);
    EXPECT_EQ(f.Style(), (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(f.Color(), clRed);
    EXPECT_EQ(f.Pitch(), fpFixed);
    EXPECT_EQ(f.Charset(), 0);
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(GetSetProp(&f, "Style", true), "[fsBold,fsUnderline]");
    EXPECT_EQ(GetOrdProp(&f, "Size"), 10);

    TPen p;
    SetEnumProp(&p, "Style", "psInsideFrame");
    SetEnumProp(&p, "Mode", "pmXor");
    SetOrdProp(&p, "Width", 3);
    EXPECT_EQ(p.Style(), psInsideFrame);
    EXPECT_EQ(p.Mode(), pmXor);
    EXPECT_EQ(p.Width(), 3);
    EXPECT_THROW(SetEnumProp(&p, "Style", "psNothing"), EPropertyError);

    TBrush b;
    SetEnumProp(&b, "Style", "bsDiagCross");
    SetOrdProp(&b, "Color", clBtnFace);
    EXPECT_EQ(b.Style(), bsDiagCross);
    EXPECT_EQ(b.Color(), clBtnFace);
    EXPECT_EQ(GetEnumProp(&b, "Style"), "bsDiagCross");
}
