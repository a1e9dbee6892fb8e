// The image buffer's storage: formats and rows at every location, the threshold rule, row views of
// file-held pictures, copies and moves, palettes, alpha channels and the size limits.
#include "image/core/bitmap/dib_bitmap.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/util/image_limits.h"
#include "platform/graphics/bitmap.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace testimg;

namespace {

constexpr TPxPixelFormat AllFormats[] = {px1g, px8p, px8g, px16g, px24RGB, px32f, pxCMYK, pxRGB48};

} // namespace

TEST(PxBitmapStorage, RowLengthsFollowTheThirtyTwoBitRule) {
    struct Case {
        int Width;
        TPxPixelFormat Format;
        int RowLength;
    } cases[] = {{1, px1g, 4},  {33, px1g, 8},  {3, px24RGB, 12}, {3, px8g, 4},
                 {3, px16g, 8}, {3, px32f, 12}, {3, pxCMYK, 12},  {3, pxRGB48, 20}};
    for (const Case &c : cases) {
        TPxBitmap b;
        b.Allocate(c.Width, 2, c.Format);
        EXPECT_EQ(b.RowLength(), c.RowLength) << PxFormatName(c.Format);
        EXPECT_EQ(b.BitCount(), PxFormatBits(c.Format));
    }
}

TEST(PxBitmapStorage, EveryFormatReadsBackFromMemoryFileAndTBitmap) {
    TStorageScope storage(-1);
    for (TPxPixelFormat f : AllFormats) {
        // In memory, then moved to a temporary file and back.
        TPxBitmap b;
        b.SetMemoryThreshold(int64_t(1) << 40);
        b.Allocate(37, 9, f);
        ASSERT_EQ(b.Location(), pxMemory) << PxFormatName(f);
        FillPattern(b, f);
        const auto expected = Rows(b);
        b.SetMemoryThreshold(0);
        b.SetLocation(pxFile);
        ASSERT_EQ(b.Location(), pxFile) << PxFormatName(f);
        EXPECT_TRUE(b.FileBuffer().IsAllocated());
        EXPECT_EQ(Rows(b), expected) << PxFormatName(f) << " in a file";
        b.SetMemoryThreshold(int64_t(1) << 40);
        b.SetLocation(pxMemory);
        EXPECT_EQ(Rows(b), expected) << PxFormatName(f) << " back in memory";

        // In a class-library bitmap: the formats it can hold keep their pixels, 16-bit grey is
        // held as 8-bit grey, the others are refused and stay where they were.
        if (f == px32f || f == pxCMYK || f == pxRGB48) {
            try {
                b.SetLocation(pxTBitmap);
                ADD_FAILURE() << PxFormatName(f) << " accepted by a TBitmap";
            } catch (const Exception &e) {
                EXPECT_EQ(e.Message(),
                          AnsiString(PxFormatName(f)) + " pixel format not allowed when Location=pxTBitmap");
            }
            EXPECT_EQ(b.Location(), pxMemory);
            EXPECT_EQ(Rows(b), expected) << "refused move kept the picture";
        } else if (f != px16g) {
            b.SetLocation(pxTBitmap);
            ASSERT_NE(b.AsTBitmap(), nullptr);
            EXPECT_EQ(Rows(b), expected) << PxFormatName(f) << " in a TBitmap";
            b.SetLocation(pxMemory);
            EXPECT_EQ(Rows(b), expected) << PxFormatName(f) << " back from the TBitmap";
        }
    }
}

TEST(PxBitmapStorage, SixteenBitGreyBecomesEightBitInATBitmap) {
    TPxBitmap b;
    b.SetLocation(pxTBitmap);
    b.Allocate(4, 4, px16g);
    EXPECT_EQ(b.BitCount(), 8);
    ASSERT_NE(b.AsTBitmap(), nullptr);
    EXPECT_EQ(b.AsTBitmap()->PixelFormat(), pf8bit);
    // Moving or assigning a 16-bit picture there keeps the high byte of each value.
    TPxBitmap g;
    g.Allocate(3, 1, px16g);
    const uint8_t values[6] = {0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80};
    std::memcpy(g.ScanLine(0), values, 6);
    TPxBitmap copy;
    copy.SetLocation(pxTBitmap);
    copy.Assign(&g);
    g.SetLocation(pxTBitmap);
    for (TPxBitmap *b8 : {&g, &copy}) {
        const auto *row = static_cast<const uint8_t *>(b8->ScanLine(0));
        EXPECT_EQ(row[0], 0x12);
        EXPECT_EQ(row[1], 0xFF);
        EXPECT_EQ(row[2], 0x80);
    }
}

