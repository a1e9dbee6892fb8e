// Pixel and colour helpers and the utility routines: rounding and clamping, colours, HSL and YCbCr,
// bit runs, bit and number routines, files and folders, geometry and base64 text.
#include "image/core/bitmap/pixel_rows.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/proc/geometry.h"
#include "image/core/util/image_limits.h"
#include "image/core/util/pixel_helpers.h"
#include "image/core/util/utility.h"
#include "platform/core/sysutils.h"
#include "platform/testing/scratch_dir.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

TEST(PxHelpers, RoundingAndClamping) {
    EXPECT_EQ(PxCeil(2.0), 2);
    EXPECT_EQ(PxCeil(2.1), 3);
    EXPECT_EQ(PxCeil(-2.1), -2);
    EXPECT_EQ(PxFloor(-2.1), -3);
    EXPECT_EQ(PxFloor(2.9), 2);
    EXPECT_EQ(PxClamp(5, 10, 3), 10) << "low wins when low >= value";
    EXPECT_EQ(PxClamp(5, 0, 3), 3);
    EXPECT_EQ(ClampByte(-4), 0);
    EXPECT_EQ(ClampByte(300), 255);
    int x1 = 5, y1 = 1, x2 = 2, y2 = 3;
    OrderRect(x1, y1, x2, y2);
    EXPECT_EQ((std::array{x1, y1, x2, y2}), (std::array{2, 1, 5, 3}));
}

TEST(PxHelpers, ColoursAndGrey) {
    EXPECT_EQ(RGBToGray(0xFFFFFF), 255);
    EXPECT_EQ(RGBToGray(0x00FF00), 181);
    EXPECT_EQ(uint32_t(RGBToTColor(0x112233)), 0x332211u);
    EXPECT_EQ(TColorToRGB(TColor(0x332211)), MakeRGB(0x11, 0x22, 0x33));
    EXPECT_EQ(TColorToRGB(clBtnFace), TColorToRGB(ColorToRGB(clBtnFace))) << "system colours resolved";
    EXPECT_TRUE(SameRGB(0xFF123456, 0x00123456));
    EXPECT_EQ(PackRGB(MakeRGB(1, 2, 3)), 0x010203u);
}

TEST(PxHelpers, HslAndYCbCr) {
    double h, s, l;
    RGBToHSL(MakeRGB(255, 0, 0), h, s, l);
    EXPECT_DOUBLE_EQ(h, 0);
    EXPECT_DOUBLE_EQ(s, 1);
    EXPECT_DOUBLE_EQ(l, 0.5);
    RGBToHSL(MakeRGB(0, 0, 255), h, s, l);
    EXPECT_DOUBLE_EQ(h, 2.0 / 3);
    EXPECT_EQ(HSLToRGB(2.0 / 3, 1, 0.5), MakeRGB(0, 0, 255));
    EXPECT_EQ(HSLToRGB(1.5, 1, 0.5), HSLToRGB(0.5, 1, 0.5)) << "hue wrapped once";
    EXPECT_EQ(HSLToRGB(0, 0, 0.5), MakeRGB(128, 128, 128));
    EXPECT_EQ(YCbCrToRGB(16, 128, 128), MakeRGB(0, 0, 0));
    EXPECT_EQ(YCbCrToRGB(235, 128, 128), MakeRGB(255, 255, 255));
}

TEST(PxHelpers, BitRuns) {
    // 10 bits from source offset 6 into destination offset 3: bits 0-2 and 13-15 kept.
    const uint8_t src[3] = {0b00000011, 0b11111111, 0b00000000};
    uint8_t dst[2] = {0b10100000, 0b00000101};
    CopyBitRange(dst, src, 3, 3, 10, 6);
    EXPECT_EQ(dst[0], 0b10111111);
    EXPECT_EQ(dst[1], 0b11111101);
    // Bits past the bytes available read as 0.
    uint8_t one[1] = {0};
    const uint8_t ff[1] = {0xFF};
    CopyBitRange(one, ff, 0, 1, 8, 4);
    EXPECT_EQ(one[0], 0xF0);
    CopyBitRange(one, ff, -1, 1, 8, 0); // negative offset: nothing
    EXPECT_EQ(one[0], 0xF0);
    uint8_t row[2] = {};
    SetBit(row, 9, true);
    EXPECT_TRUE(GetBit(row, 9));
    EXPECT_EQ(row[1], 0x40);
    uint8_t triples[6] = {1, 2, 3, 4, 5, 6};
    SwapRBTriples(triples, 2);
    EXPECT_EQ((std::array{triples[0], triples[2], triples[3], triples[5]}), (std::array<uint8_t, 4>{3, 1, 6, 4}));
    TPxBitmap b;
    b.Allocate(3, 2, px1g);
    b.Fill(0);
    InvertRows(b);
    EXPECT_EQ(b.GetPixelRGB(2, 1).r, 255);
}

