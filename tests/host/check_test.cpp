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

} // namespace
