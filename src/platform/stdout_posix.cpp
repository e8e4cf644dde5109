#include "platform/stdout_posix.h"
#include "platform/stdout_writer.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <initializer_list>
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

// Whether both signals are ignored by the process and neither is blocked by
// this thread: then a signal the write raises is discarded by the kernel
// before it is ever pending, and the write needs no guard.
bool WRITE_SIGNALS_DISCARDED() noexcept
{
    struct sigaction ACTION {};
    for (const int SIGNAL : {SIGPIPE, SIGXFSZ}) {
        if (sigaction(SIGNAL, nullptr, &ACTION) != 0 || ACTION.sa_handler != SIG_IGN) {
            return false;
        }
    }
    sigset_t MASK;
    sigemptyset(&MASK);
    return pthread_sigmask(SIG_BLOCK, nullptr, &MASK) == 0 && sigismember(&MASK, SIGPIPE) == 0 &&
           sigismember(&MASK, SIGXFSZ) == 0;
}

// The guard's decision for the lines since the last RECHECK.
bool UNGUARDED = false;

// Writes with both signals blocked for this thread around the write.
void GUARDED_WRITE(const char *TEXT, std::size_t LENGTH)
{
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
}

} // namespace

// A write to a pipe or socket whose reader has gone raises SIGPIPE, and a
// write beyond the file-size limit (RLIMIT_FSIZE) raises SIGXFSZ; the
// default action of either kills the host. Where descriptor 1 points does
// not matter (a host may point it anywhere between two calls): what the
// signals do is decided by their dispositions and this thread's mask.
//
// A host that ignores both (genhost does, Python does) and blocks neither
// has the kernel discard them: its lines go out in the write alone. That is
// decided at the first line of each soft-start window (RECHECK), with three
// system calls, and holds for the window's lines; a host that takes back
// its SIG_IGN in the middle of a window is a host that has asked for the
// default action.
//
// Any other host gets the guard on every line: both signals are blocked for
// this thread around the write, and a signal that the write itself raised
// (EPIPE, EFBIG) is taken off the pending set before the mask is restored.
// One that was pending before the call belongs to the host and is left
// alone. Only a signal the thread already blocked can have been pending:
// one it did not block would have been delivered before the call. So the
// pending set is read only in that rare case, and the guarded line costs the
// write and the two mask changes.
void WRITE_STDOUT(const char *TEXT, std::size_t LENGTH, bool RECHECK)
{
    const int SAVED_ERRNO = errno;
    if (RECHECK) {
        UNGUARDED = WRITE_SIGNALS_DISCARDED();
    }
    if (UNGUARDED) {
        (void)WRITE_ALL(STDOUT_FILENO, TEXT, LENGTH, SYSTEM_WRITE);
    } else {
        GUARDED_WRITE(TEXT, LENGTH);
    }
    errno = SAVED_ERRNO;
}
