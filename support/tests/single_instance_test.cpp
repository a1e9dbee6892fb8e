// The single-instance guard: the lock in one process, a second start in another process (this test
// binary started again on one of the helper cases below), a lock left by a process that died, and
// names that cannot be file names.
#include "platform/core/text_form.h"
#include "platform/display/headless_display.h"
#include "platform/ui/forms.h"
#include "platform/testing/scratch_dir.h"
#include "support/register_support.h"
#include "support/single_instance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

using support::TInstanceCheck;
using support::TInstanceLock;

const char *const ChildRole = "FARROWDEX_INSTANCE_TEST_ROLE";

// Starts this test binary on one helper case with Role in the environment; returns its pid.
pid_t SpawnSelf(const std::string &Case, const std::string &Role, const std::string &RuntimeFolder) {
    std::string filter = "--gtest_filter=" + Case;
    char *argv[] = {const_cast<char *>("/proc/self/exe"), filter.data(), nullptr};
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0 && std::string(*e).rfind(ChildRole, 0) != 0)
            env.push_back(*e);
    env.push_back(std::string(ChildRole) + "=" + Role);
    env.push_back("XDG_RUNTIME_DIR=" + RuntimeFolder);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    // The child's own test report would only clutter this one's: its exit status is what counts.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    int rc = ::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Waits for the child while Pump runs; the child's exit status, or -1 after TimeoutMs.
int WaitChild(pid_t pid, const std::function<void()> &Pump, int TimeoutMs = 20000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (Pump)
            Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

bool IsRole(const char *Role) {
    const char *role = std::getenv(ChildRole);
    return role != nullptr && std::string(role) == Role;
}

// Loaded is where the guard works; form reading calls it, the tests call it directly.
class TTestGuard : public TSingleInstance {
  public:
    using TSingleInstance::Loaded;
    using TSingleInstance::TSingleInstance;
};

} // namespace

TEST(InstanceLock, SecondLockFindsTheFirstAndAsksItForward) {
    testsupport::TScratchFolder scratch("instance-test");
    const std::string folder = scratch.Path().string();
    std::atomic<int> requests{0};
    TInstanceLock first("Quillvane Farrowdex", folder);
    ASSERT_EQ(first.Acquire([&] { ++requests; }), TInstanceCheck::First) << first.Error();
    struct stat st;
    ASSERT_EQ(::stat(first.LockPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    TInstanceLock second("Quillvane Farrowdex", folder);
    EXPECT_EQ(second.Acquire(nullptr), TInstanceCheck::Second);
    EXPECT_TRUE(second.AskFirst());
    EXPECT_EQ(requests.load(), 1);

    // Another title is another program.
    TInstanceLock other("Other Program", folder);
    EXPECT_EQ(other.Acquire(nullptr), TInstanceCheck::First);
}

TEST(InstanceLock, LockIsFreeAgainOnceTheFirstEnds) {
    testsupport::TScratchFolder scratch("instance-test");
    const std::string folder = scratch.Path().string();
    {
        TInstanceLock first("App", folder);
        ASSERT_EQ(first.Acquire(nullptr), TInstanceCheck::First);
    }
    std::atomic<int> requests{0};
    TInstanceLock next("App", folder);
    EXPECT_EQ(next.Acquire([&] { ++requests; }), TInstanceCheck::First);
    TInstanceLock second("App", folder);
    ASSERT_EQ(second.Acquire(nullptr), TInstanceCheck::Second);
    EXPECT_TRUE(second.AskFirst());
    EXPECT_EQ(requests.load(), 1);
}

TEST(InstanceLock, AskingAFirstThatDoesNotListenGivesUpAfterTheTimeout) {
    testsupport::TScratchFolder scratch("instance-test");
    const std::string folder = scratch.Path().string();
    // A first instance that holds the lock but has not started listening.
    const std::string lockPath = folder + "/App.lock";
    int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    TInstanceLock second("App", folder);
    ASSERT_EQ(second.Acquire(nullptr), TInstanceCheck::Second);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(second.AskFirst(300));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250)) << "connecting is retried";
    ::close(fd);
}

