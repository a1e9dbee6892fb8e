// Fax coding. The decoder reads codes through a 32-bit window taken at any bit position by a bounded
// reader (bytes past the data read as 0, and the end of the data acts as an EOL). Run codes are looked
// up in a 13-bit table per colour built once from the code tables; the codes longer than 13 bits are
// all EOLs preceded by fill zeros and are recognised by counting the leading zeros. 2-D modes use a
// 12-bit table the same way. Changing elements are found on a row by skipping whole bytes of one
// colour, so long runs cost a few steps.
#include "image/formats/fax_coding.h"

#include "image/core/bitmap/file_buffer.h"
#include "image/core/util/utility.h"
#include "image/formats/fax_tables.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace fax;

// Decoder entries beyond the run codes.
constexpr int EntryEOL = 104;          // 000000000001
constexpr int EntryFirstSkip = 105;    // 105..107: 9, 10 and 11-bit codes of zeros and a final one, no run
constexpr int EntryFirstFillEOL = 108; // EOL after 1 to 20 more zeros (13 to 32 bits)
constexpr int EntryPastEnd = 127;

struct TCode {
    uint16_t Bits = 0;
    uint8_t Length = 0;
};

TCode ParseCode(const char *Text) {
    TCode c;
    for (; *Text; ++Text) {
        c.Bits = uint16_t(c.Bits << 1 | (*Text == '1'));
        ++c.Length;
    }
    return c;
}

struct TFaxTables {
    // 13-bit lookups: (entry << 5) | length, 0 when no code of 13 bits or fewer starts there.
    uint16_t Runs[2][1 << 13] = {};
    // 12-bit lookups: (mode << 4) | length, 0xFF when no mode code starts there.
    uint8_t Modes[1 << 12];
    TCode RunCodes[2][RunCodeCount];
    TCode ModeCode[ModeCount];

    TFaxTables() {
        static const char *const Skips[] = {"000000001", "0000000001", "00000000001"};
        for (int colour = 0; colour < 2; ++colour) {
            auto add = [&](int Entry, TCode Code) {
                int shift = 13 - Code.Length;
                for (int fill = 0; fill < (1 << shift); ++fill)
                    Runs[colour][(Code.Bits << shift) | fill] = uint16_t(Entry << 5 | Code.Length);
            };
            for (int i = 0; i < RunCodeCount; ++i) {
                RunCodes[colour][i] = ParseCode(colour ? BlackRunCodes[i] : WhiteRunCodes[i]);
                add(i, RunCodes[colour][i]);
            }
            add(EntryEOL, ParseCode(ModeCodes[mEOL]));
            for (int i = 0; i < 3; ++i)
                add(EntryFirstSkip + i, ParseCode(Skips[i]));
        }
        std::memset(Modes, 0xFF, sizeof(Modes));
        for (int m = ModeCount - 1; m >= 0; --m) { // earlier modes win, as they are tested first
            ModeCode[m] = ParseCode(ModeCodes[m]);
            int shift = 12 - ModeCode[m].Length;
            for (int fill = 0; fill < (1 << shift); ++fill)
                Modes[(ModeCode[m].Bits << shift) | fill] = uint8_t(m << 4 | ModeCode[m].Length);
        }
    }
};

// Built at start-up, so that the decoders reach the tables at a fixed address without a guard.
const TFaxTables GTables;

const TFaxTables &Tables() { return GTables; }

int64_t RowBytes(int Width) { return (int64_t(Width) + 7) / 8; }

// The coded data: a 32-bit window at any bit position, never reading past Length bytes.
struct TBitSource {
    const uint8_t *Data;
    int64_t Length;
    int64_t EndBit;
    bool LsbFirst;
    const uint8_t *Reversed;

    TBitSource(const uint8_t *AData, int64_t ALength, TFaxFillOrder Order)
        : Data(AData), Length(ALength < 0 || !AData ? 0 : ALength), EndBit(Length * 8), LsbFirst(Order == foLsbFirst),
          Reversed(PxBitReverseTable) {}

    // 64 bits from CacheBit (a byte boundary): most windows are taken from it without a load.
    mutable int64_t CacheBit = -64;
    mutable uint64_t Cache = 0;

