// The stream format and the extension blocks: signatures, colour tables, the block loop and its
// warnings, failed loads, version choice, and the four extension kinds written back byte for byte.
#include "gif_fixture.h"

#include "platform/testing/damaged_copies.h"

namespace {

// A 1 x 1 GIF89a whose only pixel is colour 1 (white).
TBytes OnePixel() {
    return {'G',  'I', 'F',  '8',  '9', 'a', 1, 0, 1, 0, // logical screen 1 x 1
            0x80, 0,   0,                                // global table of 2 colours, background 0, aspect 0
            0,    0,   0,    255,  255, 255,             // black, white
            0x2C, 0,   0,    0,    0,   1,   0, 1, 0, 0, // image at (0, 0), 1 x 1, no local table
            2,    2,   0x4C, 0x01, 0,                    // minimum code size 2; codes clear, 1, end; terminator
            0x3B};
}

TBytes Cat(TBytes A, const TBytes &B) {
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// The bytes from the first image separator to the trailer (one frame's image block).
TBytes ImageBlock() {
    const TBytes b = OnePixel();
    return TBytes(b.begin() + 19, b.end() - 1);
}

TEST(GifSignature, OnlyFourLeadingBytesAreSkipped) {
    for (int lead : {0, 1, 3, 4, 5}) {
        TWarnedPicture pic;
        const TBytes bytes = Cat(TBytes(size_t(lead), 'x'), OnePixel());
        if (lead == 0 || lead == 4) {
            EXPECT_NO_THROW(LoadBytes(pic, bytes)) << lead;
            EXPECT_EQ(pic.Images().Count(), 1) << lead;
        } else {
            EXPECT_THROW(LoadBytes(pic, bytes), GIFException) << lead;
        }
    }
    TBytes lower = OnePixel();
    std::copy_n("gif12z", 6, lower.begin()); // any case, any version text
    TGIFPicture pic;
    EXPECT_NO_THROW(LoadBytes(pic, lower));
    EXPECT_EQ(pic.Images()[0]->PixelAt(0, 0), 1);
}

TEST(GifBlocks, UnknownBlockEndsTheFramesWithTwoWarningsInOrder) {
    TBytes bytes = OnePixel();
    bytes.pop_back(); // trailer
    bytes = Cat(Cat(bytes, ImageBlock()), {0x99, 0x3B});
    TWarnedPicture pic;
    LoadBytes(pic, bytes);
    EXPECT_EQ(pic.Images().Count(), 2);
    EXPECT_EQ(pic.Warnings, (std::vector<std::string>{"Unknown GIF block type", "Invalid Image trailer"}));
}

TEST(GifBlocks, ZeroPaddingIsSkippedAndAMissingTrailerIsNoFault) {
    TBytes bytes = OnePixel();
    bytes.pop_back();
    bytes = Cat(Cat(bytes, {0, 0, 0}), ImageBlock()); // padding, a second frame, no trailer
    TWarnedPicture pic;
    LoadBytes(pic, bytes);
    EXPECT_EQ(pic.Images().Count(), 2);
    EXPECT_TRUE(pic.Warnings.empty());
}

TEST(GifBlocks, FailedLoadRestoresThePositionAndRaises) {
    const TBytes whole = OnePixel();
    const TBytes cut(whole.begin(), whole.begin() + 16); // inside the global table
    TMemoryStream s;
    s.WriteBuffer("pre", 3);
    s.WriteBuffer(cut.data(), int64_t(cut.size()));
    s.SetPosition(3);
    TGIFPicture pic;
    try {
        pic.LoadFromStream(&s);
        FAIL() << "no exception";
    } catch (const GIFException &E) {
        EXPECT_EQ(E.Message(), "Premature end of data");
    }
    EXPECT_EQ(s.Position(), 3);
    EXPECT_EQ(pic.Width(), 1); // what was read stays
}

TEST(GifBlocks, EveryCutAndFlippedCopyLoadsOrRaisesOurError) {
    TGIFPicture source;
    SetGlobalColors(source, 16);
    AddPixels(source, 0, 0, 8, 8, RandomPixels(64, 16, 1), 5, 2);
    AddPixels(source, 2, 2, 4, 4, RandomPixels(16, 16, 2), 7, 3, 3);
    source.Images()[1]->SetInterlaced(true);
    const TBytes good = SaveBytes(source);
    testsupport::ReplayDamagedCopies({reinterpret_cast<const char *>(good.data()), good.size()},
                                     [](const std::string &Bytes) {
                                         TGIFPicture pic;
                                         LoadBytes(pic, TBytes(Bytes.begin(), Bytes.end()));
                                         for (int i = 0; i < pic.Images().Count(); ++i)
                                             pic.Images()[i]->GetFrameBitmap();
                                     });
}

TEST(GifColorTable, WritesAPowerOfTwoOfEntries) {
    struct {
        int Colors;
        size_t Bytes;
    } cases[] = {{0, 0}, {1, 6}, {2, 6}, {3, 12}, {5, 24}, {200, 768}};
    for (const auto &c : cases) {
        TGIFPicture pic;
        SetGlobalColors(pic, c.Colors);
        TMemoryStream s;
        pic.GlobalColorMap().WriteTable(&s);
        EXPECT_EQ(size_t(s.Size()), c.Bytes) << c.Colors;
    }
}

TEST(GifColorTable, FindColorGivesTheLastMatchUnlessSorted) {
    TGIFPicture pic;
    TGIFColorMap &m = pic.GlobalColorMap();
    m.AppendColor(clRed);
    m.AppendColor(clBlue);
    m.AppendColor(clRed);
    EXPECT_EQ(m.FindColor(clRed), 2);
    AddPixels(pic, 0, 0, 3, 1, {0, 1, 2}); // each used once: sorting keeps the order
    m.SortAndCompact();
    ASSERT_TRUE(m.Sorted());
    EXPECT_EQ(m.FindColor(clRed), 0);
    EXPECT_THROW(m.DeleteColor(3), GIFException);
    for (int i = m.Count(); i < 256; ++i)
        m.AppendColor(clWhite);
    EXPECT_THROW(m.AppendColor(clWhite), GIFException); // "Color table overflow"
}

TEST(GifHeader, SizeBitsFromTheGlobalTableResolutionFromTheLargest) {
    TGIFPicture pic;
    SetGlobalColors(pic, 16);
    TGIFSubImage *f = AddPixels(pic, 0, 0, 2, 1, {0, 1});
    for (int i = 0; i < 256; ++i)
        f->ColorMap().AppendColor(TColor(i));
    const TBytes b = SaveBytes(pic);
    EXPECT_EQ(b[10], 0x80 | 0x70 | 3); // table present, resolution 7, 16 entries
    EXPECT_EQ(std::string(b.begin(), b.begin() + 6), "GIF87a");
}

TEST(GifHeader, VersionFollowsTheContentAndAnEmptyImageCannotBeSaved) {
    TGIFPicture pic;
    EXPECT_THROW(SaveBytes(pic), GIFException);
    SetGlobalColors(pic, 2);
    AddPixels(pic, 0, 0, 1, 1, {1});
    EXPECT_EQ(SaveBytes(pic)[4], '7');
    AddPixels(pic, 0, 0, 1, 1, {0}, 10);
    EXPECT_EQ(SaveBytes(pic)[4], '9');
}

TEST(GifFrame, BoundsGrowTheScreenAndANewSizeReallocates) {
    TWarnedPicture pic;
    SetGlobalColors(pic, 2);
    TGIFSubImage *f = AddPixels(pic, 0, 0, 4, 4, TBytes(16, 1));
    EXPECT_EQ(pic.Width(), 4);
    f->SetFrameBounds(2, 0, 4, 4);
    EXPECT_EQ(pic.Width(), 6);
    EXPECT_EQ(pic.Warnings, (std::vector<std::string>{"Image width too small for contained frames",
                                                      "Image exceeds Logical Screen size"}));
    f->SetFrameBounds(2, 0, 3, 4);
    EXPECT_EQ(f->PixelAt(0, 0), 0); // new zeroed pixels
    EXPECT_THROW(f->PixelAt(3, 0), GIFException);
    EXPECT_THROW(pic.SetWidth(4), GIFException);
    EXPECT_EQ(pic.Width(), 6);
}

// --- extensions -----------------------------------------------------------------------------------

// Saves the picture and gives the bytes of frame 0's extensions (between the header and the image).
TBytes ExtensionBytes(TGIFPicture &Pic) {
    TMemoryStream s;
    Pic.Images()[0]->Extensions().SaveItems(&s);
    const auto *p = static_cast<const uint8_t *>(s.Memory());
    return TBytes(p, p + s.Size());
}

TEST(GifExtensions, LoopBlockWritesItsIdentifierAndCount) {
    TGIFPicture pic;
    SetGlobalColors(pic, 2);
    TGIFSubImage *f = AddPixels(pic, 0, 0, 1, 1, {0});
    f->Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(f));
    const TBytes want = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
    EXPECT_EQ(ExtensionBytes(pic), want);

    // "ANIMEXTS1.0" reads as a loop block and keeps its identifier.
    TBytes file = OnePixel();
    TBytes anim = want;
    std::copy_n("ANIMEXTS1.0", 11, anim.begin() + 3);
    anim[16] = 7; // 7 loops
    file.insert(file.begin() + 19, anim.begin(), anim.end());
    TGIFPicture read;
    LoadBytes(read, file);
    auto *loop = dynamic_cast<TGIFAppExtNSLoop *>(read.Images()[0]->Extensions()[0]);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->Loops, 7);
    EXPECT_EQ(ExtensionBytes(read), anim);
}

