#include "platform/core/files.h"

#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Files : public testsupport::ScratchDir {
  protected:
    void Write(const AnsiString &name, const AnsiString &bytes) {
        TFileStream f(Dir + name, fmCreate);
        f.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    }
    AnsiString Read(const AnsiString &path) {
        TFileStream f(path, fmOpenRead);
        AnsiString out(static_cast<size_t>(f.Size()), '\0');
        f.ReadBuffer(out.data(), f.Size());
        return out;
    }
    std::set<AnsiString> Listing() {
        std::set<AnsiString> names;
        TSearchRec sr;
        for (int rc = FindFirst(Dir + "*", faAnyFile, sr); rc == 0; rc = FindNext(sr))
            if (sr.Name != "." && sr.Name != "..")
                names.insert(sr.Name);
        FindClose(sr);
        return names;
    }
    static unsigned ModeOf(const AnsiString &path) {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return st.st_mode & 0777;
    }
};

} // namespace

TEST_F(Files, ExistenceOfEachKindOfEntry) {
    Write("file", "12345");
    ASSERT_TRUE(CreateDir(Dir + "dir"));
    ASSERT_EQ(::symlink("file", (Dir + "link").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (Dir + "dangling").c_str()), 0);
    struct Case {
        const char *name;
        bool file, dir;
        int64_t size;
    } cases[] = {
        {"file", true, false, 5},       {"dir", false, true, -1},      {"link", true, false, 5},
        {"dangling", false, false, -1}, {"missing", false, false, -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FileExists(Dir + c.name), c.file) << c.name;
        EXPECT_EQ(DirectoryExists(Dir + c.name), c.dir) << c.name;
        EXPECT_EQ(FileSize(Dir + c.name), c.size) << c.name;
        EXPECT_EQ(FileAge(Dir + c.name) >= 0, c.file) << c.name;
    }
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(DirectoryExists(""));
    TDateTime age = 0;
    EXPECT_TRUE(FileAge(Dir + "file", age));
    EXPECT_NEAR(age, Now(), 1.0 / 24 / 60) << "modified within the last minute";
    EXPECT_FALSE(FileAge(Dir + "missing", age));
}

TEST_F(Files, CreatingRemovingRenaming) {
    EXPECT_TRUE(CreateDir(Dir + "one"));
    EXPECT_FALSE(CreateDir(Dir + "one")) << "exists already";
    EXPECT_FALSE(CreateDir(Dir + "a/b")) << "one level only";
    EXPECT_TRUE(ForceDirectories(Dir + "a/b/c/"));
    EXPECT_TRUE(DirectoryExists(Dir + "a/b/c"));
    EXPECT_TRUE(ForceDirectories(Dir + "a/b/c")) << "existing is success";
    EXPECT_THROW(ForceDirectories(""), EInOutError);
    EXPECT_TRUE(CreateDir(Dir + "private", 0700));
    EXPECT_EQ(ModeOf(Dir + "private"), 0700u);

    EXPECT_FALSE(RemoveDir(Dir + "a")) << "not empty";
    EXPECT_TRUE(RemoveDir(Dir + "a/b/c"));
    EXPECT_FALSE(DeleteFile(Dir + "a/b")) << "DeleteFile leaves folders alone";
    EXPECT_TRUE(DirectoryExists(Dir + "a/b"));

    Write("x", "old");
    Write("y", "other");
    EXPECT_FALSE(RenameFile(Dir + "x", Dir + "y")) << "an existing target is not replaced";
    EXPECT_EQ(Read(Dir + "y"), "other");
    EXPECT_TRUE(RenameFile(Dir + "x", Dir + "z"));
    EXPECT_FALSE(FileExists(Dir + "x"));
    EXPECT_TRUE(DeleteFile(Dir + "z"));
    EXPECT_FALSE(DeleteFile(Dir + "z"));
}

