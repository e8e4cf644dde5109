#include "caller_support.h"

#include "harness/call_file.h"
#include "harness/reference_parameters.h"
#include "generator/slipgen.h"
#include "parameter_check.h"
#include "shaft_speed.h"
#include "state_file.h"

#include <toml++/toml.h>

#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

std::vector<ReplaySequence> &sequences()
{
    static std::vector<ReplaySequence> all;
    return all;
}

GeneratorParameters parameter_set(const float *parameters)
{
    GeneratorParameters set;
    std::memcpy(set.values.data(), parameters, sizeof(float) * GENERATOR_PARAMETER_COUNT);
    return set;
}

}  // namespace

struct reference {
    GeneratorParameters parameters;
    TSLIP_GENERATOR generator;
};

static_assert(SUPPORT_PARAMETER_COUNT == GENERATOR_PARAMETER_COUNT, "the C side counts the parameters alike");

extern "C" const char *support_parameter_key(int k)
{
    return generator_parameter_channels()[static_cast<std::size_t>(k)].key;
}

extern "C" float support_gearbox_ratio(const float *parameters)
{
    return parameter_set(parameters).at(GENERATOR_IN_GEARBOX_RATIO);
}

extern "C" int support_parameters_have_errors(const float *parameters)
{
    return has_errors(check_parameters(parameter_set(parameters))) ? 1 : 0;
}

extern "C" void support_reference_parameters(float softstart_s, float *parameters)
{
    float input[GENERATOR_INPUT_COUNT] = {};
    Parameters::with_softstart(softstart_s).write_channels(input);
    const auto &table = generator_parameter_channels();
    for (std::size_t k = 0; k < table.size(); ++k) {
        parameters[k] = input[GENERATOR_INDEX(table[k].channel)];
    }
}

extern "C" int support_read_generator_table(const char *path, float *parameters)
{
    toml::parse_result parsed = toml::parse_file(path);
    if (!parsed) {
        std::fprintf(stderr, "%s: %s\n", path, std::string(parsed.error().description()).c_str());
        return 0;
    }
    const auto &table = generator_parameter_channels();
    for (std::size_t k = 0; k < table.size(); ++k) {
        const std::optional<double> value = parsed.table()["generator"][table[k].key].value<double>();
        if (!value) {
            std::fprintf(stderr, "%s: generator.%s is not a number\n", path, table[k].key);
            return 0;
        }
        parameters[k] = static_cast<float>(*value);
    }
    return 1;
}

extern "C" int support_read_calls(const char *path)
{
    std::string reason;
    if (!read_call_file(path, sequences(), reason)) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return -1;
    }
    return static_cast<int>(sequences().size());
}

extern "C" int support_sequence_count(void)
{
    return static_cast<int>(sequences().size());
}

extern "C" const char *support_sequence_name(int sequence)
{
    return sequences()[static_cast<std::size_t>(sequence)].name.c_str();
}

extern "C" int support_call_count(int sequence)
{
    return static_cast<int>(sequences()[static_cast<std::size_t>(sequence)].calls.size());
}

extern "C" void support_sequence_parameters(int sequence, float *parameters)
{
    const ReplayCall &first = sequences()[static_cast<std::size_t>(sequence)].calls.front();
    const auto &table = generator_parameter_channels();
    for (std::size_t k = 0; k < table.size(); ++k) {
        parameters[k] = first.input[GENERATOR_INDEX(table[k].channel)];
    }
}

extern "C" void support_sequence_call(int sequence, int call, float *time, float *omega, int *generator_on,
                                      int *brake_on)
{
    const float *input =
        sequences()[static_cast<std::size_t>(sequence)].calls[static_cast<std::size_t>(call)].input;
    *time = input[GENERATOR_INDEX(GENERATOR_IN_TIME)];
    *omega = input[GENERATOR_INDEX(GENERATOR_IN_OMEGA)];
    // The model's own reading of its switch channels.
    *generator_on = ROUND_SWITCH(input[GENERATOR_INDEX(GENERATOR_IN_ONOFF)]) != 0 ? 1 : 0;
    *brake_on = ROUND_SWITCH(input[GENERATOR_INDEX(GENERATOR_IN_BRAKE)]) == 1 ? 1 : 0;
}

extern "C" reference *reference_new(const float *parameters)
{
    return new reference{parameter_set(parameters), TSLIP_GENERATOR_INITIAL};
}

extern "C" void reference_free(reference *r)
{
    delete r;
}

extern "C" int reference_step(reference *r, float time, float generator_speed, int generator_on, int brake_on,
                              float *generator_torque, float *brake_torque, float *contactor)
{
    float input[GENERATOR_INPUT_COUNT] = {};
    write_parameter_channels(r->parameters, input);
    input[GENERATOR_INDEX(GENERATOR_IN_TIME)] = time;
    input[GENERATOR_INDEX(GENERATOR_IN_OMEGA)] =
        low_speed_shaft_speed(generator_speed, r->parameters.at(GENERATOR_IN_GEARBOX_RATIO));
    input[GENERATOR_INDEX(GENERATOR_IN_ONOFF)] = generator_on != 0 ? 1.0F : 0.0F;
    input[GENERATOR_INDEX(GENERATOR_IN_BRAKE)] = brake_on != 0 ? 1.0F : 0.0F;
    float output[GENERATOR_OUTPUT_COUNT] = {};
    const TLINE_SINK no_lines{nullptr, nullptr};
    TSTEP_RESULT result{};
    GENERATOR_STEP(r->generator, input, output, no_lines, result);
    *generator_torque = result.M;
    *brake_torque = std::fabs(result.BT);
    *contactor = r->generator.CONNECTED ? 1.0F : 0.0F;
    return std::isfinite(result.M) && std::isfinite(result.BT) ? 1 : 0;
}

extern "C" int support_edit_checkpoint(const char *path, enum checkpoint_edit edit)
{
    std::string problem;
    std::optional<RunSnapshot> snapshot = read_state_file(path, problem);
    if (!snapshot) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 0;
    }
    TSLIP_GENERATOR &g = snapshot->generator;
    switch (edit) {
    case EDIT_NONE: break;
    case EDIT_LINE_LENGTH: g.SOFTSTART_LINE_LENGTH = 3000; break;
    case EDIT_LINE_TEXT: g.SOFTSTART_LINE[0] = 'S'; break;
    case EDIT_FLAG: {
        const unsigned char two = 2;  // no bool holds it: written as the byte a damaged file would hold
        std::memcpy(reinterpret_cast<unsigned char *>(&g) + offsetof(TSLIP_GENERATOR, INIT), &two, 1);
        break;
    }
    case EDIT_RATED_TORQUE: g.M_N *= 2.0F; break;
    case EDIT_RANGE_RULES: snapshot->range_totals.rules |= 64U; break;
    }
    if (!write_state_file(path, *snapshot, problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 0;
    }
    return 1;
}
