#pragma once
// The drivetrain in the time domain.
//
// Everything is referred to the low-speed shaft: the generator's inertia is
// multiplied by the gearbox ratio squared, and the library is given the
// speed of the gearbox input (its channel 3) and returns the torque that
// generator and brake put on that shaft. With a torsional shaft the rotor and
// the gearbox input are two inertias joined by a spring and a damper; without
// one they turn as a single body.
//
//   rotor:          J_r  dw_r/dt = T_aero - T_shaft
//   gearbox input:  J_g' dw_g/dt = T_shaft + T_library      (J_g' = J_g ratio^2)
//   shaft:          T_shaft = k theta + c (w_r - w_g),  dtheta/dt = w_r - w_g
//
// The integrator evaluates the library several times at one simulation time,
// as real hosts do: RK4 calls it at t, twice at t + h/2 and at t + h, and the
// predictor-corrector at t and t + h; the next step calls again at its own
// start. Times are start + n h, never a running sum.
//
// Both inertias start at the same speed; a torsional shaft starts twisted so
// that the aerodynamic torque alone would accelerate both alike.
#include "aero_torque.h"
#include "generator_model.h"
#include "scenario.h"

#include <string>
#include <vector>

struct DrivetrainState {
    bool finite() const;

    double rotor_speed_rad_s = 0.0;
    double shaft_speed_rad_s = 0.0;  // gearbox input, what the library sees
    double twist_rad = 0.0;
    // Energies integrated alongside, in J.
    double aero_energy = 0.0;        // put in by the wind
    double library_work = 0.0;       // done on the shaft by generator and brake (negative when generating)
    double damping_energy = 0.0;     // dissipated in the shaft
};

// One accepted step, evaluated at its own start time.
struct Sample {
    long long step;
    double time_s;
    DrivetrainState state;
    Switches switches;
    bool connected;
    bool softstart_window;
    double aero_torque_nm;
    double transmitted_torque_nm;  // in the low-speed shaft
    ModelOutputs outputs;
};

struct EventOutcome {
    long line;           // of the event in the scenario file
    std::string action;  // "generator on", "brake off", ...
    bool fired;
    double time_s;       // when it fired; NaN when it never did
};

class SampleSink {
public:
    virtual ~SampleSink() = default;
    virtual void take(const Sample &sample) = 0;
};

struct RunRecord {
    std::vector<EventOutcome> events;  // those that fired in the order they did, then the others in file order
    double kinetic_energy_start = 0.0;
    double kinetic_energy_end = 0.0;  // including the spring's energy
    // The integrator's own error in the energy, summed over the steps
    // without cancellation: per step, the change of the stored energy less
    // the scheme's quadrature of its rate (inertia x speed x acceleration,
    // spring x twist x twist rate) over the same stages. It is what the
    // balance's residual is on a sound run; a leak, power that the balance's
    // terms miss or double count, is not in it.
    double integration_error_j = 0.0;
    // The run stops at the first step whose state is not finite: nothing
    // after it means anything.
    bool finite = true;
    double non_finite_time_s = 0.0;
};

// Runs the scenario against one freshly loaded library, handing every
// accepted step to every sink.
RunRecord run_drivetrain(const Scenario &scenario, GeneratorModel &model, const std::vector<SampleSink *> &sinks);

double generator_speed_rpm(double shaft_speed_rad_s, double gearbox_ratio);
