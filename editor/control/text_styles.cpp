#include "editor/control/text_styles.h"

#include "editor/control/ed_memo.h"
#include "platform/core/properties.h"
#include "editor/control/font_manager.h"
#include "editor/foundation/component_streams.h"
#include "platform/core/sysutils.h"
#include "platform/ui/stdctrls/common_dialogs.h"

#include <algorithm>

const TMetaClass TEdTextStyle::StaticClass{"TTextStyle", &TEdNamedItem::StaticClass, &TEdTextStyle::Publish,
                                           &CollectionItemFactory<TEdTextStyle>};
const TMetaClass TTextStyles::StaticClass{"TTextStyles", &TCustomEdNamedItems::StaticClass};

void TEdTextStyle::Publish(TPropertyTable &Table) {
    TPublisher<TEdTextStyle> p(Table);
    p.String("Name", &TEdTextStyle::Name, &TEdTextStyle::SetName);
    // The colours and font are written only where the style does not follow the memo; read before
    // the Use flags, a written value switches its flag off as setting it by hand does.
    p.Integer("Color", &TEdTextStyle::Color, &TEdTextStyle::SetColor)
        .Idents(ColorIdentMap())
        .NoDefault()
        .Stored([](TEdTextStyle *S) { return !S->UseMemoColor(); });
    p.Object("Font", &TEdTextStyle::Font, &TEdTextStyle::SetFont).Stored([](TEdTextStyle *S) {
        return !S->UseMemoFont();
    });
    static const TEnumInfo UpdateMemoColorsInfo("TUpdateMemoColors", {"mcNone", "mcText", "mcSelection", "mcSearchMatch"});
    p.Enumeration("UpdateMemoColors", UpdateMemoColorsInfo, &TEdTextStyle::UpdateMemoColors,
                  &TEdTextStyle::SetUpdateMemoColors)
        .NoDefault();
    p.Boolean("UseMemoColor", &TEdTextStyle::UseMemoColor, &TEdTextStyle::SetUseMemoColor);
    p.Boolean("UseMemoFont", &TEdTextStyle::UseMemoFont, &TEdTextStyle::SetUseMemoFont);
    p.Boolean("UpperCase", &TEdTextStyle::UpperCase, &TEdTextStyle::SetUpperCase).Default(false);
}

TEdTextStyle::TEdTextStyle(TCollection *Collection) : TEdNamedItem(Collection), FFont(std::make_unique<TFont>()) {
    FFont->OnChange = [this](TObject *) { FontChanged(); };
    RefreshFromMemo();
    FInit = false;
}

TCustomEdMemo *TEdTextStyle::Memo() const {
    return Collection() ? dynamic_cast<TCustomEdMemo *>(Collection()->GetOwner()) : nullptr;
}

void TEdTextStyle::RefreshFromMemo() {
    if (TCustomEdMemo *m = Memo()) {
        if (FUseMemoColor)
            FColor = m->Color();
        // Following the memo is not a change by hand: the style keeps following it.
        const bool saved = FRefreshing;
        FRefreshing = true;
        if (FUseMemoFont) {
            const TColor ink = FFont->Color();
            FFont->Assign(m->Font());
            if (!FInit)
                FFont->SetColor(ink);
        }
        // Every style is drawn in the memo's face and size; a style only adds its colour and
        // font style, unless its font is set by hand afterwards.
        FFont->SetName(m->Font()->Name());
        FFont->SetHeight(m->Font()->Height());
        FRefreshing = saved;
    } else if (FUseMemoColor)
        FColor = clWindow;
}

void TEdTextStyle::SetColor(TColor Value) {
    if (Value == FColor && !FUseMemoColor)
        return;
    FColor = Value;
    FUseMemoColor = false;
    ApplyToMemo();
    Changed();
}

void TEdTextStyle::SetUseMemoColor(bool Value) {
    if (Value == FUseMemoColor || (Value && FUpdate != mcNone))
        return;
    FUseMemoColor = Value;
    if (Value)
        RefreshFromMemo();
    Changed();
}

void TEdTextStyle::SetUseMemoFont(bool Value) {
    if (Value == FUseMemoFont || (Value && FUpdate != mcNone))
        return;
    FUseMemoFont = Value;
    if (Value)
        RefreshFromMemo();
    Changed();
}

void TEdTextStyle::SetUpdateMemoColors(TUpdateMemoColors Value) {
    if (Value == FUpdate)
        return;
    FUpdate = Value;
    ApplyToMemo();
}

void TEdTextStyle::SetUpperCase(bool Value) {
    if (Value == FUpperCase)
        return;
    FUpperCase = Value;
    Changed();
}

void TEdTextStyle::FontChanged() {
    if (FInit || FRefreshing)
        return;
    FUseMemoFont = false;
    ApplyToMemo();
    Changed();
}

void TEdTextStyle::ApplyToMemo() {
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

TTextStyles::TTextStyles(TPersistent *AOwner) : TEdNamedItems(AOwner, &TEdTextStyle::StaticClass) {}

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
        auto *s = static_cast<TEdTextStyle *>(Add());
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

namespace {
// Both scheme dialogs: titled, filtered to *.RGB, without the read-only box; true when accepted.
bool RunSchemeDialog(TOpenDialog &D, const char *Title) {
    D.SetTitle(Title);
    D.SetFilter("Color scheme (*.rgb)|*.RGB");
    D.SetOptions(D.Options() + TOpenOptions{ofHideReadOnly});
    return D.Execute();
}
} // namespace

int TTextStyles::MaxCharWidth() const {
    int most = -1;
    for (int i = 0; i < Count(); ++i)
        most = std::max(most, FontManMetrics(*Items(i)->Font()).AveWidth2 / 2);
    return most;
}

int TTextStyles::MaxTextHeight() const {
    int most = -1;
    for (int i = 0; i < Count(); ++i)
        most = std::max(most, FontManMetrics(*Items(i)->Font()).Height);
    return most;
}

bool TTextStyles::LoadFromFileDialog() {
    TOpenDialog d(nullptr);
    if (!RunSchemeDialog(d, "Load color styles"))
        return false;
    BeginStylesUpdate();
    try {
        LoadComponentFromFile(this, d.FileName());
    } catch (...) {
        EndStylesUpdate();
        throw;
    }
    EndStylesUpdate();
    return true;
}

bool TTextStyles::SaveToFileDialog() {
    TSaveDialog d(nullptr);
    if (!RunSchemeDialog(d, "Save color styles"))
        return false;
    SaveComponentToFile(this, ChangeFileExt(d.FileName(), ".RGB"));
    return true;
}
