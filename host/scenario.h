#pragma once
// A simulation scenario as read from its TOML file: the generator, the
// drivetrain, the aerodynamic torque, the time grid, the starting state and
// the switching events.
#include "parameter_values.h"
#include "switch_event.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

using Points = std::vector<std::pair<double, double>>;

struct TorsionalShaft {
    double stiffness_nm_per_rad;
    double damping_nms_per_rad;
};

// Inertias as given; the generator's is on its own (fast) side and the
// integrator refers it to the low-speed shaft by the gearbox ratio squared.
struct Drivetrain {
    double rotor_inertia_kgm2;
    double generator_inertia_kgm2;
    std::optional<TorsionalShaft> shaft;  // absent: a rigid shaft
};

struct AeroSettings {
    enum class Kind { Constant, TimeTable, Rotor } kind;
    double constant_torque_nm = 0.0;
    Points torque_table;       // (time s, torque N m), linear between points
    double radius_m = 0.0;
    double air_density = 0.0;
    Points cp_curve;           // (tip-speed ratio, power coefficient), linear
    Points wind_steps;         // (time s, wind m/s), held until the next entry
};

enum class Integrator { RungeKutta4, PredictorCorrector };

struct TimeGrid {
    double start_s;
    double end_s;
    double step_s;
    Integrator method;
    long long output_every;  // write every n-th step to the CSV
    long long step_count() const;
};

struct InitialState {
    double rotor_speed_rpm;
    bool generator_on;
    bool brake_on;
};

struct Scenario {
    std::string file;
    GeneratorParameters generator;
    Drivetrain drivetrain;
    AeroSettings aero;
    TimeGrid time;
    InitialState initial;
    std::vector<SwitchEvent> events;
};

Scenario load_scenario(const std::string &path);  // throws InputError

// A parameter file holds only a [generator] table; anything more makes it a
// scenario, which is read whole, as simulate reads it.
bool is_scenario_file(const std::string &path);

// The generator of a parameter file or of a scenario (read whole, so that a
// scenario with an error is refused as simulate would refuse it).
GeneratorParameters load_generator_of(const std::string &path);

// Why a time grid cannot be run, if it cannot.
std::optional<std::string> time_grid_problem(const TimeGrid &grid);
