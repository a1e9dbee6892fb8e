// The thumbnail view's backdrop, drawing events, temporary-file picture store, transition engine and
// scroll-bar style.
#include "thumb_fixture.h"

#include "image/views/effects/transition_effects.h"
#include "platform/graphics/graphic.h"
#include "platform/ui/timer.h"

#include <sys/stat.h>

#include <array>
#include <cstring>

namespace {
constexpr uint32_t Green = 0x00FF00, Red = 0xFF0000, Blue = 0x0000FF, Yellow = 0xFFFF00;

// W x H, the left half red and the right half yellow.
std::unique_ptr<TPicture> TwoTonePicture(int W, int H) {
    TBitmap b(W, H, pf24bit);
    b.Canvas()->Brush()->SetColor(TColor(0x0000FF));
    b.Canvas()->FillRect(TRect(0, 0, W / 2, H));
    b.Canvas()->Brush()->SetColor(TColor(0x00FFFF));
    b.Canvas()->FillRect(TRect(W / 2, 0, W, H));
    auto p = std::make_unique<TPicture>();
    p->SetGraphic(&b);
    return p;
}

// A picture of pseudo-random bytes, so that any misplaced byte shows.
void Scramble(TPxBitmap &B, int W, int H, TPxPixelFormat Format, uint32_t Seed) {
    B.Allocate(W, H, Format);
    uint32_t s = Seed;
    const size_t bytes = size_t((int64_t(W) * PxFormatBits(Format) + 7) / 8);
    for (int y = 0; y < H; ++y) {
        auto *row = static_cast<uint8_t *>(B.ScanLine(y));
        for (size_t x = 0; x < bytes; ++x)
            row[x] = uint8_t((s = s * 1664525u + 1013904223u) >> 24);
    }
}

bool SameRows(TPxBitmap &A, TPxBitmap &B) {
    if (A.Width() != B.Width() || A.Height() != B.Height() || A.PixelFormat() != B.PixelFormat())
        return false;
    const size_t bytes = size_t((int64_t(A.Width()) * A.BitCount() + 7) / 8);
    for (int y = 0; y < A.Height(); ++y)
        if (std::memcmp(A.ScanLine(y), B.ScanLine(y), bytes) != 0)
            return false;
    return true;
}
} // namespace

class ThumbDrawTest : public ThumbTest {
  protected:
    void SetUp() override {
        ThumbTest::SetUp();
        View->SetBackground(TColor(0xFF0000)); // blue
        View->Style = pxmsFlat;
        View->ThumbnailsBackground = clWhite;
    }
};

TEST_F(ThumbDrawTest, WallPaperStylesBehindTheCells) {
    Fill(100, 50, 0);
    auto paper = TwoTonePicture(30, 20);
    struct {
        TPxWallPaperStyle Style;
        int X, Y;
        uint32_t Expected;
    } cases[] = {
        {pxwoNormal, 5, 5, Red},       {pxwoNormal, 20, 5, Yellow}, {pxwoNormal, 40, 5, Blue},
        {pxwoNormal, 5, 25, Blue},     {pxwoStretch, 45, 45, Red},  {pxwoStretch, 55, 2, Yellow},
        {pxwoStretch, 99, 49, Yellow}, {pxwoTile, 35, 5, Red},      {pxwoTile, 50, 25, Yellow},
        {pxwoTile, 95, 45, Red},       {pxwoTile, 89, 5, Yellow},
    };
    View->SetWallPaper(paper.get());
    for (auto c : cases) {
        View->SetWallPaperStyle(c.Style);
        EXPECT_EQ(Rendered(c.X, c.Y), c.Expected) << int(c.Style) << " at " << c.X << "," << c.Y;
    }

    // The view keeps its own copy; cells are drawn over the paper; an empty picture takes it away.
    paper->Bitmap()->Canvas()->Brush()->SetColor(clBlack);
    paper->Bitmap()->Canvas()->FillRect(TRect(0, 0, 30, 20));
    View->SetWallPaperStyle(pxwoTile);
    EXPECT_EQ(Rendered(1, 1), Red);
    TPxBitmap green;
    green.Allocate(40, 40, px24RGB);
    green.Fill(double(RGB(0, 255, 0)));
    View->InsertImage(0);
    View->SetImageBitmap(0, &green);
    EXPECT_EQ(Rendered(30, 30), Green);
    EXPECT_EQ(Rendered(1, 1), Red) << "the paper still shows around the cell";
    TPicture empty;
    View->SetWallPaper(&empty);
    EXPECT_EQ(View->WallPaper(), nullptr);
    EXPECT_EQ(Rendered(1, 1), Blue);
}

