/*
 * Finds how a scenario's drivetrain oscillates about its steady operating point at each wind
 * speed, and reports it as CSV, picture, JSON and a printed table. run_modes makes its checks, has
 * study_wind produce one WindPoint per wind, and hands the finished list to writers that only read
 * it. A point can lack an operating point, or have one and still not be Ok, and each writer shows
 * as much as there is. Failures in closing the CSV, making the picture or writing the JSON are
 * collected rather than thrown on, so the later outputs are still tried.
 */
#include "commands.h"

#include "csv.h"
#include "input_error.h"
#include "json_writer.h"
#include "module_file.h"
#include "modes_plot.h"
#include "modes_study.h"
#include "operating_range.h"
#include "output_file.h"
#include "output_target.h"
#include "parameter_check.h"
#include "plot.h"
#include "ratings.h"
#include "scenario.h"
#include "stdout_capture.h"
#include "version.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>

namespace {

// Prints the findings, warnings included, before it decides, so the user sees the whole list and
// not just the first error. Only an error stops the run.
void judge_generator(const GeneratorParameters &parameters)
{
    const std::vector<Finding> findings = check_parameters(parameters);
    for (const Finding &f : findings) {
        (void)std::fprintf(stderr, "%s\n", describe_finding(parameters, f).c_str());
    }
    if (has_errors(findings)) {
        throw InputError(parameters.file + ": the generator parameters have errors (see above); run `genhost check`");
    }
}

// Chooses the winds to study: those of --wind if given, otherwise a single one taken from the
// scenario. A scenario or option that cannot lead to a steady point by wind is refused here,
// before any output is opened.
std::vector<double> winds_of(const Scenario &s, const ModesOptions &options)
{
    if (s.aero.kind == AeroSettings::Kind::TimeTable) {
        throw InputError(s.file + ": [aero] model \"table\" gives a torque by time, which has no steady operating point: "
                         "modes needs model \"rotor\" (or \"constant\")");
    }
    if (s.aero.kind == AeroSettings::Kind::Constant) {
        if (!options.wind.empty()) {
            throw InputError("--wind: " + s.file + " has a constant aerodynamic torque, which no wind changes");
        }
        // The NaN stands for no wind speed at all; the list still has one entry, so the scenario
        // is studied once.
        return {NAN};
    }
    if (!options.wind.empty()) {
        return wind_speeds(options.wind);
    }
    // Taking the last entry requires the rotor model to have at least one wind step.
    return {s.aero.wind_steps.back().second};  // the wind the scenario ends in
}

// Points into the WindPoint's own optional, so the result is valid only while that point lives
// unchanged; it is null when there is no such mode.
const Mode *torsional(const WindPoint &w) { return w.torsional.with_generator ? &*w.torsional.with_generator : nullptr; }
const Mode *torsional_held(const WindPoint &w) { return w.torsional.torque_held ? &*w.torsional.torque_held : nullptr; }

// Writes one row per wind whatever its status, so the rows match the winds asked for. Numbers that
// are missing become NaN, and the two flag columns tell whether an operating point was found and
// whether the point is Ok.
void write_csv(CsvWriter &csv, const std::vector<WindPoint> &points)
{
    csv.header({"wind_m_s", "operating_point", "in_range", "rotor_speed_rpm", "generator_speed_rpm", "slip",
                "aero_torque_nm", "generator_torque_nm", "electrical_power_kw", "aero_slope_nms_per_rad",
                "generator_slope_nms_per_rad", "generator_lag_s", "torsional_frequency_hz",
                "torsional_natural_frequency_hz", "torsional_damping_ratio", "torque_held_frequency_hz",
                "torque_held_damping_ratio", "electrical_damping_ratio"});
    for (const WindPoint &w : points) {
        // With NaN in all six fields a missing operating point needs no case of its own below: the
        // conversion to rpm leaves NaN as it is.
        const OperatingPoint p = w.point.value_or(OperatingPoint{NAN, NAN, NAN, NAN, NAN, NAN});
        // An operating point may exist although the status is not Ok. Its speeds, torques and
        // power are then still written, but the slopes and the lag are not.
        const bool ok = w.status == PointStatus::Ok;
        const Mode *m = torsional(w);
        const Mode *held = torsional_held(w);
        // The last column is the damping ratio with the generator less the one with its torque
        // held: 0.020 against 0.005 gives 0.015, the part the generator's response adds. It is NaN
        // unless both modes exist.
        csv << w.wind_m_s << int(w.point.has_value()) << int(ok) << p.speed_rad_s / RPM_TO_RAD_S
            << p.generator_speed_rpm << p.slip << p.aero_torque_nm << p.generator_torque_nm << p.electrical_power_kw
            << (ok ? w.model.aero_speed_slope_nms_per_rad : NAN) << (ok ? w.generator.slope_nms_per_rad : NAN)
            << (ok ? w.generator.lag_s : NAN) << (m != nullptr ? m->damped_frequency_hz : NAN)
            << (m != nullptr ? m->natural_frequency_hz : NAN) << (m != nullptr ? m->damping_ratio : NAN)
            << (held != nullptr ? held->damped_frequency_hz : NAN) << (held != nullptr ? held->damping_ratio : NAN)
            << (m != nullptr && held != nullptr ? m->damping_ratio - held->damping_ratio : NAN);
        csv.end_row();
    }
}

// Written row by row as nested arrays; a matrix without rows becomes an empty array.
void write_matrix(JsonWriter &j, const char *name, const Matrix &m)
{
    j.key(name).begin_array();
    for (const auto &row : m) {
        j.begin_array();
        for (const double x : row) {
            j.value(x);
        }
        j.end_array();
    }
    j.end_array();
}

void write_names(JsonWriter &j, const char *name, const std::vector<std::string> &names)
{
    j.key(name).begin_array();
    for (const std::string &n : names) {
        j.value(n);
    }
    j.end_array();
}

// In the usual form, x' = a x + b u and y = c x + d u, the name lists label the matrices: states
// the rows and columns of a, inputs the columns of b and d, outputs the rows of c and d. Names and
// matrices must therefore keep the same order.
void write_state_space(JsonWriter &j, const char *name, const StateSpace &s)
{
    j.key(name).begin_object();
    write_names(j, "states", s.states);
    write_names(j, "inputs", s.inputs);
    write_names(j, "outputs", s.outputs);
    write_matrix(j, "a", s.a);
    write_matrix(j, "b", s.b);
    write_matrix(j, "c", s.c);
    write_matrix(j, "d", s.d);
    j.end_object();
}

// JSON has no complex numbers, so the eigenvalue is split into its real and imaginary parts.
void write_mode(JsonWriter &j, const Mode &m)
{
    j.begin_object();
    j.key("eigenvalue_real").value(m.eigenvalue.real());
    j.key("eigenvalue_imag").value(m.eigenvalue.imag());
    j.key("oscillating").value(m.oscillating);
    j.key("frequency_hz").value(m.damped_frequency_hz);
    j.key("natural_frequency_hz").value(m.natural_frequency_hz);
    j.key("damping_ratio").value(m.damping_ratio);
    j.end_object();
}

void write_modes(JsonWriter &j, const char *name, const std::vector<Mode> &modes)
{
    j.key(name).begin_array();
    for (const Mode &m : modes) {
        write_mode(j, m);
    }
    j.end_array();
}

// Each point begins with the same keys up to the operating point. One that is not Ok then gets
// null for small_signal and torsional_mode and ends there, without the note, the mode lists or the
// state spaces, so a reader has to look at the status before using those keys.
void write_point(JsonWriter &j, const WindPoint &w)
{
    j.begin_object();
    j.key("wind_m_s").value(w.wind_m_s);
    j.key("status").value(point_status_key(w.status));
    j.key("message").value(w.message.empty() ? std::optional<std::string>() : std::optional<std::string>(w.message));
    j.key("range_rules").begin_array();
    // The broken rules are bits of one number and are tested one by one, so a point can list
    // several, in this order; with none broken the array stays empty.
    for (const std::uint32_t rule : {RANGE_RULE_PULLOUT_SLIP, RANGE_RULE_POWER_SIGN, RANGE_RULE_OVERSPEED}) {
        if ((w.broken_rules & rule) != 0U) {
            j.value(range_rule_key(rule));
        }
    }
    j.end_array();
    j.key("operating_point");
    // Tested apart from the status, so that a point which was found but is not Ok still shows
    // where it lies.
    if (w.point) {
        j.begin_object();
        j.key("rotor_speed_rad_s").value(w.point->speed_rad_s);
        j.key("rotor_speed_rpm").value(w.point->speed_rad_s / RPM_TO_RAD_S);
        j.key("generator_speed_rpm").value(w.point->generator_speed_rpm);
        j.key("slip").value(w.point->slip);
        j.key("aero_torque_nm").value(w.point->aero_torque_nm);
        j.key("generator_torque_nm").value(w.point->generator_torque_nm);
        j.key("electrical_power_kw").value(w.point->electrical_power_kw);
        j.end_object();
    } else {
        j.null();
    }
    // The point's object has to be closed on this path as well, or the next point would be written
    // inside it.
    if (w.status != PointStatus::Ok) {
        j.key("small_signal").null();
        j.key("torsional_mode").null();
        j.end_object();
        return;
    }
    j.key("small_signal").begin_object();
    j.key("aero_speed_slope_nms_per_rad").value(w.model.aero_speed_slope_nms_per_rad);
    j.key("aero_wind_slope_ns").value(w.model.aero_wind_slope_ns);
    j.key("generator_slope_nms_per_rad").value(w.generator.slope_nms_per_rad);
    j.key("generator_lag_s").value(w.generator.lag_s);
    j.key("generator_speed_step_rad_s").value(w.generator.speed_step_rad_s);
    j.key("rotor_inertia_kgm2").value(w.model.rotor_inertia_kgm2);
    j.key("generator_inertia_low_speed_kgm2").value(w.model.generator_inertia_kgm2);
    j.key("shaft_stiffness_nm_per_rad").value(w.model.stiffness_nm_per_rad);
    // The damping is given only together with a stiffness; without one it is passed as absent
    // rather than as a number.
    j.key("shaft_damping_nms_per_rad").value(w.model.stiffness_nm_per_rad ? std::optional<double>(w.model.damping_nms_per_rad)
                                                                          : std::optional<double>());
    j.end_object();
    j.key("torsional_mode");
    if (const Mode *m = torsional(w)) {
        // Read without a test: a torsional mode with the generator must come with its counterpart
        // at held torque. Code that fills a WindPoint has to set both or neither.
        const Mode &held = *w.torsional.torque_held;
        j.begin_object();
        j.key("frequency_hz").value(m->damped_frequency_hz);
        j.key("natural_frequency_hz").value(m->natural_frequency_hz);
        j.key("damping_ratio").value(m->damping_ratio);
        j.key("torque_held_frequency_hz").value(held.damped_frequency_hz);
        j.key("torque_held_damping_ratio").value(held.damping_ratio);
        j.key("electrical_damping_ratio").value(m->damping_ratio - held.damping_ratio);
        j.end_object();
    } else {
        j.null();
    }
    // Carries the reason when there is no torsional mode to report.
    j.key("torsional_note").value(w.torsional.why_none.empty() ? std::optional<std::string>()
                                                                : std::optional<std::string>(w.torsional.why_none));
    write_modes(j, "modes", w.modes);
    write_modes(j, "modes_torque_held", w.modes_torque_held);
    write_state_space(j, "state_space", w.with_generator);
    write_state_space(j, "state_space_torque_held", w.torque_held);
    j.end_object();
}

// The verdict is the caller's and covers the outputs as well as the points, so this must be called
// after the CSV and the picture are done. Outputs that were not asked for are passed as absent
// values, not as empty paths.
std::string summary_json(const ModesOptions &options, const std::vector<WindPoint> &points, bool all_ok)
{
    JsonWriter j;
    j.begin_object();
    j.key("command").value("modes");
    j.key("status").value(all_ok ? "ok" : "failed");
    j.key("scenario").value(options.scenario);
    j.key("library").value(options.library);
    j.key("library_version").value(library_version(options.library));
    j.key("genhost_version").value(genhost_version());
    j.key("points").begin_array();
    for (const WindPoint &w : points) {
        write_point(j, w);
    }
    j.end_array();
    j.key("outputs").begin_object();
    const auto path = [](const std::string &p) { return p.empty() ? std::optional<std::string>() : std::optional<std::string>(p); };
    j.key("csv").value(path(options.output));
    j.key("plot").value(path(options.plot));
    j.key("summary_json").value(path(options.summary_json));
    j.end_object();
    j.end_object();
    return j.text() + "\n";
}

void print_summary(std::FILE *to, const ModesOptions &options, const std::vector<WindPoint> &points)
{
    (void)std::fprintf(to, "scenario:  %s\nlibrary:   %s (version %s), genhost %s\n", options.scenario.c_str(),
                       options.library.c_str(), library_version(options.library).value_or("unknown").c_str(),
                       genhost_version());
    (void)std::fprintf(to, "%8s %10s %10s %12s %10s %10s %9s %9s %10s %9s %9s\n", "wind", "generator", "slip", "aero torque",
                       "power", "gen slope", "lag", "torsion", "damping", "held", "electric");
    (void)std::fprintf(to, "%8s %10s %10s %12s %10s %10s %9s %9s %10s %9s %9s\n", "m/s", "rpm", "", "kN m", "kW",
                       "MN m s/rad", "s", "Hz", "ratio", "ratio", "ratio");
    // A row can end early in three ways: without an operating point, with a status that is not Ok,
    // or without a torsional mode. The reason then takes the place of the remaining columns.
    for (const WindPoint &w : points) {
        if (!w.point) {
            (void)std::fprintf(to, "%8.3g  %s\n", w.wind_m_s, w.message.c_str());
            continue;
        }
        const OperatingPoint &p = *w.point;
        (void)std::fprintf(to, "%8.3g %10.4f %10.6f %12.2f %10.1f", w.wind_m_s, p.generator_speed_rpm, p.slip,
                           p.aero_torque_nm / 1000.0, p.electrical_power_kw);
        // The row printed so far has no line end, so each path from here on has to supply one.
        if (w.status != PointStatus::Ok) {
            (void)std::fprintf(to, "  %s\n", w.message.c_str());
            continue;
        }
        // Signed as in the CSV: the generator's torque on the shaft falls as its speed rises.
        (void)std::fprintf(to, " %10.4g %9.4g", w.generator.slope_nms_per_rad / 1e6, w.generator.lag_s);
        const Mode *m = torsional(w);
        if (m != nullptr) {
            // Relies on the held mode being there, as write_point does.
            const Mode &held = *w.torsional.torque_held;
            (void)std::fprintf(to, " %9.4f %10.5f %9.5f %9.5f\n", m->damped_frequency_hz, m->damping_ratio,
                               held.damping_ratio, m->damping_ratio - held.damping_ratio);
        } else {
            (void)std::fprintf(to, "  %s\n", w.torsional.why_none.c_str());
        }
    }
    for (const std::string &path : {options.output, options.plot, options.summary_json}) {
        if (!path.empty()) {
            (void)std::fprintf(to, "written:   %s\n", path.c_str());
        }
    }
}

// Lists only the outputs asked for. The CSV has to stay first, because run_modes opens it as the
// front of this list.
std::vector<NamedPath> outputs_of(const ModesOptions &options)
{
    std::vector<NamedPath> written;
    if (!options.output.empty()) {
        written.push_back({options.output, "the CSV (-o)"});
    }
    if (!options.plot.empty()) {
        written.push_back({options.plot, "the plot (--plot)"});
    }
    if (!options.summary_json.empty()) {
        written.push_back({options.summary_json, "the summary JSON (--summary-json)"});
    }
    return written;
}

} // namespace

