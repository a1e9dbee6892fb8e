#include "image/views/tests/transition_fixture.h"

#include "image/views/effects/transition_table.h"
#include "platform/ui/timer.h"

#include <set>
#include <vector>

namespace {

constexpr TColor Red = TColor(RGB(255, 0, 0));

struct TProbe {
    int x, y;
    TColor Expected;
};

struct TEngineCase {
    const char *Name;
    TPxTransitionType Effect;
    int Step;
    std::vector<TProbe> Probes;
};

// 64 x 48 pictures; steps drawn after step 0, as a running transition draws them.
const TEngineCase EngineCases[] = {
    // s x channel: (10 x 768 + 250 x 256) shr 10 = 70 in blue, red and green unchanged.
    {"cross fade blends per channel", pxttCrossDissolve, 256, {{5, 6, TColor(RGB(5, 6, 70))}}},
    // (bg x 256 + source x 768) shr 10, bg = (100, 50, 0)
    {"fade out goes to the background", pxttFadeOut, 256, {{10, 10, TColor(RGB(32, 20, 7))}}},
    {"fade in comes from the background", pxttFadeIn, 768, {{10, 10, TColor(RGB(32, 20, 187))}}},
    // 511 fades out with 1022, 512 fades in with 0: the background exactly
    {"fade out then in, last step out", pxttFadeOutIn, 511, {{10, 10, TColor(RGB(99, 49, 0))}}},
    {"fade out then in, first step in", pxttFadeOutIn, 512, {{10, 10, TColor(RGB(100, 50, 0))}}},
    {"wipe left to right", pxttLeftRight1, 512, {{31, 5, TargetAt(31, 5)}, {32, 5, SourceAt(32, 5)}}},
    {"wipe left to right with its line",
     pxttLeftRight2,
     512,
     {{31, 5, TargetAt(31, 5)}, {32, 5, Red}, {33, 5, SourceAt(33, 5)}}},
    // x = Round(64 x 768 / 1024) = 48, width Round(256 x 64 / 1024) = 16
    {"wipe right to left",
     pxttRightLeft1,
     256,
     {{47, 5, SourceAt(47, 5)}, {48, 5, TargetAt(48, 5)}, {63, 5, TargetAt(63, 5)}}},
    {"wipe right to left with its line", pxttRightLeft2, 256, {{48, 5, Red}, {49, 5, TargetAt(49, 5)}}},
    {"wipe top to bottom", pxttUpDown1, 256, {{5, 11, TargetAt(5, 11)}, {5, 12, SourceAt(5, 12)}}},
    {"wipe top to bottom with its line", pxttUpDown2, 256, {{5, 12, Red}, {5, 13, SourceAt(5, 13)}}},
    {"wipe bottom to top", pxttDownUp1, 256, {{5, 35, SourceAt(5, 35)}, {5, 36, TargetAt(5, 36)}}},
    {"wipe bottom to top with its line", pxttDownUp2, 256, {{5, 36, Red}, {5, 37, TargetAt(5, 37)}}},
    // dx = 256 x 64 shr 10 = 16, dy = 12
    {"slide from top left",
     pxttFromUpLeft,
     768,
     {{0, 0, TargetAt(16, 12)}, {47, 35, TargetAt(63, 47)}, {48, 35, SourceAt(48, 35)}}},
    {"slide from top right", pxttFromUpRight, 768, {{16, 0, TargetAt(0, 12)}, {15, 0, SourceAt(15, 0)}}},
    {"slide from bottom left", pxttFromBottomLeft, 768, {{0, 12, TargetAt(16, 0)}, {0, 11, SourceAt(0, 11)}}},
    {"slide from bottom right", pxttFromBottomRight, 768, {{16, 12, TargetAt(0, 0)}, {15, 11, SourceAt(15, 11)}}},
    // c = 16: the target row's last 16 pixels, then the source row's first 48
    {"push left to right",
     pxttMoveLeftRight1,
     256,
     {{0, 3, TargetAt(48, 3)}, {15, 3, TargetAt(63, 3)}, {16, 3, SourceAt(0, 3)}, {63, 3, SourceAt(47, 3)}}},
    {"slide out left to right",
     pxttMoveLeftRight2,
     256,
     {{0, 3, TargetAt(0, 3)}, {15, 3, TargetAt(15, 3)}, {16, 3, SourceAt(0, 3)}}},
    // c = 768 x 64 shr 10 = 48
    {"push right to left",
     pxttMoveRightLeft1,
     256,
     {{0, 3, SourceAt(16, 3)}, {47, 3, SourceAt(63, 3)}, {48, 3, TargetAt(0, 3)}}},
    {"slide out right to left",
     pxttMoveRightLeft2,
     256,
     {{0, 3, SourceAt(0, 3)}, {47, 3, SourceAt(47, 3)}, {48, 3, TargetAt(0, 3)}}},
    // n = 12 rows
    {"push top to bottom",
     pxttMoveUpDown1,
     256,
     {{2, 0, TargetAt(2, 36)}, {2, 11, TargetAt(2, 47)}, {2, 12, SourceAt(2, 0)}}},
    {"slide out top to bottom", pxttMoveUpDown2, 256, {{2, 0, TargetAt(2, 0)}, {2, 12, SourceAt(2, 0)}}},
    // n = 36 rows
    {"push bottom to top",
     pxttMoveDownUp1,
     256,
     {{2, 0, SourceAt(2, 12)}, {2, 35, SourceAt(2, 47)}, {2, 36, TargetAt(2, 0)}}},
    {"slide out bottom to top", pxttMoveDownUp2, 256, {{2, 0, SourceAt(2, 12)}, {2, 36, TargetAt(2, 36)}}},
    // (16, 12, 32, 24) around the centre
    {"wipe out from center",
     pxttCenter1,
     512,
     {{16, 12, TargetAt(16, 12)}, {15, 12, SourceAt(15, 12)}, {47, 35, TargetAt(47, 35)}, {48, 35, SourceAt(48, 35)}}},
    {"wipe in to center", pxttCenter2, 512, {{16, 12, SourceAt(16, 12)}, {15, 12, TargetAt(15, 12)}}},
    // halved: the pixel at the centre of each 2 x 2 block
    {"expand out from center",
     pxttCenterZoom1,
     512,
     {{16, 12, TargetAt(1, 1)}, {47, 35, TargetAt(63, 47)}, {15, 12, SourceAt(15, 12)}}},
    {"expand in to center", pxttCenterZoom2, 512, {{16, 12, SourceAt(1, 1)}, {15, 12, TargetAt(15, 12)}}},
    // from the table: the procedure gets Round(768 / 1024 x 100) = 75 percent, X = 48
    {"table effect gets the step as a percent",
     pxttWipeFromTopLeft,
     768,
     {{47, 35, TargetAt(47, 35)}, {48, 35, SourceAt(48, 35)}, {47, 36, SourceAt(47, 36)}}},
};

class EngineEffectTest : public TransitionTest, public ::testing::WithParamInterface<TEngineCase> {};

TEST_P(EngineEffectTest, DrawsTheStepOverThePreviousOne) {
    const TEngineCase &c = GetParam();
    StartCoded(c.Effect, 64, 48);
    Engine->DrawStep(c.Step);
    for (const TProbe &p : c.Probes)
        EXPECT_EQ(ResultAt(p.x, p.y), p.Expected) << "at " << p.x << ", " << p.y;
}

INSTANTIATE_TEST_SUITE_P(Steps, EngineEffectTest, ::testing::ValuesIn(EngineCases), TCaseName());

TEST_F(TransitionTest, RandomPointsCopyTheirShareOfEachRow) {
    // 90 wide at step 1024: Round(90 x 1024 x (1024 / 180) / 1024) = 512 draws per row.
    StartCoded(pxttRandomPoints, 90, 4);
    Engine->DrawStep(1024);
    EXPECT_EQ(Engine->RandomDone(), 512);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 90; ++x) {
            const TColor c = ResultAt(x, y);
            EXPECT_TRUE(c == SourceAt(x, y) || c == TargetAt(x, y)) << x << ", " << y;
        }
    int copied = 0;
    for (int x = 0; x < 90; ++x)
        copied += ResultAt(x, 0) == TargetAt(x, 0);
    EXPECT_GT(copied, 80); // 512 draws over 90 columns miss hardly any
    // A later step adds only the difference.
    StartCoded(pxttRandomPoints, 90, 1);
    Engine->DrawStep(512);
    EXPECT_EQ(Engine->RandomDone(), 128);
    Engine->DrawStep(512);
    EXPECT_EQ(Engine->RandomDone(), 128);
}

