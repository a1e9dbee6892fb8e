#include "image/formats/tiff_packbits.h"
#include "platform/core/streams.h"
#include "tiff_oracle.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::vector<uint8_t> Encode(const std::vector<uint8_t> &Data) {
    TMemoryStream s;
    bool abort = false;
    PackBitsEncode(Data.data(), int64_t(Data.size()), &s, abort);
    EXPECT_FALSE(abort);
    auto *p = static_cast<const uint8_t *>(s.Memory());
    return {p, p + s.Size()};
}

TEST(TiffPackBits, EncodesRunsAndLiterals) {
    std::vector<uint8_t> distinct(130);
    for (int i = 0; i < 130; ++i)
        distinct[size_t(i)] = uint8_t(i);
    struct Case {
        const char *Name;
        std::vector<uint8_t> Data, Coded;
    } cases[] = {
        {"run of 5", {7, 7, 7, 7, 7}, {0xFC, 7}},
        {"runs below 4 stay literal", {1, 1, 1, 2}, {3, 1, 1, 1, 2}},
        {"literal then run", {1, 2, 9, 9, 9, 9}, {1, 1, 2, 0xFD, 9}},
        {"empty", {}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Encode(c.Data), c.Coded) << c.Name;
    std::vector<uint8_t> coded = Encode(distinct);
    ASSERT_EQ(coded.size(), 130u + 2);
    EXPECT_EQ(coded[0], 127);
    EXPECT_EQ(coded[129], 1) << "a literal holds at most 128 bytes";
    EXPECT_EQ(Encode(std::vector<uint8_t>(300, 5)), (std::vector<uint8_t>{0x81, 5, 0x81, 5, 0xD5, 5}));
}

TEST(TiffPackBits, Decodes) {
    struct Case {
        std::vector<uint8_t> Data;
        int64_t Count;
        std::vector<uint8_t> Out;
        int64_t Used;
    } cases[] = {
        {{2, 'a', 'b', 'c', 0xFE, 'z'}, 6, {'a', 'b', 'c', 'z', 'z', 'z'}, 6},
        {{0x80, 0, 'q'}, 1, {'q'}, 3},                // -128 is skipped
        {{0xFD, 'r', 1, 'x', 'y'}, 2, {'r', 'r'}, 2}, // the rest of a run is dropped
        {{4, 'a', 'b'}, 5, {'a', 'b', 0, 0, 0}, 3},   // a literal cut by the end of the data
        {{0xFF}, 3, {0, 0, 0}, 1},                    // a run without its byte
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> out(size_t(c.Count), 0);
        EXPECT_EQ(PackBitsDecode(c.Data.data(), int64_t(c.Data.size()), out.data(), c.Count), c.Used);
        EXPECT_EQ(out, c.Out);
    }
}

TEST(TiffPackBits, RoundTripAndTheToolsDecodeIt) {
    const int w = 500, h = 30;
    std::mt19937 rng(4);
    std::vector<uint8_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels.push_back(uint8_t((x / 37 + y) % 4 == 0 ? rng() : (x / 60) * 20));
    std::vector<uint8_t> coded;
    for (int y = 0; y < h; ++y) { // TIFF rows are coded one by one
        std::vector<uint8_t> row(pixels.begin() + y * w, pixels.begin() + (y + 1) * w);
        std::vector<uint8_t> c = Encode(row);
        std::vector<uint8_t> back(static_cast<size_t>(w));
        EXPECT_EQ(PackBitsDecode(c.data(), int64_t(c.size()), back.data(), w), int64_t(c.size()));
        EXPECT_EQ(back, row);
        coded.insert(coded.end(), c.begin(), c.end());
    }
    if (!tifforacle::HaveTool("tiffcp"))
        GTEST_SKIP() << "tiffcp is not installed";
    tifforacle::TStripImage ours, back;
    ours.Width = w;
    ours.Height = h;
    ours.Bits = 8;
    ours.Photometric = 1;
    ours.Compression = 32773;
    ours.Data = coded;
    ASSERT_TRUE(tifforacle::TiffCopy("none", tifforacle::Build(ours), back, "packbits"));
    EXPECT_TRUE(back.Data == pixels);
}

} // namespace
