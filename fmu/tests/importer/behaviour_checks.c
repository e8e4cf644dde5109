#include "behaviour_checks.h"

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "check.h"
#include "fmu_value_references.h"
#include "script.h"

void check_instances(const fmu_binary *binary)
{
    const script s = make_script(0.0);
    const script late = make_script(1.0);
    step_record alone_a[SCRIPT_STEPS + 1], alone_b[SCRIPT_STEPS + 1], alone_c[SCRIPT_STEPS + 1];
    step_record a[SCRIPT_STEPS + 1], b[SCRIPT_STEPS + 1], c[SCRIPT_STEPS + 1];
    run_alone(binary, &SHIPPED, &s, alone_a);
    run_alone(binary, &OTHER, &s, alone_b);
    run_alone(binary, &SHIPPED, &late, alone_c);
    CHECK(memcmp(&alone_a[SCRIPT_STEPS], &alone_b[SCRIPT_STEPS], sizeof alone_a[0]) != 0,
          "the two parameter sets should give different runs");
    CHECK(alone_a[20].lines == 1 && alone_a[20].cut_in, "the shipped set soft-starts in the script");

    /* A and B interleaved from the start; C, with A's parameters, from
       evaluation 10 of the others, on a later time axis; B freed after 30. */
    fmu_instance *fa = started(binary, "A", &SHIPPED, &s);
    fmu_instance *fb = started(binary, "B", &OTHER, &s);
    fmu_instance *fc = NULL;
    record_step(fa, &a[0]);
    record_step(fb, &b[0]);
    for (int k = 1; k <= SCRIPT_STEPS; ++k) {
        if (k == 10) {
            fc = started(binary, "C", &SHIPPED, &late);
            record_step(fc, &c[0]);
        }
        step_to(fa, &s, k, &a[k]);
        if (fb != NULL) {
            step_to(fb, &s, k, &b[k]);
            if (k == 30) {
                fmu_close(fb);
                fb = NULL;
            }
        }
        if (fc != NULL && k - 9 <= SCRIPT_STEPS) {
            step_to(fc, &late, k - 9, &c[k - 9]);
        }
    }
    compare_runs("instance A interleaved", a, alone_a, 0, SCRIPT_STEPS);
    compare_runs("instance B interleaved", b, alone_b, 0, 30);
    compare_runs("instance C interleaved", c, alone_c, 0, SCRIPT_STEPS - 9);
    fmu_close(fa);
    fmu_close(fc);
}