TEST(PxBitmapStorage, ThresholdDecidesBetweenMemoryAndFile) {
    TStorageScope storage(-1);
    const int64_t size = 4 * 10; // 10 rows of 4 bytes (px8g, width 4)
    struct Case {
        TPxLocation Asked;
        int64_t Threshold;
        TPxLocation Result;
    } cases[] = {{pxFile, size, pxFile},       {pxFile, size + 1, pxMemory}, {pxMemory, size, pxMemory},
                 {pxMemory, size - 1, pxFile}, {pxFile, 0, pxFile},          {pxMemory, int64_t(1) << 40, pxMemory}};
    for (const Case &c : cases) {
        TPxBitmap b;
        b.SetMemoryThreshold(c.Threshold);
        b.SetLocation(c.Asked);
        b.Allocate(4, 10, px8g);
        EXPECT_EQ(b.Location(), c.Result) << "asked " << int(c.Asked) << " threshold " << c.Threshold;
    }
}

TEST(PxBitmapStorage, NewBitmapsTakeTheDefaultThreshold) {
    TStorageScope storage(0);
    TPxBitmap b;
    EXPECT_EQ(b.MemoryThreshold(), 0);
    b.Allocate(8, 8, px24RGB);
    EXPECT_EQ(b.Location(), pxFile);
}

TEST(PxBitmapStorage, MemoryRowsAreBottomUpAndAligned) {
    TPxBitmap b;
    b.SetLocation(pxMemory);
    b.Allocate(5, 3, px24RGB);
    auto *top = static_cast<uint8_t *>(b.ScanLine(0));
    auto *bottom = static_cast<uint8_t *>(b.ScanLine(2));
    EXPECT_EQ(top - bottom, 2 * b.RowLength());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bottom) % 32, 0u);
}

// Pixel memory of photo size is made present when it is allocated, so decoding into it takes no
// fault a page; every block goes back whole when the picture changes size or goes.
TEST(PxBitmapStorage, PhotoSizedPixelsArePresentAtOnceAndGoBackWhole) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    struct Range {
        uintptr_t Lo, Hi; // whole pages within the pixels
    };
    auto pixels = [&](TPxBitmap &b) {
        const auto lo = reinterpret_cast<uintptr_t>(b.ScanLine(b.Height() - 1));
        const uintptr_t hi = lo + size_t(b.RowLength()) * size_t(b.Height());
        return Range{(lo + page - 1) / page * page, hi / page * page};
    };
    auto present = [&](Range r) {
        std::vector<unsigned char> in((r.Hi - r.Lo) / page);
        if (mincore(reinterpret_cast<void *>(r.Lo), r.Hi - r.Lo, in.data()) != 0)
            return -1; // not mapped at all
        return int(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }));
    };
    std::vector<Range> gone;
    {
        TPxBitmap b;
        b.SetMemoryThreshold(int64_t(1) << 40);
        b.SetLocation(pxMemory);
        // Block, larger block, a smaller one that reuses it, one from the heap, and a block again.
        const int sizes[][2] = {{2000, 1500}, {2100, 1500}, {2000, 1500}, {40, 30}, {3000, 2000}};
        for (const auto &wh : sizes) {
            b.Allocate(wh[0], wh[1], px24RGB);
            const Range r = pixels(b);
            if (size_t(b.RowLength()) * size_t(b.Height()) >= size_t(4) << 20) {
                EXPECT_EQ(present(r), int((r.Hi - r.Lo) / page)) << wh[0] << "x" << wh[1] << " before any write";
                gone.push_back(r);
            }
            auto *first = static_cast<uint8_t *>(b.ScanLine(0)), *last = static_cast<uint8_t *>(b.ScanLine(wh[1] - 1));
            first[0] = 0x5A, last[size_t(wh[0]) * 3 - 1] = 0xA5;
            EXPECT_EQ(first[0], 0x5A);
            EXPECT_EQ(last[size_t(wh[0]) * 3 - 1], 0xA5);
        }
        EXPECT_EQ(gone.size(), 4u);
    }
    // The reused block was freed once, at its own size; the others as they were replaced.
    for (const Range &r : gone)
        EXPECT_EQ(present(r), -1) << "a block is still mapped after its picture went";
}

