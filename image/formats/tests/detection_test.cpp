// Content detection over real files of every format the registry can tell by content, the
// reconciliation with the file name's extension, and the registry's look-ups.
#include "format_test_support.h"

#include "image/core/bitmap/file_buffer.h"
#include "image/formats/format_registry.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace fmt_test;

namespace {

// Multipage PCX: the magic 987654321, the page offsets ending with 0, then the pages.
std::vector<uint8_t> MakeDCX() {
    const auto pcx = ReadBytes(Fixture("src.pcx"));
    std::vector<uint8_t> d = {0xB1, 0x68, 0xDE, 0x3A, 12, 0, 0, 0, 0, 0, 0, 0};
    d.insert(d.end(), pcx.begin(), pcx.end());
    return d;
}

// RIFF header of an AVI file: "RIFF", size, "AVI ", then a list.
std::vector<uint8_t> MakeAVI() {
    std::vector<uint8_t> d = {'R', 'I', 'F', 'F', 24, 0, 0, 0, 'A', 'V', 'I', ' ',
                              'L', 'I', 'S', 'T', 4,  0, 0, 0, 'h', 'd', 'r', 'l'};
    d.resize(64, 0);
    return d;
}

int DetectBytes(const std::vector<uint8_t> &b) {
    TPxMemStream s(b.data(), int64_t(b.size()));
    return DetectStreamFormat(s);
}

} // namespace

TEST(FormatDetection, RealFilesRecognisedByContentWhateverTheirName) {
    ScratchDir dir;
    struct Case {
        const char *fixture;
        int code;
    } cases[] = {
        {"src.tif", ioTIFF},         {"src_mm.tif", ioTIFF}, {"src.gif", ioGIF}, {"baseline.jpg", ioJPEG},
        {"progressive.jpg", ioJPEG}, {"cmyk.jpg", ioJPEG},   {"src.pcx", ioPCX}, {"src.bmp", ioBMP},
        {"src.ico", ioICO},          {"src.cur", ioCUR},     {"src.png", ioPNG}, {"src.tga", ioTGA},
        {"src.ppm", ioPXM},          {"src.pgm", ioPXM},     {"src.pbm", ioPXM}, {"src.jp2", ioJP2},
        {"src.j2k", ioJ2K},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        const auto bytes = ReadBytes(Fixture(c.fixture));
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(DetectBytes(bytes), c.code);
        // Under a name that says nothing, content alone decides.
        const std::string renamed = dir / (std::string(c.fixture) + ".dat");
        WriteBytes(renamed, bytes);
        EXPECT_EQ(DetectFileFormat(renamed, false), c.code);
    }
    EXPECT_EQ(DetectBytes(MakeDCX()), ioDCX);
    EXPECT_EQ(DetectBytes(MakeAVI()), ioAVI);
}

