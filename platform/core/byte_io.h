// Numbers in bytes: a reader over a block that never reads past its end (missing bytes read as 0, and
// the position runs on so a caller can tell how much was missing), point reads at an offset with the
// same bound, and a writer that gathers a block in memory. Little and big endian both, for the file
// formats and clipboard blocks the program reads and writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

class TByteReader {
  public:
    TByteReader(const uint8_t *Data, size_t Size) : FData(Data), FSize(Size) {}
    TByteReader(std::span<const uint8_t> Data) : FData(Data.data()), FSize(Data.size()) {}
    explicit TByteReader(const std::vector<uint8_t> &Data) : FData(Data.data()), FSize(Data.size()) {}

    size_t Pos() const { return FPos; }
    size_t Size() const { return FSize; }
    // Positions past the end are kept, so that a caller can tell how much data was missing; they stop
    // at half the range, so that no offset from outside can wrap round to the block's start.
    TByteReader &Seek(size_t Pos) {
        FPos = Pos < MaxPos ? Pos : MaxPos;
        return *this;
    }
    void Skip(size_t N) { FPos = N > MaxPos - FPos ? MaxPos : FPos + N; }
    size_t Left() const { return FPos < FSize ? FSize - FPos : 0; }
    bool AtEnd() const { return FPos >= FSize; }
    const uint8_t *Data() const { return FData; }

    uint8_t U8() {
        if (FPos < FSize)
            return FData[FPos++];
        Skip(1);
        return 0;
    }
    uint16_t Le16() {
        const uint16_t lo = U8();
        return uint16_t(lo | (U8() << 8));
    }
    uint32_t Le32() {
        const uint32_t lo = Le16();
        return lo | (uint32_t(Le16()) << 16);
    }
    uint16_t Be16() {
        const uint16_t hi = U8();
        return uint16_t((hi << 8) | U8());
    }
    uint32_t Be32() {
        const uint32_t hi = Be16();
        return (hi << 16) | Be16();
    }
    uint16_t U16(bool LittleEndian) { return LittleEndian ? Le16() : Be16(); }
    uint32_t U32(bool LittleEndian) { return LittleEndian ? Le32() : Be32(); }
    // Copies N bytes; those past the end are 0. Returns how many came from the data.
    size_t Read(void *To, size_t N) {
        const size_t have = Left() < N ? Left() : N;
        if (have)
            std::memcpy(To, FData + FPos, have);
        if (have < N)
            std::memset(static_cast<uint8_t *>(To) + have, 0, N - have);
        Skip(N);
        return have;
    }

  private:
    static constexpr size_t MaxPos = SIZE_MAX >> 1;
    const uint8_t *FData;
    size_t FSize;
    size_t FPos = 0;
};

// Point reads at an offset of a block; bytes past its end read as 0.
inline uint16_t Le16At(std::span<const uint8_t> Bytes, size_t At) { return TByteReader(Bytes).Seek(At).Le16(); }
inline uint32_t Le32At(std::span<const uint8_t> Bytes, size_t At) { return TByteReader(Bytes).Seek(At).Le32(); }
inline uint16_t Be16At(std::span<const uint8_t> Bytes, size_t At) { return TByteReader(Bytes).Seek(At).Be16(); }
inline uint32_t Be32At(std::span<const uint8_t> Bytes, size_t At) { return TByteReader(Bytes).Seek(At).Be32(); }
inline uint16_t U16At(std::span<const uint8_t> Bytes, size_t At, bool LittleEndian) {
    return TByteReader(Bytes).Seek(At).U16(LittleEndian);
}
inline uint32_t U32At(std::span<const uint8_t> Bytes, size_t At, bool LittleEndian) {
    return TByteReader(Bytes).Seek(At).U32(LittleEndian);
}

// Overwrites a number at an offset of a block; a write past its end raises.
inline void PutLe16At(std::span<uint8_t> Bytes, size_t At, uint32_t V) {
    if (At > Bytes.size() || Bytes.size() - At < 2)
        throw std::out_of_range("byte write past the end of the block");
    Bytes[At] = uint8_t(V);
    Bytes[At + 1] = uint8_t(V >> 8);
}
inline void PutLe32At(std::span<uint8_t> Bytes, size_t At, uint32_t V) {
    if (At > Bytes.size() || Bytes.size() - At < 4)
        throw std::out_of_range("byte write past the end of the block");
    PutLe16At(Bytes, At, V & 0xFFFF);
    PutLe16At(Bytes, At + 2, V >> 16);
}

class TByteWriter {
  public:
    // Starting with room also keeps GCC 12 at -O3 from misreading the first growth of an empty vector
    // (-Wstringop-overflow false positives).
    TByteWriter() { Bytes.reserve(256); }
    std::vector<uint8_t> Bytes;
    size_t Pos() const { return Bytes.size(); }
    void U8(uint8_t V) { Bytes.push_back(V); }
    void Le16(uint32_t V) {
        U8(uint8_t(V));
        U8(uint8_t(V >> 8));
    }
    void Le32(uint32_t V) {
        Le16(V & 0xFFFF);
        Le16(V >> 16);
    }
    void Be16(uint32_t V) {
        U8(uint8_t(V >> 8));
        U8(uint8_t(V));
    }
    void Be32(uint32_t V) {
        Be16(V >> 16);
        Be16(V & 0xFFFF);
    }
    void Put(const void *Data, size_t N) {
        const auto *p = static_cast<const uint8_t *>(Data);
        Bytes.insert(Bytes.end(), p, p + N);
    }
    void Zeros(size_t N) { Bytes.insert(Bytes.end(), N, 0); }
    void Str(const std::string &S) { Put(S.data(), S.size()); }
    // Overwrite bytes already written (At + the width must lie inside what was written).
    void PatchLe16(size_t At, uint32_t V) { PutLe16At(Bytes, At, V); }
    void PatchLe32(size_t At, uint32_t V) { PutLe32At(Bytes, At, V); }
};