TEST_F(ThumbDrawTest, DrawingEventsComeInOrderForVisibleCells) {
    // Three cells in a row; the third starts at x 212, outside a client 200 wide.
    Fill(200, 120, 3, 100, 100, Green);
    std::vector<std::string> log;
    View->OnDrawProgress = [&](TObject *, int Per, int Idx) {
        log.push_back("progress " + std::to_string(Per) + " " + std::to_string(Idx));
    };
    View->OnBeforeImageDraw = [&](TObject *, int Idx, int L, int T, TCanvas *) {
        log.push_back("before " + std::to_string(Idx) + " " + std::to_string(L) + "," + std::to_string(T));
    };
    View->OnImageDraw = [&](TObject *, int Idx, int L, int T, TCanvas *C) {
        log.push_back("after " + std::to_string(Idx) + " " + std::to_string(L) + "," + std::to_string(T));
        // What the handler draws stays under the border and selection frames only.
        C->SetPixels(L + 50, T + 50, clBlack);
    };
    View->DrawTo(&Target);
    const std::vector<std::string> grid = {"progress 0 0",   "before 0 4,4",  "after 0 4,4",   "progress 33 1",
                                           "before 1 108,4", "after 1 108,4", "progress 66 2", "progress 100 0"};
    EXPECT_EQ(log, grid);
    EXPECT_EQ(Target.Canvas()->Pixels(54, 54), clBlack) << "OnImageDraw drew on the cell";

    // Scrolled, the cells move and the events follow; one frame at a time gives no progress.
    View->SetViewX(100);
    log.clear();
    View->DrawTo(&Target);
    EXPECT_EQ(log[1], "before 0 -96,4");
    EXPECT_EQ(log[4], "before 1 8,4");
    EXPECT_EQ(log[7], "before 2 112,4");
    View->SetDisplayMode(mdSingle);
    log.clear();
    View->DrawTo(&Target);
    EXPECT_EQ(log, (std::vector<std::string>{"before 0 0,0", "after 0 0,0"}));
}

TEST_F(ThumbDrawTest, BeforeImageDrawExMovesAndResizesTheCell) {
    Fill(300, 200, 1, 100, 100, Green);
    View->SetSelectedImage(0);
    View->OnBeforeImageDrawEx = [](TObject *, int, int, int, TBitmap *Dest, TRect &R) {
        ASSERT_NE(Dest, nullptr);
        EXPECT_EQ(R, TRect(0, 0, 100, 100));
        R = TRect(10, 20, 60, 70);
    };
    // The cell is now 50 x 50 at (14, 24); no selection frame is drawn around it.
    EXPECT_EQ(Rendered(14, 24), Green);
    EXPECT_EQ(Rendered(63, 73), Green);
    EXPECT_EQ(Rendered(64, 50), Blue);
    EXPECT_EQ(Rendered(13, 50), Blue) << "no selection frame";
    EXPECT_EQ(Rendered(10, 10), Blue) << "nothing at the cell's old place";
}

TEST_F(ThumbDrawTest, PicturesBeyondTheCacheComeBackFromTheTemporaryFile) {
    View->SetImageCacheSize(2);
    View->SetBounds(0, 0, 400, 300);
    struct {
        int W, H;
        TPxPixelFormat Format;
        bool Alpha;
    } cases[] = {{37, 23, px24RGB, false}, {64, 64, px8g, false},     {5, 90, px24RGB, true}, {41, 7, px16g, false},
                 {33, 33, px1g, false},    {120, 80, px24RGB, false}, {17, 19, px8p, false},  {0, 0, px24RGB, false}};
    std::vector<std::unique_ptr<TPxBitmap>> given;
    for (size_t i = 0; i < std::size(cases); ++i) {
        auto b = std::make_unique<TPxBitmap>();
        Scramble(*b, cases[i].W, cases[i].H, cases[i].Format, uint32_t(i + 1));
        if (cases[i].Alpha) {
            TPxBitmap a;
            Scramble(a, cases[i].W, cases[i].H, px8g, 99);
            b->AlphaChannel()->Assign(&a);
            b->AlphaChannel()->SetOpaque(false);
        }
        if (cases[i].Format == px8p)
            for (int p = 0; p < b->PaletteCount(); ++p)
                b->SetPaletteColor(p, uint32_t(p) * 0x010203u);
        View->InsertImage(int(i));
        View->SetImageBitmap(int(i), b.get());
        given.push_back(std::move(b));
    }
    View->Update();
    View->DrawTo(&Target);
    EXPECT_LE(View->ImageStore().MappedCount(), 2) << "only the cache size stays in memory";
    EXPECT_EQ(View->ImageStore().Count(), int(std::size(cases)));

    // Read back in reverse, so each one has been out of memory since it was stored.
    for (int i = int(std::size(cases)) - 1; i >= 0; --i) {
        TPxBitmap *back = View->GetItemBitmap(i);
        ASSERT_NE(back, nullptr) << i;
        EXPECT_TRUE(SameRows(*back, *given[size_t(i)])) << "picture " << i;
        EXPECT_EQ(back->HasAlphaChannel(), cases[i].Alpha) << i;
        if (cases[i].Alpha) {
            EXPECT_TRUE(SameRows(*back->AlphaChannel(), *given[size_t(i)]->AlphaChannel())) << i;
        }
        if (cases[i].Format == px8p) {
            for (int p : {0, 1, 200}) {
                TRGB want{}, got{};
                given[size_t(i)]->GetPaletteColor(p, want);
                back->GetPaletteColor(p, got);
                EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << "palette entry " << p;
            }
        }
        EXPECT_LE(View->ImageStore().MappedCount(), 2);
    }

    // A change to the lent picture is kept when it goes back.
    TPxBitmap *first = View->GetItemBitmap(0);
    static_cast<uint8_t *>(first->ScanLine(0))[0] ^= 0xFF;
    const uint8_t changed = static_cast<uint8_t *>(first->ScanLine(0))[0];
    View->GetItemBitmap(1);
    EXPECT_EQ(static_cast<uint8_t *>(View->GetItemBitmap(0)->ScanLine(0))[0], changed);

    // The store is a private file in the temporary folder, deleted with the view.
    const std::string file = View->ImageStore().FileBuffer().FileName(),
                      cache = View->DrawCache().FileBuffer().FileName();
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_GT(int64_t(st.st_size), 0);
    ASSERT_EQ(stat(cache.c_str(), &st), 0) << cache;
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    delete View;
    View = nullptr;
    EXPECT_NE(stat(file.c_str(), &st), 0) << "the temporary files are gone";
    EXPECT_NE(stat(cache.c_str(), &st), 0);
}

