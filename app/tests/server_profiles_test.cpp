// Site profiles and proxy settings against a temporary registry store: the stored layout, what
// survives a reload, renames that never lose a profile, names refused before they become key
// names, and passwords that reach the store only encrypted.
#include "app/publish/crypto_fix.h"
#include "app/publish/proxy_settings.h"
#include "app/publish/server_profiles.h"

#include "platform/core/string_list.h"
#include "platform/system/registry.h"
#include "platform/system/registry_store.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

class ProfileStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Dir = Scratch.Path();
        Store = Dir / "user" / "registry.reg";
        ::setenv("FARROWDEX_REGISTRY_FILE", Store.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("FARROWDEX_REGISTRY_FILE");
    }
    std::string StoreText() const {
        std::ifstream in(Store);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::vector<std::string> SubKeys() {
        TRegistry reg;
        std::vector<std::string> out;
        if (!reg.OpenKeyReadOnly(AnsiString("\\") + ProfilesKey))
            return out;
        TStringList names;
        reg.GetKeyNames(&names);
        for (int i = 0; i < names.Count(); ++i)
            out.push_back(names.Strings(i));
        return out;
    }
    static QuorServerData *AddSite(TServerProfiles &List, const AnsiString &Name) {
        QuorServerData *p = List.Add();
        p->ItemName = Name;
        p->HostName = "ftp." + Name + ".example";
        return p;
    }

    testsupport::TScratchFolder Scratch{"profiletest"};

    fs::path Dir, Store;
};

TEST_F(ProfileStoreTest, EveryFieldSurvivesSaveAndLoad) {
    TServerProfiles list;
    QuorServerData *p = AddSite(list, "Home");
    p->Username = "owner";
    p->Password = "pa55 word";
    p->HostDirName = "/htdocs";
    p->LocalDirName = "/home/owner/site";
    p->Comment = "the main site";
    p->Port = 2121;
    p->Protocol = ctFtpSslData;
    p->Timeout = 90;
    p->Anonymous = true;
    p->PassiveMode = false;
    p->SavePassword = true;
    p->Secure = true;
    p->UseNoop = true;
    p->Bookmarks.Add("/a");
    p->Bookmarks.Add("/b");
    EXPECT_TRUE(list.Save().empty());

    TServerProfiles again;
    std::vector<AnsiString> warnings;
    again.Load(&warnings);
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(again.Count(), 1);
    const QuorServerData &q = *again.Items(0);
    EXPECT_EQ(q.ItemName, "Home");
    EXPECT_EQ(q.HostName, "ftp.Home.example");
    EXPECT_EQ(q.Username, "owner");
    EXPECT_EQ(q.Password, "pa55 word");
    EXPECT_EQ(q.HostDirName, "/htdocs");
    EXPECT_EQ(q.LocalDirName, "/home/owner/site");
    EXPECT_EQ(q.Comment, "the main site");
    EXPECT_EQ(q.Port, 2121);
    EXPECT_EQ(q.Protocol, ctFtpSslData);
    EXPECT_EQ(q.Timeout, 90);
    EXPECT_TRUE(q.Anonymous);
    EXPECT_FALSE(q.PassiveMode);
    EXPECT_TRUE(q.SavePassword);
    EXPECT_TRUE(q.Secure);
    EXPECT_TRUE(q.UseNoop);
    ASSERT_EQ(q.Bookmarks.Count(), 2);
    EXPECT_EQ(q.Bookmarks.Strings(1), "/b");
}

TEST_F(ProfileStoreTest, PasswordIsStoredOnlyEncryptedAndOnlyWhenAsked) {
    TServerProfiles list;
    QuorServerData *saved = AddSite(list, "Saved");
    saved->Password = "TopSecretPw";
    saved->SavePassword = true;
    QuorServerData *unsaved = AddSite(list, "Unsaved");
    unsaved->Password = "OtherSecretPw";
    list.Save();

    const std::string text = StoreText();
    EXPECT_EQ(text.find("TopSecretPw"), std::string::npos);
    EXPECT_EQ(text.find("OtherSecretPw"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(Store.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(AnsiString("\\") + ProfilesKey + "\\Saved"));
    EXPECT_EQ(CryptoFix(reg.ReadString("Password"), DefaultPasswordKey, 0), "TopSecretPw");
    ASSERT_TRUE(reg.OpenKeyReadOnly(AnsiString("\\") + ProfilesKey + "\\Unsaved"));
    EXPECT_EQ(reg.ReadString("Password"), "");

    TServerProfiles again;
    again.Load();
    ASSERT_EQ(again.Count(), 2);
    EXPECT_EQ(again.Items(again.IndexOf("Unsaved"))->Password, "");
}

TEST_F(ProfileStoreTest, StoredValuesInTheirLayout) {
    TServerProfiles list;
    QuorServerData *p = AddSite(list, "");
    p->Bookmarks.Add("/x");
    p->Anonymous = true;
    list.Save();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(AnsiString("\\") + ProfilesKey + "\\Untitled 0"));
    const std::pair<const char *, const char *> values[] = {
        {"ItemName", ""},     {"Port", "0"},         {"Timeout", "0"},  {"Anonymous", "1"},
        {"PassiveMode", "1"}, {"SavePassword", "0"}, {"Protocol", "0"}, {"Bookmark 0", "/x"},
    };
    for (const auto &[name, value] : values) {
        EXPECT_EQ(reg.GetDataType(name), rdString) << name;
        EXPECT_EQ(reg.ReadString(name), value) << name;
    }
    // An unnamed profile loads with an empty name, not its key's.
    TServerProfiles again;
    again.Load();
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(again.Items(0)->ItemName, "");
}

TEST_F(ProfileStoreTest, MissingValuesTakeTheirDefaults) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(AnsiString("\\") + ProfilesKey + "\\Bare", true));
        reg.WriteString("HostName", "bare.example");
    }
    TServerProfiles list;
    list.Load();
    ASSERT_EQ(list.Count(), 1);
    const QuorServerData &p = *list.Items(0);
    EXPECT_EQ(p.ItemName, "bare.example");
    EXPECT_EQ(p.Port, 21);
    EXPECT_EQ(p.Timeout, 60);
    EXPECT_EQ(p.Protocol, 0);
    EXPECT_FALSE(p.PassiveMode);
    EXPECT_EQ(p.Bookmarks.Count(), 0);
}

