#pragma once
// What the library derives from a parameter set when it latches it, formed
// here as the library forms it: 32-bit floats, each operation in double and
// rounded on assignment, in the library's order, with the model's own pi.
// The host's reports, checks, curve marks and cut-in mirror all take these
// numbers from here; a test holds them to the library's own, bit for bit.
#include "parameter_values.h"

// The model's pi: the rpm conversion is defined with this value, not with the
// double closest to pi.
constexpr double MODEL_PI = 3.14159265359;

// rpm to rad/s as the library converts its rpm channels: 2 x rpm x pi / 60,
// left to right in double, rounded to a float.
float library_rpm_to_rad_s(float rpm);

// For the host's own speeds (reports, plots): the same factor in double.
constexpr double RPM_TO_RAD_S = 2.0 * MODEL_PI / 60.0;

// The latched quantities. Loss in per unit of rated power at a slip s in
// units of rated slip: (A s + B) s + C.
struct LatchedRatings {
    float rated_power_w;            // PE_N
    float synchronous_speed_rad_s;  // OMEGA_S, generator side
    float rated_speed_rad_s;        // OMEGA_N, generator side
    float rated_slip;               // SLIP_N
    float rated_torque_nm;          // M_N, generator side
    float loss_a, loss_b, loss_c;   // A, B, C
};
LatchedRatings latched_ratings(const GeneratorParameters &parameters);

// The same in double, with the other ratings a report needs.
struct GeneratorRatings {
    double synchronous_speed_rad_s;
    double rated_speed_rad_s;
    double rated_slip;
    double rated_torque_nm;        // generator side
    double gearbox_ratio;
    double pullout_torque_pu;
    double softstart_torque_pu;
    double softstart_time_s;
    double torque_lag_s;
    // Torque the slip line puts on the low-speed shaft per unit of slip.
    double low_speed_torque_per_slip() const { return gearbox_ratio * rated_torque_nm / rated_slip; }
};
GeneratorRatings derive_ratings(const GeneratorParameters &parameters);
