#include "controls/shell/shell_text.h"
#include "controls/shell/shell_id_list.h"

#include "platform/core/files.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace sxshell {
namespace {
// The message formatter took at most this many inserts.
constexpr size_t MaxSubstitutions = 50;
constexpr int NumberedNames = 50;
} // namespace
} // namespace sxshell

AnsiString FormatStrPos(const AnsiString &Format, const std::vector<AnsiString> &Strings) {
    if (Strings.size() > sxshell::MaxSubstitutions)
        throw EShellError("FormatStrPos: Too many substitution strings");
    AnsiString out;
    for (size_t i = 0; i < Format.size(); ++i) {
        if (Format[i] != '%' || i + 1 >= Format.size()) {
            out += Format[i];
            continue;
        }
        const char next = Format[i + 1];
        if (next == '%') {
            out += '%';
            ++i;
            continue;
        }
        if (next < '1' || next > '9') {
            out += Format[i];
            continue;
        }
        size_t n = size_t(next - '0');
        ++i;
        if (i + 1 < Format.size() && Format[i + 1] >= '0' && Format[i + 1] <= '9')
            n = n * 10 + size_t(Format[++i] - '0');
        if (n > Strings.size())
            return AnsiString(); // the formatter fails on a missing insert
        out += Strings[n - 1];
    }
    return out;
}

AnsiString TrimRightDbcs(const AnsiString &S) {
    size_t end = S.size();
    while (end > 0 && static_cast<unsigned char>(S[end - 1]) <= 32)
        --end;
    return S.substr(0, end);
}

AnsiString IncludeTrailingChar(const AnsiString &S, char C) {
    if (S.empty() || S.back() == C)
        return S;
    return S + C;
}

TNewFolderResult CreateNewFolder(const AnsiString &Parent, const std::function<void(const AnsiString &)> &Warn) {
    const AnsiString parent = IncludeTrailingChar(Parent.empty() ? GetCurrentDir() : Parent, '/');
    auto warn = [&](int Error, const AnsiString &Name) {
        if (Warn)
            Warn(FormatStrPos("Unable to create the folder '%2'\n\n%1", {std::strerror(Error), Name}));
    };
    const struct {
        const char *First;
        const char *Numbered; // printf pattern of the names from 2 on
    } series[] = {{"New Folder", "New Folder (%d)"}, {"fldr", "fldr%d"}};
    for (const auto &s : series) {
        for (int n = 1; n <= sxshell::NumberedNames; ++n) {
            char name[64];
            if (n == 1)
                std::snprintf(name, sizeof name, "%s", s.First);
            else
                std::snprintf(name, sizeof name, s.Numbered, n);
            if (::mkdir((parent + name).c_str(), 0777) == 0)
                return {true, name};
            if (errno == EEXIST)
                continue;
            warn(errno, name);
            break;
        }
    }
    warn(EEXIST, "New Folder");
    return {};
}