    uint32_t Window(int64_t Pos) const {
        uint64_t shift = uint64_t(Pos - CacheBit);
        if (shift > 32) {
            Reload(Pos >> 3);
            shift = uint64_t(Pos - CacheBit);
        }
        return uint32_t((Cache << shift) >> 32);
    }

    void Reload(int64_t Byte) const {
        uint64_t v = 0;
        if (Byte >= 0 && Byte + 8 <= Length) {
            const uint8_t *p = Data + Byte;
            if (LsbFirst) {
                for (int i = 0; i < 8; ++i)
                    v = v << 8 | Reversed[p[i]];
            } else {
                std::memcpy(&v, p, 8);
                v = __builtin_bswap64(v);
            }
        } else {
            for (int i = 0; i < 8; ++i) {
                uint8_t b = Byte + i >= 0 && Byte + i < Length ? Data[Byte + i] : 0;
                v = v << 8 | (LsbFirst ? Reversed[b] : b);
            }
        }
        Cache = v;
        CacheBit = Byte * 8;
    }

    int Bit(int64_t Pos) const { return Pos < EndBit ? int(Window(Pos) >> 31) : 0; }
};

struct TFound {
    int Entry = -1; // -1: no code
    int Length = 0;
};

[[gnu::always_inline]] inline TFound DecodeRunCode(const TFaxTables &Tables, const TBitSource &Src, int64_t Pos,
                                                   bool Black) {
    if (Pos >= Src.EndBit)
        return {EntryPastEnd, 32};
    uint32_t w = Src.Window(Pos);
    if ((w >> 20) == 0) {
        if (w == 0)
            return {};
        int zeros = __builtin_clz(w); // 12..31
        return {EntryFirstFillEOL + zeros - 12, zeros + 1};
    }
    uint16_t v = Tables.Runs[Black][w >> 19];
    if (!v)
        return {};
    return {v >> 5, v & 31};
}

bool IsEOL(int Entry) { return Entry == EntryEOL || Entry >= EntryFirstFillEOL; }

// Pixel x of a row, 0 or 1.
int Pixel(const uint8_t *Row, int X) { return (Row[X >> 3] >> (7 - (X & 7))) & 1; }

// The first column from Start whose pixel is Value; Width when there is none.
int FindPixel(const uint8_t *Row, int Width, int Start, int Value) {
    if (Start >= Width)
        return Width;
    if (Start < 0)
        Start = 0;
    const uint8_t flip = Value ? 0x00 : 0xFF;
    int byte = Start >> 3;
    int last = int((int64_t(Width) - 1) >> 3);
    unsigned b = unsigned(Row[byte] ^ flip) & (0xFFu >> (Start & 7));
    while (!b) {
        if (++byte > last)
            return Width;
        b = unsigned(Row[byte] ^ flip);
    }
    int x = byte * 8 + (__builtin_clz(b) - 24);
    return std::min(x, Width);
}

// Sets pixels From..To-1 to 0 (black in decoded rows), clipped to the row.
inline void ClearPixels(uint8_t *Row, int Width, int From, int To) {
    From = std::max(From, 0);
    To = std::min(To, Width);
    if (From >= To)
        return;
    int fb = From >> 3, lb = (To - 1) >> 3;
    uint8_t head = uint8_t(0xFF >> (From & 7));
    uint8_t tail = uint8_t(0xFF << (7 - ((To - 1) & 7)));
    if (fb == lb) {
        Row[fb] &= uint8_t(~(head & tail));
        return;
    }
    Row[fb] &= uint8_t(~head);
    if (lb > fb + 1)
        std::memset(Row + fb + 1, 0, size_t(lb - fb - 1));
    Row[lb] &= uint8_t(~tail);
}

// b1 and b2 on the reference row for a coding position A0 whose colour is Black; WhiteValue is the
// bit value of white in that row. b1 is the first changing element right of A0 of the colour opposite
// to A0's, b2 the next changing element after it.
void FindB1B2(const uint8_t *Ref, int Width, int A0, bool Black, int WhiteValue, int &B1, int &B2) {
    const int own = Black ? 1 - WhiteValue : WhiteValue;
    const int other = 1 - own;
    const int start = A0 + 1;
    const int before = start <= 0 ? WhiteValue : Pixel(Ref, start - 1);
    if (before == other)
        B1 = FindPixel(Ref, Width, FindPixel(Ref, Width, start, own), other);
    else
        B1 = FindPixel(Ref, Width, start, other);
    B2 = FindPixel(Ref, Width, B1, own);
}

