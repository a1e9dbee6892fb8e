#include "platform/display/x_shared_image.h"

#include <X11/Xutil.h>
#include <mutex>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace xshm {

namespace {

// A server that cannot reach this process's shared memory (one in another IPC namespace, as a
// program in a container meets its host's server) refuses the attach with an error, which Xlib's own
// handler would answer by ending the process. Around the attach, a handler of ours takes that one
// error; every other goes on to the handler that was in place.
std::mutex GTrapLock;
Display *GTrapped = nullptr;
unsigned long GAttachRequest = 0;
bool GRefused = false;
XErrorHandler GBefore = nullptr;

int TakeRefusal(Display *X, XErrorEvent *E) {
    if (X == GTrapped && E->serial == GAttachRequest) {
        GRefused = true;
        return 0;
    }
    return GBefore ? GBefore(X, E) : 0;
}

// Asks the server to attach Shm and waits for its answer: false when it refused.
bool Attach(Display *X, XShmSegmentInfo &Shm) {
    std::lock_guard lock(GTrapLock);
    XSync(X, False); // earlier requests' errors go where they always went
    GTrapped = X;
    GRefused = false;
    GAttachRequest = NextRequest(X);
    GBefore = XSetErrorHandler(&TakeRefusal);
    const bool sent = XShmAttach(X, &Shm);
    XSync(X, False);
    XSetErrorHandler(GBefore);
    GTrapped = nullptr;
    return sent && !GRefused;
}

} // namespace

bool AttachSharedImage(Display *X, Visual *Format, int Width, int Height, XImage *&Image, XShmSegmentInfo &Shm) {
    Shm = {};
    Image = XShmCreateImage(X, Format, 24, ZPixmap, nullptr, &Shm, unsigned(Width), unsigned(Height));
    auto fail = [&] {
        if (Image) {
            Image->data = nullptr;
            XDestroyImage(Image);
            Image = nullptr;
        }
        if (Shm.shmaddr)
            shmdt(Shm.shmaddr);
        Shm = {};
        return false;
    };
    if (!Image || Image->bits_per_pixel != 32)
        return fail();
    Shm.shmid = shmget(IPC_PRIVATE, size_t(Image->bytes_per_line) * size_t(Height), IPC_CREAT | 0600);
    if (Shm.shmid < 0)
        return fail();
    void *memory = shmat(Shm.shmid, nullptr, 0);
    shmctl(Shm.shmid, IPC_RMID, nullptr);
    if (memory == reinterpret_cast<void *>(-1))
        return fail();
    Shm.shmaddr = static_cast<char *>(memory);
    Shm.readOnly = False;
    Image->data = Shm.shmaddr;
    return Attach(X, Shm) ? true : fail();
}

} // namespace xshm
