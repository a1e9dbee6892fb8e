#include "controls/shell/open_save_rules.h"

#include "controls/shell/shell_text.h"
#include "platform/core/files.h"
#include "platform/core/sysutils.h"

#include <climits>
#include <fstream>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace sxshell {
namespace {
constexpr size_t MaxNameBytes = 255;      // one part of a path (NAME_MAX)
constexpr size_t MaxPathBytes = PATH_MAX; // a whole path

// The name and folder parts of a path.
AnsiString NamePart(const AnsiString &Path) {
    const size_t slash = Path.rfind('/');
    return slash == AnsiString::npos ? Path : Path.substr(slash + 1);
}
AnsiString FolderPart(const AnsiString &Path) {
    const size_t slash = Path.rfind('/');
    if (slash == AnsiString::npos)
        return AnsiString();
    return slash == 0 ? AnsiString("/") : Path.substr(0, slash);
}
// The extension of a name, dot included ("" when none; a leading dot alone is no extension).
AnsiString ExtensionOf(const AnsiString &Path) {
    const AnsiString name = NamePart(Path);
    const size_t dot = name.rfind('.');
    if (dot == AnsiString::npos || dot == 0)
        return AnsiString();
    return name.substr(dot);
}

std::set<AnsiString> LoadMimeExtensions() {
    std::set<AnsiString> known;
    // The shared MIME database: "weight:type:*.ext" lines; the older table: "type ext ext...".
    for (const char *file : {"/usr/share/mime/globs2", "/usr/share/mime/globs"}) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            const size_t star = line.rfind(":*.");
            if (star != std::string::npos && line.find_first_of("*?[", star + 3) == std::string::npos)
                known.insert(LowerCase("." + line.substr(star + 3)));
        }
    }
    std::ifstream types("/etc/mime.types");
    std::string line;
    while (std::getline(types, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        size_t at = line.find_first_of(" \t");
        while (at != std::string::npos) {
            const size_t start = line.find_first_not_of(" \t", at);
            if (start == std::string::npos)
                break;
            at = line.find_first_of(" \t", start);
            known.insert(LowerCase("." + line.substr(start, at == std::string::npos ? at : at - start)));
        }
    }
    return known;
}
} // namespace
} // namespace sxshell

using namespace sxshell;

std::vector<AnsiString> SplitQuotedNames(const AnsiString &Text) {
    std::vector<AnsiString> names;
    enum { Between, Quoted, Bare } state = Between;
    AnsiString current;
    auto finish = [&] {
        current = TrimRightDbcs(current);
        if (!current.empty())
            names.push_back(current);
        current.clear();
    };
    for (char c : Text) {
        switch (state) {
        case Between:
            if (c == ' ' || c == '\t')
                break;
            if (c == '"') {
                state = Quoted;
            } else {
                state = Bare;
                current += c;
            }
            break;
        case Quoted:
            if (c == '"') {
                finish();
                state = Between;
            } else {
                current += c;
            }
            break;
        case Bare:
            if (c == '"') {
                finish();
                state = Quoted;
            } else {
                current += c;
            }
            break;
        }
    }
    finish();
    return names;
}

AnsiString ResolveTypedName(const AnsiString &Folder, const AnsiString &Name) {
    if (Name.empty())
        return AnsiString();
    if (Name[0] == '/')
        return Name;
    AnsiString result = Folder.empty() ? AnsiString("/") : Folder;
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    size_t start = 0;
    while (start <= Name.size()) {
        size_t end = Name.find('/', start);
        if (end == AnsiString::npos)
            end = Name.size();
        const AnsiString part = Name.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            break;
        if (part.find_first_not_of('.') == AnsiString::npos) {
            // "." stays, ".." climbs one folder, "..." two, never above the root.
            for (size_t up = 1; up < part.size() && result != "/"; ++up)
                result = FolderPart(result);
            continue;
        }
        result = result == "/" ? "/" + part : result + "/" + part;
    }
    return result;
}

std::vector<TFilterItem> ParseFilter(const AnsiString &Filter) {
    std::vector<TFilterItem> items;
    std::vector<AnsiString> parts;
    size_t start = 0;
    while (start < Filter.size()) {
        size_t bar = Filter.find('|', start);
        if (bar == AnsiString::npos)
            bar = Filter.size();
        parts.push_back(Filter.substr(start, bar - start));
        start = bar + 1;
    }
    for (size_t i = 0; i < parts.size(); i += 2)
        items.push_back({parts[i], i + 1 < parts.size() ? parts[i + 1] : AnsiString()});
    return items;
}

bool IsRegisteredExtension(const AnsiString &Extension) {
    static std::once_flag once;
    static std::set<AnsiString> known;
    std::call_once(once, [] { known = LoadMimeExtensions(); });
    return known.count(LowerCase(Extension)) > 0;
}

void ApplyDefaultExtension(AnsiString &Path, const AnsiString &DefaultExt, const AnsiString &SelectedMask,
                           TSxOpenSaveOptions &Options, const std::function<bool(const AnsiString &)> &Registered) {
    if (DefaultExt.empty())
        return;
    const AnsiString own = ExtensionOf(Path);
    if (!own.empty() && Registered && Registered(own)) {
        Options.Include(osoExtensionDifferent);
        return;
    }
    // The last mask of the type ("*.htm;*.html" -> ".html"); a wildcard extension ("*.*") names none.
    AnsiString mask = ExtensionOf(SelectedMask);
    if (mask.find_first_of("*?[;") != AnsiString::npos)
        mask.clear();
    auto withDot = [&] {
        if (Path.empty() || Path.back() != '.')
            Path += '.';
    };
    if (!mask.empty()) {
        if (SameText(mask, own))
            return;
        withDot();
        Path += mask.substr(1);
        if (SameText(mask, "." + DefaultExt))
            Options.Exclude(osoExtensionDifferent);
        else
            Options.Include(osoExtensionDifferent);
        return;
    }
    withDot();
    Path += DefaultExt;
    Options.Exclude(osoExtensionDifferent);
}

bool IsValidFileName(const AnsiString &Text) {
    if (Text.empty() || Text.size() >= MaxPathBytes || Text.find('\0') != AnsiString::npos)
        return false;
    size_t start = 0;
    while (start <= Text.size()) {
        size_t end = Text.find('/', start);
        if (end == AnsiString::npos)
            end = Text.size();
        if (end - start > MaxNameBytes)
            return false;
        start = end + 1;
    }
    return true;
}

bool CheckChosenFile(const AnsiString &Path, TSxOpenSaveOptions Options, const TShellAsk &Ask) {
    struct stat st {};
    if (::stat(Path.c_str(), &st) == 0) {
        if (Options.Contains(osoNoReadOnlyReturn) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            Ask(Path + "\nThis file exists with Read Only attributes.\nPlease use a different file name.", smkWarning);
            return false;
        }
        if (Options.Contains(osoOverwritePrompt))
            return Ask(Path + " already exists.\nDo you want to replace it?", smkQuestion);
        return true;
    }
    if (Options.Contains(osoPathMustExist) && !DirectoryExists(FolderPart(Path))) {
        Ask(Path + "\nThe folder does not exist.\nPlease verify the correct path was given.", smkWarning);
        return false;
    }
    if (Options.Contains(osoFileMustExist)) {
        Ask(Path + "\nFile not found.\nPlease verify the correct file name was given.", smkWarning);
        return false;
    }
    if (Options.Contains(osoCreatePrompt))
        return Ask(NamePart(Path) + "\nThis file does not exist.\n\nCreate the file?", smkQuestion);
    return true;
}
