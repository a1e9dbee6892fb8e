// The project file: one element "quillvanesearch" whose attributes, one a line, hold every setting
// of the document and its widgets. Values are escaped once when written and taken from the XML
// parser as it delivers them when read (the parser resolves each entity exactly once), so a text
// survives any number of save and open cycles unchanged.
//
// Project files come from outside: media names must be bare names of files in the project folder
// and sizes, positions and font values are clamped to what the editors allow.
#include "app/document/project_file.h"

#include "app/common/helpers.h"
#include "app/document/flash_movie.h"
#include "app/document/page_database.h"
#include "app/document/xml_escaping.h"
#include "platform/core/files.h"
#include "platform/core/sysutils.h"
#include "platform/ui/dialogs.h"
#include "platform/xml/xml_document.h"

#include <algorithm>

namespace document {

void AddAttr(AnsiString &Out, const char *Name, const AnsiString &Value) {
    Out += "  ";
    Out += Name;
    Out += "=\"";
    Out += WideToUtf8(EncodeXmlAttrText(Utf8ToWide(Value)));
    Out += "\"\r\n";
}

void AddAttr(AnsiString &Out, const char *Name, int Value) { AddAttr(Out, Name, std::to_string(Value)); }
void AddBoolAttr(AnsiString &Out, const char *Name, bool Value) { AddAttr(Out, Name, Value ? "true" : "false"); }
void AddColorAttr(AnsiString &Out, const char *Name, TColor Value) { AddAttr(Out, Name, ColorToHex(Value)); }

bool IsBareFileName(const AnsiString &Name) {
    if (Name.empty() || Name == "." || Name == ".." || Name.size() > 255)
        return false;
    for (unsigned char c : Name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    // A drive-style prefix ("C:") names another place as well.
    return Name.find(':') == AnsiString::npos;
}

namespace {

// The editors' ranges: the width and height spin edits of the main window, and sensible bounds
// for what has no editor (a widget never lies further out than the largest document).
constexpr int MaxDocumentWidth = 1000;
constexpr int MaxDocumentHeight = 5000;
constexpr int MaxPlace = 5000;
constexpr int MaxFontSize = 400;
constexpr int MaxResultsPerPage = 1000;
constexpr int MaxChars = 32767;

class TProjectReader {
  public:
    explicit TProjectReader(const TXMLNode &E) : FElement(E) {}
    AnsiString Text(const char *Name) const { return XmlAttrText(FElement, Name); }
    int Int(const char *Name, int Default, int Min, int Max) const {
        return std::clamp(XmlAttrInt(FElement, Name, Default), Min, Max);
    }
    bool Bool(const char *Name) const { return LowerCase(Text(Name)) == "true"; }
    // Applies the colour only when the attribute holds one.
    template <class F> void Color(const char *Name, F Apply) const {
        AnsiString t = Text(Name);
        if (!t.empty())
            Apply(HexToColor(t));
    }

  private:
    TXMLNode FElement;
};

} // namespace
} // namespace document

WideString FflashMovie::BuildXml() {
    using namespace document;
    AnsiString out = "<?xml version=\"1.0\"?>\r\n\r\n<quillvanesearch\r\n";
    AddAttr(out, "version", "4.0");
    AddAttr(out, "siteurl", FSiteUrl);
    AddAttr(out, "mainwidth", Width());
    AddAttr(out, "mainheight", Height());
    AddAttr(out, "resultsperpage", FResultsPerPage);
    AddBoolAttr(out, "bkdobk", FSolidFill);
    AddBoolAttr(out, "bkdogradient", FGradientFill);
    AddColorAttr(out, "bkfillclr", FFillColor);
    AddAttr(out, "bkfillalpha", FFillAlpha);
    AddColorAttr(out, "bkgradclr", FGradientColor);
    AddAttr(out, "bkgradalpha", FGradientAlpha);
    AddAttr(out, "bkgradangle", FGradientAngle);
    AddBoolAttr(out, "bkdoimg", FImageFill);
    AddAttr(out, "bkimg", FBackgroundImageName);
    AddBoolAttr(out, "bkdobdr", FShowBorder);
    AddBoolAttr(out, "bkbdrsolid", FBorderSolid);
    AddColorAttr(out, "bkbdrcolor", FBorderColor);
    out += "\r\n";
    WideString text = Utf8ToWide(out);
    for (FflashComponentBaseClass *w : FWidgets) {
        text += w->BuildXml();
        text += u"\r\n";
    }
    out.clear();
    AddAttr(out, "htmlheader", FPageHeader);
    AddAttr(out, "htmlfooter", FPageFooter);
    AddAttr(out, "htmlfontname", FPageFontName);
    AddColorAttr(out, "htmlbkcolor", FPageBackColor);
    AddColorAttr(out, "htmltextcolor", FPageTextColor);
    AddColorAttr(out, "htmllinkcolor", FPageLinkColor);
    AddColorAttr(out, "htmlvlinkcolor", FPageVisitedLinkColor);
    AddAttr(out, "htmlfontsize", FPageFontSize);
    AddBoolAttr(out, "htmlfontbold", FPageBold);
    AddBoolAttr(out, "htmlfontitalic", FPageItalic);
    AddBoolAttr(out, "htmldate", FShowDateUrl);
    AddBoolAttr(out, "htmldef", FShowDefinition);
    AddBoolAttr(out, "htmlrel", FShowRelevance);
    AddAttr(out, "htmldeflanguage", FLanguage);
    AddColorAttr(out, "htmlhighlight", FHighlightColor);
    AddAttr(out, "htmldatefontface", FDateFontName);
    AddAttr(out, "htmldatefontsize", FDateFontSize);
    AddColorAttr(out, "htmldatefontcolor", FDateFontColor);
    AddAttr(out, "htmldatefontstyle", FDateFontStyle);
    AddAttr(out, "htmlrelevancyfontface", FRelevanceFontName);
    AddAttr(out, "htmlrelevancyfontsize", FRelevanceFontSize);
    AddColorAttr(out, "htmlrelevancyfontcolor", FRelevanceFontColor);
    AddAttr(out, "htmlrelevancyfontstyle", FRelevanceFontStyle);
    AddAttr(out, "htmldefinitionfontface", FDefinitionFontName);
    AddAttr(out, "htmldefinitionfontsize", FDefinitionFontSize);
    AddColorAttr(out, "htmldefinitionfontcolor", FDefinitionFontColor);
    AddAttr(out, "htmldefinitionfontstyle", FDefinitionFontStyle);
    AddAttr(out, "scriptpath", "");
    if (!FAdHtml.empty()) {
        AddAttr(out, "addpos", FAdPosition);
        AddAttr(out, "addhtml", FAdHtml);
    }
    AddAttr(out, "htmlswf", Snippet(FProjectName + ".swf"));
    out += ">\r\n</quillvanesearch>";
    text += Utf8ToWide(out);
    return text;
}

// Reads the settings in the order the setters expect (the fill flags last-wins: gradient over image
// over solid). Media names that are not bare names are left out and described in Warnings.
bool FflashMovie::ReadProject(const AnsiString &Path, AnsiString &Warnings) {
    TXMLDocument xml;
    xml.LoadFromFile(Path);
    TXMLNode root;
    for (const TXMLNode &n : xml.ChildNodes())
        if (n.NodeType() == ntElement && n.NodeName() == "quillvanesearch")
            root = n;
    if (!root)
        return false;

    using document::MaxPlace;
    document::TProjectReader r(root);
    auto media = [&](const char *Attr, const AnsiString &What) -> AnsiString {
        AnsiString name = r.Text(Attr);
        if (name.empty() || document::IsBareFileName(name))
            return name;
        Warnings += "The " + What + " \"" + name + "\" is not a file of the project folder; it was left out.\r\n";
        return AnsiString();
    };

    SetSiteUrl(r.Text("siteurl"));
    SetBounds(Left(), Top(), r.Int("mainwidth", 400, 0, document::MaxDocumentWidth),
              r.Int("mainheight", 300, 0, document::MaxDocumentHeight));
    SizeChanged();
    SetResultsPerPage(r.Int("resultsperpage", 10, 1, document::MaxResultsPerPage));
    SetSolidFill(r.Bool("bkdobk"));
    SetImageFill(r.Bool("bkdoimg"));
    SetShowBorder(r.Bool("bkdobdr"));
    SetBorderSolid(r.Bool("bkbdrsolid"));
    r.Color("bkbdrcolor", [&](TColor c) { SetBorderColor(c); });
    AnsiString bkimg = media("bkimg", "background image");
    if (!bkimg.empty())
        SetBackgroundImage(FProjectFolder + bkimg);
    SetGradientFill(r.Bool("bkdogradient"));
    r.Color("bkfillclr", [&](TColor c) { SetFillColor(c); });
    r.Color("bkgradclr", [&](TColor c) { SetGradientColor(c); });
    SetFillAlpha(r.Int("bkfillalpha", 100, 0, 100));
    SetGradientAlpha(r.Int("bkgradalpha", 100, 0, 100));
    SetGradientAngle(r.Int("bkgradangle", 70, -360, 360));
    SetAdHtml(r.Text("addhtml"));
    SetAdPosition(r.Text("addpos"));
    SetShowRelevance(r.Bool("htmlrel"));
    SetShowDefinition(r.Bool("htmldef"));
    SetShowDateUrl(r.Bool("htmldate"));
    r.Color("htmlhighlight", [&](TColor c) { SetHighlightColor(c); });
    if (AnsiString lang = r.Text("htmldeflanguage"); !lang.empty())
        SetLanguage(lang);
    SetDateFontName(r.Text("htmldatefontface"));
    SetDateFontSize(r.Int("htmldatefontsize", 12, 1, document::MaxFontSize));
    SetDateFontStyle(r.Int("htmldatefontstyle", 0, 0, 3));
    r.Color("htmldatefontcolor", [&](TColor c) { SetDateFontColor(c); });
    SetRelevanceFontName(r.Text("htmlrelevancyfontface"));
    SetRelevanceFontSize(r.Int("htmlrelevancyfontsize", 12, 1, document::MaxFontSize));
    SetRelevanceFontStyle(r.Int("htmlrelevancyfontstyle", 0, 0, 3));
    r.Color("htmlrelevancyfontcolor", [&](TColor c) { SetRelevanceFontColor(c); });
    SetDefinitionFontName(r.Text("htmldefinitionfontface"));
    SetDefinitionFontSize(r.Int("htmldefinitionfontsize", 12, 1, document::MaxFontSize));
    SetDefinitionFontStyle(r.Int("htmldefinitionfontstyle", 0, 0, 3));
    r.Color("htmldefinitionfontcolor", [&](TColor c) { SetDefinitionFontColor(c); });

    FflashTextField *tf = FTextField;
    tf->SetX(r.Int("tfx", 0, -MaxPlace, MaxPlace));
    tf->SetY(r.Int("tfy", 0, -MaxPlace, MaxPlace));
    tf->SetWidth(r.Int("tfw", 0, 0, MaxPlace));
    tf->SetHeight(r.Int("tfh", 0, 0, MaxPlace));
    tf->SetAlpha(r.Int("tfalpha", 100, 0, 100));
    tf->SetFontSize(r.Int("lblfntSize", 10, 1, document::MaxFontSize));
    tf->SetText(r.Text("tfinittext"));
    tf->SetFontWeight(r.Text("tffntweight"));
    tf->SetFontStyle(r.Text("tffntstyle"));
    tf->SetFontName(r.Text("tffntname"));
    r.Color("tffontcolor", [&](TColor c) { tf->SetFontColor(c); });
    r.Color("tfbkcolor", [&](TColor c) { tf->SetBackColor(c); });
    tf->SetMaxChars(r.Int("tfmaxchar", 255, 0, document::MaxChars));

    FflashButton *b = FButton;
    b->SetFontSize(r.Int("btnfntsize", 10, 1, document::MaxFontSize));
    b->SetX(r.Int("btnx", 0, -MaxPlace, MaxPlace));
    b->SetY(r.Int("btny", 0, -MaxPlace, MaxPlace));
    b->SetWidth(r.Int("btnw", 0, 0, MaxPlace));
    b->SetHeight(r.Int("btnh", 0, 0, MaxPlace));
    b->SetAlpha(r.Int("btnalpha", 100, 0, 100));
    b->SetText(r.Text("btninittext"));
    b->SetFontWeight(r.Text("btnfntweight"));
    b->SetFontStyle(r.Text("btnfntstyle"));
    b->SetFontName(r.Text("btnfntname"));
    r.Color("btnfontcolor", [&](TColor c) { b->SetFontColor(c); });
    r.Color("btnbkcolor", [&](TColor c) { b->SetBackColor(c); });
    if (AnsiString image = media("btnimage", "button image"); !image.empty())
        b->SetImageFile(FProjectFolder + image);
    if (AnsiString sound = media("sound", "button sound"); !sound.empty())
        b->SetSoundFile(FProjectFolder + sound);

    SetPageHeader(r.Text("htmlheader"));
    SetPageFooter(r.Text("htmlfooter"));
    SetPageFontName(r.Text("htmlfontname"));
    r.Color("htmlbkcolor", [&](TColor c) { SetPageBackColor(c); });
    r.Color("htmltextcolor", [&](TColor c) { SetPageTextColor(c); });
    r.Color("htmllinkcolor", [&](TColor c) { SetPageLinkColor(c); });
    r.Color("htmlvlinkcolor", [&](TColor c) { SetPageVisitedLinkColor(c); });
    SetPageFontSize(r.Int("htmlfontsize", 0, 0, document::MaxFontSize));
    SetPageBold(r.Bool("htmlfontbold"));
    SetPageItalic(r.Bool("htmlfontitalic"));

    FPageDatabase->LoadFromFile(FProjectFolder + FProjectName + ".txt");
    return true;
}

bool FflashMovie::LoadFromFile(const AnsiString &Path) {
    if (!FileExists(Path))
        return true;
    TUpdatingUIGuard updating;
    AnsiString warnings, failure;
    bool ok = false;
    SetProjectName(BaseFileName(Path));
    size_t slash = Path.find_last_of('/');
    SetProjectFolder(slash == AnsiString::npos ? AnsiString() : Path.substr(0, slash + 1));
    try {
        ok = ReadProject(Path, warnings);
    } catch (const Exception &E) {
        failure = E.Message();
    }
    if (!ok) {
        // Whatever was read before the failure goes: the owner gets a clean, untitled document
        // rather than a mix that a later save would write over the file.
        ApplyDefaults();
        AnsiString text = "This file cannot be opened in Quillvane Flash Farrowdex!";
        if (!failure.empty())
            text += "\r\n\r\n" + failure;
        MessageDlg(text, mtError, {mbOK});
    } else if (!warnings.empty()) {
        MessageDlg(warnings, mtWarning, {mbOK});
    }
    LoadEditors();
    ShowEditorPanel();
    ClearModified();
    Invalidate();
    return ok;
}
