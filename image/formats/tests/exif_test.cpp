// EXIF through JPEG files: blocks written by an independent tool read into the parameters, a load and a
// save that keep them (checked by the same tool), the thumbnail, and damaged blocks that must leave the
// picture readable.
#include "format_test_support.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/meta/tiff_tags.h"
#include "image/formats/exif_block.h"
#include "image/formats/image_io.h"
#include "image/formats/jpeg_codec.h"
#include "image/formats/progress.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fmt_test;

namespace {

std::string ToolText(const std::string &Command) {
    const auto out = RunTool(Command);
    return {out.begin(), out.end()};
}

// baseline.jpg (24 x 16, JFIF aspect ratio only) with the tool's EXIF settings.
std::string TaggedCopy(const ScratchDir &Dir, const std::string &Name, const std::string &Settings) {
    const std::string path = Dir / Name;
    WriteBytes(path, ReadBytes(Fixture("baseline.jpg")));
    int rc = -1;
    RunTool("exiv2 -q " + Settings + " " + path, &rc);
    EXPECT_EQ(rc, 0) << "the tool could not write " << Settings;
    return path;
}

const char *const CameraSettings =
    "-M'set Exif.Image.Make Ascii TestCam' -M'set Exif.Image.Model Ascii Model X100' "
    "-M'set Exif.Image.DateTime Ascii 2024:05:06 07:08:09' "
    "-M'set Exif.Photo.DateTimeOriginal Ascii 2024:05:06 07:08:00' -M'set Exif.Image.Orientation Short 6' "
    "-M'set Exif.Image.XResolution Rational 300/1' -M'set Exif.Image.YResolution Rational 300/1' "
    "-M'set Exif.Image.ResolutionUnit Short 2' -M'set Exif.Photo.ExposureTime Rational 1/125' "
    "-M'set Exif.Photo.FNumber Rational 28/10' -M'set Exif.Photo.ISOSpeedRatings Short 200' "
    "-M'set Exif.Photo.Flash Short 16' -M'set Exif.Photo.ExposureBiasValue SRational -1/3' -M'set "
    "Exif.Photo.UserComment charset=Ascii Hello there'";

// A JPEG file: baseline.jpg with Block as an APP1 marker right after the start of image.
std::vector<uint8_t> WithAPP1(const std::vector<uint8_t> &Block) {
    std::vector<uint8_t> jpeg = ReadBytes(Fixture("baseline.jpg"));
    const size_t length = Block.size() + 2;
    std::vector<uint8_t> marker = {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)};
    marker.insert(marker.end(), Block.begin(), Block.end());
    jpeg.insert(jpeg.begin() + 2, marker.begin(), marker.end());
    return jpeg;
}

// A little-endian EXIF block put together by hand: "Exif", 0, 0, then the TIFF bytes.
struct BlockBuilder {
    std::vector<uint8_t> Tiff = {'I', 'I', 42, 0, 8, 0, 0, 0};
    void U16(uint32_t v) { Tiff.insert(Tiff.end(), {uint8_t(v), uint8_t(v >> 8)}); }
    void U32(uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
    void Entry(uint16_t Tag, uint16_t Type, uint32_t Count, uint32_t Value) {
        U16(Tag), U16(Type), U32(Count), U32(Value);
    }
    void Set32(size_t At, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            Tiff[At + i] = uint8_t(v >> (8 * i));
    }
    std::vector<uint8_t> Block() const {
        std::vector<uint8_t> out = {'E', 'x', 'i', 'f', 0, 0};
        out.insert(out.end(), Tiff.begin(), Tiff.end());
        return out;
    }
};

} // namespace

