// What this machine itself costs the benchmarks, measured with plain processes that run none of the
// program's code, in the same run and so under the same load:
// - THandOffChain: the hand-offs of a resize (the bench asks the server, the server the program,
//   which paints for a while and answers the server, which answers the bench), as three processes
//   over sockets. Any program's resize pays at least this.
// - TColdPair: a client and a server process that have slept, then exchange requests with two in
//   flight, each side doing a fixed amount of work per request, as the scan's download worker and
//   the local web server do. How fast such an exchange runs over a short time against a long one,
//   and how many of its answers were served on the client's own processor.
// - TColdPipeline: the same exchange on a thread that lives from run to run (as the download worker
//   does), its answers then going through two more threads of the client's process as the scan's
//   pages do: a reader thread started for each run, woken once for eight answers and holding the
//   exchange back while 64 wait for it, and the calling thread, woken once 64 answers are read or
//   2 ms after the first of them. Each does a fixed amount of work per answer.
// The work is a fixed count of loop steps (not a time), so a processor that runs slower makes it
// take longer, as it would the program's own work.
// - ThreadTimes: what a process's threads ran, how long they were ready to run but waited for a
//   processor, and how often they were moved to another processor, as the scheduler counts it.
#pragma once

#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace machine_floor {

using Clock = std::chrono::steady_clock;

// One thread of a process: its name, its processor time and the time it was ready to run but
// waited for a processor, in milliseconds, and the times it was moved from one processor to another.
struct TThreadTimes {
    std::string Name;
    double CpuMs = 0;
    double WaitMs = 0;
    double Migrations = 0;
};

// Each thread of process Pid (of this process with 0) by thread id; none once the process is gone.
inline std::map<std::string, TThreadTimes> ThreadTimes(pid_t Pid = 0) {
    std::map<std::string, TThreadTimes> threads;
    std::error_code error;
    const std::string tasks = "/proc/" + (Pid > 0 ? std::to_string(Pid) : std::string("self")) + "/task";
    for (const auto &task : std::filesystem::directory_iterator(tasks, error)) {
        TThreadTimes &times = threads[task.path().filename().string()];
        std::getline(std::ifstream(task.path() / "comm"), times.Name);
        std::ifstream(task.path() / "schedstat") >> times.CpuMs >> times.WaitMs;
        times.CpuMs /= 1e6;
        times.WaitMs /= 1e6;
        std::ifstream sched(task.path() / "sched");
        for (std::string line; std::getline(sched, line);)
            if (line.starts_with("se.nr_migrations")) {
                times.Migrations = std::atof(line.c_str() + line.find(':') + 1);
                break;
            }
    }
    return threads;
}

inline double MsSince(Clock::time_point From) {
    return std::chrono::duration<double, std::milli>(Clock::now() - From).count();
}

// Loop steps the compiler cannot drop.
inline void Work(std::uint64_t Steps) {
    std::uint64_t x = 88172645463325252ull;
    for (std::uint64_t i = 0; i < Steps; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        asm volatile("" : "+r"(x));
    }
}

// Loop steps in one millisecond of this processor's work: the fastest of several tries, so that a
// try another task interrupted does not count.
inline std::uint64_t StepsPerMs() {
    static const std::uint64_t steps = [] {
        const std::uint64_t probe = 200000;
        double best = 1e9;
        for (int i = 0; i < 20; ++i) {
            auto t = Clock::now();
            Work(probe);
            best = std::min(best, MsSince(t));
        }
        return std::uint64_t(double(probe) / std::max(best, 1e-3));
    }();
    return steps;
}

inline std::uint64_t StepsFor(double Ms) { return std::uint64_t(Ms * double(StepsPerMs())); }

inline bool SendByte(int Fd, char C) { return ::write(Fd, &C, 1) == 1; }
inline bool TakeByte(int Fd, char &C) { return ::read(Fd, &C, 1) == 1; }

// Ends a child process: never returns into the benchmark's own code or destructors.
[[noreturn]] inline void EndChild() { ::_exit(0); }

inline void Reap(std::vector<pid_t> &Children, std::vector<int> &Fds) {
    for (int fd : Fds)
        ::close(fd);
    Fds.clear();
    for (pid_t pid : Children) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    Children.clear();
}

