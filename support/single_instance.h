// The single-instance guard. The running instance holds an exclusive flock on "<title>.lock" in the
// user's runtime folder and listens on a Unix socket beside it; a second start finds the lock
// taken, asks the first instance over the socket to bring its main window forward, and ends
// without showing its own. The kernel drops the lock when a process dies, so a lock file left by a
// crash blocks nobody, and the socket file it left is replaced by the next instance that holds
// the lock. Only processes of the same user are listened to (the peer's uid is checked).
//
// Failing to take the lock for any other reason (no runtime folder, a title that cannot be a file
// name, a file that cannot be opened) lets the program start; the reason is written to stderr.
#pragma once

#include "platform/core/component.h"

#include <functional>
#include <memory>

namespace support {

enum class TInstanceCheck {
    First,  // this process holds the lock and listens
    Second, // another process holds it
    Failed  // no lock could be had; see Error()
};

// The lock and the listener, without the application object: usable on any thread.
class TInstanceLock {
  public:
    // Name becomes the file names; Folder is where they go (the runtime folder by default).
    explicit TInstanceLock(AnsiString Name, AnsiString Folder = AnsiString());
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock &) = delete;
    TInstanceLock &operator=(const TInstanceLock &) = delete;

    // Takes the lock. As the first instance it starts listening: every request of a second start
    // calls OnRequest on the listener's thread.
    TInstanceCheck Acquire(std::function<void()> OnRequest);
    // As a second instance: asks the first to come forward; true when it answered within
    // TimeoutMs (the first may still be starting to listen, so connecting is retried till then).
    bool AskFirst(int TimeoutMs = 3000);
    const AnsiString &Error() const { return FError; }
    const AnsiString &LockPath() const { return FLockPath; }
    const AnsiString &SocketPath() const { return FSocketPath; }

  private:
    struct Listener;
    bool Listen(std::function<void()> OnRequest);

    AnsiString FName;
    AnsiString FFolder;
    AnsiString FLockPath;
    AnsiString FSocketPath;
    AnsiString FError;
    int FLockFd = -1;
    std::unique_ptr<Listener> FListener;
};

// Whether Name may be used as a file name: not empty, at most 255 bytes, no "/", "\", NUL or
// control character, not "." or "..".
bool IsSafeFileName(const AnsiString &Name);

} // namespace support

// Dropped on the main window: when the window has been read from its form, a second instance
// brings the first forward, tells the application not to show its main form and to terminate.
class TSingleInstance : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);

    explicit TSingleInstance(TComponent *AOwner);
    ~TSingleInstance() override;

    bool SwitchToPrevious() const { return FSwitchToPrevious; }
    void SetSwitchToPrevious(bool Value) { FSwitchToPrevious = Value; }
    // Raised in a second instance when another one is found, before anything else is done.
    std::function<void(TObject *Sender)> AlreadyExist;
    // Raised in the first instance, on the UI thread, when a second start asks it to come forward.
    // Unassigned: the application's main form is restored when minimised, shown and brought to
    // the front.
    std::function<void(TObject *Sender)> OnBringToFront;

    // The lock, for tests and for saying why there is none.
    const support::TInstanceLock *Lock() const { return FLock.get(); }

  protected:
    void Loaded() override;

  private:
    void BringToFront();
    bool FSwitchToPrevious = true;
    bool FHandleTaken = false;
    std::unique_ptr<support::TInstanceLock> FLock;
    // Cleared when the component goes, so that a request still queued does nothing.
    std::shared_ptr<TSingleInstance *> FAlive;
};
