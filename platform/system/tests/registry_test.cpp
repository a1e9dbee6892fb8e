// The registry classes over the store file: values and their types, keys and paths, the error
// texts, the read-only machine root, the INI view, and the store's behaviour under concurrent
// writers and writers killed half-way.
#include "platform/core/string_list.h"
#include "platform/system/registry.h"
#include "platform/system/registry_store.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteTextFile(const fs::path &p, const std::string &text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

std::vector<std::string> Names(TStrings &list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i)
        out.push_back(list.Strings(i));
    return out;
}

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Dir = Scratch.Path();
        StoreFile = Dir / "user" / "registry.reg";
        SystemFile = Dir / "system.reg";
        ::setenv("FARROWDEX_REGISTRY_FILE", StoreFile.c_str(), 1);
        ::setenv("FARROWDEX_SYSTEM_REGISTRY_FILE", SystemFile.c_str(), 1);
    }
    void TearDown() override {
        sys::SetStoreBeforeRenameHook(nullptr);
        ::unsetenv("FARROWDEX_REGISTRY_FILE");
        ::unsetenv("FARROWDEX_SYSTEM_REGISTRY_FILE");
    }

    testsupport::TScratchFolder Scratch{"regtest"};

    fs::path Dir, StoreFile, SystemFile;
};

// ---- values -------------------------------------------------------------------------------

TEST_F(RegistryTest, ValuesSurviveTheStoreFile) {
    const unsigned char bytes[] = {0x00, 0x01, 0x7F, 0x80, 0xFF};
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Quillvane Software\\Test", true));
        reg.WriteString("plain", "hello world");
        reg.WriteString("escapes", "C:\\path \"quoted\"");
        reg.WriteString("lines", "one\r\ntwo\tthree");
        reg.WriteString("utf8", "Gr\xC3\xBC\xC3\x9F"
                                "e \xE2\x82\xAC");
        reg.WriteString("empty", "");
        reg.WriteString("", "default value");
        reg.WriteInteger("answer", 42);
        reg.WriteInteger("negative", -2147483647 - 1);
        reg.WriteBool("flag", true);
        reg.WriteFloat("pi", 3.14159265358979);
        reg.WriteDateTime("when", 46000.75);
        reg.WriteBinaryData("blob", bytes, sizeof bytes);
        reg.WriteBinaryData("noblob", nullptr, 0);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quillvane Software\\Test", false));
    EXPECT_EQ(reg.ReadString("plain"), "hello world");
    EXPECT_EQ(reg.ReadString("escapes"), "C:\\path \"quoted\"");
    EXPECT_EQ(reg.ReadString("lines"), "one\r\ntwo\tthree");
    EXPECT_EQ(reg.ReadString("utf8"), "Gr\xC3\xBC\xC3\x9F"
                                      "e \xE2\x82\xAC");
    EXPECT_EQ(reg.ReadString("empty"), "");
    EXPECT_TRUE(reg.ValueExists("empty"));
    EXPECT_EQ(reg.ReadString(""), "default value");
    EXPECT_EQ(reg.ReadInteger("answer"), 42);
    EXPECT_EQ(reg.ReadInteger("negative"), -2147483647 - 1);
    EXPECT_TRUE(reg.ReadBool("flag"));
    EXPECT_DOUBLE_EQ(reg.ReadFloat("pi"), 3.14159265358979);
    EXPECT_DOUBLE_EQ(reg.ReadDateTime("when"), 46000.75);
    unsigned char back[8] = {};
    ASSERT_EQ(reg.ReadBinaryData("blob", back, sizeof back), 5);
    EXPECT_EQ(0, std::memcmp(back, bytes, sizeof bytes));
    EXPECT_EQ(reg.ReadBinaryData("noblob", back, sizeof back), 0);
    EXPECT_EQ(reg.GetDataType("noblob"), rdBinary);
}

TEST_F(RegistryTest, StoreFileIsRegedit4Text) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Quillvane Software", true));
    reg.WriteString("path", "a\\b \"c\"");
    reg.WriteInteger("n", 42);
    const unsigned char two[] = {1, 2};
    reg.WriteBinaryData("b", two, 2);
    reg.WriteString("", "d");
    const std::string text = ReadFile(StoreFile);
    EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u) << text;
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Quillvane Software]\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"path\"=\"a\\\\b \\\"c\\\"\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"n\"=dword:0000002a\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"b\"=hex:01,02\n"), std::string::npos) << text;
    EXPECT_NE(text.find("@=\"d\"\n"), std::string::npos) << text;
}

