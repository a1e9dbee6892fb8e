#include "editor/control/text_styles.h"

#include "editor/control/ed_memo.h"
#include "platform/core/properties.h"

const TMetaClass TTextStyle::StaticClass{"TTextStyle", &TEdNamedItem::StaticClass, &TTextStyle::Publish,
                                         &CollectionItemFactory<TTextStyle>};
const TMetaClass TTextStyles::StaticClass{"TTextStyles", &TCustomEdNamedItems::StaticClass};

void TTextStyle::Publish(TPropertyTable &Table) {
    TPublisher<TTextStyle> p(Table);
    p.String("Name", &TTextStyle::Name, &TTextStyle::SetName);
    p.Boolean("UseMemoColor", &TTextStyle::UseMemoColor, &TTextStyle::SetUseMemoColor);
    p.Boolean("UseMemoFont", &TTextStyle::UseMemoFont, &TTextStyle::SetUseMemoFont);
    p.Boolean("UpperCase", &TTextStyle::UpperCase, &TTextStyle::SetUpperCase).Default(false);
}

TTextStyle::TTextStyle(TCollection *Collection) : TEdNamedItem(Collection), FFont(std::make_unique<TFont>()) {
    FFont->OnChange = [this](TObject *) { FontChanged(); };
    RefreshFromMemo();
    FInit = false;
}

TCustomEdMemo *TTextStyle::Memo() const {
    return Collection() ? dynamic_cast<TCustomEdMemo *>(Collection()->GetOwner()) : nullptr;
}

void TTextStyle::RefreshFromMemo() {
    if (TCustomEdMemo *m = Memo()) {
        if (FUseMemoColor)
            FColor = m->Color();
        if (FUseMemoFont) {
            const TColor ink = FFont->Color();
            FFont->Assign(m->Font());
            if (!FInit)
                FFont->SetColor(ink);
        }
    } else if (FUseMemoColor)
        FColor = clWindow;
}

void TTextStyle::SetColor(TColor Value) {
    if (Value == FColor && !FUseMemoColor)
        return;
    FColor = Value;
    FUseMemoColor = false;
    ApplyToMemo();
    Changed();
}

void TTextStyle::SetUseMemoColor(bool Value) {
    if (Value == FUseMemoColor || (Value && FUpdate != mcNone))
        return;
    FUseMemoColor = Value;
    if (Value)
        RefreshFromMemo();
    Changed();
}

void TTextStyle::SetUseMemoFont(bool Value) {
    if (Value == FUseMemoFont || (Value && FUpdate != mcNone))
        return;
    FUseMemoFont = Value;
    if (Value)
        RefreshFromMemo();
    Changed();
}

void TTextStyle::SetUpdateMemoColors(TUpdateMemoColors Value) {
    if (Value == FUpdate)
        return;
    FUpdate = Value;
    ApplyToMemo();
}

void TTextStyle::SetUpperCase(bool Value) {
    if (Value == FUpperCase)
        return;
    FUpperCase = Value;
    Changed();
}

void TTextStyle::FontChanged() {
    if (FInit)
        return;
    FUseMemoFont = false;
    ApplyToMemo();
    Changed();
}

void TTextStyle::ApplyToMemo() {
    TCustomEdMemo *m = Memo();
    if (!m)
        return;
    switch (FUpdate) {
    case mcText:
        m->Font()->SetColor(FFont->Color());
        m->SetColor(FColor);
        break;
    case mcSelection:
        m->SetSelTextColor(FFont->Color());
        m->SetSelBackColor(FColor);
        break;
    case mcSearchMatch:
        m->SetMatchColor(FFont->Color());
        m->SetMatchBackColor(FColor);
        break;
    case mcNone:
        break;
    }
}

TTextStyles::TTextStyles(TPersistent *AOwner) : TEdNamedItems(AOwner, &TTextStyle::StaticClass) {}

void TTextStyles::SetDefaults() {
    struct Row {
        const char *Name;
        TColor Text;
        TFontStyles Style;
        bool UseMemoColor;
        TUpdateMemoColors Update;
        TColor Back;
    };
    const Row rows[] = {
        {"Whitespace", clBlack, {}, true, mcNone, clWindow},
        {"String", clMaroon, {}, true, mcNone, clWindow},
        {"Comment", clGray, {fsItalic}, true, mcNone, clWindow},
        {"Identifier", clBlack, {}, true, mcNone, clWindow},
        {"Integer", clGreen, {}, true, mcNone, clWindow},
        {"Float", clGreen, {}, true, mcNone, clWindow},
        {"Reserved words", clBlue, {fsBold}, true, mcNone, clWindow},
        {"Delimiters", clBlack, {}, true, mcNone, clWindow},
        {"Defines", clGreen, {}, true, mcNone, clWindow},
        {"Assembler", clGreen, {}, true, mcNone, clWindow},
        {"Html tags", clBlue, {}, true, mcNone, clWindow},
        {"Html params", clBlue, {}, true, mcNone, clWindow},
        {"Url", clBlue, {fsUnderline}, true, mcNone, clWindow},
        {"BreakPoint", clWindow, {}, false, mcNone, clRed},
        {"Error line", clWindow, {}, false, mcNone, clMaroon},
        {"Marked Block", clWhite, {}, false, mcSelection, clNavy},
        {"Search Match", clLime, {}, false, mcSearchMatch, clBlack},
        {"Emphasis", clBlack, {fsBold}, true, mcNone, clWindow},
        {"System Variable", clBlue, {}, true, mcNone, clWindow},
        {"Script Whitespace", clTeal, {}, true, mcNone, clWindow},
        {"Script Delimiters", clBlack, {}, true, mcNone, clWindow},
        {"Script Comment", clGray, {fsItalic}, true, mcNone, clWindow},
        {"Script String", clMaroon, {}, true, mcNone, clWindow},
        {"Script Number", clBlue, {}, true, mcNone, clWindow},
        {"Script ResWord", clBlack, {fsBold}, true, mcNone, clWindow},
    };
    BeginUpdate();
    Clear();
    for (const Row &r : rows) {
        auto *s = static_cast<TTextStyle *>(Add());
        s->SetColor(r.Back);
        s->SetName(r.Name);
        s->Font()->SetColor(r.Text);
        s->Font()->SetStyle(r.Style);
        s->SetUseMemoColor(r.UseMemoColor);
        s->SetUseMemoFont(false);
        s->SetUpdateMemoColors(r.Update);
    }
    EndUpdate();
}

void TTextStyles::RefreshFromMemo() {
    BeginUpdate();
    for (int i = 0; i < Count(); ++i)
        Items(i)->RefreshFromMemo();
    EndUpdate();
}
