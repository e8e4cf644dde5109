#include "range_watch.h"

#include "number_text.h"

#include <cstdio>

namespace {

std::string figure(double value)
{
    char text[32];
    (void)std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

std::string rule_list(std::uint32_t rules)
{
    std::string list;
    for (std::uint32_t rule = 1; rule <= RANGE_RULE_ALL; rule <<= 1U) {
        if ((rules & rule) != 0) {
            list += (list.empty() ? "" : "; ") + std::string(range_rule_key(rule)) + " (" + range_rule_text(rule) + ")";
        }
    }
    return list;
}

std::string where(const RangeWatch &watch, const RangeCall &call)
{
    return "generator speed " + shortest(call.generator_speed_rad_s) + " rad/s, slip " +
           figure(slip_per_rated_slip(watch.range, call.generator_speed_rad_s)) + " x rated slip";
}

}  // namespace

bool range_crossed(RangeWatch &watch, const RangeCall &call)
{
    const double speed = call.generator_speed_rad_s;
    // Shaft power into the generator: its speed times the torque it takes.
    const OperatingSample sample{call.connected, speed, speed * static_cast<double>(call.generator_torque_nm),
                                 static_cast<double>(call.electrical_power_w)};
    const std::uint32_t broken = record_range_step(watch.totals, watch.range, call.time_s, sample);
    const bool was_outside = watch.outside != 0;
    watch.outside = broken;
    return (broken != 0) != was_outside;
}

std::string range_crossing_line(const RangeWatch &watch, const RangeCall &call)
{
    if (watch.outside != 0) {
        return "generator: warning: t = " + shortest(call.time_s) + " s: the run leaves the operating range (" +
               where(watch, call) + "): " + rule_list(watch.outside);
    }
    return "generator: warning: t = " + shortest(call.time_s) + " s: the run is back in the operating range (" +
           where(watch, call) + ")";
}

std::string range_totals(const RangeWatch &watch)
{
    const RangeExcursions &t = watch.totals;
    if (!t.any()) {
        return std::string();
    }
    std::string line = "generator: warning: outside the operating range in " + std::to_string(t.steps) +
                       " calls from t = " + shortest(static_cast<float>(t.first_time_s)) + " s to t = " + shortest(static_cast<float>(t.last_time_s)) +
                       " s: extreme slip " + figure(t.extreme_slip_pu) + " x rated slip (pull-out " +
                       figure(watch.range.pullout_slip_pu) + "), top generator speed " + figure(t.top_speed_rad_s) +
                       " rad/s (limit " + figure(watch.range.overspeed_limit_rad_s) + ")";
    if (t.generating_outside) {
        line += ", lowest electrical power while generating " + figure(t.lowest_generating_power_w) + " W";
    }
    return line + "; rules broken: " + rule_list(t.rules);
}
