#include "scenario.h"

#include "generator_parameter_file.h"
#include "generator_table.h"
#include "switch_event_reading.h"
#include "toml_reader.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

namespace {

double positive(TomlTable &t, const std::string &key, const std::string &unit)
{
    const double value = t.number(key, unit);
    if (!(std::isfinite(value) && value > 0.0)) {
        t.fail(key, "must be a positive finite number of " + unit);
    }
    return value;
}

// A table of points whose first coordinates rise strictly and whose values
// are all finite.
Points rising_table(TomlTable &t, const std::string &key, const std::string &hint)
{
    Points table = t.pairs(key, hint);
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!std::isfinite(table[i].first) || !std::isfinite(table[i].second)) {
            t.fail(key, "entry " + std::to_string(i + 1) + " is not finite");
        }
        if (i > 0 && !(table[i].first > table[i - 1].first)) {
            t.fail(key, "entry " + std::to_string(i + 1) + ": the first numbers must rise strictly");
        }
    }
    return table;
}

Drivetrain read_drivetrain(TomlTable t)
{
    t.accepts({"rotor_inertia_kgm2", "generator_inertia_kgm2", "shaft_stiffness_nm_per_rad", "shaft_damping_nms_per_rad"});
    Drivetrain d{};
    d.rotor_inertia_kgm2 = positive(t, "rotor_inertia_kgm2", "kg m^2");
    d.generator_inertia_kgm2 = positive(t, "generator_inertia_kgm2", "kg m^2 on the generator side");
    const bool stiff = t.has("shaft_stiffness_nm_per_rad");
    const bool damped = t.has("shaft_damping_nms_per_rad");
    if (stiff || damped) {
        TorsionalShaft shaft{};
        shaft.stiffness_nm_per_rad = positive(t, "shaft_stiffness_nm_per_rad", "N m/rad");
        shaft.damping_nms_per_rad = t.number("shaft_damping_nms_per_rad", "N m s/rad; 0 for none");
        if (!(std::isfinite(shaft.damping_nms_per_rad) && shaft.damping_nms_per_rad >= 0.0)) {
            t.fail("shaft_damping_nms_per_rad", "must be a finite number, zero or more");
        }
        d.shaft = shaft;
    }
    t.reject_unknown_keys();
    return d;
}

AeroSettings read_aero(TomlTable t)
{
    t.accepts({"model", "torque_nm", "torque_nm_by_time", "radius_m", "air_density_kg_m3", "cp_by_tip_speed_ratio",
               "wind_m_s_by_time"});
    AeroSettings a{};
    const std::string model = t.text("model", "\"constant\", \"table\" or \"rotor\"");
    if (model == "constant") {
        a.kind = AeroSettings::Kind::Constant;
        a.constant_torque_nm = t.number("torque_nm", "N m on the low-speed shaft");
        if (!std::isfinite(a.constant_torque_nm)) {
            t.fail("torque_nm", "must be finite");
        }
    } else if (model == "table") {
        a.kind = AeroSettings::Kind::TimeTable;
        a.torque_table = rising_table(t, "torque_nm_by_time", "[[time s, torque N m], ...]");
    } else if (model == "rotor") {
        a.kind = AeroSettings::Kind::Rotor;
        a.radius_m = positive(t, "radius_m", "m");
        a.air_density = positive(t, "air_density_kg_m3", "kg/m^3");
        a.cp_curve = rising_table(t, "cp_by_tip_speed_ratio", "[[tip-speed ratio, power coefficient], ...]");
        if (a.cp_curve.front().first < 0.0) {
            t.fail("cp_by_tip_speed_ratio", "tip-speed ratios must be zero or more");
        }
        if (a.cp_curve.front().first == 0.0 && a.cp_curve.front().second != 0.0) {
            t.fail("cp_by_tip_speed_ratio", "the power coefficient at tip-speed ratio 0 must be 0, "
                   "or the torque at standstill is infinite");
        }
        a.wind_steps = rising_table(t, "wind_m_s_by_time", "[[time s, wind speed m/s], ...]");
        for (const auto &[time, wind] : a.wind_steps) {
            if (wind < 0.0) {
                t.fail("wind_m_s_by_time", "wind speeds must be zero or more");
            }
        }
    } else {
        t.fail("model", "expected \"constant\", \"table\" or \"rotor\", found \"" + model + "\"");
    }
    t.reject_unknown_keys();
    return a;
}

