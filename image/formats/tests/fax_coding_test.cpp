#include "image/formats/fax_coding.h"
#include "image/formats/fax_tables.h"
#include "platform/core/streams.h"
#include "tiff_oracle.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

enum TCoding { cMH, cG3, cG3_2D, cG4 };
const char *const CodingNames[] = {"MH", "G3 1-D", "G3 2-D", "G4"};

int RowBytes(int Width) { return (Width + 7) / 8; }

// Encodes rows (1 = black) in one coding, with the end call.
std::vector<uint8_t> Encode(TCoding Coding, const std::vector<uint8_t> &Rows, int Width, int Height) {
    TMemoryStream out;
    bool abort = false;
    int pendingBits = 0;
    uint8_t pendingByte = 0;
    std::vector<uint8_t> ref;
    auto row = [&](int Y) { return Y < Height ? Rows.data() + size_t(Y) * size_t(RowBytes(Width)) : nullptr; };
    for (int y = 0; y <= Height; ++y) {
        switch (Coding) {
        case cMH:
            CCITTEncodeRowMH(row(y), Width, &out, abort);
            break;
        case cG3:
            CCITTEncodeRowG3(row(y), Width, &out, abort, pendingBits, pendingByte);
            break;
        case cG3_2D:
            CCITTEncodeRowG3_2D(row(y), Width, &out, abort, ref, pendingBits, pendingByte);
            break;
        case cG4:
            CCITTEncodeRowG4(row(y), Width, &out, abort, ref, pendingBits, pendingByte);
            break;
        }
    }
    EXPECT_FALSE(abort);
    EXPECT_EQ(pendingBits, 0);
    EXPECT_TRUE(ref.empty());
    auto *p = static_cast<const uint8_t *>(out.Memory());
    return {p, p + out.Size()};
}

// Decodes Height rows and returns them with 1 = black, the padding bits cleared.
std::vector<uint8_t> Decode(TCoding Coding, const std::vector<uint8_t> &Data, int Width, int Height,
                            TFaxFillOrder Order = foMsbFirst) {
    const int rb = RowBytes(Width);
    std::vector<uint8_t> rows(size_t(rb) * size_t(Height)), ref(size_t(rb), 0xFF);
    int64_t pos = 0;
    for (int y = 0; y < Height; ++y) {
        uint8_t *row = rows.data() + size_t(y) * size_t(rb);
        switch (Coding) {
        case cMH:
            pos += CCITTDecodeRowMH(row, Data.data() + std::min<int64_t>(pos, int64_t(Data.size())),
                                    int64_t(Data.size()) - std::min<int64_t>(pos, int64_t(Data.size())), Order, Width);
            break;
        case cG3:
            pos = CCITTDecodeRow1D(row, Data.data(), int64_t(Data.size()), Order, pos, Width);
            break;
        case cG3_2D:
            pos = CCITTDecodeRow2D(row, Data.data(), int64_t(Data.size()), fmGroup3, Order, pos, ref.data(), Width);
            break;
        case cG4:
            pos = CCITTDecodeRow2D(row, Data.data(), int64_t(Data.size()), fmGroup4, Order, pos, ref.data(), Width);
            break;
        }
        for (int i = 0; i < rb; ++i)
            row[i] = uint8_t(~row[i]);
        if (Width % 8)
            row[rb - 1] &= uint8_t(0xFF << (8 - Width % 8));
    }
    return rows;
}

std::string Bits(const std::vector<uint8_t> &Bytes) {
    std::string s;
    for (uint8_t b : Bytes)
        for (int i = 7; i >= 0; --i)
            s += char('0' + ((b >> i) & 1));
    return s;
}

