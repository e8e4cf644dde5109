#include "generator_fmu.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "fmu_variables.h"
#include "generator/record_check.h"
#include "parameter_check.h"
#include "start_values.h"
#include "state_envelope.h"

namespace {

struct CategoryInfo {
    const char *name;
    const char *description;
};

const CategoryInfo CATEGORIES[LOG_CATEGORY_COUNT] = {
    {"softstart", "the soft-start line, once per evaluation inside the soft-start window"},
    {"logStatusWarning", "warnings: parameter values the model takes but that are unusual; the instance leaving "
                         "its operating range and coming back"},
    {"logStatusError", "errors: refused parameter sets, calls out of order, unsupported functions"},
};

const char *mode_name(FmuMode mode)
{
    switch (mode) {
    case FmuMode::Instantiated:
        return "Instantiated";
    case FmuMode::Initialization:
        return "Initialization Mode";
    case FmuMode::Stepping:
        return "Step Mode";
    case FmuMode::Terminated:
        return "Terminated";
    }
    return "an unknown mode";
}

GeneratorParameters parameter_values(const GeneratorFmuState &state)
{
    GeneratorParameters parameters;
    for (std::size_t slot = 0; slot < GENERATOR_PARAMETER_COUNT; ++slot) {
        parameters.values[slot] = static_cast<float>(state.parameters[slot]);
    }
    parameters.file = "initialization";
    return parameters;
}

// The largest magnitude a double may have and still round to a finite
// 32-bit float (2^128 - 2^103: halfway to the next power of two rounds up).
const double FLOAT_ROUNDING_EDGE = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);

// Whether VALUE reaches the model as a finite float.
bool fits_float(double value) { return std::fabs(value) < FLOAT_ROUNDING_EDGE; }  // false for NaN

// Serialized states: the state record's bytes in the state envelope.
// Version 3 is the first in the envelope the OpenFAST module's checkpoints
// share; a state of version 2 or before is refused by its version.
constexpr StateEnvelopeKind SERIALIZED_STATE = {{'S', 'l', 'i', 'p', 'G', 'e', 'n', 'S'}, 3};
// The record comes first, so that the rest follows it in one piece.
static_assert(offsetof(GeneratorFmuState, generator) == 0, "the generator record opens the state");

// What an evaluation may change in the record, kept to go back to. Once the
// parameters are latched, a call changes only what lies before the latched
// quantities (the latch alone writes those and the soft-start line); the
// first call latches, so before it the whole record is kept. Copying the
// part that changes keeps the copy a small share of a step.
constexpr std::size_t STEP_MEMORY_BYTES = offsetof(TSLIP_GENERATOR, LATCHED);

class RecordUndo {
public:
    explicit RecordUndo(const TSLIP_GENERATOR &record) : whole_(record.INIT)
    {
        if (whole_) {
            kept_ = record;
        } else {
            std::memcpy(&kept_, &record, STEP_MEMORY_BYTES);
        }
    }
    void restore(TSLIP_GENERATOR &record) const
    {
        if (whole_) {
            record = kept_;
        } else {
            std::memcpy(&record, &kept_, STEP_MEMORY_BYTES);
        }
    }

private:
    bool whole_;
    TSLIP_GENERATOR kept_;
};

} // namespace

const char *log_category_name(LogCategory category) { return CATEGORIES[static_cast<unsigned>(category)].name; }
const char *log_category_description(LogCategory category)
{
    return CATEGORIES[static_cast<unsigned>(category)].description;
}

GeneratorFmu::GeneratorFmu(FmuMessageSink sink)
    : sink_(sink), variables_(fmu_variable_index()), state_(), trial_(), frame_(), range_(),
      pending_line_(), line_pending_(false), logging_{true, true, true}, ok_(true)
{
    state_.generator = TSLIP_GENERATOR_INITIAL;
    state_.in_range = true;
    state_.mode = FmuMode::Instantiated;
    const auto &table = generator_parameter_channels();
    for (std::size_t slot = 0; slot < table.size(); ++slot) {
        const StartValue *start = find_start_value(table[slot].key);
        if (start == nullptr) {
            error("the FMU was built without a start value for %s", table[slot].key);
            ok_ = false;
            return;
        }
        state_.parameters[slot] = start->value;
    }
    for (const FmuVariable &variable : fmu_variables()) {
        if (variable.causality == FmuCausality::Input) {
            if (variable.type == FmuType::Real) {
                state_.shaft_speed = variable.start;
            } else {
                set_one_boolean(variable.value_reference, variable.start != 0.0);
            }
        }
    }
}

