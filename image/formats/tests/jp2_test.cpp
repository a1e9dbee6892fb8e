// JPEG 2000: files made by the reference encoder decode to the reference decoder's pixels, ours decode
// in the reference decoder, sub-sampled YCbCr and 1-bit pictures, the writer's settings, bad input.
#include "format_test_support.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "image/formats/jp2_codec.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>
#include <openjpeg.h>

#include <cmath>
#include <cstring>
#include <filesystem>

using namespace fmt_test;

namespace {

// A picture with smooth ramps and hard edges, as a PNM the reference encoder reads.
std::vector<uint8_t> SourcePnm(int W, int H, bool Colour, int Maxval = 255) {
    std::string head = std::string(Colour ? "P6" : "P5") + "\n" + std::to_string(W) + " " + std::to_string(H) + "\n" +
                       std::to_string(Maxval) + "\n";
    std::vector<uint8_t> b(head.begin(), head.end());
    auto put = [&](int v) {
        if (Maxval > 255)
            b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    };
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int a = (x * 7 + y * 3) % (Maxval + 1), c = ((x / 5 + y / 4) % 2) * Maxval;
            if (Colour) {
                put(a);
                put(c);
                put((x * y) % (Maxval + 1));
            } else {
                put((a + c) / 2);
            }
        }
    return b;
}

// Our decoded picture against the reference decoder's PNM of the same file.
void ExpectSamePixels(TPxBitmap &B, const Pnm &Ref) {
    ASSERT_EQ(B.Width(), Ref.Width);
    ASSERT_EQ(B.Height(), Ref.Height);
    ASSERT_EQ(B.PixelFormat(), px24RGB);
    int bad = 0;
    for (int y = 0; y < Ref.Height; ++y) {
        const auto *row = static_cast<const uint8_t *>(B.ScanLine(y));
        for (int x = 0; x < Ref.Width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int k = Ref.Channels == 3 ? c : 0;
                const uint16_t theirs = Ref.Samples[(size_t(y) * Ref.Width + x) * Ref.Channels + k];
                if (!SameSample(row[3 * x + 2 - c], theirs, Ref.Maxval) && ++bad < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " channel " << c;
            }
    }
    EXPECT_EQ(bad, 0);
}

struct EncodedCase {
    const char *Name;
    bool Colour;
    int Maxval;
    const char *Ext;
    const char *Options;
    int Code;
};

} // namespace

TEST(JPEG2000Codec, ReferenceFilesDecodeToTheReferencePixels) {
    const EncodedCase cases[] = {
        {"lossless colour jp2", true, 255, "jp2", "", ioJP2},
        {"lossy colour jp2", true, 255, "jp2", "-r 20", ioJP2},
        {"lossless grey code stream", false, 255, "j2k", "", ioJ2K},
        {"lossy grey, 16x16 tiles", false, 255, "j2k", "-r 10 -t 16,16", ioJ2K},
        {"colour, 16x8 tiles, RLCP", true, 255, "jp2", "-t 16,8 -p RLCP", ioJP2},
        {"12-bit grey", false, 4095, "jp2", "", ioJP2},
    };
    ScratchDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string src = dir / (std::string("src") + (c.Colour ? ".ppm" : ".pgm"));
        WriteBytes(src, SourcePnm(45, 37, c.Colour, c.Maxval));
        const std::string file = dir / (std::string("pic.") + c.Ext);
        int rc = -1;
        RunTool("opj_compress -n 3 -i " + src + " -o " + file + " " + c.Options, &rc);
        ASSERT_EQ(rc, 0);
        const std::string out = dir / (std::string("ref") + (c.Colour ? ".ppm" : ".pgm"));
        RunTool("opj_decompress -i " + file + " -o " + out, &rc);
        ASSERT_EQ(rc, 0);

        TPxImageIO io;
        io.LoadFromFile(file);
        ASSERT_FALSE(io.Aborting);
        EXPECT_EQ(io.Params().FileType, c.Code);
        EXPECT_EQ(io.Params().SamplesPerPixel, c.Colour ? 3 : 1);
        EXPECT_EQ(io.Params().BitsPerSample, c.Maxval == 4095 ? 12 : 8);
        ExpectSamePixels(*io.PxBitmap(), ParsePnm(ReadBytes(out)));

        // Content detection finds the same format, and a parameters-only read decodes nothing.
        EXPECT_EQ(DetectFileFormat(file, true), c.Code);
        TPxImageIO params;
        params.ReadParamsFromFile(file);
        EXPECT_EQ(params.Params().FileType, c.Code);
        EXPECT_EQ(params.Params().Width, 45);
        EXPECT_EQ(params.PxBitmap()->Width(), 0);
    }
}

