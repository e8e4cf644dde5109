// What genhost knows of the library without asking it, held to the library's
// own core: the ratings common/parameters reads from the core's latch, which
// must see the parameters as the module's first call does (through the
// channels), bit for bit; and the host's mirror of the cut-in rule and the
// soft-start window, call by call.
#include "generator/slipgen.h"
#include "generator_model.h"
#include "ratings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// The reference parameter set, as a [generator] table would give it.
GeneratorParameters reference_parameters()
{
    GeneratorParameters p;
    const float values[GENERATOR_PARAMETER_COUNT] = {2000.0F, 1500.0F, 1515.0F, 0.05F, 2.0F, 0.25F, 2.5F,
                                                     0.006F,  0.0125F, 0.03F,   90.0F, 1.5F, 0.05F, 0.1F};
    std::memcpy(p.values.data(), values, sizeof values);
    return p;
}

void set(GeneratorParameters &p, int channel, float value)
{
    p.values[static_cast<std::size_t>(find_parameter_channel(channel) - generator_parameter_channels().data())] = value;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TSTEP_RESULT latest;
TSLIP_GENERATOR core = TSLIP_GENERATOR_INITIAL;

// The core behind the signature of the library's export; a dropped line
// still counts as a call inside the window.
void GENERATOR_CALL core_entry(const int32_t *, const float *input, const int32_t *, float *output)
{
    const TLINE_SINK no_line = {nullptr, nullptr};
    GENERATOR_STEP(core, input, output, no_line, latest);
}

void call_core_once(const GeneratorParameters &p)
{
    core = TSLIP_GENERATOR_INITIAL;
    float input[GENERATOR_INPUT_COUNT] = {};
    float output[GENERATOR_OUTPUT_COUNT] = {};
    write_parameter_channels(p, input);
    input[GENERATOR_INDEX(GENERATOR_IN_TIME)] = 0.02F;
    core_entry(nullptr, input, nullptr, output);
}

TEST(HostMirror, LatchedRatingsAreTheLibrarysBitForBit)
{
    std::vector<GeneratorParameters> sets;
    sets.push_back(reference_parameters());
    const float speeds[][2] = {{120.0F, 120.00000762939453F}, {1800.0F, 1836.0F}, {3000.0F, 2990.0F},
                               {157.08F, 158.65F},             {0.0F, 1515.0F},   {1e-30F, 2e-30F}};
    for (const auto &pair : speeds) {
        GeneratorParameters p = reference_parameters();
        set(p, GENERATOR_IN_SYNC_SPEED, pair[0]);
        set(p, GENERATOR_IN_RATED_SPEED, pair[1]);
        sets.push_back(p);
    }
    const float powers[] = {1e36F, 0.001F, -5.0F, 3.4e35F};
    for (float power : powers) {
        GeneratorParameters p = reference_parameters();
        set(p, GENERATOR_IN_RATED_POWER, power);
        sets.push_back(p);
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<float> any(-1.0F, 1.0F), rpm(100.0F, 4000.0F);
    for (int i = 0; i < 200; ++i) {
        GeneratorParameters p = reference_parameters();
        const float sync = rpm(random);
        set(p, GENERATOR_IN_SYNC_SPEED, sync);
        set(p, GENERATOR_IN_RATED_SPEED, sync * (1.0F + 0.05F * any(random)));
        set(p, GENERATOR_IN_RATED_POWER, 1e4F * (1.0F + any(random)));
        set(p, GENERATOR_IN_P_LOSS_1, any(random));
        set(p, GENERATOR_IN_P_LOSS_2, any(random) * 1e30F);
        set(p, GENERATOR_IN_P_LOSS_3, any(random) * 3e38F);
        sets.push_back(p);
    }
    for (std::size_t i = 0; i < sets.size(); ++i) {
        call_core_once(sets[i]);
        const LatchedRatings r = latched_ratings(sets[i]);
        EXPECT_TRUE(same_bits(r.rated_power_w, core.PE_N)) << "set " << i;
        EXPECT_TRUE(same_bits(r.synchronous_speed_rad_s, core.OMEGA_S)) << "set " << i;
        EXPECT_TRUE(same_bits(r.rated_speed_rad_s, core.OMEGA_N)) << "set " << i;
        EXPECT_TRUE(same_bits(r.rated_slip, core.SLIP_N)) << "set " << i;
        EXPECT_TRUE(same_bits(r.rated_torque_nm, core.M_N)) << "set " << i;
        EXPECT_TRUE(same_bits(r.loss_a, core.A)) << "set " << i;
        EXPECT_TRUE(same_bits(r.loss_b, core.B)) << "set " << i;
        EXPECT_TRUE(same_bits(r.loss_c, core.C)) << "set " << i;
    }
}

// Runs of calls as integrators make them (several at one time, steps of
// varying length), with speeds that cross synchronous speed often and
// switches that come and go; after every call the mirror must agree with
// the core on the cut-in state and the window.
TEST(HostMirror, CutInAndSoftStartWindowAgreeWithTheCoreOnEveryCall)
{
    std::mt19937 random(20261222);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int run = 0; run < 40; ++run) {
        GeneratorParameters p = reference_parameters();
        set(p, GENERATOR_IN_SYNC_SPEED, run % 2 == 0 ? 1500.0F : 1800.0F + static_cast<float>(unit(random)));
        set(p, GENERATOR_IN_RATED_SPEED, run % 2 == 0 ? 1515.0F : 1830.0F);
        set(p, GENERATOR_IN_GEARBOX_RATIO, static_cast<float>(10.0 + 100.0 * unit(random)));
        set(p, GENERATOR_IN_T_SOFTSTART, static_cast<float>(run % 5 == 0 ? 0.0 : 0.5 * unit(random)));
        core = TSLIP_GENERATOR_INITIAL;
        GeneratorModel mirror(core_entry, p);
        const double ratio = p.at(GENERATOR_IN_GEARBOX_RATIO);
        const double sync_shaft = 2.0 * p.at(GENERATOR_IN_SYNC_SPEED) * 3.14159265359 / 60.0 / ratio;
        Switches switches{true, false};
        double t = 0.0;
        for (int call = 0; call < 5000; ++call) {
            if (unit(random) < 0.6) t += unit(random) < 0.5 ? 0.001 : 0.0005 * unit(random);
            if (unit(random) < 0.01) switches.generator_on = !switches.generator_on;
            switches.brake_on = unit(random) < 0.1;
            // Near synchronous speed, often within a few float spacings of it.
            const double offset = unit(random) < 0.3 ? (unit(random) - 0.5) * 1e-6 : (unit(random) - 0.5) * 0.04;
            mirror.evaluate(t, sync_shaft * (1.0 + offset), switches);
            ASSERT_EQ(mirror.connected(), core.CONNECTED) << "run " << run << ", call " << call;
            ASSERT_EQ(mirror.window_open(), latest.SOFTSTART) << "run " << run << ", call " << call;
        }
    }
}

} // namespace
