// Buffered filers for the containers' compact binary format. Every element is a one-byte tag
// followed by its payload (numbers little-endian, in the fewest bytes that keep their value);
// the container marker and the extra bytes of oversized items are the only untagged data.
#pragma once

#include "platform/core/object.h"

#include <cstdint>
#include <string_view>
#include <vector>

class TStream;

// Element tags.
enum : std::uint8_t {
    wtNone = 0,
    wtNegInt8 = 1,
    wtInt8 = 2,
    wtUInt8 = 3,
    wtNegInt16 = 4,
    wtInt16 = 5,
    wtUInt16 = 6,
    wtNegInt24 = 7,
    wtInt24 = 8,
    wtUInt24 = 9,
    wtNegInt32 = 10,
    wtInt32 = 11,
    wtUInt32 = 12,
    wtEmptyString = 29,     // 30..33: 8-bit string with a 1..4 byte length
    wtEmptyWideString = 34, // 35..38: UTF-16LE string with a 1..4 byte byte-length
};

class TWrFiler : public TObject {
  public:
    TWrFiler(TStream *Stream, int BufferSize);
    AnsiString ClassName() const override { return "TWrFiler"; }
    TStream *Stream() const { return FStream; }

  protected:
    TStream *FStream;
    std::vector<std::uint8_t> FBuffer;
    int FBufPos = 0; // next byte in the buffer
    int FBufEnd = 0; // valid bytes in the buffer (reader only)
};

class TWrReader : public TWrFiler {
  public:
    using TWrFiler::TWrFiler;
    // Puts the stream back just after the last byte consumed.
    ~TWrReader() override;
    AnsiString ClassName() const override { return "TWrReader"; }

    // Exactly Count bytes or EReadError "Stream read error".
    void Read(void *Buf, int Count);
    std::uint8_t ReadByte();
};

class TWrBinaryReader : public TWrReader {
  public:
    using TWrReader::TWrReader;
    AnsiString ClassName() const override { return "TWrBinaryReader"; }

    std::int32_t ReadInteger();
    std::uint32_t ReadCardinal();
    std::uint16_t ReadWord();
    bool ReadBoolean();
    WideString ReadWideString();
};

class TWrWriter : public TWrFiler {
  public:
    using TWrFiler::TWrFiler;
    // Writes out what is buffered; a failure there is dropped (call FlushBuffer to see it).
    ~TWrWriter() override;
    AnsiString ClassName() const override { return "TWrWriter"; }

    void Write(const void *Buf, int Count);
    void WriteByte(std::uint8_t B) { Write(&B, 1); }
    void FlushBuffer();
};

class TWrBinaryWriter : public TWrWriter {
  public:
    using TWrWriter::TWrWriter;
    AnsiString ClassName() const override { return "TWrBinaryWriter"; }

    void WriteInteger(std::int32_t Value);
    void WriteCardinal(std::uint32_t Value);
    void WriteWord(std::uint16_t Value);
    void WriteBoolean(bool Value);
    void WriteWideString(std::u16string_view Text);
};
