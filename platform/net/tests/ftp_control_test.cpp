// The FTP component against a real FTP server on loopback (a small pyftpdlib launcher in
// tests/data): uploads byte for byte in plain FTP and explicit TLS, refusals that must not
// downgrade or leak the password, and transfers that end badly (server gone, stopped, stalled).
#include "platform/net/ftp_control.h"

#include "platform/display/headless_display.h"
#include "platform/testing/loopback_server.h"
#include "platform/testing/scratch_dir.h"
#include "platform/testing/ssh_test_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

extern char **environ;

namespace fs = std::filesystem;

namespace {

constexpr const char *Python = "/usr/bin/python3";
constexpr const char *User = "uploader";
constexpr const char *Secret = "Sekr1t-pw";

std::string ReadFile(const fs::path &P) {
    std::ifstream in(P, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path &P, const std::string &Bytes) { std::ofstream(P, std::ios::binary) << Bytes; }

std::string Pattern(size_t Size) {
    std::string s(Size, '\0');
    for (size_t i = 0; i < Size; ++i)
        s[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return s;
}

bool HavePyftpdlib() {
    const std::string cmd = std::string(Python) + " -c 'import pyftpdlib' 2>/dev/null";
    return std::system(cmd.c_str()) == 0;
}

// One server process; every wait on it is bounded and the destructor always reaps it.
class TServer {
  public:
    TServer(const fs::path &Dir, std::vector<std::string> Extra) {
        fs::create_directories(Dir / "root");
        const fs::path portFile = Dir / "port";
        fs::remove(portFile);
        std::vector<std::string> args = {Python,        std::string(TEST_DATA_DIR) + "/ftp_test_server.py",
                                         "--root",      (Dir / "root").string(),
                                         "--user",      User,
                                         "--password",  Secret,
                                         "--port-file", portFile.string()};
        args.insert(args.end(), Extra.begin(), Extra.end());
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&FPid, Python, nullptr, nullptr, argv.data(), environ) != 0)
            FPid = -1;
        for (int i = 0; i < 1000 && FPid > 0 && !fs::exists(portFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (fs::exists(portFile))
            Port = std::stoi(ReadFile(portFile));
    }
    ~TServer() { Kill(); }
    void Signal(int Sig) {
        if (FPid > 0)
            ::kill(FPid, Sig);
    }
    void Kill() {
        if (FPid <= 0)
            return;
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
        FPid = -1;
    }
    int Port = 0;

  private:
    pid_t FPid = -1;
};

struct TSeen {
    std::vector<std::string> Commands;
    std::vector<std::pair<int, std::string>> Replies;
    std::vector<std::string> ListItems;
    std::vector<std::pair<int, std::string>> Done;
    std::vector<std::string> Order; // "done" and "disconnected" as they came
    std::int64_t LastPosition = 0, LastTotal = 0;
    bool OffThread = false;
};

class FtpControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HavePyftpdlib())
            GTEST_SKIP() << "python3-pyftpdlib is not installed";
        Dir = Scratch.Path();
        Ftp = std::make_unique<TFtpControl>(nullptr);
        Ftp->SetConnectTimeout(5000);
        const auto ui = std::this_thread::get_id();
        auto here = [this, ui] {
            if (std::this_thread::get_id() != ui)
                Seen.OffThread = true;
        };
        Ftp->OnPreTranslateCommand = [this, here](TObject *, WideString &C) {
            here();
            Seen.Commands.push_back(WideToUtf8(C));
        };
        Ftp->OnFTPReply = [this, here](TObject *, const WideString &, short Code, const WideString &Text) {
            here();
            Seen.Replies.emplace_back(Code, WideToUtf8(Text));
        };
        Ftp->OnListItems = [this, here](TObject *, const WideString &Item) {
            here();
            Seen.ListItems.push_back(WideToUtf8(Item));
        };
        Ftp->OnProgress = [this, here](TObject *, std::int64_t Pos, std::int64_t Total) {
            here();
            Seen.LastPosition = Pos;
            Seen.LastTotal = Total;
        };
        Ftp->OnDone = [this, here](TObject *, int Code, const WideString &Text) {
            here();
            Seen.Done.emplace_back(Code, WideToUtf8(Text));
            Seen.Order.push_back("done");
        };
        Ftp->OnDisconnected = [this, here](TObject *) {
            here();
            Seen.Order.push_back("disconnected");
        };
    }
    void TearDown() override {
        Ftp.reset();
        // Calls the component posted run (and find it gone) before the display drops its queue.
        Display.ProcessMessages();
        Server.reset();
    }

