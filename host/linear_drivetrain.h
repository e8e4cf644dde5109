#pragma once
// The drivetrain linearized about a steady operating point, all on the
// low-speed shaft, as deviations from that point:
//
//   dtheta/dt = w_r - w_g                                   (with a torsional shaft)
//   J_r  dw_r/dt = K_a w_r + K_v v + u - k theta - c (w_r - w_g)
//   J_g' dw_g/dt = k theta + c (w_r - w_g) + T
//   tau  dT/dt   = S w_g - T                                (tau = 0: T = S w_g)
//
// K_a and K_v are the aerodynamic torque's slopes in rotor speed and wind
// speed, S the generator's torque-speed slope (negative where the slip line
// acts: torque on the shaft falls as the speed rises) and tau its torque
// lag. Without a shaft the two inertias are one body. With the generator
// torque held, T is a constant: no S, no lag state.
#include "eigenvalues.h"

#include <optional>
#include <string>
#include <vector>

struct SmallSignalDrivetrain {
    double rotor_inertia_kgm2;
    double generator_inertia_kgm2;      // referred to the low-speed shaft
    std::optional<double> stiffness_nm_per_rad;  // none: a rigid shaft
    double damping_nms_per_rad;
    double aero_speed_slope_nms_per_rad;  // K_a
    double aero_wind_slope_ns;            // K_v, N m per m/s
    double generator_slope_nms_per_rad;   // S
    double generator_lag_s;               // tau; 0 for none
};

struct StateSpace {
    std::vector<std::string> states, inputs, outputs;
    Matrix a, b, c, d;
};

// Inputs: wind speed (m/s) and a torque on the rotor (N m). Outputs: rotor
// speed, gearbox input speed (rad/s), shaft torque and the generator's
// torque on the low-speed shaft (N m).
StateSpace linear_drivetrain(const SmallSignalDrivetrain &model, bool generator_torque_held);

struct Mode {
    std::complex<double> eigenvalue;  // the one of positive (or zero) imaginary part
    bool oscillating;                 // a complex pair
    double natural_frequency_hz;      // |lambda| / 2 pi
    double damped_frequency_hz;       // Im lambda / 2 pi
    double damping_ratio;             // -Re lambda / |lambda|
};

// One mode per complex pair and one per real eigenvalue, oscillating modes
// first, by falling frequency.
std::vector<Mode> modes_of(const Matrix &a);

// The torsional mode: with the generator torque held, the shaft's two masses
// ring in one complex pair. With the generator's slope and lag it is the
// oscillating mode with the largest share of its energy in the shaft's
// spring: a steep slip line ties the generator to the grid, so that mode is
// close to the rotor alone swinging on the shaft. None without a shaft, or
// when the shaft's mode is overdamped, with or without the generator (the
// reason in `why_none`).
struct TorsionalMode {
    std::optional<Mode> with_generator;
    std::optional<Mode> torque_held;
    std::string why_none;
};
TorsionalMode torsional_mode(const SmallSignalDrivetrain &model);

// Peak spring energy over peak spring and kinetic energy, for a mode of a
// model with a shaft: 1/2 for two masses on an undamped spring.
double spring_share(const SmallSignalDrivetrain &model, const StateSpace &s, std::complex<double> eigenvalue);
