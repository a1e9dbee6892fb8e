// The thumbnail image store: images come back as they went in (every format, alpha channels), at
// most MappedLimit are held in memory, freed space is reused first-fit, handed-out bitmaps are
// shared and written back, the file grows in steps and is cut back when the last image goes.
#include "image/core/virtual_image_list.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace testimg;

TEST(PxVirtualImageList, ImagesComeBackInEveryFormatAndFewAreHeldInMemory) {
    TStorageScope storage(int64_t(1) << 40);
    TPxVirtualImageList list;
    std::vector<TPxImageRecord *> records;
    std::vector<std::vector<uint8_t>> rows;
    const TPxPixelFormat formats[] = {px1g, px8g, px16g, px24RGB, px32f, pxCMYK, pxRGB48, px24RGB, px8g, px24RGB, px1g};
    for (int i = 0; i < 11; ++i) {
        TPxBitmap b;
        b.Allocate(13 + i, 7, formats[i]);
        FillPattern(b, i);
        records.push_back(list.AddBitmap(b));
        rows.push_back(Rows(b));
        EXPECT_LE(list.MappedCount(), 10);
    }
    EXPECT_EQ(nullptr, records[0]->Data); // the least recently used went back to the file
    EXPECT_NE(nullptr, records[10]->Data);
    for (int i = 0; i < 11; ++i) {
        TPxBitmap *b = list.GetBitmap(records[size_t(i)]);
        EXPECT_EQ(formats[i], b->PixelFormat()) << i;
        EXPECT_EQ(rows[size_t(i)], Rows(*b)) << i;
        EXPECT_FALSE(b->HasAlphaChannel());
        list.ReleaseBitmap(b, false);
    }
    // Drawing reads the stored rows directly: the first stored row is the bottom one.
    TPxBitmap check;
    check.Allocate(16, 7, px24RGB);
    FillPattern(check, 3);
    const uint8_t *bits = list.ImageBits(records[3]);
    EXPECT_EQ(0, std::memcmp(bits, check.ScanLine(6), 16 * 3));
}

TEST(PxVirtualImageList, AlphaChannelsAndSharedBitmapsWrittenBack) {
    TStorageScope storage(int64_t(1) << 40);
    TPxVirtualImageList list;
    TPxBitmap opaque, clear;
    opaque.Allocate(4, 3, px24RGB);
    opaque.AlphaChannel()->Fill(255);
    opaque.AlphaChannel()->SetOpaque(true);
    clear.Allocate(4, 3, px24RGB);
    clear.Fill(0);
    clear.AlphaChannel()->Fill(255);
    clear.SetAlpha(1, 2, 9);
    clear.AlphaChannel()->SetOpaque(false);
    TPxImageRecord *a = list.AddBitmap(opaque), *c = list.AddBitmap(clear);
    EXPECT_EQ(nullptr, list.ImageAlphaBits(a));
    TPxBitmap *ba = list.GetBitmap(a);
    EXPECT_FALSE(ba->HasAlphaChannel()); // a fully opaque alpha counts as none
    list.ReleaseBitmap(ba, false);
    ASSERT_NE(nullptr, list.ImageAlphaBits(c));
    EXPECT_EQ(9, list.ImageAlphaBits(c)[1]); // bottom row first
    TPxBitmap *b1 = list.GetBitmap(c), *b2 = list.GetBitmap(c);
    EXPECT_EQ(b1, b2);
    EXPECT_EQ(9, b1->GetAlpha(1, 2));
    b1->SetByte(0, 0, 77);
    list.ReleaseBitmap(b1, true);
    EXPECT_TRUE(c->InUse); // still handed out once
    list.ReleaseBitmap(b2, false);
    EXPECT_FALSE(c->InUse);
    TPxBitmap *again = list.GetBitmap(c);
    EXPECT_EQ(77, again->GetByte(0, 0));
    // A new size moves the image to new space.
    const int64_t before = c->Offset;
    again->SetWidth(40);
    list.ReleaseBitmap(again, true);
    EXPECT_NE(before, c->Offset);
    EXPECT_EQ(40, list.ImageWidth(c));
}

TEST(PxVirtualImageList, SpaceIsReusedFirstFitAndTheFileGrowsInSteps) {
    TStorageScope storage(int64_t(1) << 40);
    TPxVirtualImageList list;
    EXPECT_EQ(262144, list.FileBuffer().FileSize());
    TPxBitmap big, small, larger;
    big.Allocate(100, 100, px24RGB); // 30,000 bytes
    small.Allocate(50, 50, px24RGB);
    larger.Allocate(101, 100, px24RGB);
    TPxImageRecord *first = list.AddBitmap(big);
    TPxImageRecord *second = list.AddBitmap(big);
    const int64_t freed = first->Offset;
    list.Delete(first);
    TPxImageRecord *reuse = list.AddBitmap(small);
    EXPECT_EQ(freed, reuse->Offset);
    TPxImageRecord *end = list.AddBitmap(larger);
    EXPECT_GT(end->Offset, second->Offset);
    // An allocation past the step raises the step and grows the file.
    TPxBitmap huge;
    huge.Allocate(400, 300, px24RGB); // 360,000 bytes
    TPxImageRecord *last = list.AddBitmap(huge);
    EXPECT_EQ(30400 + 360000, list.GrowStep()); // the previous end allocation (101 x 100: rows of 304) plus this one
    EXPECT_GE(list.FileBuffer().FileSize(), last->Offset + last->Size);
    // The last image gone: the file is cut back to the step and the next image starts at 0.
    for (TPxImageRecord *r : {second, reuse, end, last})
        list.Delete(r);
    EXPECT_EQ(0, list.Count());
    EXPECT_EQ(list.GrowStep(), list.FileBuffer().FileSize());
    EXPECT_EQ(0, list.AddBitmap(small)->Offset);
}
