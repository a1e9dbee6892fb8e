// The program on a real X server (Xvfb): time from start to the first painted frame of the main
// window, time from a resize to the repainted frame at several sizes, CPU at idle, threads and
// memory. Two window surfaces side by side: the plain framebuffer the program asks for, and the
// software OpenGL that SDL picks on a machine without a GPU (forced through SDL's environment
// variables, which win over the program's choice). A resize's frame is seen as the X server draws
// it: the server reports the drawing (damage) that covers the watched corner at the new size, and
// one read of the corner confirms the frame of that size (see TCorner); BENCH_DISPLAY_POLL=1 polls
// the corner every 0.5 ms instead, BENCH_DISPLAY_POLL=both measures each program both ways. The
// first frame at the start is always found by polling (the window is not known before it shows).
// Beside each surface, the machine's own share: the same number of a resize's hand-offs between
// plain processes (see machine_floor.h), and how many of those took 5 ms or more; and a plain
// window that paints nothing, resized the same way: the server's and the window manager's own part
// at each size. After the jumps between sizes, a drag of the window's corner, every step a size the
// window has not had; and for every resize the program's own part, from the server's notice of the
// new size to the frame. Beside the program, the floor under any client: a bare client process of
// the bench's own that only fills its window and shows it through shared memory as the program
// does, and one that has the server fill its window, each resized the same way and seen the same
// way. For the jumps and the drag, the bench also tells how many of the resizes of 5 ms or more had
// the client, the X server or the window manager waiting for a processor meanwhile. BENCH_DISPLAY_WM
// names a window manager to run on the server (openbox, twm): it takes each resize first and passes
// it on.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>

#include "machine_floor.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
const char MainCaption[] = "Quillvane Flash Farrowdex 4.0";
const char InfoCaption[] = "Quillvane Farrowdex";
// The bench's own X server, named in the debug lines, and the window manager it started.
pid_t ServerPid = -1;
pid_t ManagerPid = -1;

// Milliseconds the threads of process Pid have been ready to run but waited for a processor.
double WaitedMs(pid_t Pid) {
    double ms = 0;
    if (Pid > 0)
        for (const auto &[tid, times] : machine_floor::ThreadTimes(Pid))
            ms += times.WaitMs;
    return ms;
}

// What the parties to a resize waited for a processor: the client whose window it is, the X server
// and the window manager.
struct TWaits {
    double Client = 0, Server = 0, Manager = 0;
    static TWaits Now(pid_t Client) { return {WaitedMs(Client), WaitedMs(ServerPid), WaitedMs(ManagerPid)}; }
    TWaits Since(const TWaits &Before) const {
        return {Client - Before.Client, Server - Before.Server, Manager - Before.Manager};
    }
    double Sum() const { return Client + Server + Manager; }
};

