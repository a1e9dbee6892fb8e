#include "platform/system/desktop_applications.h"

#include "platform/system/shell.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace sys {
namespace {

// A colon-separated list of absolute folders from the environment, or the default list.
std::vector<AnsiString> FolderList(const char *Variable, const char *Default) {
    const char *v = std::getenv(Variable);
    const AnsiString text = v && *v ? AnsiString(v) : AnsiString(Default);
    std::vector<AnsiString> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(':', start);
        if (end == AnsiString::npos)
            end = text.size();
        AnsiString item = text.substr(start, end - start);
        while (item.size() > 1 && item.back() == '/')
            item.pop_back();
        if (!item.empty() && item[0] == '/') // relative entries are ignored, as the conventions say
            out.push_back(item);
        start = end + 1;
    }
    return out;
}

std::vector<AnsiString> ApplicationFolders() {
    std::vector<AnsiString> out{GetDataFolder() + "/applications"};
    for (const AnsiString &d : FolderList("XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
        out.push_back(d + "/applications");
    return out;
}

AnsiString Trim(AnsiString s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return s.substr(i);
}

// The value of Key in Group of a desktop-style key file; empty when absent.
AnsiString ReadKey(const AnsiString &File, const AnsiString &Group, const AnsiString &Key) {
    std::ifstream in(File);
    bool inGroup = false;
    for (std::string raw; std::getline(in, raw);) {
        const AnsiString line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            inGroup = line == "[" + Group + "]";
            continue;
        }
        const size_t eq = line.find('=');
        if (inGroup && eq != AnsiString::npos && Trim(line.substr(0, eq)) == Key)
            return Trim(line.substr(eq + 1));
    }
    return AnsiString();
}

std::vector<AnsiString> SplitList(const AnsiString &Value) {
    std::vector<AnsiString> out;
    size_t start = 0;
    while (start < Value.size()) {
        size_t end = Value.find(';', start);
        if (end == AnsiString::npos)
            end = Value.size();
        if (end > start)
            out.push_back(Value.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The desktop entry file of an Id: "a-b.desktop" may also live at "a/b.desktop". Ids come from
// files anyone may write, so one that could leave the folder is never looked up.
AnsiString EntryFile(const AnsiString &Id) {
    if (Id.empty() || Id.find('/') != AnsiString::npos || Id.find("..") != AnsiString::npos ||
        Id.size() <= 8 || Id.compare(Id.size() - 8, 8, ".desktop") != 0)
        return AnsiString();
    for (const AnsiString &folder : ApplicationFolders()) {
        AnsiString path = folder + "/" + Id;
        if (std::ifstream(path).good())
            return path;
        if (const size_t dash = Id.find('-'); dash != AnsiString::npos) {
            AnsiString nested = Id;
            nested[dash] = '/';
            path = folder + "/" + nested;
            if (std::ifstream(path).good())
                return path;
        }
    }
    return AnsiString();
}

// The first installed, not hidden application among the Ids.
bool FirstInstalled(const std::vector<AnsiString> &Ids, TDesktopApplication &Found) {
    for (const AnsiString &id : Ids) {
        const AnsiString file = EntryFile(id);
        if (file.empty() || ReadKey(file, "Desktop Entry", "Hidden") == "true")
            continue;
        Found.Id = id;
        Found.Name = ReadKey(file, "Desktop Entry", "Name");
        if (Found.Name.empty())
            Found.Name = id;
        for (const AnsiString &c : SplitList(ReadKey(file, "Desktop Entry", "Categories")))
            Found.WebBrowser = Found.WebBrowser || c == "WebBrowser";
        return true;
    }
    return false;
}

bool HasSchemePrefix(const AnsiString &Target, const char *Scheme) {
    const AnsiString s(Scheme);
    if (Target.size() < s.size())
        return false;
    for (size_t i = 0; i < s.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(Target[i])) != s[i])
            return false;
    return true;
}

} // namespace
} // namespace sys

AnsiString DesktopMimeTypeOf(const AnsiString &Target) {
    for (const char *scheme : {"http", "https", "ftp"})
        if (sys::HasSchemePrefix(Target, (AnsiString(scheme) + "://").c_str()))
            return AnsiString("x-scheme-handler/") + scheme;
    if (sys::HasSchemePrefix(Target, "mailto:"))
        return "x-scheme-handler/mailto";
    const size_t dot = Target.rfind('.');
    if (dot == AnsiString::npos || Target.find('/', dot) != AnsiString::npos)
        return AnsiString();
    AnsiString ext = Target.substr(dot + 1);
    for (char &c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == "html" || ext == "htm" ? AnsiString("text/html") : AnsiString();
}

TDesktopApplication DefaultDesktopApplication(const AnsiString &MimeType) {
    using namespace sys;
    TDesktopApplication found;
    if (MimeType.empty())
        return found;
    std::vector<AnsiString> lists{GetConfigFolder() + "/mimeapps.list"}, defaults, caches;
    for (const AnsiString &d : FolderList("XDG_CONFIG_DIRS", "/etc/xdg"))
        lists.push_back(d + "/mimeapps.list");
    for (const AnsiString &d : ApplicationFolders()) {
        lists.push_back(d + "/mimeapps.list");
        defaults.push_back(d + "/defaults.list");
        caches.push_back(d + "/mimeinfo.cache");
    }
    auto firstOf = [&](const std::vector<AnsiString> &Files, const char *Group) {
        for (const AnsiString &file : Files)
            if (FirstInstalled(SplitList(ReadKey(file, Group, MimeType)), found))
                return true;
        return false;
    };
    // The defaults the user and the system chose, the older defaults lists, then what installed
    // programs added or declared.
    if (firstOf(lists, "Default Applications") || firstOf(defaults, "Default Applications") ||
        firstOf(lists, "Added Associations") || firstOf(caches, "MIME Cache"))
        return found;
    return TDesktopApplication{};
}