// The changing elements of a decoded row (1 = white, white before the row): the columns whose colour
// differs from the pixel before, so even entries start black runs and odd ones white runs. Three
// entries of Width follow them. Changes holds Width + 3 entries.
void RowChanges(const uint8_t *Row, int Width, int *Changes) {
    int n = 0;
    unsigned previous = 1;
    const int bytes = int(RowBytes(Width));
    for (int i = 0; i < bytes; ++i) {
        const unsigned b = Row[i];
        unsigned diff = (b ^ (b >> 1 | previous << 7)) & 0xFF;
        previous = b & 1;
        while (diff) {
            const int bit = __builtin_clz(diff) - 24;
            const int x = i * 8 + bit;
            if (x >= Width)
                break;
            Changes[n++] = x;
            diff &= ~(0x80u >> bit);
        }
    }
    Changes[n] = Changes[n + 1] = Changes[n + 2] = Width;
}

// b1 and b2 from a change list. Next is the first change right of the previous a0; a0 never moves
// back within a row, so the search only goes forward.
[[gnu::always_inline]] inline void ChangesB1B2(const int *Changes, int &Next, int A0, bool Black, int &B1, int &B2) {
    while (Changes[Next] <= A0) // stops at the Width entries: a0 < Width while a row is decoded
        ++Next;
    int i = Next;
    if ((i & 1) != (Black ? 1 : 0))
        ++i;
    B1 = Changes[i];
    B2 = Changes[i + 1];
}

// A chain of make-up codes ended by a terminating code, in horizontal mode; -1 on an EOL (left
// unread so that the row ends on it) or an unknown code (skipped one bit).
[[gnu::always_inline]] inline int64_t DecodeRunChain(const TFaxTables &Tables, const TBitSource &Src, int64_t &Pos,
                                                     bool Black, int Width) {
    int64_t total = 0;
    for (;;) {
        // Terminating codes are the usual case: one lookup, no further tests.
        if (Pos < Src.EndBit) {
            const uint16_t v = Tables.Runs[Black][Src.Window(Pos) >> 19];
            if (v && (v >> 5) < 64) {
                Pos += v & 31;
                return std::min<int64_t>(total + (v >> 5), int64_t(Width) + 2560);
            }
        }
        TFound c = DecodeRunCode(Tables, Src, Pos, Black);
        if (c.Entry < 0) {
            ++Pos;
            return -1;
        }
        if (IsEOL(c.Entry))
            return -1;
        Pos += c.Length;
        if (c.Entry >= EntryFirstSkip)
            continue;
        total = std::min<int64_t>(total + RunOfIndex(c.Entry), int64_t(Width) + 2560);
        if (c.Entry < 64)
            return total;
    }
}

int64_t Decode1D(uint8_t *Row, const TBitSource &Src, int64_t Pos, int Width) {
    const TFaxTables &tables = Tables();
    std::memset(Row, 0xFF, size_t(RowBytes(Width)));
    bool black = false, makeUp = false, started = false;
    int column = 0;
    while (column < Width || makeUp) {
        if (Pos >= Src.EndBit) { // the end of the data acts as an EOL that ends the row
            if (black)
                ClearPixels(Row, Width, column, Width);
            break;
        }
        TFound c = DecodeRunCode(tables, Src, Pos, black);
        if (c.Entry < 0) {
            ++Pos;
            continue;
        }
        if (IsEOL(c.Entry)) {
            if (!started) {
                Pos += c.Length;
                continue;
            }
            if (black)
                ClearPixels(Row, Width, column, Width);
            break; // the next row starts with this EOL
        }
        Pos += c.Length;
        if (c.Entry >= EntryFirstSkip)
            continue;
        started = true;
        int run = RunOfIndex(c.Entry);
        if (black)
            ClearPixels(Row, Width, column, column + run);
        column = int(std::min<int64_t>(int64_t(column) + run, Width));
        makeUp = c.Entry >= 64;
        if (!makeUp)
            black = !black;
    }
    return Pos;
}

