// genhost: loads a build of the GENERATOR library by path and drives it as a
// drivetrain simulation would.
#include "commands.h"
#include "input_error.h"
#include "standard_streams.h"
#include "version.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <exception>

namespace {

int run(int argc, char **argv)
{
    CLI::App app{"genhost: drives the GENERATOR library (loaded by path) as a simulation host does"};
    app.set_version_flag("--version", std::string("genhost ") + genhost_version());
    app.require_subcommand(1);
    // On Windows CLI11 would read "/work/x.toml" as an option: paths are paths.
    app.allow_windows_style_options(false);

    ReplayOptions replay;
    CLI::App *replay_cmd = app.add_subcommand("replay", "one library call per CSV row of 19 input channels");
    replay_cmd->add_option("LIB", replay.library, "path of the GENERATOR library")->required();
    replay_cmd->add_option("CALLS", replay.calls, "CSV of calls, 19 channels per row")->required();
    replay_cmd->add_option("-o,--output", replay.output, "output CSV ('-' for standard output)");
    replay_cmd->add_option("--softstart-log", replay.softstart_log, "file for the library's soft-start lines");

    SimulateOptions simulate;
    CLI::App *simulate_cmd = app.add_subcommand("simulate", "the drivetrain in the time domain, from a TOML scenario");
    simulate_cmd->add_option("LIB", simulate.library, "path of the GENERATOR library")->required();
    simulate_cmd->add_option("SCENARIO", simulate.scenario, "scenario TOML file")->required();
    simulate_cmd->add_option("-o,--output", simulate.output, "output CSV ('-' for standard output)");
    simulate_cmd->add_option("--plot", simulate.plot, "picture of speeds, torques and power (.png, or .jpg for JPEG)");
    simulate_cmd->add_option("--softstart-log", simulate.softstart_log, "file for the library's soft-start lines");
    simulate_cmd->add_option("--summary-json", simulate.summary_json, "the run's summary as JSON ('-' for standard output)");
    simulate_cmd->add_option("--step", simulate.step_s, "override the time step, s");
    simulate_cmd->add_option("--end", simulate.end_s, "override the end time, s");
    simulate_cmd->add_option("--output-every", simulate.output_every, "override: write every n-th step to the CSV")
        ->check(CLI::Validator(
            [](const std::string &text) {
                const bool whole = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
                return whole && text.find_first_not_of('0') != std::string::npos
                           ? std::string()
                           : std::string("must be a whole number of steps, 1 or more");
            },
            "N >= 1"));

    simulate_cmd->add_option("--overspeed-factor", simulate.overspeed_factor,
                             "overspeed limit of the operating range, a multiple of synchronous speed (default 1.2)");
    simulate_cmd->add_flag("--strict-range", simulate.strict_range, "a run that leaves the operating range fails (status 1)");

    CurveOptions curve;
    CLI::App *curve_cmd = app.add_subcommand("curve", "steady-state torque and power against generator speed");
    curve_cmd->add_option("LIB", curve.library, "path of the GENERATOR library")->required();
    curve_cmd->add_option("PARAMS", curve.parameters, "parameter TOML file")->required();
    curve_cmd->add_option("-o,--output", curve.output, "output CSV ('-' for standard output)");
    curve_cmd->add_option("--plot", curve.plot, "picture of the curve (.png, or .jpg for JPEG)");
    curve_cmd->add_option("--points", curve.points, "number of speeds");

    ModesOptions modes;
    CLI::App *modes_cmd = app.add_subcommand("modes", "operating points and torsional modes against wind speed, with the generator's damping");
    modes_cmd->add_option("LIB", modes.library, "path of the GENERATOR library")->required();
    modes_cmd->add_option("SCENARIO", modes.scenario, "scenario TOML file")->required();
    modes_cmd->add_option("--wind", modes.wind, "wind speeds FROM:TO:STEP (or one), m/s; default the scenario's last");
    modes_cmd->add_option("-o,--output", modes.output, "output CSV ('-' for standard output)");
    modes_cmd->add_option("--plot", modes.plot, "picture of the torsional mode against wind speed (.png, or .jpg)");
    modes_cmd->add_option("--summary-json", modes.summary_json, "operating points, modes and state-space matrices as JSON ('-' for standard output)");

    CheckOptions check;
    CLI::App *check_cmd = app.add_subcommand("check", "judge a parameter set, or a scenario with its step (exit 1 on errors, 0 with warnings only)");
    check_cmd->add_option("PARAMS", check.parameters, "parameter or scenario TOML file")->required();

    FitOptions fit;
    CLI::App *fit_cmd = app.add_subcommand("fit", "a [generator] table from a machine's equivalent circuit or nameplate");
    fit_cmd->add_option("MACHINE", fit.machine, "the machine's data (TOML: [circuit] or [nameplate], and [generator])")->required();
    fit_cmd->add_option("-o,--output", fit.output, "the parameter file ('-' for standard output)");
    fit_cmd->add_option("--table", fit.table, "CSV of the line against the machine's curve across the slip range");
    fit_cmd->add_option("--points", fit.points, "the CSV at this many even slips, to twice the curve's peak slip")
        ->check(CLI::Range(2, 100000));

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        const int status = app.exit(error);
        return status == 0 ? EXIT_OK : EXIT_BAD_INPUT;
    }

    try {
        if (*replay_cmd) {
            return run_replay(replay);
        }
        if (*simulate_cmd) {
            return run_simulate(simulate);
        }
        if (*curve_cmd) {
            return run_curve(curve);
        }
        if (*fit_cmd) {
            return run_fit(fit);
        }
        if (*modes_cmd) {
            return run_modes(modes);
        }
        return run_check(check);
    } catch (const InputError &error) {
        (void)std::fprintf(stderr, "genhost: %s\n", error.what());
        return EXIT_BAD_INPUT;
    } catch (const OutputError &error) {
        (void)std::fprintf(stderr, "genhost: %s\n", error.what());
        return EXIT_FAILED;
    }
}

} // namespace

// Anything but bad input (out of memory, say) ends the run with one message
// and its own status rather than an abort.
int main(int argc, char **argv)
{
    reserve_standard_descriptors();
#ifndef _WIN32
    // A reader that goes away (SIGPIPE) or a file-size limit (SIGXFSZ) makes
    // a write fail, and the run fail with it, rather than end the process
    // before it can say which output was lost. gnuplot gets the defaults back.
    (void)std::signal(SIGPIPE, SIG_IGN);
    (void)std::signal(SIGXFSZ, SIG_IGN);
#endif
    try {
        return run(argc, argv);
    } catch (const std::exception &error) {
        (void)std::fprintf(stderr, "genhost: internal error: %s\n", error.what());
    } catch (...) {
        (void)std::fprintf(stderr, "genhost: internal error\n");
    }
    return EXIT_INTERNAL;
}
