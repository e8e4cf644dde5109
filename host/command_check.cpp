/*
 * Checks a parameter file or a whole scenario, prints each finding with a closing count to
 * standard output, and turns the result into an exit code. A scenario gets two further checks, of
 * its time step and of a soft-start runaway, and both can add warnings only. Everything is loaded
 * and judged before the first line is printed, so an exception thrown up to then leaves no half
 * report.
 */
#include "commands.h"

#include "generator_parameter_file.h"
#include "input_error.h"
#include "parameter_check.h"
#include "runaway_check.h"
#include "scenario.h"
#include "step_check.h"
#include "toml_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

int run_check(const CheckOptions &options)
{
    GeneratorParameters parameters;
    std::vector<std::string> step_warnings;
    std::vector<std::string> aero_warnings;
    if (is_scenario_file(options.parameters)) {
        const Scenario scenario = load_scenario(options.parameters);
        parameters = scenario.generator;
        step_warnings = coarse_step_warnings(scenario);
        if (const auto runaway = softstart_runaway(scenario)) {
            aero_warnings.push_back(describe_runaway(*runaway, parameters.at(GENERATOR_IN_M_SOFTSTART)));
        }
    } else {
        parameters = load_parameter_file(options.parameters);
    }
    const std::vector<Finding> findings = check_parameters(parameters);
    long errors = 0;
    long warnings = 0;
    for (const Finding &f : findings) {
        std::printf("%s\n", describe_finding(parameters, f).c_str());
        (f.severity == Severity::Error ? errors : warnings) += 1;
    }
    for (const std::string &w : step_warnings) {
        std::printf("%s\n", located_message(options.parameters, 0, "time.step_s", "warning: " + w).c_str());
        warnings += 1;
    }
    for (const std::string &w : aero_warnings) {
        std::printf("%s\n", located_message(options.parameters, 0, "aero", "warning: " + w).c_str());
        warnings += 1;
    }
    std::printf("%s: %ld error%s, %ld warning%s\n", options.parameters.c_str(), errors, errors == 1 ? "" : "s", warnings,
                warnings == 1 ? "" : "s");
    // The report is what the user asked for: one that did not arrive whole is a failure.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        throw_output_error("standard output", std::string("writing the report failed: ") + std::strerror(errno));
    }
    // Warnings alone still end in EXIT_OK.
    return errors > 0 ? EXIT_FAILED : EXIT_OK;
}
