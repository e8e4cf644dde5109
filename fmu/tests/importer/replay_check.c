/* The call file through the FMU and through the channel module, call for
   call, bit for bit.
 *
 * A sequence of the call file is stepped through the FMU as a master steps
 * it: the first call's time is the start time and its inputs are set during
 * initialization; every later call whose time is strictly later than the last
 * one kept is one doStep to its time. Calls at the same time or back in time
 * cannot be expressed in FMI (a step has a positive size) and are left out;
 * a switch channel becomes the Boolean "not zero", which the FMU passes on as
 * 1 or 0. The channel module, loaded afresh for every sequence, is called
 * with exactly the channels the FMU composes, so the two must agree bit for
 * bit on every call kept. Sequences that need neither change (the worked
 * examples among them) must moreover give exactly the module's results kept
 * in expected-results.txt, the soft-start line included. A parameter set the
 * FMU refuses must be refused at initialization with an error naming the
 * variable; the module is not called for it.
 *
 * The FMU never hands out a result that is not a number: a shaft speed that
 * is no finite float must be refused when it is set, and an evaluation whose
 * outputs the module gives as NaN or infinite must be refused by the step,
 * each with an error naming what. The sequence ends there for the FMU (the
 * module's lags keep what the FMU refused).
 *
 * The module writes its soft-start lines to standard output, the FMU hands
 * its lines to the logger and the importer writes those to LINES: the two
 * files must be equal byte for byte (compared by the test script), and
 * nothing else may reach standard output. */
#include "replay_check.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "check.h"
#include "fmu_value_references.h"
#include "generator_slip.h"
#include "loader.h"

