// The upload road on the headless display against a real FTP server on loopback: from a saved
// project's file list through the sites window into the upload window, to "Done." only when every
// file went up; a server that goes away, a Close in the middle, wrong logins, and the size texts.
#include "publish_fixture.h"
#include "label_text.h"

#include "app/publish/crypto_fix.h"
#include "platform/net/ftp_control.h"
#include "platform/system/registry.h"
#include "platform/testing/self_signed_tls_server.h"
#include "platform/testing/ssh_test_server.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/list_box.h"
#include "platform/ui/stdctrls/range_controls.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "controls/sx_pages.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

const std::vector<std::string> ProjectFiles = {"shop.swf", "shop.html", "shop.xml", "shop.txt", "shop.php"};

TEST(TransferSizeText, BytesKilobytesMegabytesGigabytes) {
    struct Case {
        std::int64_t bytes;
        const char *text;
    } cases[] = {
        {-5, "0"},
        {0, "0"},
        {1, "1 Bytes"},
        {1023, "1023 Bytes"},
        {1024, "1 KB"},
        {1048575, "1023 KB"},
        {1048576, "1.00 MB"},
        {1572864, "1.50 MB"},
        {1073741824, "1.00 GB"},
        {1234LL * 1073741824LL + 536870912LL, "1,234.50 GB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatTransferSize(c.bytes), c.text) << c.bytes;
    // The separators are the program's, not fixed characters.
    const TFormatSettings keep = FormatSettings;
    FormatSettings.DecimalSeparator = ',';
    FormatSettings.ThousandSeparator = '.';
    EXPECT_EQ(FormatTransferSize(1048576), "1,00 MB");
    EXPECT_EQ(FormatTransferSize(1234LL * 1073741824LL), "1.234,00 GB");
    FormatSettings = keep;
}

TEST(TransferSizeText, ProgressUnitsAreThousandsNeverNegative) {
    struct Case {
        std::int64_t bytes;
        int units;
    } cases[] = {{-4000, 0}, {0, 0}, {999, 0}, {1000, 1}, {5'500'000, 5500}, {1LL << 50, INT32_MAX}};
    for (const auto &c : cases)
        EXPECT_EQ(ProgressUnits(c.bytes), c.units) << c.bytes;
}

class UploadTest : public PublishTest {
  protected:
    void SetUp() override {
        PublishTest::SetUp();
        if (!TLoopbackFtp::Available())
            GTEST_SKIP() << "python3-pyftpdlib is not installed";
    }
    // From the main window's upload list to a connected upload window, through "Connect" or Enter
    // in an editor.
    enum TConnectBy { cbButton, cbEnter };
    // Folder, when given, is typed into the site's "Initial Host Folder" first.
    void OpenAndConnect(const AnsiString &Password, TConnectBy By = cbButton, const char *Folder = nullptr) {
        UploadEntry(Doc->GetUploadFiles());
        ASSERT_NE(winServers, nullptr);
        ASSERT_TRUE(winServers->Visible());
        Display.ProcessMessages();
        SelectSite(0);
        ASSERT_EQ(winServers->Selected(), 0);
        EXPECT_EQ(winServers->txtPassword->Text(), Password);
        if (Folder)
            winServers->txtHostDirName->SetText(Folder);
        if (By == cbButton) {
            Display.ClickControl(winServers->btnOk);
        } else {
            winServers->txtHostDirName->SetFocus();
            Display.PressKey(VK_RETURN);
        }
        ASSERT_NE(winFTP, nullptr);
        EXPECT_FALSE(winServers->Visible());
    }
    std::string Remote(const std::string &Name) const { return ReadFile(Server->Root + "/www/" + Name); }
    static bool Transferring() { return winFTP && winFTP->fileProgress->Position() > 0; }
};

TEST_F(UploadTest, SavedProjectGoesUpByteForByteAndEndsInDone) {
    // Throttled so that the progress can be seen on the way.
    StartServer({"--read-limit", "262144"});
    std::filesystem::create_directories(Server->Root + "/www");
    WriteFile(Server->Root + "/www/old.html", "x");
    StoreSite("Loopback", TLoopbackFtp::Secret, "/www");
    SaveProject(600000);

    OpenAndConnect(TLoopbackFtp::Secret);
    EXPECT_EQ(winFTP->Label2->Caption(), "Connected");
    EXPECT_EQ(winFTP->Caption(), "Remote Server - Loopback");
    // The profile's folder is opened and listed once connected.
    ASSERT_TRUE(PumpUntil([] { return winFTP->FolderView->Count() > 0; }));
    EXPECT_EQ(winFTP->Label1->Caption(), "Remote Path: /www");
    Display.SaveSnapshot(winFTP->Handle(), TEST_BINARY_DIR "/publish_upload_connected.png");

    bool buttonWasDisabled = false;
    AnsiString progressText;
    When(Transferring, [&] {
        buttonWasDisabled = !winFTP->SxBitBtn1->Enabled();
        progressText = winFTP->Label3->Caption();
        EXPECT_TRUE(winFTP->fileProgress->Visible());
        winFTP->PageControl1->SetActivePageIndex(1); // the owner looks at the log
        Display.ProcessMessages();
        Display.SaveSnapshot(winFTP->Handle(), TEST_BINARY_DIR "/publish_upload_running.png");
    });
    Display.ClickControl(winFTP->SxBitBtn1);

    EXPECT_TRUE(buttonWasDisabled);
    EXPECT_NE(progressText.find(" of "), AnsiString::npos) << progressText;
    EXPECT_TRUE(winFTP->FailedFiles().empty());
    EXPECT_NE(LogText().find("Done."), AnsiString::npos);
    EXPECT_FALSE(winFTP->Visible());
    EXPECT_TRUE(Script.empty());
    EXPECT_EQ(PendingUploads, nullptr);
    for (const auto &name : ProjectFiles)
        EXPECT_TRUE(Remote(name) == ReadFile(Root + "project/" + name)) << name;
    const AnsiString log = LogText();
    for (const auto &name : ProjectFiles)
        EXPECT_NE(log.find("UPLOADING: " + Root + "project/" + name), AnsiString::npos) << name;
    EXPECT_NE(log.find("PASS ****"), AnsiString::npos);
    // The password is in no log line and in the store only in its stored form.
    EXPECT_EQ(log.find(TLoopbackFtp::Secret), AnsiString::npos);
    EXPECT_EQ(StoreText().find(TLoopbackFtp::Secret), std::string::npos);
    EXPECT_NE(StoreText().find("qv1:"), std::string::npos);
}

TEST_F(UploadTest, ExplicitTlsGoesUpOnlyWithATrustedCertificate) {
    const std::string cert = Root + "cert.pem", key = Root + "key.pem";
    ASSERT_TRUE(testsupport::MakeSelfSignedCertificate(cert, key));
    StartServer({"--cert", cert, "--key", key});
    std::filesystem::create_directories(Server->Root + "/www");
    StoreSite("Secure", TLoopbackFtp::Secret, "/www", ctFtpSsl);
    SaveProject(5000);
    struct Case {
        const char *name;
        bool trusted;
    } cases[] = {{"certificate not trusted: refused, never downgraded", false}, {"certificate trusted", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey("\\Software\\Quillvane Software\\Internet", true));
            reg.WriteString("ExtraCertificateFile", c.trusted ? cert : std::string());
        }
        OpenAndConnect(TLoopbackFtp::Secret, cbEnter);
        const AnsiString log = LogText();
        EXPECT_NE(log.find("AUTH"), AnsiString::npos);
        if (!c.trusted) {
            EXPECT_EQ(winFTP->Label2->Caption(), "Error Connecting");
            EXPECT_EQ(log.find("USER"), AnsiString::npos) << "credentials went out without TLS";
            winFTP->Close();
            continue;
        }
        // Straight after the connect, while the folder listing may still run.
        Display.ClickControl(winFTP->SxBitBtn1);
        EXPECT_TRUE(winFTP->FailedFiles().empty());
        for (const auto &name : ProjectFiles)
            EXPECT_TRUE(Remote(name) == ReadFile(Root + "project/" + name)) << name;
    }
}

// A server that wants its data connections encrypted refuses the listing of "FTP + SSL", which
// protects the commands only: the message names the connection type, not the folder, which is there.
TEST_F(UploadTest, TlsForCommandsOnlyOnAServerThatEncryptsItsDataNamesTheConnectionType) {
    const std::string cert = Root + "cert.pem", key = Root + "key.pem";
    ASSERT_TRUE(testsupport::MakeSelfSignedCertificate(cert, key));
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey("\\Software\\Quillvane Software\\Internet", true));
        reg.WriteString("ExtraCertificateFile", cert);
    }
    StartServer({"--cert", cert, "--key", key, "--tls-data-required"});
    std::filesystem::create_directories(Server->Root + "/www");
    StoreSite("Secure", TLoopbackFtp::Secret, "/www", ctFtpSsl);
    SaveProject(5000);
    OpenAndConnect(TLoopbackFtp::Secret);
    // Said as soon as the folder's listing is refused, and again at the upload.
    EXPECT_EQ(winFTP->Label2->Caption(), "Connected, but the folder \"/www\" could not be opened");
    EXPECT_NE(LogText().find("The server refused to list the folder \"/www\" over a data connection without "
                             "encryption. Choose the connection type \"FTP + SSL + Data\""),
              AnsiString::npos)
        << LogText();
    AnsiString text;
    AnswerBox("OK", &text);
    Display.ClickControl(winFTP->SxBitBtn1);
    EXPECT_EQ(text, "The server refused to list the folder \"/www\" over a data connection without encryption, so "
                    "nothing was uploaded. Choose the connection type \"FTP + SSL + Data\" for this site in My Sites.")
        << LogText();
    EXPECT_EQ(winFTP->FailedFiles().size(), ProjectFiles.size());
    winFTP->Close();
}

