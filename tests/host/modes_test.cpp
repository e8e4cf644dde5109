// genhost modes: the linearized drivetrain against the time domain, against
// the two-mass closed form, the generator's small-signal model measured on
// the library against its ratings, and the cases with no mode or no point.
#include "generator_parameter_file.h"
#include "generator_probe.h"
#include "genhost_runner.h"
#include "library_loader.h"
#include "linear_drivetrain.h"
#include "ratings.h"
#include "stdout_capture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <complex>

namespace {

using nlohmann::json;

json modes_json(const std::vector<std::string> &args)
{
    ScratchDir dir;
    std::vector<std::string> all = {"modes", GENERATOR_PATH};
    all.insert(all.end(), args.begin(), args.end());
    all.insert(all.end(), {"--summary-json", dir / "modes.json"});
    const RunResult r = run_genhost(all);
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.err;
    return json::parse(read_file(dir / "modes.json"));
}

// ---- against the time domain -------------------------------------------

struct Decay {
    double frequency_hz;
    double damping_ratio;
};

// Free decay of a signal about its final value: the frequency from the times
// of its maxima, the damping ratio from the logarithmic decrement of their
// heights over `cycles` periods. Each maximum is refined by the parabola
// through its three samples.
Decay fit_decay(const std::vector<double> &t, const std::vector<double> &y, int cycles)
{
    const double final_value = y.back();
    std::vector<double> times, heights;
    for (std::size_t k = 1; k + 1 < y.size(); ++k) {
        if (y[k] > y[k - 1] && y[k] >= y[k + 1]) {
            const double a = y[k - 1] - final_value, b = y[k] - final_value, c = y[k + 1] - final_value;
            const double offset = 0.5 * (a - c) / (a - 2 * b + c);
            times.push_back(t[k] + offset * (t[k + 1] - t[k]));
            heights.push_back(b - 0.25 * (a - c) * offset);
        }
    }
    EXPECT_GT(static_cast<int>(times.size()), cycles) << "too few maxima to fit";
    if (static_cast<int>(times.size()) <= cycles) {
        return {NAN, NAN};
    }
    const double period = (times[cycles] - times[0]) / cycles;
    const double decrement = std::log(heights[0] / heights[cycles]) / cycles;
    return {1.0 / period, decrement / std::sqrt(4 * M_PI * M_PI + decrement * decrement)};
}

// A scenario's drivetrain started at its operating point with no soft start,
// then a small step in wind: the shaft torque's ringing after it. The
// start-up example's mode is lightly damped and is fitted over three
// periods; the 5 MW deck's generator damps its mode to a tenth per period, so
// two periods keep the last peak well above the torque's float resolution.
struct TimeDomainCase {
    const char *scenario;
    double rotor_rpm_in_file;  // its [initial] speed, replaced
    double wind_in_file;       // its steady wind, replaced
    double step;               // the wind's relative step
    int cycles;
};

TEST(Modes, AgreeWithTheTimeDomainAfterASmallWindStep)
{
    const TimeDomainCase cases[] = {
        {"startup.toml", 10.0, 8.0, 0.01, 3},
        {"openfast_5mw.toml", 11.5, 8.0, 0.03, 2},
    };
    for (const TimeDomainCase &c : cases) {
        for (const double wind : {6.0, 9.0, 12.0}) {
            SCOPED_TRACE(std::string(c.scenario) + ", wind " + std::to_string(wind) + " m/s");
            ScratchDir dir;
            const double stepped = (1.0 + c.step) * wind;
            const json point = modes_json({example(c.scenario), "--wind", std::to_string(stepped)})["points"][0];
            ASSERT_EQ(point["status"], "ok");
            const json mode = point["torsional_mode"];
            const double rotor_rpm = point["operating_point"]["rotor_speed_rpm"];

            std::string scenario = read_file(example(c.scenario));
            const auto number = [](double x) {
                std::string text = std::to_string(x);
                text.erase(text.find_last_not_of('0') + 1);
                return text.back() == '.' ? text + "0" : text;
            };
            for (const auto &[from, to] : std::vector<std::pair<std::string, std::string>>{
                     {"softstart_time_s = 2.0", "softstart_time_s = 0.0"},
                     {"rotor_speed_rpm = " + number(c.rotor_rpm_in_file), "rotor_speed_rpm = " + std::to_string(rotor_rpm)},
                     {"generator = \"off\"", "generator = \"on\""},
                     {"end_s = 30.0", "end_s = 18.0"},
                     {"output_every = 5", "output_every = 1"},
                     {"wind_m_s_by_time = [[0, " + number(c.wind_in_file) + "]]",
                      "wind_m_s_by_time = [[0, " + std::to_string(wind) + "], [10, " + std::to_string(stepped) + "]]"}}) {
                const auto at = scenario.find(from);
                ASSERT_NE(at, std::string::npos) << from;
                scenario.replace(at, from.size(), to);
            }
            scenario = scenario.substr(0, scenario.find("[[event]]"));
            write_file(dir / "step.toml", scenario);
            const RunResult r = run_genhost({"simulate", GENERATOR_PATH, dir / "step.toml", "-o", dir / "step.csv"});
            ASSERT_EQ(r.status, 0) << r.err;

            const auto rows = csv_rows(read_file(dir / "step.csv"));
            const int time = column(rows[0], "time_s"), torque = column(rows[0], "shaft_torque_nm");
            std::vector<double> t, y;
            for (std::size_t i = 1; i < rows.size(); ++i) {
                // Past the first few tenths of a second the generator side's
                // own fast mode has died away; the shaft's mode rings on.
                if (std::stod(rows[i][time]) >= 10.5) {
                    t.push_back(std::stod(rows[i][time]));
                    y.push_back(std::stod(rows[i][torque]));
                }
            }
            const Decay decay = fit_decay(t, y, c.cycles);
            const double frequency = mode["frequency_hz"], damping = mode["damping_ratio"];
            EXPECT_NEAR(decay.frequency_hz, frequency, 0.01 * frequency);
            EXPECT_NEAR(decay.damping_ratio, damping, 0.05 * damping);
        }
    }
}

// ---- against the closed form -------------------------------------------

// Roots of a s^3 + b s^2 + c s + d (Cardano).
std::vector<std::complex<double>> cubic_roots(double a, double b, double c, double d)
{
    using C = std::complex<double>;
    const C d0 = b * b - 3 * a * c;
    const C d1 = 2 * b * b * b - 9 * a * b * c + 27 * a * a * d;
    C root = std::sqrt(d1 * d1 - 4.0 * d0 * d0 * d0);
    C big = std::pow((d1 + root) / 2.0, 1.0 / 3.0);
    if (std::abs(big) < 1e-12 * std::abs(d1)) {
        big = std::pow((d1 - root) / 2.0, 1.0 / 3.0);
    }
    const C xi(-0.5, std::sqrt(3.0) / 2);
    std::vector<C> roots;
    C turn = 1.0;
    for (int k = 0; k < 3; ++k) {
        const C ck = turn * big;
        roots.push_back(-(b + ck + d0 / ck) / (3 * a));
        turn *= xi;
    }
    return roots;
}

// With no aerodynamic slope and no lag the two masses and the slip line's
// slope K give (J_r J_g) s^3 + (J_r K + c (J_r + J_g)) s^2 + (k (J_r + J_g) + c K) s + k K;
// with K = 0 the textbook two-mass mode.
TEST(Modes, TwoMassModeFollowsTheClosedFormWithoutAeroSlopeOrLag)
{
    const struct {
        double rotor, generator, stiffness, damping, slope;
    } cases[] = {
        {3.5e6, 4.86e5, 8.0e7, 2.0e5, 0.0},     // the start-up example, torque held
        {3.5e6, 4.86e5, 8.0e7, 0.0, 0.0},       // undamped
        {3.5e6, 4.86e5, 8.0e7, 2.0e5, 6.5e6},   // a soft slip line
        {3.5e6, 4.86e5, 8.0e7, 2.0e5, 6.5e7},   // the example's slip line
        {3.8e7, 5.03e6, 8.68e8, 6.2e6, 2.9e8},  // a 5 MW drivetrain
        {1.0e3, 1.0e3, 1.0e6, 1.0e3, 1.0e3},    // two equal small masses
    };
    for (const auto &k : cases) {
        SCOPED_TRACE("J_r " + std::to_string(k.rotor) + ", K " + std::to_string(k.slope));
        SmallSignalDrivetrain m{k.rotor, k.generator, k.stiffness, k.damping, 0.0, 0.0, -k.slope, 0.0};
        const TorsionalMode t = torsional_mode(m);
        ASSERT_TRUE(t.with_generator.has_value()) << t.why_none;
        const double jr = k.rotor, jg = k.generator;
        std::complex<double> expected;
        for (const auto &r : cubic_roots(jr * jg, jr * k.slope + k.damping * (jr + jg),
                                         k.stiffness * (jr + jg) + k.damping * k.slope, k.stiffness * k.slope)) {
            if (r.imag() > std::fabs(expected.imag())) {
                expected = r;
            }
        }
        const std::complex<double> found = t.with_generator->eigenvalue;
        EXPECT_NEAR(found.real(), expected.real(), 1e-9 * std::abs(expected));
        EXPECT_NEAR(found.imag(), expected.imag(), 1e-9 * std::abs(expected));
        if (k.slope == 0.0) {
            const double omega = std::sqrt(k.stiffness * (1 / jr + 1 / jg));
            EXPECT_NEAR(t.with_generator->natural_frequency_hz, omega / (2 * M_PI), 1e-9 * omega);
            EXPECT_NEAR(t.with_generator->damping_ratio, k.damping * (1 / jr + 1 / jg) / (2 * omega), 1e-9);
            EXPECT_NEAR(t.torque_held->damping_ratio, t.with_generator->damping_ratio, 1e-12);
        }
    }
}

// ---- the generator's small-signal model, measured on the library ---------

GeneratorParameters parameters_with(const ScratchDir &dir, const std::string &from, const std::string &to)
{
    std::string text = read_file(example("params.toml"));
    text.replace(text.find(from), from.size(), to);
    write_file(dir / "params.toml", text);
    return load_parameter_file(dir / "params.toml");
}

TEST(Modes, GeneratorSlopeIsTheRatingsSlopeWhereNoLimitActsAndZeroWhereOneClips)
{
    ScratchDir dir;
    const struct {
        const char *what;
        bool inside_window;
        double slip_in_rated_slips;
        bool clipped;
    } cases[] = {
        {"on the slip line", false, 1.0, false},
        {"on the slip line, motoring", false, -1.0, false},
        {"beyond pull-out (2.5 rated)", false, 3.0, true},
        {"beyond pull-out, motoring", false, -3.0, true},
        {"in the soft-start window, below its limit (0.25 rated)", true, 0.1, false},
        {"in the soft-start window, clipped at its limit", true, 1.0, true},
    };
    // A soft-start window long enough for the whole probe to stay inside it.
    const GeneratorParameters p = parameters_with(dir, "softstart_time_s = 2.0", "softstart_time_s = 5000.0");
    const GeneratorRatings r = derive_ratings(p);
    // Torque on the low-speed shaft per rad/s of it, from the ratings.
    const double slope = -r.low_speed_torque_per_slip() * r.gearbox_ratio / r.synchronous_speed_rad_s;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        GeneratorLibrary library(GENERATOR_PATH);
        StdoutCapture capture({"", "the soft-start log"});
        GeneratorProbe probe(library.entry(), p, c.inside_window);
        const double speed = r.synchronous_speed_rad_s * (1 + c.slip_in_rated_slips * r.rated_slip) / r.gearbox_ratio;
        const GeneratorSmallSignal s = probe.small_signal(speed);
        capture.finish();
        if (c.clipped) {
            EXPECT_EQ(s.slope_nms_per_rad, 0.0);
            EXPECT_TRUE(std::isnan(s.lag_s));
        } else {
            EXPECT_NEAR(s.slope_nms_per_rad, slope, 1e-4 * std::fabs(slope));
            EXPECT_NEAR(s.lag_s, r.torque_lag_s, 1e-3 * r.torque_lag_s);
        }
    }
}

