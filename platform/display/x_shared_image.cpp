#include "platform/display/x_shared_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace xshm {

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
    const bool attached = XShmAttach(X, &Shm);
    XSync(X, False);
    return attached ? true : fail();
}

} // namespace xshm