TEST(JPEG2000Codec, OurFilesDecodeLosslesslyInTheReferenceDecoder) {
    ScratchDir dir;
    const std::string src = dir / "src.ppm";
    WriteBytes(src, SourcePnm(33, 21, true));
    TPxImageIO io;
    const Pnm pic = ParsePnm(ReadBytes(src));
    TPxBitmap &b = *io.PxBitmap();
    b.Allocate(pic.Width, pic.Height, px24RGB);
    for (int y = 0; y < pic.Height; ++y) {
        auto *row = static_cast<uint8_t *>(b.ScanLine(y));
        for (int x = 0; x < pic.Width; ++x)
            for (int c = 0; c < 3; ++c)
                row[3 * x + 2 - c] = uint8_t(pic.Samples[(size_t(y) * pic.Width + x) * 3 + c]);
    }
    for (const char *ext : {"jp2", "j2k"}) {
        SCOPED_TRACE(ext);
        io.Aborting = false;
        const std::string file = dir / (std::string("ours.") + ext);
        io.SaveToFile(file);
        ASSERT_FALSE(io.Aborting);
        int rc = -1;
        RunTool("opj_decompress -i " + file + " -o " + (dir / "back.ppm"), &rc);
        ASSERT_EQ(rc, 0);
        const Pnm back = ParsePnm(ReadBytes(dir / "back.ppm"));
        EXPECT_EQ(back.Samples, pic.Samples);
    }

    // Grey from colour: the grey weights 21, 71, 8, written as one component.
    io.Params().J2000ColorSpace = 0;
    io.SaveToFile(dir / "grey.j2k");
    int rc = -1;
    RunTool("opj_decompress -i " + (dir / "grey.j2k") + " -o " + (dir / "grey.pgm"), &rc);
    ASSERT_EQ(rc, 0);
    const Pnm grey = ParsePnm(ReadBytes(dir / "grey.pgm"));
    ASSERT_EQ(grey.Channels, 1);
    const auto *row = static_cast<const uint8_t *>(b.ScanLine(3));
    EXPECT_EQ(grey.Samples[3 * 33 + 5], (row[17] * 21 + row[16] * 71 + row[15] * 8) / 100);
}

