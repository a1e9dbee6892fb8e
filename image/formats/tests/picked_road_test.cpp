// The road a picked background or button picture takes: its parameters are read by content, the
// picture is loaded by content, transparency is drawn over white and a baseline JPEG (quality 80)
// is written that independent decoders read.
#include "codec_oracle.h"
#include "image/core/proc/render.h"
#include "image/formats/format_registry.h"
#include "image/formats/io_params.h"

#include <gtest/gtest.h>

using namespace codec_test;

namespace {

struct Picked {
    const char *Name;
    std::string Make; // shell command writing $F from src.ppm (run in the scratch folder)
    int Code;
    bool Transparent; // its left columns are transparent
};

class PickedPictureRoad : public ::testing::TestWithParam<Picked> {};

constexpr const char *Alpha = " -alpha set -channel A -fx 'i<4?0:1' +channel ";

TEST_P(PickedPictureRoad, BecomesABaselineJPEGOverWhite) {
    const Picked &p = GetParam();
    ScratchDir dir;
    WriteSourcePPM(dir / "src.ppm", 24, 16);
    const std::string file = dir / (std::string("picked.") + p.Name);
    std::string make = p.Make;
    make.replace(make.find("$F"), 2, file);
    ASSERT_EQ(Shell("(cd " + dir / "" + " && " + make + ")"), 0);

    TPxImageIO io;
    io.ReadParamsFromFile(file);
    ASSERT_EQ(io.Params().FileType, p.Code) << io.Params().GetFormatDescription();
    EXPECT_EQ(io.Params().Width, 24);
    io.LoadFromFileByContent(file);
    ASSERT_FALSE(io.Aborting);
    TPxBitmap &picture = *io.PxBitmap();
    EXPECT_EQ(picture.HasAlphaChannel(), p.Transparent);
    if (picture.HasAlphaChannel()) {
        TPxBitmap white;
        white.Allocate(picture.Width(), picture.Height(), px24RGB);
        white.Fill(0xFFFFFF);
        DrawToTPxBitmap(picture, white, nullptr, 0, 0, picture.Width(), picture.Height(), 0, 0, picture.Width(),
                        picture.Height(), true, false, 255, rfNone, 0);
        picture.Assign(&white);
        picture.RemoveAlphaChannel();
    }
    io.Params().JPEGQuality = 80;
    io.Params().JPEGProgressive = false;
    const std::string jpeg = dir / "converted.jpg";
    io.SaveToFileJPEG(jpeg);
    ASSERT_FALSE(io.Aborting);

    const Pnm decoded = ParsePnm(RunTool("djpeg -pnm '" + jpeg + "'"));
    ASSERT_EQ(decoded.Width, 24);
    ASSERT_EQ(decoded.Height, 16);
    const std::vector<uint8_t> header = ReadBytes(jpeg);
    bool baseline = false;
    for (size_t i = 0; i + 1 < header.size(); ++i)
        if (header[i] == 0xFF && header[i + 1] == 0xC0)
            baseline = true;
    EXPECT_TRUE(baseline);
    // A transparent pixel came out white, an opaque one near its colour (x 20, y 10: 220, 190, 200).
    auto at = [&](int x, int y, int c) { return int(decoded.Samples[(size_t(y) * 24 + x) * 3 + c]); };
    if (p.Transparent) {
        for (int c = 0; c < 3; ++c)
            EXPECT_GT(at(1, 8, c), 235);
    }
    EXPECT_NEAR(at(20, 10, 0), 220, 24);
    EXPECT_NEAR(at(20, 10, 1), 190, 24);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PickedPictureRoad,
    ::testing::Values(Picked{"png", IM + " src.ppm" + Alpha + "$F", ioPNG, true},
                      Picked{"gif", IM + " src.ppm" + Alpha + "$F", ioGIF, true},
                      Picked{"bmp", IM + " src.ppm BMP3:$F", ioBMP, false},
                      Picked{"ico", IM + " src.ppm" + Alpha + "a.png && icotool -c -b 32 -o $F a.png", ioICO, true},
                      Picked{"pcx", IM + " src.ppm PCX:$F", ioPCX, false},
                      Picked{"tga", IM + " src.ppm" + Alpha + "-orient TopLeft TGA:$F", ioTGA, true},
                      Picked{"ppm", "cp src.ppm $F", ioPXM, false}),
    [](const auto &Info) { return std::string(Info.param.Name); });

} // namespace
