#pragma once
// What the library derives from a parameter set when it latches it, taken
// from the library's own latch run on a record of its own: the host's
// reports, checks, curve marks and cut-in mirror all read these numbers
// from here, so none of them forms a rating a second time.
#include "parameter_values.h"

// For the host's own speeds (reports, plots): rpm to rad/s with the model's
// pi, in double.
extern const double RPM_TO_RAD_S;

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
