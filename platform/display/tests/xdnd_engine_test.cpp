// Two drag-and-drop engines on two connections of a private X server: one drags, the other stands
// in for "another program" whose window takes drops. Waits pump both until a condition holds.
#include "platform/display/xdnd_engine.h"

#include <gtest/gtest.h>

#include "platform/display/testing/desktop_suite.h"
#include "platform/display/testing/recording_drop_target.h"

#include <memory>

namespace {

using xtest::WaitUntil;

using TRecordingTarget = xtest::TRecordingDropTarget;

class XdndEngineTest : public xtest::TXSessionSuite {
  protected:
    void SetUp() override {
        TXSessionSuite::SetUp();
        if (IsSkipped())
            return;
        Source = std::make_unique<TXdndEngine>(Session->Name().c_str());
        Target = std::make_unique<TXdndEngine>(Session->Name().c_str());
        ASSERT_TRUE(Source->Ok() && Target->Ok());
        Target->SetTarget(&Sink);
        Window = Session->OpenForeignWindow("drop here", Bounds(100, 100, 300, 200));
        Target->MarkWindow(Window);
        // Mapped and found where it should be.
        ASSERT_TRUE(WaitUntil([&] { return Session->ScreenRect(Window) == Bounds(100, 100, 300, 200); }));
    }
    void TearDown() override {
        if (Window)
            Session->CloseForeignWindow(Window);
    }
    bool PumpUntil(const std::function<bool()> &Condition) {
        return WaitUntil(
            [&] {
                Target->Pump();
                Source->Pump();
                return Condition();
            },
            10000);
    }
    // Moves the drag to a point until the other side's answer comes back as Expected.
    bool DragUntil(TPoint At, TDropAction Action, TDropAction Expected) {
        return PumpUntil([&] { return Source->DragTo(At, Offer, Action) == Expected && Sink.Overs > 0; });
    }

    std::unique_ptr<TXdndEngine> Source, Target;
    TRecordingTarget Sink;
    xtest::XWindowId Window = 0;
    TOutgoingDrag Offer;
    std::optional<TDropAction> Finished;
    void OfferPaths(std::vector<AnsiString> Paths) {
        Offer.Paths = std::move(Paths);
        Offer.IdListBlock = {1, 2, 3};
        Offer.Finished = [this](TDropAction A) { Finished = A; };
    }
};

TEST_F(XdndEngineTest, DropCarriesThePathsAndTheActionBothWays) {
    const std::vector<AnsiString> paths = {"/tmp/with space/a b.txt", "/tmp/d\xC3\xA9j\xC3\xA0 vu/\xE2\x82\xAC.html",
                                           "/tmp/100%/50%25 off", "/tmp/#hash?query"};
    const struct {
        TDropAction Asked, Performs;
    } cases[] = {{TDropAction::Copy, TDropAction::Copy},
                 {TDropAction::Move, TDropAction::Move},
                 {TDropAction::Move, TDropAction::Copy},
                 {TDropAction::Ask, TDropAction::Move}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Asked) * 10 + int(c.Performs));
        Sink = {};
        Sink.Answer = c.Asked;
        Sink.Performs = c.Performs;
        Finished.reset();
        OfferPaths(paths);
        ASSERT_TRUE(DragUntil({150, 160}, c.Asked, c.Asked));
        EXPECT_EQ(Sink.Over, (TPoint{150, 160}));
        EXPECT_EQ(Sink.Proposed, c.Asked);
        ASSERT_TRUE(Source->Drop());
        ASSERT_TRUE(PumpUntil([&] { return Finished.has_value(); }));
        EXPECT_EQ(*Finished, c.Performs);
        EXPECT_EQ(Sink.Dropped, paths);
        EXPECT_EQ(Sink.DropAction, c.Asked);
        EXPECT_FALSE(Source->AwaitingFinish());
    }
}

TEST_F(XdndEngineTest, PositionsFollowThePointerAndLeavingTellsTheTarget) {
    OfferPaths({"/tmp/a"});
    ASSERT_TRUE(DragUntil({120, 120}, TDropAction::Copy, TDropAction::Copy));
    ASSERT_TRUE(PumpUntil([&] {
        Source->DragTo({380, 280}, Offer, TDropAction::Copy);
        return Sink.Over == TPoint{380, 280};
    }));
    // Off the window onto the bare screen: the target hears that the drag left.
    EXPECT_EQ(Source->DragTo({600, 600}, Offer, TDropAction::Copy), TDropAction::None);
    ASSERT_TRUE(PumpUntil([&] { return Sink.Leaves == 1; }));
    // Back, then given up (Escape).
    ASSERT_TRUE(DragUntil({200, 200}, TDropAction::Copy, TDropAction::Copy));
    Source->Leave();
    ASSERT_TRUE(PumpUntil([&] { return Sink.Leaves == 2; }));
    EXPECT_EQ(Sink.Drops, 0);
    EXPECT_FALSE(Finished.has_value());
}

TEST_F(XdndEngineTest, RefusingTargetGetsNoDrop) {
    Sink.Answer = TDropAction::None;
    OfferPaths({"/tmp/a"});
    ASSERT_TRUE(PumpUntil([&] {
        return Source->DragTo({150, 150}, Offer, TDropAction::Copy) == TDropAction::None && Sink.Overs >= 2;
    }));
    // Whether or not the last refusal is in yet, letting go sends no drop, only a leave.
    const bool dropped = Source->Drop();
    ASSERT_TRUE(PumpUntil([&] { return Sink.Leaves == 1 && !Source->AwaitingFinish(); }));
    EXPECT_EQ(Sink.Drops, 0);
    if (dropped) {
        ASSERT_TRUE(Finished.has_value());
        EXPECT_EQ(*Finished, TDropAction::None);
    }
}

// Lists the target must not take: addresses of another machine, and more than the size limit.
TEST_F(XdndEngineTest, ForeignOrOversizedListsAreRefusedWithNoEffect) {
    const std::vector<std::vector<AnsiString>> offers = {
        {"relative/name"},
        std::vector<AnsiString>(300, "/tmp/" + AnsiString(4000, 'x')),
    };
    for (const auto &paths : offers) {
        Sink = {};
        Finished.reset();
        OfferPaths(paths);
        ASSERT_TRUE(DragUntil({150, 160}, TDropAction::Copy, TDropAction::Copy));
        ASSERT_TRUE(Source->Drop());
        ASSERT_TRUE(PumpUntil([&] { return Finished.has_value(); }));
        EXPECT_EQ(*Finished, TDropAction::None);
        EXPECT_EQ(Sink.Drops, 0);
        EXPECT_EQ(Sink.Leaves, 1);
    }
}

TEST_F(XdndEngineTest, UnansweredDropEndsAfterTheTimeout) {
    OfferPaths({"/tmp/a"});
    ASSERT_TRUE(DragUntil({150, 160}, TDropAction::Copy, TDropAction::Copy));
    Source->SetTimeoutMs(50);
    ASSERT_TRUE(Source->Drop());
    // The target is never pumped again: it never answers.
    ASSERT_TRUE(WaitUntil([&] {
        Source->Pump();
        return Finished.has_value();
    }));
    EXPECT_EQ(*Finished, TDropAction::None);
    EXPECT_FALSE(Source->AwaitingFinish());
}

} // namespace
