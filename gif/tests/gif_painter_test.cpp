// The animation painter on the headless display's virtual clock: waits from frame delays and speed,
// loop counts, the order of its events, pausing, stopping, and a picture cleared from inside one of
// its own events. No thread is involved: every step runs from a timer on the UI thread.
#include "gif/gif_painter.h"
#include "gif_fixture.h"
#include "platform/display/headless_display.h"
#include "platform/graphics/canvas.h"

#include <thread>

namespace {

class GifPainterTest : public ::testing::Test {
  protected:
    THeadlessDisplay Display;
    TBitmap Target{8, 8, pf32bit};
    std::vector<std::string> Events;

    // A picture of Frames frames of 8 x 8, each a flat colour, with the given delay; a loop block on
    // frame 0 when Loops >= 0.
    void Build(TGIFPicture &Pic, int Frames, int Delay, int Loops = -1) {
        SetGlobalColors(Pic, 4);
        for (int i = 0; i < Frames; ++i)
            AddPixels(Pic, 0, 0, 8, 8, TBytes(64, uint8_t(i % 4)), Delay);
        if (Loops >= 0) {
            auto loop = std::make_unique<TGIFAppExtNSLoop>(Pic.Images()[0]);
            loop->Loops = Loops;
            Pic.Images()[0]->Extensions().Add(std::move(loop));
        }
        Pic.OnPaintStart = [this](TGIFPainter *) { Events.push_back("start"); };
        Pic.OnFramePainted = [this](TGIFPainter *P) { Events.push_back(std::to_string(P->ActiveFrame())); };
        Pic.OnPaintLoop = [this](TGIFPainter *) { Events.push_back("loop"); };
        Pic.OnPaintEnd = [this](TGIFPainter *) { Events.push_back("end"); };
    }

    TGIFPainter *Start(TGIFPicture &Pic, TGIFPaintOptions Options) {
        return Pic.StartPainter(Target.Canvas(), Options, {0, 0, 8, 8});
    }
};

const TGIFPaintOptions Looping = {poThreaded, poAnimate, poRepeat};

TEST_F(GifPainterTest, WaitsFollowDelayAndSpeed) {
    struct {
        int Delay, Speed;
        TGIFPaintOptions Options;
        int64_t Wait;
    } cases[] = {
        {0, 100, Looping, 120},      {1, 100, Looping, 36},
        {2, 100, Looping, 36},       {50, 100, Looping, 600},
        {50, 200, Looping, 300},     {50, 50, Looping, 1200},
        {2000, 100, Looping, 24000}, {2000, 100, {poAnimate, poRepeat}, 12000}, // capped without the threaded option
        {50, -100, Looping, 10}, // a negative speed waits the floor, never zero
        {50, 0, Looping, -1},    // speed 0: paused until stopped
    };
    for (const auto &c : cases) {
        TGIFPicture pic;
        Build(pic, 2, c.Delay);
        pic.SetSpeedPercent(c.Speed);
        TGIFPainter *p = Start(pic, c.Options);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->PendingWait(), c.Wait) << c.Delay << " at " << c.Speed;
    }
}

TEST_F(GifPainterTest, FramesChangeWhenTheirDelayHasPassed) {
    TGIFPicture pic;
    Build(pic, 3, 10);
    Start(pic, Looping);
    EXPECT_EQ(Events, (std::vector<std::string>{"start", "0"}));
    Display.AdvanceTime(119);
    EXPECT_EQ(Events.size(), 2u);
    Display.AdvanceTime(1);
    EXPECT_EQ(Events.back(), "1");
    EXPECT_EQ(Target.Canvas()->Pixels(3, 3), pic.GlobalColorMap().ColorAt(1));
}

