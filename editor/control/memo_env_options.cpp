#include "editor/control/memo_env_options.h"

#include "editor/foundation/named_items.h"
#include "platform/core/properties.h"

#include <algorithm>

const TMetaClass TMemoFont::StaticClass{"TMemoFont", &TFont::StaticClass};
const TMetaClass TMemoEnvOptions::StaticClass{"TMemoEnvOptions", &TOptionExt::StaticClass, &TMemoEnvOptions::Publish};

void TMemoEnvOptions::Publish(TPropertyTable &Table) {
    TPublisher<TMemoEnvOptions> p(Table);
    using T = TMemoEnvOptions;
    p.Set("Options", MemoOptionInfo, &T::Options, &T::SetOptions);
    p.String("KeyMapping", &T::KeyMapping, &T::SetKeyMapping);
    p.Integer("MarginPos", &T::MarginPos, &T::SetMarginPos);
    p.Integer("GutterWidth", &T::GutterWidth, &T::SetGutterWidth);
    p.Object("GutterBrush", &T::GutterBrush, &T::SetGutterBrush);
    p.Object("MarginPen", &T::MarginPen, &T::SetMarginPen);
    p.Object("LineSeparator", &T::LineSeparator, &T::SetLineSeparator);
    p.Object("LineHighlight", &T::LineHighlight, &T::SetLineHighlight);
    p.Object("Font", &T::Font, &T::SetFont);
    p.Object("TextStyles", &T::TextStyles, &T::SetTextStyles);
    p.Integer("Color", &T::Color, &T::SetColor);
    p.Boolean("UseMonoFont", &T::UseMonoFont, &T::SetUseMonoFont);
    p.Integer("ReadOnlyColor", &T::ReadOnlyColor, &T::SetReadOnlyColor);
    p.Object("SpecialSymbols", &T::SpecialSymbols, &T::SetSpecialSymbols);
    p.String("ColorSchema", &T::ColorSchema, &T::SetColorSchema);
}

TMemoEnvOptions::TMemoEnvOptions()
    : FGutterBrush(std::make_unique<TBrush>()), FMarginPen(std::make_unique<TPen>()),
      FLineSeparator(std::make_unique<TLineSeparator>([this] { ObjectChanged(); })),
      FLineHighlight(std::make_unique<TLineHighlight>([this] { ObjectChanged(); })),
      FFont(std::make_unique<TMemoFont>(this)), FTextStyles(std::make_unique<TTextStyles>(nullptr)),
      FSpecialSymbols(std::make_unique<TSpecialSymbols>([this] { ObjectChanged(); })) {
    // A local copy starts with the look a control starts with; the global one gets InitGlobal.
    FInitializing = true;
    FTextStyles->SetDefaults();
    FInitializing = false;
}

TMemoEnvOptions::~TMemoEnvOptions() = default;

void TMemoEnvOptions::InitGlobal() {
    FInitializing = true;
    FOptions = {moDrawMargin, moDrawGutter, moThumbTracking, moColorSyntax};
    FKeyMapping = "Default";
    FMarginPos = 80;
    FGutterWidth = 32;
    FGutterBrush->SetStyle(bsSolid);
    FGutterBrush->SetColor(clBtnFace);
    for (TPen *pen : {FMarginPen.get(), FLineSeparator->Pen(), FLineHighlight->Pen()}) {
        pen->SetStyle(psSolid);
        pen->SetWidth(1);
        pen->SetColor(clGrayText);
    }
    FLineSeparator->SetOptions({});
    FLineHighlight->Brush()->SetStyle(bsSolid);
    FLineHighlight->Brush()->SetColor(clBtnFace);
    FLineHighlight->SetVisible(false);
    FLineHighlight->SetShape(shDoubleLine);
    FFont->SetName("Courier New");
    FFont->SetSize(10);
    FFont->SetColor(clBlack);
    FTextStyles->SetDefaults();
    FColor = clWindow;
    FUseMonoFont = true;
    FReadOnlyColor = clWindow;
    FSpecialSymbols->SetEOLString("\xc2\xb6");
    FSpecialSymbols->SetEOFString("_");
    FSpecialSymbols->SetSpaceChar(0);
    FSpecialSymbols->SetTabChar(0);
    FColorSchema.clear();
    // From here on a change of any owned object is a change of the options.
    auto changed = [this](TObject *) { ObjectChanged(); };
    FGutterBrush->OnChange = changed;
    FMarginPen->OnChange = changed;
    FFont->OnChange = changed;
    FTextStyles->OnChange = [this](TCustomEdNamedItems *) { ObjectChanged(); };
    FInitializing = false;
}

