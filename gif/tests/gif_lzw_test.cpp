// LZW decoding of hand-built code streams (corrupt ones included) and both encoders, checked by our
// decoder and by giflib's tools as independent readers.
#include "gif/gif_lzw.h"
#include "gif_fixture.h"

namespace {

struct TDecodeCase {
    const char *Name;
    TBytes Data;   // from the minimum code size byte on
    TBytes Pixels; // 2 x 2 unless given, fill value 9
    const char *Warning;
    int64_t EndPosition;
    int Width = 2, Height = 2;
    bool Interlaced = false;
};

TEST(GifLzwDecode, HandBuiltStreams) {
    const TDecodeCase cases[] = {
        // codes clear (100), end (101): nothing decoded, the stream left after the terminator
        {"clear then end", {2, 1, 0x2C, 0, 0xEE}, {9, 9, 9, 9}, nullptr, 4},
        // first code 7 while the next free code is 6
        {"code above free at the start", {2, 1, 0xFF, 0, 0xEE}, {9, 9, 9, 9}, "Invalid LZW code", 4},
        // clear, 1, then 7 (above free 6): one pixel, then the frame stops
        {"code above free later", {2, 2, 0xCC, 0x01, 0, 0xEE}, {1, 9, 9, 9}, "Invalid LZW code", 5},
        {"minimum code size 0", {0, 1, 0, 0, 0xEE}, {9, 9, 9, 9}, "Invalid LZW minimum code size", 4},
        {"minimum code size 12", {12, 1, 0, 0, 0xEE}, {9, 9, 9, 9}, "Invalid LZW minimum code size", 4},
        // a sub-block announcing 10 bytes with 2 left: the pixels decoded so far
        {"sub-block past the end", {2, 10, 0x4C, 0x01}, {1, 9, 9, 9}, "Premature end of data", 4},
        // 4-bit codes clear, 1 fill the block exactly; more is asked after the terminator
        {"codes after the last block", {3, 1, 0x18, 0, 0xEE}, {1, 9, 9, 9}, "Decoder bit buffer under-run", 4},
        // clear, 1, 6 (the next free code: 1 1), end
        {"code equal to the next free code", {2, 2, 0x8C, 0x0B, 0}, {1, 1, 1, 9}, nullptr, 5},
        // clear, 1, 2, 3, then 6 ("1 2", now 4 bits) with room for one pixel: its head is kept
        {"string running past the frame's end", {2, 2, 0x8C, 0x66, 0}, {1, 2, 3, 1}, nullptr, 5},
        // minimum code size 1 (2-bit codes): clear, 0; then 3-bit codes 1, 4 ("0 1"), 1, 1, end
        {"minimum code size 1", {1, 3, 18, 38, 3, 0}, {0, 1, 0, 1, 1, 1}, nullptr, 6, 3, 2},
        // 1 x 5 interlaced, clear, 1, 2, 3, end: rows 0, 4, 2 in that order, rows 1 and 3 keep the fill
        {"interlaced frame cut short", {2, 2, 0x8C, 0x56, 0}, {1, 9, 3, 9, 2}, nullptr, 5, 1, 5, true},
    };
    for (const auto &c : cases) {
        TMemoryStream s;
        s.WriteBuffer(c.Data.data(), int64_t(c.Data.size()));
        s.SetPosition(0);
        TBytes pixels(size_t(c.Width * c.Height), 9);
        std::vector<std::string> warnings;
        DecodeLZW(
            &s, pixels.data(), c.Width, c.Height, c.Interlaced,
            [](void *W, const char *M) { static_cast<std::vector<std::string> *>(W)->push_back(M); }, &warnings);
        EXPECT_EQ(pixels, c.Pixels) << c.Name;
        EXPECT_EQ(warnings, c.Warning ? std::vector<std::string>{c.Warning} : std::vector<std::string>{}) << c.Name;
        EXPECT_EQ(s.Position(), c.EndPosition) << c.Name;
    }
}

struct TShape {
    int Width, Height;
    bool Interlaced;
};

// Colours of the test tables: index i is (i * 37, 255 - i, i * 11), as SetGlobalColors makes them.
TBytes ExpectedRgb(const TBytes &Pixels) {
    TBytes rgb;
    for (uint8_t p : Pixels)
        rgb.insert(rgb.end(), {uint8_t(p * 37), uint8_t(255 - p), uint8_t(p * 11)});
    return rgb;
}

TEST(GifEncode, BothEncodersRoundTripThroughUsAndGiflib) {
    const bool oracle = HaveTool("/usr/bin/gif2rgb");
    const TShape shapes[] = {{1, 1, false},   {5, 1, true},      {7, 3, true},
                             {33, 17, false}, {100, 100, false}, {64, 70, true}};
    for (TGIFEncoderKind kind : {ekLZW, ekRunLength})
        for (int bits = 1; bits <= 8; ++bits)
            for (const TShape &shape : shapes) {
                const std::string what = std::string(kind == ekLZW ? "lzw" : "rle") + " bits " + std::to_string(bits) +
                                         " " + std::to_string(shape.Width) + "x" + std::to_string(shape.Height);
                TGIFPicture pic;
                pic.SetEncoderKind(kind);
                SetGlobalColors(pic, 1 << bits);
                const TBytes pixels =
                    RandomPixels(size_t(shape.Width * shape.Height), 1 << bits, unsigned(bits * 100 + shape.Width));
                AddPixels(pic, 0, 0, shape.Width, shape.Height, pixels)->SetInterlaced(shape.Interlaced);
                const TBytes file = SaveBytes(pic);

                TWarnedPicture back;
                LoadBytes(back, file);
                ASSERT_EQ(back.Images().Count(), 1) << what;
                EXPECT_EQ(TBytes(back.Images()[0]->Data(), back.Images()[0]->Data() + pixels.size()), pixels) << what;
                EXPECT_TRUE(back.Warnings.empty()) << what;
                if (!oracle)
                    continue;
                const std::string in = ScratchFile("encode.gif"), out = ScratchFile("encode.rgb");
                WriteFile(in, file);
                ASSERT_EQ(RunTool("/usr/bin/gif2rgb -1 -o " + out + " " + in), 0) << what;
                EXPECT_EQ(ReadFileBytes(out), ExpectedRgb(pixels)) << what;
            }
}

TEST(GifEncode, InterlacedRowsAreWrittenPassByPass) {
    if (!HaveTool("/usr/bin/giftext"))
        GTEST_SKIP() << "giftext is not installed";
    TGIFPicture pic;
    SetGlobalColors(pic, 4);
    AddPixels(pic, 0, 0, 2, 3, {0, 0, 1, 1, 2, 2})->SetInterlaced(true);
    WriteFile(ScratchFile("rows.gif"), SaveBytes(pic));
    // giftext dumps the rows as they stand in the stream: 0, 2, 1.
    ASSERT_EQ(RunTool("/usr/bin/giftext -r " + ScratchFile("rows.gif") + " > " + ScratchFile("rows.raw")), 0);
    EXPECT_EQ(ReadFileBytes(ScratchFile("rows.raw")), (TBytes{0, 0, 2, 2, 1, 1}));
}

TEST(GifEncode, RunLengthCodesAFlatImageInFewCodes) {
    TGIFPicture pic;
    pic.SetEncoderKind(ekRunLength);
    SetGlobalColors(pic, 2);
    AddPixels(pic, 0, 0, 300, 200, TBytes(60000, 1));
    const TBytes file = SaveBytes(pic);
    EXPECT_LT(file.size(), 1000u);
    TGIFPicture back;
    LoadBytes(back, file);
    EXPECT_TRUE(
        std::all_of(back.Images()[0]->Data(), back.Images()[0]->Data() + 60000, [](uint8_t p) { return p == 1; }));
    if (HaveTool("/usr/bin/convert")) {
        WriteFile(ScratchFile("flat.gif"), file);
        ASSERT_EQ(RunTool("/usr/bin/convert " + ScratchFile("flat.gif") + " rgb:" + ScratchFile("flat.rgb")), 0);
        EXPECT_EQ(ReadFileBytes(ScratchFile("flat.rgb")), ExpectedRgb(TBytes(60000, 1)));
    }
}

TEST(GifEncode, TwoColourTablesUseCodeSizeTwoAndBadPixelsRaise) {
    TGIFPicture pic;
    SetGlobalColors(pic, 2);
    AddPixels(pic, 0, 0, 1, 1, {1});
    const TBytes file = SaveBytes(pic);
    EXPECT_EQ(file[13 + 6 + 10], 2); // minimum code size after header, table and descriptor
    TGIFPicture bad;
    SetGlobalColors(bad, 3);
    AddPixels(bad, 0, 0, 2, 1, {0, 3}); // 3 is past the 3 colours
    bad.Images()[0]->ColorMap().Assign(&bad.GlobalColorMap());
    EXPECT_THROW(SaveBytes(bad), GIFException);
}

TEST(GifEncode, TriangleCostCountsRunCodes) {
    struct {
        int64_t N, Budget, Cost;
    } cases[] = {{1, 10, 1}, {3, 10, 2}, {4, 10, 3}, {55, 10, 10}, {56, 10, 11}, {110, 10, 20}};
    for (const auto &c : cases)
        EXPECT_EQ(TriangleCost(c.N, c.Budget), c.Cost) << c.N;
}

} // namespace