TEST(JPEG2000Codec, OneBitPicturesRoundTripAsOneBitGrey) {
    TPxImageIO io;
    TPxBitmap &b = *io.PxBitmap();
    b.Allocate(19, 7, px1g);
    for (int y = 0; y < 7; ++y) {
        auto *row = static_cast<uint8_t *>(b.ScanLine(y));
        std::memset(row, 0, size_t(b.RowLength()));
        for (int x = 0; x < 19; ++x)
            if ((x + y) % 3 == 0)
                row[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    io.Params().J2000ColorSpace = 1; // overridden for a 1-bit picture
    TMemoryStream s;
    io.SaveToStreamJP2(s);
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(io.Params().BitsPerSample, 1);
    EXPECT_EQ(io.Params().J2000ColorSpace, 0);

    s.SetPosition(0);
    TPxImageIO back;
    back.LoadFromStream(s);
    ASSERT_FALSE(back.Aborting);
    TPxBitmap &r = *back.PxBitmap();
    ASSERT_EQ(r.PixelFormat(), px1g);
    EXPECT_EQ(back.Params().BitsPerSample, 1);
    EXPECT_EQ(back.Params().SamplesPerPixel, 1);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 19; ++x) {
            const auto *row = static_cast<const uint8_t *>(r.ScanLine(y));
            EXPECT_EQ(GetBit(row, x), (x + y) % 3 == 0) << x << "," << y;
        }
}

namespace {

// An in-memory output for the encoder, with the seeking a JP2 file needs.
struct VectorOut {
    std::vector<uint8_t> Bytes;
    size_t Pos = 0;
};
OPJ_SIZE_T WriteToVector(void *Buffer, OPJ_SIZE_T Count, void *User) {
    auto *v = static_cast<VectorOut *>(User);
    if (v->Bytes.size() < v->Pos + Count)
        v->Bytes.resize(v->Pos + Count);
    std::memcpy(v->Bytes.data() + v->Pos, Buffer, Count);
    v->Pos += Count;
    return Count;
}
OPJ_OFF_T SkipInVector(OPJ_OFF_T Count, void *User) {
    static_cast<VectorOut *>(User)->Pos += size_t(Count);
    return Count;
}
OPJ_BOOL SeekInVector(OPJ_OFF_T To, void *User) {
    static_cast<VectorOut *>(User)->Pos = size_t(To);
    return OPJ_TRUE;
}

int LumaAt(int k) { return k * 5 % 256; }
int CbAt(int k) { return 60 + k * 11 % 140; }
int CrAt(int k) { return 200 - k * 13 % 150; }

// A lossless 4:2:0 YCbCr picture: Y at full resolution, Cb and Cr at half in both directions.
std::vector<uint8_t> YCbCr420(int W, int H, OPJ_CODEC_FORMAT Format) {
    opj_image_cmptparm_t cp[3];
    std::memset(cp, 0, sizeof cp);
    for (int i = 0; i < 3; ++i) {
        cp[i].dx = cp[i].dy = i == 0 ? 1 : 2;
        cp[i].w = OPJ_UINT32(i == 0 ? W : (W + 1) / 2);
        cp[i].h = OPJ_UINT32(i == 0 ? H : (H + 1) / 2);
        cp[i].prec = 8;
    }
    opj_image_t *img = opj_image_create(3, cp, OPJ_CLRSPC_SYCC);
    img->x1 = OPJ_UINT32(W);
    img->y1 = OPJ_UINT32(H);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < int(cp[i].w * cp[i].h); ++k)
            img->comps[i].data[k] = i == 0 ? LumaAt(k) : i == 1 ? CbAt(k) : CrAt(k);
    opj_cparameters_t p;
    opj_set_default_encoder_parameters(&p);
    p.tcp_numlayers = 1;
    p.tcp_rates[0] = 0;
    p.cp_disto_alloc = 1;
    p.numresolution = 2;
    p.tcp_mct = 0;
    opj_codec_t *codec = opj_create_compress(Format);
    VectorOut out;
    opj_stream_t *s = opj_stream_create(1 << 16, OPJ_FALSE);
    opj_stream_set_user_data(s, &out, nullptr);
    opj_stream_set_write_function(s, WriteToVector);
    opj_stream_set_skip_function(s, SkipInVector);
    opj_stream_set_seek_function(s, SeekInVector);
    const bool ok = opj_setup_encoder(codec, &p, img) && opj_start_compress(codec, img, s) && opj_encode(codec, s) &&
                    opj_end_compress(codec, s);
    opj_stream_destroy(s);
    opj_destroy_codec(codec);
    opj_image_destroy(img);
    EXPECT_TRUE(ok);
    return out.Bytes;
}

} // namespace