void check_states(const fmu_binary *binary)
{
    const script s = make_script(0.0);
    step_record alone[SCRIPT_STEPS + 1], again[SCRIPT_STEPS + 1], restored[SCRIPT_STEPS + 1];
    run_alone(binary, &SHIPPED, &s, alone);

    fmu_instance *fmu = started(binary, "saver", &SHIPPED, &s);
    step_record ignored;
    record_step(fmu, &ignored);
    for (int k = 1; k <= 20; ++k) {
        step_to(fmu, &s, k, &ignored);
    }
    void *saved = NULL;
    CHECK(fmu_get_state(fmu, &saved) == STATUS_OK && saved != NULL, "get state");
    for (int k = 21; k <= SCRIPT_STEPS; ++k) {
        step_to(fmu, &s, k, &again[k]);
    }
    compare_runs("after saving the state", again, alone, 21, SCRIPT_STEPS);

    /* Back to evaluation 20, and the same steps again: the same bits. */
    CHECK(fmu_set_state(fmu, saved) == STATUS_OK, "set state");
    for (int k = 21; k <= SCRIPT_STEPS; ++k) {
        step_to(fmu, &s, k, &again[k]);
    }
    compare_runs("after restoring the state", again, alone, 21, SCRIPT_STEPS);

    /* Serialized, and restored in a fresh instance of its own. */
    unsigned char *bytes = NULL;
    size_t size = 0;
    CHECK(fmu_serialize(fmu, saved, &bytes, &size) == STATUS_OK && size > 16, "serialize state");
    fmu_instance *fresh = fmu_open(binary, "fresh", 1, NULL);
    CHECK(fresh->handle != NULL, "fresh instance");

    /* Bytes that are no state of this FMU are refused, with a message, and
       touch nothing. */
    struct {
        const char *what;
        size_t offset;  /* byte changed; SIZE for "one byte short" */
        const char *message;
    } refusals[] = {
        {"one byte short", (size_t)-1, "bytes"},
        {"another signature", 0, "signature"},
        {"another format version", 8, "version"},
        {"another record size", 12, "record"},
        {"a changed record byte", 40, "checksum"},
    };
    for (size_t i = 0; i < sizeof refusals / sizeof refusals[0]; ++i) {
        unsigned char *copy = (unsigned char *)malloc(size);
        memcpy(copy, bytes, size);
        size_t copy_size = size;
        if (refusals[i].offset == (size_t)-1) {
            --copy_size;
        } else {
            copy[refusals[i].offset] ^= 0x01;
        }
        void *state = NULL;
        fmu_clear_log(fresh);
        CHECK(fmu_deserialize(fresh, copy, copy_size, &state) == STATUS_ERROR && state == NULL,
              "deserializing %s is refused", refusals[i].what);
        CHECK(fmu_find_log(fresh, STATUS_ERROR, refusals[i].message) != NULL, "deserializing %s: no message on %s",
              refusals[i].what, refusals[i].message);
        free(copy);
    }
    /* Handles the instance did not hand out, or has freed, are refused by
       every state function, with a message, and never read: a pointer to
       no state, another instance's state (states move between instances
       serialized), a freed one. */
    unsigned char not_a_state[64] = {0};
    void *freed = NULL;
    CHECK(fmu_get_state(fmu, &freed) == STATUS_OK, "save a state");
    void *const freed_handle = freed;
    CHECK(fmu_free_state(fmu, &freed) == STATUS_OK && freed == NULL, "free it");
    struct {
        const char *what;
        fmu_instance *instance;
        void *handle;
    } foreign[] = {
        {"a pointer that is no saved state", fresh, not_a_state},
        {"the state of another instance", fresh, saved},
        {"a freed state", fmu, freed_handle},
    };
    for (size_t i = 0; i < sizeof foreign / sizeof foreign[0]; ++i) {
        fmu_instance *instance = foreign[i].instance;
        void *handle = foreign[i].handle;
        unsigned char *ignored = NULL;
        size_t ignored_size = 0;
        fmu_clear_log(instance);
        CHECK(fmu_set_state(instance, handle) == STATUS_ERROR && fmu_find_log(instance, STATUS_ERROR, "not a state"),
              "setting %s is not refused with a message", foreign[i].what);
        CHECK(fmu_get_state(instance, &handle) == STATUS_ERROR && handle == foreign[i].handle,
              "saving into %s is not refused", foreign[i].what);
        CHECK(fmu_serialize(instance, handle, &ignored, &ignored_size) == STATUS_ERROR,
              "serializing %s is not refused", foreign[i].what);
        free(ignored);
        CHECK(fmu_free_state(instance, &handle) == STATUS_ERROR && handle == foreign[i].handle,
              "freeing %s is not refused", foreign[i].what);
    }
    /* A state still held when its instance is freed goes with it (the
       sanitized build's leak check sees one that does not). */
    void *left = NULL;
    CHECK(fmu_get_state(fresh, &left) == STATUS_OK && left != NULL, "a state left to the instance");

    void *deserialized = NULL;
    CHECK(fmu_deserialize(fresh, bytes, size, &deserialized) == STATUS_OK && deserialized != NULL, "deserialize");
    CHECK(fmu_set_state(fresh, deserialized) == STATUS_OK, "set deserialized state");
    for (int k = 21; k <= SCRIPT_STEPS; ++k) {
        step_to(fresh, &s, k, &restored[k]);
    }
    compare_runs("in a fresh instance from the serialized state", restored, alone, 21, SCRIPT_STEPS);

    CHECK(fmu_free_state(fresh, &deserialized) == STATUS_OK && deserialized == NULL, "free state");
    CHECK(fmu_free_state(fmu, &saved) == STATUS_OK && saved == NULL, "free state");
    free(bytes);
    fmu_close(fresh);
    fmu_close(fmu);
}