// ---- no mode, no point -------------------------------------------------

TEST(Modes, RigidShaftHasNoTorsionalModeAndSaysSo)
{
    ScratchDir dir;
    std::string rigid = startup_with("shaft_stiffness_nm_per_rad = 8.0e7\nshaft_damping_nms_per_rad = 2.0e5\n", "");
    write_file(dir / "rigid.toml", rigid);
    const RunResult r = run_genhost({"modes", GENERATOR_PATH, dir / "rigid.toml", "--wind", "8", "--summary-json",
                                     dir / "modes.json", "-o", dir / "modes.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("no torsional mode: the drivetrain has no torsional shaft (one mass)"), std::string::npos) << r.out;
    const json point = json::parse(read_file(dir / "modes.json"))["points"][0];
    EXPECT_EQ(point["status"], "ok");
    EXPECT_TRUE(point["torsional_mode"].is_null());
    EXPECT_EQ(point["state_space"]["states"], json::array({"rotor_speed_rad_s", "generator_torque_nm"}));
    const auto rows = csv_rows(read_file(dir / "modes.csv"));
    EXPECT_EQ(rows[1][column(rows[0], "torsional_frequency_hz")], "nan");
}

TEST(Modes, WindWithoutAnOperatingPointIsReportedAndTheOthersStillRun)
{
    ScratchDir dir;
    const RunResult r = run_genhost({"modes", GENERATOR_PATH, example("startup.toml"), "--wind", "10:30:10",
                                     "--summary-json", dir / "modes.json", "-o", dir / "modes.csv"});
    EXPECT_EQ(r.status, 1) << "a wind without its point is no success";
    EXPECT_NE(r.err.find("wind 30 m/s: no operating point: the aerodynamic torque"), std::string::npos) << r.err;
    const json points = json::parse(read_file(dir / "modes.json"))["points"];
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0]["status"], "ok");
    EXPECT_EQ(points[1]["status"], "ok");
    EXPECT_EQ(points[2]["status"], "no_operating_point");
    EXPECT_TRUE(points[2]["operating_point"].is_null());
    const auto rows = csv_rows(read_file(dir / "modes.csv"));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3][column(rows[0], "operating_point")], "0");
    EXPECT_EQ(rows[2][column(rows[0], "in_range")], "1");
}