TEST(PxUtility, BitsAndNumbers) {
    EXPECT_EQ(BitMaskWidth(0xF800), 5);
    EXPECT_EQ(BitMaskWidth(0x07E0), 6);
    EXPECT_EQ(BitMaskWidth(0xFF000000), 8);
    EXPECT_EQ(BitMaskWidth(0), 0);
    EXPECT_EQ(BitMaskWidth(0xFFFFFFFF), 32);
    EXPECT_EQ(CeilLog2(1), 0);
    EXPECT_EQ(CeilLog2(2), 1);
    EXPECT_EQ(CeilLog2(3), 2);
    EXPECT_EQ(CeilLog2(255), 8);
    EXPECT_EQ(CeilLog2(0), -1);
    EXPECT_EQ(PxRowLength(3, 1, 32), 4);
    EXPECT_EQ(PxRowLength(10, 24, 32), 32);
    EXPECT_EQ(PxRowLength(10, 24, 8), 30);
    // A width x bits product past 32 bits is refused, not wrapped.
    try {
        PxRowLength(200000000, 24, 32);
        ADD_FAILURE() << "row of 4.8 Gbit accepted";
    } catch (const EPxImageLimit &e) {
        EXPECT_NE(e.Message().find("32 bits"), AnsiString::npos) << e.Message();
    }
    EXPECT_EQ(TBitmapRowLength(3, pf24bit), 12);
    EXPECT_EQ(TBitmapRowLength(3, pfDevice), 0);
    EXPECT_EQ(PowerOfTwoN(8, 3), 16777216);
    EXPECT_EQ(PowerOfTwoN(1, 1), 2);
    EXPECT_EQ(PowerOfTwoN(4, 0), 1);
    uint8_t b = 0x01;
    ReverseBitsInByte(b);
    EXPECT_EQ(b, 0x80);
    uint32_t v = 0x00000001;
    ReverseBits32(v);
    EXPECT_EQ(v, 0x80000000u);
    EXPECT_DOUBLE_EQ(double(PxIntPower(2, -2)), 0.25);
    EXPECT_DOUBLE_EQ(double(PxPower(0, 3)), 0);
    EXPECT_DOUBLE_EQ(double(PxPower(9, 0.5)), 3);
    EXPECT_THROW(PxPower(-8, 0.5), Exception);
    EXPECT_EQ(PxSwap16(0xAABB1122), 0xAABB2211u);
    EXPECT_EQ(PxSwap32(0x11223344), 0x44332211u);
    EXPECT_EQ(PxSwapWordIf(0x1122, false), 0x1122);
    EXPECT_EQ(PxCosineTable[0], 0);
    EXPECT_EQ(PxCosineTable[255], 128);
}

TEST(PxUtility, StrToFloatTriesTheOtherSeparator) {
    const char old = FormatSettings.DecimalSeparator;
    FormatSettings.DecimalSeparator = '.';
    EXPECT_DOUBLE_EQ(double(PxStrToFloat("3,5", -1)), 3.5);
    FormatSettings.DecimalSeparator = ',';
    EXPECT_DOUBLE_EQ(double(PxStrToFloat("3.5", -1)), 3.5);
    EXPECT_DOUBLE_EQ(double(PxStrToFloat("abc", -1)), -1);
    FormatSettings.DecimalSeparator = old;
}

TEST(PxUtility, FoldersAndFileSizes) {
    testsupport::TScratchFolder scratch("pxutil");
    const std::string root = scratch.Path().string();
    PxForceDirectories(root + "/a/b/");
    EXPECT_TRUE(PxDirectoryExists(root + "/a"));
    EXPECT_TRUE(PxDirectoryExists(root + "/a/b"));
    EXPECT_THROW(PxForceDirectories(""), Exception);
    EXPECT_EQ(PxFileSize(root + "/none"), -1);
    {
        FILE *f = std::fopen((root + "/f").c_str(), "w");
        std::fputs("12345", f);
        std::fclose(f);
    }
    EXPECT_EQ(PxFileSize(root + "/f"), 5);
}

TEST(PxUtility, Geometry) {
    struct Snap {
        int X, Y, EX, EY;
    } snaps[] = {{10, 50, 0, 50}, {50, 10, 50, 0}, {20, 25, 25, 25}, {-20, -25, -20, -20}};
    for (const Snap &s : snaps) {
        int x = s.X, y = s.Y;
        SnapToAxis(0, 0, x, y);
        EXPECT_EQ(x, s.EX) << s.X << "," << s.Y;
        EXPECT_EQ(y, s.EY) << s.X << "," << s.Y;
    }
    EXPECT_EQ(RectOverlapKind(0, 0, 10, 10, 2, 2, 3, 3), 2);
    EXPECT_EQ(RectOverlapKind(0, 0, 10, 10, 5, 5, 15, 15), 1);
    EXPECT_EQ(RectOverlapKind(0, 0, 10, 10, 20, 20, 30, 30), 0);
    EXPECT_EQ(RectOverlapKind(0, 0, 10, 10, -5, -5, 15, 15), 0);
    EXPECT_TRUE(RectsIntersect(0, 0, 10, 10, 10, 10, 20, 20)) << "touching edges intersect";
    EXPECT_FALSE(RectsIntersect(0, 0, 10, 10, 11, 0, 20, 20));
    EXPECT_DOUBLE_EQ(PointSegmentDistance(0, 5, 0, 0, 10, 0), 5);
    EXPECT_DOUBLE_EQ(PointSegmentDistance(15, 0, 0, 0, 10, 0), 5);
    EXPECT_DOUBLE_EQ(PointSegmentDistance(-3, 4, 0, 0, 10, 0), 5);
    EXPECT_DOUBLE_EQ(PointSegmentDistance(0, 0, 100000, 0, 100001, 0), 1000000);
    TPoint pts[2];
    BezierPoints({0, 0}, {0, 10}, {10, 10}, {10, 0}, pts, 2);
    EXPECT_EQ(pts[0], (TPoint{5, 8})); // t = 1/2: (5, 7.5) rounds half to even
    EXPECT_EQ(pts[1], (TPoint{10, 0}));
}