// A photo-sized block is warmed on a thread of its own while the picture is made: what is written
// meanwhile stays, and the block can go to another bitmap and be freed at once.
TEST(PxBitmapStorage, AFreshBlockCanBeWrittenMovedAndFreedWhileItIsWarmed) {
    for (int round = 0; round < 4; ++round) {
        TPxBitmap a, b;
        a.SetMemoryThreshold(int64_t(1) << 40);
        a.SetLocation(pxMemory);
        a.Allocate(4000, 3000, px24RGB);
        for (int y = 0; y < 3000; y += 7)
            static_cast<uint8_t *>(a.ScanLine(y))[size_t(y % 4000) * 3] = uint8_t(y | 1);
        a.MoveContentTo(b);
        size_t lost = 0;
        for (int y = 0; y < 3000; y += 7)
            lost += static_cast<uint8_t *>(b.ScanLine(y))[size_t(y % 4000) * 3] != uint8_t(y | 1);
        EXPECT_EQ(lost, 0u) << "round " << round;
        b.ReleaseImage(true);
        // And a block that becomes the spare of a smaller picture, freed when that one is made.
        a.Allocate(4000, 3000, px24RGB);
        a.Allocate(10, 10, px24RGB);
    }
}

TEST(PxBitmapStorage, FileRowViewsFollowRowAccess) {
    TStorageScope storage(0);
    TPxBitmap b;
    b.Allocate(4, 3, px8g);
    ASSERT_EQ(b.Location(), pxFile);
    b.Fill(10);
    // Read-only access: changes through the view are lost when the next row is asked for.
    b.RowAccess = pxaRead;
    static_cast<uint8_t *>(b.ScanLine(1))[0] = 99;
    b.ScanLine(2);
    b.RowAccess = pxaReadWrite;
    EXPECT_EQ(b.GetByte(0, 1), 10);
    // Write access: they reach the file, and row 0 lies at offset 0.
    static_cast<uint8_t *>(b.ScanLine(0))[1] = 77;
    b.ScanLine(2);
    b.UnmapAllRows();
    int fd = ::open(b.FileBuffer().FileName().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    uint8_t first[4] = {};
    EXPECT_EQ(::pread(fd, first, 4, 0), 4);
    ::close(fd);
    EXPECT_EQ(first[1], 77);
    EXPECT_EQ(first[0], 10);
}

TEST(PxBitmapStorage, FileRowsReuseOneBlock) {
    TStorageScope storage(0);
    TPxBitmap b;
    b.Allocate(100, 50, px24RGB);
    ASSERT_EQ(b.Location(), pxFile);
    void *first = b.ScanLine(0);
    for (int y = 1; y < 50; ++y)
        EXPECT_EQ(b.ScanLine(y), first) << "row " << y << " took a new block";
}

TEST(PxBitmapStorage, TemporaryFilesArePrivateCloseOnExecAndRemoved) {
    TStorageScope storage(0);
    std::string name;
    {
        TPxBitmap b;
        b.Allocate(16, 16, px24RGB);
        name = b.FileBuffer().FileName();
        ASSERT_EQ(name.rfind(storage.Folder + "/pximage", 0), 0u) << name;
        struct stat st {};
        ASSERT_EQ(::stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 16 * 48);
        // The descriptor the buffer holds is marked close-on-exec.
        bool found = false;
        for (const auto &e : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            if (std::filesystem::read_symlink(e.path(), ec) == name) {
                const int fd = std::stoi(e.path().filename().string());
                EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
                found = true;
            }
        }
        EXPECT_TRUE(found);
        b.Allocate(2, 2, px8g); // smaller pictures too stay in files here: a new file, the old one gone
        EXPECT_FALSE(std::filesystem::exists(name));
        name = b.FileBuffer().FileName();
        EXPECT_TRUE(std::filesystem::exists(name));
    }
    EXPECT_FALSE(std::filesystem::exists(name));
    EXPECT_EQ(storage.FileCount(), 0);
}

// A program whose display went away ends without giving its pictures back: their files are deleted
// first, and the pictures go on working on the open files until the end.
TEST(PxBitmapStorage, TemporaryFilesOfOpenPicturesCanBeRemovedAtOnce) {
    TStorageScope storage(0);
    TPxBitmap a, b;
    a.Allocate(16, 16, px24RGB);
    b.Allocate(8, 8, px8g);
    ASSERT_EQ(storage.FileCount(), 2);
    a.SetByte(9, 5, 20);
    TPxFileBuffer named;
    const std::string own = storage.Folder + "/mine.raw";
    ASSERT_TRUE(named.AllocateFile(own, 64));

    RemoveImageTempFiles();
    EXPECT_EQ(storage.FileCount(), 1) << "the pictures' files stay";
    EXPECT_TRUE(std::filesystem::exists(own)) << "a file named by its owner is not a temporary one";
    a.SetByte(12, 6, 60);
    a.UnmapAllRows();
    EXPECT_EQ(a.GetByte(9, 5), 20);
    EXPECT_EQ(a.GetByte(12, 6), 60);
    // A picture made afterwards has a file again, and it goes as the others do.
    TPxBitmap c;
    c.Allocate(4, 4, px8g);
    EXPECT_EQ(storage.FileCount(), 2);
    RemoveImageTempFiles();
    EXPECT_EQ(storage.FileCount(), 1);
}

TEST(PxBitmapStorage, UnusableTempFolderFallsBackToMemory) {
    TStorageScope storage(0);
    ImageTempFolder = "/proc/no-such-folder";
    TPxBitmap b;
    b.Allocate(8, 8, px8g);
    EXPECT_EQ(b.Location(), pxMemory);
    b.Fill(3);
    EXPECT_EQ(b.GetByte(7, 7), 3);
}

TEST(PxBitmapStorage, LimitsRefuseBeforeAllocating) {
    struct Case {
        int Width, Height;
        TPxPixelFormat Format;
        const char *Text;
    } cases[] = {{100000, 100000, px24RGB, "exceeds the largest side"},
                 {-1, 10, px8g, "negative dimension"},
                 {10, -5, px24RGB, "negative dimension"},
                 {65535, 65535, px8g, "pixels"}};
    for (const Case &c : cases) {
        TPxBitmap b;
        b.SetLocation(pxMemory);
        b.Allocate(3, 3, px8g);
        b.Fill(9);
        try {
            b.Allocate(c.Width, c.Height, c.Format);
            ADD_FAILURE() << c.Width << " x " << c.Height << " accepted";
        } catch (const EPxImageLimit &e) {
            EXPECT_NE(e.Message().find(c.Text), AnsiString::npos) << e.Message();
        }
        // The old picture is untouched: nothing was released or allocated.
        EXPECT_EQ(b.Width(), 3);
        EXPECT_EQ(b.GetByte(2, 2), 9);
    }
    // The other buffers check the same way.
    TPxWorkBitmap work;
    EXPECT_THROW(work.Allocate(100000, 100000, 24), EPxImageLimit);
    EXPECT_EQ(work.Bits(), nullptr);
    TPxDibbitmap dib;
    EXPECT_THROW(dib.CreateSection(-4, 4, 24), EPxImageLimit);
    EXPECT_THROW(pximage::CheckImageSize(70000, 1, 64), EPxImageLimit);
}

TEST(PxBitmapStorage, ZeroSideGivesAnEmptyBitmap) {
    TPxBitmap b;
    b.Allocate(0, 10, px24RGB);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 10);
}