void GeneratorFmu::message(LogCategory category, const char *text) const
{
    if (sink_.WRITE != nullptr) {
        sink_.WRITE(sink_.context, category, text);
    }
}

// printf-style, as the FMI loggers themselves are: the messages name values
// of several types, and the format is checked by the compiler.
FmuStatus GeneratorFmu::error(const char *format, ...)  // NOLINT(cert-dcl50-cpp)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    (void)std::vsnprintf(text, sizeof text, format, arguments);  // a longer message is cut, never lost
    va_end(arguments);
    message(LogCategory::Error, text);
    return FmuStatus::Error;
}

FmuStatus GeneratorFmu::unsupported(const char *function)
{
    return error("%s is not supported: the FMU is for co-simulation only, with no derivatives, clocks, "
                 "event mode or configuration mode", function);
}

FmuStatus GeneratorFmu::check_time(const char *function, const char *what, double value)
{
    if (!fits_float(value)) {
        return error("%s: %s = %.17g: the model's time channel is a 32-bit float, which holds finite times "
                     "below %g in magnitude", function, what, value, static_cast<double>(FLT_MAX));
    }
    return FmuStatus::Ok;
}

FmuStatus GeneratorFmu::require_mode(const char *function, FmuMode mode)
{
    if (state_.mode != mode) {
        return error("%s is allowed in %s only; the instance is in %s", function, mode_name(mode),
                     mode_name(state_.mode));
    }
    return FmuStatus::Ok;
}

bool GeneratorFmu::accessible(Access access, const unsigned *value_references, std::size_t count, bool boolean) const
{
    const FmuMode current = state_.mode;
    if ((count > 0 && value_references == nullptr) || (access == Access::Get && current == FmuMode::Instantiated)) {
        return false;
    }
    const FmuType type = boolean ? FmuType::Boolean : FmuType::Real;
    const bool parameters_settable = current == FmuMode::Instantiated || current == FmuMode::Initialization;
    for (std::size_t i = 0; i < count; ++i) {
        const FmuVariable *variable = variables_.find(value_references[i]);
        if (variable == nullptr || variable->type != type) {
            return false;
        }
        if (access == Access::Set) {
            const FmuCausality causality = variable->causality;
            const bool settable = causality == FmuCausality::Input ? current != FmuMode::Terminated
                                  : causality == FmuCausality::Parameter && parameters_settable;
            if (!settable) {
                return false;
            }
        }
    }
    return true;
}

FmuStatus GeneratorFmu::check_access(Access access, const unsigned *value_references, std::size_t count,
                                     bool boolean)
{
    const char *verb = access == Access::Get ? "get" : "set";
    if (count > 0 && value_references == nullptr) {
        return error("%s: no value references given for %zu values", verb, count);
    }
    if (access == Access::Get && state_.mode == FmuMode::Instantiated) {
        return error("get: values can be read from Initialization Mode on; the instance is in %s",
                     mode_name(state_.mode));
    }
    for (std::size_t i = 0; i < count; ++i) {
        const FmuVariable *variable = variables_.find(value_references[i]);
        if (variable == nullptr) {
            return error("%s: %u is not a value reference of this FMU", verb, value_references[i]);
        }
        if ((variable->type == FmuType::Boolean) != boolean) {
            return error("%s: %s (value reference %u) is a %s variable", verb, variable->name,
                         variable->value_reference, variable->type == FmuType::Boolean ? "Boolean" : "real");
        }
        if (access == Access::Get) {
            continue;
        }
        switch (variable->causality) {
        case FmuCausality::Independent:
        case FmuCausality::Output:
            return error("set: %s (value reference %u) is %s, which the FMU computes", variable->name,
                         variable->value_reference,
                         variable->causality == FmuCausality::Output ? "an output" : "the independent variable");
        case FmuCausality::Parameter:
            if (state_.mode != FmuMode::Instantiated && state_.mode != FmuMode::Initialization) {
                return error("set: %s (value reference %u) is a fixed parameter, latched when initialization "
                             "ended; the instance is in %s", variable->name, variable->value_reference,
                             mode_name(state_.mode));
            }
            break;
        case FmuCausality::Input:
            if (state_.mode == FmuMode::Terminated) {
                return error("set: %s (value reference %u): the instance is terminated", variable->name,
                             variable->value_reference);
            }
            break;
        }
    }
    return FmuStatus::Ok;
}

