// The codec table drives every road of the I/O component: each extension a row lists must save a file
// that comes back as the row's format by name, by content and through a stream.
#include "format_test_support.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/codec_table.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

using namespace fmt_test;

namespace {

std::vector<std::string> ExtensionsOf(const TCodec &Codec) {
    std::vector<std::string> out;
    std::string_view rest = Codec.Extensions;
    while (!rest.empty()) {
        const size_t semi = rest.find(';');
        out.push_back(LowerCase(AnsiString(rest.substr(0, semi))));
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
    }
    return out;
}

void PaintTestPicture(TPxImageIO &io) {
    io.PxBitmap()->Allocate(12, 8, px24RGB);
    for (int y = 0; y < 8; ++y) {
        auto *row = static_cast<uint8_t *>(io.PxBitmap()->ScanLine(y));
        for (int x = 0; x < 36; ++x)
            row[x] = uint8_t(x * 7 + y * 30);
    }
}

} // namespace

TEST(CodecTable, EveryExtensionOfAReadableWriterRoundTripsByNameContentAndStream) {
    ScratchDir dir;
    int files = 0;
    for (const TCodec &codec : CodecTable()) {
        if (!codec.Write || !codec.Read)
            continue;
        for (const std::string &ext : ExtensionsOf(codec)) {
            SCOPED_TRACE(ext);
            const std::string path = dir / ("picture." + ext);
            TPxImageIO io;
            PaintTestPicture(io);
            io.SaveToFile(path);
            ASSERT_FALSE(io.Aborting);
            ++files;

            TPxImageIO back;
            back.LoadFromFile(path);
            ASSERT_FALSE(back.Aborting);
            EXPECT_EQ(back.Params().FileType, codec.Code);
            EXPECT_GT(back.PxBitmap()->Width(), 0);
            if (codec.Code != ioICO) { // icons are written at the sizes their parameters name
                EXPECT_EQ(back.PxBitmap()->Width(), 12);
            }
            EXPECT_EQ(CountPagesInFile(path, codec.Code), 1);

            if (!codec.Detect)
                continue; // a format without a signature is only known by its name
            back.ReadParamsFromFile(path);
            EXPECT_EQ(back.Params().FileType, codec.Code);
            back.LoadFromFileByContent(path);
            EXPECT_EQ(back.Params().FileType, codec.Code);

            TMemoryStream stream;
            io.SaveToStreamOfType(stream, codec.Code);
            ASSERT_FALSE(io.Aborting);
            stream.SetPosition(0);
            back.LoadFromStream(stream);
            EXPECT_FALSE(back.Aborting);
            EXPECT_EQ(back.Params().FileType, codec.Code);
        }
    }
    EXPECT_GE(files, 20);
}

TEST(CodecTable, WritersWithoutReadersAndReadersWithoutWriters) {
    ScratchDir dir;
    TPxImageIO io;
    PaintTestPicture(io);
    const std::pair<const char *, const char *> documents[] = {
        {"page.ps", "%!PS"}, {"page.eps", "%!PS"}, {"page.pdf", "%PDF"}};
    for (const auto &[name, start] : documents) {
        io.SaveToFile(dir / name);
        EXPECT_FALSE(io.Aborting) << name;
        const auto bytes = ReadBytes(dir / name);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), start) << name;
        io.LoadFromFile(dir / name);
        EXPECT_TRUE(io.Aborting) << name;
    }
    for (const char *name : {"pointer.cur", "drawing.wmf", "drawing.emf", "photo.nef", "clip.avi"}) {
        io.SaveToFile(dir / name);
        EXPECT_TRUE(io.Aborting) << name;
        EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    }
    // Names are matched with or without their dot, in any case; nothing matches an empty one.
    ASSERT_NE(FindCodecByExtension(".AVI"), nullptr);
    EXPECT_EQ(FindCodecByExtension(".AVI")->Code, ioAVI);
    EXPECT_EQ(FindCodecByExtension("Tiff")->Code, ioTIFF);
    EXPECT_EQ(FindCodecByExtension(""), nullptr);
    EXPECT_EQ(FindCodecByExtension("."), nullptr);
}