// T.4 uncompressed mode from column A0; returns the column where it ends and sets Black to the colour
// of the next run.
int DecodeUncompressed(uint8_t *Row, const TBitSource &Src, int64_t &Pos, int A0, int Width, bool &Black) {
    int column = std::max(A0, 0);
    while (column < Width && Pos < Src.EndBit) {
        uint32_t w = Src.Window(Pos);
        int length = w ? __builtin_clz(w) + 1 : 33;
        if (length > 11) { // not a code of this mode: leave it
            Pos += 11;
            break;
        }
        Pos += length;
        if (length <= 5) {
            column += length - 1;
            ClearPixels(Row, Width, column, column + 1);
            column += 1;
        } else if (length == 6) {
            column += 5;
        } else {
            column += length - 7;
            Black = Src.Bit(Pos) != 0;
            ++Pos;
            break;
        }
    }
    return std::min(column, Width);
}

// Output bits of the encoders, continuing after the caller's pending bits.
class TBitSink {
  public:
    TBitSink(int PendingBits, uint8_t PendingByte) : FAcc(uint32_t(PendingByte) << 24), FBits(PendingBits & 7) {}

    void Put(TCode Code) { Put(Code.Bits, Code.Length); }
    void Put(uint32_t Bits, int Length) {
        FAcc |= Bits << (32 - FBits - Length);
        FBits += Length;
        while (FBits >= 8) {
            FOut.push_back(uint8_t(FAcc >> 24));
            FAcc <<= 8;
            FBits -= 8;
        }
    }
    void Pad() {
        if (FBits > 0)
            Put(0, 8 - FBits);
    }
    // Writes the complete bytes and hands the rest back to the caller.
    void Flush(TStream *Stream, bool &Abort, int &PendingBits, uint8_t &PendingByte) {
        if (!FOut.empty())
            SafeStreamWrite(Stream, Abort, FOut.data(), int64_t(FOut.size()));
        FOut.clear();
        PendingBits = FBits;
        PendingByte = uint8_t(FAcc >> 24);
    }

  private:
    std::vector<uint8_t> FOut;
    uint32_t FAcc;
    int FBits;
};

void PutRun(TBitSink &Sink, int Run, bool Black) {
    const TCode *codes = Tables().RunCodes[Black];
    while (Run >= 64) {
        int m = Run > 2560 ? 2560 : Run / 64 * 64;
        Sink.Put(codes[m <= 1728 ? 63 + m / 64 : 91 + (m - 1792) / 64]);
        Run -= m;
    }
    Sink.Put(codes[Run]);
}

// Encoder rows: 0 = white, 1 = black.
void Encode1D(TBitSink &Sink, const uint8_t *Row, int Width) {
    bool black = false;
    for (int x = 0; x < Width;) {
        int end = FindPixel(Row, Width, x, black ? 0 : 1);
        PutRun(Sink, end - x, black);
        x = end;
        black = !black;
    }
}

void Encode2D(TBitSink &Sink, const uint8_t *Row, const uint8_t *Ref, int Width) {
    const TCode *modes = Tables().ModeCode;
    int a0 = -1;
    bool black = false;
    while (a0 < Width) {
        int a1 = FindPixel(Row, Width, a0 + 1, black ? 0 : 1);
        int b1, b2;
        FindB1B2(Ref, Width, a0, black, 0, b1, b2);
        if (b2 < a1) {
            Sink.Put(modes[mPass]);
            a0 = b2;
        } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
            Sink.Put(modes[mVerticalBase + 3 + (a1 - b1)]);
            a0 = a1;
            black = !black;
        } else {
            int a2 = FindPixel(Row, Width, a1, black ? 1 : 0);
            Sink.Put(modes[mHorizontal]);
            PutRun(Sink, a1 - std::max(a0, 0), black);
            PutRun(Sink, a2 - a1, !black);
            a0 = a2;
        }
    }
}

void PutEOL(TBitSink &Sink) { Sink.Put(Tables().ModeCode[mEOL]); }

// The reference row last decoded on a thread, with its changes, and room for the next row's.
struct TChangeCache {
    int Width = 0;
    std::vector<uint8_t> Row;
    std::vector<int> Reference, Coding;
};

} // namespace

int64_t CCITTDecodeRow1D(uint8_t *Row, const uint8_t *Data, int64_t Length, TFaxFillOrder FillOrder,
                         int64_t BitPosition, int Width) {
    if (Width <= 0)
        return BitPosition;
    return Decode1D(Row, TBitSource(Data, Length, FillOrder), BitPosition, Width);
}