double Ms(Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

pid_t Spawn(const std::vector<std::string> &Args, const std::vector<std::string> &Env) {
    std::vector<char *> argv, envp;
    for (const std::string &a : Args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (char **e = environ; *e; ++e)
        envp.push_back(*e);
    for (const std::string &e : Env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

template <class F> bool WaitUntil(F Condition, int TimeoutMs) {
    auto end = Clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (Clock::now() < end) {
        if (Condition())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

// Looks below the root's children too: under a window manager the program's window is a child of
// the manager's frame.
Window FindNamed(Display *X, Window Parent, const char *Name) {
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(X, Parent, &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char *name = nullptr;
        if (XFetchName(X, children[i], &name) && name) {
            if (std::string(name) == Name) {
                XWindowAttributes a;
                if (XGetWindowAttributes(X, children[i], &a) && a.map_state == IsViewable)
                    found = children[i];
            }
            XFree(name);
        }
    }
    for (unsigned i = 0; i < count && !found; ++i)
        found = FindNamed(X, children[i], Name);
    if (children)
        XFree(children);
    return found;
}

// A pixel of a window as the screen shows it (read from the root: windows of other visuals, as GL
// may choose, read back the same way).
unsigned long PixelAt(Display *X, Window W, int Px, int Py) {
    Window root = DefaultRootWindow(X), child;
    int x = 0, y = 0;
    XTranslateCoordinates(X, W, root, Px, Py, &x, &y, &child);
    XImage *image = XGetImage(X, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
}

// The settings panel in the corner the benchmark watches is shaded over the window's height: the
// same face differs by a few levels from one size to another.
bool SameFace(unsigned long A, unsigned long B) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((A >> shift) & 0xFF) - int((B >> shift) & 0xFF)) > 8)
            return false;
    return true;
}

// The window's bottom-right corner as a frame shows it: the face 30 pixels in from both edges, and
// the panel's frame line 3 pixels in from the right edge and from the bottom edge. A frame of an
// earlier, larger size cut to the window shows the face where the lines should be; one of a
// smaller size leaves the face's place unpainted: only the frame at the window's size shows all
// three.
struct TCorner {
    unsigned long Face = 0, RightLine = 0, BottomLine = 0;
    bool Shows(const TCorner &Expected) const {
        return SameFace(Face, Expected.Face) && SameFace(RightLine, Expected.RightLine) &&
               SameFace(BottomLine, Expected.BottomLine);
    }
};

int IgnoreErrors(Display *, XErrorEvent *) { return 0; }

// The next event of X, waiting for it until End: false when none came by then.
bool NextEvent(Display *X, Clock::time_point End, XEvent &E) {
    for (auto now = Clock::now(); now < End; now = Clock::now()) {
        if (XPending(X)) {
            XNextEvent(X, &E);
            return true;
        }
        pollfd p{ConnectionNumber(X), POLLIN, 0};
        poll(&p, 1, int(std::chrono::ceil<std::chrono::milliseconds>(End - now).count()));
    }
    return false;
}

enum class TMethod { Damage, Poll };

// The watched window at one position: where it lies on the root is asked once, since a resize
// keeps its top-left corner, so each look at a pixel is one round trip.
class TWatch {
  public:
    TWatch(Display *X, Window W, TMethod Method) : FX(X), FWindow(W), FMethod(Method) {
        Window child;
        XTranslateCoordinates(X, W, DefaultRootWindow(X), 0, 0, &FRootX, &FRootY, &child);
        int error = 0;
        if (Method == TMethod::Damage && XDamageQueryExtension(X, &FDamageBase, &error))
            FDamage = XDamageCreate(X, W, XDamageReportRawRectangles);
        // The server tells the new size to everyone who asks at the moment it tells the program: the
        // time before it is the server's and the window manager's, the time after it the program's.
        if (Method == TMethod::Damage)
            XSelectInput(X, W, StructureNotifyMask);
        XSync(X, False);
    }
    ~TWatch() {
        if (FDamage)
            XDamageDestroy(FX, FDamage);
        XSync(FX, False);
        Drain();
    }
    TWatch(const TWatch &) = delete;
    TWatch &operator=(const TWatch &) = delete;

    bool Ok() const { return FMethod == TMethod::Poll || FDamage; }
    // When the last resize was asked for.
    Clock::time_point Asked() const { return FAsked; }
    // For the last resize seen (with damage reports): from the server's notice of the new size to
    // the frame.
    std::optional<double> SinceToldMs() const { return FSinceTold; }
    unsigned long Pixel(int Px, int Py) {
        XImage *image = XGetImage(FX, DefaultRootWindow(FX), FRootX + Px, FRootY + Py, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0;
        unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return p;
    }
    // The corner of the window at Width x Height as the screen shows it, in one look (no further
    // right than needed: under a window manager the widest size can reach the screen's edge).
    TCorner Corner(int Width, int Height) {
        TCorner c;
        XImage *image =
            XGetImage(FX, DefaultRootWindow(FX), FRootX + Width - 30, FRootY + Height - 30, 28, 28, AllPlanes, ZPixmap);
        if (!image)
            return c;
        c.Face = XGetPixel(image, 0, 0) & 0xFFFFFF;
        c.RightLine = XGetPixel(image, 27, 0) & 0xFFFFFF;
        c.BottomLine = XGetPixel(image, 0, 27) & 0xFFFFFF;
        XDestroyImage(image);
        return c;
    }
    // Resizes the window and returns when its frame at the new size shows the corner Face: the time
    // from the request to that frame, nullopt after TimeoutMs without it.
    // Sizes in Before are asked for first, one straight after the other without waiting for their
    // frames (a drag faster than the program's frames); the time runs from the first request.
    std::optional<double> Resize(int Width, int Height, const TCorner &Face, int TimeoutMs,
                                 const std::vector<std::pair<int, int>> &Before = {}) {
        // Reports of earlier frames are dropped first, so that only this resize's are looked at.
        XSync(FX, False);
        Drain();
        auto asked = Clock::now();
        FAsked = asked;
        FSinceTold.reset();
        std::optional<Clock::time_point> told;
        for (auto [w, h] : Before) {
            XResizeWindow(FX, FWindow, unsigned(w), unsigned(h));
            XFlush(FX);
        }
        XResizeWindow(FX, FWindow, unsigned(Width), unsigned(Height));
        const int px = Width - 30, py = Height - 30;
        if (FMethod == TMethod::Poll) {
            XSync(FX, False);
            if (WaitUntil([&] { return Corner(Width, Height).Shows(Face); }, TimeoutMs))
                return Ms(Clock::now() - asked);
            return std::nullopt;
        }
        XFlush(FX);
        const auto end = asked + std::chrono::milliseconds(TimeoutMs);
        for (XEvent e; NextEvent(FX, end, e);) {
            if (e.type == ConfigureNotify && e.xconfigure.window == FWindow && e.xconfigure.width == Width &&
                e.xconfigure.height == Height && !told)
                told = Clock::now();
            if (e.type != FDamageBase + XDamageNotify)
                continue;
            const auto &d = reinterpret_cast<const XDamageNotifyEvent &>(e);
            // Drawing into the window at its new size, over the watched pixel.
            if (d.drawable != FWindow || d.geometry.width != Width || d.geometry.height != Height || px < d.area.x ||
                py < d.area.y || px >= d.area.x + d.area.width || py >= d.area.y + d.area.height)
                continue;
            auto drawn = Clock::now();
            // Not yet the program's frame at this size (the server clearing the new area, or a frame
            // of an earlier size put late): wait on.
            if (Corner(Width, Height).Shows(Face)) {
                if (told)
                    FSinceTold = Ms(drawn - *told);
                return Ms(drawn - asked);
            }
        }
        return std::nullopt;
    }

  private:
    void Drain() {
        while (XPending(FX)) {
            XEvent e;
            XNextEvent(FX, &e);
        }
    }
    Display *FX;
    Window FWindow;
    TMethod FMethod;
    int FRootX = 0, FRootY = 0;
    int FDamageBase = 0;
    Damage FDamage = 0;
    Clock::time_point FAsked;
    std::optional<double> FSinceTold;
};

struct TProcessFigures {
    double IdleCpuPercent = 0;
    int Threads = 0;
    long RssKb = 0;
};

long CpuTicks(pid_t Pid) {
    std::ifstream in("/proc/" + std::to_string(Pid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i)
        fields >> skip;
    long user = 0, system = 0;
    fields >> user >> system;
    return user + system;
}

TProcessFigures Figures(pid_t Pid, int IdleMs) {
    TProcessFigures f;
    long before = CpuTicks(Pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(IdleMs));
    long after = CpuTicks(Pid);
    f.IdleCpuPercent = 100.0 * double(after - before) / double(sysconf(_SC_CLK_TCK)) / (IdleMs / 1000.0);
    std::ifstream status("/proc/" + std::to_string(Pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0)
            f.Threads = std::atoi(line.c_str() + 8);
        if (line.rfind("VmRSS:", 0) == 0)
            f.RssKb = std::atol(line.c_str() + 6);
    }
    return f;
}

struct TRun {
    double FirstFrameMs = -1;
    std::vector<std::vector<double>> ResizeMs; // per size, one per round
    std::vector<double> DragMs;                // one per step of the drag
    // The same from the server's notice of the new size (the program's part), where it was seen.
    std::vector<std::vector<double>> SinceToldMs;
    std::vector<double> DragSinceToldMs;
    std::vector<double> BurstMs; // from the first of a burst of sizes to the frame at its last
    // Every jump and step of the drag: its time, and what its parties waited for a processor
    // meanwhile (from just before the request to just after its frame was seen).
    std::vector<std::pair<double, TWaits>> Waited;
    int Missed = 0;              // resizes whose frame was not seen within 5 s
    TProcessFigures Idle;
};

const std::vector<std::pair<int, int>> Sizes{{800, 640},   {1000, 740},  {1020, 760},
                                             {1280, 1024}, {1600, 1200}, {1920, 1200}};
// Resizes to every size, this many times over, in the measured start.
const int ResizeRounds = 7;

// The sizes of one drag of the window's corner, as an owner's hand gives them: from 722x600 out to
// 1920x1200 and back, a step of 20x10 pixels at a time, the way back 7 pixels off the way out. Every
// step is a size the window has not had in that start.
std::vector<std::pair<int, int>> DragSizes() {
    std::vector<std::pair<int, int>> sizes;
    for (int w = 742, h = 610; w <= 1920 && h <= 1200; w += 20, h += 10)
        sizes.push_back({w, h});
    for (int w = 1913, h = 1193; w >= 722 && h >= 600; w -= 20, h -= 10)
        sizes.push_back({w, h});
    return sizes;
}

// Slow resizes (every one with BENCH_DISPLAY_DEBUG=all, to compare) with when they were asked for
// and seen (CLOCK_MONOTONIC, which steady_clock reads here) and who took part, to find in a
// scheduler trace.
void Trace(const TWatch &Watch, int Width, int Height, const std::string &Which, double Ms, pid_t Program) {
    const char *debug = std::getenv("BENCH_DISPLAY_DEBUG");
    if (!debug || (Ms < 5 && std::string(debug) != "all"))
        return;
    const double asked = std::chrono::duration<double>(Watch.Asked().time_since_epoch()).count();
    std::fprintf(stderr, "%s %dx%d %s: %.3f ms, from %.6f to %.6f s; bench %d program %d server %d\n",
                 Ms >= 5 ? "slow" : "fast", Width, Height, Which.c_str(), Ms, asked, asked + Ms / 1000, int(getpid()),
                 int(Program), int(ServerPid));
}

// The resizes of one start, each seen as the watch sees frames: every size in turn and back to
// 722x600, ResizeRounds times over; then a drag of the corner and bursts of sizes.
void ResizeAll(Display *X, Window main, TWatch &watch, const TCorner &face, pid_t pid, TRun &run) {
    // Where the window is and what it shows, for a resize whose frame did not come.
    auto WhereNow = [&](int W, int H) {
        XWindowAttributes now;
        XGetWindowAttributes(X, main, &now);
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(X, main, DefaultRootWindow(X), 0, 0, &x, &y, &child);
        char text[160];
        std::snprintf(text, sizeof text, "the window is %dx%d at %d,%d, pixel %lx, face %lx", now.width, now.height,
                      x, y, watch.Pixel(W - 30, H - 30), face.Face);
        return std::string(text);
    };
    run.ResizeMs.resize(Sizes.size());
    run.SinceToldMs.resize(Sizes.size());
    for (int round = 0; round < ResizeRounds && watch.Ok(); ++round)
        for (size_t k = 0; k < Sizes.size(); ++k) {
            auto [w, h] = Sizes[k];
            const TWaits before = TWaits::Now(pid);
            std::optional<double> ms = watch.Resize(w, h, face, 5000);
            if (ms)
                run.Waited.push_back({*ms, TWaits::Now(pid).Since(before)});
            run.Missed += !ms;
            if (!ms)
                std::fprintf(stderr, "%dx%d: no frame seen, %s\n", w, h, WhereNow(w, h).c_str());
            if (ms) {
                run.ResizeMs[k].push_back(*ms);
                if (auto told = watch.SinceToldMs())
                    run.SinceToldMs[k].push_back(*told);
                Trace(watch, w, h, "round " + std::to_string(round), *ms, pid);
            }
            watch.Resize(722, 600, face, 5000);
        }
    // A resize of the drag or a burst whose frame never came: whether the window shows it by now.
    auto missed = [&](const char *What, int W, int H) {
        ++run.Missed;
        std::fprintf(stderr, "%s to %dx%d: no frame seen, %s; %s\n", What, W, H,
                     watch.Corner(W, H).Shows(face) ? "shown since" : "not shown yet", WhereNow(W, H).c_str());
    };
    // Then a drag, after the jumps: each step a new size, one straight after the other.
    for (auto [w, h] : DragSizes()) {
        if (!watch.Ok())
            break;
        const TWaits before = TWaits::Now(pid);
        std::optional<double> ms = watch.Resize(w, h, face, 5000);
        if (ms)
            run.Waited.push_back({*ms, TWaits::Now(pid).Since(before)});
        if (!ms)
            missed("drag", w, h);
        if (ms) {
            run.DragMs.push_back(*ms);
            if (auto told = watch.SinceToldMs())
                run.DragSinceToldMs.push_back(*told);
            Trace(watch, w, h, "drag", *ms, pid);
        }
    }
    // Then bursts: ten sizes asked for at once, 40x20 pixels apart, out and back; the frame that
    // counts is the one at the last size.
    for (int burst = 0; burst < 4 && watch.Ok(); ++burst) {
        std::vector<std::pair<int, int>> sizes;
        for (int i = 1; i <= 10; ++i)
            sizes.push_back(burst % 2 == 0 ? std::pair{762 + 40 * i, 610 + 20 * i}
                                           : std::pair{1162 - 40 * i, 810 - 20 * i});
        auto [w, h] = sizes.back();
        sizes.pop_back();
        std::optional<double> ms = watch.Resize(w, h, face, 5000, sizes);
        if (!ms)
            missed("burst", w, h);
        if (ms) {
            run.BurstMs.push_back(*ms);
            Trace(watch, w, h, "burst", *ms, pid);
        }
    }
}

// Ends a process the bench started: asked first, made to after 5 s.
void Stop(pid_t Pid) {
    kill(Pid, SIGTERM);
    int status = 0;
    if (!WaitUntil([&] { return waitpid(Pid, &status, WNOHANG) == Pid; }, 5000)) {
        kill(Pid, SIGKILL);
        waitpid(Pid, &status, 0);
    }
}

TRun RunOnce(Display *X, const std::string &Program, const std::string &Home, const std::vector<std::string> &Env,
             TMethod Method, bool Measure) {
    TRun run;
    std::filesystem::remove_all(Home);
    std::filesystem::create_directories(Home + "/run");
    std::filesystem::permissions(Home + "/run", std::filesystem::perms::owner_all);
    std::vector<std::string> env = Env;
    env.push_back("HOME=" + Home);
    env.push_back("XDG_RUNTIME_DIR=" + Home + "/run");
    env.push_back("FARROWDEX_REGISTRY_FILE=" + Home + "/registry");
    Window root = DefaultRootWindow(X);
    auto start = Clock::now();
    pid_t pid = Spawn({Program}, env);
    if (pid <= 0) {
        std::fprintf(stderr, "cannot start %s\n", Program.c_str());
        return run;
    }
    Window main = 0;
    // The first frame: the main window is viewable and its settings page is painted.
    bool painted = WaitUntil(
        [&] {
            if (!main)
                main = FindNamed(X, root, MainCaption);
            return main && PixelAt(X, main, 650, 560) != 0;
        },
        10000);
    if (painted)
        run.FirstFrameMs = Ms(Clock::now() - start);
    else if (std::getenv("BENCH_DISPLAY_DEBUG"))
        std::fprintf(stderr, "no frame: window %lx pixel %lx alive %d\n", main, main ? PixelAt(X, main, 650, 560) : 0,
                     kill(pid, 0) == 0);
    if (painted) {
        WaitUntil([] { return false; }, 500); // the start-up windows settle
        // SDL makes the window anew when a renderer needs other window attributes (OpenGL), after the
        // first frame: the window to watch is the one that has the caption now.
        if (Window now = FindNamed(X, root, MainCaption))
            main = now;
        // The program centres its window; the largest size fills the screen's width from its left edge.
        // The information window, centred on the screen, goes below what the main window covers (and a
        // window manager's title bar above the main window adds to it).
        XMoveWindow(X, main, 0, 0);
        if (Window info = FindNamed(X, root, InfoCaption))
            XMoveWindow(X, info, 1400, 1240);
        XSync(X, False);
        WaitUntil([] { return false; }, 200);
        XWindowAttributes a;
        XGetWindowAttributes(X, main, &a);
        TWatch watch(X, main, Method);
        const TCorner face = watch.Corner(a.width, a.height);
        if (!watch.Ok())
            std::fprintf(stderr, "the X server reports no damage: resizes not measured\n");
        ResizeAll(X, main, watch, face, pid, run);
        if (Measure) {
            WaitUntil([] { return false; }, 500);
            run.Idle = Figures(pid, 3000);
        }
    }
    Stop(pid);
    return run;
}

// The name of the bare client's window (see FillWindow).
const char FilledCaption[] = "filled window";

// A client that does nothing but show its frame, run as a process of its own (bench_display
// --fill-window): at each new size it fills its image with a face and, 3 pixels in from the right and
// the bottom edge, a line (as the program's corner has them), and puts it through shared memory, as the
// program does. The time to see its frame is what any client pays on this server under this manager.
// With --fill-window=server it has the server fill the same face and lines instead (no pixels of its
// own at all), the least a frame can cost.
int FillWindow(bool ByServer) {
    Display *X = XOpenDisplay(nullptr);
    if (!X)
        return 1;
    const int screen = DefaultScreen(X);
    Visual *visual = DefaultVisual(X, screen);
    if (DefaultDepth(X, screen) != 24 || !XShmQueryExtension(X))
        return 1;
    XSetWindowAttributes a{};
    a.background_pixmap = None;
    a.border_pixel = 0;
    a.event_mask = StructureNotifyMask | ExposureMask;
    const Window w = XCreateWindow(X, RootWindow(X, screen), 0, 0, 722, 600, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWBackPixmap | CWBorderPixel | CWEventMask, &a);
    XStoreName(X, w, FilledCaption);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.width = 722, hints.height = 600;
    XSetWMNormalHints(X, w, &hints);
    // One image spanning the screen, so that no size needs a new one, with every page present on
    // both sides before the first frame (as the program's is once it has shown).
    const int sw = DisplayWidth(X, screen), sh = DisplayHeight(X, screen);
    XShmSegmentInfo shm{};
    XImage *image = XShmCreateImage(X, visual, 24, ZPixmap, nullptr, &shm, unsigned(sw), unsigned(sh));
    if (!image || image->bits_per_pixel != 32)
        return 1;
    shm.shmid = shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(sh), IPC_CREAT | 0600);
    shm.shmaddr = image->data = static_cast<char *>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    // Freed once both sides let go, whenever either ends.
    shmctl(shm.shmid, IPC_RMID, nullptr);
    if (shm.shmaddr == reinterpret_cast<char *>(-1) || !XShmAttach(X, &shm))
        return 1;
    XSync(X, False);
    GC gc = XCreateGC(X, w, 0, nullptr);
    std::memset(image->data, 0x40, size_t(image->bytes_per_line) * size_t(sh));
    const Pixmap sink = XCreatePixmap(X, w, unsigned(sw), unsigned(sh), 24);
    XShmPutImage(X, sink, gc, image, 0, 0, 0, 0, unsigned(sw), unsigned(sh), False);
    XFreePixmap(X, sink);
    XMapWindow(X, w);
    XSync(X, False);
    const uint32_t face = 0x8899AA, line = 0x112233;
    const size_t stride = size_t(image->bytes_per_line) / 4;
    int width = 722, height = 600;
    bool due = false;
    for (;;) {
        XEvent e;
        XNextEvent(X, &e);
        if (e.type == ConfigureNotify && e.xconfigure.window == w &&
            (e.xconfigure.width != width || e.xconfigure.height != height)) {
            width = std::min(e.xconfigure.width, sw);
            height = std::min(e.xconfigure.height, sh);
            due = true;
        } else if (e.type == Expose && e.xexpose.window == w && e.xexpose.count == 0) {
            due = true;
        }
        // Only the last of the sizes that have come is painted.
        if (!due || XPending(X))
            continue;
        due = false;
        if (ByServer) {
            XSetForeground(X, gc, face);
            XFillRectangle(X, w, gc, 0, 0, unsigned(width), unsigned(height));
            XSetForeground(X, gc, line);
            XFillRectangle(X, w, gc, 0, height - 3, unsigned(width), 1);
            XFillRectangle(X, w, gc, width - 3, 0, 1, unsigned(height));
            XFlush(X);
            continue;
        }
        auto *pixels = reinterpret_cast<uint32_t *>(image->data);
        for (int y = 0; y < height; ++y) {
            uint32_t *row = pixels + size_t(y) * stride;
            std::fill_n(row, width, y == height - 3 ? line : face);
            if (width >= 3)
                row[width - 3] = line;
        }
        XShmPutImage(X, w, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height), False);
        XFlush(X);
    }
}

// The X server and the window manager the bench started end with it, on every way out.
struct TStartedProcesses {
    std::vector<pid_t> Pids;
    ~TStartedProcesses() {
        for (auto it = Pids.rbegin(); it != Pids.rend(); ++it) {
            kill(*it, SIGTERM);
            waitpid(*it, nullptr, 0);
        }
    }
};

double Median(std::vector<double> V) {
    std::sort(V.begin(), V.end());
    return V.empty() ? 0 : V[V.size() / 2];
}

// The server's and the window manager's own part of a resize, without the program: a plain window
// that paints nothing (no background, as the program's), resized as the program's is, from 722x600
// to each size and back; the time from the request to the window's notice of its new size. Under a
// manager this is what any client waits before it can start its frame.
std::vector<std::vector<double>> PlainWindowResizes(Display *X, int Rounds) {
    std::vector<std::vector<double>> times(Sizes.size());
    XSetWindowAttributes a{};
    a.background_pixmap = None;
    a.border_pixel = 0;
    a.event_mask = StructureNotifyMask;
    const Window w = XCreateWindow(X, DefaultRootWindow(X), 40, 40, 722, 600, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWBackPixmap | CWBorderPixel | CWEventMask, &a);
    XStoreName(X, w, "plain window");
    // A place of its own, as the program's window has: a manager that lets the user place new
    // windows (twm) would otherwise hold the server until someone clicks.
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = 40, hints.y = 40, hints.width = 722, hints.height = 600;
    XSetWMNormalHints(X, w, &hints);
    XMapWindow(X, w);
    XSync(X, False);
    auto waitFor = [&](auto Seen) {
        const auto end = Clock::now() + std::chrono::seconds(5);
        for (XEvent e; NextEvent(X, end, e);)
            if (e.xany.window == w && Seen(e))
                return true;
        return false;
    };
    auto resize = [&](int W, int H) -> std::optional<double> {
        const auto asked = Clock::now();
        XResizeWindow(X, w, unsigned(W), unsigned(H));
        XFlush(X);
        if (!waitFor([&](const XEvent &e) {
                return e.type == ConfigureNotify && e.xconfigure.width == W && e.xconfigure.height == H;
            }))
            return std::nullopt;
        return Ms(Clock::now() - asked);
    };
    if (waitFor([](const XEvent &e) { return e.type == MapNotify; })) {
        WaitUntil([] { return false; }, 300); // the manager's placement settles
        for (int round = 0; round < Rounds; ++round)
            for (size_t k = 0; k < Sizes.size(); ++k) {
                XSync(X, False);
                while (XPending(X)) {
                    XEvent e;
                    XNextEvent(X, &e);
                }
                if (auto ms = resize(Sizes[k].first, Sizes[k].second))
                    times[k].push_back(*ms);
                resize(722, 600);
            }
    }
    XDestroyWindow(X, w);
    XSync(X, False);
    return times;
}

// The bare client (FillWindow) through the same resizes as one start of the program.
TRun FilledWindowRun(Display *X, bool ByServer) {
    TRun run;
    const pid_t pid = Spawn({std::filesystem::read_symlink("/proc/self/exe").string(),
                             ByServer ? "--fill-window=server" : "--fill-window"},
                            {});
    if (pid <= 0)
        return run;
    Window w = 0;
    if (WaitUntil([&] { return (w = FindNamed(X, DefaultRootWindow(X), FilledCaption)) != 0; }, 5000)) {
        WaitUntil([] { return false; }, 300); // the manager's placement settles
        XMoveWindow(X, w, 0, 0);
        XSync(X, False);
        WaitUntil([] { return false; }, 200);
        XWindowAttributes a;
        XGetWindowAttributes(X, w, &a);
        TWatch watch(X, w, TMethod::Damage);
        const TCorner face = watch.Corner(a.width, a.height);
        if (watch.Ok())
            ResizeAll(X, w, watch, face, pid, run);
    } else {
        std::fprintf(stderr, "the filled window did not show\n");
    }
    Stop(pid);
    return run;
}

// How many of the resizes of 5 ms or more had a party that waited for a processor meanwhile, and
// what the parties waited at the median in those and in the others.
void PrintWaits(const std::vector<std::pair<double, TWaits>> &Resizes) {
    struct TSet {
        std::vector<double> Client, Server, Manager;
        int Waited = 0;
        void Add(const TWaits &W) {
            Client.push_back(W.Client);
            Server.push_back(W.Server);
            Manager.push_back(W.Manager);
            Waited += W.Sum() >= 1;
        }
    } slow, fast;
    for (const auto &[ms, waits] : Resizes)
        (ms >= 5 ? slow : fast).Add(waits);
    std::printf("%-34s %d of %zu of 5 ms or more waited 1 ms or more in all (median client/server/manager "
                "%.2f/%.2f/%.2f ms); the other %zu: %d, median %.2f/%.2f/%.2f ms\n",
                "  waiting for a processor", slow.Waited, slow.Client.size(), Median(slow.Client), Median(slow.Server),
                Median(slow.Manager), fast.Client.size(), fast.Waited, Median(fast.Client), Median(fast.Server),
                Median(fast.Manager));
}

// Median and longest of each size's times.
void PrintSizes(const std::vector<std::vector<double>> &Sets) {
    for (const auto &r : Sets)
        std::printf(" %4.1f/%4.1f", Median(r), r.empty() ? 0.0 : *std::max_element(r.begin(), r.end()));
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::string(argv[1]).starts_with("--fill-window"))
        return FillWindow(std::string(argv[1]) == "--fill-window=server");
    // bench_display [starts] [program...]: the programs given (an older build, say) side by side with
    // framebuffer surfaces, or the built program with both kinds of surface.
    int starts = argc > 1 ? std::atoi(argv[1]) : 15;
    // An X server of our own, large enough for the largest size where the program centres its window.
    int fds[2];
    if (pipe(fds) != 0)
        return 1;
    pid_t server =
        Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1920x1500x24", "-nolisten", "tcp"}, {});
    close(fds[1]);
    ServerPid = server;
    TStartedProcesses started;
    if (server > 0)
        started.Pids.push_back(server);
    char number[32] = {};
    pollfd p{fds[0], POLLIN, 0};
    if (server <= 0 || poll(&p, 1, 10000) <= 0 || read(fds[0], number, sizeof number - 1) <= 0) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    std::string display = ":" + std::to_string(std::atoi(number));
    setenv("DISPLAY", display.c_str(), 1);
    Display *x = XOpenDisplay(display.c_str());
    if (!x)
        return 1;
    XSetErrorHandler(&IgnoreErrors);
    // A desktop has its whole screen drawn (a background, other windows) before any program starts;
    // a fresh virtual screen has not, and every first draw to a part of it would pay for new memory
    // in the server, which no user's screen does. Paint it once, as a desktop would.
    {
        Window root = DefaultRootWindow(x);
        XSetWindowBackground(x, root, 0x3A6EA5);
        XClearWindow(x, root);
        XSync(x, False);
    }
    // BENCH_DISPLAY_WM=openbox (say): the windows are managed, as on an owner's desktop; the manager
    // takes the resizes and passes them on.
    pid_t manager = -1;
    const char *managerName = std::getenv("BENCH_DISPLAY_WM");
    if (managerName && *managerName) {
        manager = Spawn({managerName}, {});
        ManagerPid = manager;
        if (manager > 0)
            started.Pids.push_back(manager);
        Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
        const bool managed = WaitUntil(
            [&] {
                Atom type = 0;
                int format = 0;
                unsigned long items = 0, left = 0;
                unsigned char *data = nullptr;
                const bool there = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, AnyPropertyType,
                                                      &type, &format, &items, &left, &data) == Success &&
                                   items > 0;
                if (data)
                    XFree(data);
                return there;
            },
            2000);
        // A manager that does not name itself there (twm) is taken to manage once it has run for a while.
        if (manager <= 0 || (!managed && waitpid(manager, nullptr, WNOHANG) != 0)) {
            std::fprintf(stderr, "the window manager %s did not start\n", managerName);
            return 1;
        }
    }
    std::string home = std::filesystem::temp_directory_path().string() + "/bench_display_" + std::to_string(getpid());

    struct TSurfaceKind {
        std::string Name;
        std::string Program;
        std::vector<std::string> Env;
        TMethod Method = TMethod::Damage;
    };
    std::vector<TSurfaceKind> kinds;
    for (int i = 2; i < argc; ++i)
        kinds.push_back({std::filesystem::path(argv[i]).filename().string(), argv[i], {}});
    if (kinds.empty())
        kinds = {{"framebuffer (ours)", FARROWDEX_PATH, {}},
                 {"software OpenGL (SDL's default)",
                  FARROWDEX_PATH,
                  {"SDL_FRAMEBUFFER_ACCELERATION=1", "SDL_RENDER_DRIVER=opengl"}}};
    const std::string poll = std::getenv("BENCH_DISPLAY_POLL") ? std::getenv("BENCH_DISPLAY_POLL") : "";
    if (poll == "both") {
        std::vector<TSurfaceKind> both;
        for (TSurfaceKind k : kinds) {
            both.push_back(k);
            both.back().Name += " [damage]";
            k.Name += " [poll]";
            k.Method = TMethod::Poll;
            both.push_back(k);
        }
        kinds = both;
    } else if (!poll.empty() && poll != "0") {
        for (TSurfaceKind &k : kinds)
            k.Method = TMethod::Poll;
    }
    std::printf("%d starts each; resize to", starts);
    for (auto [w, h] : Sizes)
        std::printf(" %dx%d", w, h);
    std::printf(" from 722x600, %d rounds, then a drag of %zu steps; %s; frames seen by %s\n\n", ResizeRounds,
                DragSizes().size(),
                managerName && *managerName ? (std::string("managed by ") + managerName).c_str() : "no window manager",
                poll == "both"                                        ? "damage reports and by polling"
                : kinds.empty() || kinds[0].Method == TMethod::Damage ? "damage reports"
                                                                      : "polling");
    std::printf("%-34s %10s %10s", "surface", "start med", "start max");
    for (auto [w, h] : Sizes)
        std::printf(" %9s", (std::to_string(w) + "x" + std::to_string(h)).c_str());
    std::printf(" %8s %7s %8s\n", "idle CPU", "threads", "RSS MB");
    std::printf("%-34s %21s", "", "");
    for (size_t k = 0; k < Sizes.size(); ++k)
        std::printf(" %9s", "med/max ms");
    std::printf("\n");
    // The machine's own share: after each start, as many rounds of a resize's hand-offs between
    // plain processes (a program's part of 1.2 ms of work) as that start had resizes.
    machine_floor::THandOffChain chain(1.2);
    for (const TSurfaceKind &kind : kinds) {
        std::vector<double> floor;
        std::vector<double> firsts;
        int missed = 0;
        // The first resize to a size in each start (a size the window has not had), and the later ones.
        std::vector<std::vector<double>> firstResizes(Sizes.size()), resizes(Sizes.size());
        std::vector<double> drags, dragsSinceTold, bursts;
        std::vector<std::pair<double, TWaits>> waited;
        std::vector<std::vector<double>> sinceTold(Sizes.size());
        TProcessFigures idle;
        for (int i = 0; i < starts; ++i) {
            TRun run = RunOnce(x, kind.Program, home, kind.Env, kind.Method, i == 0);
            if (run.FirstFrameMs >= 0)
                firsts.push_back(run.FirstFrameMs);
            missed += run.Missed;
            for (size_t k = 0; k < run.ResizeMs.size(); ++k)
                if (!run.ResizeMs[k].empty()) {
                    firstResizes[k].push_back(run.ResizeMs[k][0]);
                    resizes[k].insert(resizes[k].end(), run.ResizeMs[k].begin() + 1, run.ResizeMs[k].end());
                }
            drags.insert(drags.end(), run.DragMs.begin(), run.DragMs.end());
            dragsSinceTold.insert(dragsSinceTold.end(), run.DragSinceToldMs.begin(), run.DragSinceToldMs.end());
            bursts.insert(bursts.end(), run.BurstMs.begin(), run.BurstMs.end());
            waited.insert(waited.end(), run.Waited.begin(), run.Waited.end());
            for (size_t k = 0; k < run.SinceToldMs.size(); ++k)
                sinceTold[k].insert(sinceTold[k].end(), run.SinceToldMs[k].begin(), run.SinceToldMs[k].end());
            if (i == 0)
                idle = run.Idle;
            for (size_t k = 0; k < run.ResizeMs.size() * ResizeRounds + run.DragMs.size(); ++k) {
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                if (double ms = chain.Round(); ms >= 0)
                    floor.push_back(ms);
            }
        }
        std::printf("%-34s %8.1f ms %7.1f ms", kind.Name.c_str(), Median(firsts),
                    firsts.empty() ? 0.0 : *std::max_element(firsts.begin(), firsts.end()));
        PrintSizes(resizes);
        std::printf(" %7.1f%% %7d %8.1f\n", idle.IdleCpuPercent, idle.Threads, idle.RssKb / 1024.0);
        std::printf("%-34s %21s", "  first resize to each size", "");
        PrintSizes(firstResizes);
        std::printf("\n");
        // The goal is every single resize under 5 ms: how many were not, over all sizes.
        auto over = [](const std::vector<std::vector<double>> &Sets) {
            size_t slow = 0, all = 0;
            for (const auto &r : Sets) {
                slow += size_t(std::count_if(r.begin(), r.end(), [](double Ms) { return Ms >= 5; }));
                all += r.size();
            }
            return std::to_string(slow) + " of " + std::to_string(all);
        };
        std::printf("%-34s %s later, %s first; %d not seen\n", "  resizes of 5 ms or more", over(resizes).c_str(),
                    over(firstResizes).c_str(), missed);
        // Every step of every drag, out and back.
        std::printf("%-34s median %.1f ms, longest %.1f ms; %s of 5 ms or more\n", "  drag, every step a new size",
                    Median(drags), drags.empty() ? 0.0 : *std::max_element(drags.begin(), drags.end()),
                    over({drags}).c_str());
        // The program's part: from the moment the server told the new size (after the window manager,
        // if there is one, has done its part) to the frame.
        std::printf("%-34s %21s", "  the program's part, all resizes", "");
        PrintSizes(sinceTold);
        std::printf("\n%-34s %s of 5 ms or more; drag: median %.1f ms, longest %.1f ms, %s of 5 ms or more\n", "",
                    over(sinceTold).c_str(), Median(dragsSinceTold),
                    dragsSinceTold.empty() ? 0.0 : *std::max_element(dragsSinceTold.begin(), dragsSinceTold.end()),
                    over({dragsSinceTold}).c_str());
        std::printf("%-34s median %.1f ms, longest %.1f ms; %s of 5 ms or more\n", "  burst of 10 sizes, to the last",
                    Median(bursts), bursts.empty() ? 0.0 : *std::max_element(bursts.begin(), bursts.end()),
                    over({bursts}).c_str());
        PrintWaits(waited);
        std::printf("%-34s median %.1f ms, longest %.1f ms; %s of 5 ms or more\n", "  machine floor (no program)",
                    Median(floor), floor.empty() ? 0.0 : *std::max_element(floor.begin(), floor.end()),
                    over({floor}).c_str());
        const auto plain = PlainWindowResizes(x, starts);
        std::printf("%-34s %21s", "  plain window (no program), told", "");
        PrintSizes(plain);
        std::printf("\n");
        // What a client that only fills and puts its frame takes through the same resizes, as many
        // starts over, and one that has the server fill it: the floor under any program's figures above.
        for (bool byServer : {false, true}) {
            std::vector<std::vector<double>> filled(Sizes.size()), filledSinceTold(Sizes.size()),
                filledFirst(Sizes.size());
            std::vector<double> filledDrags;
            std::vector<std::pair<double, TWaits>> filledWaited;
            for (int i = 0; i < starts; ++i) {
                const TRun run = FilledWindowRun(x, byServer);
                for (size_t k = 0; k < run.ResizeMs.size(); ++k) {
                    if (!run.ResizeMs[k].empty())
                        filledFirst[k].push_back(run.ResizeMs[k][0]);
                    filled[k].insert(filled[k].end(), run.ResizeMs[k].begin(), run.ResizeMs[k].end());
                    filledSinceTold[k].insert(filledSinceTold[k].end(), run.SinceToldMs[k].begin(),
                                              run.SinceToldMs[k].end());
                }
                filledDrags.insert(filledDrags.end(), run.DragMs.begin(), run.DragMs.end());
                filledWaited.insert(filledWaited.end(), run.Waited.begin(), run.Waited.end());
            }
            std::printf("%-34s %21s", byServer ? "  filled by the server (no program)" : "  filled window (no program)",
                        "");
            PrintSizes(filled);
            std::printf("\n%-34s %s of 5 ms or more; drag: median %.1f ms, longest %.1f ms, %s of 5 ms or more\n", "",
                        over(filled).c_str(), Median(filledDrags),
                        filledDrags.empty() ? 0.0 : *std::max_element(filledDrags.begin(), filledDrags.end()),
                        over({filledDrags}).c_str());
            std::printf("%-34s %21s", "    its part, from the notice", "");
            PrintSizes(filledSinceTold);
            std::printf("\n");
            // Its first resize to each size, as the program's above: what a size the window has not
            // had costs any client here.
            std::printf("%-34s %21s", "    first resize to each size", "");
            PrintSizes(filledFirst);
            std::printf("\n%-34s %s first\n", "", over(filledFirst).c_str());
            PrintWaits(filledWaited);
        }
    }
    std::filesystem::remove_all(home);
    XCloseDisplay(x);
    return 0;
}
