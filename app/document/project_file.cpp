// The project file: one element "quillvanesearch" whose attributes, one a line, hold every setting
// of the document and its widgets. Values are escaped once when written and taken from the XML
// parser as it delivers them when read (the parser resolves each entity exactly once), so a text
// survives any number of save and open cycles unchanged.
//
// Project files come from outside: media names must be bare names of files in the project folder
// and sizes, positions and font values are clamped to what the editors allow.
#include "app/document/project_file.h"

#include "app/common/helpers.h"
#include "app/document/document_settings.h"
#include "app/document/flash_movie.h"
#include "app/document/page_database.h"
#include "app/document/xml_escaping.h"
#include "platform/core/files.h"
#include "platform/core/sysutils.h"
#include "platform/system/text_checks.h"
#include "platform/ui/dialogs.h"
#include "platform/xml/xml_document.h"

#include <algorithm>

namespace document {

void AddAttr(AnsiString &Out, const char *Name, const AnsiString &Value) {
    Out += "  ";
    Out += Name;
    Out += "=\"";
    Out += app::xml::EscapeUtf8(Value, app::xml::TXmlValue::Attribute);
    Out += "\"\r\n";
}

void AddAttr(AnsiString &Out, const char *Name, int Value) { AddAttr(Out, Name, std::to_string(Value)); }
void AddBoolAttr(AnsiString &Out, const char *Name, bool Value) { AddAttr(Out, Name, Value ? "true" : "false"); }
void AddColorAttr(AnsiString &Out, const char *Name, TColor Value) { AddAttr(Out, Name, ColorToHex(Value)); }

bool IsBareFileName(const AnsiString &Name) {
    // A drive-style prefix ("C:") names another place as well.
    return sys::IsBareName(Name) && Name.find(':') == AnsiString::npos;
}

} // namespace document

AnsiString FflashMovie::BuildXml() {
    using namespace document;
    AnsiString out = "<?xml version=\"1.0\"?>\r\n\r\n<quillvanesearch\r\n";
    AddAttr(out, "version", "4.0");
    WriteSettings(out, DocumentSettings(), *this);
    out += "\r\n";
    for (FflashComponentBaseClass *w : FWidgets) {
        out += w->BuildXml();
        out += "\r\n";
    }
    WriteSettings(out, PageSettings(), *this);
    AddAttr(out, "htmlswf", Snippet(FProjectName + ".swf"));
    out += ">\r\n</quillvanesearch>";
    return out;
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

    document::TProjectReader r(root);
    SetBounds(Left(), Top(), r.Int("mainwidth", 400, 0, document::MaxDocumentWidth),
              r.Int("mainheight", 300, 0, document::MaxDocumentHeight));
    SizeChanged();
    const document::TReadContext context{r, FProjectFolder, Warnings};
    document::ReadSettings(document::DocumentSettings(), *this, context);
    document::ReadSettings(document::PageSettings(), *this, context);
    document::ReadSettings(document::TextFieldSettings(), *FTextField, context);
    document::ReadSettings(document::ButtonSettings(), *FButton, context);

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