int64_t CCITTDecodeRowMH(uint8_t *Row, const uint8_t *Data, int64_t Length, TFaxFillOrder FillOrder, int Width) {
    if (Width <= 0 || Length <= 0) {
        if (Width > 0)
            std::memset(Row, 0xFF, size_t(RowBytes(Width)));
        return 0;
    }
    int64_t bits = Decode1D(Row, TBitSource(Data, Length, FillOrder), 0, Width);
    return std::min((bits + 7) / 8, Length);
}

int64_t CCITTDecodeRow2D(uint8_t *Row, const uint8_t *Data, int64_t Length, TFaxMode Mode, TFaxFillOrder FillOrder,
                         int64_t BitPosition, uint8_t *ReferenceRow, int Width) {
    if (Width <= 0)
        return BitPosition;
    // A local copy: nothing outside this function sees its address, so its window stays in registers
    // while the row is written byte by byte. The rare paths work on copies of it.
    TBitSource src(Data, Length, FillOrder);
    const TFaxTables &tables = Tables();
    const size_t rowBytes = size_t(RowBytes(Width));
    std::memset(Row, 0xFF, rowBytes);
    int64_t pos = BitPosition;
    int a0 = -1, next = 0;
    bool black = false, first = true;

    // Per thread and kept between rows: the change lists cost no allocation, and when the reference
    // row is the row decoded last (the usual case) its changes are the ones recorded while decoding
    // it, so the reference row is not scanned again.
    thread_local TChangeCache cache;
    if (cache.Width != Width) {
        cache.Width = Width;
        cache.Row.clear();
        cache.Reference.assign(size_t(Width) + 3, Width);
        cache.Coding.assign(size_t(Width) + 3, Width);
    }
    if (cache.Row.size() != rowBytes || std::memcmp(cache.Row.data(), ReferenceRow, rowBytes) != 0)
        RowChanges(ReferenceRow, Width, cache.Reference.data());
    const int *changes = cache.Reference.data();
    // The changes of this row, recorded as colours switch (two at one column cancel); the pixels are
    // written from them once the row is decoded. The paths that write pixels by themselves (1-D rows,
    // uncompressed mode) first write what is recorded, start the record again from their end column
    // (Base, of colour BaseBlack), and have the row scanned for its changes at the end.
    int *coding = cache.Coding.data();
    int count = 0, last = -1, base = 0;
    bool recorded = true, baseBlack = false;
    auto change = [&](int X) {
        if (X >= Width)
            return;
        if (X == last) {
            --count;
            last = count ? coding[count - 1] : -1;
        } else {
            coding[count++] = X;
            last = X;
        }
    };
    // Pixels from Base to a0 as recorded; a black run still open at a0 ends there.
    auto paint = [&] {
        int x = base;
        bool runBlack = baseBlack;
        for (int i = 0; i < count; ++i) {
            if (runBlack)
                ClearPixels(Row, Width, x, coding[i]);
            x = coding[i];
            runBlack = !runBlack;
        }
        if (runBlack)
            ClearPixels(Row, Width, x, a0);
    };
    auto writtenDirectly = [&] {
        base = std::max(a0, 0);
        baseBlack = black;
        count = 0;
        last = -1;
        recorded = false;
    };

    while (a0 < Width && pos < src.EndBit) {
        const uint32_t w = src.Window(pos);
        // V0, a single one bit, is the most frequent code: no table load on that path.
        const uint8_t v = (w >> 31) ? uint8_t((mVerticalBase + 3) << 4 | 1) : tables.Modes[w >> 20];
        if (v == 0xFF) {
            ++pos;
            continue;
        }
        int mode = v >> 4;
        const int64_t codeStart = pos;
        pos += v & 15;
        if (unsigned(mode - mVerticalBase) < 7u) { // the most frequent codes, first
            int b1, b2;
            ChangesB1B2(changes, next, a0, black, b1, b2);
            int a1 = std::clamp(b1 + (mode - mVerticalBase - 3), std::max(a0, 0), Width);
            change(a1);
            a0 = a1;
            black = !black;
            first = false;
            continue;
        }
        if (mode == mFill && Mode == fmGroup3) {
            // Fill bits before an EOL: up to and including the next one bit.
            while (pos < src.EndBit && !src.Bit(pos))
                ++pos;
            ++pos;
            mode = mEOL;
        }
        switch (mode) {
        case mPass: {
            int b1, b2;
            ChangesB1B2(changes, next, a0, black, b1, b2);
            a0 = std::max(a0, b2);
            break;
        }
        case mHorizontal: {
            int start = std::max(a0, 0);
            int64_t r1 = std::max<int64_t>(DecodeRunChain(tables, src, pos, black, Width), 0);
            int64_t r2 = std::max<int64_t>(DecodeRunChain(tables, src, pos, !black, Width), 0);
            int a1 = int(std::min<int64_t>(start + r1, Width));
            int a2 = int(std::min<int64_t>(a1 + r2, Width));
            change(a1);
            change(a2);
            a0 = a2;
            break;
        }
        case mExtension2D: {
            TBitSource rare = src;
            paint();
            a0 = DecodeUncompressed(Row, rare, pos, a0, Width, black);
            writtenDirectly();
            break;
        }
        case mEOL:
            if (first) {
                int tag = src.Bit(pos);
                ++pos;
                if (tag) {
                    TBitSource rare = src;
                    pos = Decode1D(Row, rare, pos, Width);
                    a0 = Width;
                    writtenDirectly();
                }
            } else {
                pos = codeStart; // the next row starts with this EOL
                a0 = Width;
            }
            break;
        default:
            break; // the 1-D extension and, in Group 4, fill codes are stepped over
        }
        first = false;
    }
    a0 = std::min(a0, Width);
    paint();
    if (a0 < Width && black)
        change(std::max(a0, 0)); // the data ended inside a black run: the rest of the row stays white
    if (!recorded)
        RowChanges(Row, Width, coding);
    else
        coding[count] = coding[count + 1] = coding[count + 2] = Width;
    std::memcpy(ReferenceRow, Row, rowBytes);
    cache.Row.assign(Row, Row + rowBytes);
    cache.Reference.swap(cache.Coding);
    return pos;
}

