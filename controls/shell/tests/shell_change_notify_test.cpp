#include "controls/shell/shell_change_notify.h"
#include "controls/tests/form_fixture.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr UINT ChangeMessage = WM_USER + 101;

// A window that records the change messages it is sent.
class TChangeRecorder : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;
    std::vector<int> Slots;
    void WndProc(TMessage &Message) override {
        if (Message.Msg == ChangeMessage) {
            Slots.push_back(int(Message.WParam));
            return;
        }
        TCustomControl::WndProc(Message);
    }
};

class ChangeNotifyTest : public StyledFormTest {
  protected:
    void SetUp() override {
        StyledFormTest::SetUp();
        Dir = fs::temp_directory_path() / ("shellnotify-" + std::to_string(::getpid()));
        fs::remove_all(Dir);
        fs::create_directories(Dir / "watched");
        Recorder = Make<TChangeRecorder>();
        Recorder->HandleNeeded();
    }
    void TearDown() override {
        fs::remove_all(Dir);
        StyledFormTest::TearDown();
    }
    // Lets the worker's messages in until Count have arrived (the worker wakes the loop).
    void WaitForMessages(size_t Count) {
        Display.SetIdleTimeout(5000);
        while (Recorder->Slots.size() < Count) {
            Display.WaitForEvents(1);
            Display.ProcessMessages();
        }
    }
    fs::path Dir;
    TChangeRecorder *Recorder = nullptr;
};

TEST_F(ChangeNotifyTest, EntriesMadeRenamedAndRemovedArePosted) {
    TChangeHandlerThread thread(Recorder->Handle(), ChangeMessage);
    int slot = -1;
    ASSERT_TRUE(thread.AddWatch((Dir / "watched").string(), FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME,
                                false, &slot));
    EXPECT_EQ(slot, 0);
    std::ofstream(Dir / "watched" / "a.txt") << "a";
    WaitForMessages(1);
    fs::rename(Dir / "watched" / "a.txt", Dir / "watched" / "b.txt");
    WaitForMessages(3); // moved from, moved to
    fs::remove(Dir / "watched" / "b.txt");
    WaitForMessages(4);
    for (int s : Recorder->Slots)
        EXPECT_EQ(s, 0);
    EXPECT_FALSE(thread.AddWatch("", FILE_NOTIFY_CHANGE_FILE_NAME, false));
    EXPECT_FALSE(thread.AddWatch((Dir / "missing").string(), FILE_NOTIFY_CHANGE_FILE_NAME, false));
}

TEST_F(ChangeNotifyTest, FolderFilterIgnoresFiles) {
    TChangeHandlerThread thread(Recorder->Handle(), ChangeMessage);
    ASSERT_TRUE(thread.AddWatch((Dir / "watched").string(), FILE_NOTIFY_CHANGE_DIR_NAME, false));
    std::ofstream(Dir / "watched" / "ignored.txt") << "x";
    fs::create_directory(Dir / "watched" / "sub");
    WaitForMessages(1);
    Display.ProcessMessages();
    EXPECT_EQ(Recorder->Slots.size(), 1u) << "only the folder was reported";
}

TEST_F(ChangeNotifyTest, SixtyFourthWatchFailsAndTheOthersKeepWorking) {
    TChangeHandlerThread thread(Recorder->Handle(), ChangeMessage);
    for (int i = 0; i < TChangeHandlerThread::MaxWatches + 1; ++i) {
        fs::create_directories(Dir / std::to_string(i));
        const bool added = thread.AddWatch((Dir / std::to_string(i)).string(), FILE_NOTIFY_CHANGE_FILE_NAME, false);
        EXPECT_EQ(added, i < TChangeHandlerThread::MaxWatches) << i;
    }
    EXPECT_EQ(thread.WatchCount(), TChangeHandlerThread::MaxWatches);
    std::ofstream(Dir / "62" / "late.txt") << "x";
    WaitForMessages(1);
    EXPECT_EQ(Recorder->Slots[0], 62);
    thread.RemoveAllWatches();
    EXPECT_EQ(thread.WatchCount(), 0);
    EXPECT_TRUE(thread.AddWatch((Dir / "0").string(), FILE_NOTIFY_CHANGE_FILE_NAME, false));
}

TEST_F(ChangeNotifyTest, RefreshWaitsForTheBurstToEnd) {
    TShellRefreshTimer timer;
    int refreshes = 0;
    timer.OnRefresh = [&] { ++refreshes; };
    const struct {
        bool Focused;
        unsigned Delay;
    } cases[] = {{true, TShellRefreshTimer::FocusedDelay}, {false, TShellRefreshTimer::UnfocusedDelay}};
    for (const auto &c : cases) {
        refreshes = 0;
        // A burst: each change restarts the wait.
        for (int i = 0; i < 5; ++i) {
            timer.Changed(c.Focused);
            Display.AdvanceTime(int(c.Delay) - 100);
        }
        EXPECT_EQ(refreshes, 0);
        Display.AdvanceTime(99);
        EXPECT_EQ(refreshes, 0);
        Display.AdvanceTime(1);
        EXPECT_EQ(refreshes, 1);
        Display.AdvanceTime(int(c.Delay) * 3);
        EXPECT_EQ(refreshes, 1) << "one refresh per burst";
    }
    timer.SkipNextChange();
    timer.Changed(true);
    EXPECT_FALSE(timer.Pending()) << "the view's own change";
    timer.Changed(true);
    EXPECT_TRUE(timer.Pending());
}

} // namespace
