#include "image/formats/tiff_rows.h"
#include "tiff_oracle.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::vector<uint8_t> DecodeRows(const tifforacle::TStripImage &Img, int Photometric = 1) {
    TTIFFVars vars;
    vars.Width = Img.Width;
    vars.BitsPerSample = Img.Bits;
    vars.SamplesPerPixel = Img.Samples;
    vars.Compression = Img.Compression;
    vars.Photometric = Photometric;
    vars.FillOrder = Img.FillOrder;
    vars.T4Options = Img.T4Options;
    vars.Predictor = Img.Predictor;
    vars.LZWDecoder = TIFFLZWDecompress;
    TTIFFStripDecoder decoder(vars, Img.Data.data(), int64_t(Img.Data.size()));
    const size_t n = size_t(Img.Width) * size_t(Img.Samples) * (Img.Bits > 8 ? 2 : 1);
    std::vector<uint8_t> out;
    for (int y = 0; y < Img.Height; ++y) {
        const uint8_t *row = decoder.DecompressTIFFRow();
        if (!row)
            break;
        out.insert(out.end(), row, row + (Img.Bits == 1 ? (Img.Width + 7) / 8 : n));
    }
    return out;
}

// Rows written by the TIFF tools in each compression decode to the pixels they started from.
TEST(TiffRows, DecodesStripsOfTheTiffTools) {
    if (!tifforacle::HaveTool("tiffcp"))
        GTEST_SKIP() << "tiffcp is not installed";
    const int w = 301, h = 40;
    std::mt19937 rng(8);
    for (int bits : {8, 4, 2, 1}) {
        tifforacle::TStripImage plain;
        plain.Width = w;
        plain.Height = h;
        plain.Bits = bits;
        plain.Photometric = 1;
        const int rowBytes = (w * bits + 7) / 8;
        std::vector<uint8_t> samples; // one byte per sample, as the decoder hands them out
        plain.Data.assign(size_t(rowBytes) * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int v = (x / 9 + y / 4) % 3 == 0 ? int(rng() % (1u << bits)) : (x / 20) % (1 << bits);
                samples.push_back(uint8_t(bits == 4 ? v << 4 : v));
                const int bit = x * bits;
                plain.Data[size_t(y) * rowBytes + size_t(bit / 8)] |= uint8_t(v << (8 - bits - bit % 8));
            }
        for (const char *compression : {"none", "packbits", "lzw", "lzw:2"}) {
            if (bits != 8 && std::string(compression) == "lzw:2") // the tools predict only whole bytes
                continue;
            tifforacle::TStripImage theirs;
            ASSERT_TRUE(tifforacle::TiffCopy(compression, tifforacle::Build(plain), theirs, "rows"));
            const std::vector<uint8_t> expected = bits == 1 ? plain.Data : samples;
            EXPECT_TRUE(DecodeRows(theirs) == expected) << bits << " bits, " << compression;
        }
    }
}

TEST(TiffRows, DecodesRgbWithPredictor) {
    if (!tifforacle::HaveTool("tiffcp") || !tifforacle::HaveTool("convert"))
        GTEST_SKIP() << "tiffcp or ImageMagick is not installed";
    const int w = 97, h = 31;
    std::vector<uint8_t> rgb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                rgb.push_back(uint8_t(x * (c + 1) * 3 + y * 7 + (x * y) % 11));
    const std::string dir = TEST_BINARY_DIR;
    std::vector<uint8_t> ppm;
    const std::string head = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    ppm.assign(head.begin(), head.end());
    ppm.insert(ppm.end(), rgb.begin(), rgb.end());
    tifforacle::WriteFile(dir + "/rows_rgb.ppm", ppm);
    ASSERT_EQ(std::system(("convert '" + dir + "/rows_rgb.ppm' -compress none '" + dir + "/rows_rgb.tif'").c_str()), 0);
    tifforacle::TStripImage theirs;
    ASSERT_TRUE(tifforacle::TiffCopy("lzw:2", tifforacle::ReadFile(dir + "/rows_rgb.tif"), theirs, "rows_rgb"));
    ASSERT_EQ(theirs.Samples, 3);
    ASSERT_EQ(theirs.Predictor, 2);
    EXPECT_TRUE(DecodeRows(theirs, 2) == rgb);
}

TEST(TiffRows, BilevelFaxRowsAndDamagedStrips) {
    if (!tifforacle::HaveTool("tiffcp"))
        GTEST_SKIP() << "tiffcp is not installed";
    tifforacle::TStripImage plain;
    plain.Width = 77;
    plain.Height = 9;
    plain.Photometric = 0;
    for (int i = 0; i < 10 * 9; ++i)
        plain.Data.push_back(uint8_t(i * 37));
    for (const char *compression : {"g3:1d", "g3:2d", "g4"}) {
        tifforacle::TStripImage theirs;
        ASSERT_TRUE(tifforacle::TiffCopy(compression, tifforacle::Build(plain), theirs, "rows_fax"));
        std::vector<uint8_t> rows = DecodeRows(theirs, 0);
        ASSERT_EQ(rows.size(), plain.Data.size());
        for (size_t i = 0; i < rows.size(); ++i) // decoded 1 = white; the page has 1 = black
            EXPECT_EQ(uint8_t(~rows[i]) & (i % 10 == 9 ? 0xF8 : 0xFF), plain.Data[i] & (i % 10 == 9 ? 0xF8 : 0xFF))
                << compression << " byte " << i;
    }
    // A strip cut short: rows past the data are zero, never read from beyond it.
    tifforacle::TStripImage cut = plain;
    cut.Bits = 8;
    cut.Width = 10;
    cut.Compression = 1;
    cut.Data.resize(25);
    std::vector<uint8_t> rows = DecodeRows(cut);
    ASSERT_EQ(rows.size(), 90u);
    EXPECT_EQ(rows[24], plain.Data[24]);
    EXPECT_EQ(rows[25], 0);
    // An unknown compression gives no row.
    cut.Compression = 99;
    EXPECT_TRUE(DecodeRows(cut).empty());
}

} // namespace