TEST_F(ProfileStoreTest, FewerBookmarksLeaveNoStaleOnes) {
    TServerProfiles list;
    QuorServerData *p = AddSite(list, "Site");
    for (const char *b : {"/1", "/2", "/3"})
        p->Bookmarks.Add(b);
    list.Save();
    p->Bookmarks.Clear();
    p->Bookmarks.Add("/only");
    list.Save();
    TServerProfiles again;
    again.Load();
    ASSERT_EQ(again.Items(0)->Bookmarks.Count(), 1);
    EXPECT_EQ(again.Items(0)->Bookmarks.Strings(0), "/only");
}

TEST_F(ProfileStoreTest, NotANumberEndsTheLoadKeepingEarlierProfiles) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(AnsiString("\\") + ProfilesKey + "\\A good one", true));
        reg.WriteString("ItemName", "A good one");
        reg.WriteString("Port", "21");
        ASSERT_TRUE(reg.OpenKey(AnsiString("\\") + ProfilesKey + "\\B broken", true));
        reg.WriteString("Port", "twenty-one");
    }
    TServerProfiles list;
    EXPECT_THROW(list.Load(), EConvertError);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->ItemName, "A good one");
}

TEST_F(ProfileStoreTest, UndecryptablePasswordLoadsEmptyWithAWarning) {
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(AnsiString("\\") + ProfilesKey + "\\Old", true));
        reg.WriteString("ItemName", "Old");
        reg.WriteString("Password", "stored-in-clear");
    }
    TServerProfiles list;
    std::vector<AnsiString> warnings;
    list.Load(&warnings);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0)->Password, "");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Old"), AnsiString::npos);
    EXPECT_EQ(warnings[0].find("stored-in-clear"), AnsiString::npos);
}

TEST_F(ProfileStoreTest, NamesThatCannotBeKeyNamesAreRefused) {
    const AnsiString refused[] = {
        ".", "..", "a/b", "a\\b", AnsiString("a\0b", 3), "tab\there", "del\x7f", AnsiString(256, 'x')};
    for (const AnsiString &name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ProfileNameProblem(name).empty());
    }
    for (const AnsiString &name : {AnsiString("My Home Site"), AnsiString("..."), AnsiString("a.b"),
                                   AnsiString(255, 'x'), AnsiString("Ünïcode")})
        EXPECT_TRUE(ProfileNameProblem(name).empty()) << name;

    // A refused name in the list is skipped and named; the others are still written.
    TServerProfiles list;
    AddSite(list, "Fine");
    AddSite(list, "../escape");
    const std::vector<AnsiString> skipped = list.Save();
    EXPECT_EQ(skipped, std::vector<AnsiString>{"../escape"});
    EXPECT_EQ(SubKeys(), std::vector<std::string>{"Fine"});
}

TEST_F(ProfileStoreTest, Renaming) {
    TServerProfiles list;
    AddSite(list, "Alpha");
    AddSite(list, "Beta");
    list.Save();

    struct Case {
        const char *name;
        TServerProfiles::TRenameResult expected;
    } refused[] = {
        {"Alpha", TServerProfiles::rrDuplicate}, // unchanged name counts as taken
        {"Beta", TServerProfiles::rrDuplicate},
        {"a/b", TServerProfiles::rrBadName},
        {"..", TServerProfiles::rrBadName},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(list.Rename(0, c.name), c.expected);
        EXPECT_EQ(list.Items(0)->ItemName, "Alpha");
    }
    EXPECT_EQ(SubKeys(), (std::vector<std::string>{"Alpha", "Beta"}));

    EXPECT_EQ(list.Rename(0, "Gamma"), TServerProfiles::rrRenamed);
    EXPECT_EQ(SubKeys(), (std::vector<std::string>{"Beta", "Gamma"}));

    // A change of letter case keeps the one key and its values.
    EXPECT_EQ(list.Rename(1, "BETA"), TServerProfiles::rrRenamed);
    TServerProfiles again;
    again.Load();
    ASSERT_EQ(again.Count(), 2);
    EXPECT_GE(again.IndexOf("BETA"), 0);
    EXPECT_GE(again.IndexOf("Gamma"), 0);
}

