// The binary data of settings that hold more than one value: stream-only ("hidden") properties
// and collections.
//
// TPHiddenPropsUse asks an object for the stream-only properties it defines and runs their binary
// readers and writers on a plain stream. A string list's lines are its stream-only property
// "Strings", kept as a list-begin marker, each line, and a list-end marker. Properties an object
// defines for the text form only (DefineProperty with a reader and writer of the text form) have no
// binary form here: they are listed but neither written nor read.
//
// A collection is kept as a collection marker and then, per item, a list of its published
// properties (name and typed value) closed by an end marker; an end marker closes the collection.
// Every count and length read is checked against the bytes left.
#pragma once

#include "platform/core/text_form.h"

#include <vector>

class TCollection;
class TStream;

class TPHiddenPropsUse : public TFiler {
  public:
    // Asks Instance for its stream-only properties.
    explicit TPHiddenPropsUse(TPersistent *Instance);

    void DefineProperty(const AnsiString &Name, const TReaderProc &ReadData, const TWriterProc &WriteData,
                        bool HasData) override;
    void DefineBinaryProperty(const AnsiString &Name, const TStreamProc &ReadData, const TStreamProc &WriteData,
                              bool HasData) override;

    // Whether Instance defines a stream-only property of that name (case-insensitive).
    bool HasProperty(const AnsiString &Name) const;
    // Runs the property's writer or reader on Stream; false for a property without a binary form.
    bool WriteProperty(const AnsiString &Name, TStream *Stream) const;
    bool ReadProperty(const AnsiString &Name, TStream *Stream) const;

  private:
    struct Entry {
        AnsiString Name;
        bool Binary = false;
        TStreamProc Read;
        TStreamProc Write;
    };
    const Entry *Find(const AnsiString &Name) const;
    std::vector<Entry> FEntries;
};

namespace support::settings {

// The markers of the binary data, as the class library's binary component stream numbers them.
enum : unsigned char {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaSet = 11,
    vaLString = 12,
    vaCollection = 14,
    vaInt64 = 16,
    vaUTF8String = 18
};

// The 10 bytes of an 80-bit extended value (little-endian mantissa, then sign and exponent).
void DoubleToExtended(double Value, unsigned char Bytes[10]);
double ExtendedToDouble(const unsigned char Bytes[10]);

// Writes the items of Collection (the collection marker first) / reads them back into it, replacing
// its items. Reading raises EReadError for data that does not parse; the collection is then left
// as it was.
void WriteCollectionData(TCollection *Collection, TStream *Stream);
void ReadCollectionData(TCollection *Collection, TStream *Stream);

} // namespace support::settings