TEST_F(UploadTest, ServerGoneMidUploadNamesEveryFileNotUploaded) {
    StartServer({"--read-limit", "65536"});
    std::filesystem::create_directories(Server->Root + "/www");
    StoreSite("Slow", TLoopbackFtp::Secret, "/www");
    SaveProject(16u << 20);
    OpenAndConnect(TLoopbackFtp::Secret);

    When(Transferring, [&] { Server->Kill(); });
    AnsiString summary;
    AnswerBox("OK", &summary);
    Display.ClickControl(winFTP->SxBitBtn1);

    EXPECT_EQ(winFTP->Label2->Caption(), "Upload failed.");
    EXPECT_EQ(LogText().find("Done."), AnsiString::npos);
    std::vector<AnsiString> expected(ProjectFiles.begin(), ProjectFiles.end());
    EXPECT_EQ(winFTP->FailedFiles(), expected);
    for (const auto &name : ProjectFiles)
        EXPECT_NE(summary.find(name), AnsiString::npos) << summary;
    EXPECT_NE(LogText().find("NOT UPLOADED: shop.php"), AnsiString::npos);
    // The window stays to show what happened, and the button works again.
    EXPECT_TRUE(winFTP->Visible());
    EXPECT_TRUE(winFTP->SxBitBtn1->Enabled());
    Display.ProcessMessages();
    Display.SaveSnapshot(winFTP->Handle(), TEST_BINARY_DIR "/publish_upload_failed.png");
}

