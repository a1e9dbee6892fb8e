#include "editor/control/decorations.h"

#include "platform/core/properties.h"
#include "platform/core/streams.h"
#include "platform/core/text_form.h"

#include <algorithm>
#include <cstdint>

const TMetaClass TLineSeparator::StaticClass{"TLineSeparator", &TPersistent::StaticClass, &TLineSeparator::Publish};
const TMetaClass TLineHighlight::StaticClass{"TLineHighlight", &TPersistent::StaticClass, &TLineHighlight::Publish};
const TMetaClass TSpecialSymbols::StaticClass{"TSpecialSymbols", &TPersistent::StaticClass, &TSpecialSymbols::Publish};
const TEnumInfo SeparatorOptionInfo("TSeparatorOption", {"moDrawLineSeparator", "moWrappedLineSeparator"});
const TEnumInfo ShapeHighlightTypeInfo("TShapeHighlightType", {"shDoubleLine", "shSingleLine"});

void TLineSeparator::Publish(TPropertyTable &Table) {
    TPublisher<TLineSeparator> p(Table);
    p.Set("Options", SeparatorOptionInfo, &TLineSeparator::Options, &TLineSeparator::SetOptions);
    p.Object("Pen", &TLineSeparator::Pen, &TLineSeparator::SetPen);
}

void TLineHighlight::Publish(TPropertyTable &Table) {
    TPublisher<TLineHighlight> p(Table);
    p.Object("Pen", &TLineHighlight::Pen, &TLineHighlight::SetPen);
    p.Object("Brush", &TLineHighlight::Brush, &TLineHighlight::SetBrush);
    p.Boolean("Visible", &TLineHighlight::Visible, &TLineHighlight::SetVisible).Default(false);
    p.Enumeration("Shape", ShapeHighlightTypeInfo, &TLineHighlight::Shape, &TLineHighlight::SetShape)
        .Default(shDoubleLine);
}

void TSpecialSymbols::Publish(TPropertyTable &Table) {
    TPublisher<TSpecialSymbols> p(Table);
    using T = TSpecialSymbols;
    // Code points, stored as numbers.
    p.Integer(
         "SpaceChar", [](T *S) { return static_cast<std::int32_t>(S->SpaceChar()); },
         [](T *S, std::int32_t V) { S->SetSpaceChar(static_cast<char32_t>(V)); })
        .Default(0);
    p.Integer(
         "TabChar", [](T *S) { return static_cast<std::int32_t>(S->TabChar()); },
         [](T *S, std::int32_t V) { S->SetTabChar(static_cast<char32_t>(V)); })
        .Default(0);
}

namespace {
// A pen wider than 2 is set back to 2; the change handler runs once for the final width.
std::unique_ptr<TPen> CappedPen(const std::function<void()> &OnChanged) {
    auto pen = std::make_unique<TPen>();
    TPen *p = pen.get();
    p->OnChange = [p, OnChanged](TObject *) {
        if (p->Width() > 2)
            p->SetWidth(2);
        else if (OnChanged)
            OnChanged();
    };
    return pen;
}
} // namespace

TLineSeparator::TLineSeparator(std::function<void()> OnChanged)
    : FPen(CappedPen([this] {
          if (FOnChanged && FOptions.Contains(moDrawLineSeparator))
              FOnChanged();
      })),
      FOnChanged(std::move(OnChanged)) {}

void TLineSeparator::SetPen(const TPen *Value) { FPen->Assign(Value); }

void TLineSeparator::SetOptions(TSeparatorOptions Value) {
    if (Value == FOptions)
        return;
    FOptions = Value;
    if (FOnChanged)
        FOnChanged();
}

void TLineSeparator::Assign(const TLineSeparator &Source) {
    SetOptions(Source.FOptions);
    SetPen(Source.FPen.get());
}

TLineHighlight::TLineHighlight(std::function<void()> OnChanged)
    : FPen(CappedPen([this] {
          if (FOnChanged)
              FOnChanged();
      })),
      FBrush(std::make_unique<TBrush>()), FOnChanged(std::move(OnChanged)) {
    FBrush->OnChange = [this](TObject *) {
        if (FOnChanged)
            FOnChanged();
    };
}