TEST_F(TransitionTest, RandomBoxesCopyAlignedBoxesOfTheTarget) {
    StartCoded(pxttRandomBoxes, 64, 48);
    Engine->DrawStep(1024);
    EXPECT_EQ(Engine->RandomDone(), 273); // Round(48 cells x 1024 / 180)
    int boxes = 0;
    for (int by = 0; by < 48; by += 8)
        for (int bx = 0; bx < 64; bx += 8) {
            const bool t = IsTarget(ResultAt(bx, by));
            boxes += t;
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x)
                    ASSERT_EQ(ResultAt(x, y), t ? TargetAt(x, y) : SourceAt(x, y)) << x << ", " << y;
        }
    EXPECT_GT(boxes, 40);
}

// Every effect at the first, middle and last steps on an odd size and on a single pixel: nothing
// may read or write outside the pictures, and the engine's own effects end on the target (fade out
// on the background).
TEST_F(TransitionTest, EveryEffectDrawsEveryStepWithinThePicture) {
    for (int e = 1; e < pxttCount; ++e)
        for (auto [w, h] : {std::pair{37, 23}, std::pair{1, 1}, std::pair{3, 200}}) {
            StartCoded(TPxTransitionType(e), w, h);
            for (int s : {1, 100, 511, 512, 1023, 1024})
                Engine->DrawStep(s);
            ASSERT_EQ(Engine->Result()->Width(), w);
            if (e > pxttLastEngineEffect || e == pxttRandomPoints || e == pxttRandomBoxes)
                continue;
            // The right-to-left and bottom-to-top lines end on the first column or row.
            const bool lineAtLeft = e == pxttRightLeft2, lineAtTop = e == pxttDownUp2;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_EQ(ResultAt(x, y), e == pxttFadeOut                                  ? Background
                                              : (lineAtLeft && x == 0) || (lineAtTop && y == 0) ? Red
                                                                                                : TargetAt(x, y))
                        << TransitionEffect(TPxTransitionType(e)).Name << " at " << x << ", " << y << " of " << w
                        << " x " << h;
        }
}