TEST_F(UploadTest, CloseDuringAnUploadStopsItCleanly) {
    StartServer({"--read-limit", "65536"});
    std::filesystem::create_directories(Server->Root + "/www");
    StoreSite("Slow", TLoopbackFtp::Secret, "/www");
    SaveProject(16u << 20);
    OpenAndConnect(TLoopbackFtp::Secret);

    std::chrono::steady_clock::time_point closedAt;
    When(Transferring, [&] {
        closedAt = std::chrono::steady_clock::now();
        Display.ClickControl(winFTP->SxBitBtn2);
    });
    // No message box may follow: the script has no answer for one.
    Display.ClickControl(winFTP->SxBitBtn1);

    EXPECT_LT(std::chrono::steady_clock::now() - closedAt, std::chrono::seconds(5));
    EXPECT_FALSE(winFTP->Visible());
    EXPECT_FALSE(winFTP->Uploading());
    EXPECT_EQ(winFTP->Label2->Caption(), "Disconnected");
    EXPECT_EQ(winFTP->FailedFiles().size(), ProjectFiles.size());
    EXPECT_EQ(winFTP->FtpControl1->State(), fstDisconnected);
    EXPECT_EQ(PendingUploads, nullptr);
    EXPECT_TRUE(Script.empty());
    // The half-sent movie is not reported as uploaded, and nothing after it was started.
    EXPECT_FALSE(std::filesystem::exists(Server->Root + "/www/shop.html"));
}