void check_logger(const fmu_binary *binary)
{
    const script s = make_script(0.0);
    step_record records[SCRIPT_STEPS + 1];
    fmu_instance *fmu = started(binary, "logged", &SHIPPED, &s);
    size_t windows = 0;
    record_step(fmu, &records[0]);
    for (int k = 1; k <= 30; ++k) {
        step_to(fmu, &s, k, &records[k]);
        windows += (size_t)records[k].window;
        CHECK(records[k].lines == (size_t)records[k].window, "evaluation %d: %zu lines, window %d", k,
              records[k].lines, records[k].window);
        if (records[k].window) {
            CHECK(strncmp(records[k].line, "softstarter limitting torque, M=", 32) == 0 && strlen(records[k].line) == 48,
                  "evaluation %d: the line is [%s]", k, records[k].line);
        }
    }
    CHECK(windows > 10, "the soft-start window is open on %zu evaluations of 30", windows);
    /* softstart lines carry status OK under their category */
    set_script_inputs(fmu, 31);
    CHECK(fmu_do_step(fmu, time_at(&s, 30), time_at(&s, 31) - time_at(&s, 30)) == STATUS_OK, "doStep");
    CHECK(fmu->log_count == 1 && fmu->log[0].status == STATUS_OK && strcmp(fmu->log[0].category, "softstart") == 0,
          "one entry, status OK, category softstart");
    fmu_clear_log(fmu);

    /* The category switched off: no more lines, the window still reported. */
    const char *softstart[] = {"softstart"};
    CHECK(fmu_set_debug_logging(fmu, 0, 1, softstart) == STATUS_OK, "switch the softstart category off");
    step_to(fmu, &s, 32, &records[32]);
    CHECK(records[32].window && records[32].lines == 0, "category off: window %d, %zu lines", records[32].window,
          records[32].lines);
    CHECK(fmu_set_debug_logging(fmu, 1, 1, softstart) == STATUS_OK, "switch it on again");
    step_to(fmu, &s, 33, &records[33]);
    CHECK(records[33].lines == 1, "category on: %zu lines", records[33].lines);
    const char *unknown[] = {"softstart", "nonsense"};
    CHECK(fmu_set_debug_logging(fmu, 0, 2, unknown) == STATUS_ERROR && fmu_find_log(fmu, STATUS_ERROR, "nonsense"),
          "an unknown category is refused");
    fmu_clear_log(fmu);
    step_to(fmu, &s, 34, &records[34]);
    CHECK(records[34].lines == 1, "a refused call changes no category: %zu lines", records[34].lines);
    fmu_close(fmu);

    /* Logging off at instantiation: no lines; errors only where the
       standard still has them logged (FMI 2.0), nothing at all in FMI 3.0. */
    fmu = fmu_open(binary, "quiet", 0, NULL);
    set_script_inputs(fmu, 0);
    CHECK(fmu_enter_initialization(fmu, 0.0) == STATUS_OK && fmu_exit_initialization(fmu) == STATUS_OK, "start");
    for (int k = 1; k <= 30; ++k) {
        step_to(fmu, &s, k, &records[k]);
        CHECK(records[k].lines == 0, "logging off: evaluation %d logged %zu lines", k, records[k].lines);
    }
    CHECK(fmu_do_step(fmu, 1.0, 0.0) == STATUS_ERROR, "a zero step is refused");
    CHECK(fmu->log_count == (binary->version == 2 ? 1U : 0U), "logging off: %zu messages for a refused step",
          fmu->log_count);
    fmu_close(fmu);
}

/* A parameter value genhost check calls an error, and the variable the
   message must name. */
typedef struct {
    unsigned vr;
    double value;
    const char *key;
} refused_parameter;