TEST_F(TransitionTest, TicksDrawThePreviousStepAndFinishWithTheTarget) {
    auto s = CodedPicture(64, 48, false), t = CodedPicture(64, 48, true);
    ASSERT_TRUE(Engine->Start(s.get(), t.get(), pxttLeftRight1, 1000, true));
    EXPECT_TRUE(Engine->Running());
    EXPECT_TRUE(Engine->Timer()->Enabled());
    EXPECT_EQ(Locks, 1);

    Display.AdvanceTime(1); // the first tick shows step 0: the source
    EXPECT_EQ(Engine->FrameCount(), 1);
    EXPECT_EQ(Screen.Canvas()->Pixels(0, 0), SourceAt(0, 0));
    EXPECT_EQ(Engine->StepValue(), 1); // Trunc(1 / 1000 x 1024)

    Display.AdvanceTime(499);
    EXPECT_EQ(Engine->StepValue(), 512);
    // The tick at 500 drew the step computed at 499: 510, so 31 columns of the target.
    EXPECT_EQ(Screen.Canvas()->Pixels(30, 5), TargetAt(30, 5));
    EXPECT_EQ(Screen.Canvas()->Pixels(31, 5), SourceAt(31, 5));
    EXPECT_EQ(Unlocks, 0);

    Display.AdvanceTime(500); // elapsed reaches the duration: that step, then the target, then stop
    EXPECT_FALSE(Engine->Running());
    EXPECT_FALSE(Engine->Timer()->Enabled());
    EXPECT_EQ(Engine->FrameCount(), 1000);
    EXPECT_EQ(Engine->StepValue(), 1024);
    EXPECT_EQ(Screen.Canvas()->Pixels(63, 47), TargetAt(63, 47));
    EXPECT_EQ(Unlocks, 1);
    EXPECT_EQ(Updates, 1);
    EXPECT_EQ(Engine->Result()->Width(), 1); // pictures freed

    Display.AdvanceTime(100); // no more ticks
    EXPECT_EQ(Engine->FrameCount(), 1000);
}