TEST(EXIF, FieldsWrittenByTheToolAreRead) {
    ScratchDir dir;
    const std::string path = TaggedCopy(dir, "camera.jpg", CameraSettings);
    TPxImageIO io;
    io.LoadFromFile(path);
    ASSERT_FALSE(io.Aborting);
    const TIOParamsVals &p = io.Params();
    EXPECT_TRUE(p.EXIFPresent);
    EXPECT_EQ(p.EXIFMake, "TestCam");
    EXPECT_EQ(p.EXIFModel, "Model X100");
    EXPECT_EQ(p.EXIFDateTime, "2024:05:06 07:08:09");
    EXPECT_EQ(p.EXIFDateTimeOriginal, "2024:05:06 07:08:00");
    EXPECT_EQ(p.EXIFOrientation, 6);
    EXPECT_EQ(p.TIFFOrientation, 6);
    EXPECT_DOUBLE_EQ(p.EXIFExposureTime, 1.0 / 125);
    EXPECT_DOUBLE_EQ(p.EXIFFNumber, 2.8);
    EXPECT_EQ(p.EXIFISOSpeedRatings[0], 200);
    EXPECT_EQ(p.EXIFFlash, 16);
    EXPECT_EQ(p.EXIFUserCommentCode, std::string("ASCII\0\0\0", 8));
    EXPECT_EQ(p.EXIFUserComment, "Hello there");
    // The JFIF header only gives an aspect ratio, so the EXIF resolution is the DPI.
    EXPECT_EQ(p.DpiX, 300);
    EXPECT_EQ(p.DpiY, 300);
    // Without the orientation setting the picture stays as stored.
    EXPECT_EQ(io.PxBitmap()->Width(), 24);

    TPxImageIO upright;
    upright.Params().JPEGEnableAdjustOrientation = true;
    upright.LoadFromFile(path);
    ASSERT_FALSE(upright.Aborting);
    EXPECT_EQ(upright.PxBitmap()->Width(), 16);
    EXPECT_EQ(upright.PxBitmap()->Height(), 24);
    // The red block of the top-left corner is at the top right after a quarter turn clockwise.
    EXPECT_GT(upright.PxBitmap()->GetPixelRGB(14, 1).r, 200);

    // A later file without EXIF leaves nothing of this one behind.
    io.LoadFromFile(Fixture("baseline.jpg"));
    EXPECT_FALSE(io.Params().EXIFPresent);
    EXPECT_TRUE(io.Params().EXIFMake.empty());
}

TEST(EXIF, ResolutionUnitDecidesTheDPI) {
    struct Case {
        const char *settings;
        int dpi;
    } cases[] = {
        {"-M'set Exif.Image.XResolution Rational 180/1' -M'set Exif.Image.YResolution Rational 180/1' "
         "-M'set Exif.Image.ResolutionUnit Short 2'",
         180},
        {"-M'set Exif.Image.XResolution Rational 100/1' -M'set Exif.Image.YResolution Rational 100/1' "
         "-M'set Exif.Image.ResolutionUnit Short 3'",
         254},
    };
    ScratchDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.settings);
        TPxImageIO io;
        io.ReadParamsFromFile(TaggedCopy(dir, "res.jpg", c.settings));
        EXPECT_TRUE(io.Params().EXIFPresent);
        EXPECT_EQ(io.Params().DpiX, c.dpi);
        EXPECT_EQ(io.Params().DpiY, c.dpi);
    }
}

TEST(EXIF, LoadAndSaveKeepTheFields) {
    ScratchDir dir;
    TPxImageIO io;
    io.LoadFromFile(TaggedCopy(dir, "camera.jpg", CameraSettings));
    ASSERT_TRUE(io.Params().EXIFPresent);
    io.SaveToFile(dir / "out.jpg");
    ASSERT_FALSE(io.Aborting);

    const std::string listed = ToolText("exiv2 -pa " + dir / "out.jpg");
    for (const char *line : {"Exif.Image.Make                              Ascii       8  TestCam",
                             "Exif.Image.Model                             Ascii      11  Model X100",
                             "Exif.Image.Orientation                       Short       1  right, top",
                             "Exif.Image.DateTime                          Ascii      20  2024:05:06 07:08:09",
                             "Exif.Photo.DateTimeOriginal                  Ascii      20  2024:05:06 07:08:00",
                             "Exif.Photo.ExposureTime                      Rational    1  1/125 s",
                             "Exif.Photo.FNumber                           Rational    1  F2.8",
                             "Exif.Photo.ISOSpeedRatings                   Short       1  200",
                             "Exif.Image.XResolution                       Rational    1  300",
                             "Exif.Photo.ExposureBiasValue                 SRational   1  -1/3 EV",
                             "Exif.Photo.UserComment                       Undefined  19  charset=Ascii Hello there"})
        EXPECT_NE(listed.find(line), std::string::npos) << line << "\nin:\n" << listed;

    // Our own reader gets the same fields back, and a copied record builds the same block.
    TPxImageIO back;
    back.LoadFromFile(dir / "out.jpg");
    EXPECT_EQ(back.Params().EXIFModel, "Model X100");
    EXPECT_EQ(back.Params().EXIFOrientation, 6);
    EXPECT_EQ(back.Params().EXIFUserComment, "Hello there");
    TIOParamsVals copy;
    CopyEXIFParams(back.Params(), copy);
    EXPECT_EQ(SaveEXIFBlock(copy), SaveEXIFBlock(back.Params()));
}

