#include "webread/containers/filers.h"

#include "platform/core/streams.h"

#include <algorithm>
#include <cstring>

namespace {

// Number of significant bits of V (0 for 0).
int SignificantBits(std::uint32_t V) {
    int L = 0;
    while (V != 0) {
        ++L;
        V >>= 1;
    }
    return L;
}

[[noreturn]] void InvalidElement() { throw EReadError("Invalid Element Type"); }

} // namespace

TWrFiler::TWrFiler(TStream *Stream, int BufferSize) : FStream(Stream), FBuffer(BufferSize > 0 ? BufferSize : 1) {}

TWrReader::~TWrReader() {
    // Hand the unread part of the buffer back so the stream stands after the last byte consumed.
    if (FBufEnd > FBufPos && FStream != nullptr) {
        try {
            FStream->Seek(FBufPos - FBufEnd, soCurrent);
        } catch (...) {
        }
    }
}

void TWrReader::Read(void *Buf, int Count) {
    auto *Out = static_cast<std::uint8_t *>(Buf);
    while (Count > 0) {
        if (FBufPos == FBufEnd) {
            const auto Got = FStream->Read(FBuffer.data(), static_cast<std::int64_t>(FBuffer.size()));
            if (Got <= 0)
                throw EReadError("Stream read error");
            FBufPos = 0;
            FBufEnd = static_cast<int>(Got);
        }
        const int Take = std::min(Count, FBufEnd - FBufPos);
        std::memcpy(Out, FBuffer.data() + FBufPos, Take);
        FBufPos += Take;
        Out += Take;
        Count -= Take;
    }
}

std::uint8_t TWrReader::ReadByte() {
    std::uint8_t B;
    Read(&B, 1);
    return B;
}

namespace {

// Little-endian payload of Size bytes over an all-ones or all-zero start.
std::uint32_t ReadPayload(TWrReader &Reader, int Size, bool SignExtend) {
    std::uint8_t Bytes[4] = {};
    Reader.Read(Bytes, Size);
    std::uint32_t V = SignExtend ? 0xFFFFFFFFu : 0;
    for (int I = 0; I < Size; ++I) {
        V &= ~(0xFFu << (8 * I));
        V |= static_cast<std::uint32_t>(Bytes[I]) << (8 * I);
    }
    return V;
}

} // namespace

std::int32_t TWrBinaryReader::ReadInteger() {
    const std::uint8_t Tag = ReadByte();
    if (Tag < wtNegInt8 || Tag > wtInt32)
        InvalidElement();
    const int Size = (Tag - 1) / 3 + 1;
    const bool Negative = (Tag - 1) % 3 == 0;
    return static_cast<std::int32_t>(ReadPayload(*this, Size, Negative));
}

std::uint32_t TWrBinaryReader::ReadCardinal() {
    const std::uint8_t Tag = ReadByte();
    if (Tag < wtInt8 || Tag > wtUInt32 || (Tag - 1) % 3 == 0)
        InvalidElement();
    return ReadPayload(*this, (Tag - 1) / 3 + 1, false);
}

std::uint16_t TWrBinaryReader::ReadWord() {
    const std::uint8_t Tag = ReadByte();
    if (Tag != wtInt8 && Tag != wtUInt8 && Tag != wtInt16 && Tag != wtUInt16)
        InvalidElement();
    return static_cast<std::uint16_t>(ReadPayload(*this, (Tag - 1) / 3 + 1, false));
}

bool TWrBinaryReader::ReadBoolean() {
    const std::uint8_t Tag = ReadByte();
    if (Tag != wtInt8 && Tag != wtUInt8)
        InvalidElement();
    return ReadByte() != 0;
}

WideString TWrBinaryReader::ReadWideString() {
    const std::uint8_t Tag = ReadByte();
    if (Tag == wtEmptyString || Tag == wtEmptyWideString)
        return WideString();
    if (Tag > wtEmptyString && Tag <= wtEmptyString + 4) {
        const std::uint32_t Length = ReadPayload(*this, Tag - wtEmptyString, false);
        // Read in pieces so that a corrupt length cannot make us allocate more than the stream holds.
        AnsiString Text;
        char Chunk[4096];
        for (std::uint32_t Left = Length; Left > 0;) {
            const int Take = static_cast<int>(std::min<std::uint32_t>(Left, sizeof Chunk));
            Read(Chunk, Take);
            Text.append(Chunk, Take);
            Left -= Take;
        }
        return AnsiToWide(Text);
    }
    if (Tag > wtEmptyWideString && Tag <= wtEmptyWideString + 4) {
        const std::uint32_t Bytes = ReadPayload(*this, Tag - wtEmptyWideString, false);
        WideString Text;
        std::uint8_t Chunk[4096];
        for (std::uint32_t Left = Bytes; Left > 0;) {
            const int Take = static_cast<int>(std::min<std::uint32_t>(Left, sizeof Chunk));
            Read(Chunk, Take);
            for (int I = 0; I + 1 < Take; I += 2)
                Text.push_back(static_cast<char16_t>(Chunk[I] | (Chunk[I + 1] << 8)));
            Left -= Take;
        }
        return Text;
    }
    InvalidElement();
}

