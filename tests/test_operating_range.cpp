// The operating range judged against the model itself: the pull-out rule's
// edge is where the core starts to clip the slip line, the power rule fires
// exactly where the core's extrapolated losses outweigh the shaft power
// (beyond rated slip; within it the losses are the given curve's), and a run's
// totals keep the extremes of the steps outside.
#include "generator/slipgen.h"
#include "operating_range.h"
#include "ratings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace {

GeneratorParameters reference_parameters()
{
    GeneratorParameters p;
    const float values[GENERATOR_PARAMETER_COUNT] = {2000.0F, 1500.0F, 1515.0F, 0.0F, 0.0F, 0.25F, 2.5F,
                                                     0.006F,  0.0125F, 0.03F,   90.0F, 1.5F, 0.05F, 0.1F};
    std::memcpy(p.values.data(), values, sizeof values);
    return p;
}

// A generator cut in just above synchronous speed, then driven to a speed
// (below synchronous speed it motors): no soft-start window, no lag, so the
// core's torque and power at that speed.
TSTEP_RESULT core_at(const GeneratorParameters &p, double generator_speed_rad_s)
{
    TSLIP_GENERATOR core = TSLIP_GENERATOR_INITIAL;
    float input[GENERATOR_INPUT_COUNT] = {};
    float output[GENERATOR_OUTPUT_COUNT] = {};
    write_parameter_channels(p, input);
    input[GENERATOR_INDEX(GENERATOR_IN_ONOFF)] = 1.0F;
    const double ratio = p.at(GENERATOR_IN_GEARBOX_RATIO);
    const double cut_in = 1.0001 * static_cast<double>(latched_ratings(p).synchronous_speed_rad_s);
    const TLINE_SINK no_line = {nullptr, nullptr};
    TSTEP_RESULT result{};
    for (int n = 1; n <= 3; ++n) {
        input[GENERATOR_INDEX(GENERATOR_IN_OMEGA)] =
            static_cast<float>((n == 1 ? cut_in : generator_speed_rad_s) / ratio);
        input[GENERATOR_INDEX(GENERATOR_IN_TIME)] = 0.01F * static_cast<float>(n);
        GENERATOR_STEP(core, input, output, no_line, result);
    }
    return result;
}

OperatingSample sample_of(double speed, const TSTEP_RESULT &r)
{
    return {true, speed, speed * static_cast<double>(r.M), static_cast<double>(r.PE)};
}

TEST(OperatingRange, PulloutRuleEdgeIsWhereTheCoreClipsTheSlipLine)
{
    const GeneratorParameters p = reference_parameters();
    const OperatingRange range = operating_range(p);
    const LatchedRatings latched = latched_ratings(p);
    const double kip = static_cast<double>(latched.rated_torque_nm) * p.at(GENERATOR_IN_M_KIP);
    for (double slip_pu : {-3.0, -2.6, -2.45, -1.0, 0.5, 1.0, 2.4, 2.45, 2.55, 2.6, 4.0}) {
        const double speed = range.synchronous_speed_rad_s * (1.0 + slip_pu * range.rated_slip);
        const TSTEP_RESULT r = core_at(p, speed);
        const bool clipped = std::fabs(std::fabs(static_cast<double>(r.M)) - kip) < 1e-3 * kip &&
                             std::fabs(slip_pu) > 2.5;
        const bool outside = (broken_range_rules(range, sample_of(speed, r)) & RANGE_RULE_PULLOUT_SLIP) != 0;
        EXPECT_EQ(outside, clipped) << "slip " << slip_pu << " pu";
        EXPECT_NEAR(slip_per_rated_slip(range, speed), slip_pu, 1e-6);
    }
}

void set_parameter(GeneratorParameters &p, int channel, float value)
{
    p.values[static_cast<std::size_t>(find_parameter_channel(channel) - generator_parameter_channels().data())] = value;
}

void set_losses(GeneratorParameters &p, float at_zero, float at_half, float at_rated)
{
    const std::pair<int, float> losses[] = {
        {GENERATOR_IN_P_LOSS_1, at_zero}, {GENERATOR_IN_P_LOSS_2, at_half}, {GENERATOR_IN_P_LOSS_3, at_rated}};
    for (const auto &[channel, value] : losses) {
        set_parameter(p, channel, value);
    }
}

