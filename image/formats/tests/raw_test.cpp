// Camera RAW: a small DNG made here goes through LibRaw and our output stage (white point, gamma and
// brightness curve, border, half size, 16-bit output) with its EXIF resolution; Canon CIFF heaps give
// texts, sizes, maker-note arrays and the smallest thumbnail, and a heap that contains itself ends.
#include "format_test_support.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/meta/tiff_tags.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "image/formats/raw_codec.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>

using namespace fmt_test;

namespace {

// A little-endian TIFF writer just big enough for a one-strip DNG.
class TinyTIFF {
  public:
    void Short(uint16_t Tag, std::vector<uint16_t> V) { Add(Tag, 3, uint32_t(V.size()), Le16s(V)); }
    void Long(uint16_t Tag, uint32_t V) {
        Add(Tag, 4, 1, {uint8_t(V), uint8_t(V >> 8), uint8_t(V >> 16), uint8_t(V >> 24)});
    }
    void Byte(uint16_t Tag, std::vector<uint8_t> V) { Add(Tag, 1, uint32_t(V.size()), V); }
    void Ascii(uint16_t Tag, const std::string &S) {
        std::vector<uint8_t> v(S.begin(), S.end());
        v.push_back(0);
        Add(Tag, 2, uint32_t(v.size()), v);
    }
    // Numerators and denominators in pairs; Signed for SRATIONAL.
    void Rational(uint16_t Tag, std::vector<int32_t> Pairs, bool Signed = false) {
        std::vector<uint8_t> v;
        for (int32_t x : Pairs)
            for (int i = 0; i < 4; ++i)
                v.push_back(uint8_t(uint32_t(x) >> (8 * i)));
        Add(Tag, Signed ? 10 : 5, uint32_t(Pairs.size() / 2), v);
    }
    // The file: header, the directory, the out-of-line values, then Strip (its offset tag 273 is filled in).
    std::vector<uint8_t> Build(const std::vector<uint8_t> &Strip) {
        Long(273, 0);
        const uint32_t dirSize = uint32_t(2 + 12 * FTags.size() + 4);
        uint32_t extra = 8 + dirSize;
        std::vector<uint8_t> dir, values;
        auto put16 = [](std::vector<uint8_t> &b, uint32_t v) {
            b.push_back(uint8_t(v));
            b.push_back(uint8_t(v >> 8));
        };
        auto put32 = [&](std::vector<uint8_t> &b, uint32_t v) {
            put16(b, v & 0xFFFF);
            put16(b, v >> 16);
        };
        uint32_t valuesSize = 0;
        for (auto &[tag, e] : FTags)
            if (e.Data.size() > 4)
                valuesSize += uint32_t(e.Data.size() + (e.Data.size() & 1));
        const uint32_t stripAt = extra + valuesSize;
        put16(dir, uint32_t(FTags.size()));
        for (auto &[tag, e] : FTags) {
            if (tag == 273)
                e.Data = {uint8_t(stripAt), uint8_t(stripAt >> 8), uint8_t(stripAt >> 16), uint8_t(stripAt >> 24)};
            put16(dir, tag);
            put16(dir, e.Type);
            put32(dir, e.Count);
            if (e.Data.size() <= 4) {
                std::vector<uint8_t> inl = e.Data;
                inl.resize(4, 0);
                dir.insert(dir.end(), inl.begin(), inl.end());
            } else {
                put32(dir, extra + uint32_t(values.size()));
                values.insert(values.end(), e.Data.begin(), e.Data.end());
                if (e.Data.size() & 1)
                    values.push_back(0);
            }
        }
        put32(dir, 0);
        std::vector<uint8_t> out = {'I', 'I', 42, 0, 8, 0, 0, 0};
        out.insert(out.end(), dir.begin(), dir.end());
        out.insert(out.end(), values.begin(), values.end());
        out.insert(out.end(), Strip.begin(), Strip.end());
        return out;
    }

