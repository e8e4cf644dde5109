#pragma once
// The generator's steady torque and small-signal behaviour, measured on a
// private copy of the library rather than derived from the model's rules:
// the copy is cut in, its time is moved past the soft-start window (or kept
// inside it), and each speed is held until the torque lag has settled. For
// the small-signal model the speed is stepped a little either side of the
// operating point: the settled change gives the torque-speed slope, and the
// way the torque approaches its new value gives the lag's time constant.
//
// Speeds are those of the library's channel 3 (the low-speed shaft, rad/s),
// torques its output channel 1 (on the low-speed shaft, negative while
// generating).
#include "generator_model.h"
#include "parameter_values.h"

struct GeneratorSmallSignal {
    double slope_nms_per_rad;  // d torque / d speed, settled
    double lag_s;              // NaN when the slope is zero: a clipped torque shows no lag
    double speed_step_rad_s;   // the speed step either side
};

class GeneratorProbe {
public:
    // `entry` must be a copy of the library loaded for this probe alone.
    GeneratorProbe(generator_slip_fn entry, const GeneratorParameters &parameters, bool inside_softstart_window = false);

    // The outputs the library settles to at this speed.
    ModelOutputs settle(double shaft_speed_rad_s);

    GeneratorSmallSignal small_signal(double shaft_speed_rad_s);

    // The time step of the calls: a power of two, so that every call time and
    // every difference between them is an exact 32-bit float.
    double step_s() const { return h_; }

private:
    ModelOutputs hold(double shaft_speed_rad_s, std::vector<float> *torques);

    GeneratorModel model_;
    double h_;
    long long settle_steps_;
    double speed_step_rad_s_;
    double time_s_;
};