TEST(OperatingRange, PowerRuleFiresWhereTheExtrapolatedLossesOutweighShaftPower)
{
    struct Case {
        const char *what;
        float losses[3];  // per unit of rated power at 0, 0.5 and 1 per unit of slip
        bool negative_within_rated_slip, negative_beyond;
    };
    const Case cases[] = {
        // No-load losses that outweigh the shaft power at small slips: the
        // machine's own data, as at every cut-in; never outside.
        {"heavy no-load losses", {0.2F, 0.21F, 0.22F}, true, false},
        // A curve that bends up so steeply that beyond rated slip its
        // extrapolation eats the shaft power: outside exactly there.
        {"steep curve extrapolated", {0.005F, 0.01F, 0.9F}, false, true},
    };
    for (const Case &c : cases) {
        GeneratorParameters p = reference_parameters();
        set_losses(p, c.losses[0], c.losses[1], c.losses[2]);
        const OperatingRange range = operating_range(p);
        bool negative_within = false, negative_beyond = false;
        for (double slip_pu : {0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 1.5, 2.0}) {
            const double speed = range.synchronous_speed_rad_s * (1.0 + slip_pu * range.rated_slip);
            const TSTEP_RESULT r = core_at(p, speed);
            ASSERT_GT(speed * static_cast<double>(r.M), 0.0) << c.what << ": generating at " << slip_pu;
            const bool outside = (broken_range_rules(range, sample_of(speed, r)) & RANGE_RULE_POWER_SIGN) != 0;
            EXPECT_EQ(outside, r.PE < 0.0F && slip_pu > 1.0) << c.what << ": slip " << slip_pu << " pu, PE " << r.PE;
            (slip_pu > 1.0 ? negative_beyond : negative_within) |= r.PE < 0.0F;
        }
        EXPECT_EQ(negative_within, c.negative_within_rated_slip) << c.what;
        EXPECT_EQ(negative_beyond, c.negative_beyond) << c.what;
    }
    // Motoring draws power from the grid: a negative power is in range.
    const OperatingRange range = operating_range(reference_parameters());
    const double below = range.synchronous_speed_rad_s * (1.0 - 0.5 * range.rated_slip);
    EXPECT_EQ(broken_range_rules(range, {true, below, -1e5, -1.2e5}), 0U);
}

TEST(OperatingRange, RulesByCase)
{
    const OperatingRange range = operating_range(reference_parameters(), 1.2);
    const double ws = range.synchronous_speed_rad_s;
    const double slip1 = ws * (1.0 + range.rated_slip);  // rated slip
    struct Case {
        const char *what;
        OperatingSample sample;
        std::uint32_t rules;
    };
    const Case cases[] = {
        {"rated, generating", {true, slip1, 2e6, 1.9e6}, 0U},
        {"off at rest", {false, 0.0, 0.0, 0.0}, 0U},
        {"off far beyond the pull-out slip", {false, ws * 1.1, 0.0, 0.0}, 0U},
        {"off above the overspeed limit", {false, ws * 1.25, 0.0, 0.0}, RANGE_RULE_OVERSPEED},
        {"just below the overspeed limit", {true, ws * 1.19, 1e6, 5e5}, RANGE_RULE_PULLOUT_SLIP},
        {"runaway with losses", {true, ws * 1.57, 5e6, -5.8e7},
         RANGE_RULE_PULLOUT_SLIP | RANGE_RULE_POWER_SIGN | RANGE_RULE_OVERSPEED},
        {"generating at a loss beyond rated slip", {true, ws * (1.0 + 1.5 * range.rated_slip), 1e5, -1.0},
         RANGE_RULE_POWER_SIGN},
        {"at rated slip, losses above the shaft power", {true, slip1, 1e5, -1.0}, 0U},
        {"cut-in: no-load losses above a rising shaft power", {true, ws * (1.0 + 0.02 * range.rated_slip), 1e4, -1e4}, 0U},
        {"braking with no shaft power", {true, ws, 0.0, -1e4}, 0U},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(broken_range_rules(range, c.sample), c.rules) << c.what;
    }
    EXPECT_STREQ(range_rule_key(RANGE_RULE_POWER_SIGN), "power_sign");
    EXPECT_EQ(range_rule_key(RANGE_RULE_ALL), nullptr);
}

