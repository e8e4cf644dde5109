#pragma once
// Whether a scenario lets the rotor run away inside a soft-start window:
// while the window holds the generator's torque at its soft-start limit, an
// aerodynamic torque above that limit at synchronous speed keeps the rotor
// accelerating, far beyond the pull-out slip, until the window closes.
#include "scenario.h"

#include <optional>
#include <string>

struct SoftstartRunaway {
    double aero_torque_nm;       // the highest at synchronous speed within the run, low-speed shaft
    double at_time_s;            // when the wind or the table gives it
    double softstart_limit_nm;   // the soft-start torque limit on the low-speed shaft
};

// Judged from the scenario alone; none when the window cannot let it run
// away (no window, or the wind never gives that much at synchronous speed).
std::optional<SoftstartRunaway> softstart_runaway(const Scenario &scenario);
std::string describe_runaway(const SoftstartRunaway &runaway, double softstart_torque_pu);
