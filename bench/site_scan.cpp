// Scanning a generated site of 2,000 linked pages of about 10 KB each, served by nginx on loopback:
// our scan (HTTP client component, tokenizer, page database written at the end) against
// `wget --recursive --level=inf` and `httrack` fetching the same site in the same run. Each reports
// pages per second. Every process this starts listens or connects on 127.0.0.1 only and is stopped
// by its process id; every wait is bounded.
#include "app/page_database.h"
#include "app/scan_download.h"
#include "app/site_scanner.h"
#include "bench/generated_site.h"
#include "platform/display/headless_display.h"
#include "platform/ui/window_manager.h"
#include "webread/http/win_http.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace fs = std::filesystem;

namespace {

using generated_site::PageCount;

// Longest any one scan or peer may take before it is stopped.
constexpr auto RunLimit = std::chrono::seconds(120);

void WriteSite(const fs::path &Root) {
    fs::create_directories(Root);
    std::vector<std::string> pages = generated_site::Pages();
    for (int i = 0; i < PageCount; ++i)
        std::ofstream(Root / generated_site::PageName(i), std::ios::binary) << pages[i];
}

int FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    return ntohs(a.sin_port);
}

// A child process started with an argument vector (no shell).
pid_t Spawn(const std::vector<std::string> &Args) {
    std::vector<char *> argv;
    for (const std::string &a : Args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + Args[0]);
    return pid;
}

