// The project file: one element "quillvanesearch" whose attributes, one a line, hold every setting
// of the document and its widgets. Values are escaped once when written and taken from the XML
// parser as it delivers them when read (the parser resolves each entity exactly once), so a text
// survives any number of save and open cycles unchanged.
//
// Project files come from outside: media names must be bare names of files in the project folder
// and sizes, positions and font values are clamped to what the editors allow.
#include "app/document/project_file.h"

#include "app/common/helpers.h"
#include "app/document/content_digest.h"
#include "app/document/document_settings.h"
#include "app/document/flash_movie.h"
#include "app/document/page_database.h"
#include "app/document/xml_escaping.h"
#include "platform/core/files.h"
#include "platform/core/sysutils.h"
#include "platform/system/text_checks.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/forms.h"
#include "platform/xml/xml_document.h"

#include <algorithm>

#include <dirent.h>
#include <stdio.h>

namespace document {

void AddAttr(AnsiString &Out, const char *Name, const AnsiString &Value) {
    Out += "  ";
    Out += Name;
    Out += "=\"";
    document::xml::AppendEscapedUtf8(Out, Value, document::xml::TXmlValue::Attribute);
    Out += "\"\r\n";
}

void AddAttr(AnsiString &Out, const char *Name, int Value) { AddAttr(Out, Name, std::to_string(Value)); }
void AddBoolAttr(AnsiString &Out, const char *Name, bool Value) { AddAttr(Out, Name, Value ? "true" : "false"); }
void AddColorAttr(AnsiString &Out, const char *Name, TColor Value) { AddAttr(Out, Name, ColorToHex(Value)); }

bool IsBareFileName(const AnsiString &Name) {
    // A drive-style prefix ("C:") names another place as well.
    return sys::IsBareName(Name) && Name.find(':') == AnsiString::npos;
}

namespace {

// The page-database fingerprint a project file records; empty when it records none (files of
// earlier versions) or cannot be read.
AnsiString RecordedDigest(const AnsiString &ProjectPath) {
    try {
        TXMLDocument xml;
        xml.LoadFromFile(ProjectPath);
        for (const TXMLNode &n : xml.ChildNodes())
            if (n.NodeType() == ntElement && n.NodeName() == "quillvanesearch")
                return TProjectReader(n).Text("pagedatadigest");
    } catch (const Exception &) {
    }
    return {};
}

// Complete temporaries that a killed save left beside Target (".name.saving-xxxxxx").
std::vector<AnsiString> LeftBySave(const AnsiString &Target) {
    std::vector<AnsiString> out;
    const AnsiString folder = ExtractFilePath(Target);
    const AnsiString prefix = "." + ExtractFileName(Target) + ".saving-";
    DIR *dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return out;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() == prefix.size() + 6 && name.substr(0, prefix.size()) == prefix)
            out.push_back(folder + AnsiString(name));
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

} // namespace document

// A save renames the page database into place before the project file, so a save killed between
// its renames leaves a project file whose recorded fingerprint is not the page database's. The
// owner is told, and where the killed save left the matching half complete, offered the pair that
// belongs together.
void FflashMovie::CheckSavedPair(const AnsiString &Path) {
    using namespace document;
    const AnsiString recorded = RecordedDigest(Path);
    const AnsiString pagesPath = FProjectFolder + FProjectName + ".txt";
    if (recorded.empty() || !FileExists(pagesPath))
        return;
    std::optional<AnsiString> actual;
    {
        TBusyCursor busy;
        actual = FileDigest(pagesPath);
    }
    if (!actual || *actual == recorded)
        return;
    // The newer project file of the killed save, or the page database that the project file names.
    AnsiString from, to;
    for (const AnsiString &t : LeftBySave(Path))
        if (RecordedDigest(t) == *actual) {
            from = t;
            to = Path;
        }
    if (from.empty())
        for (const AnsiString &t : LeftBySave(pagesPath))
            if (FileDigest(t) == recorded) {
                from = t;
                to = pagesPath;
            }
    const AnsiString what = "The project file \"" + ExtractFileName(Path) + "\" and the page database \"" +
                            ExtractFileName(pagesPath) +
                            "\" were not saved together: a save was interrupted, or one "
                            "of them was replaced.";
    if (from.empty()) {
        MessageDlg(what + "\r\nThe pages shown may not belong to these settings; save the project to make the "
                          "two agree again.",
                   mtWarning, {mbOK});
        return;
    }
    if (MessageDlg(what + "\r\nThe interrupted save left a complete " +
                       (to == Path ? AnsiString("project file") : AnsiString("page database")) +
                       " that belongs with the other file. Open the two files that belong together?\r\n"
                       "(No opens the files as they are.)",
                   mtConfirmation, {mbYes, mbNo}) == mrYes &&
        ::rename(from.c_str(), to.c_str()) != 0)
        MessageDlg("Error 29: Could not replace the file \"" + to + "\".", mtError, {mbOK});
}

AnsiString FflashMovie::BuildXml() {
    using namespace document;
    AnsiString out = "<?xml version=\"1.0\"?>\r\n\r\n<quillvanesearch\r\n";
    AddAttr(out, "version", "4.0");
    if (!FPageDataDigest.empty())
        AddAttr(out, "pagedatadigest", FPageDataDigest);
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

    {
        // The page database is most of a project: a large site's takes seconds.
        TBusyCursor busy;
        FPageDatabase->LoadFromFile(FProjectFolder + FProjectName + ".txt");
    }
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
    const AnsiString folder = slash == AnsiString::npos ? AnsiString() : Path.substr(0, slash + 1);
    SetProjectFolder(folder);
    try {
        // Its page database would be looked for in another folder, and its saves would go there.
        if (const AnsiString refusal = folder.empty() ? AnsiString() : FolderRefusal(folder); !refusal.empty())
            throw Exception(refusal + " Move the project to another folder.");
        CheckSavedPair(Path);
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
