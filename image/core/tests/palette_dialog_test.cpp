// The palette dialog on the headless display: cells 32 to a row, the highlighted cell framed in
// black, a click choosing its colour, Escape choosing nothing.
#include "image/core/palette_dialog.h"
#include "platform/display/headless_display.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/window_manager.h"

#include <gtest/gtest.h>

namespace {

class PaletteDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Application->Initialize();
        for (int i = 0; i < 256; ++i)
            Palette[i] = MakeRGB(uint8_t(i), uint8_t(255 - i), 7);
    }
    void TearDown() override { Application->DestroyComponents(); }
    TColorRef PixelAt(TWinControl *Form, TPoint Client) {
        const TPoint s = Form->ClientToScreen(Client);
        TRect wr;
        GetWindowRect(Form->Handle(), wr);
        return PixelToRGB(GetWindowSurface(Form->Handle()).Row(s.y - wr.Top)[s.x - wr.Left]);
    }
    THeadlessDisplay Display;
    TRGB Palette[256];
};

} // namespace

TEST_F(PaletteDialogTest, HighlightFollowsThePointerAndAClickChoosesTheColour) {
    auto *d = new TPxImagePaletteDialog(Application);
    d->SetPalette(Palette, 16);
    EXPECT_EQ(3, d->CellAt(16 * 3 + 5, 5));
    EXPECT_EQ(-1, d->CellAt(16 * 20 + 5, 5)); // column 20 of the first row: no cell with 16 colours
    EXPECT_EQ(0, d->CellAt(0, 0));
    bool checked = false;
    Display.Enqueue([&] {
        Display.ProcessMessages();
        Display.MouseMove(THeadlessDisplay::ClientToScreenPoint(d->Handle(), {16 * 3 + 5, 5}));
        Display.MouseMove(THeadlessDisplay::ClientToScreenPoint(d->Handle(), {16 * 4 + 5, 5}));
        EXPECT_EQ(4, d->Highlighted());
        Display.ProcessMessages();
        EXPECT_EQ(PixelAt(d, {16 * 4 + 1, 8}), TColorRef(0x000000)); // cell 4 framed in black
        EXPECT_EQ(PixelAt(d, {16 * 3 + 1, 8}), TColorRef(0xFFFFFF)); // cell 3 in white again
        Display.SaveSnapshot(d->Handle(), TEST_BINARY_DIR "/palette_dialog.png");
        checked = true;
        Display.Click(THeadlessDisplay::ClientToScreenPoint(d->Handle(), {16 * 4 + 5, 5}));
    });
    EXPECT_TRUE(d->Execute());
    EXPECT_TRUE(checked);
    EXPECT_EQ(TColor(4 | 251 << 8 | 7 << 16), d->SelectedColor);
}

TEST_F(PaletteDialogTest, EscapeChoosesNothing) {
    auto *d = new TPxImagePaletteDialog(Application);
    d->SetPalette(Palette, 256);
    EXPECT_EQ(255, d->CellAt(16 * 31 + 2, 16 * 7 + 2)); // eight rows of 32 above the button at 136
    EXPECT_EQ(136, d->CancelButton->Top());
    Display.Enqueue([&] { Display.PressKey(VK_ESCAPE); });
    EXPECT_FALSE(d->Execute());
    EXPECT_EQ(clNone, d->SelectedColor);
}