TEST(GifExtensions, ShortApplicationIdIsKeptAndWrittenAsEleven) {
    TBytes file = OnePixel();
    const TBytes ext = {0x21, 0xFF, 10, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '1', '2', 2, 9, 9, 0};
    file.insert(file.begin() + 19, ext.begin(), ext.end());
    TGIFPicture pic;
    LoadBytes(pic, file);
    auto *app = dynamic_cast<TGIFUnknownAppExtension *>(pic.Images()[0]->Extensions()[0]);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(ExtensionBytes(pic),
              (TBytes{0x21, 0xFF, 11, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '1', '2', 0, 2, 9, 9, 0}));
}

TEST(GifExtensions, LongCommentLinesAreSplitIntoSubBlocks) {
    TGIFPicture pic;
    SetGlobalColors(pic, 2);
    TGIFSubImage *f = AddPixels(pic, 0, 0, 1, 1, {0});
    auto comment = std::make_unique<TGIFCommentExtension>(f);
    comment->Comment = {std::string(300, 'a'), "", std::string(10, 'b')};
    f->Extensions().Add(std::move(comment));
    const TBytes b = ExtensionBytes(pic);
    ASSERT_EQ(b.size(), 2 + 1 + 255 + 1 + 45 + 1 + 10 + 1u);
    EXPECT_EQ(b[2], 255);
    EXPECT_EQ(b[2 + 256], 45);
    EXPECT_EQ(b[2 + 256 + 46], 10);
    TGIFPicture read;
    LoadBytes(read, SaveBytes(pic));
    auto *c = dynamic_cast<TGIFCommentExtension *>(read.Images()[0]->Extensions()[0]);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Comment, (std::vector<AnsiString>{std::string(255, 'a'), std::string(45, 'a'), std::string(10, 'b')}));
}

