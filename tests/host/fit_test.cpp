// `genhost fit`: the committed parameter files are what it makes of their
// machines' data; a circuit's fit agrees with the circuit worked out here
// independently (complex currents, not the Thevenin reduction genhost
// uses); data with no generating operating point are refused by name.
#include "genhost_runner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <regex>

#include <unistd.h>

namespace {

std::string machine(const std::string &name)
{
    return example("machines/" + name);
}

double value_of(const std::string &toml, const std::string &key)
{
    std::smatch m;
    EXPECT_TRUE(std::regex_search(toml, m, std::regex("\n" + key + " = ([^ \n]+)"))) << key;
    return m.empty() ? NAN : std::stod(m[1].str());
}

TEST(Fit, TheCommittedParameterFilesAreWhatFitMakesAndCheckPasses)
{
    for (const std::string name : {"awt27_sig", "awt27_thevenin"}) {
        const RunResult fitted = run_genhost({"fit", machine(name + ".machine.toml")});
        ASSERT_EQ(fitted.status, 0) << fitted.err;
        EXPECT_EQ(fitted.out, read_file(machine(name + ".toml"))) << name;
    }
    for (const std::string name : {"awt27_sig", "awt27_thevenin", "nrel5mw_fixed_speed"}) {
        const RunResult judged = run_genhost({"check", machine(name + ".toml")});
        EXPECT_EQ(judged.status, 0) << judged.out << judged.err;
        EXPECT_NE(judged.out.find(" 0 errors"), std::string::npos) << judged.out;
    }
}

// The AWT-27's circuit (per phase, star), as in its machine file.
struct Circuit {
    double phase_v = 480.0 / std::sqrt(3.0);
    double r1 = 0.0185, r2 = 0.017, x1 = 0.034, x2 = 0.005, xm = 0.775;
    double synchronous_rad_s = 2.0 * M_PI * 60.0 / 3.0;

    // Generating torque (positive) and copper losses at a generating slip
    // (speed above synchronous: slip > 0 here, the motor's slip is -slip).
    std::pair<double, double> at(double slip) const
    {
        using C = std::complex<double>;
        const C z1(r1, x1), zm(0.0, xm);
        const C i1 = phase_v / (z1 + (slip == 0.0 ? zm : zm * C(-r2 / slip, x2) / (zm + C(-r2 / slip, x2))));
        const C i2 = slip == 0.0 ? C(0.0) : i1 * zm / (zm + C(-r2 / slip, x2));
        const double torque = slip == 0.0 ? 0.0 : 3.0 * std::norm(i2) * r2 / slip / synchronous_rad_s;
        return {torque, 3.0 * (std::norm(i1) * r1 + std::norm(i2) * r2)};
    }
};

// The file holds each value to the 32-bit float the library will take
// (eight significant digits or fewer).
constexpr double written = 1e-7;

TEST(Fit, TheCircuitFitIsTheCircuitsTangentPeakAndCopperLosses)
{
    const RunResult fitted = run_genhost({"fit", machine("awt27_thevenin.machine.toml")});
    ASSERT_EQ(fitted.status, 0) << fitted.err;
    const Circuit circuit;
    const double rated_torque = 1367.9;
    const double slope = circuit.at(1e-7).first / 1e-7;
    const double rated_slip = rated_torque / slope;
    const double sync_rpm = value_of(fitted.out, "synchronous_speed_rpm");
    EXPECT_EQ(sync_rpm, 1200.0);
    EXPECT_NEAR(value_of(fitted.out, "rated_speed_rpm"), 1200.0 * (1.0 + rated_slip), written * 1200.0);
    const double rated_power_w = rated_torque * 1200.0 * (1.0 + rated_slip) * M_PI / 30.0;
    EXPECT_NEAR(value_of(fitted.out, "rated_power_kw") * 1000.0, rated_power_w, written * rated_power_w);

    double peak = 0.0;
    for (double slip = 1e-4; slip < 0.9; slip += 1e-5) {
        peak = std::max(peak, circuit.at(slip).first);
    }
    EXPECT_NEAR(value_of(fitted.out, "pullout_torque_pu") * rated_torque, peak, 1e-4 * peak);

    // The loss curve's three points: loss_1 at zero slip, loss_2 + loss_1 / 2
    // at half rated slip, loss_3 at rated slip, in rated power.
    const double loss_1 = value_of(fitted.out, "loss_1_pu"), loss_2 = value_of(fitted.out, "loss_2_pu"),
                 loss_3 = value_of(fitted.out, "loss_3_pu");
    for (const auto &[fitted_w, circuit_w] : {std::pair{loss_1 * rated_power_w, circuit.at(0.0).second},
                                              std::pair{(loss_2 + loss_1 / 2.0) * rated_power_w, circuit.at(rated_slip / 2.0).second},
                                              std::pair{loss_3 * rated_power_w, circuit.at(rated_slip).second}}) {
        EXPECT_NEAR(fitted_w, circuit_w, 2.0 * written * circuit_w);
    }
}

struct Refusal {
    const char *name;
    const char *file;
    std::string from, to;
    std::string message;  // regular expression over the message
};

void PrintTo(const Refusal &c, std::ostream *os)
{
    *os << c.name;
}

class FitRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(FitRefusal, NamesTheDatumAndWritesNothing)
{
    const Refusal &c = GetParam();
    ScratchDir dir;
    std::string text = read_file(machine(c.file));
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    write_file(dir / "m.toml", text.replace(at, c.from.size(), c.to));
    const RunResult r = run_genhost({"fit", dir / "m.toml", "-o", dir / "out.toml"});
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex(c.message))) << r.err;
    EXPECT_NE(::access((dir / "out.toml").c_str(), F_OK), 0) << "a refused fit left an output";
}

INSTANTIATE_TEST_SUITE_P(
    Data, FitRefusal,
    ::testing::Values(
        Refusal{"MotorRating", "awt27_sig.machine.toml", "rated_speed_rpm = 1218.15", "rated_speed_rpm = 1181.85",
                "nameplate.rated_speed_rpm: no generating operating point"},
        Refusal{"PulloutAtRated", "awt27_sig.machine.toml", "pullout_ratio = 2.0", "pullout_ratio = 1.0",
                "nameplate.pullout_ratio: no generating operating point"},
        Refusal{"DutyAboveThePeak", "awt27_thevenin.machine.toml", "rated_torque_nm = 1367.9", "rated_torque_nm = 40000",
                "circuit.rated_torque_nm: no generating operating point.*peaks at 34166.6 N m"},
        Refusal{"NoRotorResistance", "awt27_thevenin.machine.toml", "r2_ohm = 0.017", "r2_ohm = 0", "circuit.r2_ohm: "},
        Refusal{"NoMagnetisingReactance", "awt27_thevenin.machine.toml", "xm_ohm = 0.775", "xm_ohm = 0", "circuit.xm_ohm: "}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

} // namespace
