// Fax coding. The decoder reads codes through a 32-bit window taken at any bit position by a bounded
// reader (bytes past the data read as 0, and the end of the data acts as an EOL). Run codes are looked
// up in a 9-bit table per colour, then a 13-bit one, built once from the code tables; the codes longer
// than 13 bits are all EOLs preceded by fill zeros and are recognised by counting the leading zeros.
// 2-D modes use a 12-bit table the same way, and vertical codes a 7-bit one. 2-D rows are decoded
// against the changing elements of their reference row and record their own, from which the pixels
// are written once the row is done; the encoder finds changing elements on a row by skipping whole
// bytes of one colour, so long runs cost a few steps.
#include "image/formats/fax_coding.h"

#include "image/core/bitmap/file_buffer.h"
#include "image/core/util/utility.h"
#include "image/formats/fax_tables.h"

#include <algorithm>
#include <climits>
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
    // The same on 9 bits for the codes of 9 bits or fewer, 0 for longer ones: the runs of a page are
    // mostly short, and this table stays in the first-level cache where the long one would not.
    uint16_t ShortRuns[2][1 << 9] = {};
    // 12-bit lookups: (mode << 4) | length, 0xFF when no mode code starts there.
    uint8_t Modes[1 << 12];
    // 7-bit lookups of the vertical codes, which the row loop takes on its fast path, as
    // length | (offset + 3) << 3; 0 for any other code.
    uint8_t FastModes[1 << 7];
    TCode RunCodes[2][RunCodeCount];
    TCode ModeCode[ModeCount];

    TFaxTables() {
        static const char *const Skips[] = {"000000001", "0000000001", "00000000001"};
        for (int colour = 0; colour < 2; ++colour) {
            auto add = [&](int Entry, TCode Code) {
                int shift = 13 - Code.Length;
                for (int fill = 0; fill < (1 << shift); ++fill)
                    Runs[colour][(Code.Bits << shift) | fill] = uint16_t(Entry << 5 | Code.Length);
                if (Code.Length <= 9)
                    for (int fill = 0; fill < (1 << (9 - Code.Length)); ++fill)
                        ShortRuns[colour][(Code.Bits << (9 - Code.Length)) | fill] = uint16_t(Entry << 5 | Code.Length);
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
        for (int i = 0; i < (1 << 7); ++i) {
            const uint8_t v = Modes[i << 5];
            const int mode = v >> 4, length = v & 15;
            FastModes[i] = 0;
            if (v != 0xFF && length <= 7 && mode >= mVerticalBase && mode < mVerticalBase + 7)
                FastModes[i] = uint8_t(length | (mode - mVerticalBase) << 3);
        }
    }
};

// Built at start-up, so that the decoders reach the tables at a fixed address without a guard.
const TFaxTables GTables;

const TFaxTables &Tables() { return GTables; }

int64_t RowBytes(int Width) { return (int64_t(Width) + 7) / 8; }
// 64-pixel words of a row.
int64_t WordsOfRow(int Width) { return (int64_t(Width) + 63) / 64; }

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

    // The Bits bits from Pos on, most significant first; Bits is at most 32. The cache is reloaded
    // only when fewer are left in it, so short peeks reload less often.
    template <int Bits> [[gnu::always_inline]] uint32_t Peek(int64_t Pos) const {
        uint64_t shift = uint64_t(Pos - CacheBit);
        if (__builtin_expect(shift > 64 - Bits, 0)) {
            const int64_t byte = Pos >> 3;
            if (!LsbFirst && byte >= 0 && byte + 8 <= Length) {
                uint64_t v;
                std::memcpy(&v, Data + byte, 8);
                Cache = __builtin_bswap64(v);
            } else {
                Cache = Load(Data, Length, byte, LsbFirst ? Reversed : nullptr);
            }
            CacheBit = byte * 8;
            shift = uint64_t(Pos - CacheBit);
        }
        return uint32_t((Cache << shift) >> (64 - Bits));
    }

    [[gnu::always_inline]] uint32_t Window(int64_t Pos) const { return Peek<32>(Pos); }

    // 64 bits from byte Byte on, bytes outside the data read as 0, each reversed through Reverse when
    // it is given. Out of line and given values only, so that the window's copy stays in registers.
    [[gnu::noinline]] static uint64_t Load(const uint8_t *Data, int64_t Length, int64_t Byte, const uint8_t *Reverse) {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) {
            const uint8_t b = Byte + i >= 0 && Byte + i < Length ? Data[Byte + i] : 0;
            v = v << 8 | (Reverse ? Reverse[b] : b);
        }
        return v;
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

// Ends a change list of Count changes: three entries of Width, which b1 and b2 read at the end of the
// row, then two beyond any column, where a search right of the last column stops.
void EndChanges(int *Changes, int Count, int Width) {
    Changes[Count] = Changes[Count + 1] = Changes[Count + 2] = Width;
    Changes[Count + 3] = Changes[Count + 4] = INT_MAX;
}

// The changing elements of a decoded row (1 = white, white before the row): the columns whose colour
// differs from the pixel before, so even entries start black runs and odd ones white runs, ended as
// EndChanges does. Changes holds Width + 5 entries.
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
    EndChanges(Changes, n, Width);
}