    void StartServer(std::vector<std::string> Extra = {}) {
        Server = std::make_unique<TServer>(Dir / "server", std::move(Extra));
        ASSERT_GT(Server->Port, 0) << "the test FTP server did not start";
    }
    void Aim(TFtpProtocol Protocol, const char *Password = Secret) {
        Ftp->SetHostname(u"127.0.0.1");
        Ftp->SetPort(Server->Port);
        Ftp->SetLogin(Utf8ToWide(User));
        Ftp->SetPassword(Utf8ToWide(Password));
        Ftp->SetProtocol(Protocol);
    }
    // Handles UI messages until Done holds or the time is up.
    bool PumpUntil(const std::function<bool()> &Done, int Ms = 20000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
        while (!Done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Display.ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Puts each file in turn, as the upload window does; the names that did not go up.
    std::vector<std::string> UploadAll(const std::vector<fs::path> &Files,
                                       const std::function<void()> &DuringFirst = nullptr) {
        std::vector<std::string> failed;
        for (size_t i = 0; i < Files.size(); ++i) {
            const size_t before = Seen.Done.size();
            try {
                Ftp->PutFile(Utf8ToWide(Files[i].string()), Utf8ToWide(Files[i].filename().string()));
            } catch (const EFtpError &) {
                failed.push_back(Files[i].filename());
                continue;
            }
            if (i == 0 && DuringFirst)
                DuringFirst();
            EXPECT_TRUE(PumpUntil([&] { return Seen.Done.size() > before; })) << Files[i];
            if (Seen.Done.size() == before || Seen.Done.back().first != feNone)
                failed.push_back(Files[i].filename());
        }
        return failed;
    }
    std::vector<fs::path> MakeFiles(const std::vector<std::pair<std::string, size_t>> &Files) {
        fs::create_directories(Dir / "local");
        std::vector<fs::path> out;
        for (const auto &[name, size] : Files) {
            out.push_back(Dir / "local" / name);
            WriteFile(out.back(), Pattern(size));
        }
        return out;
    }
    // Serves a "docs" folder holding Names and asks the component to list it.
    void ListDocs(const std::vector<std::string> &Names, std::vector<std::string> ServerOptions = {}) {
        const fs::path docs = Dir / "server" / "root" / "docs";
        fs::create_directories(docs);
        for (const auto &name : Names)
            WriteFile(docs / name, "x");
        StartServer(std::move(ServerOptions));
        Aim(fpFtp);
        ASSERT_NO_THROW(Ftp->Connect());
        Ftp->OpenFolder(u"docs");
    }
    bool SawPassword() const {
        for (const auto &c : Seen.Commands)
            if (c.find(Secret) != std::string::npos)
                return true;
        for (const auto &[code, text] : Seen.Replies)
            if (text.find(Secret) != std::string::npos)
                return true;
        return false;
    }
    void MakeCertificate() {
        const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
                                (Dir / "key.pem").string() + "' -out '" + (Dir / "cert.pem").string() +
                                "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    THeadlessDisplay Display;
    testsupport::TScratchFolder Scratch{"ftptest"};
    fs::path Dir;
    std::unique_ptr<TServer> Server;
    std::unique_ptr<TFtpControl> Ftp;
    TSeen Seen;
};

// ---- uploads ------------------------------------------------------------------------------------

TEST_F(FtpControlTest, FileSetArrivesByteForByteInPlainAndExplicitTls) {
    struct Case {
        const char *name;
        TFtpProtocol protocol;
    } cases[] = {{"plain", fpFtp}, {"TLS commands", fpFtpSsl}};
    // FIXME: TLS on the data connection too (fpFtpSslData) is left out: this curl and the test
    // server cannot agree on the data connection's handshake (curl's own command line fails the
    // same way), so it needs another test server.
    MakeCertificate();
    const auto files = MakeFiles({{"site.html", 3000}, {"site.swf", 200000}, {"site.xml", 0}, {"my page.php", 77}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Seen = {};
        Server.reset();
        fs::remove_all(Dir / "server");
        fs::create_directories(Dir / "server" / "root" / "www" / "search");
        if (c.protocol == fpFtp)
            StartServer();
        else
            StartServer({"--cert", (Dir / "cert.pem").string(), "--key", (Dir / "key.pem").string()});
        Aim(c.protocol);
        Ftp->SetExtraCertificateFile((Dir / "cert.pem").string());
        // The window opens the profile's folder once connected.
        Ftp->OnConnected = [this](TObject *, int, const WideString &) { Ftp->OpenFolder(u"/www/search"); };
        ASSERT_NO_THROW(Ftp->Connect());
        EXPECT_NE(Ftp->State(), fstDisconnected);
        ASSERT_TRUE(PumpUntil([&] { return Ftp->RemotePath() == u"/www/search" && Ftp->State() == fstConnected; }));

        EXPECT_TRUE(UploadAll(files).empty());
        for (const auto &f : files)
            EXPECT_EQ(ReadFile(Dir / "server" / "root" / "www" / "search" / f.filename()), ReadFile(f)) << f;
        EXPECT_EQ(Seen.LastPosition, Seen.LastTotal);
        EXPECT_GT(Seen.LastTotal, 0);

        Ftp->Disconnect();
        EXPECT_EQ(Ftp->State(), fstDisconnected);
        EXPECT_EQ(Seen.Order.back(), "disconnected");
        EXPECT_FALSE(Seen.OffThread);
        EXPECT_FALSE(SawPassword());
        EXPECT_NE(std::find(Seen.Commands.begin(), Seen.Commands.end(), "PASS ****"), Seen.Commands.end());
        const bool tls = std::find_if(Seen.Commands.begin(), Seen.Commands.end(), [](const std::string &C) {
                             return C.rfind("AUTH ", 0) == 0;
                         }) != Seen.Commands.end();
        EXPECT_EQ(tls, c.protocol != fpFtp);
        Ftp->OnConnected = nullptr;
    }
}

// A server that lists the folder itself and its parent (SSH servers do, and some FTP servers) shows
// the folder's own entries only; names that merely begin with dots stay.
TEST_F(FtpControlTest, ListingReportsTheFolderEntries) {
    for (const bool dots : {false, true}) {
        SCOPED_TRACE(dots ? "server lists . and .." : "server lists entries only");
        Seen = {};
        ASSERT_NO_FATAL_FAILURE(ListDocs({"readme.txt", "...", "..x", ".hidden"},
                                         dots ? std::vector<std::string>{"--list-dot-entries"}
                                              : std::vector<std::string>{}));
        ASSERT_TRUE(PumpUntil([&] { return Seen.ListItems.size() >= 4 && Ftp->State() == fstConnected; }));
        Display.ProcessMessages();
        EXPECT_EQ(Ftp->RemotePath(), u"docs");
        std::set<std::string> listed;
        for (const auto &item : Seen.ListItems)
            listed.insert(item.substr(item.rfind(' ') + 1));
        EXPECT_EQ(listed, (std::set<std::string>{"readme.txt", "...", "..x", ".hidden"}));
        EXPECT_EQ(Seen.ListItems.size(), 4u);
        Ftp->Disconnect();
        ASSERT_TRUE(PumpUntil([&] { return Ftp->State() == fstDisconnected; }));
        Server.reset();
    }
}

// Some servers list a folder that does not exist as an empty one. Such a folder must not count as
// opened, or files meant for it would be sent and refused one by one; and checking a folder must
// leave later paths where they were.
TEST_F(FtpControlTest, AFolderThatDoesNotExistIsNotOpenedEvenWhenItListsEmpty) {
    fs::create_directories(Dir / "server" / "root" / "docs");
    StartServer({"--list-missing-as-empty"});
    Aim(fpFtp);
    ASSERT_NO_THROW(Ftp->Connect());
    ASSERT_TRUE(PumpUntil([&] { return Ftp->State() == fstConnected; }));
    const WideString login = Ftp->RemotePath();
    const auto idle = [&] { return Ftp->State() == fstConnected; };

    for (const char16_t *missing : {u"nothere", u"/nothere/either"}) {
        Ftp->OpenFolder(missing);
        ASSERT_TRUE(PumpUntil(idle));
        Display.ProcessMessages();
        EXPECT_EQ(Ftp->RemotePath(), login) << WideToUtf8(missing);
    }
    Ftp->OpenFolder(u"docs");
    ASSERT_TRUE(PumpUntil([&] { return Ftp->RemotePath() == u"docs" && idle(); }));
    // The upload lands in the folder opened, not below it: the login folder was entered again.
    const auto files = MakeFiles({{"search.html", 500}});
    EXPECT_TRUE(UploadAll(files).empty());
    EXPECT_EQ(ReadFile(Dir / "server" / "root" / "docs" / "search.html"), ReadFile(files[0]));
    EXPECT_EQ(Ftp->State(), fstConnected);
}

TEST_F(FtpControlTest, LongListingArrivesWhole) {
    // Hundreds of events in a burst reach the UI through shared deliveries; none may be lost.
    std::set<std::string> names;
    for (int i = 0; i < 400; ++i)
        names.insert("file" + std::to_string(i) + ".txt");
    ASSERT_NO_FATAL_FAILURE(ListDocs({names.begin(), names.end()}));
    ASSERT_TRUE(PumpUntil([&] { return Seen.ListItems.size() >= names.size() && Ftp->State() == fstConnected; }));
    Display.ProcessMessages();
    ASSERT_EQ(Seen.ListItems.size(), names.size());
    std::set<std::string> listed;
    for (const auto &item : Seen.ListItems)
        listed.insert(item.substr(item.rfind(' ') + 1));
    EXPECT_EQ(listed, names);
}

TEST_F(FtpControlTest, EventsOfAFreedComponentAreDropped) {
    ASSERT_NO_FATAL_FAILURE(ListDocs({"readme.txt"}));
    // The listing's events wait in the UI queue while the component goes away.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Ftp->State() != fstConnected && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(Ftp->State(), fstConnected);
    Ftp.reset();
    Display.ProcessMessages();
    EXPECT_TRUE(Seen.ListItems.empty());
}

// ---- refusals -----------------------------------------------------------------------------------

TEST_F(FtpControlTest, WrongPasswordFailsTheConnectWithTheLoginReply) {
    StartServer();
    Aim(fpFtp, "not-the-password");
    try {
        Ftp->Connect();
        FAIL() << "connected with a wrong password";
    } catch (const EFtpError &e) {
        EXPECT_EQ(e.ErrorCode, feLoginDenied);
    }
    EXPECT_EQ(Ftp->LastError(), feLoginDenied);
    EXPECT_EQ(Ftp->State(), fstDisconnected);
    // The upload window shows its login message on this reply.
    EXPECT_NE(std::find_if(Seen.Replies.begin(), Seen.Replies.end(), [](const auto &r) { return r.first == 530; }),
              Seen.Replies.end());
    for (const auto &c : Seen.Commands)
        EXPECT_EQ(c.find("not-the-password"), std::string::npos) << c;
    EXPECT_THROW(Ftp->PutFile(u"/etc/hostname", u"hostname"), EFtpError);
}

TEST_F(FtpControlTest, ChoicesThatCannotBeServedAreRefusedNotDowngraded) {
    MakeCertificate();
    struct Case {
        const char *name;
        bool tlsServer;
        TFtpProtocol protocol;
        const char *extraCert; // "" none, "good" the server's, "missing" a file that is not there
        int expected;
    } cases[] = {
        {"TLS asked of a plain server", false, fpFtpSsl, "", feTlsRefused},
        {"TLS data asked of a plain server", false, fpFtpSslData, "", feTlsRefused},
        {"certificate not trusted", true, fpFtpSsl, "", feCertificate},
        {"extra certificate file missing", true, fpFtpSsl, "missing", feCertificate},
        {"implicit TLS against explicit", true, fpFtpSslImplicit, "good", feTlsRefused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Seen = {};
        Server.reset();
        if (c.tlsServer)
            StartServer({"--cert", (Dir / "cert.pem").string(), "--key", (Dir / "key.pem").string()});
        else
            StartServer();
        Aim(c.protocol);
        const std::string extra = c.extraCert;
        Ftp->SetExtraCertificateFile(extra == "good"      ? (Dir / "cert.pem").string()
                                     : extra == "missing" ? (Dir / "nothing.pem").string()
                                                          : std::string());
        try {
            Ftp->Connect();
            ADD_FAILURE() << "connected";
        } catch (const EFtpError &e) {
            EXPECT_EQ(e.ErrorCode, c.expected) << e.Message();
        }
        EXPECT_EQ(Ftp->State(), fstDisconnected);
        for (const auto &cmd : Seen.Commands) {
            EXPECT_NE(cmd.rfind("USER", 0), 0u) << "credentials went out: " << cmd;
            EXPECT_NE(cmd.rfind("PASS", 0), 0u) << "credentials went out: " << cmd;
        }
    }
}

TEST_F(FtpControlTest, ConnectFailuresCarryTheirOwnErrors) {
    const fs::path noKnownHosts = Dir / "known_hosts_missing";
    struct Case {
        const char *name;
        const char16_t *host;
        int port;
        TFtpProtocol protocol;
        int expected;
        const char *says; // the sentences the user reads
    } cases[] = {
        {"host not found", u"no-such-host.invalid", 21, fpFtp, feHostNotFound,
         "Host not found. No server named \"no-such-host.invalid\" was found."},
        {"nothing listens", u"127.0.0.1", 1, fpFtp, feConnectFailed,
         "Could not connect to the server. The server \"127.0.0.1\" refused the connection on port 1. Check the "
         "port and the connection type."},
        {"host name with a path", u"example.com/x", 21, fpFtp, feHostNotFound,
         "Host not found. A host name is a name alone, without \"ftp://\", a folder or spaces."},
        {"host name with a port", u"example.com:2121", 21, fpFtp, feBadName,
         "The name is not valid. The host name \"example.com:2121\" holds a port; give the port in its own "
         "setting."},
        {"port out of range", u"127.0.0.1", 70000, fpFtp, feBadName,
         "The name is not valid. The port must be a number from 1 to 65535."},
        {"no known hosts for SFTP", u"127.0.0.1", 22, fpSftp, feHostKey, "The server's host key is not among"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Ftp->SetHostname(c.host);
        Ftp->SetPort(c.port);
        Ftp->SetProtocol(c.protocol);
        Ftp->SetKnownHostsFile(noKnownHosts.string());
        try {
            Ftp->Connect();
            ADD_FAILURE() << "connected";
        } catch (const EFtpError &e) {
            EXPECT_EQ(e.Message().find(c.says), 0u) << e.Message();
            for (const char *raw : {"URL using", "Failed to connect", "Could not resolve", "(", ")"})
                EXPECT_EQ(e.Message().find(raw), std::string::npos) << e.Message();
        }
        EXPECT_EQ(Ftp->LastError(), c.expected);
    }
    EXPECT_EQ(Ftp->ErrorText(feHostNotFound), u"Host not found.");
}

// An SSH server on loopback (the system's sshd with keys of its own): its key is checked against
// the known hosts before any password goes out, and a key other than the one they hold for it is
// named as such, not as an unknown host, whose remedy (adding the key) would let an impostor in.
TEST_F(FtpControlTest, SftpTakesOnlyTheKeyTheKnownHostsHoldForTheServer) {
    const fs::path ssh = Dir / "sshd";
    testsupport::TSshTestServer server(ssh);
    if (!server.Available())
        GTEST_SKIP() << "openssh-server is not installed";
    ASSERT_TRUE(server.Up()) << "sshd did not start";
    const int port = server.Port();
    const std::string entry = server.HostEntry();
    struct Case {
        const char *name;
        std::string knownHosts;
        int expected;
        std::string says;
    } cases[] = {
        {"the key the known hosts hold: on to the login", server.KnownHostsLine(), feLoginDenied,
         "The server refused the login."},
        {"another key for this server", server.KnownHostsLine("other_key"), feHostKeyChanged,
         "The server's host key is not the key the known hosts hold for it. The server at \"127.0.0.1\" may not "
         "be the one it claims to be, so nothing was sent to it. If its key was changed on purpose, remove the old "
         "key with ssh-keygen -R \"" + entry + "\""},
        {"keys of other servers only", "[127.0.0.1]:1" + server.KnownHostsLine().substr(entry.size()), feHostKey,
         "The server's host key is not among the known hosts."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(ssh / "known_hosts", c.knownHosts);
        Ftp->SetHostname(u"127.0.0.1");
        Ftp->SetPort(port);
        Ftp->SetProtocol(fpSftp);
        Ftp->SetLogin(u"no-such-user-here");
        Ftp->SetPassword(u"wrong");
        Ftp->SetKnownHostsFile((ssh / "known_hosts").string());
        try {
            Ftp->Connect();
            ADD_FAILURE() << "connected";
        } catch (const EFtpError &e) {
            EXPECT_EQ(e.Message().find(c.says), 0u) << e.Message();
        }
        EXPECT_EQ(Ftp->LastError(), c.expected);
    }
}

TEST_F(FtpControlTest, RemoteNamesMustBeBareNames) {
    StartServer();
    Aim(fpFtp);
    ASSERT_NO_THROW(Ftp->Connect());
    const auto file = MakeFiles({{"a.txt", 10}})[0];
    for (const char16_t *name : {u"", u".", u"..", u"sub/a.txt", u"..\\a.txt", u"a.txt\r\nDELE x"}) {
        try {
            Ftp->PutFile(Utf8ToWide(file.string()), name);
            ADD_FAILURE() << "accepted " << WideToUtf8(name);
        } catch (const EFtpError &e) {
            EXPECT_EQ(e.ErrorCode, feBadName);
        }
    }
    EXPECT_TRUE(fs::is_empty(Dir / "server" / "root"));
}

TEST_F(FtpControlTest, ALocalFileThatIsALinkIsNotSent) {
    StartServer();
    Aim(fpFtp);
    ASSERT_NO_THROW(Ftp->Connect());
    const auto secret = MakeFiles({{"secret.txt", 40}})[0];
    const fs::path link = Dir / "local" / "ding.mp3";
    fs::create_symlink(secret, link);
    EXPECT_EQ(UploadAll({link}), std::vector<std::string>{"ding.mp3"});
    ASSERT_EQ(Seen.Done.size(), 1u);
    EXPECT_EQ(Seen.Done[0].first, feLocalFile);
    EXPECT_FALSE(fs::exists(Dir / "server" / "root" / "ding.mp3"));
}

// ---- transfers that end badly --------------------------------------------------------------------

TEST_F(FtpControlTest, ServerGoneMidUploadFailsEveryFileNotUploaded) {
    StartServer({"--read-limit", "65536"});
    Aim(fpFtp);
    ASSERT_NO_THROW(Ftp->Connect());
    const auto files = MakeFiles({{"big.swf", 16u << 20}, {"site.html", 100}, {"site.php", 100}});
    const auto failed = UploadAll(files, [&] {
        ASSERT_TRUE(PumpUntil([&] { return Seen.LastPosition > 0; }));
        Server->Kill();
    });
    EXPECT_EQ(failed, (std::vector<std::string>{"big.swf", "site.html", "site.php"}));
    for (const auto &[code, text] : Seen.Done)
        EXPECT_NE(code, feNone) << text;
}

TEST_F(FtpControlTest, DisconnectDuringAnUploadStopsItCleanly) {
    StartServer({"--read-limit", "65536"});
    Aim(fpFtp);
    ASSERT_NO_THROW(Ftp->Connect());
    const auto big = MakeFiles({{"big.swf", 16u << 20}})[0];
    Ftp->PutFile(Utf8ToWide(big.string()), u"big.swf");
    ASSERT_TRUE(PumpUntil([&] { return Seen.LastPosition > 0; }));
    const auto start = std::chrono::steady_clock::now();
    Ftp->Disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(Seen.Order, (std::vector<std::string>{"done", "disconnected"}));
    ASSERT_EQ(Seen.Done.size(), 1u);
    EXPECT_EQ(Seen.Done[0].first, feCancelled);
    EXPECT_EQ(Ftp->State(), fstDisconnected);
    // The component can connect again afterwards.
    ASSERT_NO_THROW(Ftp->Connect());
    EXPECT_EQ(Ftp->State(), fstConnected);
}

// A server that refuses a file (a folder that does not exist, no right to write there) may keep the
// data connection open. Nothing of the file was sent, so there is nothing to wait for: the refusal
// ends the put at once and the next file goes on.
TEST_F(FtpControlTest, ARefusedFileFailsAtOnceAndTheNextFileGoesOn) {
    StartServer({"--refuse-uploads"});
    Aim(fpFtp);
    Ftp->SetStallTimeout(10000);
    ASSERT_NO_THROW(Ftp->Connect());
    const auto files = MakeFiles({{"search.html", 900}, {"search.txt", 200000}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(UploadAll(files), (std::vector<std::string>{"search.html", "search.txt"}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    ASSERT_EQ(Seen.Done.size(), 2u);
    for (const auto &[code, text] : Seen.Done) {
        EXPECT_NE(code, feNone);
        EXPECT_NE(code, feStalled) << text;
    }
    EXPECT_EQ(Ftp->State(), fstConnected) << "the control connection stays for the next command";
}

TEST_F(FtpControlTest, TransferWithoutProgressFailsAfterTheStallTimeout) {
    StartServer({"--read-limit", "65536"});
    Aim(fpFtp);
    // The throttled server takes in a burst once a second; a stop of the server ends the bursts.
    Ftp->SetStallTimeout(3000);
    ASSERT_NO_THROW(Ftp->Connect());
    const auto big = MakeFiles({{"big.swf", 16u << 20}})[0];
    Ftp->PutFile(Utf8ToWide(big.string()), u"big.swf");
    ASSERT_TRUE(PumpUntil([&] { return Seen.LastPosition > 0 || !Seen.Done.empty(); }));
    ASSERT_TRUE(Seen.Done.empty()) << Seen.Done[0].second;
    Server->Signal(SIGSTOP);
    ASSERT_TRUE(PumpUntil([&] { return !Seen.Done.empty(); }, 30000));
    EXPECT_EQ(Seen.Done[0].first, feStalled) << Seen.Done[0].second;
    Server->Signal(SIGCONT);
}

} // namespace

namespace {

// ---- waits and stops -----------------------------------------------------------------------------
// Timeouts are shrunk to a few seconds so that the rules show without minute-long waits.

TEST_F(FtpControlTest, FinalAnswerWaitIsCutOnlyByTheStallTimeout) {
    // The server holds back the answer that ends an upload (as one still writing to a slow disk
    // does) for longer than a reply may take while logging in.
    StartServer({"--final-reply-delay", "2.5"});
    Aim(fpFtp);
    Ftp->SetConnectTimeout(1000);
    const auto file = MakeFiles({{"page.html", 5000}});
    struct Case {
        const char *name;
        int stallMs;
        int expected;
    } cases[] = {{"answer within the stall timeout", 6000, feNone}, {"no answer within it", 1000, feStalled}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Seen = {};
        Ftp->SetStallTimeout(c.stallMs);
        ASSERT_NO_THROW(Ftp->Connect());
        Ftp->PutFile(Utf8ToWide(file[0].string()), u"page.html");
        ASSERT_TRUE(PumpUntil([&] { return !Seen.Done.empty(); }));
        EXPECT_EQ(Seen.Done[0].first, c.expected) << Seen.Done[0].second;
        Ftp->Disconnect();
    }
}

TEST_F(FtpControlTest, DisconnectResetsTheDataConnectionSoTheServerNeverCompletesTheFile) {
    const fs::path events = Dir / "events";
    StartServer({"--read-limit", "262144", "--events-file", events.string()});
    Aim(fpFtp);
    ASSERT_NO_THROW(Ftp->Connect());
    const auto big = MakeFiles({{"big.swf", 2u << 20}})[0];
    Ftp->PutFile(Utf8ToWide(big.string()), u"big.swf");
    ASSERT_TRUE(PumpUntil([&] { return Seen.LastPosition > 0; }));
    // The server stops reading: what the client sent waits in the socket buffers.
    Server->Signal(SIGSTOP);
    PumpUntil([&] { return false; }, 500);
    const auto start = std::chrono::steady_clock::now();
    Ftp->Disconnect();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    ASSERT_EQ(Seen.Done.size(), 1u);
    EXPECT_EQ(Seen.Done[0].first, feCancelled);
    Server->Signal(SIGCONT);
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(events) && fs::file_size(events) > 0; }));
    // An orderly close would have let the server read every buffered byte and keep a whole file.
    std::istringstream line(ReadFile(events));
    std::string word, name;
    std::uintmax_t size = 0;
    line >> word >> name >> size;
    EXPECT_EQ(name, "big.swf");
    EXPECT_LT(size, fs::file_size(big));
}

TEST_F(FtpControlTest, SilentServerIsNotAnsweringAndAConnectCanBeStopped) {
    // Listening without ever accepting: the connection is made, but no greeting ever comes.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len), 0);
    Ftp->SetHostname(u"127.0.0.1");
    Ftp->SetPort(ntohs(addr.sin_port));
    Ftp->SetConnectTimeout(1000);
    try {
        Ftp->Connect();
        ADD_FAILURE() << "connected to a server that never answered";
    } catch (const EFtpError &e) {
        EXPECT_EQ(e.ErrorCode, feNoAnswer) << e.Message();
    }
    EXPECT_EQ(Ftp->ErrorText(feNoAnswer), u"The server did not answer.");

    // Connecting runs off the caller's thread; a Disconnect ends it at once.
    Ftp->SetConnectTimeout(30000);
    std::vector<int> outcome;
    Ftp->OnConnected = [&](TObject *, int Code, const WideString &) { outcome.push_back(Code); };
    const auto start = std::chrono::steady_clock::now();
    Ftp->BeginConnect();
    EXPECT_TRUE(outcome.empty());
    PumpUntil([&] { return false; }, 200);
    Ftp->Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return !outcome.empty(); }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(outcome, std::vector<int>{feCancelled});
    EXPECT_EQ(Ftp->State(), fstDisconnected);
    ::close(listener);
}

} // namespace

namespace {

// A server that reads slowly but steadily keeps an upload alive, even once the last bytes wait in
// the socket buffers and the client has nothing more to hand over: the stall clock follows what
// the server takes. The rate and stall limit are shrunk from the field case so the same shape shows
// in seconds; FTP_REAL_TIME=1 runs the field case itself (2 MB at 20 KB/s, about 100 s, 60 s limit).
TEST_F(FtpControlTest, SlowSteadyServerIsNeverCutOff) {
    const bool realTime = std::getenv("FTP_REAL_TIME") != nullptr;
    const size_t size = realTime ? 2000000 : 1u << 20;
    // Reading the file takes the server well over the stall limit (16 s against 6 s), and the limit leaves room
    // for a loaded machine that starves the server's process now and then. A small receive buffer keeps what is
    // in flight to what a distant server's window holds: on loopback the kernel would otherwise take the whole
    // file at once, and the upload would wait for the final reply with nothing left to show that it moves.
    StartServer({"--read-limit", realTime ? "20480" : "65536", "--receive-buffer", "65536"});
    Aim(fpFtp);
    Ftp->SetStallTimeout(realTime ? 60000 : 6000);
    ASSERT_NO_THROW(Ftp->Connect());
    const auto file = MakeFiles({{"slow.swf", size}})[0];
    std::vector<std::int64_t> positions;
    Ftp->OnProgress = [&](TObject *, std::int64_t Pos, std::int64_t) { positions.push_back(Pos); };
    const auto start = std::chrono::steady_clock::now();
    Ftp->PutFile(Utf8ToWide(file.string()), u"slow.swf");
    ASSERT_TRUE(PumpUntil([&] { return !Seen.Done.empty(); }, realTime ? 200000 : 60000));
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(Seen.Done[0].first, feNone) << Seen.Done[0].second << " after " << secs << " s";
    EXPECT_TRUE(ReadFile(Dir / "server" / "root" / "slow.swf") == ReadFile(file));
    // The position follows what the server takes, step by step, not what the kernel buffered at once.
    ASSERT_FALSE(positions.empty());
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    const std::set<std::int64_t> steps(positions.begin(), positions.end());
    EXPECT_GE(std::count_if(steps.begin(), steps.end(), [size](std::int64_t P) { return P > 0 && P < std::int64_t(size); }), 3);
    EXPECT_EQ(positions.back(), std::int64_t(size));
    if (realTime)
        std::printf("real-time slow upload: %zu bytes in %.1f s\n", size, secs);
}

} // namespace
