#pragma once
// The range in which the model's figures mean something physically, judged
// from the latched ratings. The model itself runs on outside it without a
// word (the slip line is clipped, the loss curve extrapolated); the homes
// judge each step with these rules and say when a run leaves the range.
//
//  (a) pull-out slip: while connected, |SLIP_ND| <= M_KIP, where the slip
//      line meets the pull-out limit. Beyond it the torque is clipped and the
//      loss curve, fitted through 0, 0.5 and 1 per unit of rated slip, is an
//      extrapolation.
//  (b) power sign: while connected and generating (shaft power into the
//      generator) beyond rated slip, the electrical power has the same sign:
//      losses smaller than the shaft power. Within rated slip the loss curve
//      is the one given, and its no-load losses may outweigh a small shaft
//      power (at every cut-in): that is the machine, not an extrapolation.
//  (c) overspeed: the generator speed stays below a limit, by default 1.2 x
//      synchronous speed. None of the 19 channels carries it: it belongs to
//      the judging side.
#include "parameter_values.h"

#include <cstdint>

enum OperatingRangeRule : std::uint32_t {
    RANGE_RULE_PULLOUT_SLIP = 1U,
    RANGE_RULE_POWER_SIGN = 2U,
    RANGE_RULE_OVERSPEED = 4U,
};
constexpr std::uint32_t RANGE_RULE_ALL = RANGE_RULE_PULLOUT_SLIP | RANGE_RULE_POWER_SIGN | RANGE_RULE_OVERSPEED;

// Short key ("pullout_slip", "power_sign", "overspeed") for JSON and CSV,
// and a phrase for people; nullptr for anything but one rule.
const char *range_rule_key(std::uint32_t rule);
const char *range_rule_text(std::uint32_t rule);

constexpr double DEFAULT_OVERSPEED_FACTOR = 1.2;

struct OperatingRange {
    double synchronous_speed_rad_s;  // generator side, as latched
    double rated_slip;               // SLIP_N, as latched
    double pullout_slip_pu;          // M_KIP, per unit of rated slip
    double overspeed_limit_rad_s;    // generator side
    // Generator speeds strictly between these two break no rule, connected
    // or not: within rated slip and the pull-out slip, below the overspeed
    // limit, drawn a little inside those edges so that every speed in the
    // band gives what the rules themselves give. The per-step judgement
    // decides most steps with these two comparisons; an empty band (low >=
    // high) leaves every step to the rules.
    double quiet_low_rad_s;
    double quiet_high_rad_s;
};

// Whether a generator speed lies in the band that breaks no rule, connected
// or not; false for a NaN speed. In line, for the loops that judge a step
// by it before anything else.
inline bool in_quiet_band(const OperatingRange &range, double generator_speed_rad_s)
{
    return generator_speed_rad_s > range.quiet_low_rad_s && generator_speed_rad_s < range.quiet_high_rad_s;
}

// `overspeed_factor` is a multiple of synchronous speed (> 1).
OperatingRange operating_range(const GeneratorParameters &parameters,
                               double overspeed_factor = DEFAULT_OVERSPEED_FACTOR);

// What a home knows of one step. Shaft power is speed times the torque the
// shaft delivers to the generator side (generator and brake), positive while
// generating; electrical power is the module's output, positive to the grid.
struct OperatingSample {
    bool connected;
    double generator_speed_rad_s;
    double shaft_power_w;
    double electrical_power_w;
};

// Whether a generator speed breaks the overspeed rule (c); false for NaN.
inline bool beyond_overspeed_limit(const OperatingRange &range, double generator_speed_rad_s)
{
    return generator_speed_rad_s > range.overspeed_limit_rad_s;
}

// Whether the speed and the connection alone say that a step breaks no
// rule: in the quiet band, or disconnected below the overspeed limit (rules
// (a) and (b) judge a connected generator only).
inline bool quiet_step(const OperatingRange &range, bool connected, double generator_speed_rad_s)
{
    return in_quiet_band(range, generator_speed_rad_s) || (!connected && !beyond_overspeed_limit(range, generator_speed_rad_s));
}

// Slip per unit of rated slip at a generator speed.
double slip_per_rated_slip(const OperatingRange &range, double generator_speed_rad_s);

// The rules a step breaks, as a mask of OperatingRangeRule; 0 in range. A
// non-finite sample breaks no rule here: the homes refuse those on their own.
std::uint32_t broken_range_rules(const OperatingRange &range, const OperatingSample &sample);

// A run's excursions, step by step.
struct RangeExcursions {
    long steps = 0;                         // steps outside the range
    double first_time_s = 0.0;
    double last_time_s = 0.0;
    double extreme_slip_pu = 0.0;           // of the largest magnitude, signed, while connected outside
    double lowest_generating_power_w = 0.0; // lowest electrical power while generating outside
    bool generating_outside = false;        // whether lowest_generating_power_w was set
    double top_speed_rad_s = 0.0;           // highest generator speed outside
    std::uint32_t rules = 0;                // every rule broken at least once
    bool any() const { return steps > 0; }
};

// Judges one step and adds it to the totals; returns the rules it breaks.
std::uint32_t record_range_step(RangeExcursions &excursions, const OperatingRange &range, double time_s,
                                const OperatingSample &sample);