inline GeneratorFmu::Evaluation GeneratorFmu::evaluate(TSLIP_GENERATOR &generator, const GeneratorFmuState &inputs,
                                                double time, bool to_logger, float *frame,
                                                const OperatingRange &range)
{
    frame[GENERATOR_INDEX(GENERATOR_IN_TIME)] = static_cast<float>(time);
    frame[GENERATOR_INDEX(GENERATOR_IN_OMEGA)] = static_cast<float>(inputs.shaft_speed);
    frame[GENERATOR_INDEX(GENERATOR_IN_ONOFF)] = inputs.generator_switch ? 1.0F : 0.0F;
    frame[GENERATOR_INDEX(GENERATOR_IN_BRAKE)] = inputs.brake_switch ? 1.0F : 0.0F;

    float output[GENERATOR_OUTPUT_COUNT] = {};
    TSTEP_RESULT result{};
    const TLINE_SINK line_sink = {to_logger ? &GeneratorFmu::softstart_line : nullptr, this};
    GENERATOR_STEP(generator, frame, output, line_sink, result);

    // The generator speed as the model forms it; the shaft power is what the
    // shaft delivers against the generator torque.
    const double generator_speed = static_cast<double>(static_cast<float>(
        static_cast<double>(frame[GENERATOR_INDEX(GENERATOR_IN_OMEGA)]) *
        static_cast<double>(generator.GEARBOX_RATIO)));
    const OperatingSample sample = {generator.CONNECTED, generator_speed,
                                    generator_speed * static_cast<double>(result.M), static_cast<double>(result.PE)};
    Evaluation evaluation{};
    evaluation.torque = output[GENERATOR_INDEX(GENERATOR_OUT_TORQUE)];
    evaluation.power = output[GENERATOR_INDEX(GENERATOR_OUT_POWER)];
    evaluation.cut_in = generator.CONNECTED;
    evaluation.softstart_window = result.SOFTSTART;
    evaluation.range_rules = broken_range_rules(range, sample);
    return evaluation;
}

const GeneratorFmuState *GeneratorFmu::readable(const unsigned *value_references, std::size_t count, bool boolean)
{
    if (!accessible(Access::Get, value_references, count, boolean) &&
        check_access(Access::Get, value_references, count, boolean) != FmuStatus::Ok) {
        return nullptr;
    }
    if (state_.mode != FmuMode::Initialization) {
        return &state_;
    }
    bool wants_output = false;
    for (std::size_t i = 0; i < count; ++i) {
        wants_output = wants_output || variables_.find(value_references[i])->causality == FmuCausality::Output;
    }
    if (!wants_output) {
        return &state_;
    }
    // The outputs the first evaluation will give if nothing is set before
    // initialization ends; the line is not logged, the instance not touched.
    if (judge_parameters(false) == FmuStatus::Error) {
        error("get: outputs cannot be computed from this parameter set");
        return nullptr;
    }
    trial_ = state_;
    float frame[GENERATOR_INPUT_COUNT] = {};
    const GeneratorParameters parameters = parameter_values(state_);
    write_parameter_channels(parameters, frame);
    commit(trial_, trial_.start_time,
           evaluate(trial_.generator, trial_, trial_.start_time, false, frame, operating_range(parameters)));
    return &trial_;
}

FmuStatus GeneratorFmu::set_real(const unsigned *value_references, std::size_t count, const double *values)
{
    // The call a master makes on every step: the one continuous input, with
    // the general path's checks for it (settable in every mode but
    // Terminated, a finite float). Anything else, refusals included, takes
    // the general path.
    if (count == 1 && value_references != nullptr && value_references[0] == FMU_VR_SHAFT_SPEED &&
        state_.mode != FmuMode::Terminated && fits_float(values[0])) {
        state_.shaft_speed = values[0];
        return FmuStatus::Ok;
    }
    return set_real_checked(value_references, count, values);
}