TEST(JPEG2000Codec, SubsampledChromaComesFromTheNearestLowerSample) {
    const int W = 9, H = 7, cw = (W + 1) / 2;
    auto chroma = [&](int x, int y) { return (y / 2) * cw + x / 2; };
    auto clamp = [](double v) { return std::min(255.0, std::max(0.0, v)); };

    // A JP2 file says YCbCr: converted with the 0.299 / 0.587 / 0.114 weights (rounding differs by 1).
    std::vector<uint8_t> jp2 = YCbCr420(W, H, OPJ_CODEC_JP2);
    TPxImageIO io;
    io.LoadFromBuffer(jp2.data(), int64_t(jp2.size()), 0);
    ASSERT_FALSE(io.Aborting);
    ASSERT_EQ(io.Params().FileType, ioJP2);
    TPxBitmap &b = *io.PxBitmap();
    ASSERT_EQ(b.Width(), W);
    ASSERT_EQ(b.Height(), H);
    for (int y = 0; y < H; ++y) {
        const auto *row = static_cast<const uint8_t *>(b.ScanLine(y));
        for (int x = 0; x < W; ++x) {
            const double Y = LumaAt(y * W + x), cb = CbAt(chroma(x, y)) - 128, cr = CrAt(chroma(x, y)) - 128;
            EXPECT_NEAR(row[3 * x + 2], clamp(Y + 1.402 * cr), 1.01) << x << "," << y;
            EXPECT_NEAR(row[3 * x + 1], clamp(Y - 0.344136 * cb - 0.714136 * cr), 1.01) << x << "," << y;
            EXPECT_NEAR(row[3 * x], clamp(Y + 1.772 * cb), 1.01) << x << "," << y;
        }
    }

    // A bare code stream names no colour space: its three components are taken as red, green, blue.
    std::vector<uint8_t> j2k = YCbCr420(W, H, OPJ_CODEC_J2K);
    TPxImageIO raw;
    raw.LoadFromBuffer(j2k.data(), int64_t(j2k.size()), 0);
    ASSERT_FALSE(raw.Aborting);
    for (int y = 0; y < H; ++y) {
        const auto *row = static_cast<const uint8_t *>(raw.PxBitmap()->ScanLine(y));
        for (int x = 0; x < W; ++x) {
            EXPECT_EQ(row[3 * x + 2], LumaAt(y * W + x));
            EXPECT_EQ(row[3 * x + 1], CbAt(chroma(x, y)));
            EXPECT_EQ(row[3 * x], CrAt(chroma(x, y)));
        }
    }
}

TEST(JPEG2000Codec, ProgressionOrderReachesTheCodingStyleMarker) {
    // The COD marker (FF 52) carries the progression order in its fourth byte after the marker.
    const struct {
        int Setting;
        int Expected;
    } cases[] = {{0, OPJ_LRCP}, {1, OPJ_RLCP}, {2, OPJ_LRCP}};
    for (const auto &c : cases) {
        TPxImageIO io;
        io.PxBitmap()->Allocate(8, 8, px24RGB);
        io.Params().J2000Progression = uint8_t(c.Setting);
        TMemoryStream s;
        io.SaveToStreamJ2K(s);
        ASSERT_FALSE(io.Aborting);
        const auto *p = static_cast<const uint8_t *>(s.Memory());
        int64_t cod = -1;
        for (int64_t i = 0; i + 1 < s.Size(); ++i)
            if (p[i] == 0xFF && p[i + 1] == 0x52) {
                cod = i;
                break;
            }
        ASSERT_GE(cod, 0);
        EXPECT_EQ(p[cod + 5], c.Expected) << c.Setting;
    }
}

