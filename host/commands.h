#pragma once
// The commands of genhost. Each returns its exit status; bad input is
// thrown as InputError and turned into status 2 by the caller.
#include "input_error.h"

#include <optional>
#include <string>

struct ReplayOptions {
    std::string library, calls;
    std::string output = "-";
    std::string softstart_log;
};

struct SimulateOptions {
    std::string library, scenario;
    std::string output;  // empty: no CSV; "-": standard output
    std::string plot;
    std::string softstart_log;
    std::string summary_json;  // empty: none; "-": standard output
    std::optional<double> step_s, end_s;  // override the scenario's time grid
    std::optional<long long> output_every;
    double overspeed_factor = 1.2;  // of synchronous speed, for the operating range
    bool strict_range = false;      // a run outside the range fails (status 1)
};

struct CurveOptions {
    std::string library, parameters;
    std::string output = "-";
    std::string plot;
    int points = 241;
};

struct FitOptions {
    std::string machine;
    std::string output = "-";
    std::string table;  // empty: none
    std::optional<int> points;  // the table at that many even slips
};

struct ModesOptions {
    std::string library, scenario;
    std::string wind;          // "FROM:TO:STEP", one speed, or empty: the scenario's own
    std::string output;        // empty: no CSV; "-": standard output
    std::string plot;
    std::string summary_json;  // empty: none; "-": standard output
};

struct CheckOptions {
    std::string parameters;
};

int run_replay(const ReplayOptions &options);
int run_simulate(const SimulateOptions &options);
int run_curve(const CurveOptions &options);
int run_check(const CheckOptions &options);
int run_fit(const FitOptions &options);
int run_modes(const ModesOptions &options);