TEST_F(UploadTest, RefusedLoginsShowTheLoginMessageAndNeverThePassword) {
    StartServer();
    struct Case {
        const char *name;
        bool anonymous;
        const char *password;
        const char *userLine;
    } cases[] = {
        {"wrong password", false, "not-the-secret", "USER publisher"},
        {"anonymous logs in as anonymous whatever the profile holds", true, TLoopbackFtp::Secret, "USER anonymous"},
    };
    winFTP = CreateForm<TwinFTP>(Application);
    winFTP->Show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QuorServerData profile(nullptr);
        profile.ItemName = "Site";
        profile.HostName = "127.0.0.1";
        profile.Username = TLoopbackFtp::User;
        profile.Password = c.password;
        profile.Anonymous = c.anonymous;
        AnsiString text;
        AnswerBox("OK", &text);
        EXPECT_FALSE(winFTP->ConnectToProfile(profile.HostName, profile.Username, profile.Password, &profile,
                                              Server->Port, false));
        EXPECT_EQ(text, "Login Error: The Username and/or Password supplied are incorrect.\n\rPlease check your "
                        "server settings and try again.");
        EXPECT_EQ(winFTP->Label2->Caption(), "Error Connecting");
        const AnsiString log = LogText();
        EXPECT_NE(log.find(c.userLine), AnsiString::npos) << log;
        EXPECT_EQ(log.find(c.password), AnsiString::npos);
    }
}

// An SSH server refuses a login without a reply that says so: the window says it all the same, in
// the same words, with the reason in the log.
TEST_F(UploadTest, ARefusedSftpLoginShowsTheLoginMessageToo) {
    const std::filesystem::path folder = Root + "sshd";
    testsupport::TSshTestServer ssh(folder);
    if (!ssh.Available())
        GTEST_SKIP() << "openssh-server is not installed";
    ASSERT_TRUE(ssh.Up()) << "sshd did not start";
    WriteFile((folder / "known_hosts").string(), ssh.KnownHostsLine());
    winFTP = CreateForm<TwinFTP>(Application);
    winFTP->Show();
    winFTP->FtpControl1->SetKnownHostsFile((folder / "known_hosts").string());
    QuorServerData profile(nullptr);
    profile.ItemName = "Site";
    profile.HostName = "127.0.0.1";
    profile.Username = "no-such-user-here";
    profile.Password = "not-the-secret";
    profile.Protocol = ctSftp;
    AnsiString text;
    AnswerBox("OK", &text);
    EXPECT_FALSE(winFTP->ConnectToProfile(profile.HostName, profile.Username, profile.Password, &profile, ssh.Port(),
                                          false));
    EXPECT_EQ(text, "Login Error: The Username and/or Password supplied are incorrect.\n\rPlease check your "
                    "server settings and try again.");
    EXPECT_EQ(winFTP->Label2->Caption(), "Error Connecting");
    const AnsiString log = LogText();
    EXPECT_NE(log.find("The server refused the login."), AnsiString::npos) << log;
    EXPECT_EQ(log.find(profile.Password), AnsiString::npos);
}

// "Upload Files Here" waits for a connection: before it there is nowhere to put the files, and
// the window never says "Done.".
TEST_F(UploadTest, NotConnectedTheUploadWaitsAndNeverSaysDone) {
    winFTP = CreateForm<TwinFTP>(Application);
    winFTP->Show();
    Display.ProcessMessages();
    PendingUploads = std::make_unique<TStringList>();
    PendingUploads->Add("shop.html");
    PendingUploads->Add("shop.php");
    EXPECT_FALSE(winFTP->SxBitBtn1->Enabled());
    Display.ClickControl(winFTP->SxBitBtn1);
    Display.ProcessMessages();
    EXPECT_NE(winFTP->Label2->Caption(), "Done.");
    EXPECT_TRUE(winFTP->Visible());
    EXPECT_EQ(PendingUploads->Count(), 2);
}