TEST(JPEG2000Codec, LowerRateGivesASmallerFile) {
    ScratchDir dir;
    WriteBytes(dir / "src.ppm", SourcePnm(64, 64, true));
    TPxImageIO io;
    const Pnm pic = ParsePnm(ReadBytes(dir / "src.ppm"));
    io.PxBitmap()->Allocate(64, 64, px24RGB);
    for (int y = 0; y < 64; ++y) {
        auto *row = static_cast<uint8_t *>(io.PxBitmap()->ScanLine(y));
        for (int x = 0; x < 64 * 3; ++x)
            row[x] = uint8_t(pic.Samples[size_t(y) * 64 * 3 + x]);
    }
    TMemoryStream lossless, lossy;
    io.SaveToStreamJP2(lossless);
    io.Params().J2000Rate = 0.05;
    io.SaveToStreamJP2(lossy);
    ASSERT_FALSE(io.Aborting);
    EXPECT_LT(lossy.Size() * 4, lossless.Size());
    EXPECT_LE(lossy.Size(), 64 * 64 * 3 / 20 + 400); // the rate's budget plus the headers
}

TEST(JPEG2000Codec, BadInputAbortsAndLeavesTheBitmap) {
    ScratchDir dir;
    WriteBytes(dir / "src.ppm", SourcePnm(20, 20, true));
    int rc = -1;
    RunTool("opj_compress -n 3 -i " + (dir / "src.ppm") + " -o " + (dir / "a.jp2"), &rc);
    ASSERT_EQ(rc, 0);
    const std::vector<uint8_t> good = ReadBytes(dir / "a.jp2");
    const struct {
        const char *Name;
        std::vector<uint8_t> Bytes;
    } cases[] = {
        {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
        {"not a code stream (FF 4F FF 52)", {0xFF, 0x4F, 0xFF, 0x52, 0, 0, 0, 0}},
        {"start of code stream then garbage", {0xFF, 0x4F, 0xFF, 0x51, 0, 47, 0, 0, 0, 9, 9, 9, 9, 9}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TPxImageIO io;
        io.PxBitmap()->Allocate(3, 2, px24RGB);
        TPxMemStream s(c.Bytes.data(), int64_t(c.Bytes.size()));
        io.LoadFromStreamJP2(s);
        EXPECT_TRUE(io.Aborting);
        EXPECT_EQ(io.PxBitmap()->Width(), 3);
    }
    // A code stream whose size marker declares 100000 x 100000 pixels in one tile: refused before the
    // decoder allocates anything, parameters-only reads included.
    TPxImageIO small;
    small.PxBitmap()->Allocate(8, 8, px24RGB);
    TMemoryStream stream;
    small.SaveToStreamJ2K(stream);
    auto *siz = static_cast<uint8_t *>(stream.Memory());
    for (int at : {8, 12, 24, 28}) {
        const uint32_t v = 100000;
        siz[at] = uint8_t(v >> 24);
        siz[at + 1] = uint8_t(v >> 16);
        siz[at + 2] = uint8_t(v >> 8);
        siz[at + 3] = uint8_t(v);
    }
    TPxImageIO huge;
    stream.SetPosition(0);
    huge.ReadParamsFromStreamOfType(stream, ioJ2K);
    EXPECT_EQ(huge.Params().FileType, 0);
    EXPECT_EQ(huge.Params().Width, 0);
    stream.SetPosition(0);
    huge.LoadFromStreamJ2K(stream);
    EXPECT_TRUE(huge.Aborting);

    const uint8_t j2k[] = {0xFF, 0x4F, 0xFF, 0x51, 0, 0};
    TPxMemStream s(j2k, sizeof j2k);
    EXPECT_EQ(DetectStreamFormat(s), ioJ2K);
}

TEST(JPEG2000Codec, TemporaryStreamLeavesNoFile) {
    AnsiString name;
    {
        TPxTmpStream t;
        name = t.FileName();
        ASSERT_TRUE(std::filesystem::exists(name));
        EXPECT_EQ(std::filesystem::status(name).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_EQ(t.Write("abc", 3), 3);
        t.SetPosition(0);
        char back[3] = {};
        EXPECT_EQ(t.Read(back, 3), 3);
        EXPECT_EQ(std::memcmp(back, "abc", 3), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(name));
}
