#include "image/core/meta/tiff_tags.h"
#include "platform/core/streams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Bytes of a TIFF structure written field by field in either byte order.
struct TBytes {
    bool Intel = true;
    std::vector<uint8_t> B;
    void U16(uint32_t V, size_t At) {
        B.resize(std::max(B.size(), At + 2));
        B[At] = uint8_t(Intel ? V : V >> 8);
        B[At + 1] = uint8_t(Intel ? V >> 8 : V);
    }
    void U32(uint32_t V, size_t At) {
        U16(Intel ? V & 0xFFFF : V >> 16, At);
        U16(Intel ? V >> 16 : V & 0xFFFF, At + 2);
    }
    void Header(uint32_t First) {
        B.resize(std::max<size_t>(B.size(), 8));
        B[0] = B[1] = Intel ? 'I' : 'M';
        U16(42, 2);
        U32(First, 4);
    }
    struct Entry {
        uint16_t Tag, Type;
        uint32_t Count, Value;
        bool Short = false; // a SHORT value in the first two bytes of the field
    };
    void Dir(size_t At, std::vector<Entry> Entries, uint32_t Next) {
        U16(uint32_t(Entries.size()), At);
        for (size_t i = 0; i < Entries.size(); ++i) {
            const Entry &e = Entries[i];
            size_t p = At + 2 + 12 * i;
            U16(e.Tag, p);
            U16(e.Type, p + 2);
            U32(e.Count, p + 4);
            U32(0, p + 8);
            if (e.Short)
                U16(e.Value, p + 8);
            else
                U32(e.Value, p + 8);
        }
        U32(Next, At + 2 + 12 * Entries.size());
    }
    void Text(size_t At, const std::string &S) {
        B.resize(std::max(B.size(), At + S.size() + 1));
        std::copy(S.begin(), S.end(), B.begin() + long(At));
    }
};

struct TEnv {
    TMemoryStream Stream;
    TIFFTagEnvironment Env;
    explicit TEnv(const TBytes &T) {
        Stream.WriteBuffer(T.B.data(), int64_t(T.B.size()));
        Env.Stream = &Stream;
        Env.Intel = T.Intel;
    }
};

TEST(TiffTags, DirectoryChainsEnd) {
    struct Case {
        const char *Name;
        std::vector<std::pair<size_t, uint32_t>> Dirs; // offset, next
        int Pages;
    } cases[] = {
        {"three pages", {{8, 40}, {40, 80}, {80, 0}}, 3},
        {"a loop A -> B -> A", {{8, 40}, {40, 8}}, 2},
        {"a loop A -> B -> C -> B", {{8, 40}, {40, 80}, {80, 40}}, 3},
        {"a directory pointing at itself", {{8, 8}}, 1},
        {"next offset below the header", {{8, 40}, {40, 4}}, 2},
        {"next offset past the end", {{8, 4000}}, 1},
    };
    for (bool intel : {true, false})
        for (const Case &c : cases) {
            TBytes t;
            t.Intel = intel;
            t.Header(8);
            for (auto [at, next] : c.Dirs)
                t.Dir(at, {{256, 3, 1, uint32_t(at), true}}, next);
            TEnv e(t);
            int pages = -1;
            EXPECT_TRUE(ReadIFDChain(1 % c.Pages, 8, e.Env, pages)) << c.Name;
            EXPECT_EQ(pages, c.Pages) << c.Name;
            EXPECT_EQ(GetTIFFTagInt(e.Env, 256, -1), int64_t(c.Dirs[size_t(1 % c.Pages)].first)) << c.Name;
            EXPECT_FALSE(ReadIFDChain(c.Pages, 8, e.Env, pages)) << c.Name << ": no such page";
        }
}

TEST(TiffTags, ChainOfDistinctDirectoriesStopsAtThePageCap) {
    TBytes t;
    t.Header(8);
    const int dirs = pximage::MaxTIFFPages + 10;
    for (int i = 0; i < dirs; ++i)
        t.Dir(8 + size_t(i) * 6, {}, uint32_t(8 + (i + 1) * 6));
    t.B.resize(t.B.size() + 16);
    TEnv e(t);
    int pages = 0;
    ReadIFDChain(-1, 8, e.Env, pages);
    EXPECT_EQ(pages, pximage::MaxTIFFPages);
}

