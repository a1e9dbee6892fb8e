#include "image/views/tests/transition_fixture.h"

#include "image/views/effects/transition_table.h"

#include <functional>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

struct TPainted {
    std::unique_ptr<TBitmap> Result;
    TColor At(int x, int y) const { return Result->Canvas()->Pixels(x, y); }
};

// One step of Effect at Percent over the source, the way the engine calls the procedure.
TPainted Paint(TPxTransitionType Effect, int W, int H, int Percent, uint32_t Seed = 1) {
    auto source = CodedPicture(W, H, false), target = CodedPicture(W, H, true);
    TPainted p{CodedPicture(W, H, false)};
    TransitionRandomSource().seed(Seed);
    TEffectProc proc = TransitionEffect(Effect).Proc;
    EXPECT_NE(proc, nullptr);
    if (proc)
        proc(p.Result->Canvas(), source.get(), target.get(), {0, 0, W, H}, 1, Percent);
    return p;
}

TEST(TransitionTable, NamesEveryTypeInOrderWithProceduresBeyondTheEngine) {
    EXPECT_STREQ(TransitionEffect(pxttCrossDissolve).Name, "Cross Fade");
    EXPECT_STREQ(TransitionEffect(pxttCenterZoom2).Name, "Expand In to Center");
    EXPECT_STREQ(TransitionEffect(pxttExpandFromLeft).Name, "Expand from Left");
    EXPECT_STREQ(TransitionEffect(pxttExpandInToVerticalCenter).Name, "Expand in to Vertical Center");
    EXPECT_STREQ(TransitionEffect(pxttSpeckledWipeFromBottom).Name, "Speckled Wipe from Bottom");
    EXPECT_STREQ(TransitionEffect(pxttRectanglesFromTheBottom).Name, "Rectangles from the Bottom");
    for (int e = 1; e < pxttCount; ++e)
        EXPECT_EQ(TransitionEffect(TPxTransitionType(e)).Proc != nullptr, e > pxttLastEngineEffect) << e;
}

TEST(TransitionTable, ExtentsFollowThePictureShapeAndRoundLikeMulDiv) {
    struct {
        int W, H, P, X, Y, U;
    } cases[] = {
        {900, 600, 50, 450, 300, 10}, {600, 900, 33, 198, 297, 10}, // portrait: Y first
        {40, 30, 100, 40, 30, 0},                                   // too small for a unit
        {45, 10, 1, 0, 0, 1},                                       // 45 / 90 = 0.5 rounds up; 0.45 rounds down
        {180, 120, 25, 45, 30, 2},
    };
    for (auto c : cases) {
        const TEffectExtents e = EffectExtents({0, 0, c.W, c.H}, c.P, 1);
        EXPECT_EQ(e.X, c.X) << c.W << "x" << c.H << " at " << c.P;
        EXPECT_EQ(e.Y, c.Y) << c.W << "x" << c.H << " at " << c.P;
        EXPECT_EQ(e.U, c.U) << c.W << "x" << c.H << " at " << c.P;
    }
    EXPECT_EQ(MulDiv(-3, 1, 2), -2);
    EXPECT_EQ(MulDiv(7, 1, 0), 0);
}

struct TProbe {
    int x, y;
    TColor Expected; // an exact colour, or one of the markers below
};
constexpr TColor AnyTarget = -2, AnySource = -3;

struct TTableCase {
    const char *Name;
    TPxTransitionType Effect;
    int W, H, P;
    std::vector<TProbe> Probes;
};

