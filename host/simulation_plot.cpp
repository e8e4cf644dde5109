#include "simulation_plot.h"

#include "plot.h"
#include "range_judge.h"
#include "ratings.h"

#include <cmath>
#include <cstdio>

PlotSamples::PlotSamples(long long steps, const GeneratorParameters &parameters, double overspeed_factor)
    : stride_(steps / 20000 + 1), ratio_(parameters.at(GENERATOR_IN_GEARBOX_RATIO)),
      range_(operating_range(parameters, overspeed_factor))
{
}

void PlotSamples::take(const Sample &s)
{
    if (s.step % stride_ != 0) {
        return;
    }
    const double generator_rpm = generator_speed_rpm(s.state.shaft_speed_rad_s, ratio_);
    char line[256];  // six numbers always fit
    (void)std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g %.9g %.9g\n", s.time_s, generator_rpm,
                        s.state.rotor_speed_rad_s / RPM_TO_RAD_S, s.aero_torque_nm / 1000.0,
                        static_cast<double>(s.outputs.shaft_torque_nm) / 1000.0,
                        static_cast<double>(s.outputs.electrical_power_kw));
    rows += line;
    if (std::isfinite(generator_rpm)) {
        lowest_generator_rpm = any_ ? std::fmin(lowest_generator_rpm, generator_rpm) : generator_rpm;
        highest_generator_rpm = any_ ? std::fmax(highest_generator_rpm, generator_rpm) : generator_rpm;
        any_ = true;
    }
    const bool outside = broken_range_rules(range_, operating_sample(s, ratio_)) != 0;
    if (outside && !was_outside_) {
        outside_range.emplace_back(s.time_s, s.time_s);
    }
    if (outside || was_outside_) {
        outside_range.back().second = s.time_s;  // until the kept step that is back in range
    }
    was_outside_ = outside;
}

namespace {

struct Shading {
    const Intervals &intervals;
    const char *colour;
    const char *fill;  // gnuplot fill style, for the rectangles and the legend alike
    const char *title;
};

void shade(std::string &script, const Shading &shading)
{
    char line[320];  // the line always fits
    for (const auto &[from, to] : shading.intervals) {
        (void)std::snprintf(line, sizeof line,
                            "set object rect from %.9g, graph 0 to %.9g, graph 1 behind fc rgb '%s' fs %s noborder\n", from,
                            to, shading.colour, shading.fill);
        script += line;
    }
}

// Legend entries for the shadings that appear in the picture, and only those.
std::string shading_legend(const std::vector<Shading> &shadings)
{
    std::string legend;
    for (const Shading &s : shadings) {
        if (!s.intervals.empty()) {
            legend += std::string(", NaN with boxes fs ") + s.fill + " fc rgb '" + s.colour + "' title '" + s.title + "'";
        }
    }
    return legend;
}

} // namespace

std::string simulation_plot_script(const PlotFile &file, const std::string &title, const PlotSamples &samples,
                                   const RunSummary &summary, double synchronous_rpm, double gearbox_ratio)
{
    const std::vector<Shading> shadings = {
        {summary.generator_on, "#7fc97f", "transparent solid 0.25", "generator on"},
        {summary.softstart, "#fdae61", "transparent solid 0.45", "soft-start window"},
        {summary.brake_on, "#e7298a", "transparent solid 0.30", "brake on"},
        {samples.outside_range, "#404040", "transparent pattern 4", "outside the operating range"},
    };
    std::string script;
    script += gnuplot_output(file.format(), 1200, 1050, file.gnuplot_path());
    script += "$run << EOD\n" + samples.rows + "EOD\n";
    for (const Shading &s : shadings) {
        shade(script, s);
    }
    char sync_line[128];  // one number always fits
    (void)std::snprintf(sync_line, sizeof sync_line, "%.9g", synchronous_rpm);
    char rotor_axis[320];  // the lines with their numbers always fit
    // Round values on the rotor's axis: its own step, not the left axis's
    // ticks divided by the ratio.
    const double rotor_span = (samples.highest_generator_rpm - samples.lowest_generator_rpm) / gearbox_ratio;
    (void)std::snprintf(rotor_axis, sizeof rotor_axis, "set link y2 via y/%.17g inverse y*%.17g\nset y2tics %.9g\n",
                        gearbox_ratio, gearbox_ratio, round_tick_step(rotor_span, 6));
    // The title is the first panel's, so that gnuplot places it above that
    // panel's legend rather than on them.
    script += "set multiplot layout 3,1\nset title " + gnuplot_title(title) + "\n";
    // Legends above each panel, in rows: the data keep the whole width.
    script += "set grid\nset key outside top center horizontal maxrows 2 samplen 3 spacing 1.1\n"
              "set lmargin 12\nset rmargin 12\nset style fill solid\n";
    script += "set ylabel 'generator speed [rpm]'\nset y2label 'rotor speed [rpm]'\nset ytics nomirror\n";
    script += rotor_axis;
    // Room above and below the speeds: a generator held at synchronous speed
    // would otherwise run along the frame and hide the synchronous line.
    script += "set offsets 0, 0, graph 0.06, graph 0.03\n";
    script += "plot $run using 1:3 axes x1y2 with lines lw 8 lc rgb '#b2df8a' title 'rotor (right axis)', "
              "$run using 1:2 with lines lw 1.5 lc rgb '#1f78b4' title 'generator (left axis)', " +
              std::string(sync_line) + " with lines dt 2 lc rgb '#555555' title 'synchronous'" + shading_legend(shadings) +
              "\n";
    script += "unset link y2\nunset y2tics\nunset y2label\nset ytics mirror\nunset title\nset offsets 0, 0, 0, 0\n";
    script += "set ylabel 'torque on low-speed shaft [kN m]'\n";
    script += "plot $run using 1:4 with lines lw 2 lc rgb '#6a3d9a' title 'aerodynamic', "
              "$run using 1:5 with lines lw 2 lc rgb '#e31a1c' title 'generator and brake'\n";
    script += "set xlabel 'time [s]'\nset ylabel 'electrical power [kW]'\n";
    script += "plot $run using 1:6 with lines lw 2 lc rgb '#ff7f00' title 'electrical power'\n";
    script += "unset multiplot\n";
    return script;
}
