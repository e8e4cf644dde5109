// The steady-state curve: zero torque at synchronous speed, rated torque at
// rated speed, the pull-out limit beyond it, power = speed x torque - losses.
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
