// Scanning a generated site of linked pages of about 10 KB each (2,000, 20,000 and 100,000 pages),
// served by nginx on loopback: the program's own scan window (a new document, the address typed,
// "Scan", until "Finished Scanning.", then the page database saved) against `wget --recursive
// --level=inf`, `httrack`, and a plain libcurl client fetching the same pages over one kept-alive
// connection (the limit to aim at). Each reports pages per second, CPU time and context switches
// per page; ours also its peak memory, the page database file's size, the longest time the
// window did not take its messages, where its time went (the window opening, the scan, the
// closing message and window, the save) and its pages per second without the save. Beside them,
// a client and a server process that run none of the program's code (BM_ColdPair), and the same
// exchange passed through threads shaped as the scan's (BM_ColdPipeline): what this machine itself
// costs a short scan against a long one. The scan, the libcurl client and those lines also report
// the time the host took from this machine's processors during the run (steal), and the scan the
// time its threads waited for a processor here. With DISPLAY set the window is on the desktop display
// (run under Xvfb), else on the headless one. With BENCH_SCAN_SERVER_CPU=own the servers (nginx and
// the program-free pair's) run on a processor of their own and everything else on the others, as a
// site on another machine would: on loopback the scheduler wakes the server on the client's own
// processor at first, and the two take turns there until it spreads them. BENCH_SCAN_SETTLE_MS
// rests the machine that long before every run. Every process this
// starts listens or connects on 127.0.0.1 only and is stopped by its process id; every wait is
// bounded.
#include "app/common/program_folders.h"
#include "app/document/flash_movie.h"
#include "app/document/page_database.h"
#include "app/startup.h"
#include "app/windows/main_window.h"
#include "app/windows/scan_window.h"
#include "bench/generated_site.h"
#include "bench/machine_floor.h"
#include "bench/spawn.h"
#include "controls/sx_edits.h"
#include "image/core/bitmap/file_buffer.h"
#include "platform/display/headless_display.h"
#include "platform/display/sdl_display.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/timer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace fs = std::filesystem;

namespace {

// Longest any one scan or peer may take before it is stopped.
constexpr auto RunLimit = std::chrono::seconds(600);

void WriteSite(const fs::path &Root, int Pages) {
    fs::create_directories(Root);
    generated_site::ForEachPage(Pages, [&](int I, const std::string &Page) {
        std::ofstream(Root / generated_site::PageName(I), std::ios::binary) << Page;
    });
}

// Pages of Mib MiB each, in UTF-8 with accented words (so the text is decoded, not read as Latin-1),
// each linking to the next: how long the window is held and what a kept page costs as pages grow.
constexpr int LargePageCount = 4;

void WriteLargeSite(const fs::path &Root, int Mib) {
    fs::create_directories(Root);
    for (int i = 0; i < LargePageCount; ++i) {
        std::string page = "<html><head><meta charset=\"utf-8\"><title>Large " + std::to_string(i) +
                           "</title></head><body>\n<a href=\"" + generated_site::PageName((i + 1) % LargePageCount) +
                           "\">next</a>\n";
        // Just under the size limit of a page, which is Mib MiB at the largest.
        for (int p = 0; page.size() < (std::size_t(Mib) << 20) - 1024; ++p)
            page += "<p>Paragraph " + std::to_string(p) + ": caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" +
                    "e, harbour lantern granite meadow copper willow.</p>\n";
        page += "</body></html>\n";
        std::ofstream(Root / generated_site::PageName(i), std::ios::binary) << page;
    }
}

struct TUsage {
    double CpuSeconds = 0;
    long ContextSwitches = 0;
    long VoluntarySwitches = 0;
    long MinorFaults = 0;
};

TUsage UsageOf(const rusage &R) {
    auto seconds = [](const timeval &T) { return double(T.tv_sec) + double(T.tv_usec) / 1e6; };
    return {seconds(R.ru_utime) + seconds(R.ru_stime), R.ru_nvcsw + R.ru_nivcsw, R.ru_nvcsw, R.ru_minflt};
}

TUsage SelfUsage() {
    rusage r{};
    ::getrusage(RUSAGE_SELF, &r);
    return UsageOf(r);
}

// Processor time of the calling thread, in milliseconds.
double ThreadCpuMs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

using machine_floor::ThreadTimes;
using machine_floor::TThreadTimes;

// What Field of the threads called Name (of every thread, with no name; of the calling process's
// first thread, the window's, with "ui") grew by from Before to After. Threads gone by After are
// left out.
double ThreadTimeSince(const std::map<std::string, TThreadTimes> &Before,
                       const std::map<std::string, TThreadTimes> &After, const std::string &Name,
                       double TThreadTimes::*Field) {
    const std::string self = std::to_string(::getpid());
    double ms = 0;
    for (const auto &[tid, now] : After) {
        if (!Name.empty() && (Name == "ui" ? tid != self : now.Name != Name))
            continue;
        auto before = Before.find(tid);
        ms += now.*Field - (before != Before.end() && before->second.Name == now.Name ? before->second.*Field : 0);
    }
    return ms;
}

// Milliseconds the host kept this machine's processors from running while they had work (summed
// over every processor since boot; the kernel counts it in nanoseconds and shows it in ticks).
double StealMs() {
    std::ifstream stat("/proc/stat");
    std::string cpu;
    double user, nice, system, idle, iowait, irq, softirq, steal = 0;
    stat >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
    return cpu == "cpu" ? steal * 1e3 / double(::sysconf(_SC_CLK_TCK)) : 0;
}

// The process's peak resident size counts from here on.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A "VmHWM" or "VmRSS" line of /proc/self/status, in MB.
double StatusMb(const std::string &Name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(Name + ":"))
            return std::strtod(line.c_str() + Name.size() + 1, nullptr) / 1024;
    return 0;
}