TEST(TiffTags, TagValuesInBothByteOrders) {
    for (bool intel : {true, false}) {
        TBytes t;
        t.Intel = intel;
        t.Header(8);
        t.Dir(8,
              {{256, 3, 1, 1234, true},    // SHORT inline
               {258, 3, 2, 0, false},      // two SHORTs inline, set below
               {273, 4, 3, 200, false},    // LONG array at 200
               {282, 5, 2, 220, false},    // RATIONALs at 220
               {270, 2, 6, 240, false},    // "hello" at 240
               {271, 2, 3, 0, false},      // "ab" inline
               {36864, 7, 4, 0, false},    // "0230" inline
               {305, 2, 10, 5000, false},  // string outside the stream
               {33723, 4, 2, 260, false}}, // data of 2 LONGs
              0);
        t.U16(8, 8 + 2 + 12 * 1 + 8);
        t.U16(16, 8 + 2 + 12 * 1 + 10);
        t.Text(8 + 2 + 12 * 5 + 8, "ab");
        t.Text(8 + 2 + 12 * 6 + 8, "0230");
        for (int i = 0; i < 3; ++i)
            t.U32(uint32_t(100000 + i), 200 + size_t(i) * 4);
        t.U32(300, 220);
        t.U32(1, 224);
        t.U32(7, 228);
        t.U32(0, 232); // denominator 0 counts as 1
        t.Text(240, "hello");
        t.U32(0x01020304, 260);
        t.U32(0x05060708, 264);
        TEnv e(t);
        int pages = 0;
        ASSERT_TRUE(ReadIFDChain(0, 8, e.Env, pages));
        const char *order = intel ? "II" : "MM";
        EXPECT_EQ(GetTIFFTagInt(e.Env, 256, 0), 1234) << order;
        EXPECT_EQ(GetTIFFTagInt(e.Env, 999, -5), -5) << order;
        EXPECT_EQ(GetTIFFTagElement(e.Env, 258, 1), 16) << order;
        EXPECT_EQ(GetTIFFTagElement(e.Env, 273, 2), 100002) << order;
        EXPECT_EQ(GetTIFFTagElement(e.Env, 273, 3), 0) << order;
        EXPECT_EQ(GetTIFFTagArray(e.Env, 273), (std::vector<int64_t>{100000, 100001, 100002})) << order;
        EXPECT_DOUBLE_EQ(GetTIFFTagRational(e.Env, 282), 300) << order;
        EXPECT_DOUBLE_EQ(GetTIFFTagRationalAt(e.Env, 282, 1), 7) << order;
        EXPECT_DOUBLE_EQ(GetTIFFTagRationalAt(e.Env, 282, 2), 0) << order;
        AnsiString s = "unchanged";
        GetTIFFTagString(e.Env, 270, s);
        EXPECT_EQ(s, "hello") << order;
        GetTIFFTagString(e.Env, 271, s);
        EXPECT_EQ(s, "ab") << order;
        GetTIFFTagString(e.Env, 305, s);
        EXPECT_EQ(s, "ab") << order << ": a string outside the stream leaves the text";
        GetTIFFTagInlineString(e.Env, 36864, s);
        EXPECT_EQ(s, "0230") << order;
        EXPECT_EQ(GetTIFFTagData(e.Env, 33723).size(), 8u) << order;
    }
}

TEST(TiffTags, FormerFaults) {
    // An array claiming 1.8 GB in a file of a few dozen bytes was allocated before its offset was
    // checked against the stream.
    TBytes t;
    t.Header(8);
    t.Dir(8, {{273, 4, 0x1B000000, 8, false}, {37500, 7, 0x70000000, 8, false}}, 0);
    TEnv e(t);
    int pages = 0;
    ASSERT_TRUE(ReadIFDChain(0, 8, e.Env, pages));
    EXPECT_TRUE(GetTIFFTagArray(e.Env, 273).empty());
    EXPECT_TRUE(GetTIFFTagData(e.Env, 37500).empty());
    TPxTagsHandler handler;
    CopyMakerNoteToTags(e.Env, 37500, handler);
    EXPECT_EQ(handler.Data()->Size(), 0);
}

