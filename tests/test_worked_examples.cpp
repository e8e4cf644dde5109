// The worked examples, each on a freshly loaded library, called as a host
// calls it: through the pointer that dlsym returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/channels.h"
#include "support/expect.h"
#include "support/library_loader.h"
#include "support/stdout_redirect.h"

namespace {

struct Expected {
    double torque;
    double power;
};

struct Example {
    std::string name;
    Parameters parameters;
    std::vector<Call> calls;
    std::vector<Expected> results;
};

Parameters with_softstart(float t_softstart)
{
    Parameters p;
    p.t_softstart = t_softstart;
    return p;
}

Parameters with_losses()
{
    Parameters p;
    p.p_loss[0] = 0.01F;
    p.p_loss[1] = 0.02F;
    p.p_loss[2] = 0.03F;
    return p;
}

const std::vector<Example> &examples()
{
    static const std::vector<Example> all = {
        {"first_call_latches_and_generates", Parameters{},
         {{0.02F, 15.865F, 1}},
         {{-126027.8, 1999.431}}},
        {"soft_start_limited", with_softstart(1.0F),
         {{0.02F, 15.95F, 1}, {0.04F, 15.95F, 1}},
         {{-63031.66, 1005.355}, {-63031.66, 1005.355}}},
        {"soft_start_not_limited", with_softstart(1.0F),
         {{0.02F, 15.72F, 1}},
         {{-9659.500, 151.8473}}},
        {"pull_out_limit_then_motoring", Parameters{},
         {{0.02F, 16.2F, 1}, {0.04F, 15.2F, 1}},
         {{-315158.3, 5105.564}, {-210105.5, 3193.604}}},
        {"repeated_calls_in_first_step_at_time_zero", Parameters{},
         {{0.0F, 15.95F, 1}, {0.0F, 15.95F, 1}, {0.02F, 15.95F, 1}},
         {{-194244.4, 3098.198}, {0, 0}, {-64748.12, 1032.732}}},
        {"repeated_calls_in_first_step_at_0_02", Parameters{},
         {{0.02F, 15.95F, 1}, {0.02F, 15.95F, 1}, {0.04F, 15.95F, 1}},
         {{-194244.4, 3098.198}, {-32374.06, 516.3662}, {-86330.82, 1376.977}}},
        {"losses", with_losses(),
         {{0.02F, 15.865F, 1}},
         {{-126027.8, 1939.431}}},
        // A new cut-in starts the torque lag from rest.
        {"switch_off_and_new_cut_in", Parameters{},
         {{0.02F, 16.2F, 1}, {0.04F, 16.2F, 0}, {0.06F, 15.72F, 1}},
         {{-315158.3, 5105.564}, {0, 0}, {-1609.917, 25.30789}}},
        {"new_cut_in_opens_its_own_soft_start", with_softstart(1.0F),
         {{0.02F, 16.2F, 1}, {2.04F, 16.2F, 1}, {2.06F, 16.2F, 0}, {2.08F, 15.95F, 1}, {2.10F, 15.95F, 1}},
         {{-63031.66, 1021.113}, {-303265.5, 4912.901}, {0, 0}, {-10505.27, 167.5590}, {-28014.05, 446.8242}}},
        {"time_going_back", with_softstart(0.2F),
         {{0.02F, 15.95F, 1}, {0.40F, 15.95F, 1}, {0.10F, 15.95F, 1}},
         {{-63031.66, 1005.355}, {-166908.4, 2662.189}, {-63031.66, 1005.355}}},
        // The brake limits on the magnitude of the speed: full torque in
        // reverse beyond the threshold, never more.
        {"shaft_brake", Parameters{},
         {{0.02F, 0.05F, 0, 1}, {0.04F, 0.05F, 0, 1}, {0.06F, 15.9F, 0, 1},
          {0.08F, -0.5F, 0, 1}, {0.10F, 15.9F, 0, 1.5F}, {0.12F, 15.9F, 0, 0.6F}},
         {{-4502.261, 0}, {-13078.00, 0}, {-25339.26, 0}, {-22926.00, 0}, {-11738.04, 0}, {-19624.66, 0}}},
    };
    return all;
}

void PrintTo(const Example &ex, std::ostream *os)
{
    *os << ex.name;
}

class WorkedExample : public ::testing::TestWithParam<Example> {};

TEST_P(WorkedExample, OutputsMatchToSevenDigits)
{
    const Example &ex = GetParam();
    ASSERT_EQ(ex.calls.size(), ex.results.size());
    StdoutSilenced quiet;
    LoadedGenerator generator;
    for (std::size_t i = 0; i < ex.calls.size(); ++i) {
        const Inputs in = make_inputs(ex.parameters, ex.calls[i]);
        Outputs out{};
        generator.call(in.data(), out.data());
        SCOPED_TRACE("call " + std::to_string(i + 1));
        EXPECT_7DIGITS(torque(out), ex.results[i].torque);
        EXPECT_7DIGITS(power(out), ex.results[i].power);
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, WorkedExample, ::testing::ValuesIn(examples()),
                         [](const ::testing::TestParamInfo<Example> &info) { return info.param.name; });

Outputs call_once(const LoadedGenerator &generator, const Parameters &p, const Call &c)
{
    const Inputs in = make_inputs(p, c);
    Outputs out{};
    generator.call(in.data(), out.data());
    return out;
}

// Unloading really discards the model: a second load latches anew.
TEST(FreshLoad, SecondLoadLatchesItsOwnParameters)
{
    Parameters doubled;
    doubled.rated_power_kw = 4000.0F;
    Outputs first{};
    Outputs second{};
    {
        LoadedGenerator generator;
        first = call_once(generator, Parameters{}, {0.02F, 15.865F, 1});
    }
    ASSERT_FALSE(LoadedGenerator::is_mapped());
    {
        LoadedGenerator generator;
        second = call_once(generator, doubled, {0.02F, 15.865F, 1});
    }
    EXPECT_7DIGITS(torque(first), -126027.8);
    // Twice the rated power scales every quantity by an exact factor of 2.
    EXPECT_EQ(torque(second), 2.0F * torque(first));
    EXPECT_EQ(power(second), 2.0F * power(first));
}

// Later calls ignore the parameter channels, whatever they hold.
TEST(FreshLoad, LaterCallsIgnoreParameterChannels)
{
    Parameters other;
    other.rated_power_kw = 1.0F;
    other.sync_rpm = 0.0F;
    other.tau = 7.0F;
    other.gearbox_ratio = 3.0F;
    other.brake_tau = 0.0F;
    const std::vector<Call> calls = {{0.02F, 15.865F, 1}, {0.04F, 15.9F, 1, 1}, {0.06F, 16.0F, 1}};
    Outputs steady{};
    Outputs changed{};
    {
        LoadedGenerator generator;
        for (const Call &c : calls) {
            steady = call_once(generator, Parameters{}, c);
        }
    }
    {
        LoadedGenerator generator;
        changed = call_once(generator, Parameters{}, calls[0]);
        for (std::size_t i = 1; i < calls.size(); ++i) {
            changed = call_once(generator, other, calls[i]);
        }
    }
    EXPECT_EQ(torque(steady), torque(changed));
    EXPECT_EQ(power(steady), power(changed));
}

} // namespace
