#pragma once
// The drivetrain's small-signal picture at each wind speed: the operating
// point, the generator's small-signal model measured on a private copy of
// the library, the state-space model about the point and its modes.
#include "generator_probe.h"
#include "linear_drivetrain.h"
#include "operating_point.h"
#include "scenario.h"

#include <cstdint>
#include <string>
#include <vector>

enum class PointStatus { Ok, NoOperatingPoint, OutOfRange };

struct WindPoint {
    double wind_m_s;  // NaN for a constant aerodynamic torque
    PointStatus status;
    std::string message;   // why there is no point, or none
    std::uint32_t broken_rules = 0;
    std::optional<OperatingPoint> point;
    GeneratorSmallSignal generator{};
    SmallSignalDrivetrain model{};
    StateSpace with_generator, torque_held;
    std::vector<Mode> modes, modes_torque_held;
    TorsionalMode torsional;
};

// One point, with a fresh copy of the library at `library_path` of its own.
WindPoint study_wind(const Scenario &scenario, const std::string &library_path, double wind_m_s);

// "FROM:TO:STEP" or one speed; throws InputError naming --wind.
std::vector<double> wind_speeds(const std::string &text);

const char *point_status_key(PointStatus status);
