#include "run_report.h"

#include "version.h"

#include <cmath>

namespace {

const char *integrator_name(const std::string &method)
{
    return method == "rk4" ? "rk4" : "heun (predictor-corrector)";
}

// A ratio that is not a number says so: never a tidy 0.
std::string ratio_text(double value, const char *format)
{
    if (std::isnan(value)) {
        return "NaN";
    }
    char text[64];  // one number always fits
    (void)std::snprintf(text, sizeof text, format, value);
    return text;
}

void print_events(std::FILE *out, const RunFigures &f)
{
    for (const EventOutcome &e : f.events) {
        if (e.fired) {
            (void)std::fprintf(out, "event:               %.6f s  %s  (line %ld)\n", e.time_s, e.action.c_str(), e.line);
        } else {
            (void)std::fprintf(out, "event:               never fired  %s  (line %ld)\n", e.action.c_str(), e.line);
        }
    }
}

void print_cut_ins(std::FILE *out, const RunFigures &f)
{
    if (f.cut_ins.empty()) {
        (void)std::fprintf(out, "cut-in:              none\n");
    }
    for (const CutInFigures &cut : f.cut_ins) {
        (void)std::fprintf(out, "cut-in:              %.6f s\n", cut.time_s);
        if (cut.softstart_end_s) {
            (void)std::fprintf(out, "soft-start window:   %.6f s to %.6f s, %ld calls\n", cut.time_s, *cut.softstart_end_s,
                               cut.softstart_calls);
        } else {
            (void)std::fprintf(out, "soft-start window:   none\n");
        }
    }
    (void)std::fprintf(out, "soft-start lines:    %ld written by the library, %ld calls inside windows%s\n", f.softstart_lines,
                       f.softstart_window_calls, f.softstart_lines == f.softstart_window_calls ? "" : "  (MISMATCH)");
    if (!f.cut_ins.empty()) {
        if (f.settle_time_s) {
            (void)std::fprintf(out, "settled:             %.6f s after the last cut-in (within %.3g rpm of the final speed)\n",
                               *f.settle_time_s, f.settle_band_rpm);
        } else {
            (void)std::fprintf(out, "settled:             not within %.3g rpm of the final speed by the end\n", f.settle_band_rpm);
        }
    }
}

void print_brake(std::FILE *out, const RunFigures &f)
{
    if (!f.brake_on_since_s) {
        return;
    }
    (void)std::fprintf(out, "peak brake torque:   %.6g N m on the low-speed shaft\n", f.peak_brake_torque_nm);
    if (f.at_rest_time_s) {
        (void)std::fprintf(out, "at rest:             %.6f s (below %g rad/s), %.6f s after the brake came on\n",
                           *f.at_rest_time_s, REST_SPEED_RAD_S, *f.at_rest_time_s - *f.brake_on_since_s);
    } else {
        (void)std::fprintf(out, "at rest:             not reached (brake on since %.6f s)\n", *f.brake_on_since_s);
    }
}

void print_range(std::FILE *out, const RangeFigures &r)
{
    if (!r.outside) {
        (void)std::fprintf(out, "operating range:     stayed in it (slip within %g x rated slip, generator below %.6g rpm)\n",
                           r.pullout_slip_pu, r.overspeed_limit_rpm);
        return;
    }
    const OutsideRange &o = *r.outside;
    (void)std::fprintf(out, "outside range:       %ld steps (%.6g s) in %ld interval%s\n", o.steps, o.duration_s,
                       o.interval_count, o.interval_count == 1 ? "" : "s");
    for (const RangeInterval &i : o.intervals) {
        std::string keys;
        for (const std::uint32_t rule : o.rules) {
            if ((i.rules & rule) != 0) {
                keys += std::string(keys.empty() ? "" : ", ") + range_rule_key(rule);
            }
        }
        (void)std::fprintf(out, "  from %.6f s to %.6f s: %s\n", i.first_time_s, i.last_time_s, keys.c_str());
    }
    if (o.interval_count > static_cast<long>(o.intervals.size())) {
        (void)std::fprintf(out, "  and %ld more interval%s\n", o.interval_count - static_cast<long>(o.intervals.size()),
                           o.interval_count - static_cast<long>(o.intervals.size()) == 1 ? "" : "s");
    }
    std::string broken;
    for (const std::uint32_t rule : o.rules) {
        broken += std::string(broken.empty() ? "" : "; ") + range_rule_text(rule) + " (" + range_rule_key(rule) + ")";
    }
    (void)std::fprintf(out, "  broken:            %s\n", broken.c_str());
    (void)std::fprintf(out, "  extreme slip:      %.6g x rated slip (pull-out slip %g x rated slip)\n", o.extreme_slip_pu,
                       r.pullout_slip_pu);
    if (o.lowest_generating_power_kw) {
        (void)std::fprintf(out, "  lowest power:      %.6g kW electrical while generating\n", *o.lowest_generating_power_kw);
    }
    (void)std::fprintf(out, "  top speed:         generator %.6g rpm (overspeed limit %.6g rpm, %g x synchronous)\n",
                       o.top_generator_speed_rpm, r.overspeed_limit_rpm, r.overspeed_factor);
}

void print_outputs(std::FILE *out, const RunOutputs &o)
{
    const auto line = [out](const char *label, const std::string &path) {
        if (!path.empty()) {
            (void)std::fprintf(out, "%-21s%s\n", label, path == "-" ? "standard output" : path.c_str());
        }
    };
    line("csv:", o.csv);
    line("plot:", o.plot);
    line("soft-start log:", o.softstart_log);
    line("summary json:", o.summary_json);
}

} // namespace

