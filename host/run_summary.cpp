#include "run_summary.h"

#include <algorithm>
#include <cmath>

namespace {

// At most this many blocks of generator speed: the settling time is known to
// within one block, (steps / 20000 + 1) steps.
constexpr long long MOST_SPEED_BLOCKS = 20000;

} // namespace

RunSummary::RunSummary(double step_s, long long step_count, double gearbox_ratio)
    : step_s_(step_s), block_steps_(step_count / MOST_SPEED_BLOCKS + 1), ratio_(gearbox_ratio)
{
    // Room for every block the run can fill, so that following the speed
    // never moves them.
    since_cut_in.reserve(static_cast<std::size_t>((step_count + 1) / block_steps_ + 1));
}

inline void RunSummary::extend(Intervals &intervals, bool on, double t, bool was_on)
{
    if (on && !was_on) {
        intervals.emplace_back(t, t);
    } else if (on || was_on) {
        intervals.back().second = t;  // on, or off now: it lasted until this step
    }
}

template <bool FRESH>
inline void RunSummary::follow_speed(const Sample &s)
{
    if (s.connected && (FRESH || !last_.connected)) {
        last_cut_in_s = s.time_s;
        since_cut_in.clear();
        in_block_ = 0;
    }
    if (!last_cut_in_s) {
        return;
    }
    const double rpm = generator_speed_rpm(s.state.shaft_speed_rad_s, ratio_);
    if (in_block_ == 0) {
        since_cut_in.push_back({s.time_s, s.time_s, rpm, rpm});
    }
    SpeedBlock &block = since_cut_in.back();
    block.last_time_s = s.time_s;
    block.lowest_rpm = std::min(block.lowest_rpm, rpm);
    block.highest_rpm = std::max(block.highest_rpm, rpm);
    if (++in_block_ == block_steps_) {
        in_block_ = 0;
    }
}

template <bool FRESH>
inline void RunSummary::add(const Sample &s)
{
    extend(generator_on, s.switches.generator_on, s.time_s, !FRESH && last_.switches.generator_on);
    extend(softstart, s.softstart_window, s.time_s, !FRESH && last_.softstart_window);
    extend(brake_on, s.switches.brake_on, s.time_s, !FRESH && last_.switches.brake_on);

    const double torque = s.outputs.shaft_torque_nm;
    if (FRESH || std::fabs(torque) > std::fabs(peak_torque_nm)) {
        peak_torque_nm = torque;
        peak_torque_time_s = s.time_s;
    }
    const double power = s.outputs.electrical_power_kw;
    if (FRESH || std::fabs(power) > std::fabs(peak_power_kw)) {
        peak_power_kw = power;
        peak_power_time_s = s.time_s;
    }
    if (!s.connected && std::fabs(torque) > std::fabs(peak_brake_torque_nm)) {
        peak_brake_torque_nm = torque;
    }
    if (FRESH || s.state.rotor_speed_rad_s < lowest_rotor_speed) {
        lowest_rotor_speed = s.state.rotor_speed_rad_s;
        lowest_rotor_speed_time_s = s.time_s;
    }
    if (!FRESH) {  // trapezoid between accepted steps, kW s -> kWh
        electrical_energy_kwh += 0.5 * (last_.outputs.electrical_power_kw + s.outputs.electrical_power_kw) * step_s_ / 3600.0;
    }
    const double rotor = s.state.rotor_speed_rad_s;
    if (s.switches.brake_on && (FRESH || !last_.switches.brake_on)) {
        last_brake_on_s = s.time_s;
        first_rest_s = -1.0;
        rest_since_s = -1.0;
        lowest_braked_speed = rotor;
        lowest_braked_speed_time_s = s.time_s;
    }
    if (last_brake_on_s >= 0.0) {
        // At rest only while it stays there: a rotor that turns again, either
        // way, is no longer at rest, brake on or not.
        const bool resting = std::fabs(rotor) < REST_SPEED_RAD_S;
        if (resting && rest_since_s < 0.0) {
            rest_since_s = s.time_s;
            if (first_rest_s < 0.0) {
                first_rest_s = s.time_s;
            }
        }
        if (!resting) {
            rest_since_s = -1.0;
        }
        if (rotor < lowest_braked_speed) {
            lowest_braked_speed = rotor;
            lowest_braked_speed_time_s = s.time_s;
        }
    }
    follow_speed<FRESH>(s);
}

// The first sample is told apart once, not at every comparison.
void RunSummary::take(const Sample &s)
{
    if (first_) {
        add<true>(s);
        first_ = false;
    } else {
        add<false>(s);
    }
    last_ = s;
}
