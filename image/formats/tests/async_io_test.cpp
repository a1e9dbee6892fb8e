// Asynchronous loads on a view's bitmap: several at once, an abort in the middle, the component freed
// while a load runs, failures inside a worker. Built also with ThreadSanitizer (see README). Waits are
// on futures the component's own events fulfil, never on the clock.
#include "format_test_support.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/view_services.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <future>

using namespace fmt_test;

namespace {

const std::string SuiteDir = std::string(TEST_CORPORA_DIR) + "/images/pngsuite/png/";

// A view as the image library sees one: it owns a bitmap and counts what the component asks of it.
class FakeView : public IPxView {
  public:
    TPxBitmap Bitmap;
    std::atomic<int> Posted{0};
    int Updates = 0;
    TPxViewLinks Links;

    TPxLinkHandle AttachComponent(TPxViewCallback Callback, TObject *Component) override {
        return Links.Attach(std::move(Callback), Component);
    }
    void DetachComponent(TPxLinkHandle Handle) override { Links.Detach(Handle); }
    void NotifyAttached() override { Links.Notify(this, false); }
    TBitmap *GetLegacyBitmap() override { return nullptr; }
    TPxBitmap *GetImageBitmap() override { return &Bitmap; }
    void SetDpiX(int) override {}
    void SetDpiY(int) override {}
    int DpiX() const override { return 300; }
    int DpiY() const override { return 300; }
    void ImageChange() override {}
    void Update() override { ++Updates; }
    void PostUpdate() override { ++Posted; }
    TColor Background() const override { return 0x00FFFFFF; }
    void SetBackground(TColor) override {}
};

// A component on a view in asynchronous mode, with a future that its next OnFinishWork fulfils.
struct AsyncIO {
    FakeView view;
    std::unique_ptr<TPxImageIO> io = std::make_unique<TPxImageIO>();
    std::promise<void> finished;
    std::atomic<int> finishCount{0};
    AsyncIO() {
        io->SetAttachedPxImage(&view);
        io->AsyncMode = true;
        io->OnFinishWork = [this](TObject *) {
            if (++finishCount == 1)
                finished.set_value();
        };
    }
};

// A 600 x 600 PNG: big enough that a load reports progress many times.
std::string MakeLargePNG(const ScratchDir &dir) {
    TPxImageIO io;
    io.PxBitmap()->Allocate(600, 600, px24RGB);
    for (int y = 0; y < 600; ++y) {
        auto *row = static_cast<uint8_t *>(io.PxBitmap()->ScanLine(y));
        for (int i = 0; i < 1800; ++i)
            row[i] = uint8_t(i * 7 + y);
    }
    io.SaveToFile(dir / "large.png");
    return dir / "large.png";
}

} // namespace

TEST(AsyncImageIO, ComponentOwningItsBitmapWorksSynchronously) {
    TPxImageIO io;
    io.AsyncMode = true;
    io.LoadFromFile(SuiteDir + "basn2c08.png");
    EXPECT_EQ(io.PxBitmap()->Width(), 32); // done before the call returned
    EXPECT_TRUE(io.OwnsBitmap());
}

TEST(AsyncImageIO, SeveralLoadsAtOnceEachIntoItsView) {
    const char *files[] = {"basn2c08.png", "basi0g16.png", "s39i3p04.png", "tbbn3p08.png"};
    AsyncIO loads[4];
    for (int i = 0; i < 4; ++i)
        loads[i].io->LoadFromFile(SuiteDir + files[i]);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(files[i]);
        loads[i].finished.get_future().wait();
        loads[i].io->WaitThreads(false);
        EXPECT_FALSE(loads[i].io->Aborting);
        TPxImageIO reference;
        reference.LoadFromFile(SuiteDir + files[i]);
        ASSERT_EQ(loads[i].view.Bitmap.Width(), reference.PxBitmap()->Width());
        EXPECT_TRUE(loads[i].view.Bitmap.GetPixelRGB(5, 7) == reference.PxBitmap()->GetPixelRGB(5, 7));
        EXPECT_EQ(loads[i].view.Posted, 1); // the worker asked the view's thread to update
        EXPECT_EQ(loads[i].view.Updates, 0);
    }
}