TEST_F(ProfileStoreTest, RenameKeepsTheOldKeyWhenTheNewOneCannotBeWritten) {
    TServerProfiles list;
    AddSite(list, "Alpha")->Comment = "keep me";
    list.Save();
    // Every write that would put the new name into the store fails.
    sys::SetStoreBeforeRenameHook([](const AnsiString &temp) {
        std::ifstream in(temp);
        std::stringstream s;
        s << in.rdbuf();
        if (s.str().find("Renamed") != std::string::npos)
            fs::remove(temp);
    });
    const auto result = list.Rename(0, "Renamed");
    sys::SetStoreBeforeRenameHook(nullptr);
    EXPECT_EQ(result, TServerProfiles::rrNotSaved);
    EXPECT_EQ(list.Items(0)->ItemName, "Alpha");
    TServerProfiles again;
    again.Load();
    ASSERT_EQ(again.Count(), 1);
    EXPECT_EQ(again.Items(0)->ItemName, "Alpha");
    EXPECT_EQ(again.Items(0)->Comment, "keep me");
}

TEST_F(ProfileStoreTest, DeletingErasesOnlyThatProfile) {
    TServerProfiles list;
    AddSite(list, "One");
    AddSite(list, "Two");
    AddSite(list, "two"); // shares the key "Two" with the profile above
    list.Save();
    list.Delete(0);
    EXPECT_EQ(SubKeys(), std::vector<std::string>{"Two"});
    list.Delete(1); // "two": its key is still "Two"'s
    EXPECT_EQ(SubKeys(), std::vector<std::string>{"Two"});
    ASSERT_EQ(list.Count(), 1);
    list.Delete(0);
    EXPECT_TRUE(SubKeys().empty());
}

TEST_F(ProfileStoreTest, SaveFailsWithTheNumberedMessageWhenTheKeyCannotBeCreated) {
    // The store's folder is a plain file: nothing can be created there.
    fs::create_directories(Dir);
    std::ofstream(Dir / "user") << "not a folder";
    TServerProfiles list;
    AddSite(list, "Any");
    try {
        list.Save();
        FAIL() << "save did not fail";
    } catch (const EProfileStore &e) {
        EXPECT_EQ(e.Message(), "Error 1: Could not save the server profiles.");
    }
}

TEST_F(ProfileStoreTest, ExtraCertificateFileComesFromTheSettings) {
    EXPECT_EQ(ExtraCertificateFileSetting(), "");
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Quillvane Software\\Internet", true));
        reg.WriteString("ExtraCertificateFile", "/etc/site/ca.pem");
    }
    EXPECT_EQ(ExtraCertificateFileSetting(), "/etc/site/ca.pem");
}

TEST_F(ProfileStoreTest, ProxySettingsSurviveSaveAndLoad) {
    ClearProxySettings();
    FtpProxyHostname = "proxy.example";
    FtpProxyLogin = "me";
    FtpProxyPassword = "proxyPw!";
    FtpProxyPort = "1080";
    FtpProxyType = "Socks5";
    SaveProxySettings();
    EXPECT_EQ(StoreText().find("proxyPw!"), std::string::npos);

    ClearProxySettings();
    EXPECT_EQ(LoadProxySettings(), "");
    EXPECT_EQ(FtpProxyHostname, "proxy.example");
    EXPECT_EQ(FtpProxyLogin, "me");
    EXPECT_EQ(FtpProxyPassword, "proxyPw!");
    EXPECT_EQ(FtpProxyPort, "1080");
    EXPECT_EQ(FtpProxyType, "Socks5");
    EXPECT_EQ(ProxyTypeIndex(FtpProxyType), 1);
    EXPECT_EQ(ProxyTypeIndex("socks5"), -1);
    EXPECT_EQ(ProxyTypeIndex("Socks4a"), 4);

    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(AnsiString("\\") + ProxyKey, true));
        reg.WriteString("proxypassword", "garbage");
    }
    EXPECT_NE(LoadProxySettings(), "");
    EXPECT_EQ(FtpProxyPassword, "");
}

TEST_F(ProfileStoreTest, ProxyStoreFailuresGiveTheNumberedMessages) {
    fs::create_directories(Dir);
    std::ofstream(Dir / "user") << "not a folder";
    try {
        LoadProxySettings();
        FAIL() << "load did not fail";
    } catch (const EProxyStore &e) {
        EXPECT_EQ(e.Message(), "Error 4: Could not open the proxy data.");
    }
    try {
        SaveProxySettings();
        FAIL() << "save did not fail";
    } catch (const EProxyStore &e) {
        EXPECT_EQ(e.Message(), "Error 2: Could not save the proxy data.");
    }
}

} // namespace