TEST_F(UploadTest, EveryConnectTakesBothLoginAndPasswordFromItsProfile) {
    winFTP = CreateForm<TwinFTP>(Application);
    winFTP->Show();
    struct Case {
        const char *name;
        const char *user, *password;
        bool anonymous;
        const char16_t *login, *sentPassword;
    } cases[] = {
        {"first site", "alice", "alice-pw", false, u"alice", u"alice-pw"},
        {"no password: the last site's is not reused", "bob", "", false, u"bob", u""},
        {"no user name either", "", "", false, u"", u""},
        {"anonymous whatever is stored", "carol", "carol-pw", true, u"anonymous", u"Ferrowmint42@"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QuorServerData profile(nullptr);
        profile.HostName = "127.0.0.1";
        profile.Username = c.user;
        profile.Password = c.password;
        profile.Anonymous = c.anonymous;
        // Nothing listens on port 1: the connect fails at once, after the values were set.
        EXPECT_FALSE(
            winFTP->ConnectToProfile(profile.HostName, profile.Username, profile.Password, &profile, 1, false));
        EXPECT_EQ(winFTP->FtpControl1->Login(), c.login);
        EXPECT_EQ(winFTP->FtpControl1->Password(), c.sentPassword);
    }
}

TEST_F(UploadTest, UnknownHostTellsTheOwnerToCheckTheName) {
    winFTP = CreateForm<TwinFTP>(Application);
    winFTP->Show();
    QuorServerData profile(nullptr);
    profile.HostName = "no-such-host.invalid";
    AnsiString text;
    AnswerBox("OK", &text);
    EXPECT_FALSE(winFTP->ConnectToProfile(profile.HostName, "", "", &profile, 21, false));
    EXPECT_EQ(text, "Site not found. Make sure you are connected to the internet and your hostname is spelled "
                    "correctly.");
    EXPECT_NE(LogText().find("Host not found."), AnsiString::npos);
}

// ---- where the files go, and connecting ---------------------------------------------------------

TEST_F(UploadTest, FilesGoExactlyIntoTheProfilesFolderOrNowhere) {
    namespace fs = std::filesystem;
    StartServer();
    SaveProject(3000);
    struct Case {
        const char *name;
        const char *folder;
        bool uploads;
        const char *path;   // shown above the folder's listing
        const char *status; // once the folder is listed
    } cases[] = {
        {"a parent segment is sent as written", "../www", true, "Remote Path: ../www", "Connected"},
        {"a folder below the login folder", "www", true, "Remote Path: www", "Connected"},
        // Its listing has no line to show the path with.
        {"an empty folder", "empty", true, "Remote Path: empty", "Connected"},
        {"a folder the server does not have", "/missing", false, "Remote Path:",
         "Connected, but the folder \"/missing\" could not be opened"},
    };
    StoreSite("Site", TLoopbackFtp::Secret, "");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Server->Root);
        fs::create_directories(Server->Root + "/www");
        fs::create_directories(Server->Root + "/empty");
        WriteFile(Server->Root + "/www/old.html", "x");
        OpenAndConnect(TLoopbackFtp::Secret, cbButton, c.folder);
        EXPECT_EQ(winFTP->Label2->Caption(), c.status);
        // Never the folder that the last connection listed.
        PumpUntil([&] { return winFTP->Label1->Caption() == c.path; });
        EXPECT_EQ(winFTP->Label1->Caption(), c.path);
        AnsiString text;
        if (!c.uploads)
            AnswerBox("OK", &text);
        Display.ClickControl(winFTP->SxBitBtn1);
        EXPECT_TRUE(Script.empty());
        if (c.uploads) {
            EXPECT_TRUE(winFTP->FailedFiles().empty());
            const std::string into = Server->Root + (c.folder == std::string("empty") ? "/empty/" : "/www/");
            for (const auto &name : ProjectFiles)
                EXPECT_TRUE(ReadFile(into + name) == ReadFile(Root + "project/" + name)) << name;
            EXPECT_NE(LogText().find(AnsiString(c.folder) + "/shop.html"), AnsiString::npos) << LogText();
        } else {
            EXPECT_NE(text.find(AnsiString("\"") + c.folder + "\""), AnsiString::npos) << text;
            EXPECT_EQ(winFTP->FailedFiles().size(), ProjectFiles.size());
            EXPECT_NE(winFTP->Label2->Caption(), "Done.");
            winFTP->Close();
        }
        // Nothing lands in the login folder in the profile folder's place.
        for (const auto &name : ProjectFiles)
            EXPECT_FALSE(fs::exists(Server->Root + "/" + name)) << name;
    }
}