FmuStatus GeneratorFmu::set_real_checked(const unsigned *value_references, std::size_t count, const double *values)
{
    if (!accessible(Access::Set, value_references, count, false) &&
        check_access(Access::Set, value_references, count, false) != FmuStatus::Ok) {
        return FmuStatus::Error;
    }
    // The shaft speed reaches the model as a float on every evaluation: a
    // value that is none (NaN, infinite, beyond the float range) is refused
    // here, before it could reach the lags. Parameters are judged when
    // initialization ends, with the rules every home shares.
    for (std::size_t i = 0; i < count; ++i) {
        if (value_references[i] == FMU_VR_SHAFT_SPEED && !fits_float(values[i])) {
            return error("set: shaft_speed_rad_s (value reference %u) = %.17g: the speed must be a finite number "
                         "within the 32-bit float range (below %g in magnitude); it stays %.17g",
                         value_references[i], values[i], static_cast<double>(FLT_MAX), state_.shaft_speed);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const FmuVariable *variable = variables_.find(value_references[i]);
        if (variable->causality == FmuCausality::Parameter) {
            state_.parameters[variable->parameter_slot] = values[i];
        } else {
            state_.shaft_speed = values[i];
        }
    }
    return FmuStatus::Ok;
}

FmuStatus GeneratorFmu::get_real(const unsigned *value_references, std::size_t count, double *values)
{
    // The calls a master makes on every step: outputs, while stepping. Any
    // other reference takes the checked path below.
    if (state_.mode == FmuMode::Stepping && value_references != nullptr) {
        if (count == 2 && value_references[0] == FMU_VR_TORQUE && value_references[1] == FMU_VR_POWER) {
            values[0] = static_cast<double>(state_.torque);  // the request nearly every master makes
            values[1] = static_cast<double>(state_.power);
            return FmuStatus::Ok;
        }
        std::size_t i = 0;
        for (; i < count; ++i) {
            const unsigned value_reference = value_references[i];
            if (value_reference == FMU_VR_TORQUE) {
                values[i] = static_cast<double>(state_.torque);
            } else if (value_reference == FMU_VR_POWER) {
                values[i] = static_cast<double>(state_.power);
            } else {
                break;
            }
        }
        if (i == count) {
            return FmuStatus::Ok;
        }
    }
    return get_real_checked(value_references, count, values);
}

FmuStatus GeneratorFmu::get_real_checked(const unsigned *value_references, std::size_t count, double *values)
{
    const GeneratorFmuState *source = readable(value_references, count, false);
    if (source == nullptr) {
        return FmuStatus::Error;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const FmuVariable *variable = variables_.find(value_references[i]);
        switch (variable->value_reference) {
        case FMU_VR_TIME:
            values[i] = source->mode == FmuMode::Initialization ? source->start_time : source->time;
            break;
        case FMU_VR_SHAFT_SPEED:
            values[i] = source->shaft_speed;
            break;
        case FMU_VR_TORQUE:
            values[i] = static_cast<double>(source->torque);
            break;
        case FMU_VR_POWER:
            values[i] = static_cast<double>(source->power);
            break;
        default:
            values[i] = source->parameters[variable->parameter_slot];
            break;
        }
    }
    return FmuStatus::Ok;
}

void GeneratorFmu::set_one_boolean(unsigned value_reference, bool value)
{
    if (value_reference == FMU_VR_GENERATOR_SWITCH) {
        state_.generator_switch = value;
    } else {
        state_.brake_switch = value;
    }
}

bool GeneratorFmu::get_one_boolean(const GeneratorFmuState &source, unsigned value_reference)
{
    switch (value_reference) {
    case FMU_VR_GENERATOR_SWITCH:
        return source.generator_switch;
    case FMU_VR_BRAKE_SWITCH:
        return source.brake_switch;
    case FMU_VR_CUT_IN:
        return source.cut_in;
    case FMU_VR_IN_RANGE:
        return source.in_range;
    default:
        return source.softstart_window;
    }
}

FmuStatus GeneratorFmu::judge_parameters(bool log_warnings)
{
    const GeneratorParameters parameters = parameter_values(state_);
    const std::vector<Finding> findings = check_parameters(parameters);
    bool warned = false;
    for (const Finding &finding : findings) {
        if (finding.severity == Severity::Error) {
            message(LogCategory::Error, describe_finding(parameters, finding).c_str());
        } else if (log_warnings) {
            message(LogCategory::Warning, describe_finding(parameters, finding).c_str());
            warned = true;
        }
    }
    if (has_errors(findings)) {
        return FmuStatus::Error;
    }
    return warned ? FmuStatus::Warning : FmuStatus::Ok;
}

void GeneratorFmu::softstart_line(void *context, const char *text, std::size_t length)
{
    GeneratorFmu &fmu = *static_cast<GeneratorFmu *>(context);
    // The line without its CR LF: the logger frames its own messages. It is
    // held until the evaluation is known to stand.
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) {
        --length;
    }
    if (length >= sizeof fmu.pending_line_) {
        length = sizeof fmu.pending_line_ - 1;
    }
    std::memcpy(fmu.pending_line_, text, length);
    fmu.pending_line_[length] = '\0';
    fmu.line_pending_ = true;
}

