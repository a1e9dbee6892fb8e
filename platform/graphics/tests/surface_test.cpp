// Owned surfaces keep what overlaps across resizes, whichever way each side goes and whether the
// buffer is reused or grown.
#include "platform/graphics/surface.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/pending_fill.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr uint32_t Blank = 0xFFABCDEFu;

uint32_t Mark(int X, int Y) { return 0xFF000000u | uint32_t(Y << 12) | uint32_t(X); }

void Paint(TSurface &S) {
    for (int y = 0; y < S.Height(); ++y)
        for (int x = 0; x < S.Width(); ++x)
            S.Pixels()[size_t(y) * size_t(S.Width()) + size_t(x)] = Mark(x, y);
}

TEST(SurfaceResize, KeepsTheOverlapAndFillsTheRest) {
    // Each step resizes a freshly marked surface; small first steps leave room that later ones reuse.
    const std::pair<int, int> steps[] = {{40, 30}, {20, 10}, {35, 12}, {10, 29}, {40, 30}, {41, 30},
                                         {5, 5},   {0, 7},   {9, 0},   {9, 9},   {64, 48}, {1, 48}};
    for (bool reserved : {false, true}) {
        SCOPED_TRACE(reserved ? "reserved" : "grown");
        TSurface s(40, 30);
        if (reserved)
            s.Reserve(64, 48); // every step then reuses the buffer
        for (auto [w, h] : steps) {
            Paint(s);
            const int oldW = s.Width(), oldH = s.Height();
            s.SetSize(w, h, Blank);
            ASSERT_EQ(s.Width(), w);
            ASSERT_EQ(s.Height(), h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    uint32_t want = x < oldW && y < oldH ? Mark(x, y) : Blank;
                    ASSERT_EQ(s.Pixel(x, y), want)
                        << oldW << "x" << oldH << " to " << w << "x" << h << " at " << x << "," << y;
                }
            TSurfaceView v = s.View();
            EXPECT_EQ(v.Stride, w);
        }
    }
}

// Lent memory holds the pixels across resizes that fit in it; a size that does not fit, or taking the
// memory back, moves them into the surface's own buffer, and the lent memory is written no more.
TEST(SurfaceResize, LentMemoryIsUsedWhileItHasRoomAndLeftWhenTakenBack) {
    std::vector<uint32_t> lent(64 * 48, Blank);
    TSurface s(40, 30);
    Paint(s);
    s.Borrow(lent.data(), lent.size());
    ASSERT_TRUE(s.Borrowed());
    EXPECT_EQ(s.Pixels(), lent.data());
    for (auto [w, h] : {std::pair{64, 48}, {20, 10}, {64, 12}, {50, 40}}) {
        Paint(s);
        s.SetSize(w, h, Blank);
        EXPECT_EQ(s.Pixels(), lent.data()) << w << "x" << h;
    }
    Paint(s);
    s.Reclaim(lent.data());
    EXPECT_FALSE(s.Borrowed());
    std::fill(lent.begin(), lent.end(), 0u);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(s.Pixel(x, y), Mark(x, y)) << x << "," << y;

    s.Borrow(lent.data(), lent.size());
    s.SetSize(65, 48, Blank); // more than the lent room
    EXPECT_FALSE(s.Borrowed());
    std::fill(lent.begin(), lent.end(), 0u);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 65; ++x)
            ASSERT_EQ(s.Pixel(x, y), x < 50 && y < 40 ? Mark(x, y) : Blank) << x << "," << y;
}

