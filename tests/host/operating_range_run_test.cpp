// simulate judges every step against the model's operating range: the
// summary and its JSON say where and how far a run went outside it, the run
// still succeeds unless --strict-range asks otherwise.
#include "genhost_runner.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using nlohmann::json;

// The reconnection overshoots: the new cut-in at 18.5 s holds the torque at
// the soft-start limit while the rotor runs up far beyond the pull-out slip,
// and the losses outgrow the shaft power (about -340 kW at 20.4 s).
TEST(RangeJudged, TheReconnectionIsReportedOutsideAndTheCsvAgreesStepByStep)
{
    ScratchDir dir;
    const RunResult r = run_genhost({"simulate", GENERATOR_PATH, example("reconnect.toml"), "-o", dir / "r.csv",
                                     "--output-every", "1", "--summary-json", dir / "r.json"});
    ASSERT_EQ(r.status, 0) << r.err << "\nleaving the range alone does not fail a run";
    const json s = json::parse(read_file(dir / "r.json"));
    EXPECT_EQ(s["status"], "ok");
    const json &o = s["outside_range"];
    ASSERT_TRUE(o.is_object()) << s.dump(1);
    EXPECT_EQ(o["rules"], json::array({"pullout_slip", "power_sign"}));
    EXPECT_LE(o["first_time_s"].get<double>(), 20.4);
    EXPECT_GE(o["last_time_s"].get<double>(), 20.4);
    EXPECT_NEAR(o["duration_s"].get<double>(), o["steps"].get<double>() * 0.001, 1e-9);
    EXPECT_GT(o["extreme_slip_pu"].get<double>(), 2.5);
    EXPECT_LT(o["lowest_generating_power_kw"].get<double>(), -300.0);
    EXPECT_GT(o["top_generator_speed_rpm"].get<double>(), 1580.0);
    EXPECT_LT(o["top_generator_speed_rpm"].get<double>(), 1600.0);
    EXPECT_NEAR(o["overspeed_limit_rpm"].get<double>(), 1800.0, 1e-3);
    EXPECT_NE(r.out.find("from 18.500000 s to 20.647000 s: pullout_slip, power_sign"), std::string::npos) << r.out;

    // The same judgement made afresh from the CSV's columns: connected, the
    // slip against the pull-out slip, and beyond rated slip shaft power into
    // the generator against the sign of the electrical power.
    const auto rows = csv_rows(read_file(dir / "r.csv"));
    const auto &h = rows.at(0);
    const int speed = column(h, "shaft_speed_rad_s"), connected = column(h, "connected");
    const int torque = column(h, "generator_brake_torque_nm"), power = column(h, "electrical_power_kw");
    const Rating rating = rating_of(2000.0, 1500.0, 1515.0);
    long outside = 0;
    double lowest = 0.0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const double w = std::stod(rows[i][speed]);
        const double slip_pu = (w * 90.0 - rating.synchronous_rad_s) / rating.synchronous_rad_s / rating.rated_slip;
        const double shaft_power = -std::stod(rows[i][torque]) * w;
        const double pe = std::stod(rows[i][power]);
        const bool on = rows[i][connected] == "1";
        const bool generating_at_a_loss = on && std::fabs(slip_pu) > 1.0 && shaft_power > 0.0 && pe < 0.0;
        if ((on && std::fabs(slip_pu) > 2.5) || generating_at_a_loss) {
            ++outside;
        }
        if (generating_at_a_loss) {
            lowest = std::fmin(lowest, pe);
        }
    }
    EXPECT_EQ(o["steps"].get<long>(), outside);
    EXPECT_NEAR(o["lowest_generating_power_kw"].get<double>(), lowest, 1e-3);
}

TEST(RangeJudged, StrictRangeOverspeedFactorAndARunInRange)
{
    struct Case {
        const char *name;
        std::string scenario;
        std::vector<std::string> options;
        int status;
        const char *rules;  // JSON text of outside_range's rules, or "null"
    } const cases[] = {
        {"braking to rest stays in range", example("emergency_stop.toml"), {}, 0, "null"},
        {"strict, in range", example("emergency_stop.toml"), {"--strict-range"}, 0, "null"},
        {"strict, outside", example("reconnect.toml"), {"--strict-range"}, 1, R"(["pullout_slip","power_sign"])"},
        {"a low overspeed limit", example("emergency_stop.toml"), {"--overspeed-factor", "1.001"}, 0, R"(["overspeed"])"},
        {"a factor of 1 is no limit", example("emergency_stop.toml"), {"--overspeed-factor", "1"}, 2, ""},
        {"a factor that is not a number", example("emergency_stop.toml"), {"--overspeed-factor", "nan"}, 2, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::vector<std::string> args = {"simulate", GENERATOR_PATH, c.scenario, "--summary-json", dir / "s.json"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult r = run_genhost(args);
        ASSERT_EQ(r.status, c.status) << r.out << r.err;
        if (c.status == 2) {
            EXPECT_NE(r.err.find("--overspeed-factor"), std::string::npos) << r.err;
            continue;
        }
        const json s = json::parse(read_file(dir / "s.json"));
        const json &o = s["outside_range"];
        EXPECT_EQ(o.is_null() ? json(nullptr) : o["rules"], json::parse(c.rules));
        EXPECT_EQ(s["status"], c.status == 0 ? "ok" : "failed");
        if (o.is_null()) {
            EXPECT_NE(r.out.find("operating range:     stayed in it"), std::string::npos) << r.out;
        }
        if (c.status == 1) {
            EXPECT_NE(r.err.find("left the model's operating range (--strict-range)"), std::string::npos) << r.err;
        }
    }
}

} // namespace