// A chain of make-up codes ended by a terminating code, in horizontal mode; -1 on an EOL (left
// unread so that the row ends on it) or an unknown code (skipped one bit).
[[gnu::always_inline]] inline int64_t DecodeRunChain(const TFaxTables &Tables, const TBitSource &Src, int64_t &Pos,
                                                     bool Black, int Width) {
    int64_t total = 0;
    for (;;) {
        // Terminating codes are the usual case: one lookup, no further tests.
        if (Pos < Src.EndBit) {
            const uint32_t w = Src.Window(Pos);
            uint16_t v = Tables.ShortRuns[Black][w >> 23];
            if (!v)
                v = Tables.Runs[Black][w >> 19];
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

// A change list's storage: Width + 6 entries, the first -1, which the b1 search after a vertical code
// may read before the first change; the list starts after it.
int *ChangeList(std::vector<int> &Store, int Width) {
    Store.assign(size_t(Width) + 6, Width);
    Store[0] = -1;
    return Store.data() + 1;
}

// A decoded row from a full list of its changes (white before the first), which is left ended by
// EndChanges. The toggles of each 64-pixel word are gathered in a register, and a prefix XOR turns them
// into runs, with no branch per run. The padding bits past the width stay white.
void PaintChanges(uint8_t *Row, int Width, int *Changes, int Count, uint64_t *Words) {
    const size_t rowBytes = size_t(RowBytes(Width));
    if (Count == 0) {
        std::memset(Row, 0xFF, rowBytes);
        EndChanges(Changes, Count, Width);
        return;
    }
    const int words = int(WordsOfRow(Width));
    Changes[Count] = INT_MAX; // ends the gathering in the last word
    uint64_t carry = 0;
    for (int k = 0, i = 0; k < words; ++k) {
        uint64_t m = 0;
        for (const int64_t end = int64_t(k + 1) << 6; Changes[i] < end; ++i)
            m ^= uint64_t(1) << (63 - (Changes[i] & 63));
        m ^= m >> 1;
        m ^= m >> 2;
        m ^= m >> 4;
        m ^= m >> 8;
        m ^= m >> 16;
        m ^= m >> 32;
        m ^= carry;
        carry = uint64_t(0) - (m & 1);
        Words[k] = __builtin_bswap64(~m);
    }
    if (Width & 63)
        Words[words - 1] |= __builtin_bswap64(~uint64_t(0) >> (Width & 63));
    std::memcpy(Row, Words, rowBytes);
    EndChanges(Changes, Count, Width);
}

// Records a colour switch at X in a change list of Count entries whose last entry is Last (-1 for
// none): X == Width records nothing, and X equal to the last change cancels it. Last is kept by the
// caller so that no code waits on reading back the entry the code before it wrote.
[[gnu::always_inline]] inline void RecordChange(int *List, int &Count, int &Last, int X, int Width) {
    if (__builtin_expect(X == Last, 0)) {
        --Count;
        Last = Count ? List[Count - 1] : -1;
        return;
    }
    List[Count] = X;
    Count += X < Width;
    Last = X < Width ? X : Last;
}

// The index of b1 in the reference changes Ref for a coding position A0 of colour Black: the first
// change right of A0 whose index has the parity of the colour (even changes start black runs).
[[gnu::always_inline]] inline int FirstB1(const int *Ref, int A0, bool Black) {
    int i = Black ? 1 : 0;
    while (Ref[i] <= A0)
        i += 2;
    return i;
}

// Pixels from Base (of colour BaseBlack) to A0 as Count recorded changes give them; a black run still
// open at A0 ends there. Clear first sets the row white, as this only clears pixels.
void PaintRecorded(uint8_t *Row, int Width, const int *Changes, int Count, int Base, bool BaseBlack, int A0,
                   bool Clear) {
    if (Clear)
        std::memset(Row, 0xFF, size_t(RowBytes(Width)));
    int x = Base;
    bool black = BaseBlack;
    for (int i = 0; i < Count; ++i) {
        if (black)
            ClearPixels(Row, Width, x, Changes[i]);
        x = Changes[i];
        black = !black;
    }
    if (black)
        ClearPixels(Row, Width, x, A0);
}

// One 2-D row against the reference changes Ref; Coding receives the row's changes and Words is room
// for ceil(Width / 64) words. Returns the bit position after the row.
int64_t DecodeRow2D(uint8_t *Row, const TBitSource &Source, int64_t Pos, TFaxMode Mode, const int *Ref, int *Coding,
                    uint64_t *Words, int Width) {
    int64_t pos = Pos;
    // A local copy: nothing outside this function sees its address, so its window stays in registers.
    // The rare paths work on copies of it.
    TBitSource src = Source;
    const TFaxTables &tables = Tables();
    int a0 = -1;
    // Ref[bi] is b1: the first change right of a0 whose index has the parity of a0's colour (odd:
    // black), so the colour is bi & 1 and b2 is Ref[bi + 1]. a0 only moves right, and so does bi,
    // apart from one step back after a vertical mode.
    int bi = 0;
    bool first = true;
    // The changes of this row, recorded as colours switch (two at one column cancel); the pixels are
    // written from them once the row is decoded. The paths that write pixels by themselves (1-D rows,
    // uncompressed mode) first write what is recorded, start the record again from their end column
    // (Base, of colour BaseBlack), and have the row scanned for its changes at the end.
    int count = 0, last = -1, base = 0;
    bool recorded = true, baseBlack = false;
    while (a0 < Width && pos < src.EndBit) {
        // Vertical codes, nine in ten of a page's, take one path. The most frequent of them need no
        // table load, which would lengthen the chain from one code to the next: V0 (1) and VR1 and
        // VL1 (011 and 010).
        const uint32_t peek = src.Peek<7>(pos);
        const uint8_t f = (peek >> 6)   ? uint8_t(1 | 3 << 3)
                          : (peek >> 5) ? uint8_t(3 | (2 + ((peek >> 3) & 2)) << 3)
                                        : tables.FastModes[peek];
        if (__builtin_expect(f != 0, 1)) {
            pos += f & 7;
            // b1 moved by the offset.
            const int a1 = std::clamp(Ref[bi] + (f >> 3) - 3, std::max(a0, 0), Width);
            RecordChange(Coding, count, last, a1, Width);
            a0 = a1;
            // The colour switches: b1 is at bi - 1 when it lies right of a1, else at bi + 1 or later.
            bi += 1;
            if (Ref[bi - 2] > a0)
                bi -= 2;
            while (Ref[bi] <= a0)
                bi += 2;
            first = false;
            continue;
        }
        const uint32_t w = src.Window(pos);
        const uint8_t v = tables.Modes[w >> 20];
        if (v == 0xFF) {
            ++pos;
            continue;
        }
        int mode = v >> 4;
        const int64_t codeStart = pos;
        pos += v & 15;
        if (mode == mFill && Mode == fmGroup3) {
            // Fill bits before an EOL: up to and including the next one bit.
            while (pos < src.EndBit && !src.Bit(pos))
                ++pos;
            ++pos;
            mode = mEOL;
        }
        switch (mode) {
        case mPass:
            a0 = Ref[bi + 1];
            bi += 2;
            break;
        case mHorizontal: {
            const bool black = bi & 1;
            const int start = std::max(a0, 0);
            const int64_t r1 = std::max<int64_t>(DecodeRunChain(tables, src, pos, black, Width), 0);
            const int64_t r2 = std::max<int64_t>(DecodeRunChain(tables, src, pos, !black, Width), 0);
            const int a1 = int(std::min<int64_t>(start + r1, Width));
            const int a2 = int(std::min<int64_t>(a1 + r2, Width));
            RecordChange(Coding, count, last, a1, Width);
            RecordChange(Coding, count, last, a2, Width);
            a0 = a2;
            while (Ref[bi] <= a0)
                bi += 2;
            break;
        }
        case mExtension2D: {
            PaintRecorded(Row, Width, Coding, count, base, baseBlack, a0, recorded);
            bool black = bi & 1;
            int64_t at = pos;
            a0 = DecodeUncompressed(Row, TBitSource(src), at, a0, Width, black);
            pos = at;
            bi = FirstB1(Ref, a0, black);
            base = std::max(a0, 0), baseBlack = black, count = 0, last = -1, recorded = false;
            break;
        }
        case mEOL:
            if (first) {
                const int tag = src.Bit(pos);
                ++pos;
                if (tag) {
                    pos = Decode1D(Row, TBitSource(src), pos, Width);
                    a0 = Width;
                    base = Width, count = 0, last = -1, recorded = false;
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
    if (a0 < Width && (bi & 1)) // the data ended inside a black run: the rest of the row stays white
        RecordChange(Coding, count, last, std::max(a0, 0), Width);
    if (recorded) {
        PaintChanges(Row, Width, Coding, count, Words);
    } else {
        PaintRecorded(Row, Width, Coding, count, base, baseBlack, a0, false);
        RowChanges(Row, Width, Coding);
    }
    return pos;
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
    std::vector<uint64_t> Words;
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
    const size_t rowBytes = size_t(RowBytes(Width));
    // Per thread and kept between rows: the change lists cost no allocation, and when the reference
    // row is the row decoded last (the usual case) its changes are the ones recorded while decoding
    // it, so the reference row is not scanned again.
    thread_local TChangeCache cache;
    if (cache.Width != Width) {
        cache.Width = Width;
        cache.Row.clear();
        ChangeList(cache.Reference, Width);
        ChangeList(cache.Coding, Width);
        cache.Words.assign(size_t(WordsOfRow(Width)), 0);
    }
    int *reference = cache.Reference.data() + 1;
    if (cache.Row.size() != rowBytes || std::memcmp(cache.Row.data(), ReferenceRow, rowBytes) != 0)
        RowChanges(ReferenceRow, Width, reference);
    const int64_t pos = DecodeRow2D(Row, TBitSource(Data, Length, FillOrder), BitPosition, Mode, reference,
                                    cache.Coding.data() + 1, cache.Words.data(), Width);
    std::memcpy(ReferenceRow, Row, rowBytes);
    cache.Row.assign(Row, Row + rowBytes);
    cache.Reference.swap(cache.Coding);
    return pos;
}

TFaxDecoder2D::TFaxDecoder2D(const uint8_t *Data, int64_t Length, TFaxMode Mode, TFaxFillOrder FillOrder, int Width)
    : FData(Data), FLength(Length), FMode(Mode), FFillOrder(FillOrder), FWidth(std::max(Width, 0)) {
    ChangeList(FReference, FWidth);
    ChangeList(FCoding, FWidth);
    FWords.assign(size_t(WordsOfRow(FWidth)), 0);
    // The first row's reference is all white: no changes.
    EndChanges(FReference.data() + 1, 0, FWidth);
}

TFaxDecoder2D::~TFaxDecoder2D() = default;

void TFaxDecoder2D::DecodeRow(uint8_t *Row) {
    if (FWidth <= 0)
        return;
    FPosition = DecodeRow2D(Row, TBitSource(FData, FLength, FFillOrder), FPosition, FMode, FReference.data() + 1,
                            FCoding.data() + 1, FWords.data(), FWidth);
    FReference.swap(FCoding);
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
