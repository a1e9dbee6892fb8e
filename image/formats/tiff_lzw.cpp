// TIFF LZW. The decoder keeps every table string of up to 8 bytes inside its entry and only the longer
// ones in a per-table block, so a code costs one copy of its string; rows are served from one buffer
// that holds a row plus the longest string. Codes are read through a bounded reader: a code that would
// reach past the strip's bytes counts as end of information. The encoder is the classic hashing
// compressor over a 5003-slot open-addressed table, which clears at code 4094 like other TIFF writers.
#include "image/formats/tiff_lzw.h"

#include "image/core/util/image_limits.h"
#include "platform/core/streams.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int ClearCode = 256;
constexpr int EndCode = 257;
constexpr int FirstFreeCode = 258;
constexpr int TableSize = 4096;
// Longest string a table can hold: each entry adds at most one byte to an older one.
constexpr int MaxStringLength = TableSize;

} // namespace

struct TTIFFLZWDecoder {
    struct Entry {
        uint64_t Short = 0;  // the bytes of a string of up to 8 bytes, in memory order
        uint32_t Offset = 0; // longer strings: offset into LongStrings
        uint16_t Length = 0;
        uint8_t First = 0;
    };

    const uint8_t *Input = nullptr;
    int64_t InputLength = 0;
    int64_t BitPosition = 0;
    int RowLength = 0;
    int CodeWidth = 9;
    int PreviousCode = -1;
    int Count = FirstFreeCode;
    bool Ended = false;
    bool Error = false;
    std::vector<uint8_t> Buffer;
    int64_t Fill = 0;
    int64_t Served = 0;
    Entry Table[TableSize];
    std::vector<uint8_t> LongStrings;

    TTIFFLZWDecoder(const uint8_t *Data, int64_t Length, int ARowLength)
        : Input(Data), InputLength(Length), RowLength(ARowLength), Buffer(size_t(ARowLength) + MaxStringLength + 8) {
        for (int i = 0; i < 256; ++i) {
            Table[i].Short = uint64_t(i);
            Table[i].Length = 1;
            Table[i].First = uint8_t(i);
        }
        ResetTable();
    }

    void ResetTable() {
        Count = FirstFreeCode;
        CodeWidth = 9;
        LongStrings.clear();
    }

    int ReadCode() {
        if (BitPosition + CodeWidth > InputLength * 8)
            return EndCode;
        int64_t byte = BitPosition >> 3;
        uint32_t window;
        if (byte + 4 <= InputLength) {
            const uint8_t *p = Input + byte;
            window = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        } else {
            window = 0;
            for (int i = 0; i < 4; ++i)
                window = window << 8 | (byte + i < InputLength ? Input[byte + i] : 0);
        }
        int code = int((window << (BitPosition & 7)) >> (32 - CodeWidth));
        BitPosition += CodeWidth;
        return code;
    }

    void Output(int Code) {
        const Entry &e = Table[Code];
        uint8_t *out = Buffer.data() + Fill;
        if (e.Length <= 8)
            std::memcpy(out, &e.Short, 8); // the buffer has 8 bytes of slack
        else
            std::memcpy(out, LongStrings.data() + e.Offset, e.Length);
        Fill += e.Length;
    }

    // Defines the string of Prefix followed by Last. False when the table is full.
    bool Add(int Prefix, uint8_t Last) {
        if (Count >= TableSize)
            return false;
        const Entry &p = Table[Prefix];
        Entry &e = Table[Count];
        int length = p.Length + 1;
        e.Length = uint16_t(length);
        e.First = p.First;
        if (length <= 8) {
            e.Short = p.Short;
            reinterpret_cast<uint8_t *>(&e.Short)[length - 1] = Last;
        } else {
            size_t offset = LongStrings.size();
            LongStrings.resize(offset + size_t(length));
            uint8_t *dst = LongStrings.data() + offset;
            if (p.Length <= 8)
                std::memcpy(dst, &p.Short, p.Length);
            else
                std::memcpy(dst, LongStrings.data() + p.Offset, p.Length);
            dst[length - 1] = Last;
            e.Offset = uint32_t(offset);
        }
        ++Count;
        // Early change: the width grows one code before the table needs it.
        CodeWidth = Count >= 2047 ? 12 : Count >= 1023 ? 11 : Count >= 511 ? 10 : 9;
        return true;
    }

    bool DecodeRow() {
        std::memmove(Buffer.data(), Buffer.data() + Served, size_t(Fill - Served));
        Fill -= Served;
        while (Fill < RowLength && !Ended) {
            int code = ReadCode();
            if (code == EndCode) {
                Ended = true;
                break;
            }
            if (code == ClearCode) {
                ResetTable();
                do
                    code = ReadCode();
                while (code == ClearCode);
                if (code == EndCode) {
                    Ended = true;
                    break;
                }
                if (code >= 256)
                    return false;
                Output(code);
                PreviousCode = code;
                continue;
            }
            if (PreviousCode < 0) {
                if (code >= 256)
                    return false;
                Output(code);
            } else if (code < Count) {
                Output(code);
                if (!Add(PreviousCode, Table[code].First))
                    return false;
            } else if (code == Count) {
                if (!Add(PreviousCode, Table[PreviousCode].First))
                    return false;
                Output(code);
            } else {
                return false;
            }
            PreviousCode = code;
        }
        if (Fill < RowLength) {
            std::memset(Buffer.data() + Fill, 0, size_t(RowLength - Fill));
            Fill = RowLength;
        }
        Served = RowLength;
        return true;
    }
};