TWrWriter::~TWrWriter() {
    try {
        FlushBuffer();
    } catch (...) {
    }
}

void TWrWriter::Write(const void *Buf, int Count) {
    const auto *In = static_cast<const std::uint8_t *>(Buf);
    while (Count > 0) {
        if (FBufPos == static_cast<int>(FBuffer.size()))
            FlushBuffer();
        const int Take = std::min(Count, static_cast<int>(FBuffer.size()) - FBufPos);
        std::memcpy(FBuffer.data() + FBufPos, In, Take);
        FBufPos += Take;
        In += Take;
        Count -= Take;
    }
}

void TWrWriter::FlushBuffer() {
    if (FBufPos > 0) {
        const int Pending = FBufPos;
        FBufPos = 0;
        FStream->WriteBuffer(FBuffer.data(), Pending);
    }
}

namespace {

void WriteTagged(TWrWriter &Writer, std::uint8_t Tag, std::uint32_t Value, int Size) {
    std::uint8_t Bytes[5] = {Tag};
    for (int I = 0; I < Size; ++I)
        Bytes[1 + I] = static_cast<std::uint8_t>(Value >> (8 * I));
    Writer.Write(Bytes, 1 + Size);
}

// Non-negative numbers: the signed-positive tag while the top bit of the payload is clear, the
// unsigned tag when the value needs every bit of its payload.
void WriteUnsigned(TWrWriter &Writer, std::uint32_t Value) {
    const int L = SignificantBits(Value);
    if (L <= 7)
        WriteTagged(Writer, wtInt8, Value, 1);
    else if (L == 8)
        WriteTagged(Writer, wtUInt8, Value, 1);
    else if (L <= 15)
        WriteTagged(Writer, wtInt16, Value, 2);
    else if (L == 16)
        WriteTagged(Writer, wtUInt16, Value, 2);
    else if (L <= 23)
        WriteTagged(Writer, wtInt24, Value, 3);
    else if (L == 24)
        WriteTagged(Writer, wtUInt24, Value, 3);
    else if (L <= 31)
        WriteTagged(Writer, wtInt32, Value, 4);
    else
        WriteTagged(Writer, wtUInt32, Value, 4);
}

} // namespace

void TWrBinaryWriter::WriteInteger(std::int32_t Value) {
    if (Value >= 0) {
        WriteUnsigned(*this, static_cast<std::uint32_t>(Value));
        return;
    }
    const std::uint32_t V = static_cast<std::uint32_t>(Value);
    const int L = SignificantBits(~V);
    if (L <= 7)
        WriteTagged(*this, wtNegInt8, V, 1);
    else if (L <= 15)
        WriteTagged(*this, wtNegInt16, V, 2);
    else if (L <= 23)
        WriteTagged(*this, wtNegInt24, V, 3);
    else
        WriteTagged(*this, wtNegInt32, V, 4);
}

void TWrBinaryWriter::WriteCardinal(std::uint32_t Value) { WriteUnsigned(*this, Value); }

void TWrBinaryWriter::WriteWord(std::uint16_t Value) { WriteUnsigned(*this, Value); }

void TWrBinaryWriter::WriteBoolean(bool Value) { WriteTagged(*this, wtUInt8, Value ? 1 : 0, 1); }

void TWrBinaryWriter::WriteWideString(std::u16string_view Text) {
    if (Text.empty()) {
        WriteByte(wtEmptyWideString);
        return;
    }
    const std::uint64_t Bytes64 = static_cast<std::uint64_t>(Text.size()) * 2;
    if (Bytes64 > 0xFFFFFFFFu)
        throw EWriteError("Wide string too long for the stream format");
    const auto Bytes = static_cast<std::uint32_t>(Bytes64);
    const int K = Bytes < 0x100 ? 1 : Bytes < 0x10000 ? 2 : Bytes < 0x1000000 ? 3 : 4;
    WriteTagged(*this, static_cast<std::uint8_t>(wtEmptyWideString + K), Bytes, K);
    for (char16_t C : Text) {
        const std::uint8_t Pair[2] = {static_cast<std::uint8_t>(C & 0xFF), static_cast<std::uint8_t>(C >> 8)};
        Write(Pair, 2);
    }
}
