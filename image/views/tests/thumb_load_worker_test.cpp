// The loader on its own: the decode a worker runs (a thumbnail-sized load asks the JPEG reader for
// the smallest scale that still covers the box, and hands back only the thumbnail), and the
// bookkeeping that keeps a picture from being decoded twice or stored after a cancel.
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/util/pixel_helpers.h"
#include "image/formats/image_io.h"
#include "image/views/thumbs/thumb_loader.h"
#include "platform/core/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <unistd.h>

namespace {

// 1600 x 1200, red on the left half and blue on the right; made once.
std::string HalvesJpeg() {
    const std::string name = AnsiString(TEST_BINARY_DIR) + "/thumb_load_halves.jpg";
    if (!FileExists(name)) {
        TPxImageIO io(nullptr);
        TPxBitmap &b = *io.PxBitmap();
        b.Allocate(1600, 1200, px24RGB);
        for (int y = 0; y < 1200; ++y) {
            auto *row = static_cast<uint8_t *>(b.ScanLine(y));
            for (int x = 0; x < 1600; ++x) {
                row[3 * x] = x < 800 ? 0 : 255;   // blue
                row[3 * x + 2] = x < 800 ? 255 : 0; // red
            }
        }
        const std::string temporary = name + "." + std::to_string(::getpid()) + ".jpg";
        io.SaveToFile(temporary);
        RenameFile(temporary, name);
    }
    return name;
}

} // namespace

TEST(ThumbLoadScale, ThumbnailLoadsReadTheSmallestCoveringScale) {
    struct Case {
        int BoxW, BoxH;
        int Scale;        // denominator the reader used
        int ThumbW, ThumbH; // what the worker hands back
    };
    const Case cases[] = {
        {100, 100, 8, 100, 75},   // 200 x 150 covers the box
        {200, 150, 8, 200, 150},  // exactly the eighth: nothing resampled
        {201, 150, 4, 200, 150},  // one column more needs the quarter
        {800, 600, 2, 800, 600},  // half
        {800, 800, 1, 800, 600},  // no reduced scale is tall enough
        {0, 0, 1, 1600, 1200},    // not a thumbnail: the whole picture
    };
    const std::string file = HalvesJpeg();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.BoxW) + " x " + std::to_string(c.BoxH));
        TPxThumbJob job;
        job.Id = 7;
        job.FileName = file;
        job.ThumbWidth = c.BoxW;
        job.ThumbHeight = c.BoxH;
        TPxImageIO io(nullptr);
        TPxThumbResult r = TPxThumbLoader::Decode(job, io);
        ASSERT_FALSE(r.Failed);
        ASSERT_TRUE(r.Bitmap && r.Params);
        EXPECT_EQ(r.Id, 7u);
        EXPECT_EQ(r.Params->JPEGScaleUsed, c.Scale);
        EXPECT_EQ(r.FullWidth, 1600);
        EXPECT_EQ(r.FullHeight, 1200);
        ASSERT_EQ(r.Bitmap->Width(), c.ThumbW);
        ASSERT_EQ(r.Bitmap->Height(), c.ThumbH);
        // The picture itself, not just its size: red left, blue right.
        const TRGB left = r.Bitmap->GetPixelRGB(c.ThumbW / 4, c.ThumbH / 2);
        const TRGB right = r.Bitmap->GetPixelRGB(c.ThumbW * 3 / 4, c.ThumbH / 2);
        EXPECT_GT(left.r, 200);
        EXPECT_LT(left.b, 60);
        EXPECT_GT(right.b, 200);
        EXPECT_LT(right.r, 60);
    }
}

TEST(ThumbLoadScale, UnreadableFileFailsWithoutAPicture) {
    TPxThumbJob job;
    job.FileName = TEST_DATA_DIR "/broken.jpg";
    job.ThumbWidth = job.ThumbHeight = 100;
    TPxImageIO io(nullptr);
    const TPxThumbResult r = TPxThumbLoader::Decode(job, io);
    EXPECT_TRUE(r.Failed);
    EXPECT_EQ(r.Bitmap, nullptr);
}

TEST(ThumbLoader, AFinishedLoadStaysPendingUntilItsResultIsTaken) {
    std::mutex lock;
    std::condition_variable woke;
    int wakes = 0;
    TPxThumbLoader loader([&] {
        std::lock_guard<std::mutex> hold(lock);
        ++wakes;
        woke.notify_all();
    });
    TPxThumbJob job;
    job.Id = 5;
    job.FileName = HalvesJpeg();
    job.ThumbWidth = job.ThumbHeight = 64;
    loader.Request(job);
    EXPECT_TRUE(loader.Pending(5));
    {
        std::unique_lock<std::mutex> hold(lock);
        ASSERT_TRUE(woke.wait_for(hold, std::chrono::seconds(60), [&] { return wakes > 0; }));
    }
    // Done but not stored yet: a paint in between must not ask for it again.
    EXPECT_TRUE(loader.Pending(5));
    EXPECT_EQ(loader.Outstanding(), 1);
    std::vector<TPxThumbResult> taken = loader.TakeResults();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].Id, 5u);
    ASSERT_TRUE(taken[0].Bitmap);
    EXPECT_EQ(taken[0].Bitmap->Width(), 64);
    EXPECT_FALSE(loader.Pending(5));
    EXPECT_EQ(loader.Outstanding(), 0);

    // Cancelled at once, whether still queued or already running: nothing is pending or outstanding,
    // and nothing arrives later.
    job.Id = 6;
    loader.Request(job);
    loader.CancelAll();
    EXPECT_FALSE(loader.Pending(6));
    EXPECT_EQ(loader.Outstanding(), 0);
    EXPECT_TRUE(loader.TakeResults().empty());
}