TEST(MaskMatching, WildCards) {
    struct Case {
        const char *name, *mask;
        bool match;
    } cases[] = {
        {"a.txt", "*.*", true},
        {"noext", "*.*", true},
        {"a.txt", "*.txt", true},
        {"a.TXT", "*.txt", false},
        {"a.txt", "?.txt", true},
        {"ab.txt", "?.txt", false},
        {"a.tar.gz", "*.gz", true},
        {"a.tar.gz", "a*z", true},
        {"readme", "readme.*", true},
        {"readme.md", "readme.*", true},
        {"xreadme", "readme.*", false},
        {"abc", "a*b*c*", true},
        {"", "*", true},
        {"a", "", false},
        {"aaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

TEST_F(Files, EnumerationFiltersByAttributes) {
    Write("a.txt", "a");
    Write("b.log", "bb");
    Write(".hidden", "");
    ASSERT_TRUE(CreateDir(Dir + "sub"));
    ASSERT_EQ(::symlink("a.txt", (Dir + "link").c_str()), 0);
    ASSERT_EQ(::mkfifo((Dir + "pipe").c_str(), 0600), 0);
    using S = std::set<AnsiString>;
    struct Case {
        const char *mask;
        int attr;
        S names;
    } cases[] = {
        {"*", 0, {"a.txt", "b.log", "link"}},
        {"*.txt", 0, {"a.txt"}},
        {"*", faDirectory, {".", "..", "sub", "a.txt", "b.log", "link"}},
        {"*", faHidden, {".hidden", "a.txt", "b.log", "link"}},
        {"*", faSysFile, {"pipe", "a.txt", "b.log", "link"}},
        {"*", faReadOnly | faArchive, {"a.txt", "b.log", "link"}}, // these never exclude
        {"*.*", faAnyFile, {".", "..", ".hidden", "a.txt", "b.log", "link", "pipe", "sub"}},
        {"nomatch*", faAnyFile, {}},
    };
    for (const auto &c : cases) {
        S names;
        TSearchRec sr;
        int rc = FindFirst(Dir + c.mask, c.attr, sr);
        for (; rc == 0; rc = FindNext(sr))
            names.insert(sr.Name);
        FindClose(sr);
        EXPECT_EQ(rc, ENOENT);
        EXPECT_EQ(names, c.names) << c.mask << " " << c.attr;
    }

    TSearchRec sr;
    std::map<AnsiString, std::pair<int, int64_t>> seen;
    for (int rc = FindFirst(Dir + "*", faAnyFile | faSymLink, sr); rc == 0; rc = FindNext(sr))
        seen[sr.Name] = {sr.Attr, sr.Size};
    FindClose(sr);
    EXPECT_EQ(seen["sub"].first, faDirectory);
    EXPECT_EQ(seen[".hidden"].first, faHidden);
    EXPECT_EQ(seen["b.log"], (std::pair<int, int64_t>{0, 2}));
    EXPECT_EQ(seen["link"].first, faSymLink) << "reported as a link only when asked";
    EXPECT_EQ(seen["pipe"].first, faSysFile);
    EXPECT_EQ(FindFirst(Dir + "missing/*", faAnyFile, sr), ENOENT);
    EXPECT_NE(FindNext(sr), 0) << "a failed search has nothing to continue";
}

TEST_F(Files, ReadOnlyAttribute) {
    Write("ro", "x");
    ::chmod((Dir + "ro").c_str(), 0444);
    TSearchRec sr;
    ASSERT_EQ(FindFirst(Dir + "ro", 0, sr), 0);
    EXPECT_EQ(sr.Attr, faReadOnly);
}

TEST_F(Files, CurrentFolderAndOwnPath) {
    const AnsiString before = GetCurrentDir();
    ASSERT_TRUE(SetCurrentDir(Dir));
    EXPECT_EQ(IncludeTrailingPathDelimiter(GetCurrentDir()), Dir.substr(0, 1) == "/" ? Dir : GetCurrentDir() + "/");
    EXPECT_FALSE(SetCurrentDir(Dir + "missing"));
    ASSERT_TRUE(SetCurrentDir(before));
    const AnsiString self = ParamStr(0);
    EXPECT_EQ(self.substr(0, 1), "/");
    EXPECT_TRUE(FileExists(self));
    EXPECT_NE(ExtractFileName(self).find("test"), AnsiString::npos);
    EXPECT_EQ(ParamStr(ParamCount() + 1), "");
}

TEST_F(Files, TemporaryFilesArePrivateAndUnique) {
    int fd = -1;
    const AnsiString first = CreateTempFile(Dir, "scan", &fd);
    const AnsiString second = CreateTempFile(Dir, "scan");
    EXPECT_NE(first, second);
    EXPECT_EQ(ExtractFilePath(first), Dir);
    EXPECT_EQ(ExtractFileName(first).rfind("scan", 0), 0u);
    EXPECT_EQ(ModeOf(first), 0600u);
    EXPECT_EQ(ModeOf(second), 0600u);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, "x", 1), 1) << "the handle is open for writing";
    ::close(fd);
    EXPECT_EQ(FileSize(first), 1);
    EXPECT_THROW(CreateTempFile(Dir + "missing"), EFCreateError);
    const AnsiString system = CreateTempFile();
    EXPECT_EQ(ExtractFilePath(system), GetTempDir());
    DeleteFile(system);
}

TEST_F(Files, WholeFileReadsRegularFilesWithinTheirLimits) {
    WriteFileAtomic(Dir + "page.html", "<p>hello</p>");
    WriteFileAtomic(Dir + "empty", "");
    ASSERT_EQ(::symlink("page.html", (Dir + "link").c_str()), 0);
    ::mkdir((Dir + "folder").c_str(), 0700);
    struct Case {
        const char *Name;
        std::int64_t MaxBytes;
        TLinks Links;
        TFileRead Result;
        int Error;
        const char *Bytes;
    } cases[] = {
        {"page.html", NoSizeLimit, TLinks::Follow, TFileRead::Read, 0, "<p>hello</p>"},
        {"page.html", 12, TLinks::Refuse, TFileRead::Read, 0, "<p>hello</p>"},
        {"page.html", 11, TLinks::Follow, TFileRead::Unusable, EFBIG, ""},
        {"empty", 0, TLinks::Follow, TFileRead::Read, 0, ""},
        {"link", NoSizeLimit, TLinks::Follow, TFileRead::Read, 0, "<p>hello</p>"},
        {"link", NoSizeLimit, TLinks::Refuse, TFileRead::Unusable, ELOOP, ""},
        {"folder", NoSizeLimit, TLinks::Follow, TFileRead::Unusable, EISDIR, ""},
        {"missing", NoSizeLimit, TLinks::Follow, TFileRead::Missing, ENOENT, ""},
    };
    for (const Case &c : cases) {
        std::string bytes = "left over";
        int error = 0;
        EXPECT_EQ(ReadWholeFile(Dir + c.Name, bytes, c.MaxBytes, c.Links, &error), c.Result) << c.Name;
        EXPECT_EQ(error, c.Error) << c.Name;
        EXPECT_EQ(bytes, c.Bytes) << c.Name;
    }
    // A file large enough for its text to be asked for in the system's large pages comes back byte
    // for byte.
    std::string large(std::size_t(9) << 20, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 131) >> 3);
    WriteFileAtomic(Dir + "large", large);
    std::string bytes;
    ASSERT_EQ(ReadWholeFile(Dir + "large", bytes), TFileRead::Read);
    EXPECT_TRUE(bytes == large);
}

