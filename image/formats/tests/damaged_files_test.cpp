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

// Hand-made bad files, each refused as a whole: sizes past any limit, tables that point outside
// the file, codes a decoder cannot have. The file's extension picks the reader.
TEST(MalformedPictures, EachIsRefused) {
    const std::map<std::string, int> codeOf = {{".bmp", ioBMP}, {".png", ioPNG}, {".gif", ioGIF},
                                               {".tif", ioTIFF}, {".pcx", ioPCX}, {".tga", ioTGA},
                                               {".jpg", ioJPEG}, {".ico", ioICO}};
    const auto files = testsupport::MalformedSamples(std::string(TEST_DATA_DIR) + "/malformed");
    ASSERT_FALSE(files.empty()) << "no files in " << TEST_DATA_DIR << "/malformed";
    for (const std::string &path : files) {
        SCOPED_TRACE(path);
        const auto code = codeOf.find(std::filesystem::path(path).extension().string());
        ASSERT_NE(code, codeOf.end()) << "no reader for this extension";
        bool read = true;
        try {
            read = ReadAs(FileText(path), code->second);
        } catch (const Exception &) {
            read = false;
        }
        EXPECT_FALSE(read);
    }
}
