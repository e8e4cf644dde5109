// How a host may call: null arrays, and the library's first call wherever
// it falls in time.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "support/channels.h"
#include "support/expect.h"
#include "support/library_loader.h"

namespace {

// A null array returns at once and touches nothing: the next proper call is
// still the first one and latches.
TEST(HostCalls, NullArraysAreIgnoredWithoutTouchingState)
{
    LoadedGenerator generator;
    const Inputs in = make_inputs(Parameters{}, {0.02F, 15.865F, 1});
    Outputs out = {7.0F, 8.0F};
    generator.entry()(nullptr, nullptr, nullptr, out.data());
    EXPECT_EQ(out[0], 7.0F);
    EXPECT_EQ(out[1], 8.0F);
    generator.entry()(nullptr, in.data(), nullptr, nullptr);

    const int32_t ni = 19;
    const int32_t nu = 2;
    generator.entry()(&ni, in.data(), &nu, out.data());
    EXPECT_7DIGITS(torque(out), -126027.8);
    EXPECT_7DIGITS(power(out), 1999.431);
}

// The first call latches whatever its time: at zero and before zero no
// step is recognised yet, so the lag of the cut-in call passes its input
// through and the next call in the same step sees a zero step length.
TEST(HostCalls, FirstCallAtZeroNegativeAndPositiveTime)
{
    struct Case { float first, second; double torque1, torque2; };
    const Case cases[] = {
        {0.0F, 0.0F, -194244.4, 0.0},
        {-0.5F, -0.5F, -194244.4, 0.0},
        {0.02F, 0.02F, -194244.4, -32374.06},
    };
    for (const Case &c : cases) {
        LoadedGenerator generator;
        Outputs out{};
        const Inputs first = make_inputs(Parameters{}, {c.first, 15.95F, 1});
        generator.call(first.data(), out.data());
        EXPECT_7DIGITS(torque(out), c.torque1);
        const Inputs second = make_inputs(Parameters{}, {c.second, 15.95F, 1});
        generator.call(second.data(), out.data());
        EXPECT_7DIGITS(torque(out), c.torque2);
    }
}

TEST(HostCalls, BrakeOnTheFirstCallRampsThroughItsLag)
{
    struct Case { float time; double torque; };
    // -1.5 x M_N x 0.02 / 0.42 x 10 at 0.02; nothing yet at time 0.
    const Case cases[] = {{0.02F, -1.5 * 12606.33203125 * 0.02 / 0.42 * 10.0}, {0.0F, 0.0}};
    for (const Case &c : cases) {
        LoadedGenerator generator;
        Outputs out{};
        const Inputs in = make_inputs(Parameters{}, {c.time, 15.9F, 0, 1});
        generator.call(in.data(), out.data());
        // Within float rounding of the exact ratio: the lag rounds on the way.
        EXPECT_NEAR(torque(out), c.torque, 1e-6 * std::fabs(c.torque));
        EXPECT_EQ(power(out), 0.0F);
    }
}

} // namespace

namespace {

// Zero divisors give infinities and NaNs under the host's own settings;
// the call leaves the rounding mode and the exception masks as it found them.
TEST(HostCalls, FloatingPointEnvironmentIsLeftAsFound)
{
    Parameters p;
    p.sync_rpm = 0.0F;
    p.brake_rpmlow = 0.0F;
    p.brake_tau = 0.0F;
    const int modes[] = {FE_TONEAREST, FE_UPWARD, FE_TOWARDZERO};
    for (const int mode : modes) {
        LoadedGenerator generator;
        ASSERT_EQ(fesetround(mode), 0);
        const int masks_before = fegetexcept();
        Outputs out{};
        const Inputs in = make_inputs(p, {0.0F, 0.0F, 1, 1});
        generator.call(in.data(), out.data());
        const int mode_after = fegetround();
        const int masks_after = fegetexcept();
        fesetround(FE_TONEAREST);
        EXPECT_EQ(mode_after, mode);
        EXPECT_EQ(masks_after, masks_before);
        EXPECT_TRUE(std::isnan(torque(out)));
    }
}

} // namespace
