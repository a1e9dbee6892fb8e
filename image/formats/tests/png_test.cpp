// The PNG codec: the whole PngSuite against an independent decoder, the corrupt files of the suite
// refused cleanly, and round trips of every colour type and depth the writer offers.
#include "codec_oracle.h"
#include "format_test_support.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <zlib.h>

using namespace fmt_test;

namespace {

const std::string SuiteDir = std::string(TEST_CORPORA_DIR) + "/images/pngsuite/png";

std::vector<std::string> SuiteFiles(bool Corrupt) {
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(SuiteDir)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() == ".png" && (name[0] == 'x') == Corrupt)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Colour of pixel x of row y; a 1-bit palette picture keeps its colours in ColorMap only.
TRGB PixelAt(TPxImageIO &io, int x, int y) {
    TPxBitmap &b = *io.PxBitmap();
    const auto *row = static_cast<const uint8_t *>(b.ScanLine(y));
    if (b.PixelFormat() == px1g) {
        // Packed bits mean black and white, whatever palette the file gave them.
        const int bit = (row[x / 8] >> (7 - x % 8)) & 1;
        return bit ? TRGB{255, 255, 255} : TRGB{0, 0, 0};
    }
    return {row[3 * x], row[3 * x + 1], row[3 * x + 2]};
}

// A picture of colour type 0, 2 or 3 whose samples vary with x and y, and (when Transparent) a tRNS
// chunk that makes the colour of pixel 2, 1 transparent (index 0 of the two-colour palette of type 3).
std::vector<uint8_t> CraftedPNG(int Width, int Height, int ColourType, int Depth, bool Transparent = true,
                                const std::vector<uint8_t> &Palette = {200, 10, 10, 10, 10, 200}) {
    const int channels = ColourType == 2 ? 3 : 1, levels = Depth == 16 ? 13 : 1 << std::min(Depth, 8);
    auto sample = [&](int x, int y, int c) {
        const int v = (x * 3 + y * 5 + c * 7) % levels;
        return Depth == 16 ? v * 5000 : v;
    };
    std::vector<uint8_t> raw;
    for (int y = 0; y < Height; ++y) {
        raw.push_back(0);
        std::vector<uint8_t> row((size_t(Width) * channels * Depth + 7) / 8);
        for (int x = 0, i = 0; x < Width; ++x)
            for (int c = 0; c < channels; ++c, ++i) {
                const int v = sample(x, y, c);
                if (Depth == 16)
                    row[size_t(2 * i)] = uint8_t(v >> 8), row[size_t(2 * i + 1)] = uint8_t(v);
                else if (Depth == 8)
                    row[size_t(i)] = uint8_t(v);
                else
                    row[size_t(i / 8)] |= uint8_t(v << (7 - i % 8));
            }
        raw.insert(raw.end(), row.begin(), row.end());
    }
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char *Type, const std::vector<uint8_t> &Data) {
        const uint32_t n = uint32_t(Data.size());
        out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
        std::vector<uint8_t> body(Type, Type + 4);
        body.insert(body.end(), Data.begin(), Data.end());
        out.insert(out.end(), body.begin(), body.end());
        const uint32_t crc = uint32_t(crc32(0, body.data(), uInt(body.size())));
        out.insert(out.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
    };
    chunk("IHDR", {0, 0, 0, uint8_t(Width), 0, 0, 0, uint8_t(Height), uint8_t(Depth), uint8_t(ColourType), 0, 0, 0});
    std::vector<uint8_t> transparency;
    if (ColourType == 3) {
        chunk("PLTE", Palette);
        transparency = {0};
    } else {
        for (int c = 0; c < channels; ++c)
            transparency.insert(transparency.end(), {uint8_t(sample(2, 1, c) >> 8), uint8_t(sample(2, 1, c))});
    }
    if (Transparent)
        chunk("tRNS", transparency);
    std::vector<uint8_t> packed(compressBound(uLong(raw.size())));
    uLongf size = uLongf(packed.size());
    compress(packed.data(), &size, raw.data(), uLong(raw.size()));
    packed.resize(size);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return out;
}

} // namespace