// The order matters: options, scenario and paths are checked first, then the picture and the CSV
// are set up, and only then are the winds studied. A refusal therefore comes before the long work,
// and a failure after it does not throw the results away.
int run_modes(const ModesOptions &options)
{
    refuse_non_module(options.library);
    const Scenario scenario = load_scenario(options.scenario);
    judge_generator(scenario.generator);
    const std::vector<double> winds = winds_of(scenario, options);
    const std::vector<NamedPath> written = outputs_of(options);
    refuse_shared_files({{options.library, "the library (LIB)"}, {options.scenario, "the scenario"}}, written);
    for (const NamedPath &output : written) {
        (void)output_target(output);
    }
    if (!options.plot.empty()) {
        (void)picture_format(options.plot);
        // The quoted text is dropped; the call is made here so that a path it refuses ends the run
        // before the study.
        gnuplot_quoted(options.plot);
    }
    // Two documents in one stream could not be told apart by a program reading it.
    if (names_standard_output(options.output) && names_standard_output(options.summary_json)) {
        throw InputError("the CSV (-o) and the summary JSON (--summary-json) cannot both go to standard output");
    }
    std::unique_ptr<PlotFile> plot_file;
    if (!options.plot.empty()) {
        plot_file = std::make_unique<PlotFile>(NamedPath{options.plot, "the plot (--plot)"});
    }

    // Messages of outputs that failed once the results were there. They are printed at the end and
    // make the exit code a failure.
    std::vector<std::string> lost;
    std::unique_ptr<CsvWriter> csv;
    // Opened before the study, so that a path which cannot be opened ends the run at once.
    if (!options.output.empty()) {
        csv = std::make_unique<CsvWriter>(open_output(written.front()),
                                          options.output == "-" ? "standard output" : options.output);
    }
    std::vector<WindPoint> points;
    {
        // The probes cut their copies in: the soft-start lines they write
        // are counted and dropped.
        StdoutCapture capture({"", "the soft-start log"});
        points.reserve(winds.size());
        // Keeps the order of the winds, one point for each.
        std::transform(winds.begin(), winds.end(), std::back_inserter(points),
                       [&](double wind) { return study_wind(scenario, options.library, wind); });
        // The capture has to end before anything below prints, or the summary would be swallowed
        // with the soft-start lines.
        capture.finish();
    }
    bool all_ok = true;
    for (const WindPoint &w : points) {
        all_ok = all_ok && w.status == PointStatus::Ok;
    }
    if (csv) {
        write_csv(*csv, points);
        try {
            csv->close();
        } catch (const OutputError &error) {
            lost.emplace_back(error.what());
        }
    }
    if (plot_file) {
        const PlotResult result = run_gnuplot(modes_plot_script(*plot_file, "genhost modes " + scenario.file, points));
        // A missing gnuplot is only worth a note: nothing is added to the lost outputs, so the
        // exit code can still be EXIT_OK.
        if (result.outcome == PlotOutcome::GnuplotMissing) {
            (void)std::fprintf(stderr, "genhost: no picture: %s; the CSV is written all the same\n", result.message.c_str());
        } else {
            try {
                if (result.outcome == PlotOutcome::Failed) {
                    // Thrown only to be caught a few lines below, which gives this failure the
                    // same wording and the same path as one from finish, and skips finish for a
                    // picture that was not made.
                    throw_output_error(options.plot, "the picture was not written: " + result.message);
                }
                plot_file->finish();
            } catch (const OutputError &error) {
                lost.emplace_back(error.what());
            }
        }
    }
    // Written last of the files so that its status can tell of the others: with all points Ok but
    // a CSV that failed to close, it says "failed". Its own loss shows only on standard error and
    // in the exit code.
    if (!options.summary_json.empty()) {
        try {
            const int fd = open_output({options.summary_json, "the summary JSON (--summary-json)"});
            write_output(fd, options.summary_json == "-" ? "standard output" : options.summary_json,
                         summary_json(options, points, all_ok && lost.empty()));
        } catch (const OutputError &error) {
            lost.emplace_back(error.what());
        }
    }
    // If the CSV or the JSON goes to standard output, the table moves to standard error so as not
    // to mix with the data.
    const bool stdout_taken = names_standard_output(options.output) || names_standard_output(options.summary_json);
    print_summary(stdout_taken ? stderr : stdout, options, points);
    // The table already gives these reasons, but repeating them on standard error keeps them in
    // sight when the table is redirected to a file.
    for (const WindPoint &w : points) {
        if (w.status != PointStatus::Ok) {
            (void)std::fprintf(stderr, "genhost: wind %g m/s: %s\n", w.wind_m_s, w.message.c_str());
        }
    }
    for (const std::string &m : lost) {
        (void)std::fprintf(stderr, "genhost: %s\n", m.c_str());
    }
    // One wind that is not Ok is enough for EXIT_FAILED, even though the results of the others
    // have been written.
    return all_ok && lost.empty() ? EXIT_OK : EXIT_FAILED;
}
