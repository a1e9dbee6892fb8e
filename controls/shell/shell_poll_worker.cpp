#include "controls/shell/shell_poll_worker.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

bool TShellPollWorker::Start(std::function<void()> Body) {
    Stop();
    if (::pipe2(FWake, O_CLOEXEC | O_NONBLOCK) != 0) {
        FWake[0] = FWake[1] = -1;
        return false;
    }
    FThread = std::thread(std::move(Body));
    return true;
}

void TShellPollWorker::Stop() {
    if (FThread.joinable()) {
        const char stop = 1;
        [[maybe_unused]] ssize_t n = ::write(FWake[1], &stop, 1);
        FThread.join();
    }
    for (int &fd : FWake) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

bool TShellPollWorker::Wait(int Fd, short Events) const {
    for (;;) {
        pollfd fds[2] = {{FWake[0], POLLIN, 0}, {Fd, Events, 0}};
        if (::poll(fds, Fd >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false; // nothing sensible is left to wait on
        }
        if (fds[0].revents)
            return false;
        if (fds[1].revents)
            return true;
    }
}
