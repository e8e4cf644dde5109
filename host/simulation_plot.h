#pragma once
// The picture of a run: speeds, torques and power against time, with the
// generator-on, soft-start, brake and outside-range intervals shaded.
#include "drivetrain.h"
#include "operating_range.h"
#include "plot.h"
#include "run_summary.h"

#include <string>
#include <vector>

// Keeps every n-th step, enough for a picture without a huge script, and
// judges each kept step against the operating range so that the picture
// can mark where the figures mean nothing.
class PlotSamples : public SampleSink {
public:
    PlotSamples(long long steps, const GeneratorParameters &parameters, double overspeed_factor);
    void take(const Sample &sample) override;
    std::string rows;  // gnuplot data: t, generator rpm, rotor rpm, aero kN m, shaft kN m, kW
    Intervals outside_range;  // between kept steps
    double lowest_generator_rpm = 0.0, highest_generator_rpm = 0.0;  // of the finite ones kept

private:
    long long stride_;
    double ratio_;
    OperatingRange range_;
    bool any_ = false;
    bool was_outside_ = false;
};

// The rotor's speed is drawn against the right axis, which is the left
// (generator) axis divided by the gearbox ratio: at steady state, with no
// twist changing, the two curves lie on each other, so the rotor is a wide
// pale band under the generator's thin dark line.
std::string simulation_plot_script(const PlotFile &file, const std::string &title, const PlotSamples &samples,
                                   const RunSummary &summary, double synchronous_rpm, double gearbox_ratio);