TEST(PNGCodec, SuitePicturesMatchTheReferenceDecoder) {
    if (codec_test::ToolMissing())
        GTEST_SKIP() << codec_test::IM << " is not installed";
    const auto files = SuiteFiles(false);
    ASSERT_GT(files.size(), 150u);
    for (const std::string &name : files) {
        SCOPED_TRACE(name);
        const std::string path = SuiteDir + "/" + name;
        TPxImageIO io;
        io.LoadFromFile(path);
        ASSERT_FALSE(io.Aborting);
        EXPECT_EQ(io.Params().FileType, ioPNG);
        const Pnm ref = ParsePnm(RunTool("pngtopnm " + path));
        ASSERT_EQ(io.PxBitmap()->Width(), ref.Width);
        ASSERT_EQ(io.PxBitmap()->Height(), ref.Height);
        int wrong = 0;
        for (int y = 0; y < ref.Height; ++y)
            for (int x = 0; x < ref.Width; ++x) {
                const uint16_t *s = &ref.Samples[(size_t(y) * ref.Width + x) * ref.Channels];
                const TRGB got = PixelAt(io, x, y);
                const int g = ref.Channels == 1 ? 0 : 1, b = ref.Channels == 1 ? 0 : 2;
                wrong += !(SameSample(got.r, s[0], ref.Maxval) && SameSample(got.g, s[g], ref.Maxval) &&
                           SameSample(got.b, s[b], ref.Maxval));
            }
        EXPECT_EQ(wrong, 0);
        // Alpha of every file, opaque where it has none: the transparent colour of an RGB file (tRNS) is
        // lost on the netpbm tool, so ImageMagick is the reference here (it rounds 16-bit samples where
        // we keep the high byte).
        const Pnm alpha = codec_test::ToolPixels(path, true);
        TPxBitmap &b = *io.PxBitmap();
        ASSERT_EQ(alpha.Width, b.Width());
        int wrongAlpha = 0;
        for (int y = 0; y < alpha.Height; ++y)
            for (int x = 0; x < alpha.Width; ++x) {
                const int ours = b.HasAlphaChannel() ? b.GetAlpha(x, y) : 255;
                wrongAlpha += std::abs(ours - alpha.Samples[size_t(y) * alpha.Width + x]) > 1;
            }
        EXPECT_EQ(wrongAlpha, 0);
    }
}