TEST(EXIF, ThumbnailUpToThreeHundredPixelsIsRead) {
    ScratchDir dir;
    // A 12 x 8 thumbnail, and a 400 x 8 picture that is too large for one.
    for (const auto &[name, width] : {std::pair{"small.jpg", 12}, std::pair{"wide.jpg", 400}}) {
        TPxBitmap b;
        b.Allocate(width, 8, px24RGB);
        TIOParamsVals params;
        std::atomic<bool> aborting{false};
        TProgressRecord progress;
        progress.Aborting = &aborting;
        TFileStream out(dir / name, fmCreate);
        WriteJPEGStream(out, b, params, progress);
    }
    struct Case {
        std::string thumbnail;
        int width;
    } cases[] = {{dir / "small.jpg", 12}, {dir / "wide.jpg", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.thumbnail);
        const std::string path = TaggedCopy(dir, "thumb.jpg", "-M'set Exif.Image.Make Ascii TestCam'");
        WriteBytes(dir / "thumb-thumb.jpg", ReadBytes(c.thumbnail));
        int rc = -1;
        RunTool("exiv2 -q -it " + path, &rc);
        ASSERT_EQ(rc, 0);

        TPxImageIO io;
        io.Params().JPEGGetEXIFThumbnail = true;
        io.LoadFromFile(path);
        ASSERT_FALSE(io.Aborting);
        ASSERT_TRUE(io.Params().EXIFThumbnail);
        EXPECT_EQ(io.Params().EXIFThumbnail->Width(), c.width);
        // The thumbnail in place of the picture when there is one, else the picture.
        EXPECT_EQ(io.PxBitmap()->Width(), c.width ? c.width : 24);
        if (c.width == 0) {
            EXPECT_TRUE(io.Params().EXIFThumbnail->IsEmpty());
        }
    }
}

TEST(EXIF, DamagedBlocksLeaveThePictureReadable) {
    struct Case {
        const char *name;
        std::vector<uint8_t> block;
        bool present; // whether the main directory could be read
    };
    std::vector<Case> cases;
    {
        BlockBuilder b; // first directory past the end
        b.Set32(4, 0x7FFFFFF0);
        cases.push_back({"directory offset past the block", b.Block(), false});
    }
    {
        BlockBuilder b; // a count of 65535 entries in a short block
        b.U16(0xFFFF);
        b.U32(0);
        cases.push_back({"entry count beyond the block", b.Block(), false});
    }
    {
        BlockBuilder b; // Make with a huge count, EXIF pointer past the block, the next directory itself
        b.U16(3);
        b.Entry(271, 2, 0xFFFFFFF0u, 100);
        b.Entry(272, 2, 4, 'A' | 'B' << 8 | 'C' << 16);
        b.Entry(34665, 4, 1, 0x7FFFFFF0);
        b.U32(8);
        cases.push_back({"huge count, pointer past the block, loop", b.Block(), true});
    }
    {
        BlockBuilder b; // directory 1 loops back to directory 0 and its thumbnail lies past the block
        b.U16(1);
        b.Entry(272, 2, 4, 'A' | 'B' << 8 | 'C' << 16);
        b.U32(26);
        b.U16(2);
        b.Entry(513, 4, 1, 20);
        b.Entry(514, 4, 1, 0x7FFFFFFF);
        b.U32(8);
        cases.push_back({"thumbnail past the block", b.Block(), true});
    }
    {
        BlockBuilder b; // a maker note claiming 5000 entries, and one past the block
        b.U16(2);
        b.Entry(272, 2, 4, 'A' | 'B' << 8 | 'C' << 16);
        b.Entry(34665, 4, 1, 38);
        b.U32(0);
        b.U16(2);
        b.Entry(37500, 7, 8, 68);
        b.Entry(37510, 7, 0xFFFFFFFFu, 0);
        b.U32(0);
        b.U16(5000);
        b.U16(0), b.U32(0);
        cases.push_back({"maker note and comment beyond the block", b.Block(), true});
    }
    cases.push_back({"not an EXIF block", {'h', 't', 't', 'p', ':', '/', '/', 0, 1, 2}, false});
    cases.push_back({"header only", {'E', 'x', 'i', 'f', 0, 0, 'I', 'I'}, false});

    ScratchDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir / "bad.jpg", WithAPP1(c.block));
        TPxImageIO io;
        io.Params().JPEGGetEXIFThumbnail = true;
        io.LoadFromFile(dir / "bad.jpg");
        ASSERT_FALSE(io.Aborting);
        EXPECT_EQ(io.PxBitmap()->Width(), 24);
        EXPECT_EQ(io.Params().EXIFPresent, c.present);
        if (c.present) {
            EXPECT_EQ(io.Params().EXIFModel, "ABC");
            EXPECT_TRUE(io.Params().EXIFMake.empty());
            EXPECT_TRUE(io.Params().EXIFUserComment.empty());
            EXPECT_EQ(io.Params().EXIFMakerNote->Data()->Size(), 0);
            EXPECT_TRUE(io.Params().EXIFThumbnail->IsEmpty());
        }
    }
}

