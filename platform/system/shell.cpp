#include "platform/system/shell.h"

#include "platform/core/scope_guard.h"
#include "platform/system/text_checks.h"
#include "platform/system/thread_dispatcher.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace sys {
namespace {

// How long ShellOpen waits for the opener's exit status. Openers hand the target to a program
// and end quickly; one that keeps running (a handler in the foreground) is not waited for.
constexpr auto kOpenerVerdictWait = std::chrono::seconds(5);
// An opener that has not decided by then (one trying program after program, or a browser that
// keeps it until it closes) has the pointer show that the program waits.
constexpr auto kOpenerBusyAfter = std::chrono::milliseconds(100);

AnsiString EnvFolder(const char *name) {
    const char *v = std::getenv(name);
    // The XDG conventions ignore relative paths.
    return v && *v == '/' ? AnsiString(v) : AnsiString();
}

bool IsFolder(const AnsiString &path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

AnsiString StripTrailingSlashes(AnsiString path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" or ="/absolute/path"; backslashes escape the next character.
AnsiString UserDirFromFile(const AnsiString &file, const AnsiString &key, const AnsiString &home) {
    std::ifstream in(file);
    std::string line;
    AnsiString found;
    while (std::getline(in, line)) {
        std::size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] == '#' || line.compare(i, key.size(), key) != 0)
            continue;
        i += key.size();
        if (i >= line.size() || line[i] != '=' || i + 1 >= line.size() || line[i + 1] != '"')
            continue;
        AnsiString value;
        bool closed = false;
        for (std::size_t j = i + 2; j < line.size(); ++j) {
            if (line[j] == '\\' && j + 1 < line.size()) {
                value += line[++j];
            } else if (line[j] == '"') {
                closed = true;
                break;
            } else {
                value += line[j];
            }
        }
        if (!closed)
            continue;
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/'))
            found = home + value.substr(5);
        else if (!value.empty() && value[0] == '/')
            found = value;
    }
    return found.empty() ? found : StripTrailingSlashes(found);
}

bool HasScheme(const AnsiString &target, const char *scheme) {
    const std::size_t n = std::char_traits<char>::length(scheme);
    if (target.size() <= n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = target[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        if (c != scheme[i])
            return false;
    }
    return true;
}

AnsiString AbsolutePath(const AnsiString &path) {
    if (!path.empty() && path[0] == '/')
        return path;
    std::vector<char> buf(4096);
    while (!::getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE)
            return AnsiString();
        buf.resize(buf.size() * 2);
    }
    AnsiString cwd = buf.data();
    return cwd + (cwd.back() == '/' ? "" : "/") + path;
}

// Starts the opener on an argument already checked (an address or an absolute path).
TShellOpenResult RunOpener(const AnsiString &argument);

} // namespace
} // namespace sys

using namespace sys;

AnsiString GetHomeFolder() {
    if (const char *home = std::getenv("HOME"); home && *home)
        return StripTrailingSlashes(home);
    struct passwd pw {};
    struct passwd *found = nullptr;
    std::vector<char> buf(16384);
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        return StripTrailingSlashes(found->pw_dir);
    return "/";
}

AnsiString GetConfigFolder() {
    const AnsiString env = EnvFolder("XDG_CONFIG_HOME");
    return env.empty() ? GetHomeFolder() + "/.config" : StripTrailingSlashes(env);
}

AnsiString GetCacheFolder() {
    const AnsiString env = EnvFolder("XDG_CACHE_HOME");
    return env.empty() ? GetHomeFolder() + "/.cache" : StripTrailingSlashes(env);
}

AnsiString GetDataFolder() {
    const AnsiString env = EnvFolder("XDG_DATA_HOME");
    return env.empty() ? GetHomeFolder() + "/.local/share" : StripTrailingSlashes(env);
}

namespace sys {
namespace {
// A user directory of user-dirs.dirs, else the usual folder in the home folder, else home.
AnsiString UserDir(const char *Key, const char *Usual) {
    AnsiString home = GetHomeFolder();
    AnsiString configured = UserDirFromFile(GetConfigFolder() + "/user-dirs.dirs", Key, home);
    if (IsFolder(configured))
        return configured;
    if (IsFolder(home + "/" + Usual))
        return home + "/" + Usual;
    return home;
}
} // namespace
} // namespace sys