void CCITTEncodeRowMH(const uint8_t *Row, int Width, TStream *Stream, bool &Abort) {
    if (!Row)
        return;
    TBitSink sink(0, 0);
    Encode1D(sink, Row, Width);
    sink.Pad();
    int bits;
    uint8_t rest;
    sink.Flush(Stream, Abort, bits, rest);
}

void CCITTEncodeRowG3(const uint8_t *Row, int Width, TStream *Stream, bool &Abort, int &PendingBits,
                      uint8_t &PendingByte) {
    TBitSink sink(PendingBits, PendingByte);
    if (Row) {
        PutEOL(sink);
        Encode1D(sink, Row, Width);
    } else {
        sink.Pad();
    }
    sink.Flush(Stream, Abort, PendingBits, PendingByte);
}

void CCITTEncodeRowG3_2D(const uint8_t *Row, int Width, TStream *Stream, bool &Abort,
                         std::vector<uint8_t> &ReferenceRow, int &PendingBits, uint8_t &PendingByte) {
    TBitSink sink(PendingBits, PendingByte);
    PutEOL(sink);
    if (!Row) {
        sink.Pad();
        std::vector<uint8_t>().swap(ReferenceRow);
    } else if (ReferenceRow.empty()) {
        sink.Put(1, 1);
        Encode1D(sink, Row, Width);
        ReferenceRow.assign(Row, Row + RowBytes(Width));
    } else {
        sink.Put(0, 1);
        Encode2D(sink, Row, ReferenceRow.data(), Width);
        std::memcpy(ReferenceRow.data(), Row, ReferenceRow.size());
    }
    sink.Flush(Stream, Abort, PendingBits, PendingByte);
}

void CCITTEncodeRowG4(const uint8_t *Row, int Width, TStream *Stream, bool &Abort, std::vector<uint8_t> &ReferenceRow,
                      int &PendingBits, uint8_t &PendingByte) {
    TBitSink sink(PendingBits, PendingByte);
    if (!Row) {
        PutEOL(sink);
        PutEOL(sink);
        sink.Pad();
        std::vector<uint8_t>().swap(ReferenceRow);
    } else {
        if (ReferenceRow.empty())
            ReferenceRow.assign(size_t(RowBytes(Width)), 0);
        Encode2D(sink, Row, ReferenceRow.data(), Width);
        std::memcpy(ReferenceRow.data(), Row, ReferenceRow.size());
    }
    sink.Flush(Stream, Abort, PendingBits, PendingByte);
}
