// A private X server with a window manager, for tests of the desktop display and of the whole
// program as a desktop user meets it: Xvfb on a free display number, a window manager on it, Xlib to look at
// windows as the server sees them, and xdotool to click and type through the server's input path.
// Waits are on conditions with a bounded time, never fixed sleeps. Xlib stays in x_session.cpp (its
// names clash with the program's).
#pragma once

#include "platform/graphics/surface.h"
#include "platform/graphics/types.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

struct _XDisplay;

namespace xtest {

using XWindowId = unsigned long;

// Polls Condition every few milliseconds until it holds or TimeoutMs passes.
// The default leaves room for a program that shares the machine with a whole test run.
bool WaitUntil(const std::function<bool()> &Condition, int TimeoutMs = 15000);
// Starts a program with an argument vector (no shell); its output goes to LogFile.
pid_t Spawn(const std::vector<std::string> &Args, const std::string &LogFile = "/dev/null");
// Waits for a child to end: its exit code, 128 + the signal that killed it, or -1 when it still
// runs after TimeoutMs.
int WaitExit(pid_t Pid, int TimeoutMs);
bool OnPath(const char *Program);
// The display number an X server started with "-displayfd Fd" writes once it accepts connections:
// ":N", or "" when none came within TimeoutMs. The whole line is read: the server writes the number
// and its newline apart, and ends itself when the second write finds the pipe closed.
std::string ReadDisplayName(int Fd, int TimeoutMs = 10000);

struct TXWindow {
    XWindowId Id = 0;
    std::string Name; // of the window or, for a frame, of the client inside it
    TRect Rect;       // on the screen
    bool Mapped = false;
    bool OverrideRedirect = false;
};

class TXSession {
  public:
    // Starts Xvfb and sets DISPLAY for this process; Ok() tells whether it came up.
    TXSession();
    ~TXSession();
    TXSession(const TXSession &) = delete;
    TXSession &operator=(const TXSession &) = delete;

    bool Ok() const { return FOk; }
    // Ends the X server under its clients, as a desktop that goes away does (this session's own
    // connection is closed first); the session is of no further use.
    void EndServer();
    const std::string &Why() const { return FWhy; }
    // The X server's process, for a test that holds it up (SIGSTOP) and lets it go on.
    pid_t ServerPid() const { return FServer; }
    const std::string &Name() const { return FName; }

    // Starts the window manager DESKTOP_TEST_WM names ("twm", the default, with a plain configuration
    // in Folder, or "openbox") and waits until it manages the screen.
    bool StartWindowManager(const std::string &Folder);
    const std::string &ManagerName() const { return FManagerName; }

    // The root's children, top of the stack first.
    std::vector<TXWindow> Stack() const;
    // The mapped top-level window (frame or override-redirect window) named Name, or whose client is.
    TXWindow Find(const std::string &Name) const;
    // Position among the mapped top-level windows (0: top); -1 when absent.
    int StackIndex(const std::string &Name) const;
    // The client window inside a frame (the window itself when it is not a frame).
    XWindowId Client(XWindowId Frame) const;
    TRect ScreenRect(XWindowId W) const;
    XWindowId TransientFor(XWindowId W) const;
    XWindowId KeyboardFocus() const;
    // Number of items of a window property (0 when absent).
    unsigned long PropertyLength(XWindowId W, const char *Property) const;
    // The names of the atoms of an atom-list property (_NET_WM_WINDOW_TYPE, _NET_WM_STATE).
    std::vector<std::string> AtomNames(XWindowId W, const char *Property) const;
    // The items of a property of 32-bit items (_MOTIF_WM_HINTS, WM_NORMAL_HINTS).
    std::vector<long> LongItems(XWindowId W, const char *Property) const;
    // The bytes of a property of 8-bit items (a name) and the name of its type ("" when absent).
    std::string TextItems(XWindowId W, const char *Property, std::string &Type) const;
    // The screen's pixels.
    TSurface Screenshot() const;

