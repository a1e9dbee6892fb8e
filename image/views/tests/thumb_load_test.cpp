// Pictures loaded on demand by the thumbnail view: synchronous and background loads, the placeholder
// of an unreadable picture, removal of corrupted items, and playback by the virtual clock.
#include "thumb_load_fixture.h"

#include "image/core/util/pixel_helpers.h"
#include "image/formats/multi_image.h"

#include <map>

namespace {
constexpr uint32_t White = 0xFFFFFF, Blue = 0x0000FF;
} // namespace

TEST_F(ThumbLoadTest, UnreadableFileGetsThePlaceholder) {
    View->InsertImage(0);
    EXPECT_FALSE(View->LoadImageItem(0, TEST_DATA_DIR "/broken.jpg"));
    TPxBitmap *p = View->GetItemBitmap(0);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Width(), 100);
    ASSERT_EQ(p->Height(), 100);
    // White around a blue question mark with a grey shadow.
    View->SetBounds(0, 0, 300, 200);
    View->Style = pxmsFlat;
    View->Update();
    EXPECT_EQ(Rendered(4 + 2, 4 + 2), White);
    int blue = 0;
    for (int y = 4; y < 104; ++y)
        for (int x = 4; x < 104; ++x)
            blue += Rendered(x, y) == Blue;
    EXPECT_GT(blue, 100);
    Display.ProcessMessages();
    Display.SaveSnapshot(View->Handle(), TEST_BINARY_DIR "/thumbnail_placeholder.png");
    // A handler may draw its own placeholder.
    View->OnWrongImage = [](TObject *, TPxBitmap *Out, int Index, bool &Handled) {
        EXPECT_EQ(Index, 0);
        Out->Fill(0);
        Handled = true;
    };
    EXPECT_FALSE(View->LoadImageItem(0, "/no/such/file.png"));
    View->Update();
    EXPECT_EQ(Rendered(4 + 2, 4 + 2), 0u);
    EXPECT_TRUE(View->LoadImageItem(0, TEST_DATA_DIR "/photo.jpg"));
    EXPECT_EQ(View->GetImageOriginalWidth(0), 64);
}

TEST_F(ThumbLoadTest, ItemsNamedByIdOrFileLoadWhenDrawn) {
    View->SetThreadPoolSize(0);
    View->SetBounds(0, 0, 400, 120);
    Named(2);
    View->InsertImage(2);
    View->SetImageID(2, 77);
    TPxBitmap given;
    given.Allocate(30, 60, px24RGB);
    std::vector<int> asked;
    View->OnImageIDRequestEx = [&](TObject *, int Id, TPxBitmap *&B) {
        asked.push_back(Id);
        B = &given;
    };
    View->Update();
    View->DrawTo(&Target);
    EXPECT_EQ(asked, std::vector<int>{77});
    EXPECT_EQ(View->GetImageOriginalWidth(0), 10);
    EXPECT_EQ(View->GetImageOriginalWidth(1), 11);
    EXPECT_EQ(View->GetImageOriginalWidth(2), 30);
    View->DrawTo(&Target);
    EXPECT_EQ(asked.size(), 1u) << "loaded once";

    // The handler that gives a plain bitmap is asked first when both are set.
    View->InsertImage(3);
    View->SetImageID(3, 78);
    TBitmap plain;
    plain.SetSize(14, 7);
    std::vector<int> askedPlain;
    View->OnImageIDRequest = [&](TObject *, int Id, TBitmap *&B) {
        askedPlain.push_back(Id);
        B = &plain;
    };
    View->Update();
    View->DrawTo(&Target);
    EXPECT_EQ(askedPlain, std::vector<int>{78});
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(View->GetImageOriginalWidth(3), 14);
}

TEST_F(ThumbLoadTest, CorruptedItemsAreRemovedWhenDrawn) {
    View->SetThreadPoolSize(0);
    View->SetBounds(0, 0, 400, 120);
    Named(3);
    View->SetImageFileName(1, TEST_DATA_DIR "/broken.jpg");
    View->RemoveCorrupted = true;
    View->Update();
    View->DrawTo(&Target);
    ASSERT_EQ(View->GetImageCount(), 2);
    EXPECT_EQ(View->GetImageOriginalWidth(1), 12) << "the third picture moved up";
}

TEST_F(ThumbLoadTest, BackgroundLoadsOnlyVisibleItemsIntoTheirOwnItems) {
    View->SetGridWidth(-1);
    View->StoreType = pxtThumb;
    View->SetBounds(0, 0, 420, 220); // 4 columns, two rows in view
    Named(40);
    View->Update();
    View->DrawTo(&Target);
    Settle();
    for (int k = 0; k < 40; ++k) {
        // The loader hands pictures over untouched by the view's thread until stored here.
        const bool visible = k < 12; // rows 0 and 1 whole, row 2 in part
        if (visible)
            EXPECT_EQ(View->GetImageOriginalWidth(k), 10 + k) << k;
        else
            EXPECT_EQ(View->GetImageOriginalWidth(k), 0) << k << " is out of view";
    }
}

