// Plain PNG rows read on our own road: every file it reads comes out as the library road gives it,
// and every file that is damaged or odd behind good checksums is declined to the library, which then
// refuses or accepts it as it always did.
#include "image/core/bitmap/file_buffer.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/io_params.h"
#include "image/formats/png_codec.h"
#include "image/formats/png_fast_read.h"
#include "image/formats/progress.h"
#include "platform/testing/damaged_copies.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

std::string Be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

std::string Chunk(const std::string &Type, const std::string &Data) {
    const std::string body = Type + Data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(body.data()), uInt(body.size()));
    return Be32(uint32_t(Data.size())) + body + Be32(uint32_t(crc));
}

// A file with every chunk checksummed right. Rows cycle through the five filter types over samples
// that vary in both directions; the hooks bend one thing at a time.
struct TFile {
    TFile(int W, int H, int C, int P = 1) : Width(W), Height(H), Channels(C), Pieces(P) {}
    int Width, Height, Channels;
    int Pieces;          // IDAT chunks the stream is cut into
    std::string Between; // chunks after the first IDAT piece
    std::string After;   // chunks between the last IDAT and IEND
    std::function<void(std::string &)> EditRows;
    std::function<void(std::string &)> EditStream;

    TFile &WithBetween(std::string Chunks) { return Between = std::move(Chunks), *this; }
    TFile &WithAfter(std::string Chunks) { return After = std::move(Chunks), *this; }
    TFile &WithRows(std::function<void(std::string &)> Edit) { return EditRows = std::move(Edit), *this; }
    TFile &WithStream(std::function<void(std::string &)> Edit) { return EditStream = std::move(Edit), *this; }

    std::string Bytes() const {
        std::string rows;
        for (int y = 0; y < Height; ++y) {
            rows += char(y % 5);
            for (int i = 0; i < Width * Channels; ++i)
                rows += char((i * 37 + y * 91 + (i * y) % 13) & 255);
        }
        if (EditRows)
            EditRows(rows);
        std::string z(compressBound(uLong(rows.size())), '\0');
        uLongf zSize = uLongf(z.size());
        compress2(reinterpret_cast<Bytef *>(z.data()), &zSize, reinterpret_cast<const Bytef *>(rows.data()),
                  uLong(rows.size()), 9);
        z.resize(zSize);
        if (EditStream)
            EditStream(z);
        std::string png = "\x89PNG\r\n\x1a\n";
        png += Chunk("IHDR", Be32(uint32_t(Width)) + Be32(uint32_t(Height)) + char(8) + char(Channels == 3 ? 2 : 6) +
                                 std::string(3, '\0'));
        const size_t piece = z.size() / size_t(Pieces) + 1;
        for (int p = 0; p < Pieces; ++p) {
            png += Chunk("IDAT", z.substr(std::min(z.size(), size_t(p) * piece), piece));
            if (p == 0)
                png += Between;
        }
        return png + After + Chunk("IEND", "");
    }
};

struct TRead {
    bool Refused = false;
    TPxBitmap Bitmap;
};

void Read(const std::string &Bytes, bool FastRows, TRead &Out) {
    TPxMemStream stream(Bytes.data(), int64_t(Bytes.size()));
    TIOParamsVals params;
    std::atomic<bool> aborting{false};
    TProgressRecord progress;
    progress.Aborting = &aborting;
    ReadPNGStream(stream, Out.Bitmap, params, false, false, progress, FastRows);
    Out.Refused = aborting;
}

// Both roads refuse, or both give the same rows and the same alpha.
void ExpectSameAsTheLibrary(const std::string &Bytes) {
    TRead ours, library;
    Read(Bytes, true, ours);
    Read(Bytes, false, library);
    ASSERT_EQ(ours.Refused, library.Refused);
    if (library.Refused)
        return;
    ASSERT_EQ(ours.Bitmap.Width(), library.Bitmap.Width());
    ASSERT_EQ(ours.Bitmap.Height(), library.Bitmap.Height());
    ASSERT_EQ(ours.Bitmap.HasAlphaChannel(), library.Bitmap.HasAlphaChannel());
    for (int y = 0; y < library.Bitmap.Height(); ++y) {
        ASSERT_EQ(0,
                  std::memcmp(ours.Bitmap.ScanLine(y), library.Bitmap.ScanLine(y), size_t(library.Bitmap.Width()) * 3))
            << "row " << y;
        if (library.Bitmap.HasAlphaChannel()) {
            ASSERT_EQ(0, std::memcmp(ours.Bitmap.AlphaChannel()->ScanLine(y),
                                     library.Bitmap.AlphaChannel()->ScanLine(y), size_t(library.Bitmap.Width())))
                << "alpha row " << y;
        }
    }
}

