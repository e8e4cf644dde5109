#pragma once
// A machine's data file for `genhost fit`: one table of the machine's data,
// [circuit] (an equivalent circuit) or [nameplate], each with a `source`
// saying where the figures come from, and a [generator] table holding only
// the keys such data cannot give (lag, soft start, gearbox, brake).
#include "machine_fit.h"
#include "parameter_values.h"

#include <string>

struct MachineFile {
    MachineFit fit;
    GeneratorParameters parameters;  // the given keys, and the fitted ones applied
    std::string source;              // the source text, one line
    std::string data_line;           // the data in one line, for the output's comments
    std::vector<std::string> given_keys;
};

// Throws InputError, naming the file, line and key, for bad data or data
// with no generating operating point.
MachineFile load_machine_file(const std::string &path);

// The keys of the [generator] table a machine file must give.
const std::vector<std::string> &drivetrain_keys();
