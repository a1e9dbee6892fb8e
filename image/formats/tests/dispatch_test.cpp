// Choosing the format: by extension, by content, by code; loads from a position inside a stream;
// the image as program text.
#include "format_test_support.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

using namespace fmt_test;

TEST(ImageIODispatch, ExtensionsContentAndCodes) {
    ScratchDir dir;
    WriteBytes(dir / "PHOTO.JPG", ReadBytes(Fixture("baseline.jpg")));
    WriteBytes(dir / "noextension", ReadBytes(Fixture("src.png")));
    TPxImageIO io;
    int finished = 0;
    io.OnFinishWork = [&](TObject *) { ++finished; };

    io.LoadFromFile(dir / "PHOTO.JPG");
    EXPECT_FALSE(io.Aborting);
    EXPECT_EQ(io.Params().FileType, ioJPEG);
    EXPECT_EQ(io.Params().FileName, dir / "PHOTO.JPG");

    io.LoadFromFile(dir / "noextension"); // by name: nothing to go on
    EXPECT_TRUE(io.Aborting);
    io.LoadFromFileByContent(dir / "noextension");
    EXPECT_FALSE(io.Aborting);
    EXPECT_EQ(io.Params().FileType, ioPNG);
    EXPECT_EQ(io.PxBitmap()->Width(), 24);

    for (int code : {int(ioAVI), int(ioPS), 0, 42}) {
        io.LoadFromFileOfType(dir / "noextension", code);
        EXPECT_TRUE(io.Aborting) << code;
    }
    EXPECT_EQ(finished, 7);

    io.SaveToFile(dir / "out.cur"); // cursors cannot be written
    EXPECT_TRUE(io.Aborting);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.cur"));
}

TEST(ImageIODispatch, StreamLoadStartsAtThePosition) {
    const auto png = ReadBytes(Fixture("src.png"));
    TMemoryStream m;
    m.WriteBuffer("leading bytes", 13);
    m.WriteBuffer(png.data(), int64_t(png.size()));
    m.SetPosition(13);
    TPxImageIO io;
    io.LoadFromStream(m);
    EXPECT_FALSE(io.Aborting);
    EXPECT_EQ(io.Params().FileType, ioPNG);
    EXPECT_EQ(io.PxBitmap()->Height(), 16);
}

TEST(ImageIODispatch, ImageAsProgramText) {
    ScratchDir dir;
    TPxImageIO io;
    io.PxBitmap()->Allocate(3, 2, px24RGB);
    io.PxBitmap()->Fill(0);
    auto *row = static_cast<uint8_t *>(io.PxBitmap()->ScanLine(1));
    std::fill(row, row + 9, 255);
    row[3] = row[4] = row[5] = 128;
    auto text = [&](const std::string &name, int code, uint8_t kind) {
        io.SaveToText(dir / name, code, kind);
        const auto b = ReadBytes(dir / name);
        return std::string(b.begin(), b.end());
    };
    const std::string pascal = text("logo.inc", ioPNG, 0);
    EXPECT_EQ(pascal.rfind("const\n  logo_inc_Size = ", 0), 0u);
    EXPECT_NE(pascal.find("  logo_inc : array [0..logo_inc_Size-1] of byte = (\n    $89,$50,$4E,$47,"),
              std::string::npos);
    EXPECT_EQ(pascal.substr(pascal.size() - 6), "$82);\n"); // the PNG's last byte closes the list
    const std::string c = text("logo.h", ioJPEG, 1);
    EXPECT_EQ(c.rfind("\\\\ Size=", 0), 0u);
    EXPECT_NE(c.find("\n0xFF,0xD8,0xFF,"), std::string::npos);
    EXPECT_EQ(c.substr(c.size() - 5), "0xD9\n");
    EXPECT_EQ(text("logo.b64", ioPNG, 2).rfind("iVBORw0KGgo", 0), 0u);
    // Black, then white, mid grey and white: pure white takes the palette's last, blank character.
    EXPECT_EQ(text("art.txt", 0, 3), "WWW\n + \n");
    EXPECT_EQ(text("unknown.txt", ioPNG, 9), "");
}