TEST(GifExtensions, TwoGraphicControlsStayAndTheFirstRules) {
    TBytes file = OnePixel();
    const TBytes gces = {0x21, 0xF9, 4, 0x08, 5, 0, 0, 0,  // disposal 2, delay 5
                         0x21, 0xF9, 4, 0x0C, 9, 0, 0, 0}; // disposal 3, delay 9
    file.insert(file.begin() + 19, gces.begin(), gces.end());
    TGIFPicture pic;
    LoadBytes(pic, file);
    TGIFSubImage *f = pic.Images()[0];
    EXPECT_EQ(f->Extensions().Count(), 2);
    EXPECT_EQ(f->Delay(), 5);
    EXPECT_EQ(f->GraphicControlExtension()->Disposal(), 2);
    EXPECT_EQ(SaveBytes(pic), file);
}

// Writers that give the graphic control block another size than 4: the fields it holds are read,
// the frame after it stays whole and keeps them.
TEST(GifExtensions, GraphicControlOfAnotherSizeKeepsItsFrame) {
    struct {
        TBytes Block;
        int Delay, Disposal, Transparent;
    } cases[] = {
        {{0x21, 0xF9, 3, 0x09, 7, 0, 0}, 7, 2, 0},                // no transparent index byte
        {{0x21, 0xF9, 5, 0x09, 7, 0, 1, 0xAA, 0}, 7, 2, 1},       // one byte more
        {{0x21, 0xF9, 6, 0x09, 7, 0, 1, 0xAA, 0xBB, 0}, 7, 2, 1}, // two bytes more
        {{0x21, 0xF9, 2, 0x09, 7, 1, 0xCC, 0}, 7, 2, 0},          // a sub-block follows
    };
    for (const auto &c : cases) {
        TBytes file = OnePixel();
        file.insert(file.begin() + 19, c.Block.begin(), c.Block.end());
        TGIFPicture pic;
        LoadBytes(pic, file);
        ASSERT_EQ(pic.Images().Count(), 1) << int(c.Block[2]);
        TGIFSubImage *f = pic.Images()[0];
        ASSERT_NE(f->GraphicControlExtension(), nullptr) << int(c.Block[2]);
        ASSERT_EQ(f->Width(), 1) << int(c.Block[2]);
        EXPECT_EQ(f->Delay(), c.Delay) << int(c.Block[2]);
        EXPECT_EQ(f->GraphicControlExtension()->Disposal(), c.Disposal) << int(c.Block[2]);
        EXPECT_EQ(f->GraphicControlExtension()->TransparentColorIndex(), c.Transparent) << int(c.Block[2]);
        EXPECT_EQ(f->PixelAt(0, 0), 1) << int(c.Block[2]);
    }
}

