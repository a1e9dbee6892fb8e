// Pen, brush and font: plain value holders that report real changes.
#include "platform/graphics/graphics_objects.h"

#include "platform/core/properties.h"
#include "platform/graphics/bitmap.h"

#include <cmath>

namespace {

template <class T> TPersistent *Create(TPersistent *) { return new T; }

const TEnumInfo PenStyleInfo("TPenStyle",
                             {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear", "psInsideFrame"});
const TEnumInfo PenModeInfo("TPenMode", {"pmBlack", "pmWhite", "pmNop", "pmNot", "pmCopy", "pmNotCopy", "pmMergePenNot",
                                         "pmMaskPenNot", "pmMergeNotPen", "pmMaskNotPen", "pmMerge", "pmNotMerge",
                                         "pmMask", "pmNotMask", "pmXor", "pmNotXor"});
const TEnumInfo BrushStyleInfo("TBrushStyle", {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal",
                                               "bsBDiagonal", "bsCross", "bsDiagCross"});
const TEnumInfo FontStyleInfo("TFontStyle", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
const TEnumInfo FontPitchInfo("TFontPitch", {"fpDefault", "fpVariable", "fpFixed"});

} // namespace

const TMetaClass TGraphicsObject::StaticClass{"TGraphicsObject", &TPersistent::StaticClass};
const TMetaClass TPen::StaticClass{"TPen", &TGraphicsObject::StaticClass, &TPen::Publish, Create<TPen>};
const TMetaClass TBrush::StaticClass{"TBrush", &TGraphicsObject::StaticClass, &TBrush::Publish, Create<TBrush>};
const TMetaClass TFont::StaticClass{"TFont", &TGraphicsObject::StaticClass, &TFont::Publish, Create<TFont>};

void TPen::Publish(TPropertyTable &Table) {
    TPublisher<TPen> p(Table);
    p.Integer("Color", &TPen::Color, &TPen::SetColor).Idents(ColorIdentMap()).Default(clBlack);
    p.Enumeration("Mode", PenModeInfo, &TPen::Mode, &TPen::SetMode).Default(pmCopy);
    p.Enumeration("Style", PenStyleInfo, &TPen::Style, &TPen::SetStyle).Default(psSolid);
    p.Integer("Width", &TPen::Width, &TPen::SetWidth).Default(1);
}

void TBrush::Publish(TPropertyTable &Table) {
    TPublisher<TBrush> p(Table);
    p.Integer("Color", &TBrush::Color, &TBrush::SetColor).Idents(ColorIdentMap()).Default(clWhite);
    p.Enumeration("Style", BrushStyleInfo, &TBrush::Style, &TBrush::SetStyle).Default(bsSolid);
}

void TFont::Publish(TPropertyTable &Table) {
    TPublisher<TFont> p(Table);
    p.Integer("Charset", &TFont::Charset, &TFont::SetCharset).Default(DEFAULT_CHARSET);
    p.Integer("Color", &TFont::Color, &TFont::SetColor).Idents(ColorIdentMap()).Default(clWindowText);
    p.Integer("Height", &TFont::Height, &TFont::SetHeight).NoDefault();
    p.String("Name", &TFont::Name, &TFont::SetName);
    p.Enumeration("Pitch", FontPitchInfo, &TFont::Pitch, &TFont::SetPitch).Default(fpDefault);
    // Size is derived from Height and only read: form files store Height.
    p.Integer("Size", &TFont::Size, &TFont::SetSize).Stored(false);
    p.Set("Style", FontStyleInfo, &TFont::Style, &TFont::SetStyle);
}

void TGraphicsObject::Changed() {
    if (OnChange)
        OnChange(this);
}

// Stores Value into Field and fires OnChange, unless nothing changes.
#define SET_AND_NOTIFY(Field, Value)                                                                                   \
    do {                                                                                                               \
        if ((Field) == (Value))                                                                                        \
            return;                                                                                                    \
        (Field) = (Value);                                                                                             \
        Changed();                                                                                                     \
    } while (0)

void TPen::Assign(const TPersistent *Source) {
    if (auto p = dynamic_cast<const TPen *>(Source)) {
        if (p == this)
            return;
        FColor = p->FColor;
        FWidth = p->FWidth;
        FStyle = p->FStyle;
        FMode = p->FMode;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TPen::SetColor(TColor Value) { SET_AND_NOTIFY(FColor, Value); }
void TPen::SetWidth(int Value) {
    if (Value < 0)
        Value = 0;
    SET_AND_NOTIFY(FWidth, Value);
}
void TPen::SetStyle(TPenStyle Value) { SET_AND_NOTIFY(FStyle, Value); }
void TPen::SetMode(TPenMode Value) { SET_AND_NOTIFY(FMode, Value); }

TBrush::TBrush() = default;
TBrush::~TBrush() = default;

void TBrush::Assign(const TPersistent *Source) {
    if (auto b = dynamic_cast<const TBrush *>(Source)) {
        if (b == this)
            return;
        FColor = b->FColor;
        FStyle = b->FStyle;
        if (b->FBitmap) {
            FBitmap = std::make_unique<TBitmap>();
            FBitmap->Assign(b->FBitmap.get());
        } else {
            FBitmap.reset();
        }
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TBrush::SetColor(TColor Value) {
    if (FColor == Value && FStyle != bsClear)
        return;
    FColor = Value;
    // A colour makes a clear brush solid again, as the class library does.
    if (FStyle == bsClear)
        FStyle = bsSolid;
    Changed();
}
void TBrush::SetStyle(TBrushStyle Value) { SET_AND_NOTIFY(FStyle, Value); }

void TBrush::SetBitmap(const TBitmap *Value) {
    if (!Value && !FBitmap)
        return;
    if (Value) {
        auto copy = std::make_unique<TBitmap>();
        copy->Assign(Value);
        FBitmap = std::move(copy);
    } else {
        FBitmap.reset();
    }
    Changed();
}

void TFont::Assign(const TPersistent *Source) {
    if (auto f = dynamic_cast<const TFont *>(Source)) {
        if (f == this)
            return;
        FName = f->FName;
        FHeight = f->FHeight;
        FStyle = f->FStyle;
        FColor = f->FColor;
        FPitch = f->FPitch;
        FCharset = f->FCharset;
        FOrientation = f->FOrientation;
        Changed();
        return;
    }
    TGraphicsObject::Assign(Source);
}

void TFont::SetName(const AnsiString &Value) {
    if (Value.empty())
        return;
    SET_AND_NOTIFY(FName, Value);
}
void TFont::SetHeight(int Value) { SET_AND_NOTIFY(FHeight, Value); }

int TFont::Size() const {
    // Height = -Size * ppi / 72, rounded as the class library's MulDiv rounds.
    double size = -double(FHeight) * 72.0 / ScreenPixelsPerInch;
    return int(std::lround(size));
}

void TFont::SetSize(int Value) {
    int height = -int(std::lround(double(Value) * ScreenPixelsPerInch / 72.0));
    SetHeight(height);
}

void TFont::SetStyle(TFontStyles Value) { SET_AND_NOTIFY(FStyle, Value); }
void TFont::SetColor(TColor Value) { SET_AND_NOTIFY(FColor, Value); }
void TFont::SetPitch(TFontPitch Value) { SET_AND_NOTIFY(FPitch, Value); }
void TFont::SetCharset(TFontCharset Value) { SET_AND_NOTIFY(FCharset, Value); }
void TFont::SetOrientation(int Value) { SET_AND_NOTIFY(FOrientation, Value); }
