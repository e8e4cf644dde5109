// What the pictures show: the rotor's speed on an axis that is the
// generator's divided by the gearbox ratio, so the two curves lie on each
// other at steady state; the curve's marks labelled above the plot area,
// clear of the curves; and the curve's CSV in short numbers.
#include "curve_plot.h"
#include "genhost_runner.h"
#include "plot.h"
#include "scenario.h"
#include "simulation_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

namespace {

TEST(SimulationPlot, RotorAxisIsTheGeneratorAxisOverTheGearboxRatio)
{
    ScratchDir dir;
    for (const char *ratio : {"90.0", "47.5"}) {
        std::string text = read_file(example("startup.toml"));
        text.replace(text.find("gearbox_ratio = 90.0"), 20, std::string("gearbox_ratio = ") + ratio);
        write_file(dir / "s.toml", text);
        const Scenario s = load_scenario(dir / "s.toml");
        const double r = s.generator.at(GENERATOR_IN_GEARBOX_RATIO);
        PlotFile file({dir / "x.png", "the plot"});
        const PlotSamples samples(10, s.generator, 1.2);
        const std::string script = simulation_plot_script(file, "t", samples, RunSummary(0.001, 10, r), 1500.0, r);
        const std::smatch found = [&script] {
            std::smatch m;
            std::regex_search(script, m, std::regex(R"(set link y2 via y/([0-9.e+]+) inverse y\*([0-9.e+]+))"));
            return m;
        }();
        ASSERT_EQ(found.size(), 3u) << script;
        EXPECT_DOUBLE_EQ(std::stod(found[1]), r);
        EXPECT_DOUBLE_EQ(std::stod(found[2]), r);
        EXPECT_NE(script.find("$run using 1:3 axes x1y2"), std::string::npos) << "the rotor's rpm on the linked axis";
    }
}

// The legend names only what the run did, and the rotor's axis has its own
// round ticks rather than the generator's divided by the ratio (16.6667).
TEST(SimulationPlot, LegendOnlyForWhatHappenedAndRoundRotorTicks)
{
    ScratchDir dir;
    const Scenario s = load_scenario(example("startup.toml"));
    PlotFile file({dir / "x.png", "the plot"});
    struct Case {
        const char *name;
        Intervals brake, outside;
    } const cases[] = {
        {"no brake, in range", {}, {}},
        {"braked", {{20.0, 30.0}}, {}},
        {"outside the range", {}, {{6.9, 7.1}, {7.3, 8.0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlotSamples samples(10, s.generator, 1.2);
        samples.lowest_generator_rpm = 900.0;
        samples.highest_generator_rpm = 1560.0;
        samples.outside_range = c.outside;
        RunSummary summary(0.001, 10, 90.0);
        summary.brake_on = c.brake;
        const std::string script = simulation_plot_script(file, "t", samples, summary, 1500.0, 90.0);
        EXPECT_EQ(script.find("title 'brake on'") != std::string::npos, !c.brake.empty()) << script;
        EXPECT_EQ(script.find("title 'outside the operating range'") != std::string::npos, !c.outside.empty()) << script;
        EXPECT_EQ(script.find("title 'generator on'"), std::string::npos) << "the generator never came on";
        EXPECT_NE(script.find("set y2tics 2\n"), std::string::npos) << "(1560 - 900) / 90 = 7.3 rpm in about 6 steps of 2";
        EXPECT_NE(script.find("set key outside top"), std::string::npos) << "the legend stays off the data";
        EXPECT_LT(script.find("using 1:3 axes x1y2 with lines lw 8"), script.find("using 1:2 with lines lw 1.5"))
            << "the rotor, a wide band, drawn under the generator's thin line";
    }
}

TEST(Plot, RoundTickSteps)
{
    const struct {
        double span;
        int ticks;
        double step;
    } cases[] = {{7.33, 6, 2.0}, {0.7, 6, 0.2}, {100.0, 4, 25.0}, {1.0, 10, 0.1}, {0.0, 6, 1.0}, {NAN, 6, 1.0}, {-3.0, 6, 1.0}};
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(round_tick_step(c.span, c.ticks), c.step) << c.span << " in " << c.ticks;
    }
}

TEST(CurvePlot, MarkLabelsStandAboveThePlotArea)
{
    ScratchDir dir;
    PlotFile file({dir / "c.png", "the plot"});
    const GeneratorRatings ratings{157.08, 158.65, 0.01, 12600.0, 90.0, 2.5, 0.25, 2.0, 0.05};
    const std::string script = curve_plot_script(file, "p", {{1500.0, 0.0, {0.0F, 0.0F}, true}}, ratings, std::nullopt);
    const std::regex label(R"(set label '[^']*' at [-0-9.e+]+, graph ([-0-9.e+]+))");
    int labels = 0;
    for (auto it = std::sregex_iterator(script.begin(), script.end(), label); it != std::sregex_iterator(); ++it, ++labels) {
        EXPECT_GE(std::stod((*it)[1]), 1.0) << it->str();
    }
    EXPECT_EQ(labels, 4) << script;
    EXPECT_NE(script.find("set key outside"), std::string::npos) << "the legend too stays off the curves";
}

// 1443.75 rpm, not 1443.749871124393: the speeds are on a grid in rpm.
TEST(Curve, SpeedsAndSlipsAreShortNumbers)
{
    ScratchDir dir;
    const RunResult r = run_genhost({"curve", GENERATOR_PATH, example("params.toml"), "-o", dir / "c.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto rows = csv_rows(read_file(dir / "c.csv"));
    ASSERT_EQ(rows.size(), 242u);
    EXPECT_EQ(rows[1][0], "1443.75");
    EXPECT_EQ(rows[1][1], "-0.0375");
    EXPECT_EQ(rows[121][0], "1500");
    EXPECT_EQ(rows[121][1], "0");
    for (std::size_t i = 1; i < rows.size(); ++i) {
        for (const std::string &field : rows[i]) {
            const std::string digits = std::regex_replace(field, std::regex(R"(^-?0\.0*|[-.]|e.*$|^0+)"), "");
            EXPECT_LE(digits.size(), 9u) << "row " << i << ": " << field;
        }
    }
}

} // namespace
