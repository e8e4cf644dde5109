#include "curve_plot.h"

#include "plot.h"
#include "run_summary.h"

#include <cmath>
#include <cstdio>

float generator_torque_nm(const CurvePoint &point, const GeneratorRatings &ratings)
{
    // + 0: a zero torque is 0, not -0.
    return static_cast<float>(-point.outputs.shaft_torque_nm / ratings.gearbox_ratio) + 0.0F;
}

namespace {

void mark(std::string &script, double rpm, const char *label)
{
    char line[256];  // the longest line, with the longest label, fits
    (void)std::snprintf(line, sizeof line,
                        "set arrow from %.9g, graph 0 to %.9g, graph 1 nohead dt 2 lc rgb '#555555'\n"
                        "set label '%s' at %.9g, graph 1 rotate by 90 left offset 0,0.5 tc rgb '#333333'\n",
                        rpm, rpm, label, rpm);
    script += line;
}

// Runs of consecutive points where the slip line and the classical curve
// differ by more than the tolerance, from the first such point to the last.
Intervals parted(const std::vector<CurvePoint> &curve, const GeneratorRatings &ratings, const ClassicalCurve &classical)
{
    Intervals runs;
    bool inside = false;
    for (const CurvePoint &p : curve) {
        const double difference = relative_difference(generator_torque_nm(p, ratings), classical_torque_nm(classical, p.slip));
        const bool apart = std::fabs(difference) > CLASSICAL_CURVE_TOLERANCE;
        if (apart && !inside) {
            runs.emplace_back(p.generator_rpm, p.generator_rpm);
        }
        if (apart) {
            runs.back().second = p.generator_rpm;
        }
        inside = apart;
    }
    return runs;
}

} // namespace

std::string curve_plot_script(const PlotFile &file, const std::string &title, const std::vector<CurvePoint> &curve,
                              const GeneratorRatings &r, const std::optional<ClassicalCurve> &classical)
{
    std::string script = gnuplot_output(file.format(), 1100, 800, file.gnuplot_path());
    script += "$curve << EOD\n";
    char line[256];  // four numbers always fit
    for (const CurvePoint &p : curve) {
        const double kloss = classical ? classical_torque_nm(*classical, p.slip) / 1000.0 : NAN;
        (void)std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g\n", p.generator_rpm,
                            static_cast<double>(generator_torque_nm(p, r)) / 1000.0,
                            static_cast<double>(p.outputs.electrical_power_kw), kloss);
        script += line;
    }
    script += "EOD\n";
    const double sync_rpm = r.synchronous_speed_rad_s / RPM_TO_RAD_S;
    const double pullout_slip = r.pullout_torque_pu * r.rated_slip;
    mark(script, sync_rpm, "synchronous");
    mark(script, r.rated_speed_rad_s / RPM_TO_RAD_S, "rated");
    mark(script, sync_rpm * (1.0 + pullout_slip), "pull-out");
    mark(script, sync_rpm * (1.0 - pullout_slip), "pull-out (motoring)");
    std::string parted_legend;
    if (classical) {
        const Intervals runs = parted(curve, r, *classical);
        for (const auto &[from, to] : runs) {
            (void)std::snprintf(line, sizeof line,
                                "set object rect from %.9g, graph 0 to %.9g, graph 1 behind fc rgb '#bbbbbb' "
                                "fs transparent pattern 5 noborder\n",
                                from, to);
            script += line;
        }
        if (!runs.empty()) {
            parted_legend = ", NaN with boxes fs transparent pattern 5 fc rgb '#bbbbbb' title 'slip line and Kloss more than 5 % apart'";
        }
    }
    script += "set title " + gnuplot_title("genhost curve " + title + ": steady state, lag settled") + "\n";
    script += "set tmargin 13\nset title offset 0,9\n";
    script += "set grid\nset key outside below horizontal maxrows 2\nset xlabel 'generator speed [rpm]'\n"
              "set ylabel 'generator torque [kN m], positive generating'\nset y2label 'electrical power [kW]'\n"
              "set ytics nomirror\nset y2tics\nset style fill solid\n";
    script += "plot $curve using 1:2 with lines lw 2 lc rgb '#e31a1c' title 'torque, slip line (model)', ";
    if (classical) {
        script += "$curve using 1:4 with lines lw 2 dt 2 lc rgb '#000000' title 'torque, Kloss through rated and pull-out', ";
    }
    script += "$curve using 1:3 axes x1y2 with lines lw 2 lc rgb '#1f78b4' title 'electrical power (right axis)'" +
              parted_legend + "\n";
    return script;
}
