#pragma once
// Every figure a simulation run reports, computed once; the text summary and
// the JSON summary both print these and nothing else.
#include "drivetrain.h"
#include "range_judge.h"
#include "run_summary.h"

#include <optional>
#include <string>
#include <vector>

struct CutInFigures {
    double time_s;
    std::optional<double> softstart_end_s;  // the last call inside its window
    long softstart_calls;
};

// aerodynamic + generator and brake - damping - stored = residual
struct EnergyBalance {
    double aero_j, generator_and_brake_j, damping_j, stored_j, residual_j;
    double relative;  // residual over the largest term; NaN when a term is not finite
    bool closed;      // |relative| <= ENERGY_BALANCE_TOLERANCE
};

// The relative residual up to which the energy balance counts as closed.
// The energies are integrated with the states by the same scheme, so the
// balance closes to rounding (about 1e-12) on a sound run.
constexpr double ENERGY_BALANCE_TOLERANCE = 1e-6;

// The generator speed counts as settled within this share of the rated
// slip's speed span, |rated - synchronous|, of its final value.
constexpr double SETTLE_BAND_OF_RATED_SLIP = 0.01;

// Where and how far a run went outside the model's operating range.
struct OutsideRange {
    long steps;
    double first_time_s, last_time_s;
    double duration_s;                                 // simulated time outside: steps x step
    double extreme_slip_pu;                            // signed, largest magnitude while connected outside
    std::optional<double> lowest_generating_power_kw;  // while generating outside, if it did
    double top_generator_speed_rpm;
    std::vector<std::uint32_t> rules;                  // each broken rule, in the order of their masks
    std::vector<RangeInterval> intervals;              // the first few
    long interval_count;
};

struct RangeFigures {
    double overspeed_factor;
    double overspeed_limit_rpm;
    double pullout_slip_pu;
    std::optional<OutsideRange> outside;  // none: the run stayed in range
};

struct RunFigures {
    std::string method;
    double step_s, start_s, end_s;
    long long steps, library_calls;
    std::vector<EventOutcome> events;
    std::vector<CutInFigures> cut_ins;
    long softstart_lines, softstart_window_calls;
    double peak_shaft_torque_nm, peak_shaft_torque_time_s;
    double peak_electrical_power_kw, peak_electrical_power_time_s, final_electrical_power_kw;
    double electrical_energy_kwh;
    double final_rotor_speed_rad_s, final_rotor_speed_rpm, final_generator_speed_rpm;
    double final_slip, rated_slip;
    double final_aero_torque_nm, final_generator_and_brake_torque_nm;
    std::optional<double> settle_time_s;
    double settle_band_rpm;
    double peak_brake_torque_nm;
    double lowest_rotor_speed_rad_s, lowest_rotor_speed_time_s;
    std::optional<double> brake_on_since_s;  // the latest brake application
    std::optional<double> at_rest_time_s;
    EnergyBalance balance;
    RangeFigures range;
    std::optional<double> non_finite_time_s;  // the run stopped there
};

RunFigures run_figures(const Scenario &scenario, const GeneratorModel &model, const RunSummary &summary,
                       const RangeJudge &range, const RunRecord &record, long softstart_lines);

// Why the run's figures cannot be trusted, if they cannot: a state that is
// not finite, an energy balance that does not close.
std::vector<std::string> run_failures(const RunFigures &figures);
