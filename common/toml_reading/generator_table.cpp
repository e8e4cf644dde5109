/*
 * Reads the generator parameters in the order of the channel table, so values[i] and lines[i]
 * belong to entry i. After a fault the remaining reads yield zeros, so the caller must check the
 * table's fault before using them.
 */
#include "generator_table.h"

#include "parameter_table.h"

GeneratorParameters read_generator_table(StrictTable generator)
{
    GeneratorParameters parameters;
    parameters.file = generator.file();
    const auto &table = generator_parameter_channels();
    // A misspelt key is named as such before a missing one is looked for.
    generator.accepts(generator_parameter_keys());
    generator.reject_unaccepted_keys();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string hint = std::string("channel ") + std::to_string(table[i].channel) + ", " + table[i].unit;
        parameters.values[i] = static_cast<float>(generator.number(table[i].key, hint).value_or(0.0));
        parameters.lines[i] = generator.line_of(table[i].key);
    }
    // Unaccepted keys are already ruled out, so this catches an accepted key that no channel read,
    // or a channel key the accepted list lacks.
    generator.reject_unknown_keys();
    return parameters;
}
