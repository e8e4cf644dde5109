// The soft-start line as it reaches file descriptor 1: exact bytes, one
// write per line, one line per call inside the window and none outside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/stdout_capture.h"

namespace {

const std::string LINE_AT_HALF = std::string("softstarter limitting torque, M= 6.303166016E+03") + "\r\n";

Parameters softstart(float seconds, float m_softstart = 0.5F)
{
    Parameters p;
    p.t_softstart = seconds;
    p.m_softstart = m_softstart;
    return p;
}

TEST(SoftStartLine, ExactBytesInOneWritePerCall)
{
    // Limited, not limited, and a repeated call in one step: a line each.
    const CapturedRun run = run_capturing_stdout(
        softstart(1.0F), {{0.02F, 15.95F, 1}, {0.04F, 15.72F, 1}, {0.04F, 15.72F, 1}});
    ASSERT_TRUE(run.child.exited && run.child.exit_code == 0) << describe(run.child);
    ASSERT_EQ(run.calls.size(), 3U);
    for (const CallRecord &call : run.calls) {
        ASSERT_EQ(call.writes.size(), 1U);
        EXPECT_EQ(call.writes[0].size(), 50U);
        EXPECT_EQ(call.writes[0], LINE_AT_HALF);
    }
}

TEST(SoftStartLine, ShowsTheUnroundedLimit)
{
    const CapturedRun run = run_capturing_stdout(softstart(1.0F, 0.3F), {{0.02F, 15.95F, 1}});
    ASSERT_EQ(run.calls.size(), 1U);
    ASSERT_EQ(run.calls[0].writes.size(), 1U);
    EXPECT_EQ(run.calls[0].writes[0], "softstarter limitting torque, M= 3.781899760E+03\r\n");
}

TEST(SoftStartLine, NegativeAndNonFiniteLimits)
{
    struct Case { float m_softstart; const char *field; };
    const Case cases[] = {{-0.0F, "-0.000000000E+00"},
                          {std::numeric_limits<float>::infinity(), "            +Inf"},
                          {-std::numeric_limits<float>::infinity(), "            -Inf"},
                          {std::numeric_limits<float>::quiet_NaN(), "             Nan"}};
    for (const Case &c : cases) {
        const CapturedRun run = run_capturing_stdout(softstart(1.0F, c.m_softstart), {{0.02F, 15.95F, 1}});
        ASSERT_EQ(run.calls.size(), 1U);
        ASSERT_EQ(run.calls[0].writes.size(), 1U) << c.field;
        EXPECT_EQ(run.calls[0].writes[0], std::string("softstarter limitting torque, M=") + c.field + "\r\n");
    }
}

// Host times k x 0.02 as floats, cut-in at k = 1, a one-second window: the
// window is judged on the unrounded difference, so k = 51 (0.99999998 s)
// still writes and k = 52 does not.
TEST(SoftStartLine, WindowBoundaryAtOneSecond)
{
    std::vector<Call> calls;
    for (int k = 1; k <= 60; ++k) {
        calls.push_back({static_cast<float>(k) * 0.02F, 15.95F, 1});
    }
    const CapturedRun run = run_capturing_stdout(softstart(1.0F), calls);
    ASSERT_EQ(run.calls.size(), calls.size()) << describe(run.child);
    for (int k = 1; k <= 60; ++k) {
        const std::size_t expected = k <= 51 ? 1U : 0U;
        EXPECT_EQ(run.calls[static_cast<std::size_t>(k - 1)].writes.size(), expected) << "k = " << k;
    }
}

TEST(SoftStartLine, NothingOutsideTheWindowOrWhileOff)
{
    const CapturedRun run = run_capturing_stdout(
        softstart(0.0F), {{0.02F, 15.0F, 0}, {0.04F, 15.0F, 1}, {0.06F, 16.0F, 1}, {0.08F, 16.0F, 1, 1}});
    ASSERT_EQ(run.calls.size(), 4U);
    for (const CallRecord &call : run.calls) {
        EXPECT_TRUE(call.writes.empty());
    }
}

// Back in time but less than the window after the cut-in: limited again,
// with the line.
TEST(SoftStartLine, TimeGoingBackReopensTheWindow)
{
    const CapturedRun run = run_capturing_stdout(
        softstart(0.2F), {{0.02F, 15.95F, 1}, {0.40F, 15.95F, 1}, {0.10F, 15.95F, 1}});
    ASSERT_EQ(run.calls.size(), 3U);
    EXPECT_EQ(run.calls[0].writes.size(), 1U);
    EXPECT_EQ(run.calls[1].writes.size(), 0U);
    EXPECT_EQ(run.calls[2].writes.size(), 1U);
}

} // namespace
