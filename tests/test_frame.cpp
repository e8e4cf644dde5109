// The call frame seen from inside: latching, switch rounding, time steps and
// the step counter's wrap. Each case starts from the state of a freshly
// loaded library.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "generator/channels.h"
#include "generator/slipgen.h"
#include "support/channels.h"
#include "support/expect.h"

namespace {

class Frame : public ::testing::Test {
protected:
    void SetUp() override { SLIPGEN = TSLIP_GENERATOR_INITIAL; }

    Outputs step(const Call &c, const Parameters &p = Parameters{})
    {
        const Inputs in = make_inputs(p, c);
        Outputs out{};
        GENERATOR_STEP(in.data(), out.data());
        return out;
    }
};

TEST_F(Frame, FirstCallLatchesReferenceParameters)
{
    Parameters p;
    p.p_loss[0] = 0.01F;
    p.p_loss[1] = 0.02F;
    p.p_loss[2] = 0.03F;
    (void)step({0.02F, 15.865F, 1}, p);
    EXPECT_EQ(SLIPGEN.M_N, 12606.33203125F);
    EXPECT_EQ(SLIPGEN.PE_N, 2000000.0F);
    EXPECT_7DIGITS(SLIPGEN.OMEGA_S, 157.0796);
    EXPECT_7DIGITS(SLIPGEN.OMEGA_N, 158.6504);
    EXPECT_7DIGITS(SLIPGEN.SLIP_N, 0.01000003);
    EXPECT_EQ(SLIPGEN.C, 0.01F);
    EXPECT_FLOAT_EQ(SLIPGEN.A, -0.02F);
    EXPECT_FLOAT_EQ(SLIPGEN.B, 0.04F);
    EXPECT_EQ(SLIPGEN.FILTERVAR_BRAKE.TAU, 0.2F);
    EXPECT_EQ(SLIPGEN.STEPNO, 1);
    EXPECT_EQ(SLIPGEN.DELTAT, 0.02F);
    EXPECT_TRUE(SLIPGEN.CONNECTED);
    EXPECT_EQ(SLIPGEN.CUTIN_TIMESTAMP, 0.02F);
    EXPECT_FALSE(SLIPGEN.INIT);
}

TEST_F(Frame, StepsAreRecognisedOnlyWhenTimeStrictlyGrows)
{
    struct Case { float first_time; std::int32_t stepno; float deltat; };
    const Case cases[] = {{0.0F, 0, 0.0F}, {0.02F, 1, 0.02F}, {-0.5F, 0, 0.0F}};
    for (const Case &c : cases) {
        SLIPGEN = TSLIP_GENERATOR_INITIAL;
        (void)step({c.first_time, 15.0F, 0});
        EXPECT_EQ(SLIPGEN.STEPNO, c.stepno) << c.first_time;
        EXPECT_EQ(SLIPGEN.DELTAT, c.deltat) << c.first_time;
    }

    SLIPGEN = TSLIP_GENERATOR_INITIAL;
    (void)step({0.02F, 16.0F, 1});
    (void)step({0.06F, 16.0F, 1});
    const Outputs first = step({0.08F, 16.0F, 1});
    const Outputs repeated = step({0.08F, 16.0F, 1});
    EXPECT_EQ(torque(first), torque(repeated));
    EXPECT_EQ(power(first), power(repeated));
    EXPECT_EQ(SLIPGEN.STEPNO, 3);
    EXPECT_EQ(SLIPGEN.DELTAT, 0.02F);

    // Back in time or NaN: the latest step stays.
    (void)step({0.01F, 16.0F, 1});
    (void)step({std::numeric_limits<float>::quiet_NaN(), 16.0F, 1});
    EXPECT_EQ(SLIPGEN.STEPNO, 3);
    EXPECT_EQ(SLIPGEN.TIME_OLD, 0.08F);
    EXPECT_EQ(SLIPGEN.DELTAT, 0.02F);
}

TEST(SwitchRounding, HalvesToEvenLowThirtyTwoBits)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { float value; std::int32_t rounded; };
    const Case cases[] = {
        {0.5F, 0}, {0.6F, 1}, {1.0F, 1}, {1.4F, 1}, {1.5F, 2}, {2.5F, 2}, {3.5F, 4},
        {-0.5F, 0}, {-0.6F, -1}, {-1.0F, -1}, {-1.5F, -2}, {-2.5F, -2},
        {4294967296.0F, 0},                  // 2^32: low 32 bits are zero
        {4294967296.0F + 512.0F, 512},
        {2147483648.0F, std::numeric_limits<std::int32_t>::min()},
        {-4294967296.0F - 512.0F, -512},
        {9.2233715e18F, 0},                  // the largest float below 2^63
        {9223372036854775808.0F, 0},         // 2^63 has no 64-bit form
        {nan, 0}, {inf, 0}, {-inf, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ROUND_SWITCH(c.value), c.rounded) << c.value;
    }
}

