#include "image/formats/tiff_lzw.h"
#include "platform/core/streams.h"
#include "tiff_oracle.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::vector<uint8_t> Compress(const std::vector<uint8_t> &Data, int RowLength) {
    TMemoryStream out;
    TTIFFLZWEncoderState state;
    for (size_t at = 0; at < Data.size(); at += size_t(RowLength))
        TIFFLZWCompress(Data.data() + at, std::min<int64_t>(RowLength, int64_t(Data.size() - at)), &out, state);
    if (Data.empty()) // a strip without rows still gets Clear and end of information
        TIFFLZWCompress(Data.data() ? Data.data() : reinterpret_cast<const uint8_t *>(""), 0, &out, state);
    TIFFLZWCompress(nullptr, 0, &out, state);
    EXPECT_FALSE(state);
    auto *p = static_cast<const uint8_t *>(out.Memory());
    return {p, p + out.Size()};
}

// Decodes Rows rows; a null row stops early and leaves the result shorter.
std::vector<uint8_t> Decompress(const std::vector<uint8_t> &Coded, int RowLength, int Rows) {
    std::vector<uint8_t> result;
    TTIFFLZWDecoderState state;
    const uint8_t *data = Coded.empty() ? reinterpret_cast<const uint8_t *>("") : Coded.data();
    for (int r = 0; r < Rows; ++r) {
        const uint8_t *row = TIFFLZWDecompress(data, int64_t(Coded.size()), RowLength, state);
        if (!row)
            break;
        result.insert(result.end(), row, row + RowLength);
    }
    TIFFLZWDecompress(nullptr, 0, 0, state);
    EXPECT_FALSE(state);
    return result;
}

// The codes of a stream read with the TIFF rules, independently of the decoder.
std::vector<int> Codes(const std::vector<uint8_t> &Coded) {
    std::vector<int> codes;
    int64_t pos = 0;
    int width = 9, count = 258;
    while (pos + width <= int64_t(Coded.size()) * 8) {
        int code = 0;
        for (int i = 0; i < width; ++i, ++pos)
            code = code << 1 | ((Coded[size_t(pos / 8)] >> (7 - pos % 8)) & 1);
        codes.push_back(code);
        if (code == 257)
            break;
        if (code == 256) {
            width = 9;
            count = 258;
        } else if (codes.size() > 1 && codes[codes.size() - 2] != 256) {
            ++count;
            width = count >= 2047 ? 12 : count >= 1023 ? 11 : count >= 511 ? 10 : 9;
        }
    }
    return codes;
}

std::vector<uint8_t> Noise(size_t Size, unsigned Seed, int Levels) {
    std::mt19937 rng(Seed);
    std::vector<uint8_t> v(Size);
    for (auto &b : v)
        b = uint8_t(rng() % unsigned(Levels));
    return v;
}

TEST(TiffLzw, IdenticalBytesGiveGrowingStrings) {
    const std::vector<uint8_t> data(1000, 'A');
    std::vector<uint8_t> coded = Compress(data, 100);
    std::vector<int> codes = Codes(coded);
    ASSERT_GE(codes.size(), 4u);
    EXPECT_EQ(codes.front(), 256);
    EXPECT_EQ(codes[1], 'A');
    // Each further code is the string defined just before it (one byte longer), up to the last prefix.
    for (size_t i = 2; i + 2 < codes.size(); ++i)
        EXPECT_EQ(codes[i], int(256 + i)) << i;
    EXPECT_EQ(codes.back(), 257);
    EXPECT_EQ(Decompress(coded, 100, 10), data);
}

TEST(TiffLzw, RoundTrips) {
    struct Case {
        const char *Name;
        std::vector<uint8_t> Data;
        int RowLength;
    } cases[] = {
        {"one byte", {42}, 1},
        {"text", std::vector<uint8_t>(std::begin("abababcabcdabcde"), std::end("abababcabcdabcde")), 5},
        // Enough distinct strings to pass 511, 1023 and 2047 codes and to clear the table many times.
        {"noise of 4 levels", Noise(300000, 1, 4), 1000},
        {"noise of 256 levels", Noise(100000, 2, 256), 333},
        {"rows longer than a string", std::vector<uint8_t>(20000, 7), 9000},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> coded = Compress(c.Data, c.RowLength);
        int rows = int((c.Data.size() + size_t(c.RowLength) - 1) / size_t(c.RowLength));
        std::vector<uint8_t> back = Decompress(coded, c.RowLength, rows);
        ASSERT_GE(back.size(), c.Data.size()) << c.Name;
        back.resize(c.Data.size());
        EXPECT_EQ(back, c.Data) << c.Name;
    }
}

