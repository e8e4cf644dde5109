#pragma once
// The picture of a run: speeds, torques and power against time, with the
// generator-on, soft-start and brake intervals shaded.
#include "drivetrain.h"
#include "run_summary.h"

#include <string>
#include <vector>

// Keeps every n-th step, enough for a picture without a huge script.
class PlotSamples : public SampleSink {
public:
    PlotSamples(long long steps, double gearbox_ratio);
    void take(const Sample &sample) override;
    std::string rows;  // gnuplot data: t, generator rpm, rotor rpm, aero kN m, shaft kN m, kW

private:
    long long stride_;
    double ratio_;
};

std::string simulation_plot_script(const std::string &png_path, const std::string &title, const PlotSamples &samples,
                                   const RunSummary &summary, double synchronous_rpm);