// What our road alone makes of the file, from just past the first IDAT header.
TPNGFastRows FastRoad(const std::string &Bytes, int Width, int Height, int Channels) {
    const size_t idat = Bytes.find("IDAT");
    TPxMemStream stream(Bytes.data(), int64_t(Bytes.size()));
    stream.SetPosition(int64_t(idat + 4));
    TPxBitmap bitmap;
    bitmap.Allocate(Width, Height, px24RGB);
    TProgressRecord progress;
    return ReadPNGRowsFast(stream, bitmap, Channels == 4 ? bitmap.AlphaChannel() : nullptr, Width, Height, Channels,
                           progress);
}

struct TCase {
    const char *What;
    TFile File;
};

// Each file takes our road as Expected says and comes out as the library road gives it.
void ExpectRoads(const std::vector<TCase> &Cases, TPNGFastRows Expected) {
    for (const TCase &c : Cases) {
        SCOPED_TRACE(c.What);
        const std::string bytes = c.File.Bytes();
        EXPECT_EQ(FastRoad(bytes, c.File.Width, c.File.Height, c.File.Channels), Expected);
        ExpectSameAsTheLibrary(bytes);
    }
}

} // namespace

TEST(PNGFastRows, PlainFilesAreReadHereAndMatchTheLibrary) {
    const std::string text = Chunk("tEXt", std::string("Comment\0after the picture", 25));
    ExpectRoads(
        {
            {"RGB, one IDAT", TFile(7, 5, 3)},
            {"RGBA, three IDATs, text after", TFile(13, 10, 4, 3).WithAfter(text)},
            {"RGB, one pixel", TFile(1, 1, 3)},
            {"RGB, wide, many pieces", TFile(300, 12, 3, 9)},
            // Rows and picture of megabytes, whose pages are warmed while the rows are written.
            {"RGBA, large", TFile(1100, 700, 4, 5)},
        },
        TPNGFastRows::Read);
}

// Files whose checksums all hold but whose insides are not plain: our road declines each, and the
// library's verdict stands.
TEST(PNGFastRows, OddFilesBehindGoodChecksumsAreLeftToTheLibrary) {
    const std::string text = Chunk("tEXt", std::string("Comment\0x", 9));
    ExpectRoads(
        {
            {"filter type 5", TFile(7, 5, 3).WithRows([](std::string &r) { r[2 * 22] = 5; })},
            {"stream gives a row too few", TFile(7, 5, 3).WithRows([](std::string &r) { r.resize(r.size() - 22); })},
            {"stream gives a byte too many", TFile(7, 5, 3).WithRows([](std::string &r) { r += 'x'; })},
            {"data after the stream's end", TFile(7, 5, 3).WithStream([](std::string &z) { z += "junk"; })},
            {"stream cut short", TFile(7, 5, 3).WithStream([](std::string &z) { z.resize(z.size() - 6); })},
            {"adler32 wrong", TFile(7, 5, 3).WithStream([](std::string &z) { z.back() ^= 1; })},
            {"small window claimed",
             TFile(7, 5, 3).WithStream([](std::string &z) { z[0] = 0x18, z[1] = char(31 - (0x18 * 256) % 31); })},
            {"text between IDATs", TFile(7, 5, 3, 2).WithBetween(text)},
            {"unknown critical chunk after the picture", TFile(7, 5, 3).WithAfter(Chunk("ABCD", "x"))},
            {"second picture after the first", TFile(7, 5, 3).WithAfter(text + Chunk("IDAT", ""))},
            {"chunk name not letters", TFile(7, 5, 3).WithAfter(Chunk("ab1d", "x"))},
            {"ancillary chunk over the library's limit",
             TFile(7, 5, 3).WithAfter(Chunk("zzZz", std::string(PNGMaxChunkBytes + 1, 'a')))},
        },
        TPNGFastRows::Declined);
}

TEST(PNGFastRows, EveryDamagedCopyIsRefusedOrReadAsTheLibraryDoes) {
    for (int channels : {3, 4}) {
        const TFile file = TFile(6, 4, channels, 2).WithAfter(Chunk("tIME", std::string(7, '\1')));
        testsupport::ReplayDamagedCopies(file.Bytes(), [](const std::string &Bytes) { ExpectSameAsTheLibrary(Bytes); });
    }
}