TEST(TiffLzw, EncoderWidensAndClearsAtTheTiffPoints) {
    std::vector<int> codes = Codes(Compress(Noise(60000, 3, 256), 60000));
    // The 254th code after Clear is the last 9-bit one; the reader above switches to 10 bits there, so
    // any other point shows as garbage codes beyond the table.
    int count = 258;
    for (size_t i = 1; i < codes.size(); ++i) {
        if (codes[i] == 256) {
            EXPECT_EQ(count, 4094) << "clear once code 4093 is defined";
            count = 258;
            continue;
        }
        if (codes[i] == 257)
            break;
        EXPECT_LE(codes[i], count) << i;
        if (codes[i - 1] != 256)
            ++count;
    }
    EXPECT_EQ(codes.back(), 257);
}

TEST(TiffLzw, MalformedInput) {
    auto pack = [](std::vector<std::pair<int, int>> Codes) { // (code, width) pairs, MSB first
        std::vector<uint8_t> out;
        uint32_t acc = 0;
        int bits = 0;
        for (auto [code, width] : Codes) {
            acc = acc << width | uint32_t(code);
            bits += width;
            while (bits >= 8) {
                out.push_back(uint8_t(acc >> (bits - 8)));
                bits -= 8;
            }
        }
        if (bits)
            out.push_back(uint8_t(acc << (8 - bits)));
        return out;
    };
    struct Case {
        const char *Name;
        std::vector<uint8_t> Data;
        std::vector<uint8_t> Expected; // decoded rows of 4 bytes; empty: the first row is refused
    } cases[] = {
        {"code beyond the table", pack({{256, 9}, {65, 9}, {300, 9}}), {}},
        {"a first code that is no byte", pack({{259, 9}}), {}},
        {"Clear followed by a string code", pack({{256, 9}, {258, 9}}), {}},
        {"no end of information: missing bytes are zero", pack({{256, 9}, {1, 9}, {2, 9}}), {1, 2, 0, 0}},
        {"no Clear at the start", pack({{7, 9}, {7, 9}, {258, 9}, {257, 9}}), {7, 7, 7, 7}},
        {"empty strip", {}, {0, 0, 0, 0}},
        {"end of information ends the rows", pack({{256, 9}, {9, 9}, {257, 9}, {5, 9}}), {9, 0, 0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Decompress(c.Data, 4, 1), c.Expected) << c.Name;

    // A table that overflows without Clear is refused, and the state stays refused.
    std::vector<std::pair<int, int>> codes = {{256, 9}};
    for (int i = 0, count = 258; i < 4000; ++i, ++count)
        codes.push_back({1, count >= 2048 ? 12 : count >= 1024 ? 11 : count >= 512 ? 10 : 9});
    std::vector<uint8_t> overflow = pack(codes);
    TTIFFLZWDecoderState state;
    EXPECT_EQ(TIFFLZWDecompress(overflow.data(), int64_t(overflow.size()), 8000, state), nullptr);
    EXPECT_EQ(TIFFLZWDecompress(overflow.data(), int64_t(overflow.size()), 8000, state), nullptr);
}

TEST(TiffLzw, DecodesStripsOfTheTiffToolsAndTheyDecodeOurs) {
    if (!tifforacle::HaveTool("tiffcp"))
        GTEST_SKIP() << "tiffcp is not installed";
    // A grey picture with smooth parts, edges and noise: long and short strings, several clears.
    const int w = 700, h = 400;
    std::vector<uint8_t> pixels(size_t(w) * h);
    std::mt19937 rng(5);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[size_t(y) * w + size_t(x)] = uint8_t(y < 150   ? (x / 7 + y / 5)
                                                        : y < 300 ? ((x / 40 + y / 40) % 2) * 255
                                                                  : rng() % 256);
    tifforacle::TStripImage plain;
    plain.Width = w;
    plain.Height = h;
    plain.Bits = 8;
    plain.Photometric = 1;
    plain.Data = pixels;

    tifforacle::TStripImage theirs;
    ASSERT_TRUE(tifforacle::TiffCopy("lzw", tifforacle::Build(plain), theirs, "lzw_theirs"));
    ASSERT_EQ(theirs.Compression, 5);
    EXPECT_EQ(Decompress(theirs.Data, w, h), pixels);

    tifforacle::TStripImage ours = plain, back;
    ours.Compression = 5;
    ours.Data = Compress(pixels, w);
    ASSERT_TRUE(tifforacle::TiffCopy("none", tifforacle::Build(ours), back, "lzw_ours"));
    EXPECT_EQ(back.Data, pixels);
}

} // namespace
