#include "commands.h"

#include "csv.h"
#include "drivetrain.h"
#include "input_error.h"
#include "library_loader.h"
#include "output_file.h"
#include "module_file.h"
#include "output_target.h"
#include "parameter_check.h"
#include "plot.h"
#include "range_judge.h"
#include "ratings.h"
#include "run_report.h"
#include "run_summary.h"
#include "scenario.h"
#include "simulation_plot.h"
#include "step_check.h"
#include "stdout_capture.h"
#include "version.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

class CsvSamples : public SampleSink {
public:
    CsvSamples(CsvWriter &csv, long long every, double ratio) : csv_(csv), every_(every), ratio_(ratio)
    {
        csv_.header({"time_s", "rotor_speed_rad_s", "shaft_speed_rad_s", "generator_speed_rpm", "generator_switch",
                     "brake_switch", "connected", "softstart_window", "aero_torque_nm", "shaft_torque_nm",
                     "generator_brake_torque_nm", "electrical_power_kw"});
    }
    void take(const Sample &s) override
    {
        if (s.step % every_ != 0) {
            return;
        }
        csv_ << static_cast<float>(s.time_s) << s.state.rotor_speed_rad_s << static_cast<float>(s.state.shaft_speed_rad_s)
             << generator_speed_rpm(s.state.shaft_speed_rad_s, ratio_) << int(s.switches.generator_on)
             << int(s.switches.brake_on) << int(s.connected) << int(s.softstart_window) << s.aero_torque_nm
             << s.transmitted_torque_nm << s.outputs.shaft_torque_nm << s.outputs.electrical_power_kw;
        csv_.end_row();
    }

private:
    CsvWriter &csv_;
    long long every_;
    double ratio_;
};

void apply_overrides(Scenario &scenario, const SimulateOptions &options)
{
    if (options.step_s) {
        scenario.time.step_s = *options.step_s;
    }
    if (options.end_s) {
        scenario.time.end_s = *options.end_s;
    }
    if (options.output_every) {
        scenario.time.output_every = *options.output_every;
    }
    if (options.step_s || options.end_s) {
        if (const auto problem = time_grid_problem(scenario.time)) {
            throw InputError("--step/--end: " + *problem);
        }
    }
}

// Errors stop the run; warnings are shown and the run goes on.
void judge_parameters(const GeneratorParameters &parameters)
{
    const std::vector<Finding> findings = check_parameters(parameters);
    for (const Finding &f : findings) {
        (void)std::fprintf(stderr, "%s\n", describe_finding(parameters, f).c_str());
    }
    if (has_errors(findings)) {
        throw InputError(parameters.file + ": the generator parameters have errors (see above); run `genhost check`");
    }
}

struct RunResult {
    RunSummary summary;
    RangeJudge range;
    PlotSamples plot_samples;
    RunRecord record;
    long softstart_lines = 0;
};

// The run itself, with the library's standard output captured. An output
// lost on the way is recorded in the report; the figures stand all the same.
void run_captured(const SimulateOptions &options, const Scenario &scenario, GeneratorModel &model, RunResult &run,
                  RunReport &report)
{
    const double ratio = scenario.generator.at(GENERATOR_IN_GEARBOX_RATIO);
    std::unique_ptr<CsvWriter> csv;
    if (!options.output.empty()) {
        csv = std::make_unique<CsvWriter>(open_output({options.output, "the CSV (-o)"}),
                                          options.output == "-" ? "standard output" : options.output);
    }
    StdoutCapture capture({report.outputs.softstart_log, "the soft-start log"});
    std::unique_ptr<CsvSamples> csv_samples;
    std::vector<SampleSink *> sinks = {&run.summary, &run.range};
    if (csv) {
        capture.refuse_side_file(csv->descriptor(), options.output == "-" ? "standard output" : options.output);
        csv_samples = std::make_unique<CsvSamples>(*csv, scenario.time.output_every, ratio);
        sinks.push_back(csv_samples.get());
    }
    if (!options.plot.empty()) {
        sinks.push_back(&run.plot_samples);
    }
    run.record = run_drivetrain(scenario, model, sinks);
    run.softstart_lines = capture.line_count();
    const auto lost = [&report](const OutputError &error) { report.messages.emplace_back(error.what()); };
    try {
        capture.finish();
    } catch (const OutputError &error) {
        lost(error);
    }
    if (csv) {
        try {
            csv->close();
        } catch (const OutputError &error) {
            lost(error);
        }
    }
}