TEST_F(ThumbLoadTest, VisibleItemsStartLoadingWhenLaidOutAndWhenScrolledTo) {
    View->SetGridWidth(-1);
    View->StoreType = pxtThumb;
    View->SetBounds(0, 0, 420, 220); // 4 columns, two rows in view and a third in part
    View->LockUpdate();
    Named(40);
    EXPECT_EQ(View->OutstandingLoads(), 0) << "nothing is laid out while locked";
    View->UnlockUpdate();
    // No message handled yet, so no paint has run: the layout itself asked for the items in view.
    EXPECT_EQ(View->OutstandingLoads(), 12);
    Settle();
    EXPECT_EQ(View->GetImageOriginalWidth(11), 21);
    EXPECT_EQ(View->GetImageOriginalWidth(12), 0);

    const int pitch = View->GetImagePosition(4).y - View->GetImagePosition(0).y;
    ASSERT_GT(pitch, 0);
    View->SetViewY(4 * pitch);
    EXPECT_EQ(View->OutstandingLoads(), 12) << "rows 4 to 6 asked for by the scroll";
    Settle();
    for (int k = 16; k < 32; ++k)
        EXPECT_EQ(View->GetImageOriginalWidth(k), k < 28 ? 10 + k : 0) << k;
}

TEST_F(ThumbLoadTest, ChangesWhileLoadingNeverMisplaceAResult) {
    View->SetGridWidth(-1);
    View->SetBounds(0, 0, 420, 640);
    View->SetThreadPoolSize(4);
    Named(60);
    std::map<uint64_t, int> fileOf;
    for (int k = 0; k < 60; ++k)
        fileOf[View->GetImageId(k)] = k;
    View->Update();
    View->DrawTo(&Target);
    // Insert and delete in front of the running loads: results follow their items.
    for (int round = 0; round < 5; ++round) {
        View->InsertImage(0);
        View->DeleteImage(3);
        Display.ProcessMessages();
        View->DrawTo(&Target);
    }
    Settle();
    int stored = 0;
    for (int i = 0; i < View->GetImageCount(); ++i) {
        auto named = fileOf.find(View->GetImageId(i));
        if (named == fileOf.end() || View->GetImageOriginalWidth(i) == 0)
            continue;
        EXPECT_EQ(View->GetImageOriginalWidth(i), 10 + named->second) << "item " << i;
        ++stored;
    }
    EXPECT_GT(stored, 10);
    // Clear cancels; a later request loads afresh.
    View->DrawTo(&Target);
    View->Clear();
    Settle();
    EXPECT_EQ(View->GetImageCount(), 0);
    Named(3);
    View->Update();
    View->DrawTo(&Target);
    Settle();
    EXPECT_EQ(View->GetImageOriginalWidth(2), 12);
}

TEST_F(ThumbLoadTest, ViewFreedWhileLoading) {
    View->SetBounds(0, 0, 420, 640);
    Named(60);
    View->Update();
    View->DrawTo(&Target);
    ASSERT_GT(View->OutstandingLoads(), 0);
    bool told = false;
    View->AttachComponent([&](TObject *, IPxView *, bool Destroying) { told |= Destroying; }, nullptr);
    delete View; // joins its workers; their messages find no window
    View = nullptr;
    Display.ProcessMessages();
    EXPECT_TRUE(told);
}

TEST_F(ThumbLoadTest, AnimatedGifPlaysWithItsDelays) {
    View->SetBounds(0, 0, 120, 120);
    View->Style = pxmsFlat;
    View->GetMIO()->LoadFromFile(TEST_CORPORA_DIR "/images/gif-suite/animation-speed.gif");
    ASSERT_EQ(View->GetImageCount(), 4);
    const int delays[] = {250, 500, 1000, 2000};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(View->GetImageDelay(i), delays[i]) << i;
    View->SetSelectedImage(2);
    View->SetPlaying(true);
    EXPECT_EQ(View->SelectedImage(), -1);
    EXPECT_EQ(View->DisplayMode(), mdSingle);
    // Each frame of the file lights one pixel, going round clockwise from the top left; the 2 x 2
    // picture fills the 100 x 100 cell.
    auto lit = [&](int K) {
        static constexpr TPoint pixel[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        TSurface shot = Display.Snapshot(View->Handle());
        return shot.Pixel(pixel[K].x * 50 + 25, pixel[K].y * 50 + 25) & 0xFFFFFF;
    };
    auto expectFrame = [&](int K) {
        EXPECT_EQ(View->ShownFrame(), K);
        EXPECT_EQ(lit(K), 0xFFFFFFu) << "frame " << K << " on screen";
        EXPECT_NE(lit((K + 1) % 4), 0xFFFFFFu);
    };
    expectFrame(0);
    int frame = 0;
    for (int step = 0; step < 6; ++step) {
        Display.AdvanceTime(delays[frame] - 1);
        Display.ProcessMessages();
        EXPECT_EQ(View->ShownFrame(), frame) << "not before its delay";
        Display.AdvanceTime(1);
        Display.ProcessMessages();
        frame = (frame + 1) % 4;
        expectFrame(frame);
    }
    // While playing the selection does not move; stopping restores mode and selection.
    View->SetSelectedImage(1);
    EXPECT_EQ(View->SelectedImage(), -1);
    View->SetPlaying(false);
    EXPECT_EQ(View->DisplayMode(), mdGrid);
    EXPECT_EQ(View->SelectedImage(), 2);
    Display.AdvanceTime(5000);
    Display.ProcessMessages();
    EXPECT_EQ(View->ShownFrame(), frame) << "the timer is gone";
}
