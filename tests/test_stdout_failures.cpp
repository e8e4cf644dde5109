// A standard output that cannot take the soft-start line never hurts the
// host: it survives, receives no signal, keeps its errno, and gets the same
// outputs as with a working standard output. Each case runs in a child.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "support/channels.h"
#include "support/child_process.h"
#include "support/library_loader.h"
#include "support/stdout_redirect.h"

namespace {

Parameters softstart_parameters()
{
    Parameters p;
    p.t_softstart = 1.0F;
    return p;
}

const std::vector<Call> CALLS = {{0.02F, 15.95F, 1}, {0.04F, 15.95F, 1}, {0.04F, 15.72F, 1}, {0.06F, 16.0F, 1, 1}};

std::vector<Outputs> run_calls()
{
    LoadedGenerator generator;
    std::vector<Outputs> results;
    for (const Call &c : CALLS) {
        const Inputs in = make_inputs(softstart_parameters(), c);
        Outputs out{};
        generator.call(in.data(), out.data());
        results.push_back(out);
    }
    return results;
}

std::vector<Outputs> reference_outputs()
{
    StdoutSilenced quiet;
    return run_calls();
}

// Exit codes of the child: 0 all well, 1 outputs differ, 2 errno changed,
// 3 a SIGPIPE or SIGXFSZ was left pending, 4 set-up failed.
int calls_give_reference(const std::vector<Outputs> &reference)
{
    errno = 4242;
    const std::vector<Outputs> got = run_calls();
    if (errno != 4242) {
        return 2;
    }
    if (std::memcmp(got.data(), reference.data(), reference.size() * sizeof(Outputs)) != 0) {
        return 1;
    }
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1 || sigismember(&pending, SIGXFSZ) == 1 ? 3 : 0;
}

struct FailureCase {
    const char *name;
    std::function<bool()> break_stdout;   // false when the set-up failed
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

bool pipe_without_reader()
{
    signal(SIGPIPE, SIG_DFL);   // as a host that never thought about it
    int p[2];
    if (pipe(p) != 0) {
        return false;
    }
    close(p[0]);
    return dup2(p[1], STDOUT_FILENO) >= 0;
}

bool full_non_blocking_pipe()
{
    int p[2];
    if (pipe2(p, O_NONBLOCK) != 0) {
        return false;
    }
    const std::vector<char> block(65536, 'x');
    while (write(p[1], block.data(), block.size()) > 0 || errno != EAGAIN) {
    }
    while (write(p[1], block.data(), 1) > 0) {
    }
    return dup2(p[1], STDOUT_FILENO) >= 0;
}

// A regular file with no room left under the file-size limit: the write
// fails with EFBIG and raises SIGXFSZ, whose default action kills the host.
bool file_size_limit_reached()
{
    signal(SIGXFSZ, SIG_DFL);   // as a host that never thought about it
    char path[] = "/tmp/generator-fsize-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        return false;
    }
    unlink(path);
    const rlimit none = {0, 0};
    return setrlimit(RLIMIT_FSIZE, &none) == 0 && dup2(fd, STDOUT_FILENO) >= 0;
}

// A socket whose peer has closed: its write raises SIGPIPE like a pipe's.
bool socket_without_peer()
{
    signal(SIGPIPE, SIG_DFL);
    int s[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, s) != 0) {
        return false;
    }
    close(s[0]);
    return dup2(s[1], STDOUT_FILENO) >= 0;
}

class BrokenStdout : public ::testing::TestWithParam<FailureCase> {};

TEST_P(BrokenStdout, HostSurvivesWithTheSameOutputs)
{
    const std::vector<Outputs> reference = reference_outputs();
    const ChildResult result = run_in_child([&] {
        if (!GetParam().break_stdout()) {
            return 4;
        }
        return calls_give_reference(reference);
    });
    EXPECT_TRUE(result.exited && result.exit_code == 0) << describe(result);
}

