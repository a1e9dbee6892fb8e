// A window's shared-memory image on a real X server: its segment must not outlive the program, even
// when the program (or the server) ends while the server is being asked to attach it.
// gtest first: Xlib's macros (None, Bool) would change its declarations.
#include <gtest/gtest.h>

#include "platform/display/testing/x_session.h"
#include "platform/display/x_shared_image.h"

#include <X11/Xutil.h>

#include <atomic>
#include <csignal>
#include <string>
#include <sys/shm.h>
#include <thread>
#include <unistd.h>

namespace {

// The segments this process made: whether any is there, and whether every one is marked for removal.
struct TOwnSegments {
    int Count = 0;
    int Marked = 0;
};
TOwnSegments OwnSegments() {
    TOwnSegments own;
    shminfo info{};
    const int last = shmctl(0, SHM_INFO, reinterpret_cast<shmid_ds *>(&info));
    for (int i = 0; i <= last; ++i) {
        shmid_ds ds{};
        if (shmctl(i, SHM_STAT, &ds) < 0 || ds.shm_cpid != getpid())
            continue;
        ++own.Count;
        own.Marked += (ds.shm_perm.mode & SHM_DEST) != 0;
    }
    return own;
}

TEST(SharedImage, SegmentIsMarkedForRemovalBeforeTheServerIsAsked) {
    xtest::TXSession session;
    if (!session.Ok())
        GTEST_SKIP() << session.Why();
    Display *x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    ASSERT_TRUE(XShmQueryExtension(x));
    ASSERT_EQ(OwnSegments().Count, 0);
    Visual *visual = DefaultVisual(x, DefaultScreen(x));

    // The server stops answering: the attach waits for it, with the segment made and mapped. Were
    // the program to end now, a segment not yet marked would stay until the machine restarts.
    ASSERT_EQ(kill(session.ServerPid(), SIGSTOP), 0);
    XImage *image = nullptr;
    XShmSegmentInfo shm{};
    std::atomic<bool> done = false, attached = false;
    std::thread attach([&] {
        attached = xshm::AttachSharedImage(x, visual, 300, 200, image, shm);
        done = true;
    });
    const bool markedWhileWaiting = xtest::WaitUntil(
        [] {
            const TOwnSegments own = OwnSegments();
            return own.Count == 1 && own.Marked == 1;
        },
        3000);
    const bool waited = !done;
    kill(session.ServerPid(), SIGCONT);
    attach.join();
    EXPECT_TRUE(waited) << "the attach did not wait for the server";
    EXPECT_TRUE(markedWhileWaiting) << "the segment was not marked for removal while the server was asked";

    // The server takes a segment so marked: a put from it reaches a pixmap without an error.
    ASSERT_TRUE(attached);
    ASSERT_NE(image, nullptr);
    int errors = 0;
    static int *counter = nullptr;
    counter = &errors;
    XErrorHandler before = XSetErrorHandler([](Display *, XErrorEvent *) {
        ++*counter;
        return 0;
    });
    const Pixmap sink = XCreatePixmap(x, DefaultRootWindow(x), 300, 200, 24);
    GC gc = XCreateGC(x, sink, 0, nullptr);
    XShmPutImage(x, sink, gc, image, 0, 0, 0, 0, 300, 200, False);
    XSync(x, False);
    EXPECT_EQ(errors, 0);
    XFreeGC(x, gc);
    XFreePixmap(x, sink);

    // Once both sides let go, the segment is gone.
    XShmDetach(x, &shm);
    XSync(x, False);
    XSetErrorHandler(before);
    image->data = nullptr;
    XDestroyImage(image);
    shmdt(shm.shmaddr);
    EXPECT_EQ(OwnSegments().Count, 0);
    XCloseDisplay(x);
}

// A private X server in an IPC namespace of its own, as the host's server is to a program in a
// container: it offers shared memory but cannot reach this process's segments. Name stays empty
// where such a server cannot be started.
class TSeparateServer {
  public:
    TSeparateServer() {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        FPid = xtest::Spawn({"unshare", "--ipc", "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                             "640x480x24", "-nolisten", "tcp"});
        close(fds[1]);
        if (FPid > 0)
            Name = xtest::ReadDisplayName(fds[0]);
        close(fds[0]);
    }
    ~TSeparateServer() {
        if (FPid > 0 && (kill(FPid, SIGTERM) != 0 || xtest::WaitExit(FPid, 5000) < 0)) {
            kill(FPid, SIGKILL);
            xtest::WaitExit(FPid, 5000);
        }
    }
    TSeparateServer(const TSeparateServer &) = delete;
    TSeparateServer &operator=(const TSeparateServer &) = delete;
    std::string Name;

  private:
    pid_t FPid = -1;
};

int OtherErrors = 0;

// The server refuses the attach with an error: the image is not made, nothing is left behind, and
// the process goes on (Xlib's own handler would end it). An error of another request, sent before,
// still reaches the handler that was in place.
TEST(SharedImage, AServerThatCannotReachTheSegmentRefusesItAndNothingEnds) {
    if (!xtest::OnPath("unshare") || !xtest::OnPath("Xvfb"))
        GTEST_SKIP() << "unshare or Xvfb is not installed";
    TSeparateServer server;
    if (server.Name.empty())
        GTEST_SKIP() << "no X server in an IPC namespace of its own here (unshare --ipc needs the right to)";
    Display *x = XOpenDisplay(server.Name.c_str());
    ASSERT_NE(x, nullptr);
    ASSERT_TRUE(XShmQueryExtension(x)) << "the server offers shared memory";
    OtherErrors = 0;
    XErrorHandler before = XSetErrorHandler([](Display *, XErrorEvent *) {
        ++OtherErrors;
        return 0;
    });
    XFreePixmap(x, 0x1234567); // no such pixmap: an error on its way
    XImage *image = nullptr;
    XShmSegmentInfo shm{};
    EXPECT_FALSE(xshm::AttachSharedImage(x, DefaultVisual(x, DefaultScreen(x)), 300, 200, image, shm));
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(OwnSegments().Count, 0) << "a segment was left behind";
    XSync(x, False);
    EXPECT_EQ(OtherErrors, 1) << "the other request's error, and only it, reached the handler in place";
    XSetErrorHandler(before);
    XCloseDisplay(x);
}

} // namespace
