// The colour-row converter: each known pair of row layouts on hand-checked pixels, the pairs it must
// leave alone, and the JPEG codec routing its CMYK rows through whatever converter is installed.
#include "format_test_support.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/util/lab.h"
#include "image/formats/color_row_converter.h"
#include "image/formats/image_io.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace fmt_test;

TEST(ColorRowConverter, CMYKRoutines) {
    EXPECT_EQ(RGBToCMYK(MakeRGB(0, 0, 0)), (std::array<uint8_t, 4>{0, 0, 0, 1}));
    EXPECT_EQ(RGBToCMYK(MakeRGB(200, 100, 50)), (std::array<uint8_t, 4>{255, 127, 63, 200}));
    const uint8_t white[4] = {255, 255, 255, 255}, ink[4] = {255, 127, 63, 200};
    TRGB c;
    CMYKToRGB(white, c);
    EXPECT_EQ(c, MakeRGB(255, 255, 255));
    CMYKToRGB(ink, c);
    EXPECT_EQ(c, MakeRGB(200, 99, 49)); // truncating divisions lose a step on the way back
}

TEST(ColorRowConverter, KnownPairs) {
    struct Case {
        const char *what;
        int from, to;
        std::vector<uint8_t> source, expected;
    } cases[] = {
        {"RGB to BGR swaps red and blue", crkRGB, crkBGR, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
        {"BGR to BGR copies", crkBGR, crkBGR, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {"BGR to CMYK", crkBGR, crkCMYK, {50, 100, 200, 0, 0, 0}, {255, 127, 63, 200, 0, 0, 0, 1}},
        {"CMYK to BGR", crkCMYK, crkBGR, {255, 127, 63, 200, 255, 255, 255, 255}, {49, 99, 200, 255, 255, 255}},
        {"TIFF CMYK with extra samples to BGR", crkTIFFCMYK6, crkBGR, {0, 128, 192, 55, 9, 9}, {49, 99, 200}},
        {"BGR to grey with 21/71/8 weights", crkBGR, crkGrey, {0, 0, 255, 255, 255, 255}, {53, 255}},
        {"little-endian RGB48 takes the high bytes", crkRGB48Intel, crkBGR, {1, 10, 2, 20, 3, 30}, {30, 20, 10}},
        {"big-endian RGB48 takes the first bytes", crkRGB48Motorola, crkBGR, {10, 1, 20, 2, 30, 3}, {30, 20, 10}},
        {"high bits of the source kind are ignored", crkRGB | 0x80, crkBGR, {1, 2, 3}, {3, 2, 1}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int bytesPerPixel =
            c.from % 8 == crkCMYK ? 4 : (c.from % 8 >= crkRGB48Intel || c.from % 8 == crkTIFFCMYK6 ? 6 : 3);
        const int count = int(c.source.size()) / bytesPerPixel;
        std::vector<uint8_t> dest(c.expected.size(), 0xEE);
        ConvertColorRow(c.source.data(), c.from, dest.data(), c.to, count, nullptr);
        EXPECT_EQ(dest, c.expected);
    }
}

// Rows long enough for the vector loops and their tails, converted into another row and where they lie.
TEST(ColorRowConverter, LongRGBRowsSwapIntoAnotherRowAndInPlace) {
    for (int count : {1, 5, 11, 32, 37, 1001}) {
        SCOPED_TRACE(count);
        std::vector<uint8_t> source(size_t(count) * 3), expected(source.size());
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = uint8_t(i * 7 + i / 3);
        for (size_t p = 0; p < size_t(count); ++p)
            for (int c = 0; c < 3; ++c)
                expected[3 * p + c] = source[3 * p + 2 - c];
        std::vector<uint8_t> dest(source.size() + 1, 0xEE);
        ConvertColorRow(source.data(), crkRGB, dest.data(), crkBGR, count, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(dest.begin(), dest.end() - 1), expected);
        EXPECT_EQ(dest.back(), 0xEE) << "written past the row";
        ConvertColorRow(source.data(), crkRGB, source.data(), crkBGR, count, nullptr);
        EXPECT_EQ(source, expected);
    }
}

TEST(ColorRowConverter, TIFFCMYKSourceIsInvertedInPlace) {
    std::vector<uint8_t> row = {0, 128, 192, 55, 9, 9};
    uint8_t dest[3];
    ConvertColorRow(row.data(), crkTIFFCMYK6, dest, crkBGR, 1, nullptr);
    EXPECT_EQ(row, (std::vector<uint8_t>{255, 127, 63, 200, 9, 9}));
}

TEST(ColorRowConverter, LabRoundTripStaysClose) {
    const TRGB colours[] = {MakeRGB(200, 30, 90), MakeRGB(0, 0, 0), MakeRGB(255, 255, 255), MakeRGB(12, 180, 240)};
    uint8_t lab[3 * 4], back[3 * 4];
    ConvertColorRow(reinterpret_cast<uint8_t *>(const_cast<TRGB *>(colours)), crkBGR, lab, crkCIELab, 4, nullptr);
    for (int i = 0; i < 4; ++i) {
        uint8_t expected[3];
        RGBToCIELab(colours[i], expected);
        EXPECT_EQ(std::vector<uint8_t>(lab + 3 * i, lab + 3 * i + 3), std::vector<uint8_t>(expected, expected + 3));
    }
    ConvertColorRow(lab, crkCIELab, back, crkBGR, 4, nullptr);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR(back[i], reinterpret_cast<const uint8_t *>(colours)[i], 3) << i;
}

TEST(ColorRowConverter, UnknownPairsLeaveTheDestination) {
    const std::pair<int, int> pairs[] = {{crkCMYK, crkCIELab}, {crkGrey, crkBGR}, {crkBGR, crkRGB}, {crkRGB, 9}};
    for (auto [from, to] : pairs) {
        uint8_t source[8] = {1, 2, 3, 4, 5, 6, 7, 8}, dest[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        ConvertColorRow(source, from, dest, to, 1, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(dest, dest + 8), std::vector<uint8_t>(8, 9)) << from << " -> " << to;
    }
}

namespace {

std::vector<std::pair<int, int>> ConvertedPairs;

void RecordingConverter(uint8_t *Source, int SourceKind, uint8_t *Dest, int DestKind, int Count,
                        TIOParamsVals *Params) {
    ConvertedPairs.emplace_back(SourceKind, DestKind);
    ConvertColorRow(Source, SourceKind, Dest, DestKind, Count, Params);
}

struct ConverterSwap {
    TColorRowConverter saved = ColorRowConverter;
    explicit ConverterSwap(TColorRowConverter c) { ColorRowConverter = c; }
    ~ConverterSwap() { ColorRowConverter = saved; }
};

} // namespace

TEST(ColorRowConverter, JPEGCodecConvertsCMYKRowsThroughTheInstalledConverter) {
    TPxImageIO native;
    native.SetNativePixelFormat(true);
    native.LoadFromFile(Fixture("cmyk.jpg"));
    ASSERT_FALSE(native.Aborting);

    ConverterSwap swap(RecordingConverter);
    ConvertedPairs.clear();
    TPxImageIO io;
    io.LoadFromFile(Fixture("cmyk.jpg"));
    ASSERT_FALSE(io.Aborting);
    TPxBitmap &b = *io.PxBitmap();
    ASSERT_EQ(b.PixelFormat(), px24RGB);
    EXPECT_EQ(ConvertedPairs.size(), size_t(b.Height()));
    for (auto p : ConvertedPairs)
        EXPECT_EQ(p, std::make_pair(int(crkCMYK), int(crkBGR)));
    for (int y = 0; y < b.Height(); ++y) {
        std::vector<uint8_t> expected(size_t(b.Width()) * 3);
        ConvertColorRow(static_cast<uint8_t *>(native.PxBitmap()->ScanLine(y)), crkCMYK, expected.data(), crkBGR,
                        b.Width(), nullptr);
        const auto *row = static_cast<const uint8_t *>(b.ScanLine(y));
        ASSERT_EQ(std::vector<uint8_t>(row, row + expected.size()), expected) << "row " << y;
    }

    ConvertedPairs.clear();
    io.Params().JPEGColorSpace = 3;
    TMemoryStream out;
    io.SaveToStreamJPEG(out);
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(ConvertedPairs.size(), size_t(b.Height()));
    for (auto p : ConvertedPairs)
        EXPECT_EQ(p, std::make_pair(int(crkBGR), int(crkCMYK)));
}

TEST(ImageIOServices, PrintPreviewSettingsStartAtTheirDefaults) {
    TPxImageIO io;
    const TIOPrintPreviewParams &p = io.PrintPreviewParams();
    EXPECT_EQ(
        (std::vector<double>{p.MarginLeft, p.MarginTop, p.MarginRight, p.MarginBottom, p.Width, p.Height, p.Gamma}),
        (std::vector<double>{1, 1, 1, 1, 6, 4, 1}));
    EXPECT_EQ(p.Size, 4);
    EXPECT_EQ(p.Position, 1);
}
