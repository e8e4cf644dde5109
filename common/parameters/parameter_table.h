#pragma once
// The generator's parameters by name and unit, and the one map from those
// names to the library's input channels. Nothing else in the project knows
// which channel holds which parameter: genhost, the FMU and the OpenFAST
// module all read it from here.
#include "generator_slip.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

struct ParameterChannel {
    const char *key;      // name in the TOML [generator] table
    int channel;          // library input channel
    const char *unit;
    const char *meaning;
};

constexpr std::size_t GENERATOR_PARAMETER_COUNT = 14;
const std::array<ParameterChannel, GENERATOR_PARAMETER_COUNT> &generator_parameter_channels();

// The entry of a key or of a channel; nullptr when it is no parameter.
const ParameterChannel *find_parameter(const std::string &key);
const ParameterChannel *find_parameter_channel(int channel);

// The keys of the [generator] table, in the table's order.
std::vector<std::string> generator_parameter_keys();