void GeneratorFmu::latch_parameters()
{
    const GeneratorParameters parameters = parameter_values(state_);
    write_parameter_channels(parameters, frame_);
    range_ = operating_range(parameters);
}

void GeneratorFmu::commit(GeneratorFmuState &state, double time, const Evaluation &evaluation)
{
    state.time = time;
    state.torque = evaluation.torque;
    state.power = evaluation.power;
    state.cut_in = evaluation.cut_in;
    state.softstart_window = evaluation.softstart_window;
    state.range_rules = evaluation.range_rules;
    state.in_range = evaluation.range_rules == 0;
}

FmuStatus GeneratorFmu::evaluate_instance(const char *function, double time)
{
    // The record as it was, to go back to: an output that is not finite is
    // never handed out as a result, and the lags never keep what made it.
    const RecordUndo undo(state_.generator);
    line_pending_ = false;
    const Evaluation evaluation = evaluate(state_.generator, state_, time, true, frame_, range_);
    if (!std::isfinite(evaluation.torque) || !std::isfinite(evaluation.power)) {
        undo.restore(state_.generator);
        return refuse_evaluation(function, time, evaluation);
    }
    const bool was_in_range = state_.in_range;
    const double left_range_time = state_.left_range_time;
    commit(state_, time, evaluation);
    if (line_pending_) {
        message(LogCategory::SoftStart, pending_line_);
    }
    if (state_.in_range != was_in_range) {
        if (!state_.in_range) {
            state_.left_range_time = time;
        }
        log_range_change(left_range_time);
    }
    return FmuStatus::Ok;
}

FmuStatus GeneratorFmu::refuse_evaluation(const char *function, double time, const Evaluation &evaluation)
{
    return error("%s: the evaluation at t = %.17g with shaft_speed_rad_s = %.17g gives torque_nm = %g, "
                 "power_kw = %g, which are no results: refused, the instance is as it was before it",
                 function, time, state_.shaft_speed, static_cast<double>(evaluation.torque),
                 static_cast<double>(evaluation.power));
}

void GeneratorFmu::log_range_change(double previous_left_time)
{
    const double generator_speed = static_cast<double>(static_cast<float>(state_.shaft_speed)) *
                                   static_cast<double>(state_.generator.GEARBOX_RATIO);
    char slip[64] = "cut out";
    if (state_.cut_in) {
        (void)std::snprintf(slip, sizeof slip, "slip %.4g per unit of rated slip",
                            slip_per_rated_slip(range_, generator_speed));
    }
    char where[200];
    (void)std::snprintf(where, sizeof where, "generator speed %.6g rad/s (%.6g x synchronous), %s, electrical power %.6g kW",
                        generator_speed, generator_speed / range_.synchronous_speed_rad_s, slip,
                        static_cast<double>(state_.power));
    char text[512];
    if (state_.in_range) {
        (void)std::snprintf(text, sizeof text,
                            "t = %.9g s: back in the operating range after %.9g s outside (left at t = %.9g s): %s",
                            state_.time, state_.time - previous_left_time, previous_left_time, where);
    } else {
        std::string rules;
        for (std::uint32_t rule = 1; rule <= RANGE_RULE_ALL; rule <<= 1U) {
            if ((state_.range_rules & rule) != 0) {
                rules += rules.empty() ? "" : "; ";
                rules += range_rule_text(rule);
            }
        }
        (void)std::snprintf(text, sizeof text,
                            "t = %.9g s: the generator leaves its operating range (%s): %s; its figures are "
                            "extrapolations until it comes back",
                            state_.time, rules.c_str(), where);
    }
    message(LogCategory::Warning, text);
}