// After a resize ahead of a repaint, drawing fills the pending pixels inside its clip before it
// draws (and keeps what it draws), a read fills what it reads, and the rest waits for Settle.
TEST(SurfaceResize, PendingPixelsAreFilledWhereDrawingOrReadingReachesThem) {
    TSurface s(50, 40);
    Paint(s);
    s.SetSizeForRepaint(60, 50, Blank);
    TSurfaceView view = s.View();
    ASSERT_NE(view.Pending, nullptr);
    auto pending = [&](int X, int Y) { return view.Pending->Area.Contains({X, Y}); };

    TCanvas left(view);
    left.IntersectClipRect({0, 0, 30, 50});
    left.Pen()->SetColor(clBlack);
    left.MoveTo(0, 5);
    left.LineTo(10, 5);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(s.Pixel(x, y), y == 5 && x < 10 ? 0xFF000000u : Blank) << x << "," << y;
    EXPECT_TRUE(pending(45, 20));

    TCanvas whole(view);
    TBitmap read;
    read.SetSize(5, 5);
    BitBlt(read.Canvas(), 0, 0, 5, 5, &whole, 40, 30, SRCCOPY);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(TColorRef(read.Canvas()->Pixels(x, y)), PixelToRGB(Blank)) << x << "," << y;
    EXPECT_FALSE(pending(42, 32));
    EXPECT_TRUE(pending(55, 5)) << "a read fills only what it reads";

    whole.Brush()->SetColor(clRed);
    whole.FillRect({30, 0, 60, 10});
    EXPECT_EQ(s.Pixel(55, 5) & 0xFFFFFFu, 0xFF0000u);
    s.Settle();
    EXPECT_TRUE(view.Pending->Area.Empty());
    for (int y = 10; y < 50; ++y)
        for (int x = 30; x < 60; ++x)
            ASSERT_EQ(s.Pixel(x, y), Blank) << x << "," << y;
}

// A painter that is about to cover an area in pieces (a gradient's bands) says so first: the
// pending pixels there are left to it, unwritten, while the rest of its clip gets its fill at once.
TEST(SurfaceResize, AnAreaAboutToBeCoveredIsNotFilledFirst) {
    TSurface s(40, 30);
    Paint(s);
    s.SetSizeForRepaint(40, 30, Blank);
    TSurfaceView view = s.View();
    TCanvas c(view);
    c.SetOrigin({5, 0}); // logical (0, 0) is device (5, 0)
    c.WillCover({0, 10, 20, 30});
    EXPECT_EQ(s.Pixel(15, 20), Mark(15, 20)) << "left to the painter";
    EXPECT_FALSE(view.Pending->Area.Contains({15, 20}));
    EXPECT_EQ(s.Pixel(2, 20), Blank);
    EXPECT_EQ(s.Pixel(15, 5), Blank);
    EXPECT_EQ(s.Pixel(30, 20), Blank);
    EXPECT_TRUE(view.Pending->Area.Empty());
}

} // namespace

