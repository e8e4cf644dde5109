// The FMU's variables: one table for the binaries and the model descriptions.
// The parameters come from the shared parameter table (key, channel, unit,
// meaning); the rest are listed in fmu_variables.cpp.
#ifndef FMU_VARIABLES_H
#define FMU_VARIABLES_H

#include <cstddef>
#include <string>
#include <vector>

#include "fmu_value_references.h"

enum class FmuType { Real, Boolean };
enum class FmuCausality { Independent, Parameter, Input, Output };
enum class FmuVariability { Fixed, Discrete, Continuous };

struct FmuVariable {
    unsigned value_reference;
    const char *name;
    FmuType type;
    FmuCausality causality;
    FmuVariability variability;
    const char *unit;         // the parameter table's unit text, or the unit of a non-parameter; null for Booleans
    std::string description;  // per-unit quantities name the rated value they refer to
    std::size_t parameter_slot; // position in the parameter table; parameters only
    double start;               // inputs: the value an instance starts with (0 or 1 for Booleans)
};

// Every variable, in the order of the model descriptions: time, the
// parameters in the table's order, the inputs, the outputs.
const std::vector<FmuVariable> &fmu_variables();

// Value references are small numbers (channels, 100 + outputs): a table
// indexed by them finds a variable in one load.
constexpr unsigned FMU_VALUE_REFERENCE_LIMIT = 128;
struct FmuVariableIndex {
    const FmuVariable *by_reference[FMU_VALUE_REFERENCE_LIMIT];

    // The variable of a value reference; null for a foreign one.
    const FmuVariable *find(unsigned value_reference) const
    {
        return value_reference < FMU_VALUE_REFERENCE_LIMIT ? by_reference[value_reference] : nullptr;
    }
};
const FmuVariableIndex &fmu_variable_index();

// The variable of a value reference; null for a foreign one.
inline const FmuVariable *find_fmu_variable(unsigned value_reference)
{
    return fmu_variable_index().find(value_reference);
}

#endif