static void check_refused_parameters(const fmu_binary *binary)
{
    const refused_parameter refused[] = {
        {GENERATOR_IN_SYNC_SPEED, 0.0, "synchronous_speed_rpm"},
        {GENERATOR_IN_RATED_SPEED, 1500.0, "rated_speed_rpm"},
        {GENERATOR_IN_RATED_POWER, -2000.0, "rated_power_kw"},
        {GENERATOR_IN_TAU, 0.0, "torque_lag_s"},
        {GENERATOR_IN_BRAKE_TAU, -0.05, "brake_lag_s"},
        {GENERATOR_IN_GEARBOX_RATIO, 0.0, "gearbox_ratio"},
        {GENERATOR_IN_BRAKE_RPMLOW, 0.0, "brake_low_speed_rad_s"},
        {GENERATOR_IN_M_KIP, -1.0, "pullout_torque_pu"},
        {GENERATOR_IN_P_LOSS_1, NAN, "loss_1_pu"},
        {GENERATOR_IN_SYNC_SPEED, INFINITY, "synchronous_speed_rpm"},
    };
    for (size_t i = 0; i < sizeof refused / sizeof refused[0]; ++i) {
        const refused_parameter *p = &refused[i];
        fmu_instance *fmu = fmu_open(binary, "refused", 1, NULL);
        double shipped = 0.0;
        double torque = 0.0;
        set_script_inputs(fmu, 20);
        CHECK(fmu_enter_initialization(fmu, 0.0) == STATUS_OK, "%s: enter initialization", p->key);
        CHECK(fmu_get_real(fmu, p->vr, &shipped) == STATUS_OK, "%s: get", p->key);
        CHECK(fmu_set_real(fmu, p->vr, p->value) == STATUS_OK, "%s: set", p->key);
        fmu_clear_log(fmu);
        CHECK(fmu_get_real(fmu, FMU_VR_TORQUE, &torque) == STATUS_ERROR, "%s = %g: outputs refused in "
              "Initialization Mode", p->key, p->value);
        fmu_clear_log(fmu);
        CHECK(fmu_exit_initialization(fmu) == STATUS_ERROR, "%s = %g: initialization must fail", p->key, p->value);
        const log_entry *entry = fmu_find_log(fmu, STATUS_ERROR, p->key);
        CHECK(entry != NULL && strcmp(entry->category, "logStatusError") == 0,
              "%s = %g: no error message naming the variable", p->key, p->value);
        CHECK(fmu->line_count == 0, "%s = %g: a refused set evaluates nothing", p->key, p->value);
        if (entry != NULL && i == 0) {
            fprintf(stderr, "importer: refused as expected: %s\n", entry->message);
        }
        /* Still in Initialization Mode: a sound value lets it end. */
        CHECK(fmu_set_real(fmu, p->vr, shipped) == STATUS_OK && fmu_exit_initialization(fmu) == STATUS_OK,
              "%s: initialization ends once the value is sound", p->key);
        fmu_close(fmu);
    }
}

/* One call made out of order or with a foreign reference: it must return
   Error with MESSAGE logged. */
static void refused_call(fmu_instance *fmu, const char *what, int status, const char *message)
{
    CHECK(status == STATUS_ERROR, "%s: status %d, not Error", what, status);
    CHECK(fmu_find_log(fmu, STATUS_ERROR, message) != NULL, "%s: no error message holding \"%s\"%s%s", what,
          message, fmu->log_count > 0 ? "; got: " : "", fmu->log_count > 0 ? fmu->log[0].message : "");
    fmu_clear_log(fmu);
}