TEST_F(RegistryTest, DataTypesAndSizes) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("T", true));
    reg.WriteString("s", "abc");
    reg.WriteExpandString("e", "%HOME%");
    reg.WriteInteger("i", 1);
    reg.WriteFloat("f", 1.5);
    struct Case {
        const char *name;
        TRegDataType type;
        int size;
    } cases[] = {
        {"s", rdString, 4}, {"e", rdExpandString, 7},   {"i", rdInteger, 4},
        {"f", rdBinary, 8}, {"missing", rdUnknown, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reg.GetDataType(c.name), c.type);
        EXPECT_EQ(reg.GetDataSize(c.name), c.size);
    }
}

TEST_F(RegistryTest, ReadErrorsUseTheClassLibraryTexts) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("T", true));
    reg.WriteString("s", "text");
    reg.WriteInteger("i", 7);
    const unsigned char big[16] = {};
    reg.WriteBinaryData("big", big, sizeof big);
    unsigned char small[4];
    struct Case {
        const char *what;
        std::function<void()> call;
        const char *message;
    } cases[] = {
        {"integer missing", [&] { reg.ReadInteger("none"); }, "Failed to get data for 'none'"},
        {"bool missing", [&] { reg.ReadBool("none"); }, "Failed to get data for 'none'"},
        {"float missing", [&] { reg.ReadFloat("none"); }, "Failed to get data for 'none'"},
        {"string of integer", [&] { reg.ReadString("i"); }, "Invalid data type for 'i'"},
        {"integer of string", [&] { reg.ReadInteger("s"); }, "Invalid data type for 's'"},
        {"float of string", [&] { reg.ReadFloat("s"); }, "Invalid data type for 's'"},
        {"float of short binary", [&] { reg.ReadDateTime("i"); }, "Invalid data type for 'i'"},
        {"binary of string", [&] { reg.ReadBinaryData("s", small, 4); }, "Invalid data type for 's'"},
        {"binary too big", [&] { reg.ReadBinaryData("big", small, 4); }, "Invalid data type for 'big'"},
        {"value name with line break", [&] { reg.WriteString("a\nb", "x"); }, "Failed to set data for 'a\nb'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const ERegistryException &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // Missing text and binary values are not errors.
    EXPECT_EQ(reg.ReadString("none"), "");
    EXPECT_EQ(reg.ReadBinaryData("none", small, 4), 0);
}

TEST_F(RegistryTest, NamesAreCaseInsensitiveAndKeepTheirCase) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\MixedCase", true));
    reg.WriteString("Value", "1");
    reg.WriteString("VALUE", "2"); // the same value
    reg.WriteString("\xC3\x84pfel", "3");
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\mixedcase", false));
    EXPECT_EQ(reg.ReadString("value"), "2");
    EXPECT_EQ(reg.ReadString("\xC3\xA4PFEL"), "3"); // Ä and ä
    TStringList names;
    reg.GetValueNames(&names);
    EXPECT_EQ(Names(names), (std::vector<std::string>{"Value", "\xC3\x84pfel"}));
    reg.CloseKey();
    reg.GetKeyNames(&names);
    EXPECT_EQ(Names(names), (std::vector<std::string>{"Software"}));
}

// ---- keys ---------------------------------------------------------------------------------

TEST_F(RegistryTest, AbsoluteAndRelativePaths) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\A", true));
    EXPECT_EQ(reg.CurrentPath(), "Software\\A");
    EXPECT_NE(reg.CurrentKey(), 0u);
    ASSERT_TRUE(reg.OpenKey("B\\C", true)); // relative to Software\A
    EXPECT_EQ(reg.CurrentPath(), "Software\\A\\B\\C");
    ASSERT_TRUE(reg.OpenKey("\\Software", false));
    EXPECT_EQ(reg.CurrentPath(), "Software");
    EXPECT_TRUE(reg.KeyExists("A\\B\\C"));
    EXPECT_TRUE(reg.KeyExists("\\Software\\A\\B"));
    EXPECT_FALSE(reg.KeyExists("B"));
    EXPECT_FALSE(reg.OpenKey("Missing", false));
    EXPECT_EQ(reg.CurrentPath(), "Software"); // a failed open keeps the open key
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentKey(), 0u);
    EXPECT_EQ(reg.CurrentPath(), "");
    EXPECT_TRUE(reg.KeyExists("Software\\A")); // relative to the root once closed
}

