#include "run_figures.h"

#include "ratings.h"

#include <cmath>
#include <cstdio>

namespace {

EnergyBalance energy_balance(const Sample &end, const RunRecord &record)
{
    const DrivetrainState &y = end.state;
    EnergyBalance b{};
    b.aero_j = y.aero_energy;
    b.generator_and_brake_j = y.library_work;
    b.damping_j = y.damping_energy;
    b.stored_j = record.kinetic_energy_end - record.kinetic_energy_start;
    b.residual_j = b.aero_j + b.generator_and_brake_j - b.damping_j - b.stored_j;
    const double scale = std::fmax(std::fmax(std::fabs(b.aero_j), std::fabs(b.generator_and_brake_j)), std::fabs(b.stored_j));
    if (!std::isfinite(b.residual_j) || !std::isfinite(scale)) {
        b.relative = NAN;  // fmax passes over a NaN: the quotient must not
    } else {
        b.relative = scale > 0.0 ? b.residual_j / scale : 0.0;
    }
    b.closed = std::fabs(b.relative) <= ENERGY_BALANCE_TOLERANCE;
    return b;
}

// From the last cut-in until the speed stays within the band of its final
// value: the end of the last block that strays from it. Never settled when
// that is the final block.
std::optional<double> settle_time(const RunSummary &summary, double final_rpm, double band_rpm)
{
    if (!summary.last_cut_in_s || summary.since_cut_in.empty() || !std::isfinite(final_rpm)) {
        return std::nullopt;
    }
    const auto &blocks = summary.since_cut_in;
    for (std::size_t i = blocks.size(); i-- > 0;) {
        const SpeedBlock &b = blocks[i];
        if (b.highest_rpm - final_rpm > band_rpm || final_rpm - b.lowest_rpm > band_rpm) {
            if (i + 1 == blocks.size()) {
                return std::nullopt;
            }
            return blocks[i + 1].first_time_s - *summary.last_cut_in_s;
        }
    }
    return 0.0;
}

RangeFigures range_figures(const RangeJudge &judge, double step_s)
{
    const OperatingRange &range = judge.range();
    RangeFigures f{};
    f.overspeed_factor = judge.overspeed_factor();
    f.overspeed_limit_rpm = range.overspeed_limit_rad_s / RPM_TO_RAD_S;
    f.pullout_slip_pu = range.pullout_slip_pu;
    const RangeExcursions &e = judge.excursions();
    if (!e.any()) {
        return f;
    }
    OutsideRange out{};
    out.steps = e.steps;
    out.first_time_s = e.first_time_s;
    out.last_time_s = e.last_time_s;
    out.duration_s = static_cast<double>(e.steps) * step_s;
    out.extreme_slip_pu = e.extreme_slip_pu;
    if (e.generating_outside) {
        out.lowest_generating_power_kw = e.lowest_generating_power_w / 1000.0;
    }
    out.top_generator_speed_rpm = e.top_speed_rad_s / RPM_TO_RAD_S;
    for (const std::uint32_t rule : {RANGE_RULE_PULLOUT_SLIP, RANGE_RULE_POWER_SIGN, RANGE_RULE_OVERSPEED}) {
        if ((e.rules & rule) != 0) {
            out.rules.push_back(rule);
        }
    }
    out.intervals = judge.intervals();
    out.interval_count = judge.interval_count();
    f.outside = out;
    return f;
}

} // namespace

RunFigures run_figures(const Scenario &s, const GeneratorModel &model, const RunSummary &summary, const RangeJudge &range,
                       const RunRecord &record, long softstart_lines)
{
    const GeneratorRatings r = derive_ratings(s.generator);
    const Sample &end = summary.last();
    RunFigures f{};
    f.method = s.time.method == Integrator::RungeKutta4 ? "rk4" : "heun";
    f.step_s = s.time.step_s;
    f.start_s = s.time.start_s;
    f.end_s = end.time_s;
    f.steps = end.step;
    f.library_calls = model.calls();
    f.events = record.events;
    for (const CutIn &cut : model.cut_ins()) {
        f.cut_ins.push_back({cut.time_s, cut.window_calls > 0 ? std::optional<double>(cut.last_window_call_s) : std::nullopt,
                             cut.window_calls});
    }
    f.softstart_lines = softstart_lines;
    f.softstart_window_calls = model.window_calls();
    f.peak_shaft_torque_nm = summary.peak_torque_nm;
    f.peak_shaft_torque_time_s = summary.peak_torque_time_s;
    f.peak_electrical_power_kw = summary.peak_power_kw;
    f.peak_electrical_power_time_s = summary.peak_power_time_s;
    f.final_electrical_power_kw = end.outputs.electrical_power_kw;
    f.electrical_energy_kwh = summary.electrical_energy_kwh;
    f.final_rotor_speed_rad_s = end.state.rotor_speed_rad_s;
    f.final_rotor_speed_rpm = end.state.rotor_speed_rad_s / RPM_TO_RAD_S;
    f.final_generator_speed_rpm = generator_speed_rpm(end.state.shaft_speed_rad_s, r.gearbox_ratio);
    f.final_slip = (end.state.shaft_speed_rad_s * r.gearbox_ratio - r.synchronous_speed_rad_s) / r.synchronous_speed_rad_s;
    f.rated_slip = r.rated_slip;
    f.final_aero_torque_nm = end.aero_torque_nm;
    f.final_generator_and_brake_torque_nm = end.outputs.shaft_torque_nm;
    f.settle_band_rpm = SETTLE_BAND_OF_RATED_SLIP * std::fabs(r.rated_speed_rad_s - r.synchronous_speed_rad_s) / RPM_TO_RAD_S;
    f.settle_time_s = settle_time(summary, f.final_generator_speed_rpm, f.settle_band_rpm);
    f.peak_brake_torque_nm = summary.peak_brake_torque_nm;
    f.lowest_rotor_speed_rad_s = summary.lowest_rotor_speed;
    f.lowest_rotor_speed_time_s = summary.lowest_rotor_speed_time_s;
    if (summary.last_brake_on_s >= 0.0) {
        f.brake_on_since_s = summary.last_brake_on_s;
    }
    if (summary.rest_time_s >= 0.0) {
        f.at_rest_time_s = summary.rest_time_s;
    }
    f.balance = energy_balance(end, record);
    f.range = range_figures(range, s.time.step_s);
    if (!record.finite) {
        f.non_finite_time_s = record.non_finite_time_s;
    }
    return f;
}

std::vector<std::string> run_failures(const RunFigures &f)
{
    std::vector<std::string> failures;
    char text[200];  // the sentence with its numbers always fits
    if (f.non_finite_time_s) {
        (void)std::snprintf(text, sizeof text, "the drivetrain's state became non-finite (NaN or infinite) at %.6f s; "
                            "the run stopped there", *f.non_finite_time_s);
        failures.emplace_back(text);
    } else if (!f.balance.closed) {
        (void)std::snprintf(text, sizeof text, "the energy balance does not close: residual %.3g of the largest term, "
                            "tolerance %g", f.balance.relative, ENERGY_BALANCE_TOLERANCE);
        failures.emplace_back(text);
    }
    // One line per call inside a window: fewer lines is a log that lost
    // some (a full disk), any other count a mirror that no longer follows
    // the library.
    if (f.softstart_lines != f.softstart_window_calls) {
        (void)std::snprintf(text, sizeof text, "the library wrote %ld soft-start lines for %ld calls inside soft-start windows",
                            f.softstart_lines, f.softstart_window_calls);
        failures.emplace_back(text);
    }
    return failures;
}
