// A see-through control shows what its parent paints beneath it.
#include "controls/parent_background.h"

#include "platform/ui/controls.h"
#include "platform/ui/messages.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A parent whose picture depends on the position: red left of x = 12, blue from there on.
class TStripedParent : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;
    int Paints = 0;
    bool Fail = false;

  protected:
    void Paint() override {
        ++Paints;
        if (Fail)
            throw Exception("paint failed");
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect({0, 0, 12, ClientHeight()});
        Canvas()->Brush()->SetColor(clBlue);
        Canvas()->FillRect({12, 0, ClientWidth(), ClientHeight()});
    }
};

class TSeeThrough : public TGraphicControl {
  public:
    using TGraphicControl::TGraphicControl;
    void Design() { SetDesigning(true); }
};

struct Scene {
    std::unique_ptr<TStripedParent> Parent = std::make_unique<TStripedParent>(nullptr);
    TSeeThrough *Child = new TSeeThrough(nullptr);
    TSurface Surface{8, 4, 0xFF123456u};
    TCanvas Canvas{Surface.View()};
    Scene() {
        Parent->SetBounds(0, 0, 30, 20);
        Child->SetParent(Parent.get());
        Child->SetBounds(10, 5, 8, 4);
    }
    ~Scene() { delete Child; }
};

} // namespace

TEST(ParentBackground, ShowsTheParentUnderTheControl) {
    Scene s;
    PaintParentBackground(s.Child, &s.Canvas, false);
    // Child columns 0 and 1 lie over parent columns 10 and 11 (red), column 2 over 12 (blue).
    EXPECT_EQ(PixelToRGB(s.Surface.Pixel(1, 0)), ColorToRGB(clRed));
    EXPECT_EQ(PixelToRGB(s.Surface.Pixel(2, 3)), ColorToRGB(clBlue));
    EXPECT_EQ(s.Parent->Paints, 1);
    // The canvas comes back as it was: origin and clip.
    EXPECT_EQ(s.Canvas.Origin(), (TPoint{0, 0}));
    EXPECT_EQ(s.Canvas.ClipRect(), (TRect{0, 0, 8, 4}));
}

TEST(ParentBackground, WithoutParentNothingIsDrawn) {
    TSeeThrough orphan(nullptr);
    TSurface surface(4, 4, 0xFF123456u);
    TCanvas canvas(surface.View());
    PaintParentBackground(&orphan, &canvas, true);
    EXPECT_EQ(surface.Pixel(0, 0), 0xFF123456u);
}

TEST(ParentBackground, PaintErrorsPassAtRunTimeAndRestoreTheCanvas) {
    Scene s;
    s.Parent->Fail = true;
    EXPECT_THROW(PaintParentBackground(s.Child, &s.Canvas, false), Exception);
    EXPECT_EQ(s.Canvas.Origin(), (TPoint{0, 0}));
    EXPECT_EQ(s.Canvas.ClipRect(), (TRect{0, 0, 8, 4}));
}

TEST(ParentBackground, TheDesignerSwallowsPaintErrors) {
    Scene s;
    s.Child->Design();
    s.Parent->Fail = true;
    EXPECT_NO_THROW(PaintParentBackground(s.Child, &s.Canvas, true));
    EXPECT_EQ(s.Parent->Paints, 1);
    EXPECT_EQ(s.Canvas.Origin(), (TPoint{0, 0}));
}