// A host that ignores both signals (as genhost and Python do) has its lines
// written without the guard; the kernel discards what the write raises, and
// the host's dispositions stay its own.
TEST_P(BrokenStdout, HostIgnoringBothSignalsSurvivesWithTheSameOutputs)
{
    const std::vector<Outputs> reference = reference_outputs();
    const ChildResult result = run_in_child([&] {
        if (!GetParam().break_stdout()) {
            return 4;
        }
        signal(SIGPIPE, SIG_IGN);
        signal(SIGXFSZ, SIG_IGN);
        const int status = calls_give_reference(reference);
        if (status != 0) {
            return status;
        }
        struct sigaction pipe_action {};
        struct sigaction xfsz_action {};
        sigaction(SIGPIPE, nullptr, &pipe_action);
        sigaction(SIGXFSZ, nullptr, &xfsz_action);
        return pipe_action.sa_handler == SIG_IGN && xfsz_action.sa_handler == SIG_IGN ? 0 : 7;
    });
    EXPECT_TRUE(result.exited && result.exit_code == 0) << describe(result);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, BrokenStdout,
    ::testing::Values(
        FailureCase{"descriptor_closed", [] { return close(STDOUT_FILENO) == 0; }},
        FailureCase{"reader_gone", pipe_without_reader},
        FailureCase{"socket_peer_gone", socket_without_peer},
        FailureCase{"disk_full", [] {
                        const int full = open("/dev/full", O_WRONLY);
                        return full >= 0 && dup2(full, STDOUT_FILENO) >= 0;
                    }},
        FailureCase{"would_block", full_non_blocking_pipe},
        FailureCase{"file_size_limit", file_size_limit_reached},
        FailureCase{"read_only_descriptor", [] {
                        const int ro = open("/dev/null", O_RDONLY);
                        return ro >= 0 && dup2(ro, STDOUT_FILENO) >= 0;
                    }}),
    [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

// A SIGPIPE or SIGXFSZ the host had pending before the call is the host's:
// it stays, though the call's own write raised the same signal again.
struct PendingCase {
    const char *name;
    int signal;
    std::function<bool()> break_stdout;
};

void PrintTo(const PendingCase &c, std::ostream *os)
{
    *os << c.name;
}

class HostsOwnPendingSignal : public ::testing::TestWithParam<PendingCase> {};

void block_signal(int signal)
{
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_BLOCK, &only, nullptr);
}

bool is_pending(int signal)
{
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, signal) == 1;
}

TEST_P(HostsOwnPendingSignal, IsKept)
{
    const PendingCase &c = GetParam();
    const ChildResult result = run_in_child([&c] {
        block_signal(c.signal);
        raise(c.signal);
        if (!c.break_stdout()) {
            return 4;
        }
        (void)run_calls();
        return is_pending(c.signal) ? 0 : 5;
    });
    EXPECT_TRUE(result.exited && result.exit_code == 0) << describe(result);
}

// A host that blocks the signal but has none pending: the one the call's
// write raised is taken away again, and the host's mask is as it was.
TEST_P(HostsOwnPendingSignal, BlockedButNotPendingIsNotLeftPending)
{
    const PendingCase &c = GetParam();
    const ChildResult result = run_in_child([&c] {
        block_signal(c.signal);
        if (!c.break_stdout()) {
            return 4;
        }
        (void)run_calls();
        const bool pending = is_pending(c.signal);
        sigset_t mask;
        sigprocmask(SIG_BLOCK, nullptr, &mask);
        if (sigismember(&mask, c.signal) != 1) {
            return 6;
        }
        return pending ? 5 : 0;
    });
    EXPECT_TRUE(result.exited && result.exit_code == 0) << describe(result);
}

// Ignoring a signal does not discard it while the thread blocks it: the
// kernel keeps it pending. Such a host still gets the guard, and the signal
// the call's write raised is not left pending.
TEST_P(HostsOwnPendingSignal, IgnoredButBlockedIsNotLeftPending)
{
    const PendingCase &c = GetParam();
    const ChildResult result = run_in_child([&c] {
        block_signal(c.signal);
        if (!c.break_stdout()) {
            return 4;
        }
        signal(SIGPIPE, SIG_IGN);
        signal(SIGXFSZ, SIG_IGN);
        (void)run_calls();
        return is_pending(c.signal) ? 5 : 0;
    });
    EXPECT_TRUE(result.exited && result.exit_code == 0) << describe(result);
}

INSTANTIATE_TEST_SUITE_P(
    BrokenStdoutSignals, HostsOwnPendingSignal,
    ::testing::Values(PendingCase{"sigpipe", SIGPIPE, pipe_without_reader},
                      PendingCase{"sigxfsz", SIGXFSZ, file_size_limit_reached}),
    [](const ::testing::TestParamInfo<PendingCase> &info) { return std::string(info.param.name); });

