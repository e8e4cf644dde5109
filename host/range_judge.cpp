#include "range_judge.h"

RangeJudge::RangeJudge(const GeneratorParameters &parameters, double overspeed_factor)
    : overspeed_factor_(overspeed_factor), range_(operating_range(parameters, overspeed_factor)), ratio_(parameters.at(GENERATOR_IN_GEARBOX_RATIO))
{
}

OperatingSample operating_sample(const Sample &s, double gearbox_ratio)
{
    const double shaft_speed = s.state.shaft_speed_rad_s;
    return {s.connected, shaft_speed * gearbox_ratio, -static_cast<double>(s.outputs.shaft_torque_nm) * shaft_speed,
            static_cast<double>(s.outputs.electrical_power_kw) * 1000.0};
}

void RangeJudge::take(const Sample &s)
{
    // Most steps: speed and connection alone say the step is inside, and the
    // rest of the sample is not needed.
    if (quiet_step(range_, s.connected, s.state.shaft_speed_rad_s * ratio_)) {
        was_outside_ = false;
        return;
    }
    judge(s);
}

void RangeJudge::judge(const Sample &s)
{
    const std::uint32_t broken = record_range_step(excursions_, range_, s.time_s, operating_sample(s, ratio_));
    const bool outside = broken != 0;
    if (outside && !was_outside_) {
        ++interval_count_;
        if (intervals_.size() < KEPT_INTERVALS) {
            intervals_.push_back({s.time_s, s.time_s, 0});
        }
    }
    if (outside && static_cast<std::size_t>(interval_count_) == intervals_.size()) {
        intervals_.back().last_time_s = s.time_s;
        intervals_.back().rules |= broken;
    }
    was_outside_ = outside;
}
