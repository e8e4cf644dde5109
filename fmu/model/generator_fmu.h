// One FMU instance of the generator, whatever the FMI version that drives it:
// its variables, its modes, its evaluations on a record of its own, its
// messages and its saved states. The FMI 2.0 and 3.0 layers only translate
// types and statuses to and from this.
//
// Time semantics: the first evaluation happens when initialization ends, at
// the start time, with the inputs set by then; each do_step(t, h) makes
// exactly one evaluation at t + h with the inputs held since they were last
// set. An evaluation is the channel module's call with the time channel
// (float)(t + h), the shaft speed as a float, the switches 1 or 0 and the
// parameters as floats.
#ifndef FMU_GENERATOR_FMU_H
#define FMU_GENERATOR_FMU_H

#include <cstddef>
#include <cstdint>

#include "fmu_variables.h"
#include "generator/slipgen.h"
#include "operating_range.h"
#include "parameter_table.h"

enum class FmuStatus { Ok, Warning, Error };

// The modes the FMI state machines of both versions share for co-simulation.
enum class FmuMode : std::uint8_t { Instantiated, Initialization, Stepping, Terminated };

// Log categories, as the model descriptions declare them.
enum class LogCategory : unsigned { SoftStart, Warning, Error };
constexpr std::size_t LOG_CATEGORY_COUNT = 3;
const char *log_category_name(LogCategory category);
const char *log_category_description(LogCategory category);

// Where messages go: the FMI layer hands them to the importer's callback.
struct FmuMessageSink {
    void (*WRITE)(void *context, LogCategory category, const char *message);
    void *context;
};

// Everything a saved state holds. Plain data: saving and restoring copy it.
struct GeneratorFmuState {
    TSLIP_GENERATOR generator;
    double parameters[GENERATOR_PARAMETER_COUNT];  // as set, in the table's order
    double start_time;
    double time;           // of the latest evaluation
    double shaft_speed;    // rad/s, as set
    bool generator_switch;
    bool brake_switch;
    bool cut_in;
    bool softstart_window;
    float torque;          // output channel 1, N*m
    float power;           // output channel 2, kW
    bool in_range;         // the latest evaluation lies in the operating range
    std::uint32_t range_rules;  // the operating-range rules it breaks (OperatingRangeRule)
    double left_range_time;     // when the instance last left the range
    FmuMode mode;
};

class GeneratorFmu {
public:
    // Starts in Instantiated with the start values. ok() is false when a
    // parameter has no start value (a build fault; reported to the sink).
    explicit GeneratorFmu(FmuMessageSink sink);
    bool ok() const { return ok_; }

    // Setting and getting. Every value reference is checked before anything
    // is changed: one that is foreign, of the wrong type or not settable in
    // the current mode makes the call fail and leaves the instance as it was.
    FmuStatus set_real(const unsigned *value_references, std::size_t count, const double *values);
    FmuStatus get_real(const unsigned *value_references, std::size_t count, double *values);
    template <typename BooleanT>
    FmuStatus set_boolean(const unsigned *value_references, std::size_t count, const BooleanT *values);
    template <typename BooleanT>
    FmuStatus get_boolean(const unsigned *value_references, std::size_t count, BooleanT *values);

    FmuStatus enter_initialization(double start_time);
    FmuStatus exit_initialization();
    FmuStatus do_step(double current_communication_point, double step_size);
    FmuStatus terminate();
    FmuStatus reset();

    // The mode a function needs, for the layers' own functions.
    FmuStatus require_mode(const char *function, FmuMode mode);
    FmuMode mode() const { return state_.mode; }
    double time() const { return state_.time; }

    // Saved states: copies of the plain record, serialized in the state
    // envelope (state_envelope.h).
    const GeneratorFmuState &state() const { return state_; }
    void restore(const GeneratorFmuState &saved);
    static std::size_t serialized_size();
    static void serialize(const GeneratorFmuState &saved, unsigned char *bytes);
    // Refuses (and says why) bytes of another format, version, size or
    // content, and a generator record the state's parameters do not give.
    FmuStatus deserialize(const unsigned char *bytes, std::size_t size, GeneratorFmuState &saved);

    // Debug logging: all categories, or the named ones, on or off.
    FmuStatus set_debug_logging(bool on, std::size_t count, const char *const *categories);
    bool category_enabled(LogCategory category) const;

    // An error message (printf format) under the error category; returns Error.
    FmuStatus error(const char *format, ...)
#if defined(__MINGW32__)
        __attribute__((format(gnu_printf, 2, 3)))  // the C99 printf of __USE_MINGW_ANSI_STDIO
#elif defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    FmuStatus unsupported(const char *function);

