// Large frames share huge-page chunks: each frame must keep its own pixels while others come and go,
// and the chunks must go back to the system when the frames are gone.
#include "gif/gif_frame_memory.h"
#include "gif_fixture.h"

namespace {

TBytes Pattern(int Width, int Height, int Seed) {
    TBytes p(size_t(Width) * size_t(Height));
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = uint8_t((i * 7 + size_t(Seed) * 31 + i / size_t(Width)) % 251);
    return p;
}

bool Holds(TGIFSubImage *Frame, const TBytes &Pixels) {
    return Frame->DataSize() == Pixels.size() && std::equal(Pixels.begin(), Pixels.end(), Frame->Data());
}

TEST(GifFrameMemory, LargeFramesKeepTheirPixelsAndTheirChunksAreReturned) {
    const size_t before = gif::FrameMemoryInChunks();
    // 320 x 240 is past the small-allocation limit; 3000 x 3000 is larger than a whole chunk.
    struct TSize {
        int W, H;
    };
    const std::vector<TSize> sizes = {{320, 240}, {320, 240}, {3000, 3000}, {320, 240}, {64, 64}, {320, 240}};
    {
        TGIFPicture written;
        SetGlobalColors(written, 256);
        for (size_t i = 0; i < sizes.size(); ++i)
            AddPixels(written, 0, 0, sizes[i].W, sizes[i].H, Pattern(sizes[i].W, sizes[i].H, int(i)));
        EXPECT_GT(gif::FrameMemoryInChunks(), before);

        TGIFPicture read;
        LoadBytes(read, SaveBytes(written));
        ASSERT_EQ(read.Images().Count(), int(sizes.size()));
        for (size_t i = 0; i < sizes.size(); ++i)
            EXPECT_TRUE(Holds(read.Images()[int(i)], Pattern(sizes[i].W, sizes[i].H, int(i)))) << "frame " << i;

        // Freeing the newest and a middle frame, then adding and resizing, must not disturb the others.
        read.Images().Delete(int(sizes.size()) - 1);
        read.Images().Delete(1);
        AddPixels(read, 0, 0, 400, 300, Pattern(400, 300, 99));
        TGIFSubImage *first = read.Images()[0];
        first->SetFrameBounds(0, 0, 500, 200);
        std::copy_n(Pattern(500, 200, 42).begin(), 500 * 200, first->Data());
        EXPECT_TRUE(Holds(read.Images()[0], Pattern(500, 200, 42)));
        EXPECT_TRUE(Holds(read.Images()[1], Pattern(3000, 3000, 2)));
        EXPECT_TRUE(Holds(read.Images()[2], Pattern(320, 240, 3)));
        EXPECT_TRUE(Holds(read.Images()[3], Pattern(64, 64, 4)));
        EXPECT_TRUE(Holds(read.Images()[4], Pattern(400, 300, 99)));

        // The last frame left in a chunk still owns its memory.
        read.Images().Delete(4);
        read.Images().Delete(0);
        EXPECT_TRUE(Holds(read.Images()[1], Pattern(320, 240, 3)));
    }
    EXPECT_EQ(gif::FrameMemoryInChunks(), before);
}

} // namespace

namespace {

// Frames of 640 x 480 filled with their index.
std::vector<gif::TFramePixels> Frames(int Count) {
    std::vector<gif::TFramePixels> frames;
    for (int i = 0; i < Count; ++i)
        frames.emplace_back(size_t(640) * 480, uint8_t(i));
    return frames;
}

bool AllHold(const std::vector<gif::TFramePixels> &Frames) {
    for (size_t i = 0; i < Frames.size(); ++i)
        if (std::any_of(Frames[i].begin(), Frames[i].end(), [&](uint8_t p) { return p != uint8_t(i); }))
            return false;
    return true;
}

} // namespace

// The chunks of freed frames serve the next frames instead of fresh memory, and no more of them are
// kept than the limit allows.
TEST(GifFrameMemory, EmptiedChunksServeTheNextFramesUpToTheLimit) {
    const size_t live = gif::FrameMemoryInChunks();
    gif::SetSpareFrameMemoryLimit(0);
    gif::SetSpareFrameMemoryLimit(size_t(512) << 20);
    Frames(60); // three chunks' worth, freed at once
    const size_t spare = gif::SpareFrameMemory();
    EXPECT_GE(spare, size_t(16) << 20);
    EXPECT_EQ(gif::FrameMemoryInChunks(), live);
    {
        const auto frames = Frames(30);
        EXPECT_TRUE(AllHold(frames));
        EXPECT_EQ(gif::SpareFrameMemory() + (gif::FrameMemoryInChunks() - live), spare) << "new memory was mapped";
        EXPECT_LT(gif::SpareFrameMemory(), spare);
    }
    EXPECT_EQ(gif::SpareFrameMemory(), spare);

    gif::SetSpareFrameMemoryLimit(size_t(8) << 20);
    EXPECT_LE(gif::SpareFrameMemory(), size_t(8) << 20);
    Frames(60);
    EXPECT_LE(gif::SpareFrameMemory(), size_t(8) << 20);
    gif::SetSpareFrameMemoryLimit(0);
    EXPECT_EQ(gif::SpareFrameMemory(), 0u);
    gif::SetSpareFrameMemoryLimit(size_t(512) << 20);
    EXPECT_EQ(gif::FrameMemoryInChunks(), live);
}
