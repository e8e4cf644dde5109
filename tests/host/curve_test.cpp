// The steady-state curve: zero torque at synchronous speed, rated torque at
// rated speed, the pull-out limit beyond it, power = speed x torque - losses.
#include "classical_curve.h"
#include "genhost_runner.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Curve, FollowsTheSlipLineBetweenPullOutLimitsWithTheLagSettled)
{
    ScratchDir dir;
    const RunResult r = run_genhost({"curve", GENERATOR_PATH, example("params.toml"), "-o", dir / "curve.csv",
                                     "--plot", dir / "curve.png", "--points", "161"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(is_png(dir / "curve.png"));
    // params.toml: 2000 kW, 1500/1515 rpm, pull-out 2.5, losses 0.006/0.0125/0.03, ratio 90
    const Rating rating = rating_of(2000, 1500, 1515);
    const double a = -4 * 0.0125 + 2 * 0.03, c = 0.006, b = 0.03 - a - c;

    const auto rows = csv_rows(read_file(dir / "curve.csv"));
    ASSERT_EQ(rows.size(), 162u);
    const int rpm = column(rows[0], "generator_speed_rpm"), slip = column(rows[0], "slip");
    const int torque = column(rows[0], "generator_torque_nm"), shaft = column(rows[0], "shaft_torque_nm");
    const int power = column(rows[0], "electrical_power_kw");
    bool below_pullout = false, above_pullout = false, at_sync = false;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const double s = std::stod(rows[i][slip]) / rating.rated_slip;  // in units of rated slip
        const double m = std::stod(rows[i][torque]);
        const double expected = std::fabs(s) > 2.5 ? std::copysign(2.5, s) * rating.rated_torque_nm : s * rating.rated_torque_nm;
        EXPECT_NEAR(m, expected, 2e-5 * rating.rated_torque_nm) << "at " << rows[i][rpm] << " rpm";
        EXPECT_NEAR(std::stod(rows[i][shaft]), -90.0 * m, 1e-3 * rating.rated_torque_nm);
        const double omega = std::stod(rows[i][rpm]) * 2 * 3.14159265359 / 60;
        const double loss = (a * s * s + b * s + c) * 2000.0;
        EXPECT_NEAR(std::stod(rows[i][power]), omega * m / 1000.0 - loss, 2e-5 * 2000.0) << "at " << rows[i][rpm] << " rpm";
        below_pullout |= s < -2.5;
        above_pullout |= s > 2.5;
        at_sync |= s == 0.0;
    }
    EXPECT_TRUE(below_pullout && above_pullout && at_sync);
}

// A scenario gives its [generator] table, as check reads it: the same curve
// as the parameter file that holds the same table.
TEST(Curve, AcceptsAScenarioAsCheckDoes)
{
    ScratchDir dir;
    const RunResult from_params = run_genhost({"curve", GENERATOR_PATH, example("params.toml"), "-o", dir / "p.csv"});
    const RunResult from_scenario = run_genhost({"curve", GENERATOR_PATH, example("startup.toml"), "-o", dir / "s.csv"});
    ASSERT_EQ(from_params.status, 0) << from_params.err;
    ASSERT_EQ(from_scenario.status, 0) << from_scenario.err;
    EXPECT_EQ(read_file(dir / "s.csv"), read_file(dir / "p.csv"));
}

// Kloss's curve passes through the rated point and peaks at the pull-out
// torque; params.toml: p = 2.5, so s_k = 0.01 (2.5 + sqrt(5.25)).
TEST(Curve, ClassicalCurveThroughTheRatedPointAndThePullOutTorque)
{
    const double rated_slip = 0.01, rated_torque = 12600.0;
    const auto classical = classical_curve_through(rated_slip, rated_torque, 2.5);
    ASSERT_TRUE(classical.has_value());
    EXPECT_NEAR(classical_torque_nm(*classical, rated_slip), rated_torque, 1e-9 * rated_torque);
    EXPECT_NEAR(classical_torque_nm(*classical, -rated_slip), -rated_torque, 1e-9 * rated_torque);
    EXPECT_NEAR(classical->pullout_slip, 0.01 * (2.5 + std::sqrt(5.25)), 1e-15);
    EXPECT_NEAR(classical_torque_nm(*classical, classical->pullout_slip), 2.5 * rated_torque, 1e-9 * rated_torque);
    EXPECT_EQ(classical_torque_nm(*classical, 0.0), 0.0);
    EXPECT_TRUE(std::isnan(relative_difference(0.0, 0.0)));
    for (const double p : {0.99, static_cast<double>(NAN), static_cast<double>(INFINITY)}) {
        EXPECT_FALSE(classical_curve_through(rated_slip, rated_torque, p).has_value()) << p;
    }
    EXPECT_FALSE(classical_curve_through(0.0, rated_torque, 2.5).has_value());

    // In the CSV: zero difference at rated slip, every point settled.
    ScratchDir dir;
    const RunResult r = run_genhost({"curve", GENERATOR_PATH, example("params.toml"), "-o", dir / "c.csv"});  // 241 points: 1515 rpm on the grid
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = csv_rows(read_file(dir / "c.csv"));
    const int slip = column(rows[0], "slip"), kloss = column(rows[0], "kloss_torque_nm");
    const int difference = column(rows[0], "kloss_difference"), settled = column(rows[0], "settled");
    bool at_rated = false;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][settled], "1") << "row " << i;
        if (rows[i][slip] == "0.01") {
            at_rated = true;
            EXPECT_NEAR(std::stod(rows[i][difference]), 0.0, 1e-6);
            EXPECT_NEAR(std::stod(rows[i][kloss]), rating_of(2000, 1500, 1515).rated_torque_nm, 1e-6 * 12606.0);
        }
    }
    EXPECT_TRUE(at_rated);
}

// The parameter file's name goes into the picture's title only: a control
// character in it once refused the picture after the curve was computed.
TEST(Curve, ParameterFileNameWithANewlineStillGetsItsPicture)
{
    ScratchDir dir;
    const std::string params = dir / "p\nx.toml";
    write_file(params, read_file(example("params.toml")));
    const RunResult r = run_genhost({"curve", GENERATOR_PATH, params, "-o", dir / "curve.csv", "--plot", dir / "curve.png"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(is_png(dir / "curve.png"));
}

// gnuplot reads its script from a pipe on its standard input. Started with
// genhost's own standard input closed, the pipe's read end is descriptor 0
// and was once closed in the child: no picture and status 1.
TEST(Curve, PictureIsDrawnWithoutAStandardInput)
{
    ScratchDir dir;
    const RunResult r = run_genhost({"curve", GENERATOR_PATH, example("params.toml"), "-o", dir / "curve.csv", "--plot",
                                     dir / "curve.png"}, "", {0});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(is_png(dir / "curve.png"));
}

// Each point is settled over 40 time constants; with a lag this long the
// time passes the 32-bit float range and the library got infinite times,
// which once gave a flat curve and status 0.
TEST(Curve, LagTooLongForTheFloatTimeChannelIsRefusedByFileLineAndField)
{
    ScratchDir dir;
    std::string text = read_file(example("params.toml"));
    text.replace(text.find("torque_lag_s = 0.05"), 19, "torque_lag_s = 1e36");
    write_file(dir / "p.toml", text);
    const RunResult r = run_genhost({"curve", GENERATOR_PATH, dir / "p.toml", "-o", dir / "curve.csv"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("p.toml:8: generator.torque_lag_s: too long"), std::string::npos) << r.err;
}

} // namespace