TEST_F(RegistryTest, MalformedKeyPathsAreRefused) {
    TRegistry reg;
    const std::string tooLong(256, 'k');
    const char *bad[] = {"a\\\\b", "\\\\a", "tab\there", "nl\nkey"};
    for (const char *key : bad) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(reg.OpenKey(key, true));
        EXPECT_THROW(reg.CreateKey(key), ERegistryException);
    }
    EXPECT_FALSE(reg.OpenKey(tooLong, true));
    EXPECT_TRUE(reg.OpenKey(std::string(255, 'k'), true));
}

TEST_F(RegistryTest, CreateDeleteAndListKeys) {
    TRegistry reg;
    EXPECT_TRUE(reg.CreateKey("\\Root\\b"));
    EXPECT_TRUE(reg.CreateKey("\\Root\\A\\deep\\deeper"));
    EXPECT_TRUE(reg.CreateKey("\\Root\\c"));
    ASSERT_TRUE(reg.OpenKey("\\Root\\A\\deep", false));
    reg.WriteString("v", "x");
    ASSERT_TRUE(reg.OpenKey("\\Root", false));
    TStringList keys;
    reg.GetKeyNames(&keys);
    EXPECT_EQ(Names(keys), (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_TRUE(reg.HasSubKeys());

    EXPECT_TRUE(reg.DeleteKey("A")); // the whole tree below it
    EXPECT_FALSE(reg.KeyExists("A\\deep\\deeper"));
    EXPECT_FALSE(reg.KeyExists("A"));
    EXPECT_FALSE(reg.DeleteKey("A"));
    EXPECT_FALSE(reg.DeleteKey("")); // the open key's own path is not a key name
    reg.GetKeyNames(&keys);
    EXPECT_EQ(Names(keys), (std::vector<std::string>{"b", "c"}));
    ASSERT_TRUE(reg.OpenKey("b", false));
    EXPECT_FALSE(reg.HasSubKeys());
}

TEST_F(RegistryTest, EmptyKeysPersist) {
    {
        TRegistry reg;
        reg.CreateKey("\\Software\\Empty\\Leaf");
    }
    TRegistry reg;
    EXPECT_TRUE(reg.KeyExists("\\Software\\Empty\\Leaf"));
}

TEST_F(RegistryTest, WriteToAKeyDeletedMeanwhileFails) {
    TRegistry a, b;
    ASSERT_TRUE(a.OpenKey("\\Software\\Gone", true));
    ASSERT_TRUE(b.DeleteKey("\\Software\\Gone"));
    EXPECT_THROW(a.WriteString("v", "x"), ERegistryException);
    EXPECT_FALSE(b.KeyExists("\\Software\\Gone"));
    EXPECT_EQ(a.ReadString("v"), "");
}

TEST_F(RegistryTest, ValueEditing) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\V", true));
    reg.WriteString("first", "1");
    reg.WriteInteger("second", 2);
    reg.WriteString("third", "3");

    reg.RenameValue("second", "renamed");
    EXPECT_FALSE(reg.ValueExists("second"));
    EXPECT_EQ(reg.ReadInteger("renamed"), 2);
    reg.RenameValue("first", "third"); // the target exists: nothing happens
    EXPECT_EQ(reg.ReadString("first"), "1");
    EXPECT_EQ(reg.ReadString("third"), "3");

    EXPECT_TRUE(reg.DeleteValue("FIRST"));
    EXPECT_FALSE(reg.DeleteValue("first"));
    TStringList names;
    reg.GetValueNames(&names);
    EXPECT_EQ(Names(names), (std::vector<std::string>{"renamed", "third"}));
}

TEST_F(RegistryTest, MoveKeyCopiesTheTree) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Src\\Sub", true));
    reg.WriteString("v", "deep");
    reg.CloseKey();

    reg.MoveKey("\\Src", "\\Copy", false);
    reg.MoveKey("\\Src", "\\Moved", true);
    EXPECT_FALSE(reg.KeyExists("\\Src"));
    for (const char *key : {"\\Copy\\Sub", "\\Moved\\Sub"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(reg.OpenKey(key, false));
        EXPECT_EQ(reg.ReadString("v"), "deep");
    }
    reg.CloseKey();
    reg.MoveKey("\\Copy", "\\Moved", true); // target exists: nothing moves
    EXPECT_TRUE(reg.KeyExists("\\Copy\\Sub"));
    reg.MoveKey("\\Copy", "\\Copy\\Sub\\Inner", true); // into itself: refused
    EXPECT_TRUE(reg.KeyExists("\\Copy\\Sub"));
    EXPECT_FALSE(reg.KeyExists("\\Copy\\Sub\\Inner"));
}

// ---- the machine root ---------------------------------------------------------------------

TEST_F(RegistryTest, LocalMachineIsEmptyWithoutASystemFile) {
    TRegistry reg(KEY_READ);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.OpenKeyReadOnly("SOFTWARE\\Microsoft\\Windows\\CurrentVersion"));
    EXPECT_FALSE(reg.OpenKey("SOFTWARE", true));
    EXPECT_FALSE(reg.ValueExists("anything"));
}