TEST_F(Frame, SwitchValuesReachTheStages)
{
    struct Case { float onoff; bool on; };
    const Case generator_cases[] = {{0.5F, false}, {0.6F, true}, {1.0F, true}, {-1.0F, true},
                                    {4294967296.0F, false}, {std::numeric_limits<float>::quiet_NaN(), false}};
    for (const Case &c : generator_cases) {
        SLIPGEN = TSLIP_GENERATOR_INITIAL;
        const Outputs out = step({0.02F, 15.865F, c.onoff});
        EXPECT_EQ(power(out) != 0.0F, c.on) << c.onoff;
    }
    const Case brake_cases[] = {{0.6F, true}, {1.4F, true}, {0.5F, false}, {1.5F, false},
                                {2.0F, false}, {2.5F, false}, {-1.0F, false}};
    for (const Case &c : brake_cases) {
        SLIPGEN = TSLIP_GENERATOR_INITIAL;
        const Outputs out = step({0.02F, 15.9F, 0, c.onoff});
        EXPECT_EQ(torque(out) != 0.0F, c.on) << c.onoff;
    }
}

TEST_F(Frame, AzimuthIsIgnored)
{
    Inputs in = make_inputs(Parameters{}, {0.02F, 15.865F, 1});
    channel(in, GENERATOR_IN_AZIMUTH) = std::numeric_limits<float>::quiet_NaN();
    Outputs out{};
    GENERATOR_STEP(in.data(), out.data());
    EXPECT_7DIGITS(torque(out), -126027.8);
    EXPECT_7DIGITS(power(out), 1999.431);
}

TEST_F(Frame, CutInAtSynchronousSpeedDrawsNoLoadLoss)
{
    Parameters p;
    p.p_loss[0] = 0.01F;
    (void)step({0.02F, 10.0F, 0}, p);             // latch first, so the lag runs normally
    const Outputs out = step({0.04F, 15.707964F, 1}, p);
    EXPECT_EQ(SLIPGEN.CONNECTED, SLIPGEN.OMEGA_S <= static_cast<float>(15.707964 * 10.0));
    if (SLIPGEN.CONNECTED) {
        EXPECT_EQ(torque(out), 0.0F);
        EXPECT_FLOAT_EQ(power(out), -0.01F * 2000.0F);
    }
}

TEST_F(Frame, BelowSynchronousSpeedWaitsForCutIn)
{
    (void)step({0.02F, 15.0F, 1});
    EXPECT_FALSE(SLIPGEN.CONNECTED);
    const Outputs out = step({0.04F, 16.0F, 1});
    EXPECT_TRUE(SLIPGEN.CONNECTED);
    EXPECT_EQ(SLIPGEN.CUTIN_TIMESTAMP, 0.04F);
    EXPECT_LT(torque(out), 0.0F);
    // Once cut in it stays in below synchronous speed and motors.
    const Outputs motoring = step({0.06F, 15.0F, 1});
    EXPECT_TRUE(SLIPGEN.CONNECTED);
    EXPECT_GT(torque(motoring), torque(out));
}

// Non-finite parameters and zero divisors flow through as IEEE values; the
// call neither traps nor touches the floating-point environment.
TEST_F(Frame, ZeroDivisorsPropagateWithoutTrapping)
{
    Parameters p;
    p.sync_rpm = 0.0F;                             // OMEGA_S = 0
    const Outputs out = step({0.02F, 15.0F, 1}, p);
    EXPECT_TRUE(std::isnan(power(out)) || std::isinf(power(out)));

    SLIPGEN = TSLIP_GENERATOR_INITIAL;
    Parameters q;
    q.brake_rpmlow = 0.0F;                         // the brake's straight line divides by zero
    const Outputs braked = step({0.02F, 0.0F, 0, 1}, q);
    EXPECT_TRUE(std::isnan(torque(braked)));
}

// The step counter wraps after 2^31 - 1 and both lags keep advancing.
TEST_F(Frame, LagsKeepAdvancingAcrossTheCounterWrap)
{
    (void)step({0.02F, 16.0F, 1, 1});
    const std::int32_t max = std::numeric_limits<std::int32_t>::max();
    SLIPGEN.STEPNO = max - 1;
    SLIPGEN.FILTERVAR.STEPNO1 = max - 1;
    SLIPGEN.FILTERVAR_BRAKE.STEPNO1 = max - 1;

    float previous_brake = SLIPGEN.FILTERVAR_BRAKE.Y1;
    for (int k = 2; k <= 6; ++k) {
        (void)step({0.02F * static_cast<float>(k), 16.0F, 1, 1});
        EXPECT_EQ(SLIPGEN.FILTERVAR.STEPNO1, SLIPGEN.STEPNO);
        // The brake torque ramps towards its full value step by step.
        EXPECT_LT(SLIPGEN.FILTERVAR_BRAKE.Y1, previous_brake) << "step " << SLIPGEN.STEPNO;
        EXPECT_EQ(SLIPGEN.FILTERVAR_BRAKE.X1_OLD, -1.5F * SLIPGEN.M_N);
        previous_brake = SLIPGEN.FILTERVAR_BRAKE.Y1;
    }
    EXPECT_EQ(SLIPGEN.STEPNO, std::numeric_limits<std::int32_t>::min() + 3);
}

} // namespace