// The band of speeds the per-step judgement decides with two comparisons
// gives what the rules give: checked against the same range with the band
// emptied, speed by speed across every edge of the band and of the rules,
// for a pull-out slip below and above rated slip and an overspeed limit
// inside the slip band.
TEST(OperatingRange, QuietBandGivesTheRulesVerdict)
{
    struct Case {
        const char *what;
        float pullout_pu;
        double overspeed_factor;
    };
    const Case cases[] = {
        {"pull-out beyond rated slip", 2.5F, 1.2},
        {"pull-out within rated slip", 0.6F, 1.2},
        {"overspeed limit within rated slip", 2.5F, 1.0 + 1e-3},
    };
    for (const Case &c : cases) {
        GeneratorParameters p = reference_parameters();
        set_parameter(p, GENERATOR_IN_M_KIP, c.pullout_pu);
        const OperatingRange range = operating_range(p, c.overspeed_factor);
        OperatingRange rules_only = range;
        rules_only.quiet_low_rad_s = 0.0;
        rules_only.quiet_high_rad_s = 0.0;
        const double ws = range.synchronous_speed_rad_s;
        const double edges[] = {range.quiet_low_rad_s,
                                range.quiet_high_rad_s,
                                ws * (1.0 - range.rated_slip),
                                ws * (1.0 + range.rated_slip),
                                ws * (1.0 - range.pullout_slip_pu * range.rated_slip),
                                ws * (1.0 + range.pullout_slip_pu * range.rated_slip),
                                range.overspeed_limit_rad_s};
        EXPECT_LT(range.quiet_low_rad_s, range.quiet_high_rad_s) << c.what;
        for (const double edge : edges) {
            double speed = edge;
            for (int k = 0; k < 64; ++k) {
                speed = std::nextafter(speed, 0.0);
            }
            for (int k = 0; k < 128; ++k, speed = std::nextafter(speed, 1e300)) {
                for (const bool connected : {true, false}) {
                    const OperatingSample generating_at_a_loss{connected, speed, 1e5, -1.0};
                    EXPECT_EQ(broken_range_rules(range, generating_at_a_loss),
                              broken_range_rules(rules_only, generating_at_a_loss))
                        << c.what << ", speed " << speed;
                }
            }
        }
        // Deep inside the band: no rule, and a NaN speed stays the rules' to judge.
        EXPECT_EQ(broken_range_rules(range, {true, ws, 1e5, -1.0}), 0U) << c.what;
        const OperatingSample nan_speed{true, std::nan(""), 1e5, -1.0};
        EXPECT_EQ(broken_range_rules(range, nan_speed), broken_range_rules(rules_only, nan_speed)) << c.what;
    }
}

TEST(OperatingRange, TotalsKeepTheExtremesOfTheStepsOutside)
{
    const OperatingRange range = operating_range(reference_parameters());
    const double ws = range.synchronous_speed_rad_s;
    RangeExcursions totals;
    EXPECT_EQ(record_range_step(totals, range, 1.0, {true, ws * 1.001, 1e5, 9e4}), 0U);
    EXPECT_FALSE(totals.any());
    record_range_step(totals, range, 2.0, {true, ws * 1.05, 1e6, -2e5});
    record_range_step(totals, range, 2.5, {true, ws * 0.9, -1e6, -1.5e6});
    record_range_step(totals, range, 3.0, {false, ws * 1.3, 0.0, 0.0});
    record_range_step(totals, range, 4.0, {true, ws * 1.001, 1e5, 9e4});
    EXPECT_EQ(totals.steps, 3);
    EXPECT_DOUBLE_EQ(totals.first_time_s, 2.0);
    EXPECT_DOUBLE_EQ(totals.last_time_s, 3.0);
    EXPECT_NEAR(totals.extreme_slip_pu, -0.1 / range.rated_slip, 1e-6);
    EXPECT_TRUE(totals.generating_outside);
    EXPECT_DOUBLE_EQ(totals.lowest_generating_power_w, -2e5);
    EXPECT_DOUBLE_EQ(totals.top_speed_rad_s, ws * 1.3);
    EXPECT_EQ(totals.rules, RANGE_RULE_ALL);
}

} // namespace