// 180 x 120 unless said: U = 2; at 50 % X = 90, Y = 60; at 25 % X = 45, Y = 30.
const TTableCase TableCases[] = {
    {"expand from left squeezes the target",
     pxttExpandFromLeft,
     180,
     120,
     50,
     {{0, 0, TargetAt(1, 0)}, {89, 5, AnyTarget}, {90, 5, SourceAt(90, 5)}}},
    // D (-90, 0, 270, 120) <- S (45, 0, 135, 120): four times wider, the middle column on the centre
    {"expand in to vertical center",
     pxttExpandInToVerticalCenter,
     180,
     120,
     50,
     {{0, 5, TargetAt(67, 5)}, {179, 5, TargetAt(112, 5)}}},
    {"wipe from top left",
     pxttWipeFromTopLeft,
     180,
     120,
     50,
     {{89, 59, TargetAt(89, 59)}, {90, 59, SourceAt(90, 59)}, {89, 60, SourceAt(89, 60)}}},
    // the unrolled part; then the last W div U columns before the edge stretched over the rest
    {"build up from left",
     pxttBuildUpFromLeft,
     180,
     120,
     25,
     {{135, 5, TargetAt(135, 5)}, {0, 5, TargetAt(45, 5)}, {134, 5, TargetAt(134, 5)}}},
    // roll edge 90 + 180 div 10 = 108; 18 columns beyond it mirrored into 90 .. 109
    {"unroll from left",
     pxttUnrollFromLeft,
     180,
     120,
     50,
     {{89, 5, TargetAt(89, 5)}, {109, 5, TargetAt(108, 5)}, {90, 5, TargetAt(125, 5)}, {110, 5, SourceAt(110, 5)}}},
    {"quarters wipe in to center",
     pxttQuartersWipeInToCenter,
     180,
     120,
     50,
     {{45, 30, TargetAt(45, 30)},
      {46, 30, SourceAt(46, 30)},
      {134, 0, TargetAt(134, 0)},
      {133, 0, SourceAt(133, 0)},
      {134, 119, TargetAt(134, 119)}}},
    // the previous result moves left by X, the target's first X columns come in at the right
    {"push left and slide out",
     pxttPushLeftAndSlideOut,
     180,
     120,
     25,
     {{0, 5, SourceAt(45, 5)}, {134, 5, SourceAt(179, 5)}, {135, 5, TargetAt(0, 5)}, {179, 5, TargetAt(44, 5)}}},
    {"push and squeeze left", pxttPushAndSqueezeLeft, 180, 120, 50, {{0, 5, SourceAt(1, 5)}, {90, 5, TargetAt(0, 5)}}},
    // U = 10: strips of 45 pixels every 90
    {"vertical blinds",
     pxttVerticalBlinds,
     900,
     600,
     50,
     {{0, 0, AnyTarget},
      {44, 300, AnyTarget},
      {45, 0, AnySource},
      {89, 0, AnySource},
      {90, 599, AnyTarget},
      {899, 0, AnySource}}},
    // reach 2X = 90: alternate bands from the left
    {"bars left then right, first half",
     pxttBarsLeftThenRight,
     180,
     120,
     25,
     {{0, 0, AnyTarget}, {89, 4, AnyTarget}, {90, 0, AnySource}, {0, 5, AnySource}}},
    // reach 270: the first bands whole, the others from the right
    {"bars left then right, second half",
     pxttBarsLeftThenRight,
     180,
     120,
     75,
     {{179, 0, AnyTarget}, {90, 5, AnyTarget}, {179, 9, AnyTarget}, {89, 5, AnySource}}},
    {"curved wipe from left",
     pxttCurvedWipeFromLeft,
     180,
     120,
     50,
     {{60, 60, AnyTarget}, {170, 60, AnyTarget}, {100, 0, AnySource}}},
    {"wipe diagonal from top left",
     pxttWipeDiagonalFromTopLeft,
     180,
     120,
     25,
     {{10, 10, AnyTarget}, {80, 50, AnySource}}},
    // a quarter turn clockwise from the top
    {"sweep clockwise",
     pxttSweepClockwise,
     180,
     120,
     25,
     {{150, 20, AnyTarget}, {30, 20, AnySource}, {150, 100, AnySource}, {30, 100, AnySource}}},
    {"sweep counter-clockwise", pxttSweepCounterClockwise, 180, 120, 25, {{30, 20, AnyTarget}, {150, 20, AnySource}}},
    {"sweep at nought draws nothing", pxttSweepClockwise, 180, 120, 0, {{90, 10, AnySource}, {150, 20, AnySource}}},
    {"circular wipe from center", pxttCircularWipeFromCenter, 180, 120, 25, {{90, 60, AnyTarget}, {0, 0, AnySource}}},
    {"circular wipe to center", pxttCircularWipeToCenter, 180, 120, 75, {{0, 0, AnyTarget}, {90, 60, AnySource}}},
};

class TableEffectTest : public ::testing::TestWithParam<TTableCase> {};

TEST_P(TableEffectTest, PaintsItsGeometry) {
    const TTableCase &c = GetParam();
    const TPainted r = Paint(c.Effect, c.W, c.H, c.P);
    for (const TProbe &p : c.Probes) {
        const TColor got = r.At(p.x, p.y);
        if (p.Expected == AnyTarget)
            EXPECT_TRUE(IsTarget(got)) << "target expected at " << p.x << ", " << p.y;
        else if (p.Expected == AnySource)
            EXPECT_TRUE(IsSource(got)) << "source expected at " << p.x << ", " << p.y;
        else
            EXPECT_EQ(got, p.Expected) << "at " << p.x << ", " << p.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, TableEffectTest, ::testing::ValuesIn(TableCases), TCaseName());

bool ShowsTheWholeTarget(const TPainted &r, int W, int H) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (r.At(x, y) != TargetAt(x, y))
                return false;
    return true;
}

bool ShowsOnlyTheTarget(const TPainted &r, int W, int H) {
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (!IsTarget(r.At(x, y)))
                return false;
    return true;
}

