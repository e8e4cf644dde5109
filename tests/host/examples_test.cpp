// The examples run end to end, and their summaries hold facts a physicist
// can check against the drivetrain's own numbers.
#include "genhost_runner.h"
#include "scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

struct ExampleRun {
    Scenario scenario;
    RunResult result;
    std::string csv, png, log;
};

ExampleRun run_example(const ScratchDir &dir, const std::string &name)
{
    ExampleRun run{load_scenario(example(name + ".toml")), {}, dir / (name + ".csv"), dir / (name + ".png"),
                   dir / (name + ".softstart.log")};
    run.result = run_genhost({"simulate", GENERATOR_PATH, example(name + ".toml"), "-o", run.csv, "--plot", run.png});
    return run;
}

// The torque table read as straight lines between its points.
double table_torque(const Points &table, double t)
{
    if (t <= table.front().first) return table.front().second;
    for (std::size_t i = 1; i < table.size(); ++i)
        if (t <= table[i].first)
            return table[i - 1].second + (t - table[i - 1].first) / (table[i].first - table[i - 1].first) *
                                             (table[i].second - table[i - 1].second);
    return table.back().second;
}

double param(const Scenario &s, int channel) { return s.generator.at(channel); }

Rating rating_of_scenario(const Scenario &s)
{
    return rating_of(param(s, GENERATOR_IN_RATED_POWER), param(s, GENERATOR_IN_SYNC_SPEED), param(s, GENERATOR_IN_RATED_SPEED));
}

// Steady state: the aerodynamic torque is carried by the slip line alone,
// torque = ratio * M_N / s_N * slip on the low-speed shaft.
void expect_slip_settled_on_slip_line(const ExampleRun &run)
{
    const Rating r = rating_of_scenario(run.scenario);
    const double ratio = param(run.scenario, GENERATOR_IN_GEARBOX_RATIO);
    const double aero = summary_number(run.result.out, "final torques:");
    const double expected_slip = aero / (ratio * r.rated_torque_nm / r.rated_slip);
    EXPECT_NEAR(summary_number(run.result.out, "final slip:"), expected_slip, 1e-4 * std::fabs(expected_slip));
    EXPECT_NEAR(summary_number(run.result.out, "final torques:", 1), -aero, 1e-4 * std::fabs(aero));
}

std::vector<std::pair<double, long>> cut_ins_with_window_calls(const std::string &summary)
{
    std::vector<std::pair<double, long>> found;
    std::istringstream lines(summary);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("cut-in:", 0) == 0) found.emplace_back(summary_number(line, "cut-in:"), 0);
        if (line.rfind("soft-start window:", 0) == 0 && !found.empty())
            found.back().second = static_cast<long>(summary_number(line, "soft-start window:", 2));
    }
    return found;
}

// RK4 calls the library four times per step; the window is open for the
// soft-start time after each cut-in.
void expect_window_of_softstart_length(const ExampleRun &run, long calls)
{
    const double expected = 4.0 * param(run.scenario, GENERATOR_IN_T_SOFTSTART) / run.scenario.time.step_s;
    EXPECT_NEAR(static_cast<double>(calls), expected, 4.0);
}

class EveryExample : public ::testing::TestWithParam<const char *> {};

TEST_P(EveryExample, RunsWritesPictureAndCsvAndClosesTheEnergyBalance)
{
    ScratchDir dir;
    const ExampleRun run = run_example(dir, GetParam());
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_TRUE(is_png(run.png));
    // aerodynamic + generator and brake - damping - stored, over the largest term
    EXPECT_LT(std::fabs(summary_number(run.result.out, "energy balance:", 5)), 1e-6) << run.result.out;

    // The library's lines went to the side file, one per call inside a window.
    const std::string csv = read_file(run.csv), log = read_file(run.log);
    EXPECT_EQ(csv.find("softstarter"), std::string::npos);
    EXPECT_EQ(run.result.out.find("softstarter"), std::string::npos);
    const double lines = summary_number(run.result.out, "soft-start lines:");
    EXPECT_EQ(lines, summary_number(run.result.out, "soft-start lines:", 1));
    EXPECT_GT(lines, 0);
    EXPECT_EQ(log.size(), static_cast<std::size_t>(50 * lines));

    // Times are start + n * h as the float the library was given, and every
    // number reads back to the value written.
    const auto rows = csv_rows(csv);
    ASSERT_GT(rows.size(), 100u);
    const int time = column(rows[0], "time_s");
    const long long every = run.scenario.time.output_every;
    for (std::size_t i = 1; i < rows.size(); i += 97) {
        const double t = run.scenario.time.start_s + static_cast<double>((i - 1) * every) * run.scenario.time.step_s;
        EXPECT_EQ(std::stof(rows[i][time]), static_cast<float>(t)) << "row " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, EveryExample, ::testing::Values("startup", "emergency_stop", "reconnect"));

TEST(StartupExample, CutsInAtSynchronousSpeedWithItsSoftStartAndSettlesOnTheSlipLine)
{
    ScratchDir dir;
    const ExampleRun run = run_example(dir, "startup");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    expect_slip_settled_on_slip_line(run);

    const auto cut_ins = cut_ins_with_window_calls(run.result.out);
    ASSERT_EQ(cut_ins.size(), 1u) << run.result.out;
    expect_window_of_softstart_length(run, cut_ins[0].second);

    // Below synchronous speed nothing connects; the first connected step is at or above it.
    const auto rows = csv_rows(read_file(run.csv));
    const int connected = column(rows[0], "connected"), rpm = column(rows[0], "generator_speed_rpm");
    const int softstart = column(rows[0], "softstart_window"), torque = column(rows[0], "generator_brake_torque_nm");
    const double limit = param(run.scenario, GENERATOR_IN_M_SOFTSTART) * rating_of_scenario(run.scenario).rated_torque_nm *
                         param(run.scenario, GENERATOR_IN_GEARBOX_RATIO);
    bool seen = false;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i][connected] == "1" && !seen) {
            EXPECT_GE(std::stod(rows[i][rpm]), param(run.scenario, GENERATOR_IN_SYNC_SPEED) - 1e-3);
            seen = true;
        }
        if (rows[i][connected] == "0") {
            EXPECT_EQ(std::stod(rows[i][torque]), 0.0) << "row " << i;
        }
        // Inside the window the soft-start limit holds (the lag only softens it).
        if (rows[i][softstart] == "1") {
            EXPECT_LE(std::fabs(std::stod(rows[i][torque])), limit * (1 + 1e-6)) << "row " << i;
        }
    }
    EXPECT_TRUE(seen);
}

