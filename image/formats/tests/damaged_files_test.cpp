// Damaged pictures through every reader: each cut-off copy and each one-bit flip of a small good
// file of the format, and the hand-made bad files of data/malformed. A reader may refuse (the abort
// flag or our Exception) or give a picture of the size it stated, nothing else.
#include "format_test_support.h"

#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "platform/testing/damaged_copies.h"

#include <gtest/gtest.h>

#include <map>

using namespace fmt_test;

namespace {

// Reads Bytes as a file of type Code, parameters first as the open dialog does. Returns whether a
// picture came out; a picture must have the size the parameters give.
bool ReadAs(const std::string &Bytes, int Code) {
    TPxImageIO io;
    TPxMemStream params(Bytes.data(), int64_t(Bytes.size()));
    io.ReadParamsFromStreamOfType(params, Code);
    TPxMemStream whole(Bytes.data(), int64_t(Bytes.size()));
    io.LoadFromStreamOfType(whole, Code);
    if (io.Aborting)
        return false;
    EXPECT_EQ(io.PxBitmap()->Width(), io.Params().Width);
    EXPECT_EQ(io.PxBitmap()->Height(), io.Params().Height);
    return true;
}

std::string FileText(const std::string &Path) {
    const std::vector<uint8_t> b = ReadBytes(Path);
    return {b.begin(), b.end()};
}

struct TReaderCase {
    const char *Fixture;
    int Code;
};

class DamagedPicture : public ::testing::TestWithParam<TReaderCase> {};

} // namespace

TEST_P(DamagedPicture, EveryCutAndFlippedCopyIsRefusedOrReadAtItsStatedSize) {
    const std::string good = FileText(Fixture(GetParam().Fixture));
    ASSERT_FALSE(good.empty()) << "missing fixture " << GetParam().Fixture;
    ASSERT_TRUE(ReadAs(good, GetParam().Code)) << "the undamaged file must read";
    testsupport::ReplayDamagedCopies(good, [&](const std::string &Bytes) { ReadAs(Bytes, GetParam().Code); });
}

INSTANTIATE_TEST_SUITE_P(Readers, DamagedPicture,
                         ::testing::Values(TReaderCase{"src.bmp", ioBMP}, TReaderCase{"src.png", ioPNG},
                                           TReaderCase{"baseline.jpg", ioJPEG}, TReaderCase{"progressive.jpg", ioJPEG},
                                           TReaderCase{"src.gif", ioGIF}, TReaderCase{"src.tif", ioTIFF},
                                           TReaderCase{"src_mm.tif", ioTIFF}, TReaderCase{"src.pcx", ioPCX},
                                           TReaderCase{"src.tga", ioTGA}, TReaderCase{"src.ppm", ioPXM},
                                           TReaderCase{"src.pbm", ioPXM}, TReaderCase{"src.ico", ioICO},
                                           TReaderCase{"src.cur", ioCUR}, TReaderCase{"src.jp2", ioJP2},
                                           TReaderCase{"src.j2k", ioJ2K}),
                         [](const auto &Info) {
                             std::string name = Info.param.Fixture;
                             for (char &c : name)
                                 if (c == '.')
                                     c = '_';
                             return name;
                         });

// Hand-made bad files, each refused as a whole with the reader's reason: sizes past any limit, tables
// that point outside the file, codes a decoder cannot have. The file's extension picks the reader.
TEST(MalformedPictures, EachIsRefusedWithItsReason) {
    const std::map<std::string, int> codeOf = {{".bmp", ioBMP}, {".png", ioPNG}, {".gif", ioGIF},  {".tif", ioTIFF},
                                               {".pcx", ioPCX}, {".tga", ioTGA}, {".jpg", ioJPEG}, {".ico", ioICO}};
    const std::map<std::string, std::string> reasonOf = {
        {"bmp_pixels_past_the_end.bmp", "The bitmap data is truncated"},
        {"bmp_size_past_limits.bmp", "Image too large: 1048576 x 1048576 exceeds the largest side of 65535 pixels"},
        {"gif_code_size_too_large.gif", "The frame's LZW data cannot be decoded"},
        {"ico_picture_past_the_end.ico", "The image lies outside the file"},
        {"jpg_no_frame.jpg", "JPEG datastream contains no image"},
        {"pcx_window_upside_down.pcx", "Bad picture window"},
        {"png_size_past_limits.png", "Invalid IHDR data"},
        {"png_zero_width.png", "Invalid IHDR data"},
        {"tga_colour_map_past_the_end.tga", "The pixel data is truncated"},
        {"tif_size_past_limits.tif",
         "Image too large: 2147483647 x 2147483647 exceeds the largest side of 65535 pixels"},
        {"tif_zero_width.tif", "The page has no width or no height"},
    };
    const auto files = testsupport::MalformedSamples(std::string(TEST_DATA_DIR) + "/malformed");
    ASSERT_FALSE(files.empty()) << "no files in " << TEST_DATA_DIR << "/malformed";
    for (const std::string &path : files) {
        SCOPED_TRACE(path);
        const std::filesystem::path file(path);
        const auto code = codeOf.find(file.extension().string());
        ASSERT_NE(code, codeOf.end()) << "no reader for this extension";
        const auto reason = reasonOf.find(file.filename().string());
        ASSERT_NE(reason, reasonOf.end()) << "a new malformed file needs its reason in this table";
        const std::string bytes = FileText(path);
        TPxImageIO io;
        AnsiString why;
        try {
            TPxMemStream whole(bytes.data(), int64_t(bytes.size()));
            io.LoadFromStreamOfType(whole, code->second);
            EXPECT_TRUE(io.Aborting);
            why = io.LastError();
        } catch (const Exception &e) {
            why = e.Message();
        }
        EXPECT_EQ(why, reason->second);
    }
}

TEST(MalformedPictures, TheReasonGoesWithTheNextOperation) {
    TPxImageIO io;
    const std::string bad = FileText(std::string(TEST_DATA_DIR) + "/malformed/tif_zero_width.tif");
    TPxMemStream stream(bad.data(), int64_t(bad.size()));
    io.ReadParamsFromStreamOfType(stream, ioTIFF);
    EXPECT_EQ(io.Params().FileType, 0);
    EXPECT_EQ(io.LastError(), "The page has no width or no height");
    io.LoadFromFile(Fixture("src.png"));
    EXPECT_FALSE(io.Aborting);
    EXPECT_EQ(io.LastError(), "");
    io.LoadFromStreamOfType(stream, ioAVI); // no reader
    EXPECT_EQ(io.LastError(), "No reader for this format");
    io.ReadParamsFromFile(Fixture("missing.png")); // the file cannot be opened
    EXPECT_EQ(io.Params().FileType, 0);
    EXPECT_NE(io.LastError().find("missing.png"), AnsiString::npos) << io.LastError();
}