void TMemoEnvOptions::ObjectChanged() {
    if (!FInitializing)
        Changed();
}

void TMemoEnvOptions::Changed() {
    if (FInitializing || ChangesSuppressed())
        return;
    TCustomEdMemo::GlobalOptionsChanged();
}

void TMemoEnvOptions::SetMarginPen(const TPen *Value) {
    FMarginPen->Assign(Value);
    if (FMarginPen->Width() > 2)
        FMarginPen->SetWidth(2);
    Changed();
}

// The decorations cap their own pens.
void TMemoEnvOptions::SetLineSeparator(const TLineSeparator *Value) {
    FLineSeparator->Assign(Value);
    Changed();
}

void TMemoEnvOptions::SetLineHighlight(const TLineHighlight *Value) {
    FLineHighlight->Assign(Value);
    Changed();
}

void TMemoEnvOptions::SetTextStyles(const TTextStyles *Value) {
    FTextStyles->Assign(Value);
    Changed();
}

void TMemoEnvOptions::SetSpecialSymbols(const TSpecialSymbols *Value) {
    FSpecialSymbols->Assign(Value);
    Changed();
}

TMemoEnvOptions &GetMemoEnvOptions() { return TOptionExt::GetGlobalOptions<TMemoEnvOptions>(); }

// ---- the control's side ----------------------------------------------------------------------

std::vector<TCustomEdMemo *> &TCustomEdMemo::GlobalOptionsList() {
    static std::vector<TCustomEdMemo *> List;
    return List;
}

void TCustomEdMemo::GlobalOptionsChanged() {
    // A control may go while another applies the options: the list is walked on a copy.
    const std::vector<TCustomEdMemo *> controls = GlobalOptionsList();
    for (TCustomEdMemo *m : controls)
        if (m->UseGlobalOptions() &&
            std::find(GlobalOptionsList().begin(), GlobalOptionsList().end(), m) != GlobalOptionsList().end())
            m->ApplyGlobalOptions();
}

void TCustomEdMemo::SetTextStyles(const TTextStyles *Value) {
    FStyles->Assign(Value);
    Invalidate();
}

void TCustomEdMemo::ApplyGlobalOptions() {
    TMemoEnvOptions &g = GetMemoEnvOptions();
    FStyles->BeginUpdate();
    try {
        CopyPropertiesByName(&g, this,
                             "KeyMapping,Options,MarginPos,GutterWidth,GutterBrush,MarginPen,LineSeparator,"
                             "LineHighlight,Font,Color,TextStyles,UseMonoFont,UseReadOnlyColor,ReadOnlyColor,"
                             "SpecialSymbols");
        SetColor(g.Color());
    } catch (...) {
        FStyles->EndUpdate();
        throw;
    }
    FStyles->EndUpdate();
    FStyles->RefreshFromMemo();
    Invalidate();
}

void TCustomEdMemo::SetUseGlobalOptions(bool Value) {
    if (Value == FUseGlobalOptions)
        return;
    if (Value)
        ApplyGlobalOptions();
    FUseGlobalOptions = Value;
    if (!FExternal)
        FSource->SetUseGlobalOptions(Value);
}
