// Special folders after the XDG conventions, and opening targets with the desktop: only the
// allowed kinds reach the opener, as one argument, never through a shell.
#include "platform/system/shell.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char *name :
             {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR", "FARROWDEX_OPENER"}) {
            const char *v = std::getenv(name);
            Saved[name] = v ? std::optional<std::string>(v) : std::nullopt;
        }
        Dir = Scratch.Path();
        Home = Dir / "home";
        fs::create_directories(Home);
        ::setenv("HOME", Home.c_str(), 1);
        ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("XDG_CACHE_HOME");
    }
    void TearDown() override {
        for (const auto &[name, value] : Saved)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }

    // A stand-in opener that records its arguments, one per line, and exits with exitCode.
    fs::path FakeOpener(int exitCode) {
        const fs::path script = Dir / "opener.sh";
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << Record().string()
                              << "'\nexit " << exitCode << "\n";
        fs::permissions(script, fs::perms::owner_all);
        ::setenv("FARROWDEX_OPENER", script.c_str(), 1);
        return script;
    }
    fs::path Record() const { return Dir / "args.txt"; }
    std::vector<std::string> RecordedArgs() {
        std::vector<std::string> args;
        std::ifstream in(Record());
        for (std::string line; std::getline(in, line);)
            args.push_back(line);
        fs::remove(Record());
        return args;
    }

    std::map<std::string, std::optional<std::string>> Saved;
    testsupport::TScratchFolder Scratch{"shelltest"};
    fs::path Dir, Home;
};

TEST_F(ShellTest, ConfigAndCacheFolders) {
    EXPECT_EQ(GetHomeFolder(), Home.string());
    EXPECT_EQ(GetConfigFolder(), (Home / ".config").string());
    EXPECT_EQ(GetCacheFolder(), (Home / ".cache").string());
    ::setenv("XDG_CONFIG_HOME", (Dir / "cfg/").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (Dir / "cache").c_str(), 1);
    EXPECT_EQ(GetConfigFolder(), (Dir / "cfg").string());
    EXPECT_EQ(GetCacheFolder(), (Dir / "cache").string());
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1); // ignored, as the convention says
    EXPECT_EQ(GetConfigFolder(), (Home / ".config").string());
}

TEST_F(ShellTest, DocumentsFolder) {
    const fs::path userDirs = Home / ".config" / "user-dirs.dirs";
    fs::create_directories(userDirs.parent_path());
    struct Case {
        const char *name;
        std::string fileText; // empty: no user-dirs.dirs
        std::vector<fs::path> folders;
        fs::path expected;
    } cases[] = {
        {"configured below home",
         "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n",
         {Home / "Docs", Home / "Documents"},
         Home / "Docs"},
        {"configured absolute",
         "XDG_DOCUMENTS_DIR=\"" + (Dir / "abs docs").string() + "/\"\n",
         {Dir / "abs docs"},
         Dir / "abs docs"},
        {"escaped quote",
         "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n",
         {Home / "My \"Docs\""},
         Home / "My \"Docs\""},
        {"configured but missing", "XDG_DOCUMENTS_DIR=\"$HOME/Nowhere\"\n", {Home / "Documents"}, Home / "Documents"},
        {"no file, Documents exists", "", {Home / "Documents"}, Home / "Documents"},
        {"nothing", "", {}, Home},
        {"$HOMEX is not $HOME", "XDG_DOCUMENTS_DIR=\"$HOMEX/Docs\"\n", {}, Home},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(userDirs);
        if (!c.fileText.empty())
            std::ofstream(userDirs) << c.fileText;
        for (const auto &f : c.folders)
            fs::create_directories(f);
        EXPECT_EQ(GetDocumentsFolder(), c.expected.string());
        for (const auto &f : c.folders)
            fs::remove_all(f);
    }
}

TEST_F(ShellTest, DesktopFolderReadsItsOwnKey) {
    const fs::path userDirs = Home / ".config" / "user-dirs.dirs";
    fs::create_directories(userDirs.parent_path());
    std::ofstream(userDirs) << "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    EXPECT_EQ(GetDesktopFolder(), Home.string()) << "configured but missing";
    fs::create_directories(Home / "Desktop");
    EXPECT_EQ(GetDesktopFolder(), (Home / "Desktop").string());
    fs::create_directories(Home / "Schreibtisch");
    EXPECT_EQ(GetDesktopFolder(), (Home / "Schreibtisch").string());
}