TEST_F(ThumbDrawTest, ClearAndDeleteFreeStoredPictures) {
    Fill(300, 200, 3, 40, 40, Green);
    View->DrawTo(&Target);
    EXPECT_EQ(View->ImageStore().Count(), 3);
    EXPECT_EQ(View->DrawCache().Count(), 3) << "one cached thumbnail per drawn cell";
    View->SetSelectedImage(1);
    ASSERT_NE(View->GetImageBitmap(), nullptr);
    View->DeleteImage(1);
    EXPECT_EQ(View->ImageStore().Count(), 2);
    EXPECT_EQ(View->GetImageBitmap()->Width(), 40) << "the next selected picture is lent out";
    const std::string old = View->ImageStore().FileBuffer().FileName();
    View->Clear();
    EXPECT_EQ(View->ImageStore().Count(), 0);
    EXPECT_EQ(View->DrawCache().Count(), 0);
    struct stat st {};
    EXPECT_NE(stat(old.c_str(), &st), 0) << "the old store's file went with it";
}

TEST_F(ThumbDrawTest, ReserveImageSpaceGrowsTheFileAheadAndRefusesAbsurdSizes) {
    const int64_t before = View->ImageStore().PlannedSize();
    View->ReserveImageSpace(320, 240, 24, 10);
    EXPECT_EQ(View->ImageStore().PlannedSize() - before, int64_t(320 * 3) * 240 * 10);
    EXPECT_EQ(View->ImageStore().FileBuffer().FileSize(), View->ImageStore().PlannedSize());
    const int64_t reserved = View->ImageStore().PlannedSize();
    for (auto [w, h, bits, count] :
         {std::array{-5, 10, 24, 3}, std::array{100, 100, 24, -1}, std::array{65535, 65535, 32, INT32_MAX},
          std::array{1 << 20, 1 << 20, 24, 2}, std::array{16384, 16384, 32, 100}}) {
        EXPECT_NO_THROW(View->ReserveImageSpace(w, h, bits, count));
        EXPECT_EQ(View->ImageStore().PlannedSize(), reserved) << w << "x" << h << " x " << count;
    }
}

