#include "operating_range.h"

#include "ratings.h"

#include <algorithm>
#include <cmath>

namespace {

// How far inside the band's edges its ends are drawn, relative: far above
// the few roundings between a speed and its slip per unit of rated slip
// (a part in 1e16 each), far below anything a judgement could tell apart.
constexpr double QUIET_BAND_MARGIN = 1e-9;

}  // namespace

const char *range_rule_key(std::uint32_t rule)
{
    switch (rule) {
    case RANGE_RULE_PULLOUT_SLIP: return "pullout_slip";
    case RANGE_RULE_POWER_SIGN: return "power_sign";
    case RANGE_RULE_OVERSPEED: return "overspeed";
    default: return nullptr;
    }
}

const char *range_rule_text(std::uint32_t rule)
{
    switch (rule) {
    case RANGE_RULE_PULLOUT_SLIP: return "slip beyond the pull-out slip";
    case RANGE_RULE_POWER_SIGN: return "losses above the shaft power while generating beyond rated slip";
    case RANGE_RULE_OVERSPEED: return "generator speed above the overspeed limit";
    default: return nullptr;
    }
}

OperatingRange operating_range(const GeneratorParameters &parameters, double overspeed_factor)
{
    const LatchedRatings latched = latched_ratings(parameters);
    OperatingRange range{};
    range.synchronous_speed_rad_s = latched.synchronous_speed_rad_s;
    range.rated_slip = latched.rated_slip;
    range.pullout_slip_pu = parameters.at(GENERATOR_IN_M_KIP);
    range.overspeed_limit_rad_s = overspeed_factor * range.synchronous_speed_rad_s;
    // Within min(1, pull-out) per unit of rated slip neither slip rule can
    // break: the power rule judges only beyond rated slip.
    const double quiet_slip = std::min(1.0, range.pullout_slip_pu) * range.rated_slip;
    range.quiet_low_rad_s = range.synchronous_speed_rad_s * (1.0 - quiet_slip) * (1.0 + QUIET_BAND_MARGIN);
    range.quiet_high_rad_s = std::min(range.synchronous_speed_rad_s * (1.0 + quiet_slip), range.overspeed_limit_rad_s) *
                             (1.0 - QUIET_BAND_MARGIN);
    if (!(range.synchronous_speed_rad_s > 0.0 && quiet_slip > 0.0 && quiet_slip < 1.0)) {
        range.quiet_low_rad_s = 0.0;  // no band to trust: every step goes to the rules
        range.quiet_high_rad_s = 0.0;
    }
    return range;
}

double slip_per_rated_slip(const OperatingRange &range, double generator_speed_rad_s)
{
    const double slip = (generator_speed_rad_s - range.synchronous_speed_rad_s) / range.synchronous_speed_rad_s;
    return slip / range.rated_slip;
}

std::uint32_t broken_range_rules(const OperatingRange &range, const OperatingSample &sample)
{
    if (in_quiet_band(range, sample.generator_speed_rad_s)) {
        return 0;  // not for a NaN speed, which the rules below judge as ever
    }
    std::uint32_t broken = 0;
    if (beyond_overspeed_limit(range, sample.generator_speed_rad_s)) {
        broken |= RANGE_RULE_OVERSPEED;
    }
    if (!sample.connected) {
        return broken;
    }
    const double slip_pu = std::fabs(slip_per_rated_slip(range, sample.generator_speed_rad_s));
    if (slip_pu > range.pullout_slip_pu) {
        broken |= RANGE_RULE_PULLOUT_SLIP;
    }
    // Generating: shaft power into the generator. Within rated slip the loss
    // curve runs between the points it was given (0, 0.5 and 1 per unit), so
    // losses above a small shaft power there are the machine's own no-load
    // losses, as at every cut-in while the torque lag rises from zero; only
    // beyond them is a negative power the curve's extrapolation.
    if (slip_pu > 1.0 && sample.shaft_power_w > 0.0 && sample.electrical_power_w < 0.0) {
        broken |= RANGE_RULE_POWER_SIGN;
    }
    return broken;
}

std::uint32_t record_range_step(RangeExcursions &excursions, const OperatingRange &range, double time_s,
                                const OperatingSample &sample)
{
    const std::uint32_t broken = broken_range_rules(range, sample);
    if (broken == 0) {
        return 0;
    }
    if (excursions.steps == 0) {
        excursions.first_time_s = time_s;
        excursions.top_speed_rad_s = sample.generator_speed_rad_s;
    }
    ++excursions.steps;
    excursions.last_time_s = time_s;
    excursions.rules |= broken;
    if (sample.generator_speed_rad_s > excursions.top_speed_rad_s) {
        excursions.top_speed_rad_s = sample.generator_speed_rad_s;
    }
    if (sample.connected) {
        const double slip_pu = slip_per_rated_slip(range, sample.generator_speed_rad_s);
        if (std::fabs(slip_pu) > std::fabs(excursions.extreme_slip_pu)) {
            excursions.extreme_slip_pu = slip_pu;
        }
        if (sample.shaft_power_w > 0.0 &&
            (!excursions.generating_outside || sample.electrical_power_w < excursions.lowest_generating_power_w)) {
            excursions.lowest_generating_power_w = sample.electrical_power_w;
            excursions.generating_outside = true;
        }
    }
    return broken;
}