TEST_F(ShellTest, RuntimeFolder) {
    ::setenv("XDG_RUNTIME_DIR", Dir.c_str(), 1);
    EXPECT_EQ(GetRuntimeFolder(), Dir.string());

    ::unsetenv("XDG_RUNTIME_DIR");
    ::setenv("TMPDIR", Dir.c_str(), 1);
    const fs::path priv = Dir / ("quillvane-runtime-" + std::to_string(::getuid()));
    EXPECT_EQ(GetRuntimeFolder(), priv.string());
    struct stat st {};
    ASSERT_EQ(::stat(priv.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ::chmod(priv.c_str(), 0755); // loosened by someone: made private again
    EXPECT_EQ(GetRuntimeFolder(), priv.string());
    ASSERT_EQ(::stat(priv.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    fs::remove(priv);
    fs::create_directory_symlink(Home, priv); // a planted link is not used
    EXPECT_EQ(GetRuntimeFolder(), "");
}

TEST_F(ShellTest, OnlyAllowedTargetsReachTheOpener) {
    FakeOpener(0);
    const fs::path doc = Dir / "help file.chm";
    std::ofstream(doc) << "x";
    struct Case {
        std::string target;
        TShellOpenResult result;
        std::string passed; // what the opener receives; empty: not started
    } cases[] = {
        {"http://example.com/a b?x=1&y=$(touch pwned);`id`", sorOpened,
         "http://example.com/a b?x=1&y=$(touch pwned);`id`"},
        {"HTTPS://Example.com/", sorOpened, "HTTPS://Example.com/"},
        {"ftp://ftp.example.com/file.txt", sorOpened, "ftp://ftp.example.com/file.txt"},
        {"mailto:someone@example.com", sorOpened, "mailto:someone@example.com"},
        {doc.string(), sorOpened, doc.string()},
        {"javascript:alert(1)", sorRefused, ""},
        {"file:///etc/passwd", sorRefused, ""},
        {"smb://host/share", sorRefused, ""},
        {"http:/one-slash", sorRefused, ""},
        {"", sorRefused, ""},
        {"http://example.com/\nsecond", sorRefused, ""},
        {(Dir / "missing.chm").string(), sorNotFound, ""},
        {Dir.string(), sorRefused, ""}, // a folder is not a file
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(ShellOpen(c.target), c.result);
        const auto args = RecordedArgs();
        if (c.passed.empty())
            EXPECT_TRUE(args.empty());
        else
            EXPECT_EQ(args, std::vector<std::string>{c.passed});
    }
    EXPECT_FALSE(fs::exists(Dir / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
}

// A folder opens only through its own call, and only a folder does.
TEST_F(ShellTest, FoldersOpenOnlyAsFolders) {
    FakeOpener(0);
    const fs::path doc = Dir / "page.html";
    std::ofstream(doc) << "x";
    struct Case {
        std::string target;
        TShellOpenResult result;
        std::string passed;
    } cases[] = {
        {Dir.string(), sorOpened, Dir.string()},
        {doc.string(), sorRefused, ""},
        {(Dir / "missing").string(), sorNotFound, ""},
        {"https://example.com/", sorNotFound, ""},
        {"", sorRefused, ""},
        {Dir.string() + "\n", sorRefused, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(ShellOpenFolder(c.target), c.result);
        const auto args = RecordedArgs();
        if (c.passed.empty())
            EXPECT_TRUE(args.empty());
        else
            EXPECT_EQ(args, std::vector<std::string>{c.passed});
    }
}

TEST_F(ShellTest, RelativeFileIsPassedAbsolute) {
    FakeOpener(0);
    std::ofstream(Dir / "-rf") << "x"; // a name that would read as an option
    const fs::path old = fs::current_path();
    fs::current_path(Dir);
    const TShellOpenResult result = ShellOpen("-rf");
    fs::current_path(old);
    EXPECT_EQ(result, sorOpened);
    EXPECT_EQ(RecordedArgs(), std::vector<std::string>{(Dir / "-rf").string()});
}

TEST_F(ShellTest, OpenerFailuresAreReported) {
    FakeOpener(4);
    EXPECT_EQ(ShellOpen("https://example.com/"), sorFailed);
    ::setenv("FARROWDEX_OPENER", (Dir / "no-such-opener").c_str(), 1);
    EXPECT_EQ(ShellOpen("https://example.com/"), sorNoOpener);
    for (TShellOpenResult r : {sorOpened, sorRefused, sorNotFound, sorNoOpener, sorFailed})
        EXPECT_FALSE(ShellOpenResultText(r).empty());
}

} // namespace
