#include "run_report.h"

#include "json_writer.h"
#include "version.h"

namespace {

void optional_path(JsonWriter &json, const char *key, const std::string &path)
{
    json.key(key);
    if (path.empty()) {
        json.null();
    } else {
        json.value(path);
    }
}

void strings(JsonWriter &json, const char *key, const std::vector<std::string> &items)
{
    json.key(key).begin_array();
    for (const std::string &item : items) {
        json.value(item);
    }
    json.end_array();
}

void time_figures(JsonWriter &json, const RunFigures &f)
{
    json.key("time").begin_object();
    json.key("method").value(f.method);
    json.key("step_s").value(f.step_s);
    json.key("start_s").value(f.start_s);
    json.key("end_s").value(f.end_s);
    json.key("steps").value(f.steps);
    json.key("library_calls").value(f.library_calls);
    json.end_object();
}

void event_figures(JsonWriter &json, const RunFigures &f)
{
    json.key("events").begin_array();
    for (const EventOutcome &e : f.events) {
        json.begin_object();
        json.key("line").value(e.line);
        json.key("action").value(e.action);
        json.key("fired").value(e.fired);
        json.key("time_s").value(e.time_s);  // NaN, so null, when it never fired
        json.end_object();
    }
    json.end_array();
    json.key("cut_ins").begin_array();
    for (const CutInFigures &cut : f.cut_ins) {
        json.begin_object();
        json.key("time_s").value(cut.time_s);
        json.key("softstart_end_s").value(cut.softstart_end_s);
        json.key("softstart_calls").value(cut.softstart_calls);
        json.end_object();
    }
    json.end_array();
}

void balance_figures(JsonWriter &json, const EnergyBalance &b)
{
    json.key("energy_balance").begin_object();
    json.key("aero_j").value(b.aero_j);
    json.key("generator_and_brake_j").value(b.generator_and_brake_j);
    json.key("damping_j").value(b.damping_j);
    json.key("stored_j").value(b.stored_j);
    json.key("residual_j").value(b.residual_j);
    json.key("relative").value(b.relative);
    json.key("tolerance").value(ENERGY_BALANCE_TOLERANCE);
    json.key("closed").value(b.closed);
    json.end_object();
}

// The contract other tools read: null when the run stayed in range.
void range_figures(JsonWriter &json, const RangeFigures &r)
{
    json.key("operating_range").begin_object();
    json.key("overspeed_factor").value(r.overspeed_factor);
    json.key("overspeed_limit_rpm").value(r.overspeed_limit_rpm);
    json.key("pullout_slip_pu").value(r.pullout_slip_pu);
    json.end_object();
    json.key("outside_range");
    if (!r.outside) {
        json.null();
        return;
    }
    const OutsideRange &o = *r.outside;
    json.begin_object();
    json.key("steps").value(o.steps);
    json.key("first_time_s").value(o.first_time_s);
    json.key("last_time_s").value(o.last_time_s);
    json.key("duration_s").value(o.duration_s);
    json.key("extreme_slip_pu").value(o.extreme_slip_pu);
    json.key("lowest_generating_power_kw").value(o.lowest_generating_power_kw);
    json.key("top_generator_speed_rpm").value(o.top_generator_speed_rpm);
    json.key("overspeed_limit_rpm").value(r.overspeed_limit_rpm);
    json.key("rules").begin_array();
    for (const std::uint32_t rule : o.rules) {
        json.value(range_rule_key(rule));
    }
    json.end_array();
    json.end_object();
}

} // namespace

std::string summary_json(const RunReport &report)
{
    const RunFigures &f = report.figures;
    JsonWriter json;
    json.begin_object();
    json.key("format").value(1);
    json.key("genhost_version").value(genhost_version());
    json.key("library_version").value(report.library_version);
    json.key("command").value("simulate");
    json.key("scenario").value(report.scenario);
    json.key("library").value(report.library);
    json.key("status").value(report.exit_status == 0 ? "ok" : "failed");
    json.key("exit_status").value(report.exit_status);
    strings(json, "messages", report.messages);
    strings(json, "warnings", report.warnings);
    time_figures(json, f);
    event_figures(json, f);
    json.key("softstart_lines").value(f.softstart_lines);
    json.key("softstart_window_calls").value(f.softstart_window_calls);
    json.key("peak_shaft_torque_nm").value(f.peak_shaft_torque_nm);
    json.key("peak_shaft_torque_time_s").value(f.peak_shaft_torque_time_s);
    json.key("peak_electrical_power_kw").value(f.peak_electrical_power_kw);
    json.key("peak_electrical_power_time_s").value(f.peak_electrical_power_time_s);
    json.key("final_electrical_power_kw").value(f.final_electrical_power_kw);
    json.key("electrical_energy_kwh").value(f.electrical_energy_kwh);
    json.key("final_rotor_speed_rad_s").value(f.final_rotor_speed_rad_s);
    json.key("final_generator_speed_rpm").value(f.final_generator_speed_rpm);
    json.key("final_slip").value(f.final_slip);
    json.key("rated_slip").value(f.rated_slip);
    json.key("final_aero_torque_nm").value(f.final_aero_torque_nm);
    json.key("final_generator_and_brake_torque_nm").value(f.final_generator_and_brake_torque_nm);
    json.key("settle_time_s").value(f.settle_time_s);
    json.key("settle_band_rpm").value(f.settle_band_rpm);
    json.key("peak_brake_torque_nm").value(f.peak_brake_torque_nm);
    json.key("lowest_rotor_speed_rad_s").value(f.lowest_rotor_speed_rad_s);
    json.key("lowest_rotor_speed_time_s").value(f.lowest_rotor_speed_time_s);
    json.key("at_rest_time_s").value(f.at_rest_time_s);
    json.key("non_finite_time_s").value(f.non_finite_time_s);
    balance_figures(json, f.balance);
    range_figures(json, f.range);
    json.key("outputs").begin_object();
    optional_path(json, "csv", report.outputs.csv);
    optional_path(json, "plot", report.outputs.plot);
    optional_path(json, "softstart_log", report.outputs.softstart_log);
    optional_path(json, "summary_json", report.outputs.summary_json);
    json.end_object();
    json.end_object();
    return json.text();
}