TEST(FormatDetection, GarbageAndShortDataAreNothing) {
    std::vector<uint8_t> noise(4096);
    uint32_t x = 12345;
    for (auto &b : noise) {
        x = x * 1103515245 + 12345;
        b = uint8_t(x >> 24);
    }
    noise[0] = 0x55; // not a PCX, BMP, TIFF or other lead byte
    noise[1] = 0x55;
    for (const auto &b : {noise, std::vector<uint8_t>{}, std::vector<uint8_t>{0xFF, 0xD8},
                          std::vector<uint8_t>{'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0}})
        EXPECT_EQ(DetectBytes(b), ioUnknown);
}

TEST(FormatDetection, JPEGFoundBehindJunkOrStreamHeader) {
    const auto jpeg = ReadBytes(Fixture("baseline.jpg"));
    std::vector<uint8_t> junk99(99, 0x20), junk100(100, 0x20);
    junk99.insert(junk99.end(), jpeg.begin(), jpeg.end());
    junk100.insert(junk100.end(), jpeg.begin(), jpeg.end());
    EXPECT_EQ(DetectBytes(junk99), ioJPEG);
    EXPECT_EQ(DetectBytes(junk100), ioUnknown);
    std::vector<uint8_t> tagged(12, 0);
    std::memcpy(tagged.data(), "JFIF", 4);
    tagged.reserve(tagged.size() + junk100.size());
    tagged.insert(tagged.end(), junk100.begin(), junk100.end()); // only the header can tell
    EXPECT_EQ(DetectBytes(tagged), ioJPEG);
}

TEST(FormatDetection, TIFFOffsetBeyondTheDataIsNotTIFF) {
    auto tiff = ReadBytes(Fixture("src.tif"));
    const uint32_t size = uint32_t(tiff.size());
    std::memcpy(&tiff[4], &size, 4); // the first IFD offset equals the stream size
    EXPECT_NE(DetectBytes(tiff), ioTIFF);
}

TEST(FormatDetection, ContentCheckedAgainstTheExtension) {
    ScratchDir dir;
    auto place = [&](const char *fixture, const std::string &name) {
        WriteBytes(dir / name, ReadBytes(Fixture(fixture)));
        return dir / name;
    };
    struct Case {
        const char *fixture, *name;
        int withoutVerify, withVerify;
    } cases[] = {
        {"src.png", "photo.jpg", ioPNG, ioUnknown}, {"src.ico", "image.cur", ioICO, ioCUR},
        {"src.ico", "image.bmp", ioICO, ioBMP},     {"baseline.jpg", "x.qqq", ioJPEG, ioUnknown},
        {"baseline.jpg", "x.JPG", ioJPEG, ioJPEG},  {"src.tif", "shot.cr2", ioRAW, ioRAW},
        {"src.tif", "shot.tif", ioTIFF, ioTIFF},    {"baseline.jpg", "noextension", ioJPEG, ioUnknown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = place(c.fixture, c.name);
        EXPECT_EQ(DetectFileFormat(path, false), c.withoutVerify);
        EXPECT_EQ(DetectFileFormat(path, true), c.withVerify);
    }
    WriteBytes(dir / "empty.png", {});
    EXPECT_EQ(DetectFileFormat(dir / "empty.png", false), ioUnknown);
    EXPECT_EQ(DetectFileFormat(dir / "missing.png", true), ioUnknown);
}

TEST(FormatRegistry, LookUps) {
    EXPECT_EQ(GetFormatExtension(ioTIFF, 4), "G3F");
    EXPECT_EQ(GetFormatExtension(ioTIFF, 5), "");
    EXPECT_EQ(GetFormatExtension(99, 0), "");
    EXPECT_EQ(CountFormatExtensions(ioRAW), 12);
    EXPECT_EQ(CountFormatExtensions(ioAVI), 0);
    ASSERT_NE(FindFormatByExtension("Jpe"), nullptr);
    EXPECT_EQ(FindFormatByExtension("Jpe")->Code, ioJPEG);
    EXPECT_EQ(FindFormatByExtension("win"), nullptr);
    EXPECT_EQ(FindFormatByExtension("pix")->Code, ioTGA);
    // Writers and readers the rows lack.
    EXPECT_EQ(FindFormatByType(ioCUR)->WriteProc, nullptr);
    EXPECT_EQ(FindFormatByType(ioPS)->ReadProc, nullptr);
    EXPECT_NE(FindFormatByType(ioPS)->WriteProc, nullptr);
    EXPECT_EQ(FindFormatByType(ioAVI), nullptr);
}

TEST(FormatRegistry, GIFRowFollowsTheInstalledCoders) {
    void *const decoder = GIFDecodeProc, *const encoder = GIFEncodeProc;
    GIFDecodeProc = nullptr;
    GIFEncodeProc = reinterpret_cast<void *>(&GIFEncodeProc);
    UpdateGIFFormatAvailability();
    EXPECT_EQ(FindFormatByType(ioGIF)->ReadProc, nullptr);
    EXPECT_NE(FindFormatByType(ioGIF)->WriteProc, nullptr);
    GIFEncodeProc = nullptr;
    UpdateGIFFormatAvailability();
    EXPECT_EQ(FindFormatByType(ioGIF)->WriteProc, nullptr);
    GIFDecodeProc = decoder;
    GIFEncodeProc = encoder;
    UpdateGIFFormatAvailability();
}