TEST_F(GifPainterTest, LoopCountsAndRepeatOptions) {
    struct {
        int Loops;
        TGIFPaintOptions Options;
        std::vector<std::string> Want; // events after 2 seconds
    } cases[] = {
        {2, Looping, {"start", "0", "1", "loop", "0", "1", "end"}},
        {1, Looping, {"start", "0", "1", "end"}},
        {-1, Looping, {"start", "0", "1", "end"}},                // no loop block: one pass
        {0, {poAnimate, poRepeat}, {"start", "0", "1", "end"}},   // count 0 repeats only when threaded
        {5, {poThreaded, poAnimate}, {"start", "0", "1", "end"}}, // without poRepeat, one pass
        {3, {poThreaded, poRepeat}, {"start", "0", "end"}},       // without poAnimate, the first frame only
    };
    for (const auto &c : cases) {
        Events.clear();
        TGIFPicture pic;
        Build(pic, 2, 10, c.Loops);
        Start(pic, c.Options);
        Display.AdvanceTime(2000);
        EXPECT_EQ(Events, c.Want) << c.Loops;
    }
}

TEST_F(GifPainterTest, EndlessLoopKeepsRunningUntilStopped) {
    TGIFPicture pic;
    Build(pic, 2, 10, 0);
    TGIFPainter *p = Start(pic, Looping);
    Display.AdvanceTime(120 * 20);
    EXPECT_EQ(std::count(Events.begin(), Events.end(), "loop"), 10);
    EXPECT_TRUE(p->Running());
    const size_t seen = Events.size();
    p->Stop();
    Display.AdvanceTime(5000);
    EXPECT_EQ(Events.size(), seen); // nothing after a stop, not even the end event
}

TEST_F(GifPainterTest, NegativeSpeedNeverSpins) {
    TGIFPicture pic;
    Build(pic, 2, 10, 0);
    pic.SetSpeedPercent(-50);
    Start(pic, Looping);
    Display.AdvanceTime(100);
    EXPECT_EQ(std::count_if(Events.begin(), Events.end(), [](const std::string &e) { return e == "0" || e == "1"; }),
              11); // the first frame, then one every 10 ms
}

TEST_F(GifPainterTest, PausedAtSpeedZero) {
    TGIFPicture pic;
    Build(pic, 2, 10, 0);
    pic.SetSpeedPercent(0);
    Start(pic, Looping);
    Display.AdvanceTime(60000);
    EXPECT_EQ(Events, (std::vector<std::string>{"start", "0"}));
}

TEST_F(GifPainterTest, PictureClearedFromItsOwnEvent) {
    TGIFPicture pic;
    Build(pic, 3, 10, 0);
    pic.OnFramePainted = [&](TGIFPainter *P) {
        Events.push_back(std::to_string(P->ActiveFrame()));
        if (P->ActiveFrame() == 1)
            pic.Clear(); // frees the painter's image data under it
    };
    Start(pic, Looping);
    Display.AdvanceTime(1000);
    Display.ProcessMessages();
    EXPECT_EQ(Events, (std::vector<std::string>{"start", "0", "1"}));
    EXPECT_TRUE(pic.Empty());
}

TEST_F(GifPainterTest, UndefinedDisposalIsNotDrawnWithBackBuffers) {
    TGIFPicture pic;
    Build(pic, 2, 10);
    pic.Images()[0]->GraphicControlExtension()->SetDisposal(2); // makes the painter keep buffers
    pic.Images()[1]->GraphicControlExtension()->SetDisposal(5);
    pic.SetBackColor(clWhite);
    Start(pic, {poAnimate});
    EXPECT_EQ(Target.Canvas()->Pixels(1, 1), pic.GlobalColorMap().ColorAt(0));
    Display.AdvanceTime(120);
    // Frame 1 (colour 1) is not painted; frame 0's disposal cleared its area to the back colour.
    EXPECT_EQ(Target.Canvas()->Pixels(1, 1), pic.GlobalColorMap().ColorAt(0));
}

TEST_F(GifPainterTest, RunsOnTheCallingThreadOnly) {
    TGIFPicture pic;
    Build(pic, 2, 10, 0);
    const auto ui = std::this_thread::get_id();
    bool elsewhere = false;
    pic.OnFramePainted = [&](TGIFPainter *) { elsewhere |= std::this_thread::get_id() != ui; };
    Start(pic, Looping);
    Display.AdvanceTime(1000);
    EXPECT_FALSE(elsewhere);
}

} // namespace
