// `genhost check` names each questionable parameter with its channel, value
// and reason; errors give status 1, warnings alone status 0.
#include "genhost_runner.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

std::string params_with(const std::string &key, const std::string &value)
{
    std::string text = read_file(example("params.toml"));
    const std::regex line("(^|\n)" + key + " = [^ \n]*");
    EXPECT_TRUE(std::regex_search(text, line)) << key;
    return std::regex_replace(text, line, "$1" + key + " = " + value, std::regex_constants::format_first_only);
}

TEST(Check, TheExampleParametersAreClean)
{
    const RunResult r = run_genhost({"check", example("params.toml")});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("0 errors, 0 warnings"), std::string::npos) << r.out;
}

struct CheckCase {
    const char *name;
    std::vector<std::pair<std::string, std::string>> changes;
    int status;
    std::string finding;  // regular expression over the report
};

void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.name;
}

class CheckFinding : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckFinding, NamesParameterChannelValueAndReason)
{
    const CheckCase &c = GetParam();
    ScratchDir dir;
    std::string text = read_file(example("params.toml"));
    write_file(dir / "p.toml", text);
    for (const auto &[key, value] : c.changes) {
        write_file(dir / "p.toml", [&] {
            std::string current = read_file(dir / "p.toml");
            const std::regex line("(^|\n)" + key + " = [^ \n]*");
            return std::regex_replace(current, line, "$1" + key + " = " + value, std::regex_constants::format_first_only);
        }());
    }
    const RunResult r = run_genhost({"check", dir / "p.toml"});
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(c.finding))) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, CheckFinding,
    ::testing::Values(
        CheckCase{"zero_synchronous_speed", {{"synchronous_speed_rpm", "0.0"}}, 1,
                  R"(p\.toml:6: error: synchronous_speed_rpm \(channel 6\) = 0 rpm: must be positive)"},
        // A divisor that is zero has its error and no echoes: the rated torque
        // and slip it spoils are not findings of their own.
        CheckCase{"zero_synchronous_speed_alone", {{"synchronous_speed_rpm", "0.0"}}, 1, R"(p\.toml: 1 error, 0 warnings)"},
        CheckCase{"zero_rated_power_alone", {{"rated_power_kw", "0.0"}}, 1, R"(p\.toml: 1 error, 0 warnings)"},
        CheckCase{"negative_synchronous_speed", {{"synchronous_speed_rpm", "-1500.0"}}, 1,
                  R"(error: synchronous_speed_rpm \(channel 6\) = -1500)"},
        CheckCase{"rated_speed_at_synchronous", {{"rated_speed_rpm", "1500.0"}}, 1,
                  R"(p\.toml:7: error: rated_speed_rpm \(channel 7\) = 1500 rpm: must be above the synchronous speed)"},
        CheckCase{"rated_speed_below_synchronous", {{"rated_speed_rpm", "1490.0"}}, 1,
                  R"(error: rated_speed_rpm \(channel 7\) = 1490 rpm: .*rated slip is then zero or negative)"},
        CheckCase{"zero_brake_threshold", {{"brake_low_speed_rad_s", "0.0"}}, 1,
                  R"(error: brake_low_speed_rad_s \(channel 19\) = 0 .*divides by it)"},
        CheckCase{"zero_torque_lag", {{"torque_lag_s", "0.0"}}, 1, R"(error: torque_lag_s \(channel 8\) = 0 s: .*divides)"},
        CheckCase{"negative_brake_lag", {{"brake_lag_s", "-0.1"}}, 1,
                  R"(error: brake_lag_s \(channel 17\) = -0\.1 s: .*divides by zero when the step is)"},
        CheckCase{"negative_pullout", {{"pullout_torque_pu", "-2.5"}}, 1, R"(error: pullout_torque_pu \(channel 11\) = -2\.5)"},
        CheckCase{"negative_softstart_limit", {{"softstart_torque_pu", "-0.25"}}, 1, R"(error: softstart_torque_pu \(channel 10\))"},
        CheckCase{"negative_brake_torque", {{"brake_torque_pu", "-1.5"}}, 1, R"(error: brake_torque_pu \(channel 16\))"},
        CheckCase{"softstart_above_pullout_is_a_warning", {{"softstart_torque_pu", "3.0"}}, 0,
                  R"(warning: softstart_torque_pu \(channel 10\) = 3 .*above the pull-out limit 2\.5)"},
        // Judged on the floats the library forms: distinct in rpm, one speed in rad/s.
        CheckCase{"rated_speed_rounds_to_synchronous", {{"synchronous_speed_rpm", "120.0"}, {"rated_speed_rpm", "120.00000762939453"}},
                  1, R"(error: rated_speed_rpm \(channel 7\) = 120\.00001 rpm: rounds to the synchronous speed)"},
        CheckCase{"rated_power_overflows_in_watts", {{"rated_power_kw", "1e36"}}, 1,
                  R"(error: rated_power_kw \(channel 5\) = 1e\+36 kW: in watts, as the library takes it, it overflows)"},
        // Likely unit mistakes: warnings naming what the value probably is.
        CheckCase{"rated_power_in_watts", {{"rated_power_kw", "2000000.0"}}, 0,
                  R"(warning: rated_power_kw \(channel 5\) = 2e\+06 kW: .*is it in W\? In kW that would be 2000 kW)"},
        CheckCase{"synchronous_speed_in_rad_s", {{"synchronous_speed_rpm", "157.08"}, {"rated_speed_rpm", "158.65"}}, 0,
                  R"(warning: synchronous_speed_rpm \(channel 6\) = 157\.08 rpm: no 50 Hz or 60 Hz pole-pair speed .*is it in rad/s\? 157\.08 rad/s is 1500 rpm)"},
        CheckCase{"odd_synchronous_speed", {{"synchronous_speed_rpm", "1234.0"}, {"rated_speed_rpm", "1250.0"}}, 0,
                  R"(warning: synchronous_speed_rpm \(channel 6\) = 1234 rpm: no 50 Hz or 60 Hz pole-pair speed \(60 f / p rpm\)\n)"},
        CheckCase{"rated_slip_above_ten_percent", {{"rated_speed_rpm", "1700.0"}}, 0,
                  R"(warning: rated_speed_rpm \(channel 7\) = 1700 rpm: a rated slip of 13\.3333 %, above 10 %)"},
        CheckCase{"gearbox_ratio_below_one", {{"gearbox_ratio", "0.0111"}}, 0,
                  R"(warning: gearbox_ratio \(channel 15\) = 0\.0111 -: below 1.*inverse ratio)"},
        CheckCase{"pullout_below_one", {{"pullout_torque_pu", "0.8"}, {"softstart_torque_pu", "0.25"}}, 0,
                  R"(warning: pullout_torque_pu \(channel 11\) = 0\.8 .*could not hold its rated torque)"},
        CheckCase{"softstart_window_in_ms", {{"softstart_time_s", "2000.0"}}, 0,
                  R"(warning: softstart_time_s \(channel 9\) = 2000 s: longer than a minute: is it in ms\?)"},
        CheckCase{"brake_threshold_in_rpm", {{"brake_low_speed_rad_s", "15.0"}}, 0,
                  R"(warning: brake_low_speed_rad_s \(channel 19\) = 15 .*is it in rpm\? 15 rpm is 1\.5708 rad/s)"},
        // The key that is wrong: loss_3 below zero once named loss_2.
        CheckCase{"negative_loss_at_rated_slip", {{"loss_3_pu", "-0.03"}}, 1, R"(error: loss_3_pu \(channel 14\) = -0\.03 .*loss curve falls)"},
        CheckCase{"loss_curve_negative_when_motoring", {{"loss_1_pu", "0.01"}, {"loss_2_pu", "0.02"}, {"loss_3_pu", "0.03"}}, 1,
                  R"(error: loss_2_pu \(channel 13\) = 0\.02 .*falls to -0\.215 of rated power at -2\.5 x rated slip)"},
        CheckCase{"negative_loss_at_zero_slip", {{"loss_1_pu", "-0.01"}}, 1, R"(error: loss_1_pu \(channel 12\) = -0\.01)"},
        CheckCase{"not_finite", {{"rated_power_kw", "nan"}}, 1, R"(error: rated_power_kw \(channel 5\) = nan kW: not a finite number)"},
        CheckCase{"beyond_float_range", {{"gearbox_ratio", "1e39"}}, 1, R"(error: gearbox_ratio \(channel 15\) = inf)"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Check, BadFileIsBadInputNotAFinding)
{
    ScratchDir dir;
    write_file(dir / "p.toml", params_with("gearbox_ratio", "\"ninety\""));
    const RunResult r = run_genhost({"check", dir / "p.toml"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("p.toml:15: generator.gearbox_ratio: expected a number, found a string"), std::string::npos) << r.err;
}

// A scenario is judged whole: its [generator] table by the same rules, the
// other tables as simulate reads them, and its step against the lags and
// the shaft's torsional mode.
TEST(Check, AScenarioIsJudgedWithItsStep)
{
    const RunResult clean = run_genhost({"check", example("startup.toml")});
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_NE(clean.out.find("startup.toml: 0 errors, 1 warning\n"), std::string::npos) << clean.out;
    EXPECT_NE(clean.out.find("startup.toml: aero: warning: the rotor can run away inside the soft-start window"), std::string::npos)
        << clean.out;

    ScratchDir dir;
    std::string text = read_file(example("startup.toml"));
    text.replace(text.find("step_s = 0.001"), 14, "step_s = 0.05");
    text.replace(text.find("gearbox_ratio = 90.0"), 20, "gearbox_ratio = 0.5");
    write_file(dir / "coarse.toml", text);
    const RunResult coarse = run_genhost({"check", dir / "coarse.toml"});
    EXPECT_EQ(coarse.status, 0) << coarse.out << coarse.err;
    EXPECT_NE(coarse.out.find("time.step_s: warning: the step 0.05 s is too coarse for the generator torque lag"), std::string::npos)
        << coarse.out;
    EXPECT_NE(coarse.out.find("warning: gearbox_ratio (channel 15) = 0.5"), std::string::npos) << coarse.out;

    text.replace(text.find("rotor_inertia_kgm2 = 3.5e6"), 26, "rotor_inertia_kgm2 = -1.0");
    write_file(dir / "bad.toml", text);
    const RunResult bad = run_genhost({"check", dir / "bad.toml"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("drivetrain.rotor_inertia_kgm2: must be a positive finite number"), std::string::npos) << bad.err;
}

// The soft-start window holds the torque at its limit while the rotor runs
// up: an aerodynamic torque above that limit at synchronous speed lets the
// rotor run away until the window closes. The limit here is 0.25 x rated,
// 2.836e5 N m on the low-speed shaft.
TEST(Check, WarnsWhereTheSoftStartWindowLetsTheRotorRunAway)
{
    struct Case {
        const char *name;
        std::string scenario;
        const char *expected;  // the warning's figures, or nullptr for none
    } const cases[] = {
        {"below the limit", startup_with_aero("[aero]\nmodel = \"constant\"\ntorque_nm = 2.5e5\n\n"), nullptr},
        {"above it", startup_with_aero("[aero]\nmodel = \"constant\"\ntorque_nm = 4.0e5\n\n"),
         "synchronous speed, 4e+05 N m (at 0 s), is above the soft-start torque limit, 2.836e+05 N m (0.25 x rated torque)"},
        {"a table that rises above it later",
         startup_with_aero("[aero]\nmodel = \"table\"\ntorque_nm_by_time = [[0, 1.0e5], [12, 5.0e5], [20, 1.0e5]]\n\n"),
         "5e+05 N m (at 12 s)"},
        {"a table whose peak comes after the run",
         startup_with_aero("[aero]\nmodel = \"table\"\ntorque_nm_by_time = [[0, 1.0e5], [60, 5.0e5]]\n\n"),
         "3e+05 N m (at 30 s)"},
        {"no soft-start window", startup_with("softstart_time_s = 2.0", "softstart_time_s = 0.0"), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        write_file(dir / "s.toml", c.scenario);
        const RunResult r = run_genhost({"check", dir / "s.toml"});
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        const bool warned = r.out.find("s.toml: aero: warning: the rotor can run away") != std::string::npos;
        EXPECT_EQ(warned, c.expected != nullptr) << r.out;
        if (c.expected) {
            EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
        }
    }
}

} // namespace
