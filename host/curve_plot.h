#pragma once
// The picture of the steady-state curve: the model's torque and the
// classical curve through the same rated point against generator speed,
// electrical power on the right axis, synchronous, rated and pull-out
// speeds marked and the speeds where the two torques part shaded.
#include "classical_curve.h"
#include "generator_model.h"
#include "plot.h"
#include "ratings.h"

#include <optional>
#include <string>
#include <vector>

struct CurvePoint {
    double generator_rpm;
    double slip;  // (n - n_sync) / n_sync: positive above synchronous speed, generating
    ModelOutputs outputs;
    bool settled;  // both outputs repeated exactly before the time limit
};

// On the generator's side of the gearbox, positive while generating (it
// brakes the shaft); output 1 is the same torque on the low-speed shaft,
// negative while generating.
float generator_torque_nm(const CurvePoint &point, const GeneratorRatings &ratings);

// The marks' labels stand above the plot area, clear of the curves.
std::string curve_plot_script(const PlotFile &file, const std::string &title, const std::vector<CurvePoint> &curve,
                              const GeneratorRatings &ratings, const std::optional<ClassicalCurve> &classical);
