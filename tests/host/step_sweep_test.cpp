// check and simulate agree: whatever simulate refuses for the step or the
// parameters, check reports as an error first, and a step check accepts is
// one whose run closes its energy balance; on every shipped example, with
// either integrator, from 1 ms to 50 ms. The balance tells the integrator's
// own error from a leak.
#include "genhost_runner.h"
#include "run_figures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <regex>

namespace {

using nlohmann::json;

struct Verdicts {
    int check, simulate;
    json summary;  // null when simulate wrote none
};

Verdicts judge_both(const ScratchDir &dir, const std::string &scenario_text)
{
    write_file(dir / "s.toml", scenario_text);
    const RunResult check = run_genhost({"check", dir / "s.toml"});
    const RunResult run = run_genhost({"simulate", GENERATOR_PATH, dir / "s.toml", "--summary-json", dir / "s.json"});
    json summary;
    if (run.status != 2) {
        summary = json::parse(read_file(dir / "s.json"));
    }
    return {check.status, run.status, summary};
}

std::string with_time(std::string text, const std::string &step, const std::string &method)
{
    text = std::regex_replace(text, std::regex("\nstep_s = [^\n]*"), "\nstep_s = " + step + "\nmethod = \"" + method + "\"");
    return std::regex_replace(text, std::regex("\nmethod = \"rk4\"\n"), "\n", std::regex_constants::format_first_only);
}

class StepSweep : public testing::TestWithParam<const char *> {};

TEST_P(StepSweep, CheckAndSimulateGiveTheSameVerdict)
{
    const std::string text = read_file(example(GetParam()));
    for (const char *method : {"rk4", "heun"}) {
        for (const char *step : {"0.001", "0.002", "0.005", "0.01", "0.02", "0.03", "0.04", "0.05"}) {
            SCOPED_TRACE(std::string(method) + " at " + step + " s");
            ScratchDir dir;
            const Verdicts v = judge_both(dir, with_time(text, step, method));
            EXPECT_EQ(v.check == 0, v.simulate == 0) << "check " << v.check << ", simulate " << v.simulate;
            ASSERT_FALSE(v.summary.is_null());
            EXPECT_EQ(v.summary["time"]["method"], method);
            const json &b = v.summary["energy_residual"];
            EXPECT_EQ(b["closed"], true) << b.dump();
            EXPECT_LE(std::fabs(b["residual_j"].get<double>()), b["tolerance_j"].get<double>());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, StepSweep,
                         testing::Values("startup.toml", "reconnect.toml", "emergency_stop.toml", "openfast_5mw.toml"),
                         [](const auto &info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// A 50 Hz step, common in the field, is usable for the start-up.
TEST(StepSweepEdges, A20msStepOnTheStartUpRunsAndWhatSimulateRefusesCheckCallsAnError)
{
    ScratchDir dir;
    const Verdicts fifty_hz = judge_both(dir, startup_with("step_s = 0.001", "step_s = 0.02"));
    EXPECT_EQ(fifty_hz.check, 0);
    EXPECT_EQ(fifty_hz.simulate, 0);

    struct Case {
        const char *name;
        std::string scenario;
    } const refused[] = {
        {"a step too short for the float time channel", startup_with("step_s = 0.001", "step_s = 1e-7")},
        {"a step of zero", startup_with("step_s = 0.001", "step_s = 0.0")},
        {"a loss curve that falls", startup_with("loss_3_pu = 0.03", "loss_3_pu = -0.03")},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        const Verdicts v = judge_both(dir, c.scenario);
        EXPECT_NE(v.check, 0);
        EXPECT_NE(v.simulate, 0);
    }
}

// The residual of a sound run is the integrator's own error; a residual
// beyond it is energy the balance's terms lost or made: a leak.
TEST(EnergyBalance, ToleratesTheIntegratorsOwnErrorAndNoMore)
{
    struct Case {
        const char *name;
        EnergyTerms terms;
        double integration_error_j;
        bool closed;
    } const cases[] = {
        {"the residual is the integrator's error", {2.0e7, -1.6e7, 300.0, 4.0e6 - 300.0 + 9.0}, 9.0, true},
        {"within the margin", {2.0e7, -1.6e7, 0.0, 4.0e6 + 17.0}, 9.0, true},
        {"beyond it: a leak", {2.0e7, -1.6e7, 0.0, 4.0e6 + 19.0}, 9.0, false},
        {"a leak the old fixed tolerance would have passed", {2.0e7, -1.6e7, 0.0, 4.0e6 + 10.0}, 1e-3, false},
        {"rounding only", {2.0e7, -1.6e7, 0.0, 4.0e6 + 1e-6}, 0.0, true},
        {"nothing moved", {0.0, 0.0, 0.0, 0.0}, 0.0, true},
        {"a term that is not a number", {NAN, -1.6e7, 0.0, 4.0e6}, 0.0, false},
        {"an error that is not a number", {2.0e7, -1.6e7, 0.0, 4.0e6}, NAN, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const EnergyBalance b = energy_balance(c.terms, c.integration_error_j, 30000);
        EXPECT_EQ(b.closed, c.closed) << "residual " << b.residual_j << " J, tolerance " << b.tolerance_j << " J";
    }
}

} // namespace