AnsiString GetDocumentsFolder() { return UserDir("XDG_DOCUMENTS_DIR", "Documents"); }

AnsiString GetDesktopFolder() { return UserDir("XDG_DESKTOP_DIR", "Desktop"); }

AnsiString GetRuntimeFolder() {
    const AnsiString env = EnvFolder("XDG_RUNTIME_DIR");
    if (IsFolder(env))
        return StripTrailingSlashes(env);
    AnsiString tmp = EnvFolder("TMPDIR");
    if (!IsFolder(tmp))
        tmp = "/tmp";
    AnsiString folder = StripTrailingSlashes(tmp) + "/quillvane-runtime-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return AnsiString();
    // Someone else may have made it first: use it only when it is ours, private and not a link.
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return AnsiString();
    if ((st.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return AnsiString();
    return folder;
}

TShellOpenResult ShellOpen(const AnsiString &Target) {
    if (Target.empty() || HasControlCharacters(Target))
        return sorRefused;
    AnsiString argument;
    if (HasScheme(Target, "http://") || HasScheme(Target, "https://") || HasScheme(Target, "ftp://") ||
        HasScheme(Target, "mailto:")) {
        argument = Target;
    } else {
        const std::size_t colon = Target.find(':');
        const std::size_t slash = Target.find('/');
        // Any other scheme ("file:", "javascript:", "smb://" ...) is refused; "dir/a:b" is a path.
        if (colon != AnsiString::npos && (slash == AnsiString::npos || colon < slash))
            return sorRefused;
        struct stat st {};
        if (::stat(Target.c_str(), &st) != 0)
            return sorNotFound;
        if (!S_ISREG(st.st_mode))
            return sorRefused;
        // Absolute, so that it can never be taken for an option of the opener.
        argument = AbsolutePath(Target);
        if (argument.empty())
            return sorFailed;
    }
    return sys::RunOpener(argument);
}

TShellOpenResult ShellOpenFolder(const AnsiString &Folder) {
    if (Folder.empty() || HasControlCharacters(Folder))
        return sorRefused;
    struct stat st {};
    if (::stat(Folder.c_str(), &st) != 0)
        return sorNotFound;
    if (!S_ISDIR(st.st_mode))
        return sorRefused;
    const AnsiString argument = AbsolutePath(Folder);
    return argument.empty() ? sorFailed : sys::RunOpener(argument);
}

namespace sys {
namespace {
TShellOpenResult RunOpener(const AnsiString &argument) {
    const char *custom = std::getenv("FARROWDEX_OPENER");
    const AnsiString opener = custom && *custom ? custom : "xdg-open";
    std::vector<char *> argv = {const_cast<char *>(opener.c_str()), const_cast<char *>(argument.c_str()), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int err = ::posix_spawnp(&pid, opener.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0)
        return sorNoOpener;

    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + kOpenerVerdictWait;
    bool busy = false;
    TScopeExit busyEnd([&busy] {
        if (busy)
            TThreadDispatcher::ShowBusy(false);
    });
    while (true) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return sorOpened;
            // 127 is the child's "exec failed" on systems that report it that way.
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
                return sorNoOpener;
            return sorFailed;
        }
        if (r < 0 && errno != EINTR)
            return sorOpened; // children are reaped elsewhere; the start itself succeeded
        if (std::chrono::steady_clock::now() >= deadline) {
            std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
            return sorOpened;
        }
        // An opener takes a while to find a program (seconds, when it tries one after another): on
        // the UI thread the windows are kept painted meanwhile, nothing else runs until the verdict.
        if (!busy && std::chrono::steady_clock::now() - start >= kOpenerBusyAfter) {
            busy = true;
            TThreadDispatcher::ShowBusy(true);
        }
        TThreadDispatcher::RepaintWhileWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
} // namespace
} // namespace sys

AnsiString ShellOpenResultText(TShellOpenResult Result) {
    switch (Result) {
    case sorOpened:
        return "Opened.";
    case sorRefused:
        return "Only web, FTP and mail addresses and existing files can be opened.";
    case sorNotFound:
        return "The file does not exist.";
    case sorNoOpener:
        return "No program to open it with could be started (xdg-open is missing).";
    case sorFailed:
        return "The program that opens it reported a failure.";
    }
    return AnsiString();
}
