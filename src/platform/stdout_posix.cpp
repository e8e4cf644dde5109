#include "platform/stdout_posix.h"
#include "platform/stdout_writer.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

std::size_t WRITE_ALL(int FD, const char *TEXT, std::size_t LENGTH, SYS_WRITE_FN SYS_WRITE)
{
    std::size_t DONE = 0;
    while (DONE < LENGTH) {
        const ssize_t N = SYS_WRITE(FD, TEXT + DONE, LENGTH - DONE);
        if (N > 0) {
            DONE += static_cast<std::size_t>(N);
        } else if (N < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EAGAIN, EPIPE, EBADF, ENOSPC, EIO, or a zero-byte write
        }
    }
    return DONE;
}

namespace {

ssize_t SYSTEM_WRITE(int FD, const void *BUFFER, std::size_t LENGTH)
{
    return ::write(FD, BUFFER, LENGTH);
}

// Takes one instance of SIGNAL off this thread's pending set, if there is one.
void DISCARD_PENDING(int SIGNAL)
{
    sigset_t ONLY;
    sigemptyset(&ONLY);
    sigaddset(&ONLY, SIGNAL);
    const timespec NO_WAIT = {0, 0};
    while (sigtimedwait(&ONLY, nullptr, &NO_WAIT) == -1 && errno == EINTR) {
    }
}

// The two signals a write can raise, built once when the module loads.
sigset_t WRITE_SIGNAL_SET() noexcept
{
    sigset_t SET;
    sigemptyset(&SET);
    sigaddset(&SET, SIGPIPE);
    sigaddset(&SET, SIGXFSZ);
    return SET;
}

const sigset_t WRITE_SIGNALS = WRITE_SIGNAL_SET();

} // namespace

// A write to a pipe or socket whose reader has gone raises SIGPIPE, and a
// write beyond the file-size limit (RLIMIT_FSIZE) raises SIGXFSZ; the
// default action of either kills the host. Both are blocked for this thread
// around the write (a host may point descriptor 1 anywhere between two
// calls, so no line goes without it); a signal that the write itself raised
// (EPIPE, EFBIG) is then taken off the pending set before the mask is
// restored. One that was pending before the call belongs to the host and is
// left alone. Only a signal the thread already blocked can have been
// pending: one it did not block would have been delivered before the call.
// So the pending set is read only in that rare case, and the common line
// costs the write and the two mask changes.
void WRITE_STDOUT(const char *TEXT, std::size_t LENGTH)
{
    const int SAVED_ERRNO = errno;

    sigset_t OLD_MASK;
    const bool MASKED = pthread_sigmask(SIG_BLOCK, &WRITE_SIGNALS, &OLD_MASK) == 0;

    bool PIPE_WAS_PENDING = false;
    bool XFSZ_WAS_PENDING = false;
    if (MASKED && (sigismember(&OLD_MASK, SIGPIPE) == 1 || sigismember(&OLD_MASK, SIGXFSZ) == 1)) {
        sigset_t PENDING;
        sigemptyset(&PENDING);
        sigpending(&PENDING);
        PIPE_WAS_PENDING = sigismember(&PENDING, SIGPIPE) == 1;
        XFSZ_WAS_PENDING = sigismember(&PENDING, SIGXFSZ) == 1;
    }

    const std::size_t DONE = WRITE_ALL(STDOUT_FILENO, TEXT, LENGTH, SYSTEM_WRITE);
    const int WRITE_ERRNO = errno;

    if (MASKED) {
        if (DONE < LENGTH && WRITE_ERRNO == EPIPE && !PIPE_WAS_PENDING) {
            DISCARD_PENDING(SIGPIPE);
        }
        if (DONE < LENGTH && WRITE_ERRNO == EFBIG && !XFSZ_WAS_PENDING) {
            DISCARD_PENDING(SIGXFSZ);
        }
        pthread_sigmask(SIG_SETMASK, &OLD_MASK, nullptr);
    }
    errno = SAVED_ERRNO;
}