TEST_F(RegistryTest, LocalMachineIsReadOnly) {
    const std::string system = "REGEDIT4\n\n"
                               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n"
                               "\"RegisteredOrganization\"=\"Example Org\"\n";
    WriteTextFile(SystemFile, system);
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // Full access is denied, the read-only open works.
    EXPECT_FALSE(reg.OpenKey("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", false));
    ASSERT_TRUE(reg.OpenKeyReadOnly("SOFTWARE\\Microsoft\\Windows\\CurrentVersion"));
    EXPECT_EQ(reg.ReadString("RegisteredOrganization"), "Example Org");
    EXPECT_THROW(reg.WriteString("RegisteredOrganization", "Other"), ERegistryException);
    EXPECT_FALSE(reg.DeleteValue("RegisteredOrganization"));
    EXPECT_FALSE(reg.DeleteKey("\\SOFTWARE"));
    EXPECT_THROW(reg.CreateKey("\\SOFTWARE\\New"), ERegistryException);
    EXPECT_EQ(ReadFile(SystemFile), system);
    EXPECT_FALSE(fs::exists(StoreFile)); // nothing went to the user's store either
}

TEST_F(RegistryTest, ReadOnlyOpenRefusesWrites) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\K", true));
    reg.WriteString("v", "1");
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\K"));
    EXPECT_EQ(reg.ReadString("v"), "1");
    try {
        reg.WriteString("v", "2");
        ADD_FAILURE() << "no exception";
    } catch (const ERegistryException &e) {
        EXPECT_EQ(e.Message(), "Failed to set data for 'v'");
    }
    EXPECT_EQ(reg.ReadString("v"), "1");
}

// ---- the store file -----------------------------------------------------------------------