void TTIFFLZWDecoderFree::operator()(TTIFFLZWDecoder *State) const { delete State; }

const uint8_t *TIFFLZWDecompress(const uint8_t *Data, int64_t Length, int RowLength, TTIFFLZWDecoderState &State) {
    if (!Data) {
        State.reset();
        return nullptr;
    }
    if (!State) {
        if (RowLength <= 0 || Length < 0)
            return nullptr;
        pximage::CheckBlockSize(int64_t(RowLength) + MaxStringLength);
        State.reset(new TTIFFLZWDecoder(Data, Length, RowLength));
    }
    TTIFFLZWDecoder &s = *State;
    if (s.Error)
        return nullptr;
    if (!s.DecodeRow()) {
        s.Error = true;
        return nullptr;
    }
    return s.Buffer.data();
}

struct TTIFFLZWEncoder {
    static constexpr int HashSize = 5003;
    static constexpr int HashShift = 4;
    static constexpr int MaxBits = 12;
    static constexpr int LastCodeBeforeClear = 4094;

    TStream *Stream = nullptr;
    uint32_t BitBuffer = 0;
    int BitCount = 0;
    int CodeWidth = 9;
    int MaxCode = 511;
    int NextCode = FirstFreeCode;
    int Prefix = -1;
    bool ClearFlag = false;
    int32_t Hash[HashSize];
    uint16_t Codes[HashSize];
    uint8_t Bytes[256];
    int ByteCount = 0;

    explicit TTIFFLZWEncoder(TStream *AStream) : Stream(AStream) { ClearHash(); }

    void ClearHash() { std::fill(std::begin(Hash), std::end(Hash), -1); }

    void FlushBytes() {
        if (ByteCount > 0)
            Stream->WriteBuffer(Bytes, ByteCount);
        ByteCount = 0;
    }

    void PutByte(uint8_t B) {
        if (ByteCount >= 254)
            FlushBytes();
        Bytes[ByteCount++] = B;
    }

    void PutCode(int Code) {
        BitBuffer |= uint32_t(Code) << (32 - BitCount - CodeWidth);
        BitCount += CodeWidth;
        while (BitCount >= 8) {
            PutByte(uint8_t(BitBuffer >> 24));
            BitBuffer <<= 8;
            BitCount -= 8;
        }
        if (ClearFlag) {
            CodeWidth = 9;
            MaxCode = 511;
            ClearFlag = false;
        } else if (NextCode > MaxCode - 1 && CodeWidth < MaxBits) {
            ++CodeWidth;
            MaxCode = CodeWidth == MaxBits ? 4095 : (1 << CodeWidth) - 1;
        }
    }

    void Finish() {
        if (Prefix >= 0)
            PutCode(Prefix);
        PutCode(EndCode);
        if (BitCount > 0)
            PutByte(uint8_t(BitBuffer >> 24));
        BitBuffer = 0;
        BitCount = 0;
        FlushBytes();
    }

    void Compress(const uint8_t *Data, int64_t Count) {
        int64_t i = 0;
        if (Prefix < 0) {
            if (Count <= 0)
                return;
            Prefix = Data[i++];
        }
        for (; i < Count; ++i) {
            int c = Data[i];
            int32_t key = (int32_t(c) << MaxBits) + Prefix;
            int slot = (c << HashShift) ^ Prefix;
            if (Hash[slot] == key) {
                Prefix = Codes[slot];
                continue;
            }
            if (Hash[slot] >= 0) {
                int step = slot == 0 ? 1 : HashSize - slot;
                bool found = false;
                do {
                    slot -= step;
                    if (slot < 0)
                        slot += HashSize;
                    if (Hash[slot] == key) {
                        found = true;
                        break;
                    }
                } while (Hash[slot] > 0);
                if (found) {
                    Prefix = Codes[slot];
                    continue;
                }
            }
            PutCode(Prefix);
            Prefix = c;
            if (NextCode >= LastCodeBeforeClear) {
                ClearHash();
                NextCode = FirstFreeCode;
                ClearFlag = true;
                PutCode(ClearCode);
            } else {
                Codes[slot] = uint16_t(NextCode++);
                Hash[slot] = key;
            }
        }
    }
};

void TTIFFLZWEncoderFree::operator()(TTIFFLZWEncoder *State) const { delete State; }

void TIFFLZWCompress(const uint8_t *Data, int64_t Count, TStream *Stream, TTIFFLZWEncoderState &State) {
    if (!Data) {
        if (State) {
            // The state goes whatever the stream does.
            TTIFFLZWEncoderState s = std::move(State);
            s->Finish();
        }
        return;
    }
    if (!State) {
        State.reset(new TTIFFLZWEncoder(Stream));
        State->ClearFlag = true;
        State->PutCode(ClearCode);
    }
    State->Compress(Data, Count);
}

TTIFFDecodeProc TIFFDecodeProc = TIFFLZWDecompress;
TTIFFEncodeProc TIFFEncodeProc = TIFFLZWCompress;