FmuStatus GeneratorFmu::enter_initialization(double start_time)
{
    if (require_mode("entering Initialization Mode", FmuMode::Instantiated) != FmuStatus::Ok ||
        check_time("entering Initialization Mode", "the start time", start_time) != FmuStatus::Ok) {
        return FmuStatus::Error;
    }
    state_.start_time = start_time;
    state_.time = start_time;
    state_.mode = FmuMode::Initialization;
    return FmuStatus::Ok;
}

FmuStatus GeneratorFmu::exit_initialization()
{
    if (require_mode("exiting Initialization Mode", FmuMode::Initialization) != FmuStatus::Ok) {
        return FmuStatus::Error;
    }
    const FmuStatus judged = judge_parameters(true);
    if (judged == FmuStatus::Error) {
        return error("initialization refused: the parameter set has errors (above); "
                     "set other values and exit Initialization Mode again");
    }
    latch_parameters();
    if (evaluate_instance("exiting Initialization Mode", state_.start_time) != FmuStatus::Ok) {
        return FmuStatus::Error;  // still in Initialization Mode: set another speed and exit again
    }
    state_.mode = FmuMode::Stepping;
    return judged;
}

FmuStatus GeneratorFmu::do_step(double current_communication_point, double step_size)
{
    // A positive step whose end the time channel carries starts from a
    // finite point: the checks below, with their messages, are for the rest.
    const double end = current_communication_point + step_size;
    if (state_.mode == FmuMode::Stepping && step_size > 0.0 && fits_float(end)) {
        return evaluate_instance("doStep", end);
    }
    if (require_mode("doStep", FmuMode::Stepping) != FmuStatus::Ok) {
        return FmuStatus::Error;
    }
    if (!(step_size > 0.0) || !std::isfinite(current_communication_point)) {
        return error("doStep(%.17g, %.17g): the step size must be positive and the communication point finite",
                     current_communication_point, step_size);
    }
    if (check_time("doStep", "the step end currentCommunicationPoint + communicationStepSize", end) !=
        FmuStatus::Ok) {
        return FmuStatus::Error;
    }
    return evaluate_instance("doStep", end);
}

void GeneratorFmu::restore(const GeneratorFmuState &saved)
{
    state_ = saved;
    if (state_.mode == FmuMode::Stepping || state_.mode == FmuMode::Terminated) {
        latch_parameters();  // the saved state may come from an instance with other parameters
    }
}

FmuStatus GeneratorFmu::terminate()
{
    if (require_mode("terminate", FmuMode::Stepping) != FmuStatus::Ok) {
        return FmuStatus::Error;
    }
    state_.mode = FmuMode::Terminated;
    return FmuStatus::Ok;
}

FmuStatus GeneratorFmu::reset()
{
    GeneratorFmu fresh(sink_);
    if (!fresh.ok()) {
        return FmuStatus::Error;
    }
    state_ = fresh.state_;
    return FmuStatus::Ok;
}

std::size_t GeneratorFmu::serialized_size() { return STATE_ENVELOPE_HEADER_SIZE + sizeof(GeneratorFmuState); }

void GeneratorFmu::serialize(const GeneratorFmuState &saved, unsigned char *bytes)
{
    std::memcpy(bytes + STATE_ENVELOPE_HEADER_SIZE, &saved, sizeof saved);
    seal_state_envelope(SERIALIZED_STATE, bytes, sizeof saved);
}