TEST(TransitionTable, CopyingEffectsEndOnTheUnscaledTarget) {
    // Everything but the rotating and sweeping shapes completes at 100 %.
    const std::set<int> partial = {pxttSweepClockwise, pxttSweepCounterClockwise, pxttRotationalRectangle,
                                   pxttRotationalStar, pxttStarburstClockwiseFromCenter};
    // Halves that meet one pixel past the middle: their right or lower half ends one pixel wider.
    const std::set<int> halves = {pxttExpandInFromSides, pxttExpandInFromTopAndBottom, pxttQuartersExpandToCenter,
                                  pxttQuartersSlideInToCenter};
    for (int e = pxttLastEngineEffect + 1; e < pxttCount; ++e) {
        if (partial.count(e))
            continue;
        const TPainted r = Paint(TPxTransitionType(e), 90, 60, 100);
        if (halves.count(e))
            EXPECT_TRUE(ShowsOnlyTheTarget(r, 90, 60)) << TransitionEffect(TPxTransitionType(e)).Name;
        else
            EXPECT_TRUE(ShowsTheWholeTarget(r, 90, 60)) << TransitionEffect(TPxTransitionType(e)).Name;
    }
}

TEST(TransitionTable, PicturesWithoutAUnitGetTheTargetWhole) {
    // 40 x 30: the longer side divided by 90 rounds to 0
    for (auto e : {pxttBuildUpFromLeft, pxttBuildUpFromBottom, pxttRectangularShred, pxttTriangularShredToTopLeft,
                   pxttHorizontalBlinds, pxttVerticalBlinds, pxttRectanglesFromTheLeft, pxttRectanglesFromTheBottom})
        EXPECT_TRUE(ShowsTheWholeTarget(Paint(e, 40, 30, 10), 40, 30)) << TransitionEffect(e).Name;
}

TEST(TransitionTable, BlindsThinnerThanTheirUnitStillEnd) {
    // 900 x 5: 5 div 10 = 0 rows per blind would never advance
    EXPECT_TRUE(ShowsTheWholeTarget(Paint(pxttHorizontalBlinds, 900, 5, 100), 900, 5));
    EXPECT_TRUE(ShowsTheWholeTarget(Paint(pxttRectanglesFromTheLeft, 900, 5, 100), 900, 5));
}

// The random edges stay within the reach plus their ragged margin, and two runs differ.
TEST(TransitionTable, ShredsAndSpecksStayNearTheirReach) {
    struct {
        TPxTransitionType Effect;
        int SolidUpTo, NothingFrom; // columns: target before, source from
    } cases[] = {
        {pxttShreddedFromLeft, 45 - 25, 45 + 25},    // X = 45, margin 180 div 7
        {pxttSpeckledWipeFromLeft, 45, 45 + 18 + 2}, // margin 180 div 10, specks of 2
    };
    for (auto c : cases) {
        const TPainted r = Paint(c.Effect, 180, 120, 25, 1);
        for (int y = 0; y < 120; ++y) {
            for (int x = 0; x < c.SolidUpTo; ++x)
                ASSERT_TRUE(IsTarget(r.At(x, y))) << TransitionEffect(c.Effect).Name << " " << x << ", " << y;
            for (int x = c.NothingFrom; x < 180; ++x)
                ASSERT_TRUE(IsSource(r.At(x, y))) << TransitionEffect(c.Effect).Name << " " << x << ", " << y;
        }
        const TPainted other = Paint(c.Effect, 180, 120, 25, 2);
        bool differs = false;
        for (int y = 0; y < 120 && !differs; ++y)
            for (int x = 0; x < 180 && !differs; ++x)
                differs = r.At(x, y) != other.At(x, y);
        EXPECT_TRUE(differs) << TransitionEffect(c.Effect).Name;
    }
}

TEST(TransitionRegions, BandsCoverAlternateRowsThenTheRest) {
    // kind 4, first phase: 5-pixel bands from the left at rows 0, 10, 20 ...
    const TRegion first = BandRegion(30, 0, 100, 0, 4, 0, 20);
    EXPECT_TRUE(first.Contains({29, 0}));
    EXPECT_FALSE(first.Contains({30, 0}));
    EXPECT_FALSE(first.Contains({0, 5}));
    EXPECT_TRUE(first.Contains({0, 10}));
    // second phase: the first bands whole, the others from the right
    const TRegion second = BandRegion(130, 0, 100, 0, 4, 0, 20);
    EXPECT_TRUE(second.Contains({99, 0}));
    EXPECT_TRUE(second.Contains({70, 5}));
    EXPECT_FALSE(second.Contains({69, 5}));
    // near the end a band completes within a unit
    EXPECT_TRUE(BandRegion(95, 0, 100, 0, 2, 10, 20).Contains({99, 0}));
}

TEST(TransitionRegions, SectorEndsOneStepBeforeItsEndAngle) {
    // four steps over a quarter turn: the last point at 3/4 of it
    const TRegion r = SectorRegion({0, 0}, 100, 4, std::numbers::pi / 2, 0);
    EXPECT_TRUE(r.Contains({50, 10}));
    EXPECT_FALSE(r.Contains({5, 90})); // beyond the last vertex's ray
    EXPECT_TRUE(SectorRegion({0, 0}, 100, 0, 1, 0).Empty());
}

} // namespace
