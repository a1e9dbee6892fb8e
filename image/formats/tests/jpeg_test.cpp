// The JPEG codec through the I/O component: colour spaces and parameters, parameters-only reads,
// markers and IPTC through a load and a save, baseline saves an independent decoder reads, and damaged
// files that must end in the abort flag, never in a crash.
#include "format_test_support.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "image/formats/jpeg_codec.h"
#include "platform/core/streams.h"
#include "platform/testing/damaged_copies.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fmt_test;

namespace {

// The bitmap as 8-bit RGB samples in file order.
std::vector<uint8_t> RGBSamples(TPxBitmap &b) {
    std::vector<uint8_t> out;
    for (int y = 0; y < b.Height(); ++y) {
        const auto *row = static_cast<const uint8_t *>(b.ScanLine(y));
        for (int x = 0; x < b.Width(); ++x)
            out.insert(out.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
    }
    return out;
}

bool HasSOF(const std::vector<uint8_t> &b, uint8_t sof) {
    for (size_t i = 2; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == sof)
            return true;
    return false;
}

} // namespace

TEST(JPEGCodec, ColourSpacesReadWithTheirParameters) {
    struct Case {
        const char *file;
        int colorSpace, samples;
        bool progressive;
        const char *description;
    } cases[] = {
        {"baseline.jpg", 2, 3, false, "JPEG Bitmap (JPG) YCbCr"},
        {"progressive.jpg", 2, 3, true, "JPEG Bitmap (JPG) YCbCr"},
        {"grey.jpg", 1, 1, false, "JPEG Bitmap (JPG) Gray level"},
        {"cmyk.jpg", 3, 4, false, "JPEG Bitmap (JPG) CMYK"},
        {"ycck.jpg", 4, 4, false, "JPEG Bitmap (JPG) YCbCrK"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        TPxImageIO io;
        io.ReadParamsFromFile(Fixture(c.file));
        EXPECT_EQ(io.Params().FileType, ioJPEG);
        EXPECT_EQ(io.Params().GetFormatDescription(), c.description);
        EXPECT_EQ(io.Params().JPEGProgressive, c.progressive);
        EXPECT_EQ(io.Params().Width, 24);
        EXPECT_EQ(io.Params().Height, 16);
        EXPECT_TRUE(io.PxBitmap()->IsEmpty()) << "reading parameters decoded the picture";

        io.LoadFromFile(Fixture(c.file));
        ASSERT_FALSE(io.Aborting);
        EXPECT_EQ(io.Params().JPEGColorSpace, c.colorSpace);
        EXPECT_EQ(io.Params().SamplesPerPixel, c.samples);
        ASSERT_EQ(io.PxBitmap()->PixelFormat(), px24RGB);
        ASSERT_EQ(io.PxBitmap()->Width(), 24);
        // The top-left block of the source is pure red, whatever the colour space kept of it.
        const TRGB corner = io.PxBitmap()->GetPixelRGB(1, 1);
        if (c.colorSpace == 1) {
            EXPECT_EQ(corner.r, corner.g);
            EXPECT_EQ(corner.g, corner.b);
        } else {
            EXPECT_GT(corner.r, 200);
            EXPECT_LT(corner.g, 60);
            EXPECT_LT(corner.b, 60);
        }
    }
}

TEST(JPEGCodec, PixelsMatchTheReferenceDecoder) {
    for (const char *file : {"baseline.jpg", "progressive.jpg", "grey.jpg"}) {
        SCOPED_TRACE(file);
        TPxImageIO io;
        io.LoadFromFileJPEG(Fixture(file));
        ASSERT_FALSE(io.Aborting);
        const Pnm ref = ParsePnm(RunTool("djpeg -ppm " + Fixture(file)));
        ASSERT_EQ(ref.Width, io.PxBitmap()->Width());
        std::vector<uint8_t> expected;
        for (uint16_t v : ref.Samples) // a grey reference has one sample per pixel
            expected.insert(expected.end(), ref.Channels == 1 ? 3 : 1, uint8_t(v));
        EXPECT_EQ(RGBSamples(*io.PxBitmap()), expected);
    }
}

TEST(JPEGCodec, NativeCMYKKeepsTheFileSamples) {
    TPxImageIO io;
    io.SetNativePixelFormat(true);
    io.LoadFromFile(Fixture("cmyk.jpg"));
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(io.PxBitmap()->PixelFormat(), pxCMYK);
}

TEST(JPEGCodec, ParametersOnlyOfAProgressiveFileKeepsTheBitmapAndMarkers) {
    TPxImageIO io;
    io.PxBitmap()->Allocate(3, 2, px8g);
    TFileStream f(Fixture("markers.jpg"), fmOpenRead);
    io.ReadParamsFromStreamOfType(f, ioJPEG);
    EXPECT_EQ(io.Params().FileType, ioJPEG);
    EXPECT_EQ(io.PxBitmap()->Width(), 3);
    EXPECT_EQ(io.PxBitmap()->PixelFormat(), px8g);
    EXPECT_GE(io.Params().JPEGMarkers.Count(), 3);
    EXPECT_EQ(io.Params().IPTCInfo.Count() > 0, true);
}

TEST(JPEGCodec, ScaledReadPicksTheSmallestCoveringScale) {
    TPxImageIO io;
    io.Params().JPEGScale = 0;
    io.Params().Width = 6;
    io.Params().Height = 4;
    io.LoadFromFile(Fixture("baseline.jpg"));
    EXPECT_EQ(io.Params().JPEGScaleUsed, 4);
    EXPECT_EQ(io.PxBitmap()->Width(), 6);
    EXPECT_EQ(io.Params().JPEGOriginalWidth, 24);
}

TEST(JPEGCodec, MarkersAndIPTCSurviveALoadAndASave) {
    ScratchDir dir;
    TPxImageIO io;
    io.LoadFromFile(Fixture("markers.jpg"));
    ASSERT_FALSE(io.Aborting);
    const TPxMarkerList before = io.Params().JPEGMarkers;
    ASSERT_GE(io.Params().IPTCInfo.Count(), 2);
    std::vector<std::string> captions;
    for (int i = 0; i < io.Params().IPTCInfo.Count(); ++i)
        captions.emplace_back(reinterpret_cast<const char *>(io.Params().IPTCInfo.DataAt(i)),
                              size_t(io.Params().IPTCInfo.DataLengthAt(i)));
    io.SaveToFile(dir / "out.jpg");
    ASSERT_FALSE(io.Aborting);

    TPxImageIO back;
    back.ReadParamsFromFile(dir / "out.jpg");
    const TPxMarkerList &after = back.Params().JPEGMarkers;
    ASSERT_EQ(after.Count(), before.Count());
    for (int i = 0; i < before.Count(); ++i) {
        EXPECT_EQ(after.MarkerType(i), before.MarkerType(i));
        if (before.MarkerType(i) == 0xE1) {
            // The EXIF block is rebuilt from the fields read.
            EXPECT_EQ(std::memcmp(after.MarkerData(i), "Exif", 5), 0);
            continue;
        }
        ASSERT_EQ(after.MarkerLength(i), before.MarkerLength(i));
        EXPECT_EQ(std::memcmp(after.MarkerData(i), before.MarkerData(i), size_t(before.MarkerLength(i))), 0);
    }
    ASSERT_EQ(back.Params().IPTCInfo.Count(), int(captions.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(back.Params().IPTCInfo.DataAt(1)), captions[1].size()),
              captions[1]);

    // An edited IPTC list replaces the APP13 marker on the next save.
    back.LoadFromFile(dir / "out.jpg");
    back.Params().IPTCInfo.AddRecord(2, 105, "Headline", 8);
    back.SaveToFile(dir / "edited.jpg");
    TPxImageIO third;
    third.ReadParamsFromFile(dir / "edited.jpg");
    ASSERT_EQ(third.Params().IPTCInfo.Count(), int(captions.size()) + 1);
    EXPECT_EQ(third.Params().IPTCInfo.DatasetNumberAt(int(captions.size())), 105);
}

TEST(JPEGCodec, QualityEightySaveIsABaselineFileTheReferenceDecoderReads) {
    ScratchDir dir;
    TPxImageIO io;
    io.LoadFromFile(Fixture("progressive.jpg"));
    io.Params().JPEGProgressive = false;
    io.Params().JPEGQuality = 80;
    io.Params().DpiX = 0;
    io.SaveToFileJPEG(dir / "out.jpg");
    ASSERT_FALSE(io.Aborting);
    const auto bytes = ReadBytes(dir / "out.jpg");
    EXPECT_TRUE(HasSOF(bytes, 0xC0));
    EXPECT_FALSE(HasSOF(bytes, 0xC2));
    int rc = -1;
    const Pnm ref = ParsePnm(RunTool("djpeg -ppm " + dir / "out.jpg", &rc));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ref.Width, 24);
    EXPECT_EQ(ref.Height, 16);
    TPxImageIO back;
    back.ReadParamsFromFile(dir / "out.jpg");
    EXPECT_FALSE(back.Params().JPEGProgressive);
    EXPECT_EQ(back.Params().DpiX, 300); // no resolution: the default one is written
}

TEST(JPEGCodec, EveryWrittenColourSpaceReadsBack) {
    TPxImageIO src;
    src.LoadFromFile(Fixture("baseline.jpg"));
    for (int space : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(space);
        TMemoryStream m;
        src.Params().JPEGColorSpace = uint8_t(space);
        src.Params().JPEGQuality = 95;
        src.SaveToStreamJPEG(m);
        ASSERT_FALSE(src.Aborting);
        m.SetPosition(0);
        TPxImageIO back;
        back.LoadFromStream(m);
        ASSERT_FALSE(back.Aborting);
        EXPECT_EQ(back.Params().JPEGColorSpace, space);
        const TRGB corner = back.PxBitmap()->GetPixelRGB(1, 1);
        EXPECT_GT(corner.r, 60); // red, or its grey level
        if (space != 1) {
            EXPECT_LT(corner.g, 60);
        }
    }
}

TEST(JPEGCodec, StreamHeaderWrittenAndSkipped) {
    TPxImageIO io;
    io.LoadFromFile(Fixture("grey.jpg"));
    io.StreamHeaders = true;
    TMemoryStream m;
    io.SaveToStreamJPEG(m);
    m.WriteBuffer("tail", 4);
    const auto *p = static_cast<const uint8_t *>(m.Memory());
    EXPECT_EQ(std::memcmp(p, "JFIF", 4), 0);
    const uint32_t length = p[8] | (p[9] << 8) | (p[10] << 16) | (uint32_t(p[11]) << 24);
    EXPECT_EQ(int64_t(length), m.Size() - 16);
    m.SetPosition(0);
    TPxImageIO back;
    back.LoadFromStream(m);
    EXPECT_FALSE(back.Aborting);
    EXPECT_EQ(m.Position(), m.Size() - 4);
}

TEST(JPEGCodec, DamagedFilesEndInTheAbortFlag) {
    const auto good = ReadBytes(Fixture("progressive.jpg"));
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        bool mustAbort;
    } cases[] = {
        {"empty", {}, true},
        {"only SOI", {0xFF, 0xD8, 0xFF}, true},
        {"cut in the header", {good.begin(), good.begin() + 100}, true},
        {"cut in the scans", {good.begin(), good.begin() + long(good.size() * 2 / 3)}, false},
        {"100 bytes of junk first",
         [&] {
             std::vector<uint8_t> b(100, 0);
             b.insert(b.end(), good.begin(), good.end());
             return b;
         }(),
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPxImageIO io;
        TPxMemStream s(c.bytes.data(), int64_t(c.bytes.size()));
        io.LoadFromStreamJPEG(s);
        if (c.mustAbort) {
            EXPECT_TRUE(io.Aborting);
        } else {
            EXPECT_TRUE(io.Aborting || io.Params().JPEGWarningTotal > 0);
        }
    }
    // Every cut and flipped copy: a result of the stated size or the abort flag, never a crash.
    testsupport::ReplayDamagedCopies({reinterpret_cast<const char *>(good.data()), good.size()},
                                     [](const std::string &Bytes) {
                                         TPxImageIO io;
                                         TPxMemStream s(Bytes.data(), int64_t(Bytes.size()));
                                         io.LoadFromStreamJPEG(s);
                                         if (!io.Aborting) {
                                             EXPECT_EQ(io.PxBitmap()->Width(), io.Params().Width);
                                         }
                                     });
}

TEST(JPEGCodec, ReadParamsOfAMismatchedNameOrMissingFileIsNothing) {
    ScratchDir dir;
    WriteBytes(dir / "picture.png", ReadBytes(Fixture("baseline.jpg")));
    TPxImageIO io;
    int finished = 0;
    io.OnFinishWork = [&](TObject *) { ++finished; };
    io.ReadParamsFromFile(dir / "picture.png");
    EXPECT_EQ(io.Params().FileType, 0);
    EXPECT_EQ(io.Params().GetFormatDescription(), "");
    io.ReadParamsFromFile(dir / "missing.jpg");
    EXPECT_EQ(io.Params().FileType, 0);
    EXPECT_EQ(io.Params().FileName, dir / "missing.jpg");
    EXPECT_EQ(finished, 2);
}

TEST(JPEGCodec, FailedSaveLeavesThePreviousFile) {
    ScratchDir dir;
    WriteBytes(dir / "keep.jpg", {1, 2, 3});
    TPxImageIO io; // empty bitmap: the writer refuses it
    EXPECT_THROW(io.SaveToFileJPEG(dir / "keep.jpg"), Exception);
    EXPECT_TRUE(io.Aborting);
    EXPECT_EQ(ReadBytes(dir / "keep.jpg"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(dir / "keep.jpg").parent_path()),
                            std::filesystem::directory_iterator()),
              1); // no temporary file left behind
    EXPECT_THROW(io.SaveToFileJPEG(dir / "no/such/folder.jpg"), Exception);
}
