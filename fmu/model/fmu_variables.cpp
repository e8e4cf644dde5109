#include "fmu_variables.h"

#include <cstdio>
#include <cstring>

#include "operating_range.h"
#include "parameter_table.h"

namespace {

// A per-unit parameter's description names the rated value it refers to,
// from the table's unit text ("per unit of rated torque").
std::string parameter_description(const ParameterChannel &parameter)
{
    std::string description = parameter.meaning;
    if (std::strncmp(parameter.unit, "per unit of ", 12) == 0) {
        description += ", ";
        description += parameter.unit;
    }
    if (parameter.channel == GENERATOR_IN_M_KIP) {
        // The slip line is straight through the rated point: the same number
        // is the slip where it meets the limit, per unit of rated slip.
        description += "; the same number is the pull-out slip per unit of rated slip, the edge of the operating "
                       "range";
    }
    return description;
}

std::string in_range_description()
{
    char factor[32];
    (void)std::snprintf(factor, sizeof factor, "%g", DEFAULT_OVERSPEED_FACTOR);  // always fits
    return std::string("the latest evaluation lies in the model's operating range, where its figures mean "
                       "something: the slip within the pull-out slip while cut in, the electrical power not "
                       "negative while generating, the generator speed below ") +
           factor + " x synchronous speed; a warning is logged on leaving it and on coming back";
}

std::vector<FmuVariable> make_variables()
{
    std::vector<FmuVariable> variables;
    variables.push_back({FMU_VR_TIME, "time", FmuType::Real, FmuCausality::Independent, FmuVariability::Continuous,
                         "s", "simulation time", 0, 0.0});
    const auto &table = generator_parameter_channels();
    for (std::size_t slot = 0; slot < table.size(); ++slot) {
        variables.push_back({static_cast<unsigned>(table[slot].channel), table[slot].key, FmuType::Real,
                             FmuCausality::Parameter, FmuVariability::Fixed, table[slot].unit,
                             parameter_description(table[slot]), slot, 0.0});
    }
    variables.push_back({FMU_VR_SHAFT_SPEED, "shaft_speed_rad_s", FmuType::Real, FmuCausality::Input,
                         FmuVariability::Continuous, "rad/s",
                         "speed of the low-speed shaft (gearbox input), positive turning forward; finite and "
                         "within the 32-bit float range",
                         0, 0.0});
    variables.push_back({FMU_VR_GENERATOR_SWITCH, "generator_switch", FmuType::Boolean, FmuCausality::Input,
                         FmuVariability::Discrete, nullptr,
                         "generator switched on: true acts as channel value 1, false as 0", 0, 0.0});
    variables.push_back({FMU_VR_BRAKE_SWITCH, "brake_switch", FmuType::Boolean, FmuCausality::Input,
                         FmuVariability::Discrete, nullptr,
                         "shaft brake engaged: true acts as channel value 1, false as 0", 0, 0.0});
    variables.push_back({FMU_VR_TORQUE, "torque_nm", FmuType::Real, FmuCausality::Output, FmuVariability::Discrete,
                         "N.m",
                         "torque of generator and brake on the low-speed shaft, positive when it drives the shaft "
                         "forward: negative while generating or braking forward rotation (output channel 1)",
                         0, 0.0});
    variables.push_back({FMU_VR_POWER, "power_kw", FmuType::Real, FmuCausality::Output, FmuVariability::Discrete,
                         "kW", "electrical power, positive when generating (output channel 2)", 0, 0.0});
    variables.push_back({FMU_VR_CUT_IN, "cut_in", FmuType::Boolean, FmuCausality::Output, FmuVariability::Discrete,
                         nullptr, "the generator is cut in after the latest evaluation", 0, 0.0});
    variables.push_back({FMU_VR_SOFTSTART_WINDOW, "softstart_window", FmuType::Boolean, FmuCausality::Output,
                         FmuVariability::Discrete, nullptr,
                         "the soft-start window was open on the latest evaluation (its line went to the logger)", 0, 0.0});
    variables.push_back({FMU_VR_IN_RANGE, "in_range", FmuType::Boolean, FmuCausality::Output,
                         FmuVariability::Discrete, nullptr, in_range_description(), 0, 0.0});
    return variables;
}

FmuVariableIndex make_index(const std::vector<FmuVariable> &variables)
{
    FmuVariableIndex index{};
    for (const FmuVariable &variable : variables) {
        index.by_reference[variable.value_reference] = &variable;
    }
    return index;
}

} // namespace

const std::vector<FmuVariable> &fmu_variables()
{
    static const std::vector<FmuVariable> VARIABLES = make_variables();
    return VARIABLES;
}

const FmuVariableIndex &fmu_variable_index()
{
    static const FmuVariableIndex INDEX = make_index(fmu_variables());
    return INDEX;
}