TEST(PNGCodec, TransparentColourBecomesAlpha) {
    if (codec_test::ToolMissing())
        GTEST_SKIP() << codec_test::IM << " is not installed";
    // Crafted 13 x 5 pictures with a tRNS chunk, of the kinds the suite lacks (its RGB and 16-bit ones
    // are checked above): the colour of pixel 2, 1 (index 0 of a palette) is transparent wherever it occurs.
    struct Case {
        const char *name;
        int colourType, depth;
    } cases[] = {{"grey 1", 0, 1}, {"palette 1", 3, 1}, {"grey 8", 0, 8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string path = dir / "t.png";
        WriteBytes(path, CraftedPNG(13, 5, c.colourType, c.depth));
        TPxImageIO io;
        io.LoadFromFile(path);
        ASSERT_FALSE(io.Aborting);
        EXPECT_TRUE(codec_test::SamePixels(*io.PxBitmap(), codec_test::ToolPixels(path)));
        EXPECT_TRUE(codec_test::SameAlpha(*io.PxBitmap(), codec_test::ToolPixels(path, true)));
    }
}

// One bit a pixel through a palette, as the other readers take it: black and white in either order
// stays packed with its bits meaning black and white (a palette of white first is turned over), and
// any other two colours are read as those colours.
TEST(PNGCodec, OneBitPalettesShowTheirColours) {
    if (codec_test::ToolMissing())
        GTEST_SKIP() << codec_test::IM << " is not installed";
    struct Case {
        const char *name;
        std::vector<uint8_t> palette;
        bool packed;
    } cases[] = {
        {"black then white", {0, 0, 0, 255, 255, 255}, true},
        {"white then black", {255, 255, 255, 0, 0, 0}, true},
        {"two colours", {200, 10, 10, 10, 10, 200}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string path = dir / "p.png";
        WriteBytes(path, CraftedPNG(13, 5, 3, 1, false, c.palette));
        TPxImageIO io;
        io.LoadFromFile(path);
        ASSERT_FALSE(io.Aborting);
        EXPECT_EQ(io.PxBitmap()->PixelFormat() == px1g, c.packed);
        EXPECT_TRUE(codec_test::SamePixels(*io.PxBitmap(), codec_test::ToolPixels(path)));
    }
}

TEST(PNGCodec, CorruptSuiteFilesAreRefused) {
    const auto files = SuiteFiles(true);
    ASSERT_GE(files.size(), 14u);
    for (const std::string &name : files) {
        SCOPED_TRACE(name);
        TPxImageIO io;
        io.LoadFromFilePNG(SuiteDir + "/" + name);
        EXPECT_TRUE(io.Aborting);
    }
}

TEST(PNGCodec, HeaderParameters) {
    struct Case {
        const char *name;
        int bits, samples;
        bool interlaced;
        int colours;
    } cases[] = {
        {"basn3p08.png", 8, 1, false, 256}, {"basi6a16.png", 16, 4, true, 0},  {"basn4a08.png", 8, 2, false, 0},
        {"basn0g02.png", 2, 1, false, 0},   {"basn2c16.png", 16, 3, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TPxImageIO io;
        io.ReadParamsFromFile(SuiteDir + "/" + c.name);
        EXPECT_EQ(io.Params().FileType, ioPNG);
        EXPECT_EQ(io.Params().BitsPerSample, c.bits);
        EXPECT_EQ(io.Params().SamplesPerPixel, c.samples);
        EXPECT_EQ(io.Params().PNGInterlaced, c.interlaced);
        EXPECT_EQ(io.Params().ColorMapCount, c.colours);
        EXPECT_TRUE(io.PxBitmap()->IsEmpty());
    }
    // Reading parameters takes the file's background colour (bKGD: yellow here).
    TPxImageIO withBackground;
    withBackground.ReadParamsFromFile(SuiteDir + "/bgyn6a16.png");
    EXPECT_TRUE(withBackground.Params().PNGBackground == MakeRGB(255, 255, 0));

    TPxImageIO native;
    native.SetNativePixelFormat(true);
    native.LoadFromFile(SuiteDir + "/basn3p08.png");
    EXPECT_EQ(native.PxBitmap()->PixelFormat(), px8p);
    native.LoadFromFile(SuiteDir + "/basn0g08.png");
    EXPECT_EQ(native.PxBitmap()->PixelFormat(), px8g);
}

namespace {

void Pattern(TPxBitmap &b, TPxPixelFormat f, int w, int h) {
    b.Allocate(w, h, f);
    for (int y = 0; y < h; ++y) {
        auto *row = static_cast<uint8_t *>(b.ScanLine(y));
        const int bytes = (w * PxFormatBits(f) + 7) / 8;
        for (int i = 0; i < bytes; ++i)
            row[i] = uint8_t(f == px24RGB ? ((i / 3 / 4 + y / 4) % 6) * 50 + (i % 3) * 3 : i * 37 + y * 11);
    }
    if (f == px8p)
        for (int i = 0; i < 256; ++i)
            b.SetPaletteColor(i, uint32_t(i * 0x010203));
}

} // namespace

TEST(PNGCodec, RoundTripOfEveryColourTypeAndDepthTheWriterOffers) {
    struct Case {
        const char *name;
        TPxPixelFormat format;
        int samples, bits;
        bool alpha;
        int colourType, depth; // expected in the written IHDR
    } cases[] = {
        {"bilevel", px1g, 1, 1, false, 0, 1},
        {"grey 8", px8g, 1, 8, false, 0, 8},
        {"grey 16 keeps the high byte", px16g, 1, 16, false, 0, 16},
        {"palette 8", px8p, 1, 8, false, 3, 8},
        {"palette 4", px24RGB, 1, 4, false, 3, 4},
        {"palette 2", px24RGB, 1, 2, false, 3, 2},
        {"palette with transparency", px24RGB, 1, 8, true, 3, 8},
        {"RGB", px24RGB, 3, 8, false, 2, 8},
        {"RGBA", px24RGB, 3, 8, true, 6, 8},
    };
    for (const Case &c : cases) {
        for (bool interlaced : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (interlaced ? " interlaced" : ""));
            TPxImageIO io;
            TPxBitmap &b = *io.PxBitmap();
            Pattern(b, c.format, 37, 13);
            if (c.format == px24RGB && c.bits < 8) // exactly as many colours as the smaller palette holds
                for (int y = 0; y < 13; ++y)
                    for (int x = 0; x < 37; ++x) {
                        const int k = (x + y) % (1 << c.bits);
                        auto *px = static_cast<uint8_t *>(b.ScanLine(y)) + 3 * x;
                        px[0] = uint8_t(k * 60), px[1] = uint8_t(255 - k * 40), px[2] = uint8_t(k * 13);
                    }
            if (c.alpha)
                for (int y = 0; y < 13; ++y)
                    for (int x = 0; x < 37; ++x)
                        b.AlphaChannel()->SetByte(x, y, x < 5 ? 0 : 255);
            if (c.alpha)
                b.AlphaChannel()->UpdateOpaqueFlag();
            io.Params().SamplesPerPixel = c.samples;
            io.Params().BitsPerSample = c.bits;
            io.Params().PNGInterlaced = interlaced;
            io.Params().DpiX = io.Params().DpiY = 300;
            TMemoryStream m;
            io.SaveToStreamPNG(m);
            ASSERT_FALSE(io.Aborting);
            const auto *p = static_cast<const uint8_t *>(m.Memory());
            EXPECT_EQ(p[24], c.depth);
            EXPECT_EQ(p[25], c.colourType);
            m.SetPosition(0);
            TPxImageIO back;
            back.LoadFromStream(m);
            ASSERT_FALSE(back.Aborting);
            EXPECT_EQ(back.Params().PNGInterlaced, interlaced);
            EXPECT_EQ(back.Params().DpiX, 300);
            int wrong = 0;
            for (int y = 0; y < 13; ++y)
                for (int x = 0; x < 37; ++x) {
                    const bool transparent = c.alpha && x < 5;
                    if (!transparent)
                        wrong += !(back.PxBitmap()->GetPixelRGB(x, y) == b.GetPixelRGB(x, y));
                    if (c.alpha)
                        wrong += back.PxBitmap()->AlphaChannel()->GetByte(x, y) != (transparent ? 0 : 255);
                }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(PNGCodec, ShortWriteEndsInTheAbortFlag) {
    // A stream that takes 100 bytes and then refuses.
    class Tight : public TMemoryStream {
      public:
        int64_t Write(const void *Buffer, int64_t Count) override {
            return Size() + Count > 100 ? 0 : TMemoryStream::Write(Buffer, Count);
        }
    } tight;
    TPxImageIO io;
    Pattern(*io.PxBitmap(), px24RGB, 64, 64);
    io.SaveToStreamPNG(tight);
    EXPECT_TRUE(io.Aborting);
}

TEST(PNGCodec, HeaderClaimingMoreThanTheDataCanHoldIsRefused) {
    // A valid file whose IHDR is rewritten to 60000 x 60000 (CRC fixed): no data could fill that.
    auto bytes = ReadBytes(Fixture("src.png"));
    const uint8_t side[4] = {0, 0, 0xEA, 0x60};
    std::memcpy(&bytes[16], side, 4);
    std::memcpy(&bytes[20], side, 4);
    const uint32_t crc = uint32_t(crc32(0, &bytes[12], 17));
    const uint8_t be[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    std::memcpy(&bytes[29], be, 4);
    TPxImageIO io;
    TMemoryStream m;
    m.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    m.SetPosition(0);
    io.LoadFromStreamPNG(m);
    EXPECT_TRUE(io.Aborting);
    EXPECT_TRUE(io.PxBitmap()->IsEmpty());
}

TEST(PNGCodec, TextChunkLongerThanTheFileIsRefusedAtItsHeader) {
    // A tEXt or zTXt chunk declaring 576 MiB after IHDR, in a file of a few hundred bytes: libpng would
    // allocate and clear the whole length before its read fails. Refused before, as a damaged file.
    const auto good = ReadBytes(Fixture("src.png"));
    for (const char *type : {"tEXt", "zTXt", "iTXt"}) {
        SCOPED_TRACE(type);
        std::vector<uint8_t> bytes(good.begin(), good.begin() + 33); // signature and IHDR
        const uint8_t header[8] = {0x24, 0, 0, 0, uint8_t(type[0]), uint8_t(type[1]), uint8_t(type[2]),
                                   uint8_t(type[3])};
        bytes.insert(bytes.end(), header, header + 8);
        bytes.insert(bytes.end(), {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x'});
        bytes.insert(bytes.end(), good.begin() + 33, good.end());
        for (bool paramsOnly : {false, true}) {
            TPxImageIO io;
            TMemoryStream m;
            m.WriteBuffer(bytes.data(), int64_t(bytes.size()));
            m.SetPosition(0);
            if (paramsOnly) {
                io.ReadParamsFromStream(m);
                EXPECT_EQ(io.Params().FileType, 0);
            } else {
                io.LoadFromStreamPNG(m);
                EXPECT_TRUE(io.Aborting);
                EXPECT_TRUE(io.PxBitmap()->IsEmpty());
            }
        }
    }
    // The same chunk with its true length is read as before.
    std::vector<uint8_t> bytes(good.begin(), good.begin() + 33);
    const std::string text("tEXtComment\0fine", 16);
    const uint8_t length[4] = {0, 0, 0, uint8_t(text.size() - 4)};
    bytes.insert(bytes.end(), length, length + 4);
    bytes.insert(bytes.end(), text.begin(), text.end());
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(text.data()), uInt(text.size())));
    bytes.insert(bytes.end(), {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)});
    bytes.insert(bytes.end(), good.begin() + 33, good.end());
    TPxImageIO io;
    TMemoryStream m;
    m.WriteBuffer(bytes.data(), int64_t(bytes.size()));
    m.SetPosition(0);
    io.LoadFromStreamPNG(m);
    EXPECT_FALSE(io.Aborting);
    EXPECT_FALSE(io.PxBitmap()->IsEmpty());
}
