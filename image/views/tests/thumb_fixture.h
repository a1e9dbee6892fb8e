// A thumbnail view on a shown form of the headless display, without border or scroll bars so that
// the client size is exactly the size given.
#pragma once

#include "image/core/bitmap/px_bitmap.h"
#include "image/views/thumbs/thumb_view.h"
#include "platform/display/headless_display.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/forms.h"

#include <gtest/gtest.h>

class ThumbTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Application->Initialize();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 800, 600);
        Form->Show();
        View = new TPxImageMView(Form);
        View->SetSingleBorder(false);
        View->SetScrollBars(ssNone);
        View->SetParent(Form);
        Display.ProcessMessages();
    }
    void TearDown() override { delete Form; }

    // Count items of W x H filled with 0xRRGGBB, in a client of CW x CH.
    void Fill(int CW, int CH, int Count, int W = 40, int H = 40, uint32_t Colour = 0x00FF00) {
        View->SetBounds(0, 0, CW, CH);
        for (int i = 0; i < Count; ++i) {
            View->InsertImage(View->GetImageCount());
            TPxBitmap b;
            b.Allocate(W, H, px24RGB);
            b.Fill(double(RGB(uint8_t(Colour >> 16), uint8_t(Colour >> 8), uint8_t(Colour))));
            View->SetImageBitmap(i, &b);
        }
        View->Update();
    }
    uint32_t Rendered(int X, int Y) {
        View->DrawTo(&Target);
        TColorRef c = ColorToRGB(Target.Canvas()->Pixels(X, Y));
        return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }
    TPoint Screen(int X, int Y) { return THeadlessDisplay::ClientToScreenPoint(View->Handle(), {X, Y}); }
    void Click(int X, int Y, TShiftState Shift = {}) {
        Display.Click(Screen(X, Y), 0, Shift);
        Display.ProcessMessages();
    }
    void Key(int VirtualKey, TShiftState Shift = {}) {
        View->SetFocus();
        Display.PressKey(VirtualKey, Shift);
        Display.ProcessMessages();
    }
    std::vector<int> Listed() const {
        std::vector<int> r;
        for (int i = 0; i < View->MultiSelectedCount(); ++i)
            r.push_back(View->MultiSelectedImage(i));
        std::sort(r.begin(), r.end());
        return r;
    }

    THeadlessDisplay Display;
    TForm *Form = nullptr;
    TPxImageMView *View = nullptr;
    TBitmap Target;
};