TimeGrid read_time(TomlTable t)
{
    t.accepts({"start_s", "end_s", "step_s", "method", "output_every"});
    TimeGrid g{};
    g.start_s = t.number("start_s", "s");
    g.end_s = t.number("end_s", "s");
    g.step_s = positive(t, "step_s", "s");
    if (!std::isfinite(g.start_s)) {
        t.fail("start_s", "must be finite");
    }
    if (!std::isfinite(g.end_s)) {
        t.fail("end_s", "must be finite");
    }
    if (!(std::fabs(g.end_s) <= static_cast<double>(FLT_MAX))) {
        t.fail("end_s", "beyond the range of the library's 32-bit time channel");
    }
    if (g.start_s < 0.0) {
        t.fail("start_s", "must not be negative: the library recognises no time step until the time exceeds 0, "
               "so its lags would stand still");
    }
    if (!(g.end_s > g.start_s)) {
        t.fail("end_s", "the end time must lie after the start time");
    }
    const std::string method = t.optional_text("method").value_or("rk4");
    if (method == "rk4") {
        g.method = Integrator::RungeKutta4;
    } else if (method == "heun") {
        g.method = Integrator::PredictorCorrector;
    } else {
        t.fail("method", "expected \"rk4\" or \"heun\", found \"" + method + "\"");
    }
    g.output_every = t.optional_integer("output_every").value_or(1);
    if (g.output_every < 1) {
        t.fail("output_every", "must be 1 or more");
    }
    if (const auto problem = time_grid_problem(g)) {
        t.fail("step_s", *problem);
    }
    t.reject_unknown_keys();
    return g;
}

InitialState read_initial(TomlTable t)
{
    t.accepts({"rotor_speed_rpm", "generator", "brake"});
    InitialState s{};
    s.rotor_speed_rpm = t.number("rotor_speed_rpm", "rpm of the low-speed shaft");
    if (!std::isfinite(s.rotor_speed_rpm)) {
        t.fail("rotor_speed_rpm", "must be finite");
    }
    s.generator_on = t.switch_state("generator");
    s.brake_on = t.switch_state("brake");
    t.reject_unknown_keys();
    return s;
}

SwitchEvent read_event(TomlTable t)
{
    t.accepts(switch_event_keys());
    t.reject_unaccepted_keys();
    const std::optional<SwitchEvent> e = read_switch_event(t.strict());
    t.reject_unknown_keys();
    return e.value();  // a fault has thrown already
}

} // namespace

std::optional<std::string> time_grid_problem(const TimeGrid &g)
{
    if (!(g.step_s > 0.0) || !std::isfinite(g.step_s)) {
        return "the step must be a positive finite number of seconds";
    }
    if (!(g.end_s > g.start_s)) {
        return "the end time must lie after the start time";
    }
    // The library's time channel is a 32-bit float: an end time beyond its
    // range would reach the library as an infinity.
    if (!(std::fabs(g.end_s) <= static_cast<double>(FLT_MAX))) {
        return "the end time must be a finite number of seconds that a 32-bit float can hold";
    }
    // Counted in double first: a quotient beyond any integer has no step count.
    if (!((g.end_s - g.start_s) / g.step_s <= 2e9)) {
        return "more than 2e9 steps from start to end";
    }
    if (g.step_count() < 1) {
        return "the run from start to end is shorter than one step";
    }
    // The library sees time as a 32-bit float: every call time, midpoints
    // included, must still be a distinct float at the end of the run.
    const double sub_step = g.method == Integrator::RungeKutta4 ? g.step_s / 2.0 : g.step_s;
    const float end = static_cast<float>(g.end_s);
    const double spacing = static_cast<double>(std::nextafter(end, INFINITY) - end);
    if (sub_step < 4.0 * spacing) {
        char text[200];  // the sentence with its two numbers always fits
        (void)std::snprintf(text, sizeof text, "too short for a 32-bit time channel: calls %g s apart come within four float "
                            "spacings (%g s) of each other at the end time", sub_step, spacing);
        return std::string(text);
    }
    return std::nullopt;
}

long long TimeGrid::step_count() const
{
    // The grid is start + n * step; a last step that would overshoot the end
    // by less than a millionth of a step is taken as landing on it.
    return static_cast<long long>(std::floor((end_s - start_s) / step_s + 1e-6));
}

Scenario load_scenario(const std::string &path)
{
    const TomlDocument document = parse_toml_file(path);
    TomlTable root(document.root());
    root.accepts({"generator", "drivetrain", "aero", "time", "initial", "event"});
    Scenario s;
    s.file = path;
    s.generator = read_generator_table(root.table("generator").strict());
    root.stop_at_fault();
    s.drivetrain = read_drivetrain(root.table("drivetrain"));
    s.aero = read_aero(root.table("aero"));
    s.time = read_time(root.table("time"));
    s.initial = read_initial(root.table("initial"));
    for (const TomlTable &event : root.optional_table_array("event")) {
        s.events.push_back(read_event(event));
    }
    root.reject_unknown_keys();
    return s;
}

bool is_scenario_file(const std::string &path)
{
    const std::vector<std::string> tables = parse_toml_file(path).root().given_keys();
    return std::any_of(tables.begin(), tables.end(), [](const std::string &key) { return key != "generator"; });
}

GeneratorParameters load_generator_of(const std::string &path)
{
    return is_scenario_file(path) ? load_scenario(path).generator : load_parameter_file(path);
}