  private:
    struct Entry {
        uint16_t Type;
        uint32_t Count;
        std::vector<uint8_t> Data;
    };
    std::map<uint16_t, Entry> FTags;
    void Add(uint16_t Tag, uint16_t Type, uint32_t Count, std::vector<uint8_t> Data) {
        FTags[Tag] = {Type, Count, Data};
    }
    static std::vector<uint8_t> Le16s(const std::vector<uint16_t> &V) {
        std::vector<uint8_t> b;
        for (uint16_t x : V) {
            b.push_back(uint8_t(x));
            b.push_back(uint8_t(x >> 8));
        }
        return b;
    }
};

constexpr int SensorW = 64, SensorH = 48;

// An RGGB sensor lit grey: the left half at level 20000, the right half at 10000; 118 pixels per cm.
std::vector<uint8_t> TwoLevelDNG() {
    TinyTIFF t;
    t.Long(254, 0);
    t.Long(256, SensorW);
    t.Long(257, SensorH);
    t.Short(258, {16});
    t.Short(259, {1});
    t.Short(262, {32803});
    t.Ascii(271, "Testmaker");
    t.Ascii(272, "Cam One");
    t.Short(277, {1});
    t.Long(278, SensorH);
    t.Long(279, SensorW * SensorH * 2);
    t.Rational(282, {118, 1});
    t.Rational(283, {118, 1});
    t.Short(296, {3});
    t.Short(33421, {2, 2});
    t.Byte(33422, {0, 1, 1, 2});
    t.Byte(50706, {1, 4, 0, 0});
    t.Ascii(50708, "Testmaker Cam One");
    t.Long(50714, 0);
    t.Long(50717, 65535);
    // The camera sees linear sRGB: its XYZ matrix is the XYZ-to-sRGB matrix, so grey stays grey.
    t.Rational(50721,
               {3240479, 1000000, -1537150, 1000000, -498535, 1000000, -969256, 1000000, 1875992, 1000000, 41556,
                1000000, 55648, 1000000, -204043, 1000000, 1057311, 1000000},
               true);
    t.Rational(50728, {1, 1, 1, 1, 1, 1});
    t.Short(50778, {21});
    std::vector<uint8_t> strip;
    for (int y = 0; y < SensorH; ++y)
        for (int x = 0; x < SensorW; ++x) {
            const uint16_t v = x < SensorW / 2 ? 20000 : 10000;
            strip.push_back(uint8_t(v));
            strip.push_back(uint8_t(v >> 8));
        }
    return t.Build(strip);
}

// Grey level of the pixel (blue, green and red must agree within 2).
int GreyAt(TPxBitmap &B, int x, int y) {
    const auto *row = static_cast<const uint8_t *>(B.ScanLine(y));
    EXPECT_NEAR(row[3 * x], row[3 * x + 1], 2);
    EXPECT_NEAR(row[3 * x + 2], row[3 * x + 1], 2);
    return row[3 * x + 1];
}

} // namespace

TEST(CameraRAW, SyntheticDNGGoesThroughTheOutputStage) {
    std::vector<uint8_t> dng = TwoLevelDNG();
    TPxMemStream probe(dng.data(), int64_t(dng.size()));
    EXPECT_TRUE(IsRAWStream(probe));
    EXPECT_EQ(probe.Position(), 0);

    // The white point sits on the bright half, which the curve maps to full white; with gamma 0.6 the
    // half-bright side becomes 255.2 x 0.5 x 0.5^-0.4 = 168, with gamma 1.0 (a straight line) 128.
    const struct {
        double Gamma, Brightness;
        int Bright, Dark;
    } cases[] = {{0.6, 1.0, 255, 168}, {1.0, 1.0, 255, 128}, {1.0, 0.5, 128, 64}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Gamma);
        SCOPED_TRACE(c.Brightness);
        TPxImageIO io;
        io.Params().RAWGamma = c.Gamma;
        io.Params().RAWBrightness = c.Brightness;
        TPxMemStream s(dng.data(), int64_t(dng.size()));
        io.LoadFromStreamRAW(s);
        ASSERT_FALSE(io.Aborting);
        TPxBitmap &b = *io.PxBitmap();
        EXPECT_EQ(b.PixelFormat(), px24RGB);
        // Interpolated: a border of one pixel is trimmed on every side.
        EXPECT_EQ(b.Width(), SensorW - 2);
        EXPECT_EQ(b.Height(), SensorH - 2);
        EXPECT_NEAR(GreyAt(b, 10, 20), c.Bright, 3);
        EXPECT_NEAR(GreyAt(b, 50, 20), c.Dark, 3);
        EXPECT_EQ(io.Params().FileType, ioRAW);
        EXPECT_NE(io.Params().RAWCameraText.find("Cam One"), AnsiString::npos);
        // EXIF resolution of 118 per centimetre.
        EXPECT_EQ(io.Params().DpiX, 299);
        EXPECT_EQ(io.Params().EXIFMake, "Testmaker");
    }
}

