#pragma once
// The aerodynamic torque on the low-speed shaft, as a function of time and
// rotor speed.
#include "scenario.h"

#include <cstddef>

class AeroTorque {
public:
    explicit AeroTorque(const AeroSettings &settings);
    double operator()(double time_s, double rotor_speed_rad_s) const;
    double wind_speed(double time_s) const;  // 0 unless the rotor model is used

private:
    AeroSettings settings_;
    double torque_factor_;  // 0.5 rho pi R^3
    // Where each table was read last: the stages of a step and the steps
    // after it ask for nearly the same place, so the search starts there.
    // A cache only: every value is the one a search from scratch finds.
    struct Hints {
        std::size_t cp = 0;
        std::size_t wind = 0;
        std::size_t torque = 0;
    };
    mutable Hints hints_;
};

// The last point of a sorted table at or below x (the first when x lies
// below them all), looked for first at HINT and the point after it, which
// it then names.
std::size_t last_at_or_below(const Points &table, double x, std::size_t &hint);

// Linear between points, held at the end values outside them; HINT as for
// last_at_or_below.
double interpolate(const Points &table, double x, std::size_t &hint);
double interpolate(const Points &table, double x);
