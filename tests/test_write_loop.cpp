// The write loop behind the soft-start line, driven through a scripted
// system call: interrupted and partial writes go on, the rest give up.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/stdout_posix.h"

namespace {

// Each step is either a byte count to accept or an errno to fail with.
struct Step {
    ssize_t accept;
    int error;
};

std::vector<Step> script;
std::size_t next_step = 0;
std::string received;
int calls = 0;

ssize_t scripted_write(int, const void *data, std::size_t length)
{
    ++calls;
    if (next_step >= script.size()) {
        received.append(static_cast<const char *>(data), length);
        return static_cast<ssize_t>(length);
    }
    const Step step = script[next_step++];
    if (step.error != 0) {
        errno = step.error;
        return -1;
    }
    const std::size_t n = std::min(length, static_cast<std::size_t>(step.accept));
    received.append(static_cast<const char *>(data), n);
    return static_cast<ssize_t>(n);
}

struct LoopCase {
    const char *name;
    std::vector<Step> steps;
    std::size_t written;
    int calls;
};

void PrintTo(const LoopCase &c, std::ostream *os)
{
    *os << c.name;
}

class WriteLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(WriteLoop, WritesWhatTheDescriptorTakes)
{
    const std::string line = "softstarter limitting torque, M= 6.303166016E+03\r\n";
    script = GetParam().steps;
    next_step = 0;
    received.clear();
    calls = 0;
    const std::size_t done = WRITE_ALL(1, line.data(), line.size(), scripted_write);
    EXPECT_EQ(done, GetParam().written);
    EXPECT_EQ(received, line.substr(0, GetParam().written));
    EXPECT_EQ(calls, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteLoop,
    ::testing::Values(
        LoopCase{"whole", {}, 50, 1},
        LoopCase{"interrupted_then_whole", {{0, EINTR}, {0, EINTR}}, 50, 3},
        LoopCase{"partial_then_rest", {{20, 0}, {7, 0}}, 50, 3},
        LoopCase{"partial_interrupted_rest", {{20, 0}, {0, EINTR}}, 50, 3},
        LoopCase{"would_block_drops_line", {{0, EAGAIN}}, 0, 1},
        LoopCase{"partial_then_would_block", {{30, 0}, {0, EAGAIN}}, 30, 2},
        LoopCase{"broken_pipe", {{0, EPIPE}}, 0, 1},
        LoopCase{"disk_full", {{0, ENOSPC}}, 0, 1},
        LoopCase{"zero_bytes_taken", {{0, 0}}, 0, 1}),
    [](const ::testing::TestParamInfo<LoopCase> &info) { return std::string(info.param.name); });

} // namespace
