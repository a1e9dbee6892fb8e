// A folder of 500 pictures loading in the background while the list changes under the running loads:
// items inserted in front, deleted, the view scrolled away, the list cleared and filled again, and
// finally the view freed with loads still running. Every picture stored must be the one its item
// names. Run it under the address and thread sanitizers as well (scripts/tsan-thumbs).
#include "thumb_load_fixture.h"

#include <map>

namespace {
constexpr int Pictures = 500;
} // namespace

class ThumbLoadChurnTest : public ThumbLoadTest {
  protected:
    // File number of each named item, by item id (ids are never reused).
    std::map<uint64_t, int> FileOf;

    void NameFolder() {
        const int first = View->GetImageCount();
        Named(Pictures);
        for (int k = 0; k < Pictures; ++k)
            FileOf[View->GetImageId(first + k)] = k;
    }
    // Every item that has a picture holds its own file's picture; the unnamed ones hold none.
    // Returns how many pictures are stored.
    int CheckStored() {
        int stored = 0;
        for (int i = 0; i < View->GetImageCount(); ++i) {
            if (View->GetImageOriginalWidth(i) == 0)
                continue;
            ++stored;
            const auto named = FileOf.find(View->GetImageId(i));
            if (named == FileOf.end()) {
                ADD_FAILURE() << "item " << i << " has a picture but names no file";
                continue;
            }
            EXPECT_EQ(View->GetImageOriginalWidth(i), 10 + named->second) << "item " << i;
            EXPECT_EQ(View->GetItemBitmap(i)->Width(), 10 + named->second) << "item " << i;
        }
        return stored;
    }
    // The items under a grid of points over the client.
    std::vector<int> InView() {
        std::vector<int> shown;
        for (int y = 5; y < View->ClientHeight(); y += 40)
            for (int x = 5; x < View->ClientWidth(); x += 40) {
                const int i = View->ImageAtPos(x, y);
                if (i >= 0 && std::find(shown.begin(), shown.end(), i) == shown.end())
                    shown.push_back(i);
            }
        return shown;
    }
};

TEST_F(ThumbLoadChurnTest, FiveHundredPicturesLandInTheirOwnItemsWhileTheListChanges) {
    View->SetGridWidth(-1);
    View->SetBounds(0, 0, 420, 640); // 4 columns, 6 rows in view
    View->SetThreadPoolSize(8);
    NameFolder();
    View->Update();
    for (int round = 0; round < 60; ++round) {
        View->DrawTo(&Target); // asks for what is in view now
        switch (round % 5) {
        case 0: // items in front of the running loads move them all on by one
            View->InsertImage(round % 3);
            break;
        case 1:
            View->DeleteImage((round * 37) % View->GetImageCount());
            break;
        case 2: // the loads of the items left behind are cancelled
            View->SetViewY((round * 997) % std::max(View->Extent().cy, 1));
            break;
        case 3:
            Display.ProcessMessages();
            break;
        case 4:
            View->SetViewY(View->ViewY() + 150);
            break;
        }
        if (round == 30) {
            View->Clear();
            EXPECT_EQ(View->OutstandingLoads(), 0);
            NameFolder();
            View->Update();
        }
        CheckStored();
    }
    Settle();
    EXPECT_GT(CheckStored(), 0);

    // Once the loads settle, every picture in view has arrived.
    View->SetViewY(Pictures / 4 * 110 / 2);
    View->DrawTo(&Target);
    Settle();
    const std::vector<int> shown = InView();
    ASSERT_GE(shown.size(), 20u);
    for (int i : shown) {
        if (FileOf.count(View->GetImageId(i))) {
            EXPECT_GT(View->GetImageOriginalWidth(i), 0) << "item " << i << " in view";
        }
    }
    CheckStored();

    // Freed in the middle of loading the next screenful: the workers are joined before the items go,
    // and their wake-ups find no window.
    int unloaded = View->GetImageCount() - 1;
    while (unloaded > 0 && View->GetImageOriginalWidth(unloaded) > 0)
        --unloaded;
    View->SetViewY(View->GetImagePosition(unloaded).y);
    View->DrawTo(&Target);
    ASSERT_GT(View->OutstandingLoads(), 0);
    delete View;
    View = nullptr;
    Display.ProcessMessages();
}