TEST(CameraRAW, HalfSizeSixteenBitAndParametersOnly) {
    std::vector<uint8_t> dng = TwoLevelDNG();
    {
        TPxImageIO io;
        io.Params().RAWHalfSize = true;
        TPxMemStream s(dng.data(), int64_t(dng.size()));
        io.LoadFromStreamRAW(s);
        ASSERT_FALSE(io.Aborting);
        EXPECT_EQ(io.PxBitmap()->Width(), SensorW / 2);
        EXPECT_EQ(io.PxBitmap()->Height(), SensorH / 2);
    }
    {
        TPxImageIO io;
        io.SetNativePixelFormat(true);
        TPxMemStream s(dng.data(), int64_t(dng.size()));
        io.LoadFromStreamRAW(s);
        ASSERT_FALSE(io.Aborting);
        TPxBitmap &b = *io.PxBitmap();
        ASSERT_EQ(b.PixelFormat(), pxRGB48);
        const auto *row = static_cast<const uint8_t *>(b.ScanLine(20));
        const unsigned dark = row[6 * 50 + 2] | (row[6 * 50 + 3] << 8);
        EXPECT_NEAR(dark, 168.4 / 255 * 65535, 700);
    }
    {
        ScratchDir dir;
        WriteBytes(dir / "shot.dng", dng);
        TPxImageIO io;
        io.ReadParamsFromFileOfType(dir / "shot.dng", ioRAW);
        EXPECT_EQ(io.Params().FileType, ioRAW);
        EXPECT_EQ(io.Params().Width, SensorW);
        EXPECT_EQ(io.Params().Height, SensorH);
        EXPECT_EQ(io.PxBitmap()->Width(), 0);
        // A TIFF-structured file named as RAW is RAW; the same bytes named .tif are TIFF.
        WriteBytes(dir / "shot.nef", dng);
        WriteBytes(dir / "shot.tif", dng);
        EXPECT_EQ(DetectFileFormat(dir / "shot.nef", true), ioRAW);
        EXPECT_EQ(DetectFileFormat(dir / "shot.tif", false), ioTIFF);
    }
}

TEST(CameraRAW, UnknownDataAborts) {
    for (const std::vector<uint8_t> &bytes : {std::vector<uint8_t>(300, 7), std::vector<uint8_t>{'I', 'I', 42, 0}}) {
        TPxImageIO io;
        io.PxBitmap()->Allocate(2, 2, px24RGB);
        TPxMemStream s(bytes.data(), int64_t(bytes.size()));
        EXPECT_FALSE(IsRAWStream(s));
        io.LoadFromStreamRAW(s);
        EXPECT_TRUE(io.Aborting);
        EXPECT_EQ(io.PxBitmap()->Width(), 2);
    }
}

TEST(CameraRAW, OutputCurveAndWhitePoint) {
    std::vector<uint32_t> hist(8192, 0);
    hist[100] = 5; // the brightest 5 pixels: not above 1% of 1000
    hist[50] = 10; // with them 15: the white point
    hist[10] = 985;
    EXPECT_EQ(RAWWhitePoint(hist.data(), 1000, 0.01), 50 * 16);
    EXPECT_EQ(RAWWhitePoint(hist.data(), 1000, 0.5), 10 * 16);
    std::fill(hist.begin(), hist.end(), 0);
    EXPECT_EQ(RAWWhitePoint(hist.data(), 1000, 0.01), 1);

    std::vector<double> curve(65536), curve16(65536);
    BuildRAWCurve(0.6, 1.0, 800, false, curve.data());
    BuildRAWCurve(0.6, 1.0, 800, true, curve16.data());
    EXPECT_EQ(curve[0], 0);
    EXPECT_NEAR(curve[400], 442.0 / 800, 1e-12); // (2 x 400 / 800)^-0.4 = 1
    EXPECT_NEAR(curve[200], std::pow(0.5, -0.4) * 442.0 / 800, 1e-12);
    EXPECT_NEAR(curve16[200], curve[200] / 255 * 65535, 1e-9);
}