    // A plain window of "another program".
    XWindowId OpenForeignWindow(const std::string &Name, TRect Rect);
    void CloseForeignWindow(XWindowId W);
    void Focus(XWindowId W);
    // Asks for a new place and size of a window in one request, as a program or a manager's
    // keyboard resize does; a window manager decides what becomes of it.
    void MoveResize(XWindowId W, TRect Rect);
    // Takes the keyboard from every other client, as a program with a grab of its own does; false
    // when another client holds it.
    bool GrabKeyboard();
    void UngrabKeyboard();

    // The root window's first cut buffer, where a program finds text when nobody owns the clipboard
    // (removed when Text is null).
    void SetCutBuffer(const char *Text);

    // Runs xdotool on this display; true when it succeeded.
    bool Xdotool(const std::vector<std::string> &Args) const;
    bool Click(TPoint Screen) const;

  private:
    bool FOk = false;
    std::string FWhy;
    std::string FName;
    pid_t FServer = -1;
    pid_t FManager = -1;
    std::string FManagerName;
    _XDisplay *FDisplay = nullptr;
};

// A desktop's clipboard manager, as the freedesktop.org convention has it: on its own connection it
// owns CLIPBOARD_MANAGER and, asked for SAVE_TARGETS, fetches the clipboard's text, then answers.
class TClipboardManager {
  public:
    explicit TClipboardManager(const std::string &DisplayName);
    ~TClipboardManager();
    TClipboardManager(const TClipboardManager &) = delete;
    TClipboardManager &operator=(const TClipboardManager &) = delete;
    bool Owns() const;
    // Answers what has come; call it while the program runs.
    void Serve();
    bool Asked = false;
    bool Kept = false;
    std::string Text; // what it kept

  private:
    _XDisplay *FDisplay = nullptr;
    XWindowId FWindow = 0;
    XWindowId FRequestor = 0;
    unsigned long FSelection = 0, FTarget = 0, FProperty = 0, FTime = 0;
};

// How a clipboard owner hands its text over.
struct TClipboardHandOver {
    // A text longer than this goes in pieces of this many bytes, each once the asker took the last
    // (the INCR transfer); 0 hands any text over at once.
    std::size_t Piece = 0;
    // After this many pieces the owner stops answering (-1: never).
    int PiecesBeforeSilence = -1;
    // No UTF8_STRING: the text (Latin-1 bytes) goes as STRING only.
    bool Latin1Only = false;
    // It owns the clipboard and never answers.
    bool Silent = false;
};

// Another program that owns the clipboard: on its own connection, from a thread of its own while it
// lives, it hands its text to whoever asks (as UTF8_STRING or STRING, with TARGETS) and counts the
// asks. Its end gives the clipboard up, as a program that quits does.
class TClipboardOwner {
  public:
    TClipboardOwner(const std::string &DisplayName, const std::string &Text, TClipboardHandOver HandOver = {});
    ~TClipboardOwner();
    TClipboardOwner(const TClipboardOwner &) = delete;
    TClipboardOwner &operator=(const TClipboardOwner &) = delete;
    bool Owns() const { return FOwns; }
    int Asks() const { return FAsks.load(); }

  private:
    void Serve();
    _XDisplay *FDisplay = nullptr;
    XWindowId FWindow = 0;
    std::string FText;
    TClipboardHandOver FHandOver;
    bool FOwns = false;
    std::atomic<int> FAsks{0};
    std::atomic<bool> FStop{false};
    std::thread FServer;
};

// While it lives, the errors the server reports on any of this process's connections are kept here
// instead of going to the handler before it (Xlib's own ends the process), by name with the failed
// request's numbers, e.g. "BadShmSeg 130.3".
class TServerErrors {
  public:
    TServerErrors();
    ~TServerErrors();
    TServerErrors(const TServerErrors &) = delete;
    TServerErrors &operator=(const TServerErrors &) = delete;
    std::vector<std::string> Seen() const;
};

} // namespace xtest
