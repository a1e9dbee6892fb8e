#include "app/document/document_settings.h"

#include "app/common/helpers.h"
#include "app/document/flash_movie.h"
#include "app/document/flash_widgets.h"
#include "app/document/project_file.h"
#include "platform/core/sysutils.h"

#include <algorithm>

namespace document {

AnsiString TProjectReader::Text(const char *Name) const { return XmlAttrText(FElement, Name); }

int TProjectReader::Int(const char *Name, int Default, int Min, int Max) const {
    return std::clamp(XmlAttrInt(FElement, Name, Default), Min, Max);
}

bool TProjectReader::Bool(const char *Name) const { return LowerCase(Text(Name)) == "true"; }

namespace {

using K = TSettingKind;

// The editors' ranges: the width and height spin edits of the main window, and sensible bounds
// for what has no editor (a widget never lies further out than the largest document).
constexpr int MaxPlace = 5000;
constexpr int MaxFontSize = 400;
constexpr int MaxResultsPerPage = 1000;
constexpr int MaxChars = 32767;

template <class W> TSetting<W> NotWritten(TSetting<W> S) {
    S.Written = false;
    return S;
}

template <class W> TSetting<W> Media(TSetting<W> S, const char *What) {
    S.What = What;
    return S;
}

} // namespace

const TSettingTable<FflashMovie> &DocumentSettings() {
    using D = FflashMovie;
    static const TSettingTable<D> table = [] {
        TSettingTable<D> t;
        auto width = Setting<D>(
            "mainwidth", K::Integer, [](const D &d) { return d.Width(); }, [](D &d, int v) { d.SetWidth(v); });
        auto height = Setting<D>(
            "mainheight", K::Integer, [](const D &d) { return d.Height(); }, [](D &d, int v) { d.SetHeight(v); });
        // The document reads its size itself: both at once, then one size change.
        width.Read = height.Read = false;
        t.Settings = {
            Setting<D>("siteurl", K::Text, &D::SiteUrl, &D::SetSiteUrl),
            width.Range(400, 0, MaxDocumentWidth).Edit({"SxSpinEdit4"}),
            height.Range(300, 0, MaxDocumentHeight).Edit({"SxSpinEdit5"}),
            Setting<D>("resultsperpage", K::Integer, &D::ResultsPerPage, &D::SetResultsPerPage)
                .Range(10, 1, MaxResultsPerPage),
            Setting<D>("bkdobk", K::Bool, &D::SolidFill, &D::SetSolidFill),
            Setting<D>("bkdogradient", K::Bool, &D::GradientFill, &D::SetGradientFill),
            // The solid fill and the gradient's first colour are one setting with two editors.
            Setting<D>("bkfillclr", K::Color, &D::FillColor, &D::SetFillColor).Edit({"SxColorEdit10", "SxColorEdit11"}),
            Setting<D>("bkfillalpha", K::Integer, &D::FillAlpha, &D::SetFillAlpha).Range(100, 0, 100),
            Setting<D>("bkgradclr", K::Color, &D::GradientColor, &D::SetGradientColor).Edit({"SxColorEdit12"}),
            Setting<D>("bkgradalpha", K::Integer, &D::GradientAlpha, &D::SetGradientAlpha).Range(100, 0, 100),
            Setting<D>("bkgradangle", K::Integer, &D::GradientAngle, &D::SetGradientAngle).Range(70, -360, 360),
            Setting<D>("bkdoimg", K::Bool, &D::ImageFill, &D::SetImageFill),
            Media(Setting<D>("bkimg", K::Media, &D::BackgroundImageName, &D::SetBackgroundImage), "background image"),
            Setting<D>("bkdobdr", K::Bool, &D::ShowBorder, &D::SetShowBorder).Edit({"SxCheckBox2"}),
            // The editor is the "dashed" check box.
            Setting<D>("bkbdrsolid", K::Bool, &D::BorderSolid, &D::SetBorderSolid).Edit({"SxCheckBox3"}, true),
            Setting<D>("bkbdrcolor", K::Color, &D::BorderColor, &D::SetBorderColor).Edit({"SxColorEdit8"}),
        };
        // The fill flags are last-wins: gradient over image over solid.
        t.ReadOrder = {"siteurl",    "resultsperpage", "bkdobk",      "bkdoimg",      "bkdobdr",
                       "bkbdrsolid", "bkbdrcolor",     "bkimg",       "bkdogradient", "bkfillclr",
                       "bkgradclr",  "bkfillalpha",    "bkgradalpha", "bkgradangle"};
        return t;
    }();
    return table;
}

const TSettingTable<FflashMovie> &PageSettings() {
    using D = FflashMovie;
    static const TSettingTable<D> table = [] {
        TSettingTable<D> t;
        // The program keeps no script path; the attribute stays for the file's readers.
        auto scriptPath = Setting<D>(
            "scriptpath", K::Text, [](const D &) { return AnsiString(); }, [](D &, const AnsiString &) {});
        scriptPath.Read = false;
        auto adPosition = Setting<D>("addpos", K::Text, &D::AdPosition, &D::SetAdPosition);
        auto adHtml = Setting<D>("addhtml", K::Text, &D::AdHtml, &D::SetAdHtml);
        adPosition.WriteIf = adHtml.WriteIf = [](const D &d) { return !d.AdHtml().empty(); };
        auto language = Setting<D>("htmldeflanguage", K::Text, &D::Language, &D::SetLanguage);
        language.KeepWhenEmpty = true;
        t.Settings = {
            Setting<D>("htmlheader", K::Text, &D::PageHeader, &D::SetPageHeader),
            Setting<D>("htmlfooter", K::Text, &D::PageFooter, &D::SetPageFooter),
            Setting<D>("htmlfontname", K::Font, &D::PageFontName, &D::SetPageFontName),
            Setting<D>("htmlbkcolor", K::Color, &D::PageBackColor, &D::SetPageBackColor),
            Setting<D>("htmltextcolor", K::Color, &D::PageTextColor, &D::SetPageTextColor),
            Setting<D>("htmllinkcolor", K::Color, &D::PageLinkColor, &D::SetPageLinkColor),
            Setting<D>("htmlvlinkcolor", K::Color, &D::PageVisitedLinkColor, &D::SetPageVisitedLinkColor),
            Setting<D>("htmlfontsize", K::Integer, &D::PageFontSize, &D::SetPageFontSize).Range(0, 0, MaxFontSize),
            Setting<D>("htmlfontbold", K::Bool, &D::PageBold, &D::SetPageBold),
            Setting<D>("htmlfontitalic", K::Bool, &D::PageItalic, &D::SetPageItalic),
            Setting<D>("htmldate", K::Bool, &D::ShowDateUrl, &D::SetShowDateUrl),
            Setting<D>("htmldef", K::Bool, &D::ShowDefinition, &D::SetShowDefinition),
            Setting<D>("htmlrel", K::Bool, &D::ShowRelevance, &D::SetShowRelevance),
            language,
            Setting<D>("htmlhighlight", K::Color, &D::HighlightColor, &D::SetHighlightColor),
            Setting<D>("htmldatefontface", K::Font, &D::DateFontName, &D::SetDateFontName),
            Setting<D>("htmldatefontsize", K::Integer, &D::DateFontSize, &D::SetDateFontSize).Range(12, 1, MaxFontSize),
            Setting<D>("htmldatefontcolor", K::Color, &D::DateFontColor, &D::SetDateFontColor),
            Setting<D>("htmldatefontstyle", K::Integer, &D::DateFontStyle, &D::SetDateFontStyle).Range(0, 0, 3),
            Setting<D>("htmlrelevancyfontface", K::Font, &D::RelevanceFontName, &D::SetRelevanceFontName),
            Setting<D>("htmlrelevancyfontsize", K::Integer, &D::RelevanceFontSize, &D::SetRelevanceFontSize)
                .Range(12, 1, MaxFontSize),
            Setting<D>("htmlrelevancyfontcolor", K::Color, &D::RelevanceFontColor, &D::SetRelevanceFontColor),
            Setting<D>("htmlrelevancyfontstyle", K::Integer, &D::RelevanceFontStyle, &D::SetRelevanceFontStyle)
                .Range(0, 0, 3),
            Setting<D>("htmldefinitionfontface", K::Font, &D::DefinitionFontName, &D::SetDefinitionFontName),
            Setting<D>("htmldefinitionfontsize", K::Integer, &D::DefinitionFontSize, &D::SetDefinitionFontSize)
                .Range(12, 1, MaxFontSize),
            Setting<D>("htmldefinitionfontcolor", K::Color, &D::DefinitionFontColor, &D::SetDefinitionFontColor),
            Setting<D>("htmldefinitionfontstyle", K::Integer, &D::DefinitionFontStyle, &D::SetDefinitionFontStyle)
                .Range(0, 0, 3),
            scriptPath,
            adPosition,
            adHtml,
        };
        t.ReadOrder = {"addhtml",
                       "addpos",
                       "htmlrel",
                       "htmldef",
                       "htmldate",
                       "htmlhighlight",
                       "htmldeflanguage",
                       "htmldatefontface",
                       "htmldatefontsize",
                       "htmldatefontstyle",
                       "htmldatefontcolor",
                       "htmlrelevancyfontface",
                       "htmlrelevancyfontsize",
                       "htmlrelevancyfontstyle",
                       "htmlrelevancyfontcolor",
                       "htmldefinitionfontface",
                       "htmldefinitionfontsize",
                       "htmldefinitionfontstyle",
                       "htmldefinitionfontcolor",
                       "htmlheader",
                       "htmlfooter",
                       "htmlfontname",
                       "htmlbkcolor",
                       "htmltextcolor",
                       "htmllinkcolor",
                       "htmlvlinkcolor",
                       "htmlfontsize",
                       "htmlfontbold",
                       "htmlfontitalic"};
        return t;
    }();
    return table;
}

const TSettingTable<FflashTextField> &TextFieldSettings() {
    using F = FflashTextField;
    static const TSettingTable<F> table = [] {
        TSettingTable<F> t;
        t.Settings = {
            Setting<F>("tfx", K::Integer, &F::X, &F::SetX).Range(0, -MaxPlace, MaxPlace),
            Setting<F>("tfy", K::Integer, &F::Y, &F::SetY).Range(0, -MaxPlace, MaxPlace),
            Setting<F>("tfw", K::Integer, &F::FieldWidth, [](F &f, int v) { f.SetWidth(v); }).Range(0, 0, MaxPlace),
            Setting<F>("tfh", K::Integer, &F::FieldHeight, [](F &f, int v) { f.SetHeight(v); }).Range(0, 0, MaxPlace),
            Setting<F>("tfalpha", K::Integer, &F::Alpha, &F::SetAlpha).Range(100, 0, 100),
            Setting<F>("tfinittext", K::Text, &F::Text, [](F &f, const AnsiString &v) { f.SetText(v); }),
            Setting<F>("tfbkcolor", K::Color, &F::BackColor, &F::SetBackColor).Edit({"SxColorEdit5"}),
            Setting<F>("tffontcolor", K::Color, &F::FontColor, &F::SetFontColor).Edit({"SxColorEdit4"}),
            Setting<F>("tffntweight", K::Text, &F::FontWeight, &F::SetFontWeight),
            Setting<F>("tffntstyle", K::Text, &F::FontStyle, &F::SetFontStyle),
            Setting<F>("tffntname", K::Font, &F::FontName, &F::SetFontName).Edit({"SxFontComboBox2"}),
            Setting<F>("tfmaxchar", K::Integer, &F::MaxChars, &F::SetMaxChars).Range(255, 0, MaxChars),
            // Older files carry the field's font size under this name; it is not written.
            NotWritten(Setting<F>("lblfntSize", K::Integer, &F::FontSize, &F::SetFontSize).Range(10, 1, MaxFontSize)),
        };
        t.ReadOrder = {"tfx",         "tfy",        "tfw",       "tfh",         "tfalpha",   "lblfntSize", "tfinittext",
                       "tffntweight", "tffntstyle", "tffntname", "tffontcolor", "tfbkcolor", "tfmaxchar"};
        return t;
    }();
    return table;
}

const TSettingTable<FflashButton> &ButtonSettings() {
    using B = FflashButton;
    static const TSettingTable<B> table = [] {
        TSettingTable<B> t;
        t.Settings = {
            Media(Setting<B>("sound", K::Media, &B::SoundName, &B::SetSoundFile), "button sound"),
            Setting<B>("btnx", K::Integer, &B::X, &B::SetX).Range(0, -MaxPlace, MaxPlace),
            Setting<B>("btny", K::Integer, &B::Y, &B::SetY).Range(0, -MaxPlace, MaxPlace),
            Setting<B>("btnw", K::Integer, &B::FieldWidth, [](B &b, int v) { b.SetWidth(v); }).Range(0, 0, MaxPlace),
            Setting<B>("btnh", K::Integer, &B::FieldHeight, [](B &b, int v) { b.SetHeight(v); }).Range(0, 0, MaxPlace),
            Media(Setting<B>("btnimage", K::Media, &B::ImageName, &B::SetImageFile), "button image"),
            Setting<B>("btnalpha", K::Integer, &B::Alpha, &B::SetAlpha).Range(100, 0, 100),
            Setting<B>("btninittext", K::Text, &B::Text, [](B &b, const AnsiString &v) { b.SetText(v); })
                .Edit({"SxEdit1"}),
            Setting<B>("btnbkcolor", K::Color, &B::BackColor, &B::SetBackColor),
            Setting<B>("btnfontcolor", K::Color, &B::FontColor, &B::SetFontColor).Edit({"SxColorEdit6"}),
            Setting<B>("btnfntweight", K::Text, &B::FontWeight, &B::SetFontWeight),
            Setting<B>("btnfntstyle", K::Text, &B::FontStyle, &B::SetFontStyle),
            Setting<B>("btnfntsize", K::Integer, &B::FontSize, &B::SetFontSize)
                .Range(10, 1, MaxFontSize)
                .Edit({"SxComboBox5"}),
            Setting<B>("btnfntname", K::Font, &B::FontName, &B::SetFontName).Edit({"SxFontComboBox3"}),
        };
        t.ReadOrder = {"btnfntsize",   "btnx",        "btny",         "btnw",        "btnh",
                       "btnalpha",     "btninittext", "btnfntweight", "btnfntstyle", "btnfntname",
                       "btnfontcolor", "btnbkcolor",  "btnimage",     "sound"};
        return t;
    }();
    return table;
}

template <class W> void WriteSettings(AnsiString &Out, const TSettingTable<W> &Table, const W &Object) {
    for (const TSetting<W> &s : Table.Settings) {
        if (!s.Written || (s.WriteIf && !s.WriteIf(Object)))
            continue;
        switch (s.Kind) {
        case K::Color:
            AddColorAttr(Out, s.XmlName, s.GetInt(Object));
            break;
        case K::Integer:
            AddAttr(Out, s.XmlName, s.GetInt(Object));
            break;
        case K::Bool:
            AddBoolAttr(Out, s.XmlName, s.GetInt(Object) != 0);
            break;
        case K::Font:
        case K::Text:
        case K::Media:
            AddAttr(Out, s.XmlName, s.GetText(Object));
            break;
        }
    }
}

namespace {

template <class W> void ReadSetting(const TSetting<W> &S, W &Object, const TReadContext &C) {
    const TProjectReader &r = C.Reader;
    switch (S.Kind) {
    case K::Color:
        // An empty attribute keeps the colour.
        if (AnsiString t = r.Text(S.XmlName); !t.empty())
            S.SetInt(Object, HexToColor(t));
        break;
    case K::Integer:
        S.SetInt(Object, r.Int(S.XmlName, S.Default, S.Min, S.Max));
        break;
    case K::Bool:
        S.SetInt(Object, r.Bool(S.XmlName));
        break;
    case K::Font:
    case K::Text:
        if (AnsiString t = r.Text(S.XmlName); !t.empty() || !S.KeepWhenEmpty)
            S.SetText(Object, t);
        break;
    case K::Media: {
        AnsiString name = r.Text(S.XmlName);
        if (name.empty())
            break;
        if (!IsBareFileName(name)) {
            C.Warnings += AnsiString("The ") + S.What + " \"" + name +
                          "\" is not a file of the project folder; it was left out.\r\n";
            break;
        }
        S.SetText(Object, C.ProjectFolder + name);
        break;
    }
    }
}

} // namespace

template <class W> void ReadSettings(const TSettingTable<W> &Table, W &Object, const TReadContext &Context) {
    for (const char *name : Table.ReadOrder)
        if (const TSetting<W> *s = Table.Find(name); s && s->Read)
            ReadSetting(*s, Object, Context);
}

template void WriteSettings(AnsiString &, const TSettingTable<FflashMovie> &, const FflashMovie &);
template void WriteSettings(AnsiString &, const TSettingTable<FflashTextField> &, const FflashTextField &);
template void WriteSettings(AnsiString &, const TSettingTable<FflashButton> &, const FflashButton &);
template void ReadSettings(const TSettingTable<FflashMovie> &, FflashMovie &, const TReadContext &);
template void ReadSettings(const TSettingTable<FflashTextField> &, FflashTextField &, const TReadContext &);
template void ReadSettings(const TSettingTable<FflashButton> &, FflashButton &, const TReadContext &);

} // namespace document
