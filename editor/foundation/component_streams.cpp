#include "editor/foundation/component_streams.h"

#include "editor/foundation/options.h"
#include "platform/core/binary_form.h"
#include "platform/core/properties.h"
#include "platform/core/text_form.h"
#include "platform/system/registry.h"

#include <cstdio>

const TMetaClass TPersHolder::StaticClass{"TPersHolder", &TComponent::StaticClass, &TPersHolder::Publish,
                                          &ComponentFactory<TPersHolder>};

void TPersHolder::Publish(TPropertyTable &Table) {
    TPublisher<TPersHolder> p(Table);
    p.Object("P", &TPersHolder::P);
}

namespace {
AnsiString ReadAll(TStream *Stream) {
    int64_t size = Stream->Size() - Stream->Position();
    if (size < 0 || size > MaxStoredValueSize)
        throw EReadError("Stream too large");
    AnsiString text(static_cast<size_t>(size), '\0');
    if (size > 0)
        Stream->ReadBuffer(text.data(), static_cast<int>(size));
    return text;
}

AnsiString TextOf(TPersistent *Object) {
    if (auto *c = dynamic_cast<TComponent *>(Object))
        return WriteComponentText(c);
    TPersHolder holder(nullptr);
    holder.SetP(Object);
    return WriteComponentText(&holder);
}

void ReadText(TPersistent *Object, const AnsiString &Text, const AnsiString &Source) {
    if (auto *c = dynamic_cast<TComponent *>(Object)) {
        ReadComponentText(c, Text, Source);
        return;
    }
    TPersHolder holder(nullptr);
    holder.SetP(Object);
    ReadComponentText(&holder, Text, Source);
}

bool SplitPath(const AnsiString &Path, AnsiString &Key, AnsiString &Value) {
    size_t slash = Path.rfind('\\');
    if (slash == AnsiString::npos || slash == 0 || slash + 1 >= Path.size())
        return false;
    Key = "\\" + AnsiString(EditorRootKey) + Path.substr(0, slash);
    Value = Path.substr(slash + 1);
    return true;
}
} // namespace

void WriteComponentToStream(TStream *Stream, TPersistent *Object) {
    const AnsiString bytes = ObjectTextToBinary(TextOf(Object), "stream");
    Stream->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
}

void ReadComponentFromStream(TStream *Stream, TPersistent *Object) {
    ReadText(Object, ObjectBinaryToText(ReadAll(Stream), "stream"), "stream");
}

void WriteComponentAsText(TStream *Stream, TPersistent *Object) {
    AnsiString text = TextOf(Object);
    Stream->WriteBuffer(text.data(), static_cast<int>(text.size()));
}

void ReadComponentFromText(TStream *Stream, TPersistent *Object) { ReadText(Object, ReadAll(Stream), "stream"); }

void SaveComponentToFile(TPersistent *Object, const AnsiString &FileName) {
    // Written beside the target and renamed over it, so a failed save keeps the old file.
    AnsiString temp = FileName + ".tmp";
    {
        TFileStream out(temp, fmCreate);
        WriteComponentAsText(&out, Object);
    }
    if (std::rename(temp.c_str(), FileName.c_str()) != 0) {
        std::remove(temp.c_str());
        throw EWriteError("Cannot save " + FileName);
    }
}

void LoadComponentFromFile(TPersistent *Object, const AnsiString &FileName) {
    TFileStream in(FileName, fmOpenRead | fmShareDenyWrite);
    ReadText(Object, ReadAll(&in), FileName);
}

int GetValueSize(const AnsiString &Path) {
    AnsiString key, value;
    if (!SplitPath(Path, key, value))
        return -1;
    TRegistry reg(KEY_READ);
    if (!reg.OpenKeyReadOnly(key))
        return -1;
    return reg.GetDataSize(value);
}

