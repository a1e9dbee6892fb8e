// The image view's own transition engine: a picture change played on the view's window by the virtual
// clock, the view's painting held back meanwhile, and a resize or Blank ending it.
#include "view_fixture.h"

#include "image/views/effects/transition_effects.h"
#include "platform/ui/timer.h"

namespace {

std::unique_ptr<TBitmap> Solid(int W, int H, uint8_t B, uint8_t G, uint8_t R) {
    auto b = std::make_unique<TBitmap>(W, H, pf24bit);
    for (int y = 0; y < H; ++y) {
        auto *row = static_cast<uint8_t *>(b->ScanLine(y));
        for (int x = 0; x < W; ++x)
            row[3 * x] = B, row[3 * x + 1] = G, row[3 * x + 2] = R;
    }
    return b;
}

TEST_F(ViewTest, TransitionsPlayOnTheViewAndEndWithAResizeOrBlank) {
    Setup(120, 80, 120, 80, 0x000000);
    Display.ProcessMessages();
    TPxTransitionEffects *engine = View->TransitionEffects();
    ASSERT_NE(engine, nullptr);
    auto red = Solid(120, 80, 0, 0, 255), blue = Solid(120, 80, 255, 0, 0);

    ASSERT_TRUE(engine->Start(red.get(), blue.get(), pxttLeftRight1, 1000, true));
    Display.AdvanceTime(500);
    EXPECT_GT(engine->FrameCount(), 400);
    EXPECT_TRUE(engine->Running());
    // The snapshot pumps messages too: the view's own painting is held back while the steps show.
    TSurface s = Display.Snapshot(View->Handle());
    EXPECT_EQ(PixelToRGB(s.Pixel(10, 40)), RGB(0, 0, 255)) << "the left part shows the target";
    EXPECT_EQ(PixelToRGB(s.Pixel(110, 40)), RGB(255, 0, 0)) << "the right part still the source";
    Display.AdvanceTime(600);
    EXPECT_FALSE(engine->Running());
    Display.ProcessMessages();
    EXPECT_EQ(PixelToRGB(Display.Snapshot(View->Handle()).Pixel(10, 40)), RGB(0, 0, 0))
        << "at the end the view paints its own picture again";

    // A resize stops a running transition; so does Blank.
    ASSERT_TRUE(engine->Start(red.get(), blue.get(), pxttCrossDissolve, 1000, false));
    Display.AdvanceTime(100);
    View->SetBounds(0, 0, 100, 70);
    EXPECT_FALSE(engine->Running());
    ASSERT_TRUE(engine->Start(red.get(), blue.get(), pxttCrossDissolve, 1000, false));
    View->Blank();
    EXPECT_FALSE(engine->Running());
    EXPECT_FALSE(engine->Timer()->Enabled());

    // Freed in the middle of a transition: its engine and timer go with it, no tick reaches it.
    ASSERT_TRUE(engine->Start(red.get(), blue.get(), pxttFadeOut, 1000, true));
    Display.AdvanceTime(10);
    delete View;
    View = nullptr;
    Display.AdvanceTime(2000);
    Display.ProcessMessages();
    EXPECT_EQ(Form->ControlCount(), 0);
}

} // namespace