TEST(StartupExample, PredictorCorrectorSettlesWhereRungeKuttaDoes)
{
    ScratchDir dir;
    std::string text = read_file(example("startup.toml"));
    text.replace(text.find("method = \"rk4\""), 14, "method = \"heun\"");
    write_file(dir / "heun.toml", text);
    const RunResult heun = run_genhost({"simulate", GENERATOR_PATH, dir / "heun.toml"});
    const RunResult rk4 = run_genhost({"simulate", GENERATOR_PATH, example("startup.toml")});
    ASSERT_EQ(heun.status, 0) << heun.err;
    ASSERT_EQ(rk4.status, 0) << rk4.err;
    // Two calls per step instead of four, the same physics.
    EXPECT_NEAR(summary_number(heun.out, "soft-start lines:") * 2, summary_number(rk4.out, "soft-start lines:"), 4.0);
    EXPECT_NEAR(summary_number(heun.out, "final slip:"), summary_number(rk4.out, "final slip:"), 1e-6 * 0.0035);
    EXPECT_LT(std::fabs(summary_number(heun.out, "energy balance:", 5)), 1e-6);
}

TEST(EmergencyStopExample, ComesToRestWithinTheTimeBrakeTorqueAndInertiaImplyWithoutReversing)
{
    ScratchDir dir;
    const ExampleRun run = run_example(dir, "emergency_stop");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const Scenario &s = run.scenario;
    const double ratio = param(s, GENERATOR_IN_GEARBOX_RATIO);
    const double inertia = s.drivetrain.rotor_inertia_kgm2 + s.drivetrain.generator_inertia_kgm2 * ratio * ratio;
    const double brake = param(s, GENERATOR_IN_BRAKE_TORQUE) * rating_of_scenario(s).rated_torque_nm * ratio;  // low-speed side
    const double event = s.events.at(0).value;

    // Speed when the brake comes on, and the aerodynamic impulse still to come.
    const auto rows = csv_rows(read_file(run.csv));
    const int time = column(rows[0], "time_s"), speed = column(rows[0], "rotor_speed_rad_s");
    double speed_at_event = 0.0;
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (std::fabs(std::stod(rows[i][time]) - event) < 1e-6) speed_at_event = std::stod(rows[i][speed]);
    ASSERT_GT(speed_at_event, 1.0);
    double impulse = 0.0;
    for (double t = event; t < s.time.end_s; t += 1e-3)
        impulse += 1e-3 * 0.5 * (table_torque(s.aero.torque_table, t) + table_torque(s.aero.torque_table, t + 1e-3));

    // At full brake torque the stop takes (J w0 + impulse) / T_b. Below the
    // threshold the lagged linear brake is a damped second-order system; its
    // slow root sets the tail down to the rest speed.
    const double full_torque_time = (inertia * speed_at_event + impulse) / brake;
    const double tau = param(s, GENERATOR_IN_BRAKE_TAU), threshold = param(s, GENERATOR_IN_BRAKE_RPMLOW);
    const double k = brake / threshold;
    const double discriminant = 1.0 / (tau * tau) - 4.0 * k / (inertia * tau);
    ASSERT_GE(discriminant, 0.0) << "the example's brake should approach rest without overshoot";
    const double slow_root = (1.0 / tau - std::sqrt(discriminant)) / 2.0;
    const double tail = std::log(threshold / 1e-3) / slow_root;

    const double stop_time = summary_number(run.result.out, "at rest:", 2);
    EXPECT_GE(stop_time, full_torque_time);
    EXPECT_LE(stop_time, full_torque_time + tau + tail);
    EXPECT_GE(summary_number(run.result.out, "lowest rotor speed:"), 0.0) << "the shaft reversed";
    EXPECT_LT(std::fabs(summary_number(run.result.out, "final speed:")), 1e-3);
}

TEST(ReconnectExample, NewCutInOpensItsOwnSoftStartWindowAndSettlesAgain)
{
    ScratchDir dir;
    const ExampleRun run = run_example(dir, "reconnect");
    ASSERT_EQ(run.result.status, 0) << run.result.err;
    const auto cut_ins = cut_ins_with_window_calls(run.result.out);
    ASSERT_EQ(cut_ins.size(), 2u) << run.result.out;
    EXPECT_DOUBLE_EQ(cut_ins[1].first, run.scenario.events.at(2).value);  // switched on above synchronous speed: cut in at once
    for (const auto &[time, calls] : cut_ins) expect_window_of_softstart_length(run, calls);
    EXPECT_EQ(summary_number(run.result.out, "soft-start lines:"), static_cast<double>(cut_ins[0].second + cut_ins[1].second));
    expect_slip_settled_on_slip_line(run);
}

} // namespace