// Rows with runs of every length class: single pixels, short and long runs, edges that move by 0 to 5
// columns between rows (vertical modes) and far (horizontal and pass modes), all-black rows.
std::vector<uint8_t> Pattern(int Width, int Height, unsigned Seed) {
    const int rb = RowBytes(Width);
    std::vector<uint8_t> rows(size_t(rb) * size_t(Height), 0);
    std::mt19937 rng(Seed);
    std::vector<int> edges;
    for (int y = 0; y < Height; ++y) {
        if (y % 17 == 0) {
            edges.clear();
            for (int x = int(rng() % 5); x < Width; x += 1 + int(rng() % (y % 34 ? 40 : 3000)))
                edges.push_back(x);
        } else {
            for (int &e : edges)
                e = std::clamp(e + int(rng() % 7) - 3, 0, Width);
            std::sort(edges.begin(), edges.end());
        }
        uint8_t *row = rows.data() + size_t(y) * size_t(rb);
        bool black = y % 29 == 28;
        for (int x = 0, k = 0; x < Width; ++x) {
            while (k < int(edges.size()) && edges[size_t(k)] <= x) {
                black = !black;
                ++k;
            }
            if (black)
                row[x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    }
    return rows;
}

TEST(FaxCoding, CodeTablesArePrefixFree) {
    auto check = [](std::vector<std::string> Codes, const char *Name) {
        for (size_t i = 0; i < Codes.size(); ++i)
            for (size_t j = 0; j < Codes.size(); ++j)
                if (i != j) {
                    EXPECT_NE(Codes[j].rfind(Codes[i], 0), 0u) << Name << ": " << Codes[i] << " starts " << Codes[j];
                }
    };
    for (auto table : {fax::WhiteRunCodes, fax::BlackRunCodes}) {
        std::vector<std::string> codes(table, table + fax::RunCodeCount);
        codes.push_back("000000000001");
        check(codes, table == fax::WhiteRunCodes ? "white" : "black");
    }
    check({fax::ModeCodes + 1, fax::ModeCodes + fax::ModeCount}, "modes");
}

TEST(FaxCoding, RunsAreCodedWithMakeUpAndTerminatingCodes) {
    std::vector<uint8_t> white1728(216, 0);
    // White make-up 1728, then white terminating 0; padded with zeros.
    EXPECT_EQ(Bits(Encode(cMH, white1728, 1728, 1)), "010011011"
                                                     "00110101"
                                                     "0000000");
    std::vector<uint8_t> white3000(375, 0);
    // 2560, make-up 384, terminating 56.
    EXPECT_EQ(Bits(Encode(cMH, white3000, 3000, 1)), "000000011111"
                                                     "00110111"
                                                     "01011001"
                                                     "0000");
    // A row that starts black begins with a white run of 0: white 0, black 3, white 5.
    EXPECT_EQ(Bits(Encode(cMH, {0xE0}, 8, 1)), "00110101"
                                               "10"
                                               "1100"
                                               "00");
}

TEST(FaxCoding, StripsEndAsTheirCodingRequires) {
    const std::vector<uint8_t> white(2, 0);
    const std::string eol = "000000000001";
    // Group 4: V0 for the white row, then EOFB and padding.
    EXPECT_EQ(Bits(Encode(cG4, white, 16, 1)), "1" + eol + eol + "0000000");
    // Group 3 2-D: EOL, tag 1, the row 1-D (white 16 = 101010), then the closing EOL and padding.
    EXPECT_EQ(Bits(Encode(cG3_2D, white, 16, 1)), eol + "1" + "101010" + eol + "0");
    // Group 3 1-D: an EOL before every row.
    EXPECT_EQ(Bits(Encode(cG3, std::vector<uint8_t>(4, 0), 16, 2)), eol + "101010" + eol + "101010" + "0000");
    // Modified Huffman rows of 10 pixels each start on a byte.
    std::vector<uint8_t> rows = {0xFF, 0xC0, 0x00, 0x00, 0x80, 0x40};
    std::vector<uint8_t> mh = Encode(cMH, rows, 10, 3);
    EXPECT_EQ(Bits(mh), "00110101"
                        "0000100"
                        "0" // white 0, black 10, padding: 2 bytes
                        "00111"
                        "000" // white 10, padding: 1 byte
                        "00110101"
                        "010"
                        "10011"
                        "010"
                        "00000"); // white 0, black 1, white 8, black 1
    EXPECT_EQ(Decode(cMH, mh, 10, 3), rows);
}

TEST(FaxCoding, RoundTripsInEveryCoding) {
    for (int width : {1, 7, 8, 9, 100, 1728, 3000})
        for (TCoding coding : {cMH, cG3, cG3_2D, cG4}) {
            const int height = 60;
            std::vector<uint8_t> rows = Pattern(width, height, unsigned(width));
            if (width % 8)
                for (int y = 0; y < height; ++y)
                    rows[size_t(y * RowBytes(width) + RowBytes(width) - 1)] &= uint8_t(0xFF << (8 - width % 8));
            EXPECT_EQ(Decode(coding, Encode(coding, rows, width, height), width, height), rows)
                << CodingNames[coding] << " width " << width;
        }
}

TEST(FaxCoding, DecoderVariants) {
    const int width = 300, height = 20;
    std::vector<uint8_t> rows = Pattern(width, height, 9);
    for (int y = 0; y < height; ++y)
        rows[size_t(y * RowBytes(width) + RowBytes(width) - 1)] &= 0xF0;

    // Fill order 2 reads the bit-reversed bytes the same.
    for (TCoding coding : {cMH, cG3, cG3_2D, cG4}) {
        std::vector<uint8_t> coded = Encode(coding, rows, width, height);
        for (uint8_t &b : coded) {
            uint8_t r = 0;
            for (int i = 0; i < 8; ++i)
                r |= uint8_t(((b >> i) & 1) << (7 - i));
            b = r;
        }
        EXPECT_EQ(Decode(coding, coded, width, height, foLsbFirst), rows) << CodingNames[coding];
    }

    // Group 3 rows whose EOLs are preceded by fill bits to a byte boundary, as some writers align them.
    for (TCoding coding : {cG3, cG3_2D}) {
        std::string bits = Bits(Encode(coding, rows, width, height)), padded;
        for (size_t at = 0; at < bits.size();) {
            size_t eol = bits.find("000000000001", at);
            if (eol == std::string::npos) {
                padded += bits.substr(at);
                break;
            }
            padded += bits.substr(at, eol - at);
            while ((padded.size() + 12) % 8)
                padded += '0';
            padded += "000000000001";
            at = eol + 12;
        }
        std::vector<uint8_t> coded((padded.size() + 7) / 8, 0);
        for (size_t i = 0; i < padded.size(); ++i)
            if (padded[i] == '1')
                coded[i / 8] |= uint8_t(0x80 >> (i % 8));
        EXPECT_EQ(Decode(coding, coded, width, height), rows) << CodingNames[coding];
    }
}

// Rows decoded one strip after the other (each reference row is the row just decoded) and rows of two
// strips decoded in turn on one thread (each reference row differs from the row just decoded) must be
// the same: the decoder may reuse what it learned of the last row only for that very row. Junk input
// takes it through its rare paths: uncompressed mode, 1-D rows, EOLs and the end of the data.
TEST(FaxCoding, RowsDoNotDependOnOtherStripsDecodedBetween) {
    const int width = 300, height = 40;
    std::mt19937 rng(5);
    std::vector<std::vector<uint8_t>> strips = {Encode(cG4, Pattern(width, height, 3), width, height),
                                                Encode(cG3_2D, Pattern(width, height, 4), width, height)};
    for (int i = 0; i < 6; ++i) {
        std::vector<uint8_t> junk(200);
        for (auto &b : junk)
            b = uint8_t(rng() % 3 ? rng() | 0x88 : rng());
        strips.push_back(junk);
    }
    const int rb = RowBytes(width);
    struct TStrip {
        const std::vector<uint8_t> *Data;
        TFaxMode Mode;
        int64_t Pos = 0;
        std::vector<uint8_t> Ref, Rows;
    };
    auto decodeRow = [&](TStrip &S, int Y) {
        S.Pos = CCITTDecodeRow2D(S.Rows.data() + size_t(Y) * size_t(rb), S.Data->data(), int64_t(S.Data->size()),
                                 S.Mode, foMsbFirst, S.Pos, S.Ref.data(), width);
    };
    auto make = [&](size_t I) {
        return TStrip{&strips[I], I % 2 ? fmGroup3 : fmGroup4, 0, std::vector<uint8_t>(size_t(rb), 0xFF),
                      std::vector<uint8_t>(size_t(rb) * height)};
    };
    for (size_t i = 0; i + 1 < strips.size(); i += 2) {
        TStrip alone[2] = {make(i), make(i + 1)}, inTurn[2] = {make(i), make(i + 1)};
        for (TStrip &s : alone)
            for (int y = 0; y < height; ++y)
                decodeRow(s, y);
        for (int y = 0; y < height; ++y)
            for (TStrip &s : inTurn)
                decodeRow(s, y);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(inTurn[k].Rows, alone[k].Rows) << "strip " << i + k;
            EXPECT_EQ(inTurn[k].Pos, alone[k].Pos) << "strip " << i + k;
        }
    }
    // The strip decoder, which keeps each row only as its changes, gives the same rows and positions.
    for (size_t i = 0; i < strips.size(); ++i) {
        TStrip s = make(i);
        TFaxDecoder2D decoder(s.Data->data(), int64_t(s.Data->size()), s.Mode, foMsbFirst, width);
        std::vector<uint8_t> row(static_cast<size_t>(rb));
        for (int y = 0; y < height; ++y) {
            decodeRow(s, y);
            decoder.DecodeRow(row.data());
            ASSERT_TRUE(std::equal(row.begin(), row.end(), s.Rows.begin() + ptrdiff_t(y) * rb)) << "strip " << i;
            ASSERT_EQ(decoder.BitPosition(), s.Pos) << "strip " << i << " row " << y;
        }
    }
}

// Rows whose runs reach the right edge, at widths off the byte and word boundaries: the bits past the
// width stay white, and a black run ending at the last column is closed there.
TEST(FaxCoding, RowsEndingBlackLeaveThePaddingWhite) {
    for (int width : {5, 70, 129}) {
        const int rb = RowBytes(width), height = 4;
        std::vector<uint8_t> rows(size_t(rb) * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = y; x < width; ++x) // black from column y to the edge
                rows[size_t(y * rb + x / 8)] |= uint8_t(0x80 >> (x % 8));
        const std::vector<uint8_t> coded = Encode(cG4, rows, width, height);
        TFaxDecoder2D decoder(coded.data(), int64_t(coded.size()), fmGroup4, foMsbFirst, width);
        std::vector<uint8_t> row(static_cast<size_t>(rb));
        for (int y = 0; y < height; ++y) {
            decoder.DecodeRow(row.data());
            for (int x = 0; x < rb * 8; ++x)
                ASSERT_EQ((row[size_t(x / 8)] >> (7 - x % 8)) & 1, x < y || x >= width ? 1 : 0)
                    << "width " << width << " row " << y << " column " << x;
        }
    }
}

TEST(FaxCoding, MalformedInputEndsRowsWithinTheData) {
    struct Case {
        const char *Name;
        std::vector<uint8_t> Data;
    } cases[] = {
        {"empty", {}},
        {"only zeros", std::vector<uint8_t>(64, 0)},
        {"only ones", std::vector<uint8_t>(64, 0xFF)},
        {"EOLs only", {0x00, 0x10, 0x01, 0x00, 0x10, 0x01}},
        {"horizontal run far past the width", {0x20, 0x00, 0x1F, 0x01, 0xF0, 0x1F, 0x00}},
        {"uncompressed mode", {0x03, 0xC1, 0x04, 0x20, 0x81, 0x00, 0xFF}},
        {"make-up codes without a terminating code", std::vector<uint8_t>(40, 0xD9)},
    };
    std::mt19937 rng(11);
    for (const Case &c : cases)
        for (TCoding coding : {cMH, cG3, cG3_2D, cG4})
            for (int width : {1, 13, 64}) {
                std::vector<uint8_t> data = c.Data;
                std::vector<uint8_t> rows = Decode(coding, data, width, 50);
                EXPECT_EQ(rows.size(), size_t(RowBytes(width)) * 50) << c.Name;
            }
    // Bit positions only move forward and rows never grow past their bytes (the sanitizers watch the rest).
    std::vector<uint8_t> junk(300);
    for (auto &b : junk)
        b = uint8_t(rng());
    std::vector<uint8_t> row(3, 0), ref(3, 0xFF), guard(row);
    int64_t pos = 0;
    for (int y = 0; y < 400; ++y) {
        int64_t next =
            CCITTDecodeRow2D(row.data(), junk.data(), int64_t(junk.size()), fmGroup4, foMsbFirst, pos, ref.data(), 20);
        EXPECT_GE(next, pos);
        EXPECT_EQ(row[2] & 0x0F, 0x0F) << "padding bits past the width stay white";
        pos = next;
    }
}

TEST(FaxCoding, AbortIsSetByAShortWrite) {
    struct TFullStream : TMemoryStream {
        int64_t Write(const void *, int64_t) override { return 0; }
    } full;
    bool abort = false;
    const uint8_t row[2] = {0x0F, 0xF0};
    CCITTEncodeRowMH(row, 16, &full, abort);
    EXPECT_TRUE(abort);
}

// The ITU test page through our coders and the TIFF tools, both ways.
TEST(FaxCoding, TestPageMatchesTheTiffTools) {
    const std::string page = "/usr/share/jbigkit-testdata/test-t82.pbm";
    int width = 0, height = 0;
    std::vector<uint8_t> rows;
    if (!tifforacle::HaveTool("tiffcp") || !tifforacle::ReadPBM(page, width, height, rows))
        GTEST_SKIP() << "tiffcp or " << page << " is missing";
    ASSERT_GT(width * height, 1000000);
    struct Way {
        TCoding Coding;
        int Compression, T4Options;
        const char *Tool; // null: the tools only decode ours (they write no modified Huffman)
    } ways[] = {{cMH, 2, 0, nullptr},      {cG3, 3, 0, "g3:1d"},
                {cG3, 3, 4, "g3:1d:fill"}, // EOLs byte-aligned by fill bits
                {cG3_2D, 3, 1, "g3:2d"},   {cG3_2D, 3, 5, "g3:2d:fill"},
                {cG4, 4, 0, "g4"}};
    tifforacle::TStripImage plain;
    plain.Width = width;
    plain.Height = height;
    plain.Data = rows; // photometric 0: 1 = black, as in the PBM
    for (const Way &w : ways) {
        tifforacle::TStripImage ours = plain, back;
        ours.Compression = w.Compression;
        ours.T4Options = w.T4Options & 1; // our rows carry no fill bits
        ours.Data = Encode(w.Coding, rows, width, height);
        ASSERT_TRUE(tifforacle::TiffCopy("none", tifforacle::Build(ours), back, "fax_ours"));
        EXPECT_TRUE(back.Data == rows) << "the tools decode our " << CodingNames[w.Coding];

        if (!w.Tool)
            continue;
        tifforacle::TStripImage theirs;
        ASSERT_TRUE(tifforacle::TiffCopy(w.Tool, tifforacle::Build(plain), theirs, "fax_theirs"));
        ASSERT_EQ(theirs.Compression, w.Compression);
        ASSERT_EQ(theirs.T4Options & 5, w.T4Options);
        EXPECT_TRUE(Decode(w.Coding, theirs.Data, width, height, theirs.FillOrder == 2 ? foLsbFirst : foMsbFirst) ==
                    rows)
            << "we decode their " << CodingNames[w.Coding];
    }
}

} // namespace