// Folder and file names may hold "&": the path and the status lines show every character of them.
TEST_F(UploadTest, NamesWithAnAmpersandAreShownWhole) {
    namespace fs = std::filesystem;
    StartServer();
    SaveProject(100);
    fs::create_directories(Server->Root + "/Tom & Jerry");
    StoreSite("Site", TLoopbackFtp::Secret, "");
    OpenAndConnect(TLoopbackFtp::Secret, cbButton, "Tom & Jerry");
    ASSERT_TRUE(PumpUntil([] { return winFTP->Label1->Caption() != "Remote Path:"; }));
    ExpectShownWhole(winFTP->Label1, "Remote Path: Tom & Jerry");
    winFTP->Close();
    OpenAndConnect(TLoopbackFtp::Secret, cbButton, "/Tom & Tom");
    ExpectShownWhole(winFTP->Label2, "Connected, but the folder \"/Tom & Tom\" could not be opened");
    winFTP->Close();
}

TEST_F(UploadTest, ServerDirectoryShowsTheLoginFolderWhenTheProfileNamesNone) {
    StartServer();
    WriteFile(Server->Root + "/index.html", "home");
    StoreSite("Home", TLoopbackFtp::Secret, "");
    SaveProject(100);
    OpenAndConnect(TLoopbackFtp::Secret);
    ASSERT_TRUE(PumpUntil([] { return winFTP->FolderView->Count() > 0; }));
    EXPECT_NE(winFTP->FolderView->Items()->Strings(0).find("index.html"), AnsiString::npos);
    EXPECT_EQ(winFTP->Label1->Caption(), "Remote Path: /");
    EXPECT_EQ(winFTP->Caption(), "Remote Server - Home");
    // A connect that fails shows nothing of the last one: no folder, no path, no profile name.
    QuorServerData gone(nullptr);
    gone.ItemName = "Gone";
    gone.HostName = "127.0.0.1";
    EXPECT_FALSE(winFTP->ConnectToProfile(gone.HostName, "", "", &gone, 1, false)); // nothing listens on port 1
    EXPECT_EQ(winFTP->Label2->Caption(), "Error Connecting");
    EXPECT_EQ(winFTP->FolderView->Count(), 0);
    EXPECT_EQ(winFTP->Label1->Caption(), "Remote Path:");
    EXPECT_EQ(winFTP->Caption(), "Remote Server");
}

// The log fills while its page is hidden; opened, it shows the conversation from its start, as far
// as the page holds, and the last line can be scrolled to.
TEST_F(UploadTest, TheLogPageShowsTheConversationWhenOpened) {
    StartServer();
    StoreSite("Home", TLoopbackFtp::Secret, "");
    SaveProject(100);
    OpenAndConnect(TLoopbackFtp::Secret);
    ASSERT_TRUE(PumpUntil([] { return winFTP->FtpControl1->State() == fstConnected; }));
    Display.ProcessMessages();
    TRichEdit *log = winFTP->loglistview;
    const int lines = log->Lines()->Count();
    ASSERT_GT(lines, 5);
    winFTP->PageControl1->SetActivePageIndex(1);
    Display.ProcessMessages();
    ASSERT_TRUE(log->Visible() && log->Parent()->Visible());
    const int fit = log->ClientHeight() / std::max(1, log->Canvas()->TextHeight("Ag"));
    ASSERT_GT(fit, lines) << "the page holds the whole conversation";
    EXPECT_EQ(log->TopRow(), 0) << "the first lines are scrolled out of a page that holds them all";
    Display.SaveSnapshot(winFTP->Handle(), TEST_BINARY_DIR "/upload_log_page.png");
}