TEST_F(TransitionTest, StopReleasesTheViewOnlyWhenRunning) {
    Engine->Stop();
    EXPECT_EQ(Unlocks, 0);

    auto s = CodedPicture(8, 8, false), t = CodedPicture(8, 8, true);
    ASSERT_TRUE(Engine->Start(s.get(), t.get(), pxttCrossDissolve, 1000, false));
    Display.AdvanceTime(10);
    Engine->Stop();
    EXPECT_FALSE(Engine->Running());
    EXPECT_EQ(Unlocks, 1);
    EXPECT_EQ(Updates, 0); // not asked to finish with the target
    Engine->Stop();
    EXPECT_EQ(Unlocks, 1);

    // Starting again while running ends the first transition before taking the lock anew.
    ASSERT_TRUE(Engine->Start(s.get(), t.get(), pxttCrossDissolve, 1000, false));
    ASSERT_TRUE(Engine->Start(s.get(), t.get(), pxttFadeIn, 1000, false));
    EXPECT_EQ(Locks, 3);
    EXPECT_EQ(Unlocks, 2);
}

TEST_F(TransitionTest, NothingToPlayIsRefused) {
    auto s = CodedPicture(8, 8, false), t = CodedPicture(8, 8, true);
    TBitmap empty;
    EXPECT_FALSE(Engine->Start(s.get(), t.get(), pxttNone, 1000, true));
    EXPECT_FALSE(Engine->Start(s.get(), t.get(), TPxTransitionType(pxttCount), 1000, true));
    EXPECT_FALSE(Engine->Start(&empty, &empty, pxttCrossDissolve, 1000, true));
    EXPECT_FALSE(Engine->Running());
    EXPECT_EQ(Locks, 0);
}

TEST_F(TransitionTest, ZeroDurationEndsOnTheFirstTick) {
    auto s = CodedPicture(8, 8, false), t = CodedPicture(8, 8, true);
    ASSERT_TRUE(Engine->Start(s.get(), t.get(), pxttCrossDissolve, 0, true));
    Display.AdvanceTime(1);
    EXPECT_FALSE(Engine->Running());
    EXPECT_EQ(Engine->StepValue(), 1024);
    EXPECT_EQ(Screen.Canvas()->Pixels(7, 7), TargetAt(7, 7));
}

TEST_F(TransitionTest, PicturesOfDifferentSizesShareTheLargerAreaOverTheBackground) {
    auto s = CodedPicture(10, 30, false), t = CodedPicture(20, 5, true);
    ASSERT_TRUE(Engine->Start(s.get(), t.get(), pxttCrossDissolve, 100, false));
    EXPECT_EQ(Engine->FrameWidth(), 20);
    EXPECT_EQ(Engine->FrameHeight(), 30);
    EXPECT_EQ(Engine->Source()->Canvas()->Pixels(15, 2), Background);
    EXPECT_EQ(Engine->Target()->Canvas()->Pixels(5, 20), Background);
}

} // namespace