TEST_F(RegistryTest, StoreFileAndFolderArePrivate) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\K", true));
    struct stat st {};
    ASSERT_EQ(::stat(StoreFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(StoreFile.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(RegistryTest, DefaultLocationFollowsXdgConfigHome) {
    ::unsetenv("FARROWDEX_REGISTRY_FILE");
    const char *old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", (Dir / "cfg").c_str(), 1);
    EXPECT_EQ(sys::UserStorePath(), (Dir / "cfg" / "quillvane" / "registry.reg").string());
    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(RegistryTest, AForeignFileIsNeitherReadNorOverwritten) {
    fs::create_directories(StoreFile.parent_path());
    WriteTextFile(StoreFile, "not a registry file\n[HKEY_CURRENT_USER\\K]\n\"v\"=\"1\"\n");
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists("\\K"));
    EXPECT_FALSE(reg.OpenKey("\\Other", true));
    EXPECT_THROW(reg.WriteString("v", "x"), ERegistryException);
    EXPECT_EQ(ReadFile(StoreFile), "not a registry file\n[HKEY_CURRENT_USER\\K]\n\"v\"=\"1\"\n");
}

TEST_F(RegistryTest, HandWrittenStoreIsRead) {
    fs::create_directories(StoreFile.parent_path());
    // CR LF line ends, a comment, a wrapped hex list, text kinds in hex form and a root we do not use.
    WriteTextFile(StoreFile, "\xEF\xBB\xBFREGEDIT4\r\n\r\n"
                             "; comment\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Hand]\r\n"
                             "\"list\"=hex:01,02,03,\\\r\n"
                             "  04,05\r\n"
                             "\"multi\"=hex(1):61,0d,0a,62,00\r\n"
                             "\"expand\"=hex(2):25,48,25,00\r\n"
                             "\"odd\"=hex(7):61,00,00\r\n"
                             "\"n\"=dword:FFFFFFFF\r\n"
                             "\"broken\"=hex:zz\r\n"
                             "garbage line\r\n"
                             "[HKEY_CLASSES_ROOT\\.x]\r\n"
                             "@=\"kept\"\r\n");
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Hand", false));
    unsigned char buf[8] = {};
    ASSERT_EQ(reg.ReadBinaryData("list", buf, sizeof buf), 5);
    EXPECT_EQ(buf[4], 5);
    EXPECT_EQ(reg.ReadString("multi"), "a\r\nb");
    EXPECT_EQ(reg.GetDataType("expand"), rdExpandString);
    EXPECT_EQ(reg.ReadString("expand"), "%H%");
    EXPECT_EQ(reg.GetDataType("odd"), rdUnknown);
    EXPECT_EQ(reg.ReadInteger("n"), -1);
    EXPECT_FALSE(reg.ValueExists("broken"));

    // A rewrite keeps everything it read, the unused root included.
    reg.WriteString("new", "v");
    const std::string text = ReadFile(StoreFile);
    EXPECT_NE(text.find("[HKEY_CLASSES_ROOT\\.x]\n@=\"kept\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"odd\"=hex(7):61,00,00\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"multi\"=hex(1):61,0d,0a,62,00\n"), std::string::npos) << text;
}

TEST(RegistryText, LongBinaryWrapsAndReadsBack) {
    sys::RegTree tree;
    sys::RegKey &key = tree.Root("HKEY_CURRENT_USER", true)->AddKey("K");
    std::string data;
    for (int i = 0; i < 300; ++i)
        data += static_cast<char>(i);
    key.SetValue("long", sys::REG_BINARY, data);
    const std::string text = sys::FormatRegText(tree);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
    sys::RegTree back;
    ASSERT_TRUE(sys::ParseRegText(text, back));
    const sys::RegKey *k = back.Find("HKEY_CURRENT_USER", {"K"});
    ASSERT_NE(k, nullptr);
    ASSERT_NE(k->FindValue("long"), nullptr);
    EXPECT_EQ(k->FindValue("long")->Data, data);
    EXPECT_EQ(sys::FormatRegText(back), text);
}

TEST_F(RegistryTest, ChangesByAnotherProcessAreSeen) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Shared", true));
    reg.WriteString("v", "old");
    EXPECT_EQ(reg.ReadString("v"), "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TRegistry other;
        other.OpenKey("\\Shared", false);
        other.WriteString("v", "new");
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(reg.ReadString("v"), "new");
}

// Several processes (and threads) writing different values at once all keep their values.
TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    constexpr int kProcesses = 4, kThreads = 3, kValues = 15;
    TRegistry setup;
    ASSERT_TRUE(setup.CreateKey("\\Race"));
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([p, t] {
                    TRegistry reg;
                    if (!reg.OpenKey("\\Race", false))
                        ::_exit(2);
                    for (int i = 0; i < kValues; ++i)
                        reg.WriteInteger("p" + std::to_string(p) + "t" + std::to_string(t) + "v" + std::to_string(i),
                                         p * 1000 + t * 100 + i);
                });
            for (auto &th : threads)
                th.join();
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Race", false));
    TStringList names;
    reg.GetValueNames(&names);
    EXPECT_EQ(names.Count(), kProcesses * kThreads * kValues);
    for (int p = 0; p < kProcesses; ++p)
        for (int t = 0; t < kThreads; ++t)
            for (int i = 0; i < kValues; ++i)
                EXPECT_EQ(reg.ReadInteger("p" + std::to_string(p) + "t" + std::to_string(t) + "v" + std::to_string(i)),
                          p * 1000 + t * 100 + i);
}

// A writer killed after writing its temporary file and before renaming it leaves the previous
// store readable, and the next writer clears the leftover.
TEST_F(RegistryTest, WriterKilledMidWriteLeavesPreviousStore) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Crash", true));
        reg.WriteString("v", "before");
    }
    const std::string previous = ReadFile(StoreFile);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sys::SetStoreBeforeRenameHook([](const AnsiString &) { ::kill(::getpid(), SIGKILL); });
        TRegistry reg;
        reg.OpenKey("\\Crash", false);
        reg.WriteString("v", "after");
        ::_exit(0); // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    EXPECT_EQ(ReadFile(StoreFile), previous);
    auto leftovers = [&] {
        int n = 0;
        for (const auto &e : fs::directory_iterator(StoreFile.parent_path()))
            n += e.path().filename().string().rfind(".registry.reg.tmp", 0) == 0;
        return n;
    };
    EXPECT_EQ(leftovers(), 1); // the dead writer's temporary file

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Crash", false));
    EXPECT_EQ(reg.ReadString("v"), "before");
    reg.WriteString("v", "later"); // the lock died with the writer
    EXPECT_EQ(reg.ReadString("v"), "later");
    EXPECT_EQ(leftovers(), 0);
}

