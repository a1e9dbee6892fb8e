// The canvas's drawing tools: pen, brush and font. Each is a TPersistent that fires OnChange when a
// property really changes, so that a canvas or a control holding it can react.
#pragma once

#include "platform/core/object.h"
#include "platform/core/set.h"
#include "platform/graphics/colors.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

class TBitmap;

class TGraphicsObject : public TPersistent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    std::function<void(TObject *Sender)> OnChange;

  protected:
    void Changed();
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

// The sixteen binary raster operations, in the class library's order.
enum TPenMode {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};

class TPen : public TGraphicsObject {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    void Assign(const TPersistent *Source) override;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    int Width() const { return FWidth; }
    void SetWidth(int Value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle Value);
    TPenMode Mode() const { return FMode; }
    void SetMode(TPenMode Value);

  private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
    TPenMode FMode = pmCopy;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TGraphicsObject {
  public:
    TBrush();
    ~TBrush() override;
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    void Assign(const TPersistent *Source) override;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value);
    // A pattern bitmap replaces colour and style while set (the brush keeps its own copy).
    TBitmap *Bitmap() const { return FBitmap.get(); }
    void SetBitmap(const TBitmap *Value);

  private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    std::unique_ptr<TBitmap> FBitmap;
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };

using TFontStyles = TSet<TFontStyle>;

enum TFontPitch { fpDefault, fpVariable, fpFixed };
using TFontCharset = uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;

// Screen resolution that turns points into pixels (Height = -Size * 96 / 72).
constexpr int ScreenPixelsPerInch = 96;

class TFont : public TGraphicsObject {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    void Assign(const TPersistent *Source) override;

    AnsiString Name() const { return FName; }
    void SetName(const AnsiString &Value);
    // Negative: character height (em) in pixels; positive: cell height (ascent + descent).
    int Height() const { return FHeight; }
    void SetHeight(int Value);
    // Points, derived from and stored as Height.
    int Size() const;
    void SetSize(int Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch Value);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset Value);
    // Tenths of a degree, counter-clockwise, for rotated text.
    int Orientation() const { return FOrientation; }
    void SetOrientation(int Value);
    int PixelsPerInch() const { return ScreenPixelsPerInch; }

  private:
    AnsiString FName = "MS Sans Serif";
    int FHeight = -11;
    TFontStyles FStyle;
    TColor FColor = clWindowText;
    TFontPitch FPitch = fpDefault;
    TFontCharset FCharset = DEFAULT_CHARSET;
    int FOrientation = 0;
};