// Waits for Pid at most Limit; a child still running then is stopped. True when it exited with 0.
bool WaitFor(pid_t Pid, std::chrono::steady_clock::duration Limit) {
    auto deadline = std::chrono::steady_clock::now() + Limit;
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(Pid, &status, WNOHANG);
        if (done == Pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (std::chrono::steady_clock::now() > deadline) {
            // A polite stop first; a child that ignores it for five seconds is ended.
            ::kill(Pid, SIGTERM);
            for (int i = 0; i < 2500 && ::waitpid(Pid, &status, WNOHANG) != Pid; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (::waitpid(Pid, &status, WNOHANG) == 0) {
                ::kill(Pid, SIGKILL);
                ::waitpid(Pid, &status, 0);
            }
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool PortAnswers(int Port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(Port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// The generated site and nginx serving it, for the whole run.
class TServedSite {
  public:
    TServedSite() {
        WriteSite(FDir / "site");
        FPort = FreeLoopbackPort();
        std::ofstream(FDir / "nginx.conf")
            << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << (FDir / "nginx.pid").string()
            << ";\nerror_log " << (FDir / "error.log").string()
            << ";\nevents { worker_connections 256; }\nhttp {\n access_log off;\n default_type text/html;\n"
            << " keepalive_requests 100000;\n server {\n  listen 127.0.0.1:" << FPort << ";\n  root "
            << (FDir / "site").string() << ";\n }\n}\n";
        FNginx = Spawn({"nginx", "-p", FDir.string() + "/", "-c", (FDir / "nginx.conf").string(), "-e",
                        (FDir / "error.log").string()});
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!PortAnswers(FPort)) {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("nginx did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~TServedSite() {
        ::kill(FNginx, SIGTERM);
        WaitFor(FNginx, std::chrono::seconds(10));
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(FPort) + "/"; }
    fs::path Scratch(const std::string &Name) const {
        fs::path p = FDir / Name;
        std::error_code ec;
        fs::remove_all(p, ec);
        fs::create_directories(p);
        return p;
    }

  private:
    // Removed after nginx has stopped: members go after the destructor's body.
    generated_site::TScratchFolder FFolder{"/tmp/site_scan_bench_XXXXXX"};
    fs::path FDir = FFolder.Path();
    int FPort = 0;
    pid_t FNginx = 0;
};

TServedSite &Site() {
    static TServedSite site;
    return site;
}

// Our scan, driven as the scan window drives it: UI thread pumping, downloads on the component.
class TBenchHost : public TSiteScanHost {
  public:
    SpiderDocument Db{nullptr};
    AnsiString Site;
    bool Done = false;
    TWinHTTP Http{nullptr};
    TScanDownloads Downloads{Http};
    TSiteScanner Scanner;

    explicit TBenchHost(const AnsiString &Scratch) : Scanner(*this, Scratch) { Downloads.SetScanner(&Scanner); }
    SpiderDocument *Database() override { return &Db; }
    AnsiString SiteUrl() override { return Site; }
    void SetSiteUrl(const AnsiString &Url) override { Site = Url; }
    bool ExtensionListed(const AnsiString &Extension) override { return Extension == ".html"; }
    void StartDownload(const AnsiString &Url, const AnsiString &OutputFile) override {
        Downloads.Start(Url, OutputFile, Scanner.BaseUrl());
    }
    void AbortDownload() override { Downloads.Abort(); }
    void ShowCurrentUrl(const AnsiString &) override {}
    bool AskDiscardPages(const AnsiString &, const AnsiString &) override { return true; }
    bool AskRemoveUnreachedPage(const AnsiString &) override { return false; }
    void ScanFinished() override { Done = true; }
};

void Report(benchmark::State &State, int Pages, double Seconds) {
    State.counters["pages"] = Pages;
    State.counters["pages_per_second"] = Seconds > 0 ? Pages / Seconds : 0;
}

void BM_OurScan(benchmark::State &State) {
    TServedSite &site = Site();
    for (auto _ : State) {
        fs::path work = site.Scratch("ours");
        THeadlessDisplay display;
        auto start = std::chrono::steady_clock::now();
        int pages = 0;
        {
            TBenchHost host((work / "temp.html").string());
            AnsiString address = site.Url();
            host.Scanner.Start(address);
            while (!host.Done) {
                if (std::chrono::steady_clock::now() - start > RunLimit) {
                    State.SkipWithError("our scan did not finish in time");
                    host.Scanner.Stop();
                    return;
                }
                // The program's own message loop: handle what came, then sleep until more comes.
                display.ProcessMessages();
                if (!host.Done)
                    WaitMessage();
            }
            host.Db.SaveToFile((work / "site.txt").string(), host.Site);
            pages = host.Db.PageCount();
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        State.SetIterationTime(seconds);
        Report(State, pages, seconds);
        State.counters["finished"] = 1;
        if (pages != PageCount + 1) // every page, and the site's address itself
            State.SkipWithError("our scan missed pages");
    }
}

int CountHtmlFiles(const fs::path &Root) {
    int count = 0;
    for (const auto &entry : fs::recursive_directory_iterator(Root))
        if (entry.is_regular_file() && entry.path().filename().string().starts_with("page"))
            ++count;
    return count + 1; // and the index
}

void RunPeer(benchmark::State &State, const char *Name, const std::vector<std::string> &Args, const fs::path &Out) {
    for (auto _ : State) {
        auto start = std::chrono::steady_clock::now();
        bool finished = WaitFor(Spawn(Args), RunLimit);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        State.SetIterationTime(seconds);
        int pages = CountHtmlFiles(Out);
        Report(State, pages, seconds);
        // A peer cut off at the time limit still reports what it fetched until then.
        State.counters["finished"] = finished ? 1 : 0;
        if (!finished)
            State.SetLabel(std::string(Name) + " stopped at the time limit");
    }
}

void BM_Wget(benchmark::State &State) {
    TServedSite &site = Site();
    fs::path out = site.Scratch("wget");
    RunPeer(State, "wget",
            {"wget", "--recursive", "--level=inf", "--no-verbose", "--quiet", "--no-parent", "--no-host-directories",
             "--directory-prefix", out.string(), site.Url()},
            out);
}

void BM_Httrack(benchmark::State &State) {
    TServedSite &site = Site();
    fs::path out = site.Scratch("httrack");
    RunPeer(State, "httrack",
            {"httrack", site.Url(), "-O", out.string(), "-q", "-Q", "-s0", "-I0", "--disable-security-limits",
             "-A100000000", "-%c1000"},
            out);
}

} // namespace

// The machine's load changes from second to second: our scan and wget run several times each, in
// random order when the script asks for it, and the medians are compared.
BENCHMARK(BM_OurScan)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Wget)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_Httrack)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

BENCHMARK_MAIN();