TEST(PxUtility, Base64Text) {
    struct Case {
        std::string In, Out;
    } cases[] = {{"abc", "YWJj\n"}, {"a", "YQ==\n"}, {"ab", "YWI=\n"}, {"", ""}};
    for (const Case &c : cases) {
        TStringStream in(c.In), out;
        SaveStreamAsBase64Text(&in, &out, 76);
        EXPECT_EQ(out.DataString(), c.Out);
    }
    TStringStream in(std::string(57 + 3, 'x')), out;
    SaveStreamAsBase64Text(&in, &out, 76);
    const std::string text = out.DataString();
    EXPECT_EQ(text.find('\n'), 76u);
    EXPECT_EQ(text.size(), 76u + 1 + 4 + 1);
}

namespace {

// Pixel (x, y) of a W x H picture in any byte format: its first byte x + 10 y.
void NumberPixels(TPxBitmap &b) {
    const int bytes = b.BitCount() / 8;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            std::memset(static_cast<uint8_t *>(b.ScanLine(y)) + x * bytes, x + 10 * y, size_t(bytes));
    b.UnmapAllRows();
}

int FirstByte(TPxBitmap &b, int x, int y) {
    return static_cast<const uint8_t *>(b.ScanLine(y))[x * (b.BitCount() / 8)];
}

} // namespace

TEST(PxUtility, ExifOrientationMovesEveryPixelExactly) {
    // Where source pixel (x, y) of a 4 x 2 picture lands, per orientation.
    struct Case {
        int Orientation, W, H;
        int (*X)(int x, int y);
        int (*Y)(int x, int y);
    } cases[] = {
        {2, 4, 2, [](int x, int) { return 3 - x; }, [](int, int y) { return y; }},
        {3, 4, 2, [](int x, int) { return 3 - x; }, [](int, int y) { return 1 - y; }},
        {4, 4, 2, [](int x, int) { return x; }, [](int, int y) { return 1 - y; }},
        {5, 2, 4, [](int, int y) { return y; }, [](int x, int) { return x; }},
        {6, 2, 4, [](int, int y) { return 1 - y; }, [](int x, int) { return x; }},
        {7, 2, 4, [](int, int y) { return 1 - y; }, [](int x, int) { return 3 - x; }},
        {8, 2, 4, [](int, int y) { return y; }, [](int x, int) { return 3 - x; }},
    };
    for (int64_t threshold : {int64_t(-1), int64_t(0)}) {
        testimg::TStorageScope storage(threshold);
        for (TPxPixelFormat f : {px8g, px16g, px24RGB, pxRGB48}) {
            for (const Case &c : cases) {
                TPxBitmap b;
                b.Allocate(4, 2, f);
                NumberPixels(b);
                b.SetAlpha(3, 0, 7);
                ApplyEXIFOrientation(b, c.Orientation);
                ASSERT_EQ(b.Width(), c.W) << c.Orientation;
                ASSERT_EQ(b.Height(), c.H) << c.Orientation;
                for (int y = 0; y < 2; ++y)
                    for (int x = 0; x < 4; ++x)
                        EXPECT_EQ(FirstByte(b, c.X(x, y), c.Y(x, y)), x + 10 * y)
                            << "orientation " << c.Orientation << " " << PxFormatName(f) << " pixel " << x << "," << y;
                EXPECT_EQ(b.GetAlpha(c.X(3, 0), c.Y(3, 0)), 7) << "alpha turns along";
            }
        }
    }
    // 6 on 1-bit: the top row is the left column read from bottom to top.
    TPxBitmap bits;
    bits.Allocate(4, 2, px1g);
    bits.Fill(0);
    static_cast<uint8_t *>(bits.ScanLine(1))[0] = 0x80; // (0, 1) white
    ApplyEXIFOrientation(bits, 6);
    EXPECT_EQ(bits.GetPixelRGB(0, 0).r, 255);
    EXPECT_EQ(bits.GetPixelRGB(1, 0).r, 0);
    // Values outside 2..8 change nothing.
    for (int o : {0, 1, 9}) {
        TPxBitmap b;
        b.Allocate(4, 2, px8g);
        NumberPixels(b);
        ApplyEXIFOrientation(b, o);
        EXPECT_EQ(b.Width(), 4);
        EXPECT_EQ(FirstByte(b, 1, 1), 11);
    }
}