TEST_F(UploadTest, ServerDirectoryShowsWhatAnUploadLeftOnTheServer) {
    StartServer();
    std::filesystem::create_directories(Server->Root + "/www");
    WriteFile(Server->Root + "/www/old.html", "x");
    StoreSite("Site", TLoopbackFtp::Secret, "/www");
    SaveProject(100);
    OpenAndConnect(TLoopbackFtp::Secret);
    ASSERT_TRUE(PumpUntil([] { return winFTP->FolderView->Count() == 1; }));
    // One file goes missing before the upload: the window stays and shows the folder as it is now.
    std::filesystem::remove((Root + "project/shop.php").c_str());
    AnswerBox("OK");
    Display.ClickControl(winFTP->SxBitBtn1);
    EXPECT_EQ(winFTP->FailedFiles(), std::vector<AnsiString>{"shop.php"});
    auto listed = [](const char *Name) {
        for (int i = 0; i < winFTP->FolderView->Count(); ++i)
            if (winFTP->FolderView->Items()->Strings(i).find(Name) != AnsiString::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil([&] { return listed("shop.html"); }));
    EXPECT_TRUE(listed("old.html"));
    EXPECT_FALSE(listed("shop.php"));
}

// Listens on loopback without ever accepting: connections are made, but no greeting comes.
class TSilentServer {
  public:
    TSilentServer() {
        FSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (FSocket >= 0 && ::bind(FSocket, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
            ::listen(FSocket, 4) == 0 && ::getsockname(FSocket, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
            Port = ntohs(addr.sin_port);
    }
    ~TSilentServer() {
        if (FSocket >= 0)
            ::close(FSocket);
    }
    TSilentServer(const TSilentServer &) = delete;
    TSilentServer &operator=(const TSilentServer &) = delete;
    int Port = 0;

  private:
    int FSocket = -1;
};

TEST_F(UploadTest, ConnectingLeavesTheWindowLiveCloseStopsItAndSilenceIsNamed) {
    TSilentServer silent;
    ASSERT_GT(silent.Port, 0);
    winFTP = CreateForm<TwinFTP>(Application);
    winFTP->Show();
    QuorServerData profile(nullptr);
    profile.HostName = "127.0.0.1";
    profile.Username = "someone";
    profile.Password = "pw";

    // A short connect time stands in for the real one.
    winFTP->FtpControl1->SetConnectTimeout(1000);
    EXPECT_FALSE(
        winFTP->ConnectToProfile(profile.HostName, profile.Username, profile.Password, &profile, silent.Port, false));
    EXPECT_EQ(winFTP->Label2->Caption(), "Error Connecting");
    EXPECT_NE(LogText().find("The server did not answer."), AnsiString::npos) << LogText();
    EXPECT_EQ(LogText().find("no progress"), AnsiString::npos);

    winFTP->FtpControl1->SetConnectTimeout(30000);
    std::chrono::steady_clock::time_point closedAt;
    AnsiString labelMeanwhile;
    When([] { return winFTP->Connecting(); },
         [&] {
             labelMeanwhile = winFTP->Label2->Caption();
             closedAt = std::chrono::steady_clock::now();
             Display.ClickControl(winFTP->SxBitBtn2);
         });
    // No message box may follow: the script has no answer for one.
    EXPECT_FALSE(
        winFTP->ConnectToProfile(profile.HostName, profile.Username, profile.Password, &profile, silent.Port, false));
    EXPECT_TRUE(Script.empty());
    EXPECT_EQ(labelMeanwhile, "Connecting to 127.0.0.1");
    EXPECT_LT(std::chrono::steady_clock::now() - closedAt, std::chrono::seconds(2));
    EXPECT_FALSE(winFTP->Visible());
    EXPECT_FALSE(winFTP->Connecting());
    EXPECT_EQ(winFTP->FtpControl1->State(), fstDisconnected);
}

TEST_F(UploadTest, AControlCharacterInAProfileValueNamesThatValue) {
    winFTP = CreateForm<TwinFTP>(Application);
    winFTP->Show();
    struct Case {
        const char *name;
        const char *host, *user, *password, *folder;
        const char *value;
    } cases[] = {
        {"folder", "127.0.0.1", "me", "pw", "www\x01", "Initial Host Folder"},
        {"host", "127.0.0.1\r", "me", "pw", "www", "Host Name"},
        {"user", "127.0.0.1", "me\tyou", "pw", "www", "Username"},
        {"password", "127.0.0.1", "me", "se\ncret", "www", "Password"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QuorServerData profile(nullptr);
        profile.HostName = c.host;
        profile.Username = c.user;
        profile.Password = c.password;
        profile.HostDirName = c.folder;
        AnsiString text;
        AnswerBox("OK", &text);
        EXPECT_FALSE(
            winFTP->ConnectToProfile(profile.HostName, profile.Username, profile.Password, &profile, 1, false));
        EXPECT_NE(text.find(AnsiString("\"") + c.value + "\""), AnsiString::npos) << text;
        EXPECT_EQ(text.find(c.password), AnsiString::npos);
        EXPECT_EQ(winFTP->Label2->Caption(), "Error Connecting");
    }
}

} // namespace