TEST(EXIF, MakerNoteSurvivesALoadAndASave) {
    BlockBuilder b;
    b.U16(1);
    b.Entry(34665, 4, 1, 26);
    b.U32(0);
    b.U16(1);
    b.Entry(37500, 7, 38, 44);
    b.U32(0);
    b.U16(2); // the note: a text stored after the entries, and a short in its value field
    b.Entry(1, 2, 8, 74);
    b.Entry(2, 3, 1, 7);
    b.U32(0);
    for (char ch : std::string("Lens 50", 8))
        b.Tiff.push_back(uint8_t(ch));

    ScratchDir dir;
    WriteBytes(dir / "note.jpg", WithAPP1(b.Block()));
    std::string path = dir / "note.jpg";
    // Through a TIFF file too: its writer moves the note's offsets as the JPEG's EXIF block does.
    for (const char *next : {"again.tif", "third.jpg", "fourth.jpg"}) {
        SCOPED_TRACE(path);
        TPxImageIO io;
        io.LoadFromFile(path);
        ASSERT_FALSE(io.Aborting);
        const TIFFTagEnvironment &note = io.Params().EXIFMakerNote->Environment();
        AnsiString lens;
        GetTIFFTagString(note, 1, lens);
        EXPECT_EQ(lens, "Lens 50");
        EXPECT_EQ(GetTIFFTagInt(note, 2, 0), 7);
        path = dir / next;
        io.SaveToFile(path);
    }
}

TEST(EXIF, TIFFStructureInsideAStreamIsFoundAndRead) {
    ScratchDir dir;
    TPxImageIO io;
    io.LoadFromFile(TaggedCopy(dir, "camera.jpg", CameraSettings));
    const std::vector<uint8_t> block = SaveEXIFBlock(io.Params());
    TMemoryStream stream;
    const std::vector<uint8_t> junk(1000, 0x55);
    stream.WriteBuffer(junk.data(), int64_t(junk.size()));
    stream.WriteBuffer(block.data() + 6, int64_t(block.size() - 6));
    stream.SetPosition(0);
    ASSERT_EQ(FindTIFFHeaderInStream(&stream), 1000);
    stream.SetPosition(1000);
    TIOParamsVals p;
    EXPECT_TRUE(LoadEXIFFromTIFFStream(stream, p));
    EXPECT_EQ(stream.Position(), 1000);
    EXPECT_TRUE(p.EXIFPresent);
    EXPECT_EQ(p.EXIFMake, "TestCam");
    EXPECT_EQ(p.EXIFDateTimeOriginal, "2024:05:06 07:08:00");
    EXPECT_EQ(p.EXIFOrientation, 6);
}

TEST(EXIF, OrientationAndResolutionStayCoupled) {
    TIOParamsVals p;
    EXPECT_EQ(p.TIFFOrientation, 1);
    EXPECT_EQ(p.EXIFOrientation, 0);
    p.SetTIFFOrientation(6);
    EXPECT_EQ(p.EXIFOrientation, 6);
    p.ResetEXIF();
    EXPECT_EQ(p.EXIFOrientation, 0);
    EXPECT_EQ(p.TIFFOrientation, 6);
    p.SetEXIFXResolution(299.9);
    EXPECT_EQ(p.DpiX, 299);
    EXPECT_DOUBLE_EQ(p.EXIFXResolution, 299.0);

    // Assign keeps the target's thumbnail when the source has none.
    TIOParamsVals target;
    target.EXIFThumbnail = std::make_unique<TPxBitmap>();
    target.EXIFThumbnail->Allocate(2, 2, px24RGB);
    p.EXIFMake = "Maker";
    target.Assign(p);
    EXPECT_EQ(target.EXIFMake, "Maker");
    ASSERT_TRUE(target.EXIFThumbnail);
    EXPECT_EQ(target.EXIFThumbnail->Width(), 2);
}
