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
    // reuse it. A cache only: an x in [from, until) is one for which the
    // whole look-up, the checks of the table's ends included, finds that
    // point again, and the arithmetic on it is the look-up's own.
    struct Stretch {
        double from = NAN;        // NaN before the first look-up: nothing lies in it
        double until = NAN;
        double x = 0.0;           // the point's
        double value = 0.0;       // the point's
        double x_span = 0.0;      // next x - x
        double value_span = 0.0;  // next value - value
        std::size_t point = 0;    // where the next search starts
        bool holds(double at) const { return from <= at && at < until; }
    };
    static void find_stretch(const Points &table, double x, Stretch &stretch);
    static double held_value_looked_up(const Points &table, double x, Stretch &stretch);
    // The value interpolation holds at below the first point or above the
    // last; nullptr between them.
    static const double *table_end_value(const Points &table, double x);
    static void find_interior_stretch(const Points &table, double x, Stretch &stretch);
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
[[gnu::always_inline]] inline double AeroTorque::held_value(const Points &table, double x, Stretch &stretch)
{
    if (stretch.holds(x)) {
        return stretch.value;
    }
    return held_value_looked_up(table, x, stretch);
}

// As interpolate(), on the stretch.
[[gnu::always_inline]] inline double AeroTorque::interpolated(const Points &table, double x, Stretch &stretch)
{
    if (!stretch.holds(x)) {
        const double *end_value = table_end_value(table, x);
        if (end_value != nullptr) {
            return *end_value;
        }
        find_interior_stretch(table, x, stretch);
    }
    const double share = (x - stretch.x) / stretch.x_span;
    return stretch.value + share * stretch.value_span;
}

// Torque coefficient Cp / lambda. Below the curve's first point the power
// coefficient runs straight to (0, 0), so the quotient stays finite at
// standstill; reverse rotation is given the standstill value.
[[gnu::always_inline]] inline double AeroTorque::torque_coefficient(double tip_speed_ratio) const
{
    if (tip_speed_ratio <= straight_until_ratio_) {
        return straight_coefficient_;
    }
    return interpolated(settings_.cp_curve, tip_speed_ratio, stretches_.cp) / tip_speed_ratio;
}

[[gnu::always_inline]] inline double AeroTorque::operator()(double time_s, double rotor_speed_rad_s) const
{
    if (settings_.kind != AeroSettings::Kind::Rotor) {
        return settings_.kind == AeroSettings::Kind::Constant ? settings_.constant_torque_nm
                                                              : interpolated(settings_.torque_table, time_s, stretches_.torque);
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
