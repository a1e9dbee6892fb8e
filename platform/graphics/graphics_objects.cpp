// Pen, brush and font: plain value holders that report real changes.
#include "platform/graphics/graphics_objects.h"

#include "platform/graphics/bitmap.h"

#include <cmath>

void TGraphicsObject::Changed() {
    if (OnChange)
        OnChange(this);
}

// Stores Value into Field and fires OnChange, unless nothing changes.
#define SET_AND_NOTIFY(Field, Value)                                                                               \
    do {                                                                                                           \
        if ((Field) == (Value))                                                                                    \
            return;                                                                                                \
        (Field) = (Value);                                                                                         \
        Changed();                                                                                                 \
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