void check_errors(const fmu_binary *binary)
{
    check_refused_parameters(binary);

    const char *what = NULL;
    for (size_t k = 0; fmu_refused_instantiation(binary, k, &what) >= 0; ++k) {
        CHECK(fmu_refused_instantiation(binary, k, &what) == 1, "instantiation with %s must be refused", what);
    }

    /* Bad calls at every stage of a run; the run must still equal one
       without them. */
    const script s = make_script(0.0);
    step_record alone[SCRIPT_STEPS + 1], run[SCRIPT_STEPS + 1];
    run_alone(binary, &SHIPPED, &s, alone);

    fmu_instance *fmu = fmu_open(binary, "disturbed", 1, NULL);
    const unsigned torque_vr = FMU_VR_TORQUE;
    const unsigned foreign_vr = 999;
    double value = 0.0;
    int flag = 0;
    refused_call(fmu, "doStep before initialization", fmu_do_step(fmu, 0.0, 0.02), "Step Mode only");
    refused_call(fmu, "exit before enter", fmu_exit_initialization(fmu), "Initialization Mode only");
    refused_call(fmu, "get before initialization", fmu_get_real(fmu, torque_vr, &value), "Initialization Mode on");
    refused_call(fmu, "terminate before initialization", fmu_terminate(fmu), "Step Mode only");
    set_script_inputs(fmu, 0);
    CHECK(fmu_enter_initialization(fmu, s.start) == STATUS_OK, "enter initialization");
    refused_call(fmu, "enter initialization twice", fmu_enter_initialization(fmu, s.start), "Instantiated only");
    refused_call(fmu, "set an output", fmu_set_real(fmu, torque_vr, 1.0), "an output");
    CHECK(fmu_exit_initialization(fmu) == STATUS_OK, "exit initialization");
    record_step(fmu, &run[0]);
    for (int k = 1; k <= SCRIPT_STEPS; ++k) {
        if (k == 10) {
            const unsigned shaft_and_foreign[2] = {FMU_VR_SHAFT_SPEED, foreign_vr};
            const double values[2] = {99.0, 1.0};
            refused_call(fmu, "set a fixed parameter after initialization",
                         fmu_set_real(fmu, GENERATOR_IN_GEARBOX_RATIO, 10.0), "fixed parameter");
            refused_call(fmu, "set a foreign value reference", fmu_set_real(fmu, foreign_vr, 1.0),
                         "not a value reference");
            refused_call(fmu, "get a foreign value reference", fmu_get_real(fmu, foreign_vr, &value),
                         "not a value reference");
            refused_call(fmu, "set a real variable as a Boolean", fmu_set_boolean(fmu, FMU_VR_SHAFT_SPEED, 1),
                         "real variable");
            refused_call(fmu, "get a Boolean as a real", fmu_get_real(fmu, FMU_VR_CUT_IN, &value), "Boolean");
            refused_call(fmu, "set the independent variable", fmu_set_real(fmu, FMU_VR_TIME, 5.0),
                         "independent variable");
            refused_call(fmu, "set a speed and a foreign reference at once",
                         fmu_set_reals(fmu, shaft_and_foreign, 2, values), "not a value reference");
            refused_call(fmu, "a step of size zero", fmu_do_step(fmu, time_at(&s, 9), 0.0), "positive");
            refused_call(fmu, "a negative step", fmu_do_step(fmu, time_at(&s, 9), -0.02), "positive");
            refused_call(fmu, "enter initialization in Step Mode", fmu_enter_initialization(fmu, 0.0),
                         "Instantiated only");
            const char *name = NULL;
            for (size_t u = 0; fmu_call_unsupported(fmu, u, &name) >= 0; ++u) {
                refused_call(fmu, name, fmu_call_unsupported(fmu, u, &name), "not supported");
            }
            double speed = 0.0;
            CHECK(fmu_get_real(fmu, GENERATOR_IN_GEARBOX_RATIO, &value) == STATUS_OK && value == 90.0,
                  "the refused parameter kept its value: %g", value);
            CHECK(fmu_get_real(fmu, FMU_VR_SHAFT_SPEED, &speed) == STATUS_OK && speed == omega_at(9),
                  "a refused set changed nothing: speed %.17g", speed);
            CHECK(fmu_get_boolean(fmu, FMU_VR_CUT_IN, &flag) == STATUS_OK, "get cut-in");
        }
        step_to(fmu, &s, k, &run[k]);
    }
    compare_runs("a run with refused calls", run, alone, 0, SCRIPT_STEPS);
    CHECK(fmu_terminate(fmu) == STATUS_OK, "terminate");
    refused_call(fmu, "doStep after terminate", fmu_do_step(fmu, time_at(&s, SCRIPT_STEPS), 0.02), "Step Mode only");
    refused_call(fmu, "set an input after terminate", fmu_set_real(fmu, FMU_VR_SHAFT_SPEED, 1.0), "terminated");

    /* Reset: the instance starts over and runs as a fresh one. */
    CHECK(fmu_reset(fmu) == STATUS_OK, "reset");
    set_script_inputs(fmu, 0);
    CHECK(fmu_enter_initialization(fmu, s.start) == STATUS_OK && fmu_exit_initialization(fmu) == STATUS_OK,
          "initialize after reset");
    record_step(fmu, &run[0]);
    for (int k = 1; k <= SCRIPT_STEPS; ++k) {
        step_to(fmu, &s, k, &run[k]);
    }
    compare_runs("a run after reset", run, alone, 0, SCRIPT_STEPS);
    fmu_close(fmu);
}
