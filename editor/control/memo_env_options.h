// The process-wide look of editor controls: one set of the control's look objects, its key map and
// options, kept under "CodeEdit\" in the settings store. Controls with UseGlobalOptions copy it
// and follow its changes.
#pragma once

#include "editor/control/ed_memo.h"
#include "editor/foundation/options.h"
#include "platform/graphics/graphics_objects.h"

#include <memory>

// A font that remembers the object it belongs to.
class TMemoFont : public TFont {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TMemoFont(TPersistent *Owner = nullptr) : FOwner(Owner) {}
    TPersistent *GetOwner() const override { return FOwner; }

  private:
    TPersistent *FOwner;
};

class TMemoEnvOptions : public TOptionExt {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    TMemoEnvOptions();
    ~TMemoEnvOptions() override;
    AnsiString GetRegistryKey() const override { return "CodeEdit\\"; }
    void InitGlobal() override;
    // Every control that follows the global options applies them again.
    void Changed() override;

    TMemoOptions Options() const { return FOptions; }
    void SetOptions(TMemoOptions Value) { Set(FOptions, Value); }
    AnsiString KeyMapping() const { return FKeyMapping; }
    void SetKeyMapping(AnsiString Value) { Set(FKeyMapping, std::move(Value)); }
    int MarginPos() const { return FMarginPos; }
    void SetMarginPos(int Value) { Set(FMarginPos, Value); }
    int GutterWidth() const { return FGutterWidth; }
    void SetGutterWidth(int Value) { Set(FGutterWidth, Value); }
    TBrush *GutterBrush() const { return FGutterBrush.get(); }
    void SetGutterBrush(const TBrush *Value) { FGutterBrush->Assign(Value); }
    TPen *MarginPen() const { return FMarginPen.get(); }
    void SetMarginPen(const TPen *Value);
    TLineSeparator *LineSeparator() const { return FLineSeparator.get(); }
    void SetLineSeparator(const TLineSeparator *Value);
    TLineHighlight *LineHighlight() const { return FLineHighlight.get(); }
    void SetLineHighlight(const TLineHighlight *Value);
    TMemoFont *Font() const { return FFont.get(); }
    void SetFont(const TFont *Value) { FFont->Assign(Value); }
    TTextStyles *TextStyles() const { return FTextStyles.get(); }
    void SetTextStyles(const TTextStyles *Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { Set(FColor, Value); }
    bool UseMonoFont() const { return FUseMonoFont; }
    void SetUseMonoFont(bool Value) { Set(FUseMonoFont, Value); }
    TColor ReadOnlyColor() const { return FReadOnlyColor; }
    void SetReadOnlyColor(TColor Value) { Set(FReadOnlyColor, Value); }
    TSpecialSymbols *SpecialSymbols() const { return FSpecialSymbols.get(); }
    void SetSpecialSymbols(const TSpecialSymbols *Value);
    // Stored and copied only.
    AnsiString ColorSchema() const { return FColorSchema; }
    void SetColorSchema(AnsiString Value) { Set(FColorSchema, std::move(Value)); }

  private:
    template <class T> void Set(T &Field, T Value) {
        if (Field == Value)
            return;
        Field = std::move(Value);
        Changed();
    }
    // The change handler of the owned objects.
    void ObjectChanged();
    TMemoOptions FOptions;
    AnsiString FKeyMapping;
    int FMarginPos = 80;
    int FGutterWidth = 32;
    std::unique_ptr<TBrush> FGutterBrush;
    std::unique_ptr<TPen> FMarginPen;
    std::unique_ptr<TLineSeparator> FLineSeparator;
    std::unique_ptr<TLineHighlight> FLineHighlight;
    std::unique_ptr<TMemoFont> FFont;
    std::unique_ptr<TTextStyles> FTextStyles;
    TColor FColor = clWindow;
    bool FUseMonoFont = true;
    TColor FReadOnlyColor = clWindow;
    std::unique_ptr<TSpecialSymbols> FSpecialSymbols;
    AnsiString FColorSchema;
    bool FInitializing = false;
};

TMemoEnvOptions &GetMemoEnvOptions();