// ---- the INI view -------------------------------------------------------------------------

TEST_F(RegistryTest, IniFileSectionsAndIdents) {
    TRegIniFile ini("Software\\Quillvane Software\\Internet");
    EXPECT_EQ(ini.CurrentPath(), "Software\\Quillvane Software\\Internet");
    ini.WriteString("Proxy", "Host", "proxy.example");
    ini.WriteInteger("Proxy", "Port", 8080);
    ini.WriteBool("Proxy", "Enabled", true);
    ini.WriteString("Profiles", "Count", "x");
    EXPECT_EQ(ini.CurrentPath(), "Software\\Quillvane Software\\Internet"); // sections leave it alone

    EXPECT_EQ(ini.ReadString("Proxy", "Host", "def"), "proxy.example");
    EXPECT_EQ(ini.ReadString("Proxy", "Missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("NoSection", "Host", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("Proxy", "Port", 0), 8080);
    EXPECT_TRUE(ini.ReadBool("Proxy", "Enabled", false));
    EXPECT_TRUE(ini.ReadBool("Proxy", "Missing", true));
    EXPECT_EQ(ini.ReadInteger("Profiles", "Count", -5), -5); // not a number: the default

    // Integers are stored as text.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Quillvane Software\\Internet\\Proxy", false));
    EXPECT_EQ(reg.GetDataType("Port"), rdString);
    EXPECT_EQ(reg.ReadString("Port"), "8080");
    // A true integer value written by other code reads both ways.
    reg.WriteInteger("Dword", 12);
    EXPECT_EQ(ini.ReadInteger("Proxy", "Dword", 0), 12);
    EXPECT_EQ(ini.ReadString("Proxy", "Dword", ""), "12");

    TStringList list;
    ini.ReadSections(&list);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Profiles", "Proxy"}));
    ini.ReadSection("Proxy", &list);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Host", "Port", "Enabled", "Dword"}));
    ini.ReadSectionValues("Proxy", &list);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Host=proxy.example", "Port=8080", "Enabled=1", "Dword=12"}));

    ini.DeleteKey("Proxy", "Host");
    EXPECT_EQ(ini.ReadString("Proxy", "Host", "gone"), "gone");
    ini.EraseSection("Proxy");
    ini.ReadSections(&list);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Profiles"}));
    ini.ReadSection("Proxy", &list);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace

namespace {

// Cut-off and bit-flipped copies of a good store either fail to parse or give a tree whose text
// form reads back to itself: nothing crashes, and what is written can always be read again.
TEST(RegistryText, DamagedStoresParseSafelyAndStably) {
    sys::RegTree tree;
    sys::RegKey &key = tree.Root("HKEY_CURRENT_USER", true)->AddKey("Software").AddKey("Q \"x\"");
    key.SetValue("", sys::REG_SZ, "default");
    key.SetValue("quote\"back\\slash", sys::REG_SZ, "a\\\"b\"");
    key.SetValue("lines", sys::REG_SZ, "1\r\n2");
    key.SetValue("n", sys::REG_DWORD, std::string("\x2a\0\0\0", 4));
    key.SetValue("bin", sys::REG_BINARY, std::string(40, '\x5a'));
    key.SetValue("odd", 7, std::string("a\0b\0\0", 5));
    key.AddKey("Empty");
    const std::string good = sys::FormatRegText(tree);

    auto check = [](const std::string &text) {
        sys::RegTree parsed;
        if (!sys::ParseRegText(text, parsed))
            return;
        const std::string once = sys::FormatRegText(parsed);
        sys::RegTree again;
        ASSERT_TRUE(sys::ParseRegText(once, again)) << once;
        EXPECT_EQ(sys::FormatRegText(again), once);
    };
    for (std::size_t n = 0; n <= good.size(); ++n)
        check(good.substr(0, n));
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::string flipped = good;
        flipped[i] = static_cast<char>(flipped[i] ^ (1 << (i % 8)));
        check(flipped);
    }
}

} // namespace
