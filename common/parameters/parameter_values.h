#pragma once
// A parameter set as the library will see it: one 32-bit float per
// parameter channel, with where each value came from (for messages).
#include "parameter_table.h"

#include <array>
#include <string>

struct GeneratorParameters {
    std::array<float, GENERATOR_PARAMETER_COUNT> values{};  // in the order of the table
    std::array<long, GENERATOR_PARAMETER_COUNT> lines{};    // source line of each value, 0 when unknown
    std::string file;                                       // source file, empty when unknown

    // `channel` must be a parameter channel (a programming error otherwise).
    float at(int channel) const;
    long line_of(int channel) const;
};

// Writes every parameter channel of a 19-channel input frame.
void write_parameter_channels(const GeneratorParameters &parameters, float *input);