TEST(AsyncImageIO, CallsOnOneComponentRunOneAfterTheOther) {
    AsyncIO a;
    std::atomic<int> running{0}, overlap{0};
    a.io->OnProgress = [&](TObject *, int percent) {
        if (percent == 0 && running++ > 0)
            ++overlap;
        if (percent == 100)
            --running;
    };
    a.io->LoadFromFile(SuiteDir + "basn2c08.png");
    a.io->LoadFromFile(SuiteDir + "basn0g08.png");
    a.io->LoadFromFile(SuiteDir + "basi3p08.png");
    a.io->WaitThreads(false);
    EXPECT_EQ(a.finishCount, 3);
    EXPECT_EQ(overlap, 0);
    EXPECT_EQ(a.io->Params().FileName, SuiteDir + "basi3p08.png"); // the last call ran last
}

TEST(AsyncImageIO, AbortInTheMiddleStopsTheLoad) {
    ScratchDir dir;
    const std::string file = MakeLargePNG(dir);
    AsyncIO a;
    std::promise<void> started, aborted;
    std::shared_future<void> abortedFuture = aborted.get_future().share();
    std::atomic<int> lastPercent{0};
    bool first = true;
    a.io->OnProgress = [&](TObject *, int percent) {
        if (percent < 100)
            lastPercent = percent;
        if (first && percent > 0) {
            first = false;
            started.set_value();
            abortedFuture.wait(); // the UI thread raises the flag meanwhile
        }
    };
    a.io->LoadFromFile(file);
    started.get_future().wait();
    a.io->Aborting = true;
    aborted.set_value();
    a.finished.get_future().wait();
    a.io->WaitThreads(false);
    EXPECT_TRUE(a.io->Aborting);
    EXPECT_LT(lastPercent, 5); // stopped at the next row
}

TEST(AsyncImageIO, ComponentFreedWhileALoadRuns) {
    ScratchDir dir;
    const std::string file = MakeLargePNG(dir);
    auto a = std::make_unique<AsyncIO>();
    std::promise<void> started, release;
    std::shared_future<void> releaseFuture = release.get_future().share();
    bool first = true;
    std::atomic<int> rows{0};
    a->io->OnProgress = [&](TObject *, int percent) {
        ++rows;
        if (first && percent > 0) {
            first = false;
            started.set_value();
            releaseFuture.wait();
        }
    };
    a->io->LoadFromFile(file);
    started.get_future().wait();
    release.set_value();
    a->io.reset(); // waits for the worker, which still has rows to read
    EXPECT_GE(rows, 600);
    EXPECT_EQ(a->finishCount, 1);
    EXPECT_EQ(a->view.Links.Count(), 0);
    EXPECT_EQ(a->view.Bitmap.Width(), 600);
}

TEST(AsyncImageIO, FailureInsideAWorkerIsReportedThroughTheFlag) {
    AsyncIO a;
    a.io->LoadFromFile(SuiteDir + "no-such-file.png");
    a.finished.get_future().wait();
    a.io->WaitThreads(false);
    EXPECT_TRUE(a.io->Aborting);
    EXPECT_EQ(a.finishCount, 1);
}

TEST(AsyncImageIO, BufferLoadKeepsItsOwnCopyOfTheBytes) {
    AsyncIO a;
    {
        auto bytes = ReadBytes(SuiteDir + "basn6a08.png");
        a.io->LoadFromBuffer(bytes.data(), int64_t(bytes.size()), 0);
        std::fill(bytes.begin(), bytes.end(), 0); // the caller's block changes and goes away at once
    }
    a.finished.get_future().wait();
    a.io->WaitThreads(false);
    EXPECT_FALSE(a.io->Aborting);
    EXPECT_EQ(a.view.Bitmap.Width(), 32);
    EXPECT_TRUE(a.view.Bitmap.HasAlphaChannel());
}

TEST(AsyncImageIO, AttachmentSharesTheViewsBitmapAndBackground) {
    FakeView view;
    TPxImageIO io;
    io.SetBackground(0x123456);
    EXPECT_EQ(io.Background(), 0x123456);
    io.SetAttachedPxImage(&view);
    EXPECT_EQ(io.PxBitmap(), &view.Bitmap);
    EXPECT_EQ(view.Links.Count(), 1);
    io.SetBackground(0x654321); // the view keeps its own colour
    EXPECT_EQ(io.Background(), view.Background());
    io.AttachPxBitmap(nullptr); // the link goes, the view's bitmap stays in use
    EXPECT_EQ(view.Links.Count(), 0);
    EXPECT_EQ(io.PxBitmap(), &view.Bitmap);
    io.WaitThreads(true); // no worker: returns at once, the flag raised
    EXPECT_TRUE(io.Aborting);
}
