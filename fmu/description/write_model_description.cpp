// write_model_description 2|3 OUTPUT: writes the FMI 2.0 or 3.0 model
// description of the FMU from the variable table (which takes the parameters
// from the shared parameter table) and the start values of the shipped
// example parameter set. Run by the build; both descriptions come from here.
//
// The file is written whole or not at all: a description that could not be
// written completely is removed and the build fails.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fmi_units.h"
#include "fmu_default_experiment.inc"
#include "fmu_identity.h"
#include "fmu_variables.h"
#include "generator_fmu.h"
#include "start_values.h"
#include "xml_writer.h"

namespace {

constexpr const char *GENERATION_TOOL = "GENERATOR fmu/description/write_model_description";

std::string number(double value)
{
    char text[40];
    (void)std::snprintf(text, sizeof text, "%.17g", value);  // always fits
    return text;
}

const char *causality_name(FmuCausality causality)
{
    switch (causality) {
    case FmuCausality::Independent:
        return "independent";
    case FmuCausality::Parameter:
        return "parameter";
    case FmuCausality::Input:
        return "input";
    case FmuCausality::Output:
        return "output";
    }
    return "";
}

const char *variability_name(FmuVariability variability)
{
    switch (variability) {
    case FmuVariability::Fixed:
        return "fixed";
    case FmuVariability::Discrete:
        return "discrete";
    case FmuVariability::Continuous:
        return "continuous";
    }
    return "";
}

// What a variable's description element needs beyond the table: its unit and
// its start value as text. False (with the reason printed) where the table
// and the parameter file do not give them.
struct VariableFacts {
    const FmiUnit *unit = nullptr;
    std::string start;  // empty: no start attribute
    std::string initial;
};

bool facts_of(const FmuVariable &variable, VariableFacts &facts)
{
    if (variable.unit != nullptr) {
        facts.unit = fmi_unit_for(variable.unit);
        if (facts.unit == nullptr) {
            // The build fails on the status; the message is the reason, if stderr takes it.
            (void)std::fprintf(stderr, "write_model_description: no FMI unit for \"%s\" (%s); add it to fmi_units.cpp\n",
                         variable.unit, variable.name);
            return false;
        }
    }
    switch (variable.causality) {
    case FmuCausality::Parameter: {
        const StartValue *start = find_start_value(variable.name);
        if (start == nullptr) {
            (void)std::fprintf(stderr, "write_model_description: examples/params.toml gives no %s\n", variable.name);
            return false;
        }
        facts.start = start->text;
        facts.initial = "exact";
        break;
    }
    case FmuCausality::Input:
        facts.start = variable.type == FmuType::Boolean ? (variable.start != 0.0 ? "true" : "false")
                                                        : number(variable.start);
        break;
    case FmuCausality::Output:
        facts.initial = "calculated";
        break;
    case FmuCausality::Independent:
        break;
    }
    return true;
}

void write_units(XmlWriter &xml)
{
    xml.open("UnitDefinitions", {});
    for (const FmiUnit &unit : fmi_units()) {
        xml.open("Unit", {{"name", unit.name}});
        XmlAttributes base;
        const std::pair<const char *, int> exponents[] = {{"kg", unit.kg}, {"m", unit.m}, {"s", unit.s},
                                                          {"rad", unit.rad}};
        for (const auto &exponent : exponents) {
            if (exponent.second != 0) {
                base.emplace_back(exponent.first, std::to_string(exponent.second));
            }
        }
        if (unit.factor != 1.0) {
            base.emplace_back("factor", number(unit.factor));
        }
        xml.empty("BaseUnit", base);
        xml.close();
    }
    xml.close();
}

// The start-up example's time span and step: a master that takes the
// defaults runs what the demo runs.
void write_default_experiment(XmlWriter &xml)
{
    xml.empty("DefaultExperiment", {{"startTime", FMU_DEFAULT_START_TIME},
                                    {"stopTime", FMU_DEFAULT_STOP_TIME},
                                    {"stepSize", FMU_DEFAULT_STEP_SIZE}});
}

void write_log_categories(XmlWriter &xml)
{
    xml.open("LogCategories", {});
    for (std::size_t k = 0; k < LOG_CATEGORY_COUNT; ++k) {
        const LogCategory category = static_cast<LogCategory>(k);
        xml.empty("Category", {{"name", log_category_name(category)},
                               {"description", log_category_description(category)}});
    }
    xml.close();
}

XmlAttributes common_attributes(const FmuVariable &variable)
{
    return {{"name", variable.name},
            {"valueReference", std::to_string(variable.value_reference)},
            {"description", variable.description},
            {"causality", causality_name(variable.causality)},
            {"variability", variability_name(variable.variability)}};
}

bool write_fmi2(XmlWriter &xml)
{
    xml.open("fmiModelDescription", {{"fmiVersion", "2.0"},
                                     {"modelName", FMU_MODEL_NAME},
                                     {"guid", FMU_INSTANTIATION_TOKEN},
                                     {"version", FMU_VERSION},
                                     {"generationTool", GENERATION_TOOL},
                                     {"variableNamingConvention", "flat"},
                                     {"numberOfEventIndicators", "0"}});
    xml.empty("CoSimulation", {{"modelIdentifier", FMU_MODEL_IDENTIFIER},
                               {"needsExecutionTool", "false"},
                               {"canHandleVariableCommunicationStepSize", "true"},
                               {"canInterpolateInputs", "false"},
                               {"maxOutputDerivativeOrder", "0"},
                               {"canRunAsynchronuously", "false"},
                               {"canBeInstantiatedOnlyOncePerProcess", "false"},
                               {"canNotUseMemoryManagementFunctions", "false"},
                               {"canGetAndSetFMUstate", "true"},
                               {"canSerializeFMUstate", "true"},
                               {"providesDirectionalDerivative", "false"}});
    write_units(xml);
    write_log_categories(xml);
    write_default_experiment(xml);
    xml.open("ModelVariables", {});
    std::vector<std::size_t> outputs;
    std::size_t index = 0;
    for (const FmuVariable &variable : fmu_variables()) {
        ++index;
        VariableFacts facts;
        if (!facts_of(variable, facts)) {
            return false;
        }
        XmlAttributes attributes = common_attributes(variable);
        if (!facts.initial.empty()) {
            attributes.emplace_back("initial", facts.initial);
        }
        xml.open("ScalarVariable", attributes);
        XmlAttributes type_attributes;
        if (facts.unit != nullptr) {
            type_attributes.emplace_back("unit", facts.unit->name);
        }
        if (!facts.start.empty()) {
            type_attributes.emplace_back("start", facts.start);
        }
        xml.empty(variable.type == FmuType::Real ? "Real" : "Boolean", type_attributes);
        xml.close();
        if (variable.causality == FmuCausality::Output) {
            outputs.push_back(index);
        }
    }
    xml.close();
    // No dependencies attribute: every output may depend on every input.
    xml.open("ModelStructure", {});
    xml.open("Outputs", {});
    for (const std::size_t output : outputs) {
        xml.empty("Unknown", {{"index", std::to_string(output)}});
    }
    xml.close();
    xml.open("InitialUnknowns", {});
    for (const std::size_t output : outputs) {
        xml.empty("Unknown", {{"index", std::to_string(output)}});
    }
    xml.close();
    xml.close();
    xml.close();
    return true;
}

bool write_fmi3(XmlWriter &xml)
{
    xml.open("fmiModelDescription", {{"fmiVersion", "3.0"},
                                     {"modelName", FMU_MODEL_NAME},
                                     {"instantiationToken", FMU_INSTANTIATION_TOKEN},
                                     {"version", FMU_VERSION},
                                     {"generationTool", GENERATION_TOOL},
                                     {"variableNamingConvention", "flat"}});
    xml.empty("CoSimulation", {{"modelIdentifier", FMU_MODEL_IDENTIFIER},
                               {"needsExecutionTool", "false"},
                               {"canBeInstantiatedOnlyOncePerProcess", "false"},
                               {"canGetAndSetFMUState", "true"},
                               {"canSerializeFMUState", "true"},
                               {"providesDirectionalDerivatives", "false"},
                               {"providesAdjointDerivatives", "false"},
                               {"providesPerElementDependencies", "false"},
                               {"canHandleVariableCommunicationStepSize", "true"},
                               {"maxOutputDerivativeOrder", "0"},
                               {"providesIntermediateUpdate", "false"},
                               {"mightReturnEarlyFromDoStep", "false"},
                               {"canReturnEarlyAfterIntermediateUpdate", "false"},
                               {"hasEventMode", "false"},
                               {"providesEvaluateDiscreteStates", "false"}});
    write_units(xml);
    write_log_categories(xml);
    write_default_experiment(xml);
    xml.open("ModelVariables", {});
    std::vector<unsigned> outputs;
    for (const FmuVariable &variable : fmu_variables()) {
        VariableFacts facts;
        if (!facts_of(variable, facts)) {
            return false;
        }
        XmlAttributes attributes = common_attributes(variable);
        if (!facts.initial.empty()) {
            attributes.emplace_back("initial", facts.initial);
        }
        if (facts.unit != nullptr) {
            attributes.emplace_back("unit", facts.unit->name);
        }
        if (!facts.start.empty()) {
            attributes.emplace_back("start", facts.start);
        }
        xml.empty(variable.type == FmuType::Real ? "Float64" : "Boolean", attributes);
        if (variable.causality == FmuCausality::Output) {
            outputs.push_back(variable.value_reference);
        }
    }
    xml.close();
    xml.open("ModelStructure", {});
    for (const unsigned output : outputs) {
        xml.empty("Output", {{"valueReference", std::to_string(output)}});
    }
    for (const unsigned output : outputs) {
        xml.empty("InitialUnknown", {{"valueReference", std::to_string(output)}});
    }
    xml.close();
    xml.close();
    return true;
}

bool write_file(const char *path, const std::string &text)
{
    const std::string partial = std::string(path) + ".partial";
    std::FILE *file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(partial.c_str(), path) != 0) {
        (void)std::remove(partial.c_str());  // nothing half-written stays behind
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "2") != 0 && std::strcmp(argv[1], "3") != 0)) {
        (void)std::fprintf(stderr, "usage: write_model_description 2|3 OUTPUT\n");
        return 2;
    }
    XmlWriter xml;
    const bool complete = std::strcmp(argv[1], "2") == 0 ? write_fmi2(xml) : write_fmi3(xml);
    if (!complete || !xml.balanced()) {
        return 1;
    }
    if (!write_file(argv[2], xml.text())) {
        (void)std::fprintf(stderr, "write_model_description: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