TEST(InstanceLock, NamesThatCannotBeFileNamesFailInsteadOfBlocking) {
    struct Case {
        std::string Name;
        bool Safe;
    };
    const Case cases[] = {
        {"Quillvane Farrowdex", true},
        {"a.b", true},
        {std::string(255, 'n'), true},
        {"", false},
        {".", false},
        {"..", false},
        {"../escape", false},
        {"a/b", false},
        {"a\\b", false},
        {std::string("a\0b", 3), false},
        {"tab\there", false},
        {std::string(256, 'n'), false},
    };
    testsupport::TScratchFolder scratch("instance-test");
    const std::string folder = scratch.Path().string();
    for (const Case &c : cases) {
        EXPECT_EQ(support::IsSafeFileName(c.Name), c.Safe) << c.Name;
        if (!c.Safe) {
            TInstanceLock lock(c.Name, folder);
            EXPECT_EQ(lock.Acquire(nullptr), TInstanceCheck::Failed) << c.Name;
            EXPECT_FALSE(lock.Error().empty());
        }
    }
    // A folder that is not there fails too, naming the file.
    TInstanceLock lost("App", folder + "/missing");
    EXPECT_EQ(lost.Acquire(nullptr), TInstanceCheck::Failed);
    EXPECT_NE(lost.Error().find("missing"), std::string::npos);
}

TEST(InstanceLock, LongNamesStillGetASocket) {
    testsupport::TScratchFolder scratch("instance-test");
    const std::string folder = scratch.Path().string();
    const std::string name(200, 'L');
    std::atomic<int> requests{0};
    TInstanceLock first(name, folder);
    ASSERT_EQ(first.Acquire([&] { ++requests; }), TInstanceCheck::First);
    EXPECT_LT(first.SocketPath().size(), 108u);
    TInstanceLock second(name, folder);
    ASSERT_EQ(second.Acquire(nullptr), TInstanceCheck::Second);
    EXPECT_TRUE(second.AskFirst());
    EXPECT_EQ(requests.load(), 1);
}

TEST(InstanceLock, FoldersTooDeepForASocketAddressStillWork) {
    testsupport::TScratchFolder root("instance-test");
    std::string deep = root.Path().string();
    while (deep.size() < 200)
        deep += "/a-rather-long-folder-name";
    std::filesystem::create_directories(deep);
    std::atomic<int> requests{0};
    TInstanceLock first("App", deep);
    ASSERT_EQ(first.Acquire([&] { ++requests; }), TInstanceCheck::First);
    EXPECT_TRUE(first.Error().empty()) << first.Error();
    TInstanceLock second("App", deep);
    ASSERT_EQ(second.Acquire(nullptr), TInstanceCheck::Second);
    EXPECT_TRUE(second.AskFirst());
    EXPECT_EQ(requests.load(), 1);
    // The socket file lives in the deep folder itself, not somewhere shorter.
    EXPECT_TRUE(std::filesystem::exists(first.SocketPath()));
    EXPECT_EQ(first.SocketPath().rfind(deep + "/", 0), 0u);
}

// --- across processes ---

class SingleInstanceProcesses : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("XDG_RUNTIME_DIR", Folder.c_str(), 1);
        Application->SetTitle("Farrowdex Instance Test");
        Application->SetShowMainForm(true);
    }
    void TearDown() override { ::unsetenv("XDG_RUNTIME_DIR"); }
    testsupport::TScratchFolder Scratch{"instance-test"};
    const std::string Folder = Scratch.Path().string();
    THeadlessDisplay Display;
};

TEST_F(SingleInstanceProcesses, SecondStartBringsTheFirstForwardAndEnds) {
    TTestGuard guard(nullptr);
    int raised = 0;
    guard.OnBringToFront = [&](TObject *Sender) {
        EXPECT_EQ(Sender, &guard);
        ++raised;
    };
    guard.Loaded();
    ASSERT_FALSE(Application->Terminated());
    ASSERT_TRUE(Application->ShowMainForm());

    pid_t child = SpawnSelf("SingleInstanceChild.SecondStart", "second", Folder);
    ASSERT_GT(child, 0);
    EXPECT_EQ(WaitChild(child, [&] { Display.ProcessMessages(); }), 0) << "the second start's own checks";
    Display.ProcessMessages();
    EXPECT_EQ(raised, 1);
}