class THandOffChain {
  public:
    // PaintMs: the program's share of the work; the server does ServerMs in all around it.
    explicit THandOffChain(double PaintMs, double ServerMs = 0.35) {
        const std::uint64_t paint = StepsFor(PaintMs), before = StepsFor(0.05), after = StepsFor(ServerMs - 0.05);
        int benchServer[2], serverProgram[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, benchServer) != 0 ||
            ::socketpair(AF_UNIX, SOCK_STREAM, 0, serverProgram) != 0)
            throw std::runtime_error("no socket pair for the hand-off chain");
        if (pid_t program = ::fork(); program == 0) {
            ::close(benchServer[0]);
            ::close(benchServer[1]);
            ::close(serverProgram[0]);
            for (char c; TakeByte(serverProgram[1], c);) {
                Work(paint);
                SendByte(serverProgram[1], c);
            }
            EndChild();
        } else {
            FChildren.push_back(program);
        }
        if (pid_t server = ::fork(); server == 0) {
            ::close(benchServer[0]);
            ::close(serverProgram[1]);
            for (char c; TakeByte(benchServer[1], c);) {
                Work(before);
                if (!SendByte(serverProgram[0], c) || !TakeByte(serverProgram[0], c))
                    break;
                Work(after);
                SendByte(benchServer[1], c);
            }
            EndChild();
        } else {
            FChildren.push_back(server);
        }
        ::close(benchServer[1]);
        ::close(serverProgram[0]);
        ::close(serverProgram[1]);
        FFds.push_back(benchServer[0]);
    }
    ~THandOffChain() { Reap(FChildren, FFds); }
    THandOffChain(const THandOffChain &) = delete;
    THandOffChain &operator=(const THandOffChain &) = delete;

    // One round, in ms; negative when a process of the chain has gone.
    double Round() {
        char c = 'r';
        auto t = Clock::now();
        if (!SendByte(FFds[0], c) || !TakeByte(FFds[0], c))
            return -1;
        return MsSince(t);
    }

  private:
    std::vector<pid_t> FChildren;
    std::vector<int> FFds;
};

struct TPairRun {
    int Answers = 0;
    double Ms = 0;
    int OnClientCpu = 0; // answers the server made on the processor the client was on
};

// The client's loop runs in the calling thread; the server is a child process.
class TColdPair {
  public:
    // ServerCpu, when not negative, is the one processor the server runs on.
    TColdPair(double ClientUs, double ServerUs, int ServerCpu = -1) : FClientSteps(StepsFor(ClientUs / 1000)) {
        const std::uint64_t serverSteps = StepsFor(ServerUs / 1000);
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
            throw std::runtime_error("no socket pair for the request pair");
        if (pid_t server = ::fork(); server == 0) {
            ::close(pair[0]);
            if (ServerCpu >= 0) {
                cpu_set_t only;
                CPU_ZERO(&only);
                CPU_SET(ServerCpu, &only);
                ::sched_setaffinity(0, sizeof only, &only);
            }
            for (char c; TakeByte(pair[1], c);) {
                Work(serverSteps);
                const int cpu = ::sched_getcpu();
                if (::write(pair[1], &cpu, sizeof cpu) != sizeof cpu)
                    break;
            }
            EndChild();
        } else {
            FChildren.push_back(server);
        }
        ::close(pair[1]);
        FFds.push_back(pair[0]);
    }
    ~TColdPair() { Reap(FChildren, FFds); }
    TColdPair(const TColdPair &) = delete;
    TColdPair &operator=(const TColdPair &) = delete;

    // Both sides sleep for IdleMs first (so that the system sees them as idle tasks), then requests
    // go for Ms with two in flight.
    // Hand, when given, is called with each answer once the client's work on it is done.
    TPairRun Run(double Ms, int IdleMs, const std::function<void()> &Hand = {}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(IdleMs));
        TPairRun run;
        const int fd = FFds[0];
        auto start = Clock::now();
        if (!SendByte(fd, 'q'))
            return run;
        while (MsSince(start) < Ms) {
            int cpu = -1;
            if (!SendByte(fd, 'q') || ::read(fd, &cpu, sizeof cpu) != sizeof cpu)
                return run;
            run.OnClientCpu += cpu == ::sched_getcpu();
            Work(FClientSteps);
            ++run.Answers;
            if (Hand)
                Hand();
        }
        int cpu;
        if (::read(fd, &cpu, sizeof cpu) != sizeof cpu) // the request still in flight
            return run;
        run.Ms = MsSince(start);
        return run;
    }

  private:
    std::uint64_t FClientSteps;
    std::vector<pid_t> FChildren;
    std::vector<int> FFds;
};