// A file may hold more than its size said when it was opened (one still being written, or one of
// the system's that reports no size at all): it is read to its end, and the limit still holds.
TEST_F(Files, WholeFileReadsPastTheSizeItHadWhenOpened) {
    std::string bytes;
    ASSERT_EQ(ReadWholeFile("/proc/self/status", bytes), TFileRead::Read);
    EXPECT_EQ(bytes.rfind("Name:", 0), 0u) << bytes;
    EXPECT_NE(bytes.find("\nPid:"), std::string::npos) << bytes;
    int error = 0;
    EXPECT_EQ(ReadWholeFile("/proc/self/status", bytes, 10, TLinks::Follow, &error), TFileRead::Unusable);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(bytes, "");
}

TEST_F(Files, AtomicWriteReplacesWholeFiles) {
    const AnsiString target = Dir + "store.txt";
    WriteFileAtomic(target, "first");
    EXPECT_EQ(Read(target), "first");
    ::chmod(target.c_str(), 0640);
    WriteFileAtomic(target, "second");
    EXPECT_EQ(Read(target), "second");
    EXPECT_EQ(ModeOf(target), 0640u) << "the replaced file's mode is kept";
    WriteFileAtomic(target, "third", 0600);
    EXPECT_EQ(ModeOf(target), 0600u);
    WriteFileAtomic(target, "");
    EXPECT_EQ(FileSize(target), 0);

    // Through a symbolic link: the link stays, its target changes.
    ASSERT_EQ(::symlink("store.txt", (Dir + "alias").c_str()), 0);
    WriteFileAtomic(Dir + "alias", "via link");
    struct stat st {};
    ::lstat((Dir + "alias").c_str(), &st);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(Read(target), "via link");
    EXPECT_EQ(Listing(), (std::set<AnsiString>{"alias", "store.txt"})) << "no temporary file is left behind";
    EXPECT_THROW(WriteFileAtomic(Dir + "missing/x", "y"), EFCreateError);
}

TEST_F(Files, InterruptedWriteKeepsThePreviousFile) {
    const AnsiString target = Dir + "doc.xml";
    WriteFileAtomic(target, "previous");
    {
        TAtomicFileStream stream(target);
        stream.WriteBuffer("half of the new", 15);
        // destroyed without Commit, as when a save fails half-way
    }
    EXPECT_EQ(Read(target), "previous");
    EXPECT_EQ(Listing(), std::set<AnsiString>{"doc.xml"});

    // A writer killed before it commits: the previous file stays readable.
    const pid_t child = ::fork();
    if (child == 0) {
        TAtomicFileStream stream(target);
        stream.WriteBuffer("partial", 7);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(Read(target), "previous");

    TAtomicFileStream twice(target);
    twice.WriteBuffer("new", 3);
    twice.Commit();
    EXPECT_EQ(Read(target), "new");
    EXPECT_THROW(twice.Commit(), EInvalidOperation);

    if (::geteuid() != 0) {
        ::chmod(Dir.c_str(), 0555);
        EXPECT_THROW(WriteFileAtomic(target, "refused"), EFCreateError);
        ::chmod(Dir.c_str(), 0755);
        EXPECT_EQ(Read(target), "new");
    }
}