TEST_F(SingleInstanceProcesses, SecondStartWithoutSwitchingLeavesTheFirstAlone) {
    TTestGuard guard(nullptr);
    int raised = 0;
    guard.OnBringToFront = [&](TObject *) { ++raised; };
    guard.Loaded();
    pid_t child = SpawnSelf("SingleInstanceChild.SecondStart", "quiet", Folder);
    ASSERT_GT(child, 0);
    EXPECT_EQ(WaitChild(child, [&] { Display.ProcessMessages(); }), 0);
    Display.ProcessMessages();
    EXPECT_EQ(raised, 0);
}

TEST_F(SingleInstanceProcesses, LockLeftByADeadProcessDoesNotBlock) {
    pid_t child = SpawnSelf("SingleInstanceChild.HoldAndDie", "die", Folder);
    ASSERT_GT(child, 0);
    ASSERT_EQ(WaitChild(child, nullptr), 0);
    // Its lock file and socket file are still there.
    ASSERT_TRUE(std::filesystem::exists(Folder + "/Farrowdex Instance Test.lock"));
    ASSERT_TRUE(std::filesystem::exists(Folder + "/Farrowdex Instance Test.sock"));

    TTestGuard guard(nullptr);
    int raised = 0;
    guard.OnBringToFront = [&](TObject *) { ++raised; };
    guard.Loaded();
    EXPECT_FALSE(Application->Terminated());
    EXPECT_TRUE(Application->ShowMainForm());
    ASSERT_NE(guard.Lock(), nullptr);

    // And the new first instance answers a second start.
    TInstanceLock second("Farrowdex Instance Test", Folder);
    ASSERT_EQ(second.Acquire(nullptr), TInstanceCheck::Second);
    EXPECT_TRUE(second.AskFirst());
    Display.ProcessMessages();
    EXPECT_EQ(raised, 1);
}

TEST_F(SingleInstanceProcesses, RequestQueuedForAGuardThatIsGoneDoesNothing) {
    auto *guard = new TTestGuard(nullptr);
    int raised = 0;
    guard->OnBringToFront = [&](TObject *) { ++raised; };
    guard->Loaded();
    {
        TInstanceLock second("Farrowdex Instance Test", Folder);
        ASSERT_EQ(second.Acquire(nullptr), TInstanceCheck::Second);
        ASSERT_TRUE(second.AskFirst());
    }
    delete guard; // before the UI thread ran the queued request
    Display.ProcessMessages();
    EXPECT_EQ(raised, 0);
}

TEST_F(SingleInstanceProcesses, GuardReadFromAFormTakesTheLockWhenLoaded) {
    RegisterSupportComponents();
    TComponent root(nullptr);
    ReadComponentText(&root,
                      "object wMain: TComponent\n"
                      "  object SingleInstance1: TSingleInstance\n"
                      "    SwitchToPrevious = False\n"
                      "  end\n"
                      "end\n",
                      "main.form");
    auto *guard = dynamic_cast<TSingleInstance *>(root.FindComponent("SingleInstance1"));
    ASSERT_NE(guard, nullptr);
    EXPECT_FALSE(guard->SwitchToPrevious());
    ASSERT_NE(guard->Lock(), nullptr);
    TInstanceLock second("Farrowdex Instance Test", Folder);
    EXPECT_EQ(second.Acquire(nullptr), TInstanceCheck::Second);
}

// The helper cases run only when started by the tests above.
TEST(SingleInstanceChild, SecondStart) {
    if (!IsRole("second") && !IsRole("quiet"))
        GTEST_SKIP() << "started by SingleInstanceProcesses";
    THeadlessDisplay display;
    Application->SetTitle("Farrowdex Instance Test");
    TTestGuard guard(nullptr);
    guard.SetSwitchToPrevious(IsRole("second"));
    std::vector<std::string> order;
    guard.AlreadyExist = [&](TObject *) {
        order.push_back(Application->Terminated() ? "exists after terminate" : "exists");
    };
    guard.Loaded();
    EXPECT_EQ(order, std::vector<std::string>{"exists"});
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(Application->ShowMainForm());
    if (::testing::Test::HasFailure())
        std::_Exit(1);
}

TEST(SingleInstanceChild, HoldAndDie) {
    if (!IsRole("die"))
        GTEST_SKIP() << "started by SingleInstanceProcesses";
    TInstanceLock lock("Farrowdex Instance Test");
    if (lock.Acquire(nullptr) != TInstanceCheck::First)
        std::_Exit(1);
    std::_Exit(0); // no clean-up: the files stay behind
}
