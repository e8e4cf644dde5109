// After braking the summary says what the rotor did: at rest only when it
// stays there; a reversal and the creep at the end when the brake's linear
// branch lets a driving torque turn it; settling only for a generator still
// connected at the end.
#include "genhost_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using nlohmann::json;

std::string emergency_stop_with(const std::vector<std::pair<std::string, std::string>> &replacements)
{
    std::string text = read_file(example("emergency_stop.toml"));
    for (const auto &[from, to] : replacements) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

// A slow brake (0.5 s lag) overshoots through standstill; the wind keeps
// 2e5 N m on the rotor, which the brake's linear branch balances at
// 0.1 rad/s x 2e5 / (1.5 x rated torque on the low-speed shaft).
const std::vector<std::pair<std::string, std::string>> SLOW_BRAKE_IN_WIND = {
    {"brake_lag_s = 0.05", "brake_lag_s = 0.5"},
    {"[21, 0.0], [40, 0.0]", "[21, 2.0e5], [60, 2.0e5]"},
    {"end_s = 30.0", "end_s = 40.0"},
};

TEST(BrakingSummary, AtRestOnlyWhenItStaysThereReversalAndCreepOtherwise)
{
    ScratchDir dir;
    write_file(dir / "creep.toml", emergency_stop_with(SLOW_BRAKE_IN_WIND));
    const RunResult r = run_genhost({"simulate", GENERATOR_PATH, dir / "creep.toml", "--summary-json", dir / "s.json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json s = json::parse(read_file(dir / "s.json"));
    EXPECT_TRUE(s["at_rest_time_s"].is_null()) << r.out;
    EXPECT_GT(s["first_rest_time_s"].get<double>(), 20.0);
    EXPECT_LT(s["lowest_braked_rotor_speed_rad_s"].get<double>(), -0.01);
    EXPECT_GT(s["lowest_braked_rotor_speed_time_s"].get<double>(), s["first_rest_time_s"].get<double>());
    const Rating rating = rating_of(2000.0, 1500.0, 1515.0);
    const double balance = 0.1 * 2.0e5 / (1.5 * rating.rated_torque_nm * 90.0);
    EXPECT_NEAR(s["creep_speed_rad_s"].get<double>(), balance, 1e-3 * balance);
    EXPECT_NE(r.out.find("at rest:             not at the end: below 0.001 rad/s at "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("reversed:            to -0.0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("creeping:            0.0117"), std::string::npos) << r.out;
}

TEST(BrakingSummary, SettlingIsJudgedOnlyWhileConnected)
{
    struct Case {
        const char *name;
        std::string scenario;
        bool connected_at_end;
        bool at_rest;
    } const cases[] = {
        {"braked to rest, generator off", read_file(example("emergency_stop.toml")), false, true},
        {"still generating", read_file(example("startup.toml")), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        write_file(dir / "s.toml", c.scenario);
        const RunResult r = run_genhost({"simulate", GENERATOR_PATH, dir / "s.toml", "--summary-json", dir / "s.json"});
        ASSERT_EQ(r.status, 0) << r.err;
        const json s = json::parse(read_file(dir / "s.json"));
        EXPECT_EQ(s["connected_at_end"], c.connected_at_end);
        EXPECT_EQ(s["settle_time_s"].is_null(), !c.connected_at_end) << r.out;
        EXPECT_EQ(r.out.find("not judged: the generator is not connected at the end") != std::string::npos, !c.connected_at_end)
            << r.out;
        EXPECT_EQ(s["at_rest_time_s"].is_null(), !c.at_rest);
        EXPECT_TRUE(s["creep_speed_rad_s"].is_null());
        EXPECT_EQ(r.out.find("reversed:"), std::string::npos) << r.out;
    }
}

} // namespace
