#pragma once
// The steady operating point of the drivetrain in a steady wind with the
// generator cut in: rotor and gearbox input at one speed, where the
// aerodynamic torque and the torque the library settles to cancel. The
// generator's torque comes from a private copy of the library (see
// generator_probe.h), never from a second statement of its rules.
#include "aero_torque.h"
#include "generator_probe.h"
#include "scenario.h"

#include <optional>
#include <string>

struct OperatingPoint {
    double speed_rad_s;            // low-speed shaft
    double generator_speed_rpm;
    double slip;
    double aero_torque_nm;         // on the low-speed shaft
    double generator_torque_nm;    // the library's, on the low-speed shaft (negative generating)
    double electrical_power_kw;
};

struct OperatingPointSearch {
    std::optional<OperatingPoint> point;
    std::string why_none;  // when there is none
};

// The aerodynamic torque of the scenario's [aero] table in a steady wind
// (unused by a constant torque).
AeroTorque steady_aero(const AeroSettings &settings, double wind_m_s);

// The stable balance nearest synchronous speed within the speeds where the
// slip line can hold the drivetrain: 1.5 x the pull-out slip either side.
OperatingPointSearch find_operating_point(const Scenario &scenario, const AeroTorque &aero, GeneratorProbe &probe);