    // A time the model's 32-bit float time channel can carry; an error
    // naming WHAT otherwise.
    FmuStatus check_time(const char *function, const char *what, double value);

private:
    // The general paths of set_real and get_real, kept out of the calls a
    // master makes on every step.
    [[gnu::noinline]] FmuStatus set_real_checked(const unsigned *value_references, std::size_t count,
                                                 const double *values);
    [[gnu::noinline]] FmuStatus get_real_checked(const unsigned *value_references, std::size_t count,
                                                 double *values);
    enum class Access { Get, Set };
    // The checks of a set or a get, in one pass over the value references;
    // a refusal's message comes from check_access.
    bool accessible(Access access, const unsigned *value_references, std::size_t count, bool boolean) const;
    FmuStatus check_access(Access access, const unsigned *value_references, std::size_t count, bool boolean);
    // Checks a get and gives the state to read: the instance's own, or in
    // Initialization Mode, for outputs, a trial evaluation of a copy of it.
    const GeneratorFmuState *readable(const unsigned *value_references, std::size_t count, bool boolean);
    void set_one_boolean(unsigned value_reference, bool value);
    static bool get_one_boolean(const GeneratorFmuState &source, unsigned value_reference);
    FmuStatus judge_parameters(bool log_warnings);
    // The parameter channels and the operating range, from the parameters as
    // set: once when initialization ends, and when a state is restored.
    void latch_parameters();
    // One call of the model on GENERATOR with the inputs of INPUTS and
    // FRAME's parameter channels, the range judged with RANGE; commit puts
    // the results into a state.
    struct Evaluation {
        float torque;
        float power;
        bool cut_in;
        bool softstart_window;
        std::uint32_t range_rules;
    };
    // Inlined: with the call, its arguments and its result, a step would pay
    // a second time for what the model's own call already costs.
    [[gnu::always_inline]] inline Evaluation evaluate(TSLIP_GENERATOR &generator, const GeneratorFmuState &inputs,
                                                      double time, bool to_logger, float *frame,
                                                      const OperatingRange &range);
    static void commit(GeneratorFmuState &state, double time, const Evaluation &evaluation);
    // An evaluation of the instance itself: refused, and the instance left as
    // it was, when an output would not be finite; the range's changes logged.
    // Flattened: the model's call in line, its inputs and results kept in
    // registers rather than passed through memory on every step.
    [[gnu::flatten]] FmuStatus evaluate_instance(const char *function, double time);
    // Kept out of the step's own code: they happen once in many steps.
    [[gnu::cold, gnu::noinline]] FmuStatus refuse_evaluation(const char *function, double time,
                                                             const Evaluation &evaluation);
    [[gnu::cold, gnu::noinline]] void log_range_change(double previous_left_time);
    static void softstart_line(void *context, const char *text, std::size_t length);
    void message(LogCategory category, const char *text) const;

    FmuMessageSink sink_;
    const FmuVariableIndex &variables_;
    GeneratorFmuState state_;
    GeneratorFmuState trial_;
    float frame_[GENERATOR_INPUT_COUNT];  // the parameter channels latched; the others written per evaluation
    OperatingRange range_;
    char pending_line_[64];  // the soft-start line of the evaluation under way
    bool line_pending_;
    bool logging_[LOG_CATEGORY_COUNT];
    bool ok_;
};

template <typename BooleanT>
FmuStatus GeneratorFmu::set_boolean(const unsigned *value_references, std::size_t count, const BooleanT *values)
{
    // The call a master makes when a switch changes: the two Boolean inputs,
    // settable in every mode but Terminated. Anything else takes the checks.
    if (value_references != nullptr && state_.mode != FmuMode::Terminated) {
        bool switches = true;
        for (std::size_t i = 0; i < count; ++i) {
            switches = switches && (value_references[i] == FMU_VR_GENERATOR_SWITCH ||
                                    value_references[i] == FMU_VR_BRAKE_SWITCH);
        }
        if (switches) {
            for (std::size_t i = 0; i < count; ++i) {
                set_one_boolean(value_references[i], values[i] != 0);
            }
            return FmuStatus::Ok;
        }
    }
    if (!accessible(Access::Set, value_references, count, true) &&
        check_access(Access::Set, value_references, count, true) != FmuStatus::Ok) {
        return FmuStatus::Error;
    }
    for (std::size_t i = 0; i < count; ++i) {
        set_one_boolean(value_references[i], values[i] != 0);
    }
    return FmuStatus::Ok;
}

template <typename BooleanT>
FmuStatus GeneratorFmu::get_boolean(const unsigned *value_references, std::size_t count, BooleanT *values)
{
    const GeneratorFmuState *source = readable(value_references, count, true);
    if (source == nullptr) {
        return FmuStatus::Error;
    }
    for (std::size_t i = 0; i < count; ++i) {
        values[i] = static_cast<BooleanT>(get_one_boolean(*source, value_references[i]));
    }
    return FmuStatus::Ok;
}

#endif
