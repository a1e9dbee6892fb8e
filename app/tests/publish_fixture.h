// The publishing windows on the headless display: a saved project, a temporary registry store, a
// real FTP server on loopback (pyftpdlib) and a small script driver that runs steps when the UI
// loop idles inside an upload or a modal window, each step once its condition holds.
#pragma once

#include "app/publish/server_profiles.h"
#include "app/startup.h"
#include "app/windows/sites_window.h"
#include "app/windows/upload_window.h"
#include "document_fixture.h"
#include "platform/ui/stdctrls/list_box.h"
#include "platform/ui/stdctrls/register_std_controls.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"
#include "platform/ui/stdctrls/tree_view.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <thread>

extern char **environ;

// One pyftpdlib process serving Root for one user; always reaped.
class TLoopbackFtp {
  public:
    static constexpr const char *User = "publisher";
    static constexpr const char *Secret = "Pa55-Phrase-9";

    static bool Available() { return std::system("/usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null") == 0; }

    TLoopbackFtp(const std::string &Dir, std::vector<std::string> Extra = {}) : Root(Dir + "/root") {
        namespace fs = std::filesystem;
        fs::create_directories(Root);
        const std::string portFile = Dir + "/port";
        fs::remove(portFile);
        const std::string script = std::string(TEST_DATA_DIR) + "/../../../platform/net/tests/data/ftp_test_server.py";
        std::vector<std::string> args = {"/usr/bin/python3", script, "--root",      Root,    "--user", User,
                                         "--password",       Secret, "--port-file", portFile};
        args.insert(args.end(), Extra.begin(), Extra.end());
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&FPid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            FPid = -1;
        for (int i = 0; i < 1000 && FPid > 0 && !fs::exists(portFile); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (fs::exists(portFile))
            Port = std::stoi((std::stringstream() << std::ifstream(portFile).rdbuf()).str());
    }
    ~TLoopbackFtp() { Kill(); }
    void Kill() {
        if (FPid <= 0)
            return;
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, nullptr, 0);
        FPid = -1;
    }

    std::string Root;
    int Port = 0;

  private:
    pid_t FPid = -1;
};

class PublishTest : public DocumentTest {
  protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // A list another test of this process left behind is not this test's.
        PendingUploads.reset();
        // The program's own classes, as its windows' forms name them (the sites window's folder
        // dialog is a shell control).
        RegisterProgramClasses();
        ::setenv("FARROWDEX_REGISTRY_FILE", (Root + "registry.reg").c_str(), 1);
        Display.SetIdleTimeout(20000);
        for (TEdit *&keeper : FocusKeepers) {
            keeper = new TEdit(Form);
            keeper->SetParent(Form);
        }
        KeepFocus();
    }
    // The screen does not forget a freed control that held the focus (a message box's button, a
    // closed dialog's tree); the next form that reparents a control would touch it. Live edits take
    // the focus first (two, so that the focus really moves).
    void KeepFocus() {
        for (TEdit *keeper : FocusKeepers) {
            keeper->SetFocus();
            Display.ProcessMessages();
        }
    }
    void TearDown() override {
        Script.clear();
        PendingUploads.reset();
        DocumentTest::TearDown();
        // Calls the FTP component posted run before the display goes.
        Display.ProcessMessages();
        Server.reset();
        ::unsetenv("FARROWDEX_REGISTRY_FILE");
    }

    // ---- script --------------------------------------------------------------------------------
    // Runs Act on the UI thread at an idle moment once Ready holds (failing the test, and acting
    // anyway, when it has not held within 20 s).
    void When(std::function<bool()> Ready, std::function<void()> Act) {
        Script.push_back({std::move(Ready), std::move(Act), std::chrono::steady_clock::now()});
        if (Script.size() == 1)
            Display.Enqueue([this] { Drive(); });
    }
    void Drive() {
        if (Script.empty())
            return;
        TStep &step = Script.front();
        const bool late = std::chrono::steady_clock::now() - step.Since > std::chrono::seconds(20);
        if (!step.Ready() && !late) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Display.Enqueue([this] { Drive(); });
            return;
        }
        EXPECT_FALSE(late) << "a scripted step waited in vain";
        auto act = std::move(step.Act);
        Script.pop_front();
        if (!Script.empty()) {
            Script.front().Since = std::chrono::steady_clock::now();
            Display.Enqueue([this] { Drive(); });
        }
        act();
    }
    static TCustomForm *MessageBoxShown() {
        TCustomForm *f = Screen->ActiveForm();
        return f && f->FindComponent("Message") ? f : nullptr;
    }
    // Answers the next message box with Button once it shows, keeping its text in Text.
    void AnswerBox(const AnsiString &Button, AnsiString *Text = nullptr) {
        When([] { return MessageBoxShown() != nullptr; },
             [this, Button, Text] {
                 TCustomForm *box = MessageBoxShown();
                 if (Text)
                     *Text = static_cast<TControl *>(box->FindComponent("Message"))->Caption();
                 Display.ClickControl(box, Button);
             });
    }
    // Handles messages until Done holds or 20 s passed.
    bool PumpUntil(const std::function<bool()> &Done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!Done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Display.ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // ---- store and server -------------------------------------------------------------------------
    void StartServer(std::vector<std::string> Extra = {}) {
        Server = std::make_unique<TLoopbackFtp>(Root + "server", std::move(Extra));
        ASSERT_GT(Server->Port, 0) << "the loopback FTP server did not start";
    }
    // A saved profile aimed at the loopback server.
    void StoreSite(const AnsiString &Name, const AnsiString &Password, const AnsiString &HostDir,
                   int Protocol = ctFtp) {
        TServerProfiles list;
        list.Load();
        QuorServerData *p = list.Add();
        p->ItemName = Name;
        p->HostName = "127.0.0.1";
        p->Username = TLoopbackFtp::User;
        p->Password = Password;
        p->SavePassword = true;
        p->Port = Server ? Server->Port : 21;
        p->HostDirName = HostDir;
        p->Protocol = Protocol;
        ASSERT_TRUE(list.Save().empty());
    }
    std::string StoreText() const { return ReadFile(Root + "registry.reg"); }
    // A saved project "shop" whose movie is Size bytes.
    void SaveProject(size_t MovieSize) {
        ASSERT_TRUE(SaveAs(Doc, Root + "project/", "shop"));
        std::string movie(MovieSize, '\0');
        for (size_t i = 0; i < MovieSize; ++i)
            movie[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
        WriteFile(Root + "project/shop.swf", movie);
    }
    // Selects the site with the keyboard, as clicks could pair up into a double click (which connects).
    void SelectSite(int Index) {
        TTreeView *tree = winServers->tvServers;
        tree->SetFocus();
        Display.PressKey(VK_HOME);
        for (int i = 0; i < Index; ++i)
            Display.PressKey(VK_DOWN);
    }
    AnsiString LogText() const { return winFTP ? winFTP->loglistview->Text() : AnsiString(); }

    struct TStep {
        std::function<bool()> Ready;
        std::function<void()> Act;
        std::chrono::steady_clock::time_point Since;
    };
    std::deque<TStep> Script;
    std::unique_ptr<TLoopbackFtp> Server;
    TEdit *FocusKeepers[2] = {};
};
