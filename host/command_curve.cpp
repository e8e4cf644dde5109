#include "commands.h"

#include "classical_curve.h"
#include "csv.h"
#include "curve_plot.h"
#include "generator_model.h"
#include "generator_parameter_file.h"
#include "input_error.h"
#include "library_loader.h"
#include "module_file.h"
#include "output_target.h"
#include "parameter_check.h"
#include "plot.h"
#include "ratings.h"
#include "scenario.h"
#include "stdout_capture.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// The generator is cut in once, well above synchronous speed, and the time is
// moved past its soft-start window; from then on it stays connected at any
// speed. Each point is held in steps of twice the torque lag's time constant,
// on which the trapezoidal lag reaches a constant input exactly in two steps,
// until both outputs repeat. The speeds lie on an even grid in rpm, from the
// rpm values of the parameters, so that the CSV's speeds and slips are the
// short numbers they are, not their images through rad/s. Python's
// steady_curve follows the same procedure call for call, so that the two
// give the same numbers.
std::vector<CurvePoint> trace_curve(GeneratorModel &model, const GeneratorParameters &parameters, int points)
{
    const GeneratorRatings r = derive_ratings(parameters);
    const double sync_rpm = parameters.at(GENERATOR_IN_SYNC_SPEED);
    const double rated_span_rpm = static_cast<double>(parameters.at(GENERATOR_IN_RATED_SPEED)) - sync_rpm;
    const auto refuse_lag = [&](const std::string &why) {
        throw_input_error(parameters.file, parameters.line_of(GENERATOR_IN_TAU), "generator.torque_lag_s", why);
    };
    const double h = r.torque_lag_s > 0.0 ? 2.0 * r.torque_lag_s : 1.0;
    const int settle_steps = std::max(20, static_cast<int>(std::ceil(40.0 * r.torque_lag_s / h)));
    const double reach_rpm = 1.5 * std::max(1.0, std::max(r.pullout_torque_pu, r.softstart_torque_pu)) * rated_span_rpm;
    const double lowest = sync_rpm - reach_rpm;
    const double highest = sync_rpm + reach_rpm;
    const long long first_step = std::max(1LL, static_cast<long long>(std::ceil(std::max(r.softstart_time_s, 0.0) / h)) + 1);
    const double last_time = (static_cast<double>(first_step) + static_cast<double>(points) * settle_steps) * h;
    if (!(last_time <= static_cast<double>(FLT_MAX))) {
        refuse_lag("too long: settling every point would take the time past the range of the 32-bit time channel");
    }
    const float end = static_cast<float>(last_time);
    if (h < 4.0 * static_cast<double>(std::nextafter(end, INFINITY) - end)) {
        refuse_lag("too short to settle the lag on a 32-bit time channel over the whole curve");
    }

    const Switches on{true, false};
    model.evaluate(0.0, 2.0 * r.synchronous_speed_rad_s / r.gearbox_ratio, on);
    long long step = first_step;
    std::vector<CurvePoint> curve;
    for (int i = 0; i < points; ++i) {
        const double rpm = lowest + (highest - lowest) * i / (points - 1);
        const double speed = rpm * RPM_TO_RAD_S;
        ModelOutputs out{};
        ModelOutputs previous{};
        bool settled = false;
        for (int k = 0; k < settle_steps && !settled; ++k) {
            out = model.evaluate(static_cast<double>(step++) * h, speed / r.gearbox_ratio, on);
            settled = k > 0 && out.shaft_torque_nm == previous.shaft_torque_nm &&
                      out.electrical_power_kw == previous.electrical_power_kw;
            previous = out;
        }
        curve.push_back({rpm, (rpm - sync_rpm) / sync_rpm, out, settled});
    }
    return curve;
}

} // namespace

int run_curve(const CurveOptions &options)
{
    if (options.points < 3) {
        throw InputError("--points: at least 3 points");
    }
    refuse_non_module(options.library);
    const GeneratorParameters parameters = load_generator_of(options.parameters);
    const std::vector<Finding> findings = check_parameters(parameters);
    for (const Finding &f : findings) {
        (void)std::fprintf(stderr, "%s\n", describe_finding(parameters, f).c_str());
    }
    if (has_errors(findings)) {
        throw InputError(options.parameters + ": the generator parameters have errors (see above)");
    }
    const std::string log_path = softstart_log_beside(options.output);
    std::vector<NamedPath> outputs = {{options.output, "the CSV (-o)"}};
    if (!options.plot.empty()) {
        outputs.push_back({options.plot, "the plot (--plot)"});
    }
    if (!log_path.empty()) {
        outputs.push_back({log_path, "the soft-start log"});
    }
    refuse_shared_files({{options.library, "the library (LIB)"}, {options.parameters, "the parameter file"}}, outputs);
    for (const NamedPath &output : outputs) {
        (void)output_target(output);
    }
    if (!options.plot.empty()) {
        (void)picture_format(options.plot);
        gnuplot_quoted(options.plot);
    }
    const GeneratorRatings ratings = derive_ratings(parameters);
    // The rated point as the curve's slip column states it, from the rpm values.
    const double sync_rpm = parameters.at(GENERATOR_IN_SYNC_SPEED);
    const double rated_slip = (static_cast<double>(parameters.at(GENERATOR_IN_RATED_SPEED)) - sync_rpm) / sync_rpm;
    const std::optional<ClassicalCurve> classical =
        classical_curve_through(rated_slip, ratings.rated_torque_nm, ratings.pullout_torque_pu);

    GeneratorLibrary library(options.library);
    std::unique_ptr<PlotFile> plot_file;
    if (!options.plot.empty()) {
        plot_file = std::make_unique<PlotFile>(NamedPath{options.plot, "the plot (--plot)"});
    }
    GeneratorModel model(library.entry(), parameters);
    std::vector<CurvePoint> curve;
    {
        CsvWriter csv(open_output(outputs[0]), options.output == "-" ? "standard output" : options.output);
        StdoutCapture capture({log_path, "the soft-start log"});
        curve = trace_curve(model, parameters, options.points);
        capture.finish();
        csv.header({"generator_speed_rpm", "slip", "generator_torque_nm", "shaft_torque_nm", "electrical_power_kw",
                    "kloss_torque_nm", "kloss_difference", "settled"});
        for (const CurvePoint &p : curve) {
            const float torque = generator_torque_nm(p, ratings);
            const double kloss = classical ? classical_torque_nm(*classical, p.slip) : NAN;
            // The classical curve is a reference drawn beside the model: a
            // float's digits are all it can claim.
            csv << p.generator_rpm << p.slip << torque << p.outputs.shaft_torque_nm << p.outputs.electrical_power_kw
                << static_cast<float>(kloss) << static_cast<float>(relative_difference(torque, kloss)) << (p.settled ? 1 : 0);
            csv.end_row();
        }
        csv.close();
    }
    if (plot_file) {
        const PlotResult result = run_gnuplot(curve_plot_script(*plot_file, options.parameters, curve, ratings, classical));
        if (result.outcome == PlotOutcome::GnuplotMissing) {
            (void)std::fprintf(stderr, "genhost: no picture: %s; the CSV is written all the same\n", result.message.c_str());
            return EXIT_OK;
        }
        if (result.outcome == PlotOutcome::Failed) {
            throw_output_error(options.plot, "the picture was not written: " + result.message);
        }
        plot_file->finish();
    }
    return EXIT_OK;
}
