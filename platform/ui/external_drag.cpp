#include "platform/ui/external_drag.h"

#include "platform/core/sysutils.h"

#include <cctype>
#include <unistd.h>

namespace {

TForeignDropTarget *TheTarget = nullptr;

bool Unreserved(unsigned char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '-' || C == '.' ||
           C == '_' || C == '~' || C == '/';
}

bool IsLocalHost(std::string_view Host) {
    if (Host.empty() || Host == "localhost")
        return true;
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 && Host == name;
}

// The path of one address, or nullopt.
std::optional<AnsiString> PathOf(std::string_view Uri) {
    constexpr std::string_view scheme = "file:";
    if (Uri.size() < scheme.size())
        return std::nullopt;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(Uri[i])) != scheme[i])
            return std::nullopt;
    std::string_view rest = Uri.substr(scheme.size());
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos || !IsLocalHost(rest.substr(0, slash)))
            return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (!rest.starts_with('/'))
        return std::nullopt;
    AnsiString path;
    for (size_t i = 0; i < rest.size(); ++i) {
        const char c = rest[i];
        // A query or fragment has no place in a file's address.
        if (c == '?' || c == '#' || static_cast<unsigned char>(c) <= ' ')
            return std::nullopt;
        if (c != '%') {
            path += c;
            continue;
        }
        const int hi = i + 2 < rest.size() ? HexDigitValue(rest[i + 1]) : -1;
        const int lo = hi >= 0 ? HexDigitValue(rest[i + 2]) : -1;
        if (lo < 0 || (hi == 0 && lo == 0))
            return std::nullopt;
        path += char(hi * 16 + lo);
        i += 2;
    }
    // Every step is a real name.
    for (size_t start = 1; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == AnsiString::npos)
            end = path.size();
        const std::string_view step(path.data() + start, end - start);
        if (step == "." || step == "..")
            return std::nullopt;
        start = end + 1;
    }
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

AnsiString EncodeUriList(const std::vector<AnsiString> &Paths) {
    static const char hex[] = "0123456789ABCDEF";
    AnsiString out;
    for (const AnsiString &path : Paths) {
        out += "file://";
        for (unsigned char c : path)
            if (Unreserved(c)) {
                out += char(c);
            } else {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        out += "\r\n";
    }
    return out;
}

std::optional<std::vector<AnsiString>> DecodeUriList(std::string_view Text) {
    if (Text.size() > MaxUriListBytes)
        return std::nullopt;
    // Some programs end the list with a NUL.
    while (!Text.empty() && Text.back() == '\0')
        Text.remove_suffix(1);
    std::vector<AnsiString> paths;
    while (!Text.empty()) {
        size_t end = Text.find('\n');
        std::string_view line = Text.substr(0, end);
        Text = end == std::string_view::npos ? std::string_view() : Text.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        std::optional<AnsiString> path = PathOf(line);
        if (!path)
            return std::nullopt;
        paths.push_back(std::move(*path));
    }
    if (paths.empty())
        return std::nullopt;
    return paths;
}

TForeignDropTarget *ForeignDropTarget() { return TheTarget; }

void SetForeignDropTarget(TForeignDropTarget *Target) { TheTarget = Target; }

void DeliverForeignDrop(TForeignDropTarget *Target, TPoint Screen, TDropAction Action, std::string_view UriList,
                        std::function<void(TDropAction)> Done) {
    std::optional<std::vector<AnsiString>> paths = DecodeUriList(UriList);
    if (!Target || !paths || Action == TDropAction::None) {
        if (Target)
            Target->DragLeave();
        Done(TDropAction::None);
        return;
    }
    Target->Drop(Screen, Action, *paths, std::move(Done));
}
