// Streaming any persistent object, component or not, in the component text form: a non-component
// travels as property P of a holder component. And a stream whose contents live in a settings
// value, for storing whole objects in the settings store.
#pragma once

#include "platform/core/component.h"
#include "platform/core/streams.h"

class TPersHolder : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TPersHolder(TComponent *AOwner) : TComponent(AOwner) {}
    TPersistent *P() const { return FP; }
    void SetP(TPersistent *Value) { FP = Value; }

  private:
    TPersistent *FP = nullptr;
};

// The binary form of the same stream (binary_form.h), and reading it back into the existing object.
void WriteComponentToStream(TStream *Stream, TPersistent *Object);
void ReadComponentFromStream(TStream *Stream, TPersistent *Object);
void WriteComponentAsText(TStream *Stream, TPersistent *Object);
// Reads the text form into the existing object (a collection is refilled from the stream's items).
void ReadComponentFromText(TStream *Stream, TPersistent *Object);
void SaveComponentToFile(TPersistent *Object, const AnsiString &FileName);
void LoadComponentFromFile(TPersistent *Object, const AnsiString &FileName);

// Settings values larger than this are refused on reading.
constexpr int MaxStoredValueSize = 16 * 1024 * 1024;

// A memory stream over the binary settings value at Path (relative to the editor's root key; the
// last component names the value). Opened with fmCreate it starts empty and stores an empty value
// at once; otherwise it holds the value's bytes (none when missing). Freeing it stores the bytes
// when anything was written or the size changed.
class TRegistryStream : public TMemoryStream {
  public:
    TRegistryStream(const AnsiString &Path, std::uint16_t Mode);
    ~TRegistryStream() override;
    int64_t Write(const void *Buffer, int64_t Count) override;
    int64_t InitialSize() const { return FInitialSize; }

  private:
    AnsiString FPath;
    int64_t FInitialSize = -1;
    bool FModified = false;
};

void SaveComponentToRegistry(const AnsiString &Path, TPersistent *Object);
void LoadComponentFromRegistry(const AnsiString &Path, TPersistent *Object);
// The stored value's size, -1 when missing.
int GetValueSize(const AnsiString &Path);

class TPropValue;
// Settings primitives by path (relative to the editor's root key; the last component names the
// value). Long values are one binary value each.
void WriteBinaryValue(const AnsiString &Path, const void *Data, int Size);
// Bytes read into Buffer (at most Size); 0 when missing.
int ReadBinaryValue(const AnsiString &Path, void *Buffer, int Size);
inline void WriteLongRegistryValue(const AnsiString &Path, const void *Data, int Size) {
    WriteBinaryValue(Path, Data, Size);
}
inline int ReadLongRegistryValue(const AnsiString &Path, void *Buffer, int Size) {
    return ReadBinaryValue(Path, Buffer, Size);
}
// Integers and booleans as 32-bit integers, floats as 8-byte binaries, texts as strings; an empty
// value raises "This type isn't supported by WriteToRegistry".
void WriteRegistryVariant(const AnsiString &Path, const TPropValue &Value);
// The stored value read as the default's type; the default when the value is missing.
TPropValue ReadRegistryVariant(const AnsiString &Path, const TPropValue &Default);