FmuStatus GeneratorFmu::deserialize(const unsigned char *bytes, std::size_t size, GeneratorFmuState &saved)
{
    if (bytes == nullptr || size < STATE_ENVELOPE_HEADER_SIZE) {
        return error("deserialize: %zu bytes are no state of this FMU (a state has %zu)", size, serialized_size());
    }
    const OpenedEnvelope opened = open_state_envelope(SERIALIZED_STATE, bytes, size);
    switch (opened.fault) {
    case EnvelopeFault::None:
    case EnvelopeFault::OtherSize:
        break;
    case EnvelopeFault::Foreign:
        return error("deserialize: the bytes are no state of this FMU (wrong signature)");
    case EnvelopeFault::OtherVersion:
        return error("deserialize: state format version %u, this FMU reads version %u", opened.version,
                     SERIALIZED_STATE.version);
    case EnvelopeFault::Damaged:
        return error("deserialize: the state's checksum does not match its contents");
    }
    if (opened.fault == EnvelopeFault::OtherSize || opened.payload_size != sizeof saved) {
        return error("deserialize: a state of %zu bytes (record %llu bytes); this FMU's states have %zu (record %zu)",
                     size, static_cast<unsigned long long>(opened.declared_size - STATE_ENVELOPE_HEADER_SIZE),
                     serialized_size(), sizeof saved);
    }
    const unsigned char *payload = opened.payload;
    // The state's own flags must be 0 or 1 and the mode one of the four
    // before the bytes become a record.
    const std::size_t flags[] = {offsetof(GeneratorFmuState, generator_switch),
                                 offsetof(GeneratorFmuState, brake_switch), offsetof(GeneratorFmuState, cut_in),
                                 offsetof(GeneratorFmuState, softstart_window), offsetof(GeneratorFmuState, in_range)};
    if (std::any_of(std::begin(flags), std::end(flags), [payload](std::size_t offset) { return payload[offset] > 1; })) {
        return error("deserialize: the state holds a flag that is neither true nor false");
    }
    if (payload[offsetof(GeneratorFmuState, mode)] > static_cast<unsigned char>(FmuMode::Terminated)) {
        return error("deserialize: the state holds an unknown mode");
    }
    GeneratorFmuState candidate;
    if (const char *fault = restore_generator_record(payload, candidate.generator)) {
        return error("deserialize: the state's generator record holds %s", fault);
    }
    constexpr std::size_t AFTER_RECORD = sizeof candidate.generator;
    std::memcpy(reinterpret_cast<unsigned char *>(&candidate) + AFTER_RECORD, payload + AFTER_RECORD,
                sizeof candidate - AFTER_RECORD);
    if ((candidate.range_rules & ~RANGE_RULE_ALL) != 0 || candidate.in_range != (candidate.range_rules == 0)) {
        return error("deserialize: the state's operating-range rules do not fit its in_range flag");
    }
    // A record latched from other parameters than the state's would run on
    // values the state's parameters, as read back, do not show.
    float frame[GENERATOR_INPUT_COUNT] = {};
    write_parameter_channels(parameter_values(candidate), frame);
    if (const char *mismatch = LATCHED_RECORD_MISMATCH(candidate.generator, frame)) {
        return error("deserialize: the state's generator record holds %s", mismatch);
    }
    saved = candidate;
    return FmuStatus::Ok;
}

FmuStatus GeneratorFmu::set_debug_logging(bool on, std::size_t count, const char *const *categories)
{
    if (count == 0) {
        for (bool &enabled : logging_) {
            enabled = on;
        }
        return FmuStatus::Ok;
    }
    if (categories == nullptr) {
        return error("setDebugLogging: %zu categories named, but no names given", count);
    }
    // All names are checked before any category changes.
    bool named[LOG_CATEGORY_COUNT] = {};
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t k = 0;
        while (k < LOG_CATEGORY_COUNT &&
               (categories[i] == nullptr || std::strcmp(categories[i], CATEGORIES[k].name) != 0)) {
            ++k;
        }
        if (k == LOG_CATEGORY_COUNT) {
            return error("setDebugLogging: \"%s\" is not a log category of this FMU (softstart, logStatusWarning, "
                         "logStatusError)", categories[i] == nullptr ? "(null)" : categories[i]);
        }
        named[k] = true;
    }
    for (std::size_t k = 0; k < LOG_CATEGORY_COUNT; ++k) {
        if (named[k]) {
            logging_[k] = on;
        }
    }
    return FmuStatus::Ok;
}

bool GeneratorFmu::category_enabled(LogCategory category) const { return logging_[static_cast<unsigned>(category)]; }