void print_summary(std::FILE *out, const RunReport &report)
{
    const RunFigures &f = report.figures;
    (void)std::fprintf(out, "scenario:            %s\n", report.scenario.c_str());
    (void)std::fprintf(out, "library:             %s (version %s), genhost %s\n", report.library.c_str(),
                       report.library_version ? report.library_version->c_str() : "unknown", genhost_version());
    (void)std::fprintf(out, "integrator:          %s, step %g s, %g s to %g s, %lld steps, %lld library calls\n",
                       integrator_name(f.method), f.step_s, f.start_s, f.end_s, f.steps, f.library_calls);
    print_events(out, f);
    print_cut_ins(out, f);
    (void)std::fprintf(out, "peak torque:         %.6g N m on the low-speed shaft at %.6f s\n", f.peak_shaft_torque_nm,
                       f.peak_shaft_torque_time_s);
    (void)std::fprintf(out, "peak power:          %.6g kW electrical at %.6f s, final %.6g kW\n", f.peak_electrical_power_kw,
                       f.peak_electrical_power_time_s, f.final_electrical_power_kw);
    (void)std::fprintf(out, "energy produced:     %.6g kWh electrical\n", f.electrical_energy_kwh);
    (void)std::fprintf(out, "final speed:         rotor %.9g rad/s (%.6g rpm), generator %.9g rpm\n", f.final_rotor_speed_rad_s,
                       f.final_rotor_speed_rpm, f.final_generator_speed_rpm);
    (void)std::fprintf(out, "final slip:          %.9g (%s x rated slip %.9g)\n", f.final_slip,
                       ratio_text(f.final_slip / f.rated_slip, "%.6g").c_str(), f.rated_slip);
    (void)std::fprintf(out, "final torques:       aerodynamic %.9g N m, generator and brake %.9g N m\n", f.final_aero_torque_nm,
                       f.final_generator_and_brake_torque_nm);
    (void)std::fprintf(out, "lowest rotor speed:  %.9g rad/s at %.6f s\n", f.lowest_rotor_speed_rad_s, f.lowest_rotor_speed_time_s);
    print_brake(out, f);
    print_range(out, f.range);
    const EnergyBalance &b = f.balance;
    (void)std::fprintf(out, "energy balance:      aerodynamic %.9g J + generator and brake %.9g J - shaft damping %.9g J "
                       "- stored %.9g J = %.3g J (%s of the largest; %s to %g)\n",
                       b.aero_j, b.generator_and_brake_j, b.damping_j, b.stored_j, b.residual_j,
                       ratio_text(b.relative, "%.3g").c_str(), b.closed ? "closed" : "NOT CLOSED", ENERGY_BALANCE_TOLERANCE);
    for (const std::string &w : report.warnings) {
        (void)std::fprintf(out, "warning:             %s\n", w.c_str());
    }
    print_outputs(out, report.outputs);
    for (const std::string &m : report.messages) {
        (void)std::fprintf(out, "FAILED:              %s\n", m.c_str());
    }
}
