// Small look objects of the editor control: the line separator, the caret-row highlight and the
// special symbols shown for line ends, the text end, spaces and tabs.
#pragma once

#include "platform/core/object.h"
#include "platform/core/properties.h"
#include "platform/core/set.h"
#include "platform/graphics/graphics_objects.h"

#include <functional>
#include <memory>

enum TSeparatorOption { moDrawLineSeparator, moWrappedLineSeparator };
using TSeparatorOptions = TSet<TSeparatorOption>;
enum TShapeHighlightType { shDoubleLine, shSingleLine };

extern const TEnumInfo SeparatorOptionInfo;
extern const TEnumInfo ShapeHighlightTypeInfo;

// Pens of these objects are at most 2 pixels wide.
class TLineSeparator : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TLineSeparator(std::function<void()> OnChanged = nullptr);
    TPen *Pen() const { return FPen.get(); }
    void SetPen(const TPen *Value);
    TSeparatorOptions Options() const { return FOptions; }
    void SetOptions(TSeparatorOptions Value);
    void Assign(const TLineSeparator &Source);
    void Assign(const TPersistent *Source) override;

  private:
    std::unique_ptr<TPen> FPen;
    TSeparatorOptions FOptions;
    std::function<void()> FOnChanged;
};

class TLineHighlight : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TLineHighlight(std::function<void()> OnChanged = nullptr);
    TPen *Pen() const { return FPen.get(); }
    void SetPen(const TPen *Value);
    TBrush *Brush() const { return FBrush.get(); }
    void SetBrush(const TBrush *Value) { FBrush->Assign(Value); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    TShapeHighlightType Shape() const { return FShape; }
    void SetShape(TShapeHighlightType Value);
    // Visible, pen and brush; the shape stays.
    void Assign(const TLineHighlight &Source);
    void Assign(const TPersistent *Source) override;

  private:
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
    bool FVisible = false;
    TShapeHighlightType FShape = shDoubleLine;
    std::function<void()> FOnChanged;
};

class TSpecialSymbols : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSpecialSymbols(std::function<void()> OnChanged = nullptr);
    const AnsiString &EOLString() const { return FEol; }
    void SetEOLString(const AnsiString &Value);
    const AnsiString &EOFString() const { return FEof; }
    void SetEOFString(const AnsiString &Value);
    char32_t SpaceChar() const { return FSpace; }
    void SetSpaceChar(char32_t Value);
    char32_t TabChar() const { return FTab; }
    void SetTabChar(char32_t Value);
    void Assign(const TSpecialSymbols &Source);
    // Only from special symbols; anything else is ignored.
    void Assign(const TPersistent *Source) override;
    // The two strings are streamed as "EOLStringBinary" and "EOFStringBinary" (length + bytes),
    // so that any byte survives.
    void DefineProperties(TFiler *Filer) override;
    // The streamed form of a string: a 32-bit little-endian length and the bytes.
    static std::string WriteBinary(const AnsiString &Value);
    // False (and Value untouched) for a block shorter than its length says.
    static bool ReadBinary(std::string_view Data, AnsiString &Value);

  private:
    void Changed() {
        if (FOnChanged)
            FOnChanged();
    }
    AnsiString FEol, FEof;
    char32_t FSpace = 0, FTab = 0;
    std::function<void()> FOnChanged;
};