TEST_F(ThumbDrawTest, TransitionPlaysOnTheWindowAndEndsOnTheTarget) {
    Fill(120, 80, 1, 40, 40, Green);
    Display.ProcessMessages();
    TPxTransitionEffects *engine = View->TransitionEffects();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(View->TransitionEffect, pxttNone);
    EXPECT_EQ(View->TransitionDuration, 1000);
    TBitmap red(120, 80, pf24bit), blue(120, 80, pf24bit);
    red.Canvas()->Brush()->SetColor(TColor(0x0000FF));
    red.Canvas()->FillRect(TRect(0, 0, 120, 80));
    blue.Canvas()->Brush()->SetColor(TColor(0xFF0000));
    blue.Canvas()->FillRect(TRect(0, 0, 120, 80));

    ASSERT_TRUE(engine->Start(&red, &blue, pxttLeftRight1, 1000, false));
    Display.AdvanceTime(500);
    EXPECT_TRUE(engine->Running());
    TSurface s = Display.Snapshot(View->Handle());
    EXPECT_EQ(PixelToRGB(s.Pixel(10, 40)), RGB(0, 0, 255)) << "the left part shows the target";
    EXPECT_EQ(PixelToRGB(s.Pixel(110, 40)), RGB(255, 0, 0)) << "the right part still the source, not the cells";
    Display.AdvanceTime(600);
    EXPECT_FALSE(engine->Running());
    EXPECT_EQ(engine->StepValue(), 1024);
    s = Display.Snapshot(View->Handle());
    for (TPoint p : {TPoint{1, 1}, TPoint{60, 40}, TPoint{118, 78}})
        EXPECT_EQ(PixelToRGB(s.Pixel(p.x, p.y)), RGB(0, 0, 255)) << p.x << "," << p.y;
    // The view paints its cells again when asked.
    View->Invalidate();
    Display.ProcessMessages();
    EXPECT_EQ(PixelToRGB(Display.Snapshot(View->Handle()).Pixel(20, 20)), RGB(0, 255, 0));

    // A resize ends a running transition; freeing the view in the middle of one is safe.
    ASSERT_TRUE(engine->Start(&red, &blue, pxttCrossDissolve, 1000, false));
    Display.AdvanceTime(100);
    View->SetBounds(0, 0, 100, 70);
    EXPECT_FALSE(engine->Running());
    EXPECT_FALSE(engine->Timer()->Enabled());
    ASSERT_TRUE(engine->Start(&red, &blue, pxttFadeOut, 1000, true));
    Display.AdvanceTime(10);
    delete View;
    View = nullptr;
    Display.AdvanceTime(2000);
    Display.ProcessMessages();
}

TEST_F(ThumbDrawTest, FlatScrollBarsKeepScrolling) {
    View->SetScrollBars(ssBoth);
    Fill(150, 80, 4, 100, 100, Green);
    View->SetGridWidth(2);
    ASSERT_LT(View->ClientWidth(), 150) << "the vertical bar is shown";
    ASSERT_LT(View->ClientHeight(), 80) << "the horizontal bar is shown";
    // Turning them on hides both bars; the resize that follows brings back those the view needs.
    View->SetFlatScrollBars(true);
    EXPECT_TRUE(View->FlatScrollBars());
    EXPECT_LT(View->ClientWidth(), 150);
    EXPECT_LT(View->ClientHeight(), 80);
    int lo = -1, hi = -1;
    ASSERT_TRUE(GetScrollRange(View->Handle(), SB_VERT, lo, hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 65535);
    View->Perform(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(View->ViewY(), View->Extent().cy - View->ClientHeight());
    EXPECT_GT(GetScrollPos(View->Handle(), SB_VERT), 0);
}

TEST_F(ThumbDrawTest, SnapshotWithWallPaperAndSelection) {
    View->SetScrollBars(ssVertical);
    View->SetBackground(clWhite);
    View->SelectionColor = TColor(0xFF0000);
    auto paper = TwoTonePicture(24, 24);
    View->SetWallPaper(paper.get());
    View->SetWallPaperStyle(pxwoTile);
    View->Style = pxmsACD;
    View->SetThumbnailsBorderWidth(1);
    View->ThumbnailsBorderColor = clBlack;
    View->SetThumbWidth(60);
    View->SetThumbHeight(60);
    View->SetHorizBorder(12);
    View->SetVertBorder(12);
    View->SetGridWidth(-1);
    Fill(300, 170, 7, 80, 50, Green);
    View->SetImageBottomText(2, "frame 3");
    View->SetSelectedImage(2);
    View->SetFocus();
    Display.ProcessMessages();
    Display.SaveSnapshot(View->Handle(), TEST_BINARY_DIR "/thumbnail_view_wallpaper.png");
    TSurface s = Display.Snapshot(View->Handle());
    EXPECT_EQ(PixelToRGB(s.Pixel(1, 1)), RGB(255, 0, 0)) << "paper between the cells";
    EXPECT_EQ(PixelToRGB(s.Pixel(12 + 2 * 72 - 3, 40)), RGB(0, 0, 255)) << "selection frame around the third cell";
    EXPECT_EQ(PixelToRGB(s.Pixel(12 + 1 * 72 - 3, 40)), RGB(255, 0, 0)) << "none around the second";
    EXPECT_EQ(PixelToRGB(s.Pixel(12 + 1 * 72 - 1, 40)), RGB(0, 0, 0)) << "its one-pixel border";
    EXPECT_EQ(PixelToRGB(s.Pixel(12 + 30, 40)), RGB(0, 255, 0)) << "the first picture";
}