TEST(GifExtensions, UnknownLabelIsKeptWithAWarning) {
    TBytes file = OnePixel();
    const TBytes ext = {0x21, 0x2A, 5, 'H', 'e', 'l', 'l', 'o', 0};
    file.insert(file.begin() + 19, ext.begin(), ext.end());
    TWarnedPicture pic;
    LoadBytes(pic, file);
    EXPECT_EQ(pic.Warnings, (std::vector<std::string>{"Unknown extension type"}));
    EXPECT_EQ(pic.Images()[0]->PixelAt(0, 0), 1);
    EXPECT_EQ(SaveBytes(pic), file);
}

TEST(GifExtensions, BadLoopAndApplicationBlocksRaise) {
    struct {
        TBytes Ext;
        const char *Error;
    } cases[] = {
        {{0x21, 0xFF, 9, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', '1', 0},
         "Unsupported Application Extension block size"},
        {{0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 2, 1, 0, 0}, "Invalid GIF data"},
    };
    for (const auto &c : cases) {
        TBytes file = OnePixel();
        file.insert(file.begin() + 19, c.Ext.begin(), c.Ext.end());
        TGIFPicture pic;
        try {
            LoadBytes(pic, file);
            ADD_FAILURE() << c.Error;
        } catch (const GIFException &E) {
            EXPECT_EQ(E.Message(), c.Error);
        }
    }
}

} // namespace

namespace {

TEST(GifCommon, RowAndBitFormulas) {
    EXPECT_EQ(RowBytes(3, 8, 32), 4);
    EXPECT_EQ(RowBytes(1, 24, 32), 4);
    EXPECT_EQ(RowBytes(5, 24, 32), 16);
    const int bits[] = {0, 1, 1, 2, 2, 3};
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(BitsForColors(n), bits[n]) << n;
    EXPECT_EQ(BitsForColors(129), 8);
}

TEST(GifCommon, WriterRowsRunBottomUpAndItsTableIsPadded) {
    TBitmap b;
    TGIFPalette palette(16, TPaletteEntry{10, 20, 30, 0});
    {
        TDIBWriter w(&b, pf8bit, 10, 2, palette);
        uint8_t *row1 = w.Scanline(1);
        uint8_t *row0 = w.Scanline(0);
        EXPECT_EQ(row0 - row1, 12); // row 1 first in memory, rows padded to 12 bytes
        EXPECT_EQ(w.RowOffset(1), 0u);
        ASSERT_EQ(w.Header().size(), 40u + 1024u);
        EXPECT_EQ(w.Header()[40 + 15 * 4], 30);    // blue first
        EXPECT_EQ(w.Header()[40 + 16 * 4 + 2], 0); // quads past the palette are zero
        EXPECT_EQ(w.Header()[36], 16);             // important colours
        row0[0] = 5;
        EXPECT_THROW(w.Scanline(2), EInvalidGraphicOperation);
    }
    EXPECT_EQ(b.Width(), 10);
    EXPECT_EQ(static_cast<uint8_t *>(b.ScanLine(0))[0], 5);
    EXPECT_THROW(TDIBWriter(&b, pf4bit, 1, 1, palette), GIFException);
    EXPECT_THROW(TDIBWriter(&b, pf8bit, 0, 1, palette), GIFException);
}

} // namespace
