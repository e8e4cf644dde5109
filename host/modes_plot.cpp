#include "modes_plot.h"

#include <cmath>
#include <cstdio>

std::string modes_plot_script(const PlotFile &file, const std::string &title, const std::vector<WindPoint> &points)
{
    std::string script = gnuplot_output(file.format(), 1100, 900, file.gnuplot_path());
    script += "$modes << EOD\n";
    char line[256];  // six numbers always fit
    for (const WindPoint &w : points) {
        if (!w.torsional.with_generator) {
            continue;
        }
        const Mode &m = *w.torsional.with_generator;
        const Mode &held = *w.torsional.torque_held;
        (void)std::snprintf(line, sizeof line, "%.9g %.9g %.9g %.9g %.9g %.9g\n", w.wind_m_s, m.damped_frequency_hz,
                            held.damped_frequency_hz, m.damping_ratio, held.damping_ratio, 100.0 * w.point->slip);
        script += line;
    }
    script += "EOD\n";
    script += "set multiplot layout 2,1 title " + gnuplot_title(title + ": the torsional mode") + "\n";
    script += "set grid\nset key outside below\nset lmargin 12\nset rmargin 12\nset ytics nomirror\nset y2tics\n"
              "set xlabel 'wind speed [m/s]'\nset y2label 'operating slip [%]'\n"
              "set autoscale xfix\nset offsets graph 0.03, graph 0.03, 0, 0\nset yrange [0:*]\nset y2range [0:*]\n";
    script += "set ylabel 'frequency [Hz]'\n"
              "plot $modes using 1:2 with linespoints lw 2 pt 7 lc rgb '#1f78b4' title 'with the generator (slope and lag)', "
              "$modes using 1:3 with linespoints lw 2 pt 6 dt 2 lc rgb '#e31a1c' title 'generator torque held', "
              "$modes using 1:6 axes x1y2 with lines lw 2 dt 3 lc rgb '#777777' title 'operating slip (right axis)'\n";
    script += "set ylabel 'damping ratio [-]'\n"
              "plot $modes using 1:4 with linespoints lw 2 pt 7 lc rgb '#1f78b4' title 'with the generator (slope and lag)', "
              "$modes using 1:5 with linespoints lw 2 pt 6 dt 2 lc rgb '#e31a1c' title 'generator torque held', "
              "$modes using 1:6 axes x1y2 with lines lw 2 dt 3 lc rgb '#777777' title 'operating slip (right axis)'\n";
    script += "unset multiplot\n";
    return script;
}