namespace {

TEST(SurfacePng, ReadsBackWhatWasWrittenAndRefusesWhatItCannotTake) {
    const AnsiString file = TEST_BINARY_DIR "/surface_png_roundtrip.png";
    TSurface s(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            s.Pixels()[size_t(y) * 5 + size_t(x)] = (uint32_t(40 * x + 10) << 24) | (Mark(x, y) & 0xFFFFFFu);
    SaveSurfaceToPng(file, s.View(), TPngAlpha::Keep);

    TSurface back;
    ASSERT_TRUE(LoadSurfaceFromPng(file, back));
    ASSERT_EQ(back.Width(), 5);
    ASSERT_EQ(back.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(back.Pixel(x, y), s.Pixel(x, y)) << x << "," << y;

    // Wider than allowed, not a picture, not there: refused and the target left alone.
    TSurface untouched(2, 2, 0x12345678u);
    EXPECT_FALSE(LoadSurfaceFromPng(file, untouched, 4));
    EXPECT_FALSE(LoadSurfaceFromPng(TEST_BINARY_DIR "/no_such_picture.png", untouched));
    const AnsiString text = TEST_BINARY_DIR "/surface_png_text.png";
    std::FILE *f = std::fopen(text.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture", f);
    std::fclose(f);
    EXPECT_FALSE(LoadSurfaceFromPng(text, untouched));
    EXPECT_EQ(untouched.Width(), 2);
    EXPECT_EQ(untouched.Pixel(1, 1), 0x12345678u);
}

// A window's surface keeps a large one-colour fill as such: no pixel is written until something
// draws on it or reads it, and then only what that reaches (a canvas's first drawing fills its
// whole clip, less what that drawing covers); a later large fill of another colour takes what it
// covers; resizes keep what stays inside the window. A small fill, and any fill of a surface that
// does not take solids (a bitmap), is written at once.
TEST(SurfaceSolids, LargeFillsWaitUntilDrawnOnOrRead) {
    constexpr uint32_t Red = 0xFFFF0000u, Blue = 0xFF0000FFu;
    TSurface s(400, 300, Blank);
    s.TakeSolids();
    TSurfaceView view = s.View();
    ASSERT_NE(view.Pending, nullptr);
    auto solidAt = [&](int X, int Y) -> std::optional<uint32_t> {
        for (const auto &solid : view.Pending->Solids)
            if (solid.Area.Contains({X, Y}))
                return solid.Pixel;
        return std::nullopt;
    };
    auto canvas = [&](const TRect &Clip) {
        auto c = std::make_unique<TCanvas>(view);
        c->IntersectClipRect(Clip);
        return c;
    };

    {
        auto whole = canvas({0, 0, 400, 300});
        whole->Brush()->SetColor(clRed);
        whole->FillRect({0, 0, 400, 300});
    }
    EXPECT_EQ(solidAt(200, 150), Red);
    EXPECT_EQ(s.Pixel(200, 150), Blank) << "the fill is not written";

    // A small fill is written, and its canvas's clip is filled around it; the rest still waits.
    {
        auto small = canvas({0, 0, 50, 50});
        small->Brush()->SetColor(clBlue);
        small->FillRect({10, 10, 20, 20});
    }
    EXPECT_EQ(s.Pixel(15, 15), Blue);
    EXPECT_EQ(s.Pixel(25, 25), Red);
    EXPECT_EQ(solidAt(25, 25), std::nullopt);
    EXPECT_EQ(solidAt(60, 60), Red);

    // A line in a corner fills its clip only.
    {
        auto corner = canvas({300, 200, 400, 300});
        corner->Pen()->SetColor(clBlack);
        corner->MoveTo(300, 250);
        corner->LineTo(400, 250);
    }
    EXPECT_EQ(s.Pixel(350, 250), 0xFF000000u);
    EXPECT_EQ(s.Pixel(350, 220), Red);
    EXPECT_EQ(solidAt(350, 220), std::nullopt);
    EXPECT_EQ(solidAt(250, 220), Red);

    // A read gets the fill's colour and fills only what it reads.
    ASSERT_EQ(solidAt(100, 250), Red);
    EXPECT_EQ(canvas({0, 0, 400, 300})->Pixels(100, 250), clRed);
    EXPECT_EQ(s.Pixel(100, 250), Red);
    EXPECT_EQ(solidAt(101, 250), Red);

    // A large fill of another colour takes what it covers.
    {
        auto left = canvas({0, 0, 300, 290});
        left->Brush()->SetColor(clBlue);
        left->FillRect({0, 0, 300, 290});
    }
    EXPECT_EQ(solidAt(150, 100), Blue);
    EXPECT_EQ(solidAt(150, 295), Red);
    EXPECT_EQ(solidAt(15, 15), Blue) << "written pixels under a new solid wait for it again";

    // Resizes keep what stays inside; settling writes every solid; a resize for a repaint drops them.
    s.SetSize(320, 296, Blank);
    EXPECT_EQ(solidAt(150, 100), Blue);
    EXPECT_EQ(solidAt(150, 295), Red);
    EXPECT_EQ(solidAt(310, 100), Red);
    s.Settle();
    EXPECT_TRUE(view.Pending->Solids.empty());
    EXPECT_EQ(s.Pixel(150, 100), Blue);
    EXPECT_EQ(s.Pixel(150, 295), Red);
    EXPECT_EQ(s.Pixel(310, 100), Red);
    EXPECT_EQ(s.Pixel(15, 15), Blue);
    canvas({0, 0, 320, 296})->FillRect({0, 0, 320, 296});
    EXPECT_FALSE(view.Pending->Solids.empty());
    s.SetSizeForRepaint(330, 300, Blank);
    EXPECT_TRUE(view.Pending->Solids.empty());

    // A surface that does not take solids writes every fill.
    TSurface plain(400, 300, Blank);
    TCanvas c(plain.View());
    c.Brush()->SetColor(clRed);
    c.FillRect({0, 0, 400, 300});
    EXPECT_EQ(plain.Pixel(200, 150), Red);
}

} // namespace