TEST(TiffTags, FindsTiffHeaders) {
    auto find = [](std::vector<uint8_t> Bytes, int64_t From = 0) {
        TMemoryStream s;
        if (!Bytes.empty())
            s.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
        s.SetPosition(From);
        int64_t at = FindTIFFHeaderInStream(&s);
        EXPECT_EQ(s.Position(), From);
        return at;
    };
    EXPECT_EQ(find({'I', 'I', 0x52, 0x4F, 8, 0, 0, 0, 0, 0}), 0);
    std::vector<uint8_t> late(1100, 0);
    const uint8_t header[] = {'M', 'M', 0, 42, 0, 0, 0, 8};
    std::copy(std::begin(header), std::end(header), late.begin() + 1000);
    EXPECT_EQ(find(late), 1000);
    EXPECT_EQ(find(late, 10), 990);
    std::vector<uint8_t> far(140000, 0);
    std::copy(std::begin(header), std::end(header), far.begin() + 131073);
    EXPECT_EQ(find(far), -1);
    EXPECT_EQ(find({'I', 'I', 42, 0, 8}), -1) << "shorter than 8 bytes";
    EXPECT_EQ(find({'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0, 0, 0}), -1) << "first directory past the end";
}

TEST(TiffTags, MakerNoteBecomesATagBlock) {
    for (bool intel : {true, false}) {
        TBytes t;
        t.Intel = intel;
        t.Header(8);
        t.Dir(8, {{37500, 7, 2 + 12 * 3 + 4, 100, false}}, 0);
        // The note at 100: three entries; the second points past the end of the file.
        t.Dir(100, {{1, 3, 1, 77, true}, {2, 2, 20, 9000, false}, {3, 4, 2, 300, false}}, 0);
        t.U32(111, 300);
        t.U32(222, 304);
        TEnv e(t);
        int pages = 0;
        ASSERT_TRUE(ReadIFDChain(0, 8, e.Env, pages));
        TPxTagsHandler handler;
        CopyMakerNoteToTags(e.Env, 37500, handler);
        const TIFFTagEnvironment &block = handler.Environment();
        ASSERT_EQ(block.Entries.size(), 2u);
        EXPECT_EQ(GetTIFFTagInt(block, 1, 0), 77);
        EXPECT_EQ(FindTIFFTag(block, 2), -1);
        EXPECT_EQ(GetTIFFTagArray(block, 3), (std::vector<int64_t>{111, 222}));
        EXPECT_GE(block.Entries[1].Value, 2u + 12 * 3) << "values start after room for every entry";
    }

    auto note = [](std::vector<TBytes::Entry> Entries, uint32_t Count) {
        TBytes t;
        t.Header(8);
        t.Dir(8, {{37500, 7, Count, 100, false}}, 0);
        t.Dir(100, Entries, 0);
        t.B.resize(t.B.size() + 64);
        TEnv e(t);
        int pages = 0;
        ReadIFDChain(0, 8, e.Env, pages);
        TPxTagsHandler handler;
        handler.Data()->WriteBuffer("old", 3);
        CopyMakerNoteToTags(e.Env, 37500, handler);
        return handler.Data()->Size();
    };
    EXPECT_EQ(note({{1, 3, 1, 5, true}}, 2 + 12 + 4), 2 + 12);
    EXPECT_EQ(note({{1, 13, 1, 5, true}}, 2 + 12 + 4), 0) << "unknown type";
    EXPECT_EQ(note({{1, 3, 1, 5, true}, {2, 3, 1, 5, true}}, 2 + 12), 0) << "shorter than its entries";
    EXPECT_EQ(note({{1, 3, 1, 5, true}}, 1), 0) << "below 2 bytes";
}

// A file made by the image tools and tagged by exiv2: the directory, the EXIF sub-directory and the
// values exiv2 wrote.
TEST(TiffTags, ReadsWhatExiv2Wrote) {
    if (std::system("command -v exiv2 >/dev/null 2>&1 && command -v convert >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "exiv2 or ImageMagick is not installed";
    const std::string file = std::string(TEST_BINARY_DIR) + "/exif_tags.tif";
    std::remove(file.c_str());
    const std::string cmd = "convert -size 8x8 xc:white -compress none '" + file +
                            "' && exiv2 -M'set Exif.Image.Make QuillCam' "
                            "-M'set Exif.Image.Artist Some One' -M'set Exif.Photo.ExposureTime 1/250' "
                            "-M'set Exif.Photo.ISOSpeedRatings 400' -M'set Exif.Photo.ExifVersion 48 50 51 48' '" +
                            file + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    TMemoryStream s;
    s.LoadFromFile(file);
    uint8_t head[8];
    s.ReadBuffer(head, 8);
    TIFFTagEnvironment env;
    env.Stream = &s;
    env.Intel = head[0] == 'I';
    const int64_t first = env.Intel ? head[4] | head[5] << 8 | head[6] << 16 | head[7] << 24
                                    : head[4] << 24 | head[5] << 16 | head[6] << 8 | head[7];
    int pages = 0;
    ASSERT_TRUE(ReadIFDChain(0, first, env, pages));
    EXPECT_EQ(pages, 1);
    AnsiString make, artist;
    GetTIFFTagString(env, 271, make);
    GetTIFFTagString(env, 315, artist);
    EXPECT_EQ(make, "QuillCam");
    EXPECT_EQ(artist, "Some One");
    EXPECT_EQ(GetTIFFTagInt(env, 256, 0), 8);
    TIFFTagEnvironment exif = env;
    ASSERT_TRUE(ReadIFDChain(0, GetTIFFTagInt(env, 34665, 0), exif, pages));
    EXPECT_DOUBLE_EQ(GetTIFFTagRational(exif, 33434), 1.0 / 250);
    EXPECT_EQ(GetTIFFTagInt(exif, 34855, 0), 400);
    AnsiString version;
    GetTIFFTagInlineString(exif, 36864, version);
    EXPECT_EQ(version, "0230");
}

} // namespace