void TLineHighlight::SetPen(const TPen *Value) { FPen->Assign(Value); }

void TLineHighlight::SetVisible(bool Value) {
    if (Value == FVisible)
        return;
    FVisible = Value;
    if (FOnChanged)
        FOnChanged();
}

void TLineHighlight::SetShape(TShapeHighlightType Value) {
    if (Value == FShape)
        return;
    FShape = Value;
    if (FOnChanged)
        FOnChanged();
}

void TLineHighlight::Assign(const TLineHighlight &Source) {
    SetVisible(Source.FVisible);
    SetPen(Source.FPen.get());
    SetBrush(Source.FBrush.get());
}

TSpecialSymbols::TSpecialSymbols(std::function<void()> OnChanged)
    : FEol("\xc2\xb6"), FEof("_"), FOnChanged(std::move(OnChanged)) {}

void TSpecialSymbols::SetEOLString(const AnsiString &Value) {
    if (Value != FEol) {
        FEol = Value;
        Changed();
    }
}

void TSpecialSymbols::SetEOFString(const AnsiString &Value) {
    if (Value != FEof) {
        FEof = Value;
        Changed();
    }
}

void TSpecialSymbols::SetSpaceChar(char32_t Value) {
    if (Value != FSpace) {
        FSpace = Value;
        Changed();
    }
}

void TSpecialSymbols::SetTabChar(char32_t Value) {
    if (Value != FTab) {
        FTab = Value;
        Changed();
    }
}

void TSpecialSymbols::Assign(const TSpecialSymbols &Source) {
    FEol = Source.FEol;
    FEof = Source.FEof;
    SetSpaceChar(Source.FSpace);
    SetTabChar(Source.FTab);
    Changed();
}

std::string TSpecialSymbols::WriteBinary(const AnsiString &Value) {
    const auto n = static_cast<std::uint32_t>(Value.size());
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((n >> (8 * i)) & 0xFF);
    return out + Value;
}

bool TSpecialSymbols::ReadBinary(std::string_view Data, AnsiString &Value) {
    if (Data.size() < 4)
        return false;
    std::uint32_t n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<std::uint32_t>(static_cast<unsigned char>(Data[static_cast<size_t>(i)])) << (8 * i);
    if (n > Data.size() - 4)
        return false; // the length is checked against what is there
    Value.assign(Data.substr(4, n));
    return true;
}

void TLineSeparator::Assign(const TPersistent *Source) {
    if (const auto *s = dynamic_cast<const TLineSeparator *>(Source))
        Assign(*s);
    else
        TPersistent::Assign(Source);
}

void TLineHighlight::Assign(const TPersistent *Source) {
    if (const auto *s = dynamic_cast<const TLineHighlight *>(Source))
        Assign(*s);
    else
        TPersistent::Assign(Source);
}

void TSpecialSymbols::Assign(const TPersistent *Source) {
    if (const auto *s = dynamic_cast<const TSpecialSymbols *>(Source))
        Assign(*s);
}

void TSpecialSymbols::DefineProperties(TFiler *Filer) {
    auto define = [Filer](const char *Name, AnsiString &Field, void (TSpecialSymbols::*Set)(const AnsiString &),
                          TSpecialSymbols *Self) {
        Filer->DefineBinaryProperty(
            Name,
            [Self, Set](TStream *S) {
                std::string data(static_cast<size_t>(std::max<std::int64_t>(0, S->Size() - S->Position())), '\0');
                S->ReadBuffer(data.data(), static_cast<std::int64_t>(data.size()));
                AnsiString value;
                if (ReadBinary(data, value))
                    (Self->*Set)(value);
            },
            [&Field](TStream *S) {
                const std::string data = WriteBinary(Field);
                S->WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
            },
            true);
    };
    define("EOLStringBinary", FEol, &TSpecialSymbols::SetEOLString, this);
    define("EOFStringBinary", FEof, &TSpecialSymbols::SetEOFString, this);
}