namespace {

// A CIFF heap: records with their data in the heap, the table at its end.
struct CiffHeap {
    std::vector<uint8_t> Data;
    std::vector<std::array<uint32_t, 3>> Records; // type, size, offset

    void Add(uint16_t Type, const std::vector<uint8_t> &Payload) {
        Records.push_back({Type, uint32_t(Payload.size()), uint32_t(Data.size())});
        Data.insert(Data.end(), Payload.begin(), Payload.end());
    }
    // A record pointing at an arbitrary place of this heap.
    void AddRaw(uint16_t Type, uint32_t Size, uint32_t Offset) { Records.push_back({Type, Size, Offset}); }
    std::vector<uint8_t> Build() const {
        std::vector<uint8_t> b = Data;
        const auto table = uint32_t(b.size());
        auto put = [&](uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                b.push_back(uint8_t(v >> (8 * i)));
        };
        put(uint32_t(Records.size()), 2);
        for (const auto &r : Records) {
            put(r[0], 2);
            put(r[1], 4);
            put(r[2], 4);
        }
        put(table, 4);
        return b;
    }
};

std::vector<uint8_t> Text(const std::string &a, const std::string &b = {}) {
    std::vector<uint8_t> v(a.begin(), a.end());
    v.push_back(0);
    v.insert(v.end(), b.begin(), b.end());
    if (!b.empty())
        v.push_back(0);
    return v;
}

std::vector<uint8_t> Jpeg(int W, int H) {
    TPxImageIO io;
    io.PxBitmap()->Allocate(W, H, px24RGB);
    TMemoryStream s;
    io.SaveToStreamJPEG(s);
    const auto *p = static_cast<const uint8_t *>(s.Memory());
    return {p, p + s.Size()};
}

std::vector<uint8_t> CiffFile(const CiffHeap &Root) {
    std::vector<uint8_t> f = {'I', 'I', 26, 0, 0, 0, 'H', 'E', 'A', 'P', 'C', 'C', 'D', 'R'};
    f.resize(26, 0);
    const std::vector<uint8_t> heap = Root.Build();
    f.insert(f.end(), heap.begin(), heap.end());
    return f;
}

} // namespace

TEST(CameraRAW, CIFFHeapsGiveTextsArraysAndTheSmallestThumbnail) {
    CiffHeap nested;
    nested.Add(0x0805, Text("Nested description"));
    nested.Add(0x2008, Jpeg(16, 12));
    CiffHeap root;
    root.Add(0x080A, Text("Canon", "PowerShot Z"));
    root.Add(0x080B, Text("Firmware 1.0"));
    root.Add(0x1810, {0x40, 0x01, 0, 0, 0xF0, 0, 0, 0}); // 320 x 240
    root.Add(0x2007, Jpeg(32, 24));
    root.Add(0x102A, {1, 0, 2, 0, 3, 0});
    root.Add(0x300A, nested.Build());
    const std::vector<uint8_t> file = CiffFile(root);

    TIOParamsVals p;
    TPxMemStream s(file.data(), int64_t(file.size()));
    ReadCIFFInfo(s, p);
    EXPECT_EQ(p.EXIFMake, "Canon");
    EXPECT_EQ(p.EXIFModel, "PowerShot Z");
    EXPECT_EQ(p.EXIFSoftware, "Firmware 1.0");
    EXPECT_EQ(p.EXIFImageDescription, "Nested description");
    EXPECT_EQ(p.EXIFExifImageWidth, 320);
    EXPECT_EQ(p.EXIFExifImageHeight, 240);
    ASSERT_TRUE(p.EXIFThumbnail);
    EXPECT_EQ(p.EXIFThumbnail->Width(), 16);
    EXPECT_EQ(p.EXIFThumbnail->Height(), 12);
    // The maker note: one entry (tag 4, type 3, 3 values at offset 14), then the values.
    ASSERT_TRUE(p.EXIFMakerNote);
    const auto *note = static_cast<const uint8_t *>(p.EXIFMakerNote->Data()->Memory());
    ASSERT_EQ(p.EXIFMakerNote->Data()->Size(), 2 + 12 + 6);
    const uint8_t expected[] = {1, 0, 4, 0, 3, 0, 3, 0, 0, 0, 14, 0, 0, 0, 1, 0, 2, 0, 3, 0};
    EXPECT_EQ(std::memcmp(note, expected, sizeof expected), 0);
}

