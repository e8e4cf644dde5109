/*
 * Values are stored by table row but asked for by channel, and slot_of translates between the two.
 * Asking for a channel outside the table throws std::logic_error.
 */
#include "parameter_values.h"

#include <stdexcept>

namespace {

std::size_t slot_of(int channel)
{
    const ParameterChannel *entry = find_parameter_channel(channel);
    if (entry == nullptr) {
        throw std::logic_error("channel " + std::to_string(channel) + " is not a parameter channel");
    }
    return static_cast<std::size_t>(entry - generator_parameter_channels().data());
}

} // namespace

float GeneratorParameters::at(int channel) const { return values[slot_of(channel)]; }
long GeneratorParameters::line_of(int channel) const { return lines[slot_of(channel)]; }

void write_parameter_channels(const GeneratorParameters &parameters, float *input)
{
    const auto &table = generator_parameter_channels();
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Touches parameter channels only, so the caller must have set the rest of the frame.
        input[GENERATOR_INDEX(table[i].channel)] = parameters.values[i];
    }
}