static uint32_t bits_of(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

static int exact_switch(float value) { return bits_of(value) == 0x00000000U || bits_of(value) == 0x3F800000U; }

static void quoted(const char *text, char *out, size_t size)
{
    size_t n = 0;
    out[n++] = '"';
    for (; *text != '\0' && n + 6 < size; ++text) {
        const unsigned char c = (unsigned char)*text;
        if (c == '"' || c == '\\') {
            out[n++] = '\\';
            out[n++] = (char)c;
        } else if (c < 0x20 || c > 0x7E) {
            n += (size_t)snprintf(out + n, size - n, "\\x%02x", c);
        } else {
            out[n++] = (char)c;
        }
    }
    snprintf(out + n, size - n, "\\r\\n\"");
}

typedef struct {
    size_t unchanged, derived, refused, not_finite, calls, dropped;
} replay_counts;

static int finite_outputs(const float *output) { return isfinite(output[0]) && isfinite(output[1]); }

/* A speed that is no finite float is refused when set, naming the variable,
   and leaves the speed as it was. */
static void check_speed_refused(fmu_instance *fmu, const replay_sequence *sequence, size_t k, float omega)
{
    double before = 0.0;
    double after = 0.0;
    const int readable = fmu_get_real(fmu, FMU_VR_SHAFT_SPEED, &before) == STATUS_OK;
    fmu_clear_log(fmu);
    CHECK(fmu_set_real(fmu, FMU_VR_SHAFT_SPEED, (double)omega) == STATUS_ERROR &&
              fmu_find_log(fmu, STATUS_ERROR, "shaft_speed_rad_s") != NULL,
          "%s call %zu: the shaft speed %g is not refused with a message naming the variable", sequence->name,
          k + 1, (double)omega);
    CHECK(!readable || (fmu_get_real(fmu, FMU_VR_SHAFT_SPEED, &after) == STATUS_OK &&
                        memcmp(&before, &after, sizeof before) == 0),
          "%s call %zu: a refused speed changed the speed", sequence->name, k + 1);
}

/* One evaluation's comparison; the FMU's log holds this evaluation only. */
static void compare_call(fmu_instance *fmu, const replay_sequence *sequence, size_t k, int unchanged,
                         const float *module_output)
{
    double torque = 0.0;
    double power = 0.0;
    int window = 0;
    CHECK(fmu_get_real(fmu, FMU_VR_TORQUE, &torque) == STATUS_OK, "%s call %zu: get torque", sequence->name, k + 1);
    CHECK(fmu_get_real(fmu, FMU_VR_POWER, &power) == STATUS_OK, "%s call %zu: get power", sequence->name, k + 1);
    CHECK(fmu_get_boolean(fmu, FMU_VR_SOFTSTART_WINDOW, &window) == STATUS_OK, "%s call %zu: get window",
          sequence->name, k + 1);
    const uint32_t fmu_bits[2] = {bits_of((float)torque), bits_of((float)power)};
    CHECK((isnan(torque) || (double)(float)torque == torque) && (isnan(power) || (double)(float)power == power),
          "%s call %zu: outputs are not the floats of the channel module", sequence->name, k + 1);
    CHECK(fmu_bits[0] == bits_of(module_output[0]) && fmu_bits[1] == bits_of(module_output[1]),
          "%s call %zu: FMU %08x %08x, channel module %08x %08x", sequence->name, k + 1, (unsigned)fmu_bits[0],
          (unsigned)fmu_bits[1], (unsigned)bits_of(module_output[0]), (unsigned)bits_of(module_output[1]));
    CHECK(fmu->line_count == (window ? 1U : 0U), "%s call %zu: %zu soft-start lines logged, window %s",
          sequence->name, k + 1, fmu->line_count, window ? "open" : "closed");
    if (!unchanged) {
        return;
    }
    char result[256];
    int n = snprintf(result, sizeof result, "%08x %08x", (unsigned)fmu_bits[0], (unsigned)fmu_bits[1]);
    for (size_t i = 0; i < fmu->log_count; ++i) {
        if (strcmp(fmu->log[i].category, "softstart") == 0) {
            char text[160];
            quoted(fmu->log[i].message, text, sizeof text);
            n += snprintf(result + n, sizeof result - (size_t)n, " %s", text);
        }
    }
    CHECK(sequence->calls[k].expected != NULL && strcmp(result, sequence->calls[k].expected) == 0,
          "%s call %zu: FMU gives [%s], the channel module's kept result is [%s]", sequence->name, k + 1, result,
          sequence->calls[k].expected == NULL ? "(none)" : sequence->calls[k].expected);
}

static void channels_of(const replay_sequence *sequence, const replay_call *call, float *input)
{
    memset(input, 0, GENERATOR_INPUT_COUNT * sizeof *input);
    input[GENERATOR_INDEX(GENERATOR_IN_TIME)] = call->time;
    input[GENERATOR_INDEX(GENERATOR_IN_AZIMUTH)] = call->azimuth;
    input[GENERATOR_INDEX(GENERATOR_IN_OMEGA)] = call->omega;
    input[GENERATOR_INDEX(GENERATOR_IN_ONOFF)] = call->onoff != 0.0F ? 1.0F : 0.0F;
    input[GENERATOR_INDEX(GENERATOR_IN_BRAKE)] = call->brake != 0.0F ? 1.0F : 0.0F;
    for (size_t k = 0; k < PARAMETER_CHANNELS; ++k) {
        input[GENERATOR_INDEX(parameter_channel(k))] = sequence->first[k];
    }
}

static void set_inputs(fmu_instance *fmu, const replay_call *call)
{
    CHECK(fmu_set_real(fmu, FMU_VR_SHAFT_SPEED, (double)call->omega) == STATUS_OK, "set shaft speed");
    CHECK(fmu_set_boolean(fmu, FMU_VR_GENERATOR_SWITCH, call->onoff != 0.0F) == STATUS_OK, "set generator switch");
    CHECK(fmu_set_boolean(fmu, FMU_VR_BRAKE_SWITCH, call->brake != 0.0F) == STATUS_OK, "set brake switch");
}

/* The calls of a sequence an FMU can be stepped through: indices into CALLS. */
static size_t kept_calls(const replay_sequence *sequence, size_t *kept, int *unchanged)
{
    size_t n = 0;
    *unchanged = 1;
    for (size_t k = 0; k < sequence->count; ++k) {
        const replay_call *call = &sequence->calls[k];
        int keep = isfinite(call->time);
        if (keep && n > 0) {
            const double last = (double)sequence->calls[kept[n - 1]].time;
            const double step = (double)call->time - last;
            keep = step > 0.0 && last + step == (double)call->time;
        }
        if (keep) {
            kept[n++] = k;
        }
        *unchanged = *unchanged && keep && exact_switch(call->onoff) && exact_switch(call->brake);
    }
    return n;
}

static void replay_sequence_through(const fmu_binary *binary, const char *module_path,
                                    const replay_sequence *sequence, FILE *lines, replay_counts *counts)
{
    size_t *kept = (size_t *)malloc((sequence->count + 1) * sizeof *kept);
    int unchanged = 0;
    const size_t n = kept_calls(sequence, kept, &unchanged);
    counts->dropped += sequence->count - n;
    if (n == 0) {
        free(kept);
        return;
    }
    fmu_instance *fmu = fmu_open(binary, sequence->name, 1, NULL);
    CHECK(fmu->handle != NULL, "%s: instantiation refused", sequence->name);
    if (fmu->handle == NULL) {
        fmu_close(fmu);
        free(kept);
        return;
    }
    const replay_call *first = &sequence->calls[kept[0]];
    for (size_t k = 0; k < PARAMETER_CHANNELS; ++k) {
        CHECK(fmu_set_real(fmu, (unsigned)parameter_channel(k), (double)sequence->first[k]) == STATUS_OK,
              "%s: set parameter channel %d", sequence->name, parameter_channel(k));
    }
    if (!isfinite(first->omega)) {
        check_speed_refused(fmu, sequence, kept[0], first->omega);
        ++counts->not_finite;
        fmu_close(fmu);
        free(kept);
        return;
    }
    set_inputs(fmu, first);
    CHECK(fmu_enter_initialization(fmu, (double)first->time) == STATUS_OK, "%s: enter initialization",
          sequence->name);
    fmu->lines = lines;
    fmu_clear_log(fmu);
    const int initialized = fmu_exit_initialization(fmu);
    if (initialized == STATUS_ERROR && fmu_find_log(fmu, STATUS_ERROR, "no results") != NULL) {
        ++counts->not_finite;  /* the first evaluation gives no numbers: checked against the module below */
    } else if (initialized == STATUS_ERROR) {
        CHECK(fmu_find_log(fmu, STATUS_ERROR, "(channel ") != NULL && fmu->line_count == 0,
              "%s: initialization refused without a message naming a variable", sequence->name);
        ++counts->refused;
        fmu_close(fmu);
        free(kept);
        return;
    }
    CHECK(initialized == STATUS_OK || initialized == STATUS_WARNING, "%s: exit initialization gives %d",
          sequence->name, initialized);

    char reason[512];
    void *module = load_library(module_path, reason, sizeof reason);
    if (module == NULL) {
        fprintf(stderr, "importer: cannot load %s: %s\n", module_path, reason);
        exit(2);
    }
    generator_slip_fn step;
    const loaded_function entry = find_function(module, GENERATOR_SLIP_SYMBOL);
    memcpy(&step, &entry, sizeof step);
    float input[GENERATOR_INPUT_COUNT];
    float output[GENERATOR_OUTPUT_COUNT];
    fflush(stdout);
    int complete = 1;
    for (size_t i = 0; i < n && complete; ++i) {
        const replay_call *call = &sequence->calls[kept[i]];
        int status = initialized;
        if (i > 0) {
            if (!isfinite(call->omega)) {
                check_speed_refused(fmu, sequence, kept[i], call->omega);
                ++counts->not_finite;
                complete = 0;
                break;
            }
            const double last = (double)sequence->calls[kept[i - 1]].time;
            set_inputs(fmu, call);
            fmu_clear_log(fmu);
            status = fmu_do_step(fmu, last, (double)call->time - last);
        }
        fflush(lines);  /* the FMU's line is out before the module writes its own */
        channels_of(sequence, call, input);
        step(NULL, input, NULL, output);
        if (!finite_outputs(output)) {
            CHECK(status == STATUS_ERROR && fmu_find_log(fmu, STATUS_ERROR, "no results") != NULL,
                  "%s call %zu: the module gives %g, %g and the FMU's evaluation returns %d without refusing it",
                  sequence->name, kept[i] + 1, (double)output[0], (double)output[1], status);
            counts->not_finite += i > 0;  /* a refused first evaluation is counted above */
            complete = 0;
            break;
        }
        CHECK(status == STATUS_OK || (i == 0 && status == STATUS_WARNING), "%s call %zu: the evaluation gives %d",
              sequence->name, kept[i] + 1, status);
        compare_call(fmu, sequence, kept[i], unchanged, output);
        ++counts->calls;
    }
    unload_library(module);
    if (!complete) {
        /* counted as a sequence ending at a value that is no number */
    } else if (unchanged) {
        ++counts->unchanged;
    } else {
        ++counts->derived;
    }
    fmu_close(fmu);
    free(kept);
}

int run_replay_check(const fmu_binary *binary, const char *module_path, const replay_sequence *sequences,
                     size_t count, FILE *lines)
{
    replay_counts counts = {0, 0, 0, 0, 0, 0};
    for (size_t s = 0; s < count; ++s) {
        replay_sequence_through(binary, module_path, &sequences[s], lines, &counts);
    }
    fprintf(stderr,
            "importer: FMI %d.0: %zu sequences: %zu as in the call file (against the kept results), %zu with "
            "calls left out or switches made Boolean (against the module), %zu parameter sets refused, %zu ending "
            "at a speed or a result that is no finite number (refused); %zu calls compared bit for bit, %zu left "
            "out\n",
            binary->version, count, counts.unchanged, counts.derived, counts.refused, counts.not_finite, counts.calls,
            counts.dropped);
    return counts.calls > 0;
}