// A signal that interrupts the blocked write makes it start again; the line
// arrives whole once the reader makes room.
TEST(BrokenStdoutSignals, InterruptedWriteIsRetried)
{
    const ChildResult result = run_in_child([] {
        int p[2];
        if (pipe2(p, O_NONBLOCK) != 0) {
            return 4;
        }
        char block[4096];
        std::memset(block, 'x', sizeof block);
        std::size_t filled = 0;
        ssize_t n = 0;
        while ((n = write(p[1], block, sizeof block)) > 0) {
            filled += static_cast<std::size_t>(n);
        }
        fcntl(p[1], F_SETFL, 0);   // blocking from here on
        dup2(p[1], STDOUT_FILENO);

        sigset_t alarm_only;
        sigemptyset(&alarm_only);
        sigaddset(&alarm_only, SIGALRM);
        static std::atomic<int> alarms{0};
        struct sigaction on_alarm = {};
        on_alarm.sa_handler = [](int) { alarms.fetch_add(1); };
        on_alarm.sa_flags = 0;   // no SA_RESTART: the write returns EINTR
        sigaction(SIGALRM, &on_alarm, nullptr);

        std::size_t drained = 0;
        std::thread reader([&] {
            pthread_sigmask(SIG_BLOCK, &alarm_only, nullptr);
            while (alarms.load() < 3) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            char buffer[8192];
            fcntl(p[0], F_SETFL, O_NONBLOCK);
            for (int idle = 0; idle < 40;) {
                const ssize_t got = read(p[0], buffer, sizeof buffer);
                if (got > 0) {
                    drained += static_cast<std::size_t>(got);
                    idle = 0;
                } else {
                    ++idle;
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
        });
        const itimerval every_10ms = {{0, 10000}, {0, 10000}};
        setitimer(ITIMER_REAL, &every_10ms, nullptr);

        LoadedGenerator generator;
        const Inputs in = make_inputs(softstart_parameters(), {0.02F, 15.95F, 1});
        Outputs out{};
        generator.call(in.data(), out.data());

        const itimerval stop = {};
        setitimer(ITIMER_REAL, &stop, nullptr);
        reader.join();
        return drained == filled + 50 ? 0 : 6;
    });
    EXPECT_TRUE(result.exited && result.exit_code == 0) << describe(result);
}

// The host points descriptor 1 elsewhere, or lowers the file-size limit,
// after calls that wrote to a harmless regular file: the later lines are
// guarded all the same.
TEST(BrokenStdoutSignals, ChangedBetweenCallsIsStillGuarded)
{
    const std::vector<Outputs> reference = reference_outputs();
    const FailureCase changes[] = {{"reader_gone", pipe_without_reader},
                                   {"socket_peer_gone", socket_without_peer},
                                   {"file_size_limit", file_size_limit_reached},
                                   {"limit_lowered_on_the_same_file", [] {
                                        signal(SIGXFSZ, SIG_DFL);
                                        const rlimit none = {0, 0};
                                        return setrlimit(RLIMIT_FSIZE, &none) == 0;
                                    }}};
    for (const FailureCase &change : changes) {
        const ChildResult result = run_in_child([&] {
            signal(SIGPIPE, SIG_DFL);   // a host that never thought about either
            signal(SIGXFSZ, SIG_DFL);
            char path[] = "/tmp/generator-stdout-XXXXXX";
            const int file = mkstemp(path);
            if (file < 0 || dup2(file, STDOUT_FILENO) < 0) {
                return 4;
            }
            unlink(path);
            errno = 4242;
            LoadedGenerator generator;
            std::vector<Outputs> got;
            for (std::size_t k = 0; k < CALLS.size(); ++k) {
                if (k == 2 && !change.break_stdout()) {
                    return 4;
                }
                const Inputs in = make_inputs(softstart_parameters(), CALLS[k]);
                Outputs out{};
                generator.call(in.data(), out.data());
                got.push_back(out);
            }
            if (errno != 4242) {
                return 2;
            }
            const off_t written = lseek(file, 0, SEEK_END);
            if (written != 2 * 50) {
                return 6;   // the two calls before the change wrote their lines
            }
            return std::memcmp(got.data(), reference.data(), reference.size() * sizeof(Outputs)) == 0 ? 0 : 1;
        });
        EXPECT_TRUE(result.exited && result.exit_code == 0) << change.name << ": " << describe(result);
    }
}

// The guard is decided again when a window opens: a host that ignored both
// signals through one window and takes the default actions back before the
// next cut-in has that window's lines guarded.
TEST(BrokenStdoutSignals, DefaultActionsTakenBackBetweenWindowsAreGuarded)
{
    const FailureCase changes[] = {{"reader_gone", pipe_without_reader},
                                   {"file_size_limit", file_size_limit_reached}};
    const std::vector<Call> calls = {{0.02F, 15.95F, 1}, {0.04F, 15.95F, 1}, {0.06F, 15.95F, 0},
                                     {0.08F, 15.95F, 1}, {0.10F, 15.95F, 1}};
    for (const FailureCase &change : changes) {
        const ChildResult result = run_in_child([&] {
            signal(SIGPIPE, SIG_IGN);
            signal(SIGXFSZ, SIG_IGN);
            const int devnull = open("/dev/null", O_WRONLY);
            if (devnull < 0 || dup2(devnull, STDOUT_FILENO) < 0) {
                return 4;
            }
            LoadedGenerator generator;
            for (std::size_t k = 0; k < calls.size(); ++k) {
                if (k == 3 && !change.break_stdout()) {   // after the call that switched off
                    return 4;
                }
                const Inputs in = make_inputs(softstart_parameters(), calls[k]);
                Outputs out{};
                generator.call(in.data(), out.data());
            }
            sigset_t pending;
            sigpending(&pending);
            return sigismember(&pending, SIGPIPE) == 1 || sigismember(&pending, SIGXFSZ) == 1 ? 3 : 0;
        });
        EXPECT_TRUE(result.exited && result.exit_code == 0) << change.name << ": " << describe(result);
    }
}

} // namespace