TRegistryStream::TRegistryStream(const AnsiString &Path, std::uint16_t Mode) : FPath(Path) {
    AnsiString key, value;
    if (Mode == fmCreate) {
        FInitialSize = 0;
        if (SplitPath(Path, key, value)) {
            TRegistry reg;
            if (reg.OpenKey(key, true))
                reg.WriteBinaryData(value, "", 0);
        }
        return;
    }
    FInitialSize = GetValueSize(Path);
    if (FInitialSize > MaxStoredValueSize) {
        OptionWarning("Setting " + Path + " is too large and was ignored");
        FInitialSize = -1;
        return;
    }
    if (FInitialSize > 0 && SplitPath(Path, key, value)) {
        TRegistry reg(KEY_READ);
        if (reg.OpenKeyReadOnly(key)) {
            SetSize(FInitialSize);
            int got = reg.ReadBinaryData(value, Memory(), static_cast<int>(FInitialSize));
            SetSize(got);
        }
    }
}

TRegistryStream::~TRegistryStream() {
    if (!FModified && (FInitialSize == -1 || Size() == FInitialSize))
        return;
    AnsiString key, value;
    try {
        if (SplitPath(FPath, key, value)) {
            TRegistry reg;
            if (reg.OpenKey(key, true))
                reg.WriteBinaryData(value, Memory(), static_cast<int>(Size()));
        }
    } catch (const Exception &e) {
        OptionWarning("Setting " + FPath + " could not be stored: " + e.Message());
    }
}

int64_t TRegistryStream::Write(const void *Buffer, int64_t Count) {
    int64_t n = TMemoryStream::Write(Buffer, Count);
    FModified = true;
    return n;
}

void SaveComponentToRegistry(const AnsiString &Path, TPersistent *Object) {
    TRegistryStream stream(Path, fmCreate);
    WriteComponentAsText(&stream, Object);
}

void LoadComponentFromRegistry(const AnsiString &Path, TPersistent *Object) {
    TRegistryStream stream(Path, fmOpenRead);
    if (stream.Size() > 0)
        ReadComponentFromText(&stream, Object);
}

void WriteBinaryValue(const AnsiString &Path, const void *Data, int Size) {
    AnsiString key, value;
    if (Path.empty() || !SplitPath(Path, key, value))
        return;
    TRegistry reg;
    if (reg.OpenKey(key, true))
        reg.WriteBinaryData(value, Data, Size);
}

int ReadBinaryValue(const AnsiString &Path, void *Buffer, int Size) {
    AnsiString key, value;
    if (Path.empty() || !SplitPath(Path, key, value))
        return 0;
    TRegistry reg(KEY_READ);
    if (!reg.OpenKeyReadOnly(key) || reg.GetDataSize(value) > Size)
        return 0;
    return reg.ReadBinaryData(value, Buffer, Size);
}

void WriteRegistryVariant(const AnsiString &Path, const TPropValue &Value) {
    AnsiString key, value;
    if (Path.empty() || !SplitPath(Path, key, value))
        return;
    TRegistry reg;
    if (!reg.OpenKey(key, true))
        return;
    if (Value.IsInt())
        reg.WriteInteger(value, static_cast<int>(Value.AsInt()));
    else if (Value.IsBool())
        reg.WriteBool(value, Value.AsBool());
    else if (Value.IsFloat())
        reg.WriteFloat(value, Value.AsFloat());
    else if (Value.IsStr() || Value.IsWStr())
        reg.WriteString(value, Value.AsStr());
    else
        throw Exception("This type isn't supported by WriteToRegistry");
}

TPropValue ReadRegistryVariant(const AnsiString &Path, const TPropValue &Default) {
    AnsiString key, value;
    if (Path.empty() || !SplitPath(Path, key, value))
        return Default;
    if (!(Default.IsInt() || Default.IsBool() || Default.IsFloat() || Default.IsStr() || Default.IsWStr()))
        throw Exception("This type isn't supported by WriteToRegistry");
    TRegistry reg(KEY_READ);
    if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(value))
        return Default;
    if (Default.IsInt())
        return TPropValue(static_cast<int64_t>(reg.ReadInteger(value)));
    if (Default.IsBool())
        return TPropValue(reg.ReadBool(value));
    if (Default.IsFloat())
        return TPropValue(reg.ReadFloat(value));
    return TPropValue(reg.ReadString(value));
}