TEST(CameraRAW, CIFFHeapThatContainsItselfEnds) {
    CiffHeap root;
    root.Add(0x080A, Text("Loop", "Cam"));
    // A nested heap record covering the whole root heap, table included: a cycle without the limit.
    const uint32_t size = uint32_t(root.Data.size() + 2 + 10 * 2 + 4);
    root.AddRaw(0x300A, size, 0);
    const std::vector<uint8_t> file = CiffFile(root);
    TIOParamsVals p;
    TPxMemStream s(file.data(), int64_t(file.size()));
    ReadCIFFInfo(s, p);
    EXPECT_EQ(p.EXIFMake, "Loop");
    // Not CIFF: nothing is read or changed.
    TIOParamsVals q;
    q.EXIFMake = "kept";
    const uint8_t junk[20] = {'I', 'I', 26, 0, 0, 0, 'H', 'E', 'A', 'P', 'X'};
    TPxMemStream j(junk, sizeof junk);
    ReadCIFFInfo(j, q);
    EXPECT_EQ(q.EXIFMake, "kept");
    EXPECT_FALSE(q.EXIFThumbnail);
}

TEST(CameraRAW, FortyFiveDegreeLayoutIsStraightened) {
    // 12 x 12 with the first 4 pixels of row 0 black: L = 4, N = 11, so 2N = 22 columns of D = 2W - 2L - 4 = 12
    // rows. Output pixel (x, k - 1) with k + x even is the source pixel where y + x = k + N - 5 and
    // (x + N - y - 1) div 2 = x div 2: for k = 2, x = 4 that is source (1, 7).
    auto colour = [](int x, int y) { return TRGB{uint8_t(200), uint8_t(7), uint8_t(x * 16 + y)}; };
    for (const bool sixteen : {false, true}) {
        SCOPED_TRACE(sixteen);
        TPxBitmap b;
        b.Allocate(12, 12, sixteen ? pxRGB48 : px24RGB);
        for (int y = 0; y < 12; ++y) {
            auto *row = static_cast<uint8_t *>(b.ScanLine(y));
            for (int x = 0; x < 12; ++x) {
                const TRGB c = y == 0 && x < 4 ? TRGB{} : colour(x, y);
                if (sixteen) {
                    const uint8_t rgb[3] = {c.r, c.g, c.b};
                    for (int j = 0; j < 3; ++j) {
                        row[6 * x + 2 * j] = 0;
                        row[6 * x + 2 * j + 1] = rgb[j];
                    }
                } else {
                    std::memcpy(row + 3 * x, &c, 3);
                }
            }
        }
        if (sixteen)
            UnrotateFujiImage16(b);
        else
            UnrotateFujiImage8(b);
        ASSERT_EQ(b.Width(), 22);
        ASSERT_EQ(b.Height(), 12);
        const auto *row = static_cast<const uint8_t *>(b.ScanLine(1));
        const TRGB want = colour(1, 7);
        if (sixteen) {
            EXPECT_EQ(row[6 * 4 + 1], want.r);
            EXPECT_EQ(row[6 * 4 + 5], want.b);
        } else {
            EXPECT_EQ(row[3 * 4 + 2], want.r);
            EXPECT_EQ(row[3 * 4], want.b);
        }
        // Column 0 is black.
        EXPECT_EQ(row[0] | row[1] | row[2], 0);
    }
}
