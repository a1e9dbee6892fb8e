// Byte streams with 64-bit positions: the abstract TStream, file streams over a POSIX descriptor,
// a growable memory stream and a string stream. Short reads and writes through ReadBuffer and
// WriteBuffer raise EReadError and EWriteError; file streams that cannot be created or opened raise
// EFCreateError / EFOpenError naming the file and the system's reason.
#pragma once

#include "platform/core/object.h"

#include <cstdint>

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// Open modes of TFileStream. The share flags are accepted for compatibility and ignored: POSIX
// files have no mandatory sharing modes.
constexpr uint16_t fmCreate = 0xFF00;
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareCompat = 0x0000;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyRead = 0x0030;
constexpr uint16_t fmShareDenyNone = 0x0040;

class TStream : public TObject {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }

    // Reads up to Count bytes; returns how many were read (0 at the end).
    virtual int64_t Read(void *Buffer, int64_t Count) = 0;
    // Writes up to Count bytes; returns how many were written.
    virtual int64_t Write(const void *Buffer, int64_t Count) = 0;
    // Moves the position and returns the new one.
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

    int64_t Position();
    void SetPosition(int64_t Pos);
    virtual int64_t Size();
    virtual void SetSize(int64_t NewSize);

    // Exactly Count bytes or EReadError / EWriteError.
    void ReadBuffer(void *Buffer, int64_t Count);
    void WriteBuffer(const void *Buffer, int64_t Count);
    // Copies Count bytes from Source's position; Count 0 copies the whole of Source from its start.
    // Returns the number of bytes copied.
    int64_t CopyFrom(TStream *Source, int64_t Count);
};

// A stream over an open POSIX file descriptor. The stream does not own the descriptor.
class THandleStream : public TStream {
  public:
    explicit THandleStream(int AHandle) : FHandle(AHandle) {}
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }

    int64_t Read(void *Buffer, int64_t Count) override;
    int64_t Write(const void *Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(int64_t NewSize) override;
    int Handle() const { return FHandle; }

  protected:
    int FHandle;
};

// A stream over a named file. Mode is fmCreate (create or truncate, read-write) or one of
// fmOpenRead / fmOpenWrite / fmOpenReadWrite, or-ed with a share flag.
class TFileStream : public THandleStream {
  public:
    TFileStream(const AnsiString &FileName, uint16_t Mode);
    ~TFileStream() override;
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    const AnsiString &FileName() const { return FFileName; }

  private:
    AnsiString FFileName;
};

// A stream over a block of memory that grows as it is written.
class TMemoryStream : public TStream {
  public:
    TMemoryStream() = default;
    ~TMemoryStream() override;
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }

    int64_t Read(void *Buffer, int64_t Count) override;
    int64_t Write(const void *Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t Size() override { return FSize; }
    void SetSize(int64_t NewSize) override;

    void *Memory() { return FMemory; }
    const void *Memory() const { return FMemory; }
    int64_t Capacity() const { return FCapacity; }
    void SetCapacity(int64_t NewCapacity);
    void Clear();
    void LoadFromStream(TStream *Stream);
    void LoadFromFile(const AnsiString &FileName);
    void SaveToStream(TStream *Stream);
    void SaveToFile(const AnsiString &FileName);

  private:
    void Reallocate(int64_t NewCapacity);
    char *FMemory = nullptr;
    int64_t FSize = 0;
    int64_t FPosition = 0;
    int64_t FCapacity = 0;
};

// A stream whose contents are an AnsiString.
class TStringStream : public TStream {
  public:
    explicit TStringStream(AnsiString AString = AnsiString()) : FDataString(std::move(AString)) {}
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }

    int64_t Read(void *Buffer, int64_t Count) override;
    int64_t Write(const void *Buffer, int64_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(int64_t NewSize) override;

    const AnsiString &DataString() const { return FDataString; }
    // Reads up to Count bytes from the position.
    AnsiString ReadString(int64_t Count);
    // Writes the text at the position.
    void WriteString(const AnsiString &AString);

  private:
    AnsiString FDataString;
    int64_t FPosition = 0;
};
