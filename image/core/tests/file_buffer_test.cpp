// Temporary-file views, file copies, the read-only memory stream, short writes and fitting a size.
#include "image/core/bitmap/file_buffer.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace testimg;

TEST(PxFileBuffer, ViewsReadAndWriteBackByAccess) {
    TStorageScope storage(-1);
    TPxFileBuffer f;
    EXPECT_FALSE(f.Close()) << "no file: nothing deleted";
    ASSERT_TRUE(f.AllocateFile("", 64));
    uint8_t *w = f.MapView(pxaWrite, 8, 16);
    std::memset(w, 0xAB, 8);
    f.UnmapView(w);
    uint8_t *r = f.MapView(pxaRead, 8, 16);
    EXPECT_EQ(r[7], 0xAB);
    r[0] = 0; // a read-only view is not written back
    f.UnmapView(r);
    r = f.MapView(pxaRead, 4, 16);
    EXPECT_EQ(r[0], 0xAB);
    EXPECT_EQ(f.IndexOfView(r), 0);
    EXPECT_EQ(f.IndexOfView(w + 1000), -1);
    EXPECT_THROW(f.UnmapView(w + 1000), EListError);
    f.UnmapAll();
    EXPECT_EQ(f.ViewCount(), 0);
    const std::string name = f.FileName();
    EXPECT_TRUE(f.Close());
    EXPECT_FALSE(std::filesystem::exists(name));
    EXPECT_EQ(storage.FileCount(), 0);
}

TEST(PxFileBuffer, CopyToWholeFileOrRange) {
    TStorageScope storage(-1);
    TPxFileBuffer a, b;
    ASSERT_TRUE(a.AllocateFile("", 3 * 1048576 + 5));
    ASSERT_TRUE(b.AllocateFile("", 10));
    uint8_t *v = a.MapView(pxaWrite, 3 * 1048576 + 5, 0);
    for (int i = 0; i < 3 * 1048576 + 5; ++i)
        v[i] = uint8_t(i * 7);
    a.UnmapView(v);
    a.CopyTo(b, a.FileSize(), 0);
    EXPECT_EQ(b.FileSize(), a.FileSize());
    uint8_t *c = b.MapView(pxaRead, 16, 3 * 1048576 - 11);
    EXPECT_EQ(c[15], uint8_t((3 * 1048576 + 4) * 7));
    b.UnmapView(c);

    TPxFileBuffer d;
    ASSERT_TRUE(d.AllocateFile("", 32));
    uint8_t *dv = d.MapView(pxaWrite, 32, 0);
    std::memset(dv, 1, 32);
    d.UnmapView(dv);
    a.CopyTo(d, 4, 8); // a range: the other bytes stay
    dv = d.MapView(pxaRead, 32, 0);
    EXPECT_EQ(dv[7], 1);
    EXPECT_EQ(dv[8], uint8_t(8 * 7));
    EXPECT_EQ(dv[12], 1);
    EXPECT_EQ(d.FileSize(), 32);
    d.UnmapView(dv);
}

TEST(PxFileBuffer, RefusesSizesFromNowhere) {
    TStorageScope storage(-1);
    TPxFileBuffer f;
    EXPECT_FALSE(f.AllocateFile("", -1));
    EXPECT_FALSE(f.AllocateFile("", int64_t(1) << 40));
    ASSERT_TRUE(f.AllocateFile("", 8));
    EXPECT_THROW(f.MapView(pxaRead, -4, 0), Exception);
}

TEST(PxMemStream, ReadsTheCallersBlockInPlace) {
    const char data[] = "0123456789";
    TPxMemStream s(data, 10);
    char buf[4] = {};
    EXPECT_EQ(s.Read(buf, 4), 4);
    EXPECT_EQ(std::memcmp(buf, "0123", 4), 0);
    EXPECT_EQ(s.Write("xxxxxxxxxx", 10), 0);
    s.SetSize(2);
    EXPECT_EQ(s.Size(), 10);
    EXPECT_EQ(s.Seek(-1, soEnd), 9);
    EXPECT_EQ(s.Read(buf, 4), 1);
    EXPECT_EQ(std::string(data), "0123456789");
}

namespace {
// Accepts at most Limit bytes per write.
class TShortStream : public TStream {
  public:
    explicit TShortStream(int64_t Limit) : FLimit(Limit) {}
    int64_t Read(void *, int64_t) override { return 0; }
    int64_t Write(const void *, int64_t Count) override { return std::min(Count, FLimit); }
    int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
    int64_t FLimit;
};
} // namespace

TEST(PxSafeStreamWrite, ShortWriteSetsTheFlagForGood) {
    TShortStream s(4);
    bool error = false;
    SafeStreamWrite(&s, error, "ab", 2);
    EXPECT_FALSE(error);
    SafeStreamWrite(&s, error, "abcdefgh", 8);
    EXPECT_TRUE(error);
    SafeStreamWrite(&s, error, "ab", 2);
    EXPECT_TRUE(error);
}

TEST(PxFitSize, ScalesIntoTheBox) {
    int w = -1, h = -1;
    FitSizeInBox(400, 100, 100, 100, w, h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 25);
    FitSizeInBox(1000, 1, 10, 10, w, h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 1);
    w = h = -1;
    FitSizeInBox(0, 5, 10, 10, w, h);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(CenteredDialogPosition(300, 200, 1024, 768), (TPoint{362, 189}));
    EXPECT_GT(AvailablePhysicalMemory(), 0);
}
