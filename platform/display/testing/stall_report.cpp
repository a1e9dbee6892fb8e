#include "platform/display/testing/stall_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace xtest {
namespace {

// Kept for the life of the process: the watcher may still wait on it while the test runner ends.
struct TWatch {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Running = false;
    bool Writing = false; // a report is being written
    std::uint64_t Test = 0; // counts test starts and ends
    std::string Name;
};

std::string FirstLine(const std::filesystem::path &File) {
    std::ifstream in(File);
    std::string line;
    std::getline(in, line);
    return line;
}

// Each thread's name, state and where in the kernel it waits; then, with gdb on the machine, every
// thread's stack.
void WriteThreads(const std::string &Test, int Seconds) {
    std::fprintf(stderr, "\n*** %s still running after %d s; the threads of process %d:\n", Test.c_str(), Seconds,
                 int(getpid()));
    std::error_code error;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const std::string stat = FirstLine(task.path() / "stat");
        const auto close = stat.rfind(')');
        const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
        std::fprintf(stderr, "***   %s %-16s %c waits in %s\n", task.path().filename().c_str(),
                     FirstLine(task.path() / "comm").c_str(), state, FirstLine(task.path() / "wchan").c_str());
    }
    std::fflush(stderr);
    // A child may look at this process only when it allows it (a restricted ptrace scope).
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const std::string pid = std::to_string(getpid());
    const char *argv[] = {"gdb", "-p", pid.c_str(), "-batch", "-nx", "-ex", "thread apply all bt", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    pid_t child = -1;
    if (posix_spawnp(&child, "gdb", &actions, nullptr, const_cast<char **>(argv), environ) == 0)
        waitpid(child, nullptr, 0);
    posix_spawn_file_actions_destroy(&actions);
    std::fprintf(stderr, "*** end of the threads of %s\n", Test.c_str());
    std::fflush(stderr);
}

void Watch(TWatch &W) {
    std::unique_lock lock(W.Lock);
    for (;;) {
        W.Changed.wait(lock, [&] { return W.Running; });
        const std::uint64_t test = W.Test;
        const int seconds = StallSeconds();
        if (W.Changed.wait_for(lock, std::chrono::seconds(seconds), [&] { return W.Test != test; }))
            continue;
        const std::string name = W.Name;
        W.Writing = true;
        lock.unlock();
        WriteThreads(name, seconds);
        lock.lock();
        W.Writing = false;
        W.Changed.notify_all();
        W.Changed.wait(lock, [&] { return W.Test != test; });
    }
}

class TStallListener : public ::testing::EmptyTestEventListener {
  public:
    explicit TStallListener(TWatch &W) : FWatch(W) {}
    void OnTestStart(const ::testing::TestInfo &Info) override {
        std::lock_guard lock(FWatch.Lock);
        FWatch.Running = true;
        ++FWatch.Test;
        FWatch.Name = std::string(Info.test_suite_name()) + "." + Info.name();
        FWatch.Changed.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo &) override {
        // A report under way is finished first: the program may end with the test.
        std::unique_lock lock(FWatch.Lock);
        FWatch.Changed.wait(lock, [&] { return !FWatch.Writing; });
        FWatch.Running = false;
        ++FWatch.Test;
        FWatch.Changed.notify_all();
    }

  private:
    TWatch &FWatch;
};

} // namespace

int StallSeconds() {
    const char *set = std::getenv("XTEST_STALL_SECONDS");
    const int seconds = set ? std::atoi(set) : 0;
    return seconds > 0 ? seconds : 200;
}

void ReportStalls() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto *watch = new TWatch;
        // Sessions are made inside a test or a suite's set-up, which the listener did not see start.
        if (const ::testing::TestInfo *current = ::testing::UnitTest::GetInstance()->current_test_info()) {
            watch->Running = true;
            watch->Test = 1;
            watch->Name = std::string(current->test_suite_name()) + "." + current->name();
        }
        ::testing::UnitTest::GetInstance()->listeners().Append(new TStallListener(*watch));
        std::thread([watch] { Watch(*watch); }).detach();
    });
}

} // namespace xtest