TEST(PxBitmapStorage, AssignCopiesAlphaAndAssignImageKeepsIt) {
    TStorageScope storage(-1);
    for (int64_t threshold : {int64_t(1) << 40, int64_t(0)}) {
        TPxBitmap src;
        src.SetMemoryThreshold(threshold);
        src.Allocate(6, 4, px8p);
        FillPattern(src, 3);
        src.SetPaletteColor(5, 0x123456);
        src.SetAlpha(1, 1, 40);
        TPxBitmap dst;
        dst.SetMemoryThreshold(threshold);
        dst.Assign(&src);
        EXPECT_EQ(Rows(dst), Rows(src));
        TRGB c;
        dst.GetPaletteColor(5, c);
        EXPECT_EQ(c, MakeRGB(0x12, 0x34, 0x56));
        ASSERT_TRUE(dst.HasAlphaChannel());
        EXPECT_EQ(dst.GetAlpha(1, 1), 40);
        EXPECT_EQ(dst.GetAlpha(0, 0), 255);

        TPxBitmap plain;
        plain.Allocate(2, 2, px8g);
        dst.AssignImage(plain);
        EXPECT_TRUE(dst.HasAlphaChannel()) << "AssignImage keeps the alpha channel";
        dst.Assign(&plain);
        EXPECT_FALSE(dst.HasAlphaChannel()) << "Assign from a bitmap without alpha removes it";
    }
}

