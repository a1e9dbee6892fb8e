// The component text form: reading and writing a component tree as
//
//   object Form1: TForm1
//     Caption = 'Main'#13#10'window'
//     Font.Style = [fsBold]
//     OnCreate = FormCreate
//     object ListBox1: TListBox
//       Items.Strings = (
//         'one'
//         'two')
//     end
//   end
//
// with integers, floats, strings ('' for a quote, #nn character codes, pieces joined by +),
// identifiers (enumeration values, True/False, component references, handler methods), sets
// [a, b], lists ( ... ), collections < item ... end > and binary data { hex }. Child components
// are created through the class registry and owned by the root; "inherited" names a component the
// root already has, "inline" creates one when missing.
//
// Reading applies every property through the published-property registry (properties.h) or a
// DefineProperties hook; references to components are resolved after the whole text is read, and
// Loaded is called on every component read, the root first. Writing stores the properties that
// differ from their defaults, so that writing a tree read from written text gives that text again.
#pragma once

#include "platform/core/component.h"

#include <functional>
#include <initializer_list>
#include <memory>

class TStream;
class TReader;
class TWriter;

using TReaderProc = std::function<void(TReader *Reader)>;
using TWriterProc = std::function<void(TWriter *Writer)>;
using TStreamProc = std::function<void(TStream *Stream)>;

// Told of a property name Instance does not publish ("Font.Colour" as written). The hook may
// change Name to another property, which is then tried instead, or set Skip to drop the value;
// when it does neither the read fails.
using TPropertyNotFoundEvent =
    std::function<void(TReader *Reader, TPersistent *Instance, AnsiString &Name, bool &Skip)>;

// A class name that is not registered.
class EClassNotFound : public EStreamError {
  public:
    using EStreamError::EStreamError;
};

// The common part of TReader and TWriter: what a DefineProperties hook sees.
class TFiler {
  public:
    virtual ~TFiler() = default;
    // A property that is not published, read by ReadData and written by WriteData when HasData.
    virtual void DefineProperty(const AnsiString &Name, const TReaderProc &ReadData, const TWriterProc &WriteData,
                                bool HasData) = 0;
    // The same for raw bytes, carried as { hex }.
    virtual void DefineBinaryProperty(const AnsiString &Name, const TStreamProc &ReadData, const TStreamProc &WriteData,
                                      bool HasData) = 0;
    TComponent *Root() const { return FRoot; }
    // The inherited form's object to compare with; this writer has none.
    TPersistent *Ancestor() const { return nullptr; }

  protected:
    TComponent *FRoot = nullptr;
};

namespace core::textform {
struct Value;
class ReadState;
class WriteState;
} // namespace core::textform

// Reads one property value at a time; inside a DefineProperty reader it reads that property's
// value. Every read of the wrong kind raises EReadError naming the source and line.
class TReader : public TFiler {
  public:
    ~TReader() override;
    void DefineProperty(const AnsiString &Name, const TReaderProc &ReadData, const TWriterProc &WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const AnsiString &Name, const TStreamProc &ReadData, const TStreamProc &WriteData,
                              bool HasData) override;

    void ReadListBegin();
    void ReadListEnd();
    bool EndOfList() const;
    AnsiString ReadString();
    WideString ReadWideString();
    int ReadInteger();
    int64_t ReadInt64();
    bool ReadBoolean();
    double ReadFloat();
    AnsiString ReadIdent();
    char ReadChar();

    // The file or resource name used in error texts.
    const AnsiString &SourceName() const;
    TPropertyNotFoundEvent OnPropertyNotFound;

  private:
    friend class core::textform::ReadState;
    explicit TReader(core::textform::ReadState &State);
    core::textform::ReadState &FState;
};

// Writes one property value at a time; inside a DefineProperty writer it writes that property's value.
class TWriter : public TFiler {
  public:
    ~TWriter() override;
    void DefineProperty(const AnsiString &Name, const TReaderProc &ReadData, const TWriterProc &WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const AnsiString &Name, const TStreamProc &ReadData, const TStreamProc &WriteData,
                              bool HasData) override;

    void WriteListBegin();
    void WriteListEnd();
    void WriteString(const AnsiString &Value);
    void WriteWideString(const WideString &Value);
    void WriteInteger(int64_t Value);
    void WriteBoolean(bool Value);
    void WriteFloat(double Value);
    void WriteIdent(const AnsiString &Value);
    void WriteChar(char Value);

  private:
    friend class core::textform::WriteState;
    explicit TWriter(core::textform::WriteState &State);
    core::textform::WriteState &FState;
};

// Reads Text into Root: its own properties and the components it holds. SourceName names the text
// in error messages: "<source>(<line>): Error reading Button1.Foo: Property Foo does not exist in TButton".
void ReadComponentText(TComponent *Root, const AnsiString &Text, const AnsiString &SourceName,
                       const TPropertyNotFoundEvent &OnPropertyNotFound = {});
// The text form of Root and the components it holds (two blanks per level, CR-free lines ending in LF).
AnsiString WriteComponentText(TComponent *Root);

// The class registry of form reading. Registering a class again is harmless; another class under a
// name already taken raises EStreamError "A class named X already exists".
void RegisterClass(TClass AClass);
void RegisterClasses(std::initializer_list<TClass> Classes);
// nullptr when not registered.
TClass GetClass(const AnsiString &ClassName);
// Raises EClassNotFound "Class X not found".
TClass FindClass(const AnsiString &ClassName);
