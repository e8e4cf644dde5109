// A run that has gone wrong says so: a step too coarse for what it simulates
// is warned about before the run, a state that turns non-finite or an energy
// balance that does not close fails it, a run shorter than one step is
// refused; and event checks fire what they must, in file order.
#include "event_firing.h"
#include "event_schedule.h"
#include "genhost_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// A coarse step is warned about; its larger residual is the integrator's
// own error, which the run measures, and it does not fail the run.
TEST(HonestRun, AStepTooCoarseIsWarnedAboutAndItsResidualIsTheIntegratorsOwnError)
{
    const RunResult r = run_genhost({"simulate", GENERATOR_PATH, example("startup.toml"), "--step", "0.05"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("warning: the step 0.05 s is too coarse for the generator torque lag's time constant (0.05 s)"),
              std::string::npos) << r.err;
    EXPECT_NE(r.err.find("too coarse for the period of the shaft's torsional mode"), std::string::npos) << r.err;
    const double residual = summary_number(r.out, "energy residual:");
    const double error = summary_number(r.out, "energy residual:", 1);
    EXPECT_LT(residual, -1.0) << r.out << "\nthe scheme loses energy at this step";
    EXPECT_NEAR(-residual, error, 0.05 * error) << r.out;
    EXPECT_NE(r.out.find("of the largest; closed to "), std::string::npos) << r.out;
}

TEST(HonestRun, ASoundStepGivesNoWarning)
{
    const RunResult r = run_genhost({"simulate", GENERATOR_PATH, example("startup.toml")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("of the largest; closed to "), std::string::npos) << r.out;
}

TEST(HonestRun, ANonFiniteStateStopsTheRunAndItsRatiosReadNaN)
{
    ScratchDir dir;
    write_file(dir / "s.toml", startup_with_aero("[aero]\nmodel = \"constant\"\ntorque_nm = 1e300\n\n"));
    const RunResult r = run_genhost({"simulate", GENERATOR_PATH, dir / "s.toml"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("(NaN of the largest; NOT CLOSED"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("became non-finite (NaN or infinite) at 0.001000 s; the run stopped there"), std::string::npos) << r.err;
}

TEST(HonestRun, ARunShorterThanOneStepIsRefused)
{
    const RunResult option = run_genhost({"simulate", GENERATOR_PATH, example("startup.toml"), "--end", "0.0005"});
    EXPECT_EQ(option.status, 2);
    EXPECT_NE(option.err.find("shorter than one step"), std::string::npos) << option.err;

    ScratchDir dir;
    std::string text = read_file(example("startup.toml"));
    text.replace(text.find("end_s = 30.0"), 12, "end_s = 0.0009");
    write_file(dir / "s.toml", text);
    const RunResult file = run_genhost({"simulate", GENERATOR_PATH, dir / "s.toml"});
    EXPECT_EQ(file.status, 2);
    EXPECT_NE(file.err.find("time.step_s: the run from start to end is shorter than one step"), std::string::npos) << file.err;
}

// Each step's events, by checking every event on every step: the rule the
// schedule must give, at any cost.
std::vector<std::vector<std::size_t>> fired_by_brute_force(const std::vector<SwitchEvent> &events, double h,
                                                           const std::vector<double> &rpm)
{
    std::vector<bool> fired(events.size(), false);
    std::vector<std::vector<std::size_t>> steps;
    for (std::size_t n = 0; n < rpm.size(); ++n) {
        const double t = static_cast<double>(n) * h;
        std::vector<std::size_t> now;
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (!fired[i] && event_due(events[i], t, h, rpm[n], TimePrecision::Double)) {
                fired[i] = true;
                now.push_back(i);
            }
        }
        steps.push_back(now);
    }
    return steps;
}

TEST(EventSchedule, FiresWhatCheckingEveryEventOnEveryStepFiresInFileOrder)
{
    std::mt19937 random(20261222);
    std::uniform_real_distribution<double> time(-1.0, 12.0), speed(1300.0, 1700.0);
    for (int trial = 0; trial < 50; ++trial) {
        std::vector<SwitchEvent> events;
        for (int i = 0; i < 60; ++i) {
            SwitchEvent e{};
            const int kind = static_cast<int>(random() % 3);
            e.trigger = kind == 0 ? SwitchEvent::Trigger::AtTime
                                  : (kind == 1 ? SwitchEvent::Trigger::GeneratorSpeedAbove : SwitchEvent::Trigger::GeneratorSpeedBelow);
            e.value = kind == 0 ? std::round(time(random) * 100.0) / 100.0 : speed(random);  // ties between time events too
            e.armed_from_s = random() % 2 == 0 ? -INFINITY : time(random);
            e.generator_on = true;
            e.line = i;
            events.push_back(e);
        }
        std::vector<double> rpm;
        double n = 1500.0;
        for (int k = 0; k < 1000; ++k) {
            n += speed(random) / 20.0 - 75.0;
            rpm.push_back(k % 97 == 0 ? NAN : n);  // a NaN speed fires no speed trigger
        }
        const double h = 0.01;
        const auto expected = fired_by_brute_force(events, h, rpm);
        EventSchedule schedule(events, h);
        for (std::size_t k = 0; k < rpm.size(); ++k) {
            ASSERT_EQ(schedule.due(static_cast<double>(k) * h, rpm[k]), expected[k]) << "trial " << trial << ", step " << k;
        }
    }
}

} // namespace