// Bytes the UI thread's heap holds (the page database lives there), after giving free memory back.
double HeapInUseMb() {
    ::malloc_trim(0);
    const struct mallinfo2 m = ::mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024 * 1024);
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

// Waits for Pid at most Limit; a child still running then is stopped. True when it exited with 0.
bool WaitFor(pid_t Pid, std::chrono::steady_clock::duration Limit, TUsage *Usage = nullptr) {
    auto deadline = std::chrono::steady_clock::now() + Limit;
    int status = 0;
    for (;;) {
        rusage r{};
        pid_t done = ::wait4(Pid, &status, WNOHANG, &r);
        if (done == Pid) {
            if (Usage)
                *Usage = UsageOf(r);
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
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

// The nginx serving the sites, stopped even when the bench dies of an uncaught error (a full disk
// fails the save): it holds what the bench inherited, the machine-wide bench lock among them.
pid_t GNginx = 0;

// The processor kept for the servers with BENCH_SCAN_SERVER_CPU=own (the last one this process may
// use, when it may use four or more), else -1.
int ServerCpu() {
    static const int cpu = [] {
        const char *own = std::getenv("BENCH_SCAN_SERVER_CPU");
        cpu_set_t allowed;
        if (!own || std::string(own) != "own" || ::sched_getaffinity(0, sizeof allowed, &allowed) != 0 ||
            CPU_COUNT(&allowed) < 4)
            return -1;
        int last = -1;
        for (int i = 0; i < CPU_SETSIZE; ++i)
            if (CPU_ISSET(i, &allowed))
                last = i;
        return last;
    }();
    return cpu;
}

// Puts Pid on the servers' processor (Only), or keeps it off it.
void PlaceOnServerCpu(pid_t Pid, bool Only) {
    const int server = ServerCpu();
    if (server < 0)
        return;
    cpu_set_t set;
    if (Only) {
        CPU_ZERO(&set);
        CPU_SET(server, &set);
    } else {
        ::sched_getaffinity(Pid, sizeof set, &set);
        CPU_CLR(server, &set);
    }
    ::sched_setaffinity(Pid, sizeof set, &set);
}

// The generated sites (one folder per size, written when first asked for) and nginx serving them,
// for the whole run.
class TServedSite {
  public:
    TServedSite() {
        fs::create_directories(FDir / "site");
        FPort = FreeLoopbackPort();
        std::ofstream(FDir / "nginx.conf")
            << "daemon off;\nmaster_process off;\nworker_processes 1;\npid " << (FDir / "nginx.pid").string()
            << ";\nerror_log " << (FDir / "error.log").string()
            << ";\nevents { worker_connections 256; }\nhttp {\n access_log off;\n default_type text/html;\n"
            << " keepalive_requests 100000;\n server {\n  listen 127.0.0.1:" << FPort << ";\n  root "
            << (FDir / "site").string() << ";\n }\n}\n";
        FNginx = Spawn({"nginx", "-p", FDir.string() + "/", "-c", (FDir / "nginx.conf").string(), "-e",
                        (FDir / "error.log").string()});
        GNginx = FNginx;
        PlaceOnServerCpu(FNginx, true);
        std::set_terminate([] {
            if (GNginx > 0)
                ::kill(GNginx, SIGKILL);
            std::abort();
        });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!PortAnswers(FPort)) {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("nginx did not start");
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~TServedSite() {
        GNginx = 0;
        ::kill(FNginx, SIGTERM);
        WaitFor(FNginx, std::chrono::seconds(10));
    }
    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(FPort); }
    // The site of Pages pages, written on first use.
    std::string Url(int Pages) {
        const std::string folder = "s" + std::to_string(Pages);
        if (!fs::exists(FDir / "site" / folder))
            WriteSite(FDir / "site" / folder, Pages);
        return Origin() + "/" + folder + "/";
    }
    // The site of LargePageCount pages of Mib MiB each, written on first use.
    std::string LargeUrl(int Mib) {
        const std::string folder = "large" + std::to_string(Mib);
        if (!fs::exists(FDir / "site" / folder))
            WriteLargeSite(FDir / "site" / folder, Mib);
        return Origin() + "/" + folder + "/";
    }
    fs::path Scratch(const std::string &Name) const {
        fs::path p = FDir / Name;
        std::error_code ec;
        fs::remove_all(p, ec);
        fs::create_directories(p);
        return p;
    }

  private:
    // Removed after nginx has stopped: members go after the destructor's body.
    generated_site::TScratchFolder FFolder{"site_scan_bench"};
    fs::path FDir = FFolder.Path();
    int FPort = 0;
    pid_t FNginx = 0;
};

// Made on first use and stopped by main (the program's windows are never torn down: the process
// ends right after).
TServedSite *GSite = nullptr;

TServedSite &Site() {
    if (!GSite)
        GSite = new TServedSite;
    return *GSite;
}

// The program as the owner runs it, once per process: the display, the folders and settings in a
// scratch folder, the main window.
class TProgram {
  public:
    TProgram() {
        AnsiString why;
        if (std::getenv("DISPLAY"))
            FDisplay = OpenDesktopDisplay(why);
        if (!FDisplay)
            FDisplay = std::make_unique<THeadlessDisplay>();
        FDesktop = why.empty() && std::getenv("DISPLAY");
        ::setenv("FARROWDEX_REGISTRY_FILE", (FFolder.Path() / "registry.reg").c_str(), 1);
        fs::create_directories(FFolder.Path() / "program");
        RegisterProgramClasses();
        Application->Initialize();
        // The single-instance lock in a runtime folder of the bench's own, which goes with it.
        fs::create_directories(FFolder.Path() / "run");
        fs::permissions(FFolder.Path() / "run", fs::perms::owner_all, fs::perm_options::replace);
        ::setenv("XDG_RUNTIME_DIR", (FFolder.Path() / "run").c_str(), 1);
        Application->SetTitle("scan-bench-" + std::to_string(::getpid()));
        PrepareProgramFolders((FFolder.Path() / "program").string() + "/");
        // The windows' picture files too, since the windows are never given back.
        ImageTempFolder = (FFolder.Path() / "pictures").string();
        Application->CreateForm(wMain);
        wMain->Show();
        Application->ProcessMessages();
        // The information window of a first start.
        for (int i = Screen->FormCount() - 1; i >= 0; --i)
            if (Screen->Forms(i) != wMain)
                Screen->Forms(i)->Close();
        Application->ProcessMessages();
        // A user starts a scan some time after the main window has shown: its first frames reach
        // the display, and their memory is warmed while the loop is idle, before the first run
        // rather than inside it (the window's loop first goes idle in the scan window's). The
        // headless display shows nothing and keeps a clock of its own.
        if (FDesktop) {
            bool rested = false;
            TTimer rest(nullptr);
            rest.SetInterval(RestMs);
            rest.SetOnTimer([&](TObject *) { rested = true; });
            while (!rested)
                Application->HandleMessage();
            rest.SetEnabled(false);
        }
    }
    bool Desktop() const { return FDesktop; }
    fs::path Folder() const { return FFolder.Path(); }

  private:
    static constexpr unsigned RestMs = 500;
    generated_site::TScratchFolder FFolder{"site_scan_program"};
    std::unique_ptr<TDisplay> FDisplay;
    bool FDesktop = false;
};

// Made on first use; main removes its folder (the windows themselves are never torn down).
TProgram *GProgram = nullptr;

TProgram &Program() {
    if (!GProgram)
        GProgram = new TProgram;
    return *GProgram;
}

// Plays the owner in the scan window: types the address and presses "Scan", answers the message at
// the end and closes the window. The owner acts as soon as the program is idle and has shown what
// it waits for (a user's reaction time is not the program's); a 20 ms timer measures how late the
// window takes its messages.
class TOwner {
  public:
    explicit TOwner(AnsiString Address) : FAddress(std::move(Address)) {
        FTimer = new TTimer(nullptr);
        FTimer->SetInterval(Tick);
        FTimer->SetOnTimer([this](TObject *) { Measure(); });
        FLast = std::chrono::steady_clock::now();
        // A user's click is an event that wakes the window's loop; the owner's act from the idle
        // handler is none, so the loop goes round once more rather than sleep until the next tick.
        Application->OnIdle = [this](TObject *, bool &Done) { Done = !Act(); };
    }
    ~TOwner() {
        Application->OnIdle = nullptr;
        delete FTimer;
    }
    AnsiString Message;
    // The longest gap between two ticks while the scan ran, and those that end in the scan window
    // showing and in the closing message showing (each window's making).
    double LongestStallMs = 0;
    // The same from the UI thread's own processor time between two ticks (less the tick): what the
    // program did, apart from what other programs on a busy machine took from it.
    double LongestStallCpuMs = 0;
    double OpeningMs = 0;
    double ClosingMessageMs = 0;
    // When the owner pressed "Scan" and when the closing message showed.
    std::chrono::steady_clock::time_point Pressed, Finished, CloseAsked;

  private:
    static constexpr unsigned Tick = 20;
    static bool MessageShown(TCustomForm *Active) {
        return Active && Active != winSpider && Active->FindComponent("Message");
    }
    void Measure() {
        auto now = std::chrono::steady_clock::now();
        const double gap = std::chrono::duration<double, std::milli>(now - FLast).count() - Tick;
        FLast = now;
        const double cpu = ThreadCpuMs();
        if (FStarted && Message.empty() && !MessageShown(Screen->ActiveForm()))
            LongestStallCpuMs = std::max(LongestStallCpuMs, cpu - FLastCpu - Tick);
        FLastCpu = cpu;
        if (!FStarted)
            OpeningMs = std::max(OpeningMs, gap);
        else if (MessageShown(Screen->ActiveForm()) && Message.empty())
            ClosingMessageMs = std::max(ClosingMessageMs, gap);
        else if (Message.empty())
            LongestStallMs = std::max(LongestStallMs, gap);
    }
    // True when the owner did something.
    bool Act() {
        TCustomForm *active = Screen->ActiveForm();
        if (!FStarted && active == winSpider) {
            FStarted = true;
            Pressed = std::chrono::steady_clock::now();
            winSpider->SxEdit1->SetText(FAddress);
            winSpider->BitBtn1->Click();
        } else if (FStarted && MessageShown(active) && Message.empty()) {
            Finished = std::chrono::steady_clock::now();
            Message = static_cast<TControl *>(active->FindComponent("Message"))->Caption();
            active->SetModalResult(mrOk);
        } else if (FStarted && !Message.empty() && active == winSpider && !FClosing) {
            FClosing = true;
            CloseAsked = std::chrono::steady_clock::now();
            winSpider->Close();
        } else {
            return false;
        }
        return true;
    }
    AnsiString FAddress;
    TTimer *FTimer;
    bool FStarted = false;
    bool FClosing = false;
    std::chrono::steady_clock::time_point FLast;
    double FLastCpu = ThreadCpuMs();
};

void Report(benchmark::State &State, int Pages, double Seconds, const TUsage &Usage) {
    State.counters["pages"] = Pages;
    State.counters["pages_per_second"] = Seconds > 0 ? Pages / Seconds : 0;
    State.counters["cpu_us_per_page"] = Pages ? Usage.CpuSeconds * 1e6 / Pages : 0;
    State.counters["switches_per_page"] = Pages ? double(Usage.ContextSwitches) / Pages : 0;
    State.counters["sleeps_per_page"] = Pages ? double(Usage.VoluntarySwitches) / Pages : 0;
    // Each first touch of new memory: dear on a virtual machine, and what a first scan pays.
    State.counters["faults_per_page"] = Pages ? double(Usage.MinorFaults) / Pages : 0;
}

TUsage Since(const TUsage &Before) {
    TUsage now = SelfUsage();
    return {now.CpuSeconds - Before.CpuSeconds, now.ContextSwitches - Before.ContextSwitches,
            now.VoluntarySwitches - Before.VoluntarySwitches, now.MinorFaults - Before.MinorFaults};
}

// With BENCH_SCAN_SETTLE_MS, every run (each contender's and the program-free lines') begins after
// that many milliseconds of rest: a machine left idle first, as a user's is before a scan.
void Rest() {
    if (const char *ms = std::getenv("BENCH_SCAN_SETTLE_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
}

// Writes out what the runs before left to write, off the clock: our save ends in fsync, which on
// ext4 also waits for the files wget wrote just before (or the scratch folder it removed), and a
// peer would pay for our file the same way.
void Settle() {
    ::sync();
    Rest();
}

void BM_ScanWindow(benchmark::State &State) {
    const int size = static_cast<int>(State.range(0));
    TServedSite &site = Site();
    const std::string url = site.Url(size);
    TProgram &program = Program();
    for (auto _ : State) {
        const fs::path saved = program.Folder() / "site.txt";
        wMain->NewDocument(nullptr);
        // The last run's file goes off the clock too: a save that replaces it frees its blocks, and
        // a small site's save would pay for the 900 MB of the largest run before it.
        std::error_code gone;
        fs::remove(saved, gone);
        Settle();
        ResetPeakMemory();
        const TUsage before = SelfUsage();
        const double uiCpuBefore = ThreadCpuMs();
        const auto threadsBefore = ThreadTimes();
        // The web server's threads (none without one: a pid of 0 would read this process).
        const auto serverBefore = GNginx > 0 ? ThreadTimes(GNginx) : std::map<std::string, TThreadTimes>{};
        const double stealBefore = StealMs();
        auto start = std::chrono::steady_clock::now();
        TOwner owner(url);
        ShowSiteScan();
        const double uiCpuMs = ThreadCpuMs() - uiCpuBefore;
        const auto closed = std::chrono::steady_clock::now();
        const double stealMs = StealMs() - stealBefore;
        const auto threadsClosed = ThreadTimes();
        const auto serverClosed = GNginx > 0 ? ThreadTimes(GNginx) : std::map<std::string, TThreadTimes>{};
        const TUsage windowUsage = Since(before);
        SpiderDocument &db = *CurrentDocument->PageDatabase();
        db.SaveToFile(saved.string(), CurrentDocument->SiteUrl());
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int pages = db.PageCount();
        State.SetIterationTime(seconds);
        Report(State, pages, seconds, Since(before));
        State.counters["peak_rss_mb"] = StatusMb("VmHWM");
        State.counters["db_file_mb"] = double(fs::file_size(saved)) / (1024 * 1024);
        State.counters["longest_stall_ms"] = owner.LongestStallMs;
        State.counters["longest_stall_cpu_ms"] = owner.LongestStallCpuMs;
        // The window's own thread, from opening to closing: the part of the work that runs one page
        // after another there.
        State.counters["ui_cpu_us_per_page"] = pages ? uiCpuMs * 1e3 / pages : 0;
        // The download worker's and the page reader's.
        State.counters["worker_cpu_us_per_page"] =
            pages ? ThreadTimeSince(threadsBefore, threadsClosed, "http worker", &TThreadTimes::CpuMs) * 1e3 / pages
                  : 0;
        State.counters["reader_cpu_us_per_page"] =
            pages ? ThreadTimeSince(threadsBefore, threadsClosed, "page reader", &TThreadTimes::CpuMs) * 1e3 / pages
                  : 0;
        State.counters["opening_ms"] = owner.OpeningMs;
        State.counters["closing_message_ms"] = owner.ClosingMessageMs;
        // Where the time went: the window's opening, the scan itself, closing the message and the
        // window, the save.
        auto ms = [](auto From, auto To) { return std::chrono::duration<double, std::milli>(To - From).count(); };
        State.counters["open_ms"] = ms(start, owner.Pressed);
        State.counters["scan_ms"] = ms(owner.Pressed, owner.Finished);
        State.counters["close_ms"] = ms(owner.Finished, closed);
        State.counters["close_message_ms"] = ms(owner.Finished, owner.CloseAsked);
        State.counters["save_ms"] = ms(closed, std::chrono::steady_clock::now());
        // The same pages over the window's own time, from its opening to its closing: what the scan
        // costs before the save, whose end waits for the disk to take the whole database.
        const double windowMs = ms(start, closed);
        State.counters["window_pages_per_second"] = windowMs > 0 ? pages * 1e3 / windowMs : 0;
        // The processor time of all threads over the same span, and the save's after it: the save's
        // copy into the system's file cache is where a virtual machine pays for the first touch of
        // memory its host took back (freed memory handed back to the host after a few seconds).
        State.counters["window_cpu_us_per_page"] = pages ? windowUsage.CpuSeconds * 1e6 / pages : 0;
        State.counters["save_cpu_ms"] = (Since(before).CpuSeconds - windowUsage.CpuSeconds) * 1e3;
        // Over the same span: the time the host took from this machine's processors (all of them), and
        // the time the program's threads were ready to run but waited for a processor here.
        State.counters["steal_ms"] = stealMs;
        const auto waited = [&](const std::string &Name) {
            return ThreadTimeSince(threadsBefore, threadsClosed, Name, &TThreadTimes::WaitMs);
        };
        State.counters["run_queue_wait_ms"] = waited("");
        State.counters["ui_wait_ms"] = waited("ui");
        State.counters["worker_wait_ms"] = waited("http worker");
        State.counters["reader_wait_ms"] = waited("page reader");
        // The web server's the same, and how often the worker and the server were moved from one
        // processor to another: where the scheduler puts them sets much of a short scan's pace.
        State.counters["server_wait_ms"] = ThreadTimeSince(serverBefore, serverClosed, "", &TThreadTimes::WaitMs);
        State.counters["server_cpu_us_per_page"] =
            pages ? ThreadTimeSince(serverBefore, serverClosed, "", &TThreadTimes::CpuMs) * 1e3 / pages : 0;
        State.counters["server_migrations"] =
            ThreadTimeSince(serverBefore, serverClosed, "", &TThreadTimes::Migrations);
        State.counters["worker_migrations"] =
            ThreadTimeSince(threadsBefore, threadsClosed, "http worker", &TThreadTimes::Migrations);
        State.counters["desktop"] = program.Desktop() ? 1 : 0;
        CurrentDocument->ClearModified();
        if (owner.Message != "Finished Scanning.")
            State.SkipWithError(("the scan ended with: " + owner.Message).c_str());
        else if (pages != size) // every page; the site's address and its index.html are one
            State.SkipWithError("our scan missed pages");
    }
}

// Pages of 1 to 32 MiB through the window: the longest time it does not take its messages, and what
// one kept page costs (the heap the database grew by, per page; each page's text is cut at 1 MiB).
void BM_LargePages(benchmark::State &State) {
    const int mib = static_cast<int>(State.range(0));
    const std::string url = Site().LargeUrl(mib);
    Program();
    for (auto _ : State) {
        wMain->NewDocument(nullptr);
        const double heapBefore = HeapInUseMb();
        ResetPeakMemory();
        const double rssBefore = StatusMb("VmRSS");
        auto start = std::chrono::steady_clock::now();
        TOwner owner(url);
        ShowSiteScan();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        SpiderDocument &db = *CurrentDocument->PageDatabase();
        const int pages = db.PageCount();
        std::size_t textBytes = 0;
        int cut = 0;
        for (int i = 0; i < pages; ++i) {
            textBytes += db.Pages(i).Content().size();
            cut += db.Pages(i).TextCut() ? 1 : 0;
        }
        State.SetIterationTime(seconds);
        State.counters["page_mb"] = mib;
        State.counters["pages"] = pages;
        State.counters["longest_stall_ms"] = owner.LongestStallMs;
        State.counters["longest_stall_cpu_ms"] = owner.LongestStallCpuMs;
        State.counters["kept_mb_per_page"] = pages ? (HeapInUseMb() - heapBefore) / pages : 0;
        State.counters["text_mb_per_page"] = pages ? double(textBytes) / (1024 * 1024) / pages : 0;
        State.counters["cut_pages"] = cut;
        State.counters["peak_rss_growth_mb"] = StatusMb("VmHWM") - rssBefore;
        CurrentDocument->ClearModified();
        if (owner.Message != "Finished Scanning.")
            State.SkipWithError(("the scan ended with: " + owner.Message).c_str());
        else if (pages != LargePageCount)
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
        std::error_code ec;
        fs::remove_all(Out, ec);
        fs::create_directories(Out);
        Settle();
        auto start = std::chrono::steady_clock::now();
        TUsage usage;
        bool finished = WaitFor(Spawn(Args), RunLimit, &usage);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        State.SetIterationTime(seconds);
        int pages = CountHtmlFiles(Out);
        Report(State, pages, seconds, usage);
        // A peer cut off at the time limit still reports what it fetched until then.
        State.counters["finished"] = finished ? 1 : 0;
        if (!finished)
            State.SetLabel(std::string(Name) + " stopped at the time limit");
    }
}

void BM_Wget(benchmark::State &State) {
    TServedSite &site = Site();
    const std::string url = site.Url(static_cast<int>(State.range(0)));
    fs::path out = site.Scratch("wget");
    RunPeer(State, "wget",
            {"wget", "--recursive", "--level=inf", "--no-verbose", "--quiet", "--no-parent", "--no-host-directories",
             "--directory-prefix", out.string(), url},
            out);
}

void BM_Httrack(benchmark::State &State) {
    TServedSite &site = Site();
    const std::string url = site.Url(static_cast<int>(State.range(0)));
    fs::path out = site.Scratch("httrack");
    RunPeer(State, "httrack",
            {"httrack", url, "-O", out.string(), "-q", "-Q", "-s0", "-I0", "--disable-security-limits", "-A100000000",
             "-%c0"},
            out);
}

std::size_t DropBody(char *, std::size_t Size, std::size_t Count, void *User) {
    *static_cast<std::size_t *>(User) += Size * Count;
    return Size * Count;
}

// Every page of the site by its known name, one after another on one kept-alive connection, into
// memory: no parsing, no links, nothing kept.
void BM_PlainCurl(benchmark::State &State) {
    const int size = static_cast<int>(State.range(0));
    const std::string url = Site().Url(size);
    for (auto _ : State) {
        Settle();
        const TUsage before = SelfUsage();
        const double stealBefore = StealMs();
        auto start = std::chrono::steady_clock::now();
        CURL *easy = curl_easy_init();
        std::size_t bytes = 0;
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &DropBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bytes);
        int pages = 0;
        for (int i = 0; i < size; ++i) {
            const std::string page = url + generated_site::PageName(i);
            curl_easy_setopt(easy, CURLOPT_URL, page.c_str());
            long status = 0;
            if (curl_easy_perform(easy) == CURLE_OK &&
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200)
                ++pages;
        }
        curl_easy_cleanup(easy);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        State.SetIterationTime(seconds);
        Report(State, pages, seconds, Since(before));
        State.counters["steal_ms"] = StealMs() - stealBefore;
    }
}

// Runs of a program-free line (a pair or a pipeline) as long as the benchmark's argument, in ms.
template <class TLine> void RunColdLine(benchmark::State &State, TLine &Line) {
    const double ms = double(State.range(0));
    for (auto _ : State) {
        Rest();
        const double stealBefore = StealMs();
        const machine_floor::TPairRun run = Line.Run(ms, 300);
        const double stealMs = StealMs() - stealBefore;
        if (run.Answers == 0 || run.Ms <= 0) {
            State.SkipWithError("the program-free line stopped");
            break;
        }
        State.SetIterationTime(run.Ms / 1000);
        State.counters["answers_per_second"] = run.Answers / (run.Ms / 1000);
        State.counters["on_client_cpu_percent"] = 100.0 * run.OnClientCpu / run.Answers;
        // Includes the line's 300 ms of rest before its exchange.
        State.counters["steal_ms"] = stealMs;
    }
}

// The machine's own share in a short scan against a long one, with no program code: a client and a
// server process that have slept for 300 ms (as the download worker and the web server have between
// two scans) exchange requests for as long as a scan of that size takes, two in flight, with the
// work each side does per page (about 45 us for the worker, 30 us for the server). Reports the
// answers per second and the share of answers the server made on the client's own processor.
machine_floor::TColdPair &ColdPair() {
    static machine_floor::TColdPair pair(45, 30, ServerCpu());
    return pair;
}

void BM_ColdPair(benchmark::State &State) { RunColdLine(State, ColdPair()); }

// The same exchange with the scan's shape in the client's process (see TColdPipeline): the worker's
// 45 us, then the reader's 60 us on a thread started for the run, then 20 us on the calling thread,
// as the window's. Reports the answers per second through the whole line.
machine_floor::TColdPipeline &ColdLine() {
    static machine_floor::TColdPipeline line(45, 30, 60, 20, ServerCpu());
    return line;
}

void BM_ColdPipeline(benchmark::State &State) { RunColdLine(State, ColdLine()); }

} // namespace

// The machine's load changes from second to second: each contender runs several times at each
// size, in random order when the script asks for it, and the medians are compared. At the largest
// site ours and wget run three times (wget takes most of a minute each), plain libcurl once; its
// peak memory is only meaningful in a process of its own (--benchmark_filter=/100000).
BENCHMARK(BM_ScanWindow)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Repetitions(5)->Arg(2000);
BENCHMARK(BM_Wget)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Repetitions(5)->Arg(2000);
BENCHMARK(BM_PlainCurl)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Repetitions(5)->Arg(2000);
BENCHMARK(BM_ScanWindow)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Repetitions(3)->Arg(20000);
BENCHMARK(BM_Wget)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Repetitions(3)->Arg(20000);
BENCHMARK(BM_PlainCurl)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Repetitions(3)->Arg(20000);
BENCHMARK(BM_ScanWindow)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Repetitions(3)->Arg(100000);
BENCHMARK(BM_Wget)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Repetitions(3)->Arg(100000);
BENCHMARK(BM_PlainCurl)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Arg(100000);
BENCHMARK(BM_LargePages)
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(32);
// As long as our scans of 2,000, 20,000 and 100,000 pages take.
BENCHMARK(BM_ColdPair)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)->Arg(150);
BENCHMARK(BM_ColdPair)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)->Arg(1500);
BENCHMARK(BM_ColdPair)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)->Arg(7000);
BENCHMARK(BM_ColdPipeline)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)->Arg(150);
BENCHMARK(BM_ColdPipeline)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)->Arg(1500);
BENCHMARK(BM_ColdPipeline)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)->Arg(7000);
BENCHMARK(BM_Httrack)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1)->Arg(2000);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The program-free pair's and line's servers are child processes forked from this one, and a
    // child shares its parent's memory until one of them writes: forked after a scan, each page a
    // later scan wrote again was copied first, with every processor told to forget the old one
    // (scans at 57 us a page on the window thread instead of 23). Forked now, they share next to
    // nothing.
    // Off the servers' processor before anything starts: every thread and child inherits it.
    PlaceOnServerCpu(0, false);
    ColdPair();
    ColdLine();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete GSite;
    if (GProgram) {
        std::error_code ec;
        fs::remove_all(GProgram->Folder(), ec);
    }
    std::fflush(nullptr);
    // The program's windows and display stay as they are: the process ends here.
    ::_exit(0);
}
