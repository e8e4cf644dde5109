#include "runaway_check.h"

#include "aero_torque.h"
#include "ratings.h"

#include <cstdio>
#include <vector>

namespace {

// The times at which the aerodynamic torque at one speed can peak: it is
// linear between a table's points and held between wind steps, so its
// highest value within the run is at one of these.
std::vector<double> candidate_times(const Scenario &s)
{
    std::vector<double> times = {s.time.start_s, s.time.end_s};
    const Points &points = s.aero.kind == AeroSettings::Kind::TimeTable ? s.aero.torque_table : s.aero.wind_steps;
    if (s.aero.kind != AeroSettings::Kind::Constant) {
        for (const auto &point : points) {
            if (point.first > s.time.start_s && point.first < s.time.end_s) {
                times.push_back(point.first);
            }
        }
    }
    return times;
}

} // namespace

std::optional<SoftstartRunaway> softstart_runaway(const Scenario &s)
{
    const GeneratorRatings r = derive_ratings(s.generator);
    if (!(r.softstart_time_s > 0.0)) {
        return std::nullopt;
    }
    const double synchronous_rotor_speed = r.synchronous_speed_rad_s / r.gearbox_ratio;
    const double limit = r.softstart_torque_pu * r.rated_torque_nm * r.gearbox_ratio;
    const AeroTorque aero(s.aero);
    std::optional<SoftstartRunaway> worst;
    for (const double t : candidate_times(s)) {
        const double torque = aero(t, synchronous_rotor_speed);
        if (torque > limit && (!worst || torque > worst->aero_torque_nm)) {
            worst = SoftstartRunaway{torque, t, limit};
        }
    }
    return worst;
}

std::string describe_runaway(const SoftstartRunaway &runaway, double softstart_torque_pu)
{
    char text[320];  // the sentence with its numbers always fits
    (void)std::snprintf(text, sizeof text,
                        "the rotor can run away inside the soft-start window: the aerodynamic torque at synchronous "
                        "speed, %.4g N m (at %g s), is above the soft-start torque limit, %.4g N m (%g x rated torque), "
                        "on the low-speed shaft",
                        runaway.aero_torque_nm, runaway.at_time_s, runaway.softstart_limit_nm, softstart_torque_pu);
    return text;
}