TEST(PxBitmapStorage, FileToFileAssignCopiesTheFile) {
    TStorageScope storage(0);
    TPxBitmap a, b;
    a.Allocate(30, 20, px24RGB);
    FillPattern(a, 1);
    b.Allocate(5, 5, px8g);
    b.Assign(&a);
    EXPECT_EQ(b.Location(), pxFile);
    EXPECT_EQ(Rows(b), Rows(a));
    EXPECT_NE(b.FileBuffer().FileName(), a.FileBuffer().FileName());
}

TEST(PxBitmapStorage, MoveContentToHandsEverythingOver) {
    TPxBitmap a, b;
    a.Allocate(7, 3, px8p);
    FillPattern(a);
    a.SetPaletteColor(0, 0xFF0000);
    a.SetAlpha(0, 0, 1);
    const auto rows = Rows(a);
    a.MoveContentTo(b);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_FALSE(a.HasAlphaChannel());
    EXPECT_EQ(a.PaletteCount(), 0);
    EXPECT_EQ(b.PixelFormat(), px8p);
    EXPECT_EQ(Rows(b), rows);
    EXPECT_EQ(b.GetAlpha(0, 0), 1);
    TRGB c;
    b.GetPaletteColor(0, c);
    EXPECT_EQ(c.r, 255);
}

TEST(PxBitmapStorage, AlphaChannelStartsOpaque) {
    TPxBitmap b;
    b.Allocate(3, 2, px24RGB);
    EXPECT_FALSE(b.HasAlphaChannel());
    TPxBitmap *a = b.AlphaChannel();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsAlphaChannel());
    EXPECT_TRUE(a->Opaque());
    EXPECT_EQ(a->Width(), 3);
    EXPECT_EQ(a->PixelFormat(), px8g);
    EXPECT_EQ(a->GetByte(2, 1), 255);
    EXPECT_EQ(a->AlphaChannel(), nullptr) << "an alpha channel has none of its own";
    b.Allocate(3, 2, px24RGB);
    EXPECT_FALSE(b.HasAlphaChannel()) << "Allocate frees the alpha channel";
}

TEST(PxBitmapStorage, PaletteIndexesOutsideDoNothing) {
    TPxBitmap b;
    b.Allocate(2, 2, px8p);
    TRGB c = MakeRGB(1, 2, 3);
    b.GetPaletteColor(300, c);
    EXPECT_EQ(c, MakeRGB(1, 2, 3));
    b.SetPaletteColor(-1, 0xFFFFFF);
    b.SetPaletteColor(256, 0xFFFFFF);
    b.SetPaletteColor(1, 0x0000FF);
    b.GetPaletteColor(1, c);
    EXPECT_EQ(c, MakeRGB(0, 0, 255));
}

TEST(PxBitmapStorage, TBitmapPaletteFollowsAndSizeChangesAreSeen) {
    TPxBitmap b;
    b.SetLocation(pxTBitmap);
    b.Allocate(4, 4, px8p);
    b.SetPaletteColor(2, 0x00FF00);
    TBitmap *tb = b.AsTBitmap();
    EXPECT_EQ(tb->Palette()[2].Green, 255);
    // Somebody resizes the TBitmap behind the buffer's back: the accessors report it.
    tb->SetSize(9, 5);
    EXPECT_EQ(b.Width(), 9);
    EXPECT_EQ(b.Height(), 5);
    // A TBitmap of a depth the buffer has no format for is brought to 24 bits.
    TBitmap wide(3, 3, pf32bit);
    TPxBitmap w;
    w.WrapTBitmap(&wide, true);
    EXPECT_EQ(w.PixelFormat(), px24RGB);
    EXPECT_EQ(wide.PixelFormat(), pf24bit);
    EXPECT_TRUE(w.TBitmapNotOwned());
}

TEST(PxBitmapStorage, WrapMemoryUsesTheCallersRows) {
    alignas(32) uint8_t block[2 * 8] = {};
    {
        TPxBitmap b;
        b.WrapMemory(block, 2, 2, px24RGB, true);
        EXPECT_EQ(b.RowLength(), 8);
        static_cast<uint8_t *>(b.ScanLine(0))[0] = 42; // the top row is the last in the block
        EXPECT_TRUE(b.MemoryNotOwned());
    }
    EXPECT_EQ(block[8], 42);
}
