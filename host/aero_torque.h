#pragma once
// The aerodynamic torque on the low-speed shaft, as a function of time and
// rotor speed.
#include "scenario.h"

class AeroTorque {
public:
    explicit AeroTorque(const AeroSettings &settings);
    double operator()(double time_s, double rotor_speed_rad_s) const;
    double wind_speed(double time_s) const;  // 0 unless the rotor model is used

private:
    AeroSettings settings_;
    double torque_factor_;  // 0.5 rho pi R^3
};

// Linear between points, held at the end values outside them.
double interpolate(const Points &table, double x);
