#include "platform/display/testing/x_session.h"

#include "platform/display/testing/stall_report.h"
#include "platform/display/x_errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace xtest {

bool WaitUntil(const std::function<bool()> &Condition, int TimeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
        if (Condition())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

pid_t Spawn(const std::vector<std::string> &Args, const std::string &LogFile) {
    std::vector<char *> argv;
    for (const std::string &a : Args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, LogFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int WaitExit(pid_t Pid, int TimeoutMs) {
    int status = 0, result = -1;
    WaitUntil(
        [&] {
            pid_t r = waitpid(Pid, &status, WNOHANG);
            if (r == Pid)
                result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return r != 0;
        },
        TimeoutMs);
    return result;
}

std::string ReadDisplayName(int Fd, int TimeoutMs) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (line.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{Fd, POLLIN, 0};
        char buffer[32];
        ssize_t got = 0;
        if (left.count() <= 0 || poll(&p, 1, int(left.count())) <= 0 || (got = read(Fd, buffer, sizeof buffer)) <= 0)
            return "";
        line.append(buffer, size_t(got));
    }
    return ":" + std::to_string(std::atoi(line.c_str()));
}

bool OnPath(const char *Program) {
    std::string command = std::string("command -v ") + Program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

TXSession::TXSession() {
    ReportStalls();
    if (!OnPath("Xvfb")) {
        FWhy = "Xvfb is not installed";
        return;
    }
    int fds[2];
    if (pipe(fds) != 0)
        return;
    FServer = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    close(fds[1]);
    FName = ReadDisplayName(fds[0]);
    close(fds[0]);
    if (FName.empty()) {
        FWhy = "Xvfb did not start";
        return;
    }
    setenv("DISPLAY", FName.c_str(), 1);
    FDisplay = XOpenDisplay(FName.c_str());
    if (!FDisplay) {
        FWhy = "cannot connect to Xvfb";
        return;
    }
    // A test looks at windows that may vanish between two calls: errors of this connection are not
    // fatal. Those of the program's connections go where they would go without a test.
    xerrors::PassOverErrorsOf(FDisplay);
    XSynchronize(FDisplay, True);
    FOk = true;
}

void TXSession::EndServer() {
    if (FDisplay) {
        xerrors::StopPassingOverErrorsOf(FDisplay);
        XCloseDisplay(FDisplay);
        FDisplay = nullptr;
    }
    FOk = false;
    for (pid_t *p : {&FManager, &FServer})
        if (*p > 0) {
            kill(*p, SIGKILL);
            WaitExit(*p, 5000);
            *p = -1;
        }
}

TXSession::~TXSession() {
    if (FDisplay) {
        xerrors::StopPassingOverErrorsOf(FDisplay);
        XCloseDisplay(FDisplay);
    }
    for (pid_t p : {FManager, FServer})
        if (p > 0) {
            kill(p, SIGTERM);
            if (WaitExit(p, 5000) < 0) {
                kill(p, SIGKILL);
                WaitExit(p, 5000);
            }
        }
}

bool TXSession::StartWindowManager(const std::string &Folder) {
    if (!FOk)
        return false;
    const char *chosen = std::getenv("DESKTOP_TEST_WM");
    FManagerName = chosen && *chosen ? chosen : "twm";
    if (FManagerName == "openbox") {
        // Openbox with its packaged configuration (which closes a window on Alt+F4); no session.
        if (!OnPath("openbox"))
            return false;
        std::vector<std::string> args{"openbox", "--sm-disable"};
        if (access("/etc/xdg/openbox/rc.xml", R_OK) == 0)
            args.insert(args.end(), {"--config-file", "/etc/xdg/openbox/rc.xml"});
        FManager = Spawn(args, Folder + "/openbox.log");
    } else {
        if (FManagerName != "twm" || !OnPath("twm"))
            return false;
        std::string rc = Folder + "/twmrc";
        if (FILE *f = std::fopen(rc.c_str(), "w")) {
            std::fputs("UsePPosition \"on\"\nRandomPlacement\nNoGrabServer\nTitleFont \"fixed\"\nResizeFont \"fixed\"\n"
                       "MenuFont \"fixed\"\nIconFont \"fixed\"\nIconManagerFont \"fixed\"\n"
                       // Alt+F4 closes a window, as desktops do.
                       "\"F4\" = m : window : f.delete\n",
                       f);
            std::fclose(f);
        }
        FManager = Spawn({"twm", "-display", FName, "-f", rc}, Folder + "/twm.log");
    }
    // A window manager selects substructure redirection on the root window.
    return WaitUntil(
        [&] {
            XWindowAttributes a;
            XGetWindowAttributes(FDisplay, DefaultRootWindow(FDisplay), &a);
            return (a.all_event_masks & SubstructureRedirectMask) != 0;
        },
        10000);
}

std::vector<TXWindow> TXSession::Stack() const {
    std::vector<TXWindow> out;
    Window root = DefaultRootWindow(FDisplay), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(FDisplay, root, &root, &parent, &children, &count))
        return out;
    // XQueryTree lists the bottom of the stack first.
    for (unsigned i = count; i-- > 0;) {
        TXWindow w;
        w.Id = children[i];
        XWindowAttributes a;
        if (XGetWindowAttributes(FDisplay, children[i], &a)) {
            // A window wholly off the screen (a window manager's own support window) shows nothing.
            const int width = DisplayWidth(FDisplay, DefaultScreen(FDisplay)),
                      height = DisplayHeight(FDisplay, DefaultScreen(FDisplay));
            w.Mapped = a.map_state == IsViewable && a.x + a.width > 0 && a.y + a.height > 0 && a.x < width &&
                       a.y < height;
            w.OverrideRedirect = a.override_redirect;
            w.Rect = Bounds(a.x, a.y, a.width, a.height);
        }
        char *name = nullptr;
        if (XFetchName(FDisplay, Client(children[i]), &name) && name) {
            w.Name = name;
            XFree(name);
        }
        out.push_back(w);
    }
    if (children)
        XFree(children);
    return out;
}

TXWindow TXSession::Find(const std::string &Name) const {
    for (const TXWindow &w : Stack())
        if (w.Mapped && w.Name == Name)
            return w;
    return {};
}

int TXSession::StackIndex(const std::string &Name) const {
    int i = 0;
    for (const TXWindow &w : Stack()) {
        if (!w.Mapped)
            continue;
        if (w.Name == Name)
            return i;
        ++i;
    }
    return -1;
}

XWindowId TXSession::Client(XWindowId Frame) const {
    char *name = nullptr;
    if (XFetchName(FDisplay, Frame, &name) && name) {
        XFree(name);
        return Frame;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    XWindowId found = Frame;
    if (XQueryTree(FDisplay, Frame, &root, &parent, &children, &count))
        for (unsigned i = 0; i < count; ++i) {
            char *n = nullptr;
            if (XFetchName(FDisplay, children[i], &n) && n) {
                XFree(n);
                found = children[i];
            }
        }
    if (children)
        XFree(children);
    return found;
}

TRect TXSession::ScreenRect(XWindowId W) const {
    XWindowAttributes a;
    if (!W || !XGetWindowAttributes(FDisplay, W, &a))
        return {};
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(FDisplay, W, DefaultRootWindow(FDisplay), 0, 0, &x, &y, &child);
    return Bounds(x, y, a.width, a.height);
}

XWindowId TXSession::TransientFor(XWindowId W) const {
    Window owner = 0;
    return XGetTransientForHint(FDisplay, W, &owner) ? owner : 0;
}

XWindowId TXSession::KeyboardFocus() const {
    Window w = 0;
    int revert = 0;
    XGetInputFocus(FDisplay, &w, &revert);
    return w;
}

unsigned long TXSession::PropertyLength(XWindowId W, const char *Property) const {
    Atom type;
    int format;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    Atom atom = XInternAtom(FDisplay, Property, False);
    if (XGetWindowProperty(FDisplay, W, atom, 0, 1 << 20, False, AnyPropertyType, &type, &format, &items, &after,
                           &data) != Success)
        return 0;
    if (data)
        XFree(data);
    return items;
}

std::vector<std::string> TXSession::AtomNames(XWindowId W, const char *Property) const {
    Atom type;
    int format;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    std::vector<std::string> names;
    Atom atom = XInternAtom(FDisplay, Property, False);
    if (XGetWindowProperty(FDisplay, W, atom, 0, 1024, False, XA_ATOM, &type, &format, &items, &after, &data) !=
            Success ||
        !data)
        return names;
    if (format == 32)
        for (unsigned long i = 0; i < items; ++i)
            if (char *name = XGetAtomName(FDisplay, reinterpret_cast<Atom *>(data)[i])) {
                names.emplace_back(name);
                XFree(name);
            }
    XFree(data);
    return names;
}

std::string TXSession::TextItems(XWindowId W, const char *Property, std::string &Type) const {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    std::string out;
    Type.clear();
    Atom atom = XInternAtom(FDisplay, Property, False);
    if (XGetWindowProperty(FDisplay, W, atom, 0, 1 << 16, False, AnyPropertyType, &type, &format, &items, &after,
                           &data) != Success)
        return out;
    if (data && format == 8)
        out.assign(reinterpret_cast<const char *>(data), items);
    if (data)
        XFree(data);
    if (type != None)
        if (char *name = XGetAtomName(FDisplay, type)) {
            Type = name;
            XFree(name);
        }
    return out;
}

std::vector<long> TXSession::LongItems(XWindowId W, const char *Property) const {
    Atom type;
    int format;
    unsigned long items = 0, after = 0;
    unsigned char *data = nullptr;
    std::vector<long> out;
    Atom atom = XInternAtom(FDisplay, Property, False);
    if (XGetWindowProperty(FDisplay, W, atom, 0, 1024, False, AnyPropertyType, &type, &format, &items, &after,
                           &data) != Success ||
        !data)
        return out;
    if (format == 32)
        out.assign(reinterpret_cast<long *>(data), reinterpret_cast<long *>(data) + items);
    XFree(data);
    return out;
}

TSurface TXSession::Screenshot() const {
    Window root = DefaultRootWindow(FDisplay);
    XWindowAttributes a;
    XGetWindowAttributes(FDisplay, root, &a);
    TSurface out(a.width, a.height);
    XImage *image = XGetImage(FDisplay, root, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!image)
        return out;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            out.Pixels()[size_t(y) * size_t(a.width) + size_t(x)] =
                0xFF000000u | std::uint32_t(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return out;
}

XWindowId TXSession::OpenForeignWindow(const std::string &Name, TRect Rect) {
    Window w = XCreateSimpleWindow(FDisplay, DefaultRootWindow(FDisplay), Rect.Left, Rect.Top, unsigned(Rect.Width()),
                                   unsigned(Rect.Height()), 0, 0, 0);
    XStoreName(FDisplay, w, Name.c_str());
    // Placed where the user asked, as another program's window reopened at its place: a window with no
    // position of its own can have twm ask the user to place it, holding the server until a click
    // that no test gives.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = Rect.Left, hints.y = Rect.Top;
    hints.width = Rect.Width(), hints.height = Rect.Height();
    XSetWMNormalHints(FDisplay, w, &hints);
    XMapWindow(FDisplay, w);
    return w;
}

void TXSession::CloseForeignWindow(XWindowId W) { XDestroyWindow(FDisplay, W); }

void TXSession::SetCutBuffer(const char *Text) {
    if (Text)
        XStoreBytes(FDisplay, Text, int(std::strlen(Text)));
    else
        XDeleteProperty(FDisplay, DefaultRootWindow(FDisplay), XA_CUT_BUFFER0);
    XSync(FDisplay, False);
}

void TXSession::Focus(XWindowId W) { XSetInputFocus(FDisplay, W, RevertToParent, CurrentTime); }

void TXSession::MoveResize(XWindowId W, TRect Rect) {
    XMoveResizeWindow(FDisplay, W, Rect.Left, Rect.Top, unsigned(Rect.Width()), unsigned(Rect.Height()));
    XSync(FDisplay, False);
}

bool TXSession::GrabKeyboard() {
    const bool took =
        XGrabKeyboard(FDisplay, DefaultRootWindow(FDisplay), False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
        GrabSuccess;
    XSync(FDisplay, False);
    return took;
}

void TXSession::UngrabKeyboard() {
    XUngrabKeyboard(FDisplay, CurrentTime);
    XSync(FDisplay, False);
}

bool TXSession::Xdotool(const std::vector<std::string> &Args) const {
    std::vector<std::string> all{"xdotool"};
    all.insert(all.end(), Args.begin(), Args.end());
    pid_t p = Spawn(all);
    return p > 0 && WaitExit(p, 10000) == 0;
}

bool TXSession::Click(TPoint Screen) const {
    return Xdotool({"mousemove", std::to_string(Screen.x), std::to_string(Screen.y), "click", "1"});
}

namespace {

// Tells the requestor of a selection that its conversion is done (Property None: refused).
void AnswerSelection(Display *X, Window Requestor, Atom Selection, Atom Target, Atom Property, Time When) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = X;
    reply.xselection.requestor = Requestor;
    reply.xselection.selection = Selection;
    reply.xselection.target = Target;
    reply.xselection.property = Property;
    reply.xselection.time = When;
    XSendEvent(X, Requestor, False, NoEventMask, &reply);
    XFlush(X);
}

} // namespace

TClipboardManager::TClipboardManager(const std::string &DisplayName) : FDisplay(XOpenDisplay(DisplayName.c_str())) {
    if (!FDisplay)
        return;
    FWindow = XCreateSimpleWindow(FDisplay, DefaultRootWindow(FDisplay), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(FDisplay, XInternAtom(FDisplay, "CLIPBOARD_MANAGER", False), FWindow, CurrentTime);
    XSync(FDisplay, False);
}

TClipboardManager::~TClipboardManager() {
    if (FDisplay)
        XCloseDisplay(FDisplay);
}

bool TClipboardManager::Owns() const {
    return FDisplay && XGetSelectionOwner(FDisplay, XInternAtom(FDisplay, "CLIPBOARD_MANAGER", False)) == FWindow;
}

void TClipboardManager::Serve() {
    auto atom = [&](const char *Name) { return XInternAtom(FDisplay, Name, False); };
    while (FDisplay && XPending(FDisplay)) {
        XEvent e;
        XNextEvent(FDisplay, &e);
        if (e.type == SelectionRequest && e.xselectionrequest.target == atom("SAVE_TARGETS")) {
            Asked = true;
            const XSelectionRequestEvent &r = e.xselectionrequest;
            FRequestor = r.requestor, FSelection = r.selection, FTarget = r.target, FProperty = r.property;
            FTime = r.time;
            XConvertSelection(FDisplay, atom("CLIPBOARD"), atom("UTF8_STRING"), atom("KEPT"), FWindow, CurrentTime);
            XFlush(FDisplay);
        } else if (e.type == SelectionNotify && e.xselection.selection == atom("CLIPBOARD")) {
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char *data = nullptr;
            if (e.xselection.property != None &&
                XGetWindowProperty(FDisplay, FWindow, atom("KEPT"), 0, 1 << 20, True, AnyPropertyType, &type, &format,
                                   &count, &after, &data) == Success &&
                data) {
                Kept = true;
                Text.assign(reinterpret_cast<char *>(data), count);
            }
            if (data)
                XFree(data);
            // Kept: the program may go.
            AnswerSelection(FDisplay, FRequestor, FSelection, FTarget, Kept ? FProperty : None, FTime);
        }
    }
}

TClipboardOwner::TClipboardOwner(const std::string &DisplayName, const std::string &Text, TClipboardHandOver HandOver)
    : FDisplay(XOpenDisplay(DisplayName.c_str())), FText(Text), FHandOver(HandOver) {
    if (!FDisplay)
        return;
    FWindow = XCreateSimpleWindow(FDisplay, DefaultRootWindow(FDisplay), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(FDisplay, "CLIPBOARD", False);
    XSetSelectionOwner(FDisplay, clipboard, FWindow, CurrentTime);
    FOwns = XGetSelectionOwner(FDisplay, clipboard) == FWindow;
    FServer = std::thread([this] { Serve(); });
}

TClipboardOwner::~TClipboardOwner() {
    FStop = true;
    if (FServer.joinable())
        FServer.join();
    if (FDisplay)
        XCloseDisplay(FDisplay);
}

void TClipboardOwner::Serve() {
    auto atom = [&](const char *Name) { return XInternAtom(FDisplay, Name, False); };
    const Atom targets = atom("TARGETS"), utf8 = atom("UTF8_STRING"), incr = atom("INCR");
    // A text going in pieces: to whom, where, and how far.
    struct {
        Window Requestor = 0;
        Atom Property = None, Target = None;
        std::size_t Sent = 0;
        int Pieces = 0;
        bool Going = false;
    } pieces;
    while (!FStop) {
        pollfd fd{ConnectionNumber(FDisplay), POLLIN, 0};
        poll(&fd, 1, 10);
        while (XPending(FDisplay)) {
            XEvent e;
            XNextEvent(FDisplay, &e);
            if (e.type == PropertyNotify && pieces.Going && e.xproperty.window == pieces.Requestor &&
                e.xproperty.atom == pieces.Property && e.xproperty.state == PropertyDelete) {
                if (pieces.Pieces++ == FHandOver.PiecesBeforeSilence) {
                    pieces.Going = false;
                    continue;
                }
                const std::size_t n = std::min(FHandOver.Piece, FText.size() - pieces.Sent);
                XChangeProperty(FDisplay, pieces.Requestor, pieces.Property, pieces.Target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(FText.data() + pieces.Sent), int(n));
                pieces.Sent += n;
                // The empty piece ends the transfer.
                pieces.Going = n > 0;
                XFlush(FDisplay);
                continue;
            }
            if (e.type != SelectionRequest)
                continue;
            const XSelectionRequestEvent &r = e.xselectionrequest;
            ++FAsks;
            if (FHandOver.Silent)
                continue;
            Atom property = r.property == None ? r.target : r.property;
            if (r.target == targets) {
                const Atom offered[] = {targets, utf8, XA_STRING};
                XChangeProperty(FDisplay, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char *>(offered), 3);
            } else if ((r.target == utf8 && !FHandOver.Latin1Only) || r.target == XA_STRING) {
                if (FHandOver.Piece > 0 && FText.size() > FHandOver.Piece) {
                    XSelectInput(FDisplay, r.requestor, PropertyChangeMask);
                    const long size = long(FText.size());
                    XChangeProperty(FDisplay, r.requestor, property, incr, 32, PropModeReplace,
                                    reinterpret_cast<const unsigned char *>(&size), 1);
                    pieces = {r.requestor, property, r.target, 0, 0, true};
                } else {
                    XChangeProperty(FDisplay, r.requestor, property, r.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char *>(FText.data()), int(FText.size()));
                }
            } else {
                property = None;
            }
            AnswerSelection(FDisplay, r.requestor, r.selection, r.target, property, r.time);
        }
    }
}

namespace {

std::mutex ErrorsLock;
std::vector<std::string> Errors;
int (*ErrorsBefore)(Display *, XErrorEvent *) = nullptr;

int KeepError(Display *X, XErrorEvent *E) {
    char name[80] = {};
    XGetErrorText(X, E->error_code, name, sizeof name);
    std::lock_guard lock(ErrorsLock);
    Errors.push_back(std::string(name).substr(0, std::string(name).find(' ')) + " " +
                     std::to_string(E->request_code) + "." + std::to_string(E->minor_code));
    return 0;
}

} // namespace

TServerErrors::TServerErrors() {
    std::lock_guard lock(ErrorsLock);
    Errors.clear();
    ErrorsBefore = XSetErrorHandler(&KeepError);
}

TServerErrors::~TServerErrors() {
    // A handler set meanwhile by someone else (who then passes errors on to ours) stays.
    if (auto *current = XSetErrorHandler(ErrorsBefore); current != &KeepError)
        XSetErrorHandler(current);
}

std::vector<std::string> TServerErrors::Seen() const {
    std::lock_guard lock(ErrorsLock);
    return Errors;
}

} // namespace xtest