class TColdPipeline {
  public:
    TColdPipeline(double ClientUs, double ServerUs, double ReaderUs, double TakerUs, int ServerCpu = -1)
        : FPair(ClientUs, ServerUs, ServerCpu), FReaderSteps(StepsFor(ReaderUs / 1000)),
          FTakerSteps(StepsFor(TakerUs / 1000)) {
        FFetcher = std::thread([this] { FetchLoop(); });
    }
    ~TColdPipeline() {
        {
            std::lock_guard lock(FLock);
            FQuit = true;
        }
        FSignal.notify_all();
        FFetcher.join();
    }
    TColdPipeline(const TColdPipeline &) = delete;
    TColdPipeline &operator=(const TColdPipeline &) = delete;

    // Every thread and the server sleep for IdleMs first; then the exchange goes on for Ms and the
    // answers go through the line. Ms of the result: until the calling thread took the last answer.
    TPairRun Run(double Ms, int IdleMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(IdleMs));
        const auto start = Clock::now();
        {
            std::lock_guard lock(FLock);
            FFetched = FRead = FAnnounced = FTaken = 0;
            FFetchDone = false;
            FRunMs = Ms;
            FGo = true;
        }
        std::thread reader([this] { ReadLoop(); });
        FSignal.notify_all();
        TPairRun run;
        for (std::unique_lock lock(FLock);;) {
            FSignal.wait(lock, [&] { return FAnnounced > FTaken || (FFetchDone && FTaken == FFetched); });
            if (FFetchDone && FTaken == FFetched)
                break;
            const int take = FAnnounced - FTaken;
            lock.unlock();
            for (int i = 0; i < take; ++i)
                Work(FTakerSteps);
            lock.lock();
            FTaken += take;
        }
        run.Ms = MsSince(start);
        reader.join();
        run.Answers = FTaken;
        run.OnClientCpu = FOnClientCpu;
        return run;
    }

  private:
    void FetchLoop() {
        for (std::unique_lock lock(FLock);;) {
            FSignal.wait(lock, [&] { return FGo || FQuit; });
            if (FQuit)
                return;
            FGo = false;
            const double ms = FRunMs;
            lock.unlock();
            const TPairRun run = FPair.Run(ms, 0, [this] {
                std::unique_lock hand(FLock);
                if (++FFetched % 8 == 0)
                    FSignal.notify_all();
                // As many answers wait for the reader at most as the scan queues downloads.
                FRoom.wait(hand, [&] { return FFetched - FRead < 64; });
            });
            lock.lock();
            FOnClientCpu = run.OnClientCpu;
            FFetchDone = true;
            FSignal.notify_all();
        }
    }
    void ReadLoop() {
        constexpr auto Gather = std::chrono::milliseconds(2);
        Clock::time_point firstReady{};
        for (std::unique_lock lock(FLock);;) {
            auto more = [&] { return FFetched > FRead || FFetchDone; };
            if (FRead > FAnnounced)
                FSignal.wait_until(lock, firstReady + Gather, more);
            else
                FSignal.wait(lock, more);
            if (FRead > FAnnounced && Clock::now() >= firstReady + Gather) {
                FAnnounced = FRead;
                FSignal.notify_all();
            }
            if (FFetched == FRead) {
                if (!FFetchDone)
                    continue;
                FAnnounced = FRead;
                FSignal.notify_all();
                return;
            }
            lock.unlock();
            Work(FReaderSteps);
            lock.lock();
            FRoom.notify_all();
            if (FRead++ == FAnnounced)
                firstReady = Clock::now();
            if (FRead - FAnnounced >= 64) {
                FAnnounced = FRead;
                FSignal.notify_all();
            }
        }
    }

    TColdPair FPair;
    std::uint64_t FReaderSteps, FTakerSteps;
    std::mutex FLock;
    std::condition_variable FSignal, FRoom;
    std::thread FFetcher;
    int FFetched = 0, FRead = 0, FAnnounced = 0, FTaken = 0, FOnClientCpu = 0;
    double FRunMs = 0;
    bool FGo = false, FFetchDone = false, FQuit = false;
};

} // namespace machine_floor
