// An image view on a shown form of the headless display, with no border and no scroll bars unless a
// test asks for them, so that the client size is exactly the size given.
#pragma once

#include "image/core/bitmap/px_bitmap.h"
#include "image/views/view/image_view.h"
#include "platform/display/headless_display.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/forms.h"

#include <gtest/gtest.h>

class ViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Application->Initialize();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 640, 480);
        Form->Show();
        View = new TPxImageView(Form);
        View->SetSingleBorder(false);
        View->SetScrollBars(ssNone);
        View->SetParent(Form);
        Display.ProcessMessages();
    }
    void TearDown() override { delete Form; }

    // The fill value of a 24-bit picture for a colour written 0xRRGGBB.
    static double Fill(uint32_t RRGGBB) {
        return double(RGB(uint8_t(RRGGBB >> 16), uint8_t(RRGGBB >> 8), uint8_t(RRGGBB)));
    }
    // Client size W x H and a picture of PW x PH filled with Fill (0xRRGGBB).
    void Setup(int W, int H, int PW, int PH, uint32_t Colour = 0x808080) {
        View->SetBounds(0, 0, W, H);
        TPxBitmap *b = View->GetImageBitmap();
        b->Allocate(PW, PH, px24RGB);
        b->Fill(ViewTest::Fill(Colour));
        View->Update();
    }
    // The colour (0xRRGGBB) that the view renders at a client point.
    uint32_t Rendered(int X, int Y) {
        View->DrawTo(&Target);
        return Target.SurfaceView().Row(Y)[X] & 0xFFFFFF;
    }

    THeadlessDisplay Display;
    TForm *Form = nullptr;
    TPxImageView *View = nullptr;
    TBitmap Target;
};
