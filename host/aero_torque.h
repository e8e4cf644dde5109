#pragma once
// The aerodynamic torque on the low-speed shaft, as a function of time and
// rotor speed.
#include "scenario.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

class AeroTorque {
public:
    explicit AeroTorque(const AeroSettings &settings);
    // Defined below: the drivetrain asks four times a step.
    double operator()(double time_s, double rotor_speed_rad_s) const;
    double wind_speed(double time_s) const;  // 0 unless the rotor model is used

private:
    // The stretch of a table between the point a look-up found last and the
    // next one, with the differences its interpolation takes: the stages of
    // a step and the steps after it ask for nearly the same place, so they
    // reuse it. A cache only: x lies in [from, until) exactly when a search
    // finds that point again, and the arithmetic on it is the search's own.
    struct Stretch {
        double from = NAN;        // the point's x (NaN before the first look-up: nothing lies in it)
        double until = NAN;       // the next point's x; infinity after the last point
        double value = 0.0;       // the point's y
        double x_span = 0.0;      // next x - x
        double value_span = 0.0;  // next y - y
        std::size_t point = 0;    // the point, where the next search starts
        bool holds(double x) const { return from <= x && x < until; }
    };
    static void find_stretch(const Points &table, double x, Stretch &stretch);
    static double held_value(const Points &table, double x, Stretch &stretch);
    static double interpolated(const Points &table, double x, Stretch &stretch);
    double torque_coefficient(double tip_speed_ratio) const;

    AeroSettings settings_;
    double torque_factor_;  // 0.5 rho pi R^3
    // Below the Cp curve's first point with a positive ratio, Cp runs
    // straight to (0, 0): Cp / lambda is that point's own quotient.
    double straight_until_ratio_ = 0.0;
    double straight_coefficient_ = 0.0;
    struct Stretches {
        Stretch cp;
        Stretch wind;
        Stretch torque;
    };
    mutable Stretches stretches_;
};

// Wind holds each value from its time until the next entry.
inline double AeroTorque::held_value(const Points &table, double x, Stretch &stretch)
{
    if (x < table.front().first) {
        return table.front().second;
    }
    if (!stretch.holds(x)) {
        find_stretch(table, x, stretch);
    }
    return stretch.value;
}

// As interpolate(), on the stretch.
inline double AeroTorque::interpolated(const Points &table, double x, Stretch &stretch)
{
    if (x <= table.front().first) {
        return table.front().second;
    }
    if (x >= table.back().first) {
        return table.back().second;
    }
    if (!stretch.holds(x)) {
        find_stretch(table, x, stretch);
    }
    const double share = (x - stretch.from) / stretch.x_span;
    return stretch.value + share * stretch.value_span;
}

// Torque coefficient Cp / lambda. Below the curve's first point the power
// coefficient runs straight to (0, 0), so the quotient stays finite at
// standstill; reverse rotation is given the standstill value.
inline double AeroTorque::torque_coefficient(double tip_speed_ratio) const
{
    if (tip_speed_ratio <= straight_until_ratio_) {
        return straight_coefficient_;
    }
    return interpolated(settings_.cp_curve, tip_speed_ratio, stretches_.cp) / tip_speed_ratio;
}

inline double AeroTorque::operator()(double time_s, double rotor_speed_rad_s) const
{
    switch (settings_.kind) {
    case AeroSettings::Kind::Constant: return settings_.constant_torque_nm;
    case AeroSettings::Kind::TimeTable: return interpolated(settings_.torque_table, time_s, stretches_.torque);
    case AeroSettings::Kind::Rotor: break;
    }
    const double wind = held_value(settings_.wind_steps, time_s, stretches_.wind);
    if (wind <= 0.0) {
        return 0.0;
    }
    const double tip_speed_ratio = std::max(0.0, rotor_speed_rad_s * settings_.radius_m / wind);
    return torque_factor_ * wind * wind * torque_coefficient(tip_speed_ratio);
}

// The last point of a sorted table at or below x (the first when x lies
// below them all), looked for first at HINT and the point after it, which
// it then names.
std::size_t last_at_or_below(const Points &table, double x, std::size_t &hint);

// Linear between points, held at the end values outside them; HINT as for
// last_at_or_below.
double interpolate(const Points &table, double x, std::size_t &hint);
double interpolate(const Points &table, double x);