TEST(Modes, OperatingPointIsTheOneTheTimeDomainSettlesTo)
{
    // The start-up example settles at 1505.26449 rpm (docs/genhost.md).
    const json point = modes_json({example("startup.toml")})["points"][0];
    EXPECT_EQ(point["wind_m_s"], 8.0);
    EXPECT_NEAR(point["operating_point"]["generator_speed_rpm"].get<double>(), 1505.26449, 1e-4);
    // Balanced to the library's resolution: one float step of the speed
    // (1.2e-7 rad/s) moves its torque by some 8 N m on the slip line.
    EXPECT_NEAR(point["operating_point"]["aero_torque_nm"].get<double>(), -point["operating_point"]["generator_torque_nm"].get<double>(),
                16.0);
}

TEST(Modes, BadInputIsRefused)
{
    ScratchDir dir;
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{example("startup.toml"), "--wind", "5:15"}, "expected FROM:TO:STEP or one wind speed"},
        {{example("startup.toml"), "--wind", "15:5:1"}, "TO must not lie below FROM"},
        {{example("startup.toml"), "--wind", "0:5:1"}, "must be positive"},
        {{example("startup.toml"), "--wind", "1:1e6:0.001"}, "more than 10000"},
        {{example("emergency_stop.toml")}, "has no steady operating point"},
        {{example("startup.toml"), "-o", example("startup.toml")}, "is also the scenario"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"modes", GENERATOR_PATH};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = run_genhost(args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

} // namespace