void draw_plot(PlotFile &file, const Scenario &scenario, const RunResult &run, RunReport &report, const std::string &plot)
{
    const GeneratorRatings ratings = derive_ratings(scenario.generator);
    const PlotResult result = run_gnuplot(simulation_plot_script(file, "genhost simulate " + scenario.file, run.plot_samples,
                                                                 run.summary, ratings.synchronous_speed_rad_s / RPM_TO_RAD_S,
                                                                 ratings.gearbox_ratio));
    if (result.outcome == PlotOutcome::GnuplotMissing) {
        (void)std::fprintf(stderr, "genhost: no picture: %s; the CSV is written all the same\n", result.message.c_str());
        return;
    }
    try {
        if (result.outcome == PlotOutcome::Failed) {
            throw_output_error(plot, "the picture was not written: " + result.message);
        }
        file.finish();
        report.outputs.plot = plot;
    } catch (const OutputError &error) {
        report.messages.emplace_back(error.what());
    }
}

// Every file the run reads, and every file it writes, before any is opened.
void refuse_unusable_outputs(const SimulateOptions &options, const RunOutputs &outputs)
{
    const std::vector<NamedPath> inputs = {{options.library, "the library (LIB)"}, {options.scenario, "the scenario"}};
    std::vector<NamedPath> written;
    if (!outputs.csv.empty()) {
        written.push_back({outputs.csv, "the CSV (-o)"});
    }
    if (!options.plot.empty()) {
        written.push_back({options.plot, "the plot (--plot)"});
    }
    if (!outputs.softstart_log.empty()) {
        written.push_back({outputs.softstart_log, "the soft-start log"});
    }
    if (!outputs.summary_json.empty()) {
        written.push_back({outputs.summary_json, "the summary JSON (--summary-json)"});
    }
    refuse_shared_files(inputs, written);
    for (const NamedPath &output : written) {
        (void)output_target(output);
    }
}

} // namespace

int run_simulate(const SimulateOptions &options)
{
    refuse_non_module(options.library);
    if (!(options.overspeed_factor > 1.0) || !std::isfinite(options.overspeed_factor)) {
        throw InputError("--overspeed-factor: must be a finite multiple of synchronous speed above 1");
    }
    Scenario scenario = load_scenario(options.scenario);
    apply_overrides(scenario, options);
    judge_parameters(scenario.generator);

    RunReport report;
    report.scenario = options.scenario;
    report.library = options.library;
    report.outputs.csv = options.output;
    report.outputs.softstart_log =
        options.softstart_log.empty() ? softstart_log_beside(options.output) : options.softstart_log;
    report.outputs.summary_json = options.summary_json;
    refuse_unusable_outputs(options, report.outputs);
    std::unique_ptr<PlotFile> plot_file;
    if (!options.plot.empty()) {
        (void)picture_format(options.plot);
        gnuplot_quoted(options.plot);
    }

    report.library_version = library_version(options.library);
    report.warnings = coarse_step_warnings(scenario);
    for (const std::string &w : report.warnings) {
        (void)std::fprintf(stderr, "genhost: warning: %s\n", w.c_str());
    }

    GeneratorLibrary library(options.library);
    if (!options.plot.empty()) {
        plot_file = std::make_unique<PlotFile>(NamedPath{options.plot, "the plot (--plot)"});
    }
    GeneratorModel model(library.entry(), scenario.generator);
    const double ratio = scenario.generator.at(GENERATOR_IN_GEARBOX_RATIO);
    RunResult run{RunSummary(scenario.time.step_s, scenario.time.step_count(), ratio),
                  RangeJudge(scenario.generator, options.overspeed_factor),
                  PlotSamples(scenario.time.step_count(), scenario.generator, options.overspeed_factor),
                  {}, 0};
    run_captured(options, scenario, model, run, report);

    report.figures = run_figures(scenario, model, run.summary, run.range, run.record, run.softstart_lines);
    for (const std::string &failure : run_failures(report.figures)) {
        report.messages.push_back(failure);
    }
    if (options.strict_range && report.figures.range.outside) {
        report.messages.emplace_back("the run left the model's operating range (--strict-range)");
    }
    if (plot_file) {
        draw_plot(*plot_file, scenario, run, report, options.plot);
    }
    report.exit_status = report.messages.empty() ? EXIT_OK : EXIT_FAILED;

    if (!options.summary_json.empty()) {
        try {
            const int fd = open_output({options.summary_json, "the summary JSON (--summary-json)"});
            write_output(fd, options.summary_json == "-" ? "standard output" : options.summary_json, summary_json(report));
        } catch (const OutputError &error) {
            report.messages.emplace_back(error.what());
            report.exit_status = EXIT_FAILED;
        }
    }
    const bool stdout_taken = names_standard_output(options.output) || names_standard_output(options.summary_json);
    print_summary(stdout_taken ? stderr : stdout, report);
    for (const std::string &m : report.messages) {
        (void)std::fprintf(stderr, "genhost: %s\n", m.c_str());
    }
    return report.exit_status;
}
