#include "input_checks.h"

#include <float.h>
#include <math.h>
#include <string.h>

#include "check.h"
#include "fmu_value_references.h"
#include "script.h"

/* Shaft speeds that are no finite 32-bit float: the model would compute
   with NaN or an infinity and keep it in its lags. */
static const double NOT_A_FLOAT_SPEED[] = {NAN, INFINITY, -INFINITY, 1e39, -1e39, 3.5e38, 1e300};

/* A set that must be refused with an error naming the speed, leaving the
   speed as it was. */
static void refused_speed(fmu_instance *fmu, double value, const char *when)
{
    double before = 0.0;
    double after = 0.0;
    const int readable = fmu_get_real(fmu, FMU_VR_SHAFT_SPEED, &before) == STATUS_OK;
    fmu_clear_log(fmu);
    CHECK(fmu_set_real(fmu, FMU_VR_SHAFT_SPEED, value) == STATUS_ERROR, "%s: the speed %g is accepted", when, value);
    CHECK(fmu_find_log(fmu, STATUS_ERROR, "shaft_speed_rad_s") != NULL, "%s: the refusal of %g names no variable",
          when, value);
    CHECK(!readable || (fmu_get_real(fmu, FMU_VR_SHAFT_SPEED, &after) == STATUS_OK && after == before),
          "%s: the refused speed %g changed the speed to %g", when, value, after);
    fmu_clear_log(fmu);
}

/* Steps whose end is no finite float time, or that are no step. */
typedef struct {
    double t, h;
    const char *message;
} refused_step;

static const refused_step REFUSED_STEPS[] = {
    {3.5e38, 0.01, "step end"},   /* finite as a double, infinite as the model's float */
    {-3.5e38, 0.01, "step end"},
    {0.1, 1e39, "step end"},
    {0.1, INFINITY, "step end"},
    {1e308, 1e308, "step end"},   /* the sum itself overflows */
    {NAN, 0.01, "communication point"},
    {INFINITY, 0.01, "communication point"},
    {0.1, NAN, "positive"},
};

void check_not_finite(const fmu_binary *binary)
{
    const script s = make_script(0.0);
    step_record alone[SCRIPT_STEPS + 1], run[SCRIPT_STEPS + 1];
    run_alone(binary, &SHIPPED, &s, alone);

    /* A start time beyond the float range is refused, naming it. */
    fmu_instance *late = fmu_open(binary, "late start", 1, NULL);
    CHECK(fmu_enter_initialization(late, 1e39) == STATUS_ERROR && fmu_find_log(late, STATUS_ERROR, "tart") != NULL &&
              fmu_find_log(late, STATUS_ERROR, "32-bit float") != NULL,
          "a start time of 1e39 is not refused with its message");
    fmu_close(late);

    /* Refused before, in and after initialization; the run then equals one
       without the refusals, bit for bit: nothing of them reached the lags. */
    fmu_instance *fmu = fmu_open(binary, "not finite", 1, NULL);
    const size_t speeds = sizeof NOT_A_FLOAT_SPEED / sizeof NOT_A_FLOAT_SPEED[0];
    for (size_t i = 0; i < speeds; ++i) {
        refused_speed(fmu, NOT_A_FLOAT_SPEED[i], "instantiated");
    }
    set_script_inputs(fmu, 0);
    CHECK(fmu_enter_initialization(fmu, s.start) == STATUS_OK, "enter initialization");
    for (size_t i = 0; i < speeds; ++i) {
        refused_speed(fmu, NOT_A_FLOAT_SPEED[i], "in Initialization Mode");
    }
    /* A float speed so large that the model's outputs overflow: the first
       evaluation is refused and the instance stays in Initialization Mode. */
    CHECK(fmu_set_real(fmu, FMU_VR_SHAFT_SPEED, (double)FLT_MAX) == STATUS_OK, "the largest float speed is a float");
    fmu_clear_log(fmu);
    CHECK(fmu_exit_initialization(fmu) == STATUS_ERROR && fmu_find_log(fmu, STATUS_ERROR, "no results") != NULL,
          "a first evaluation with outputs that are no numbers is not refused");
    set_script_inputs(fmu, 0);
    CHECK(fmu_exit_initialization(fmu) == STATUS_OK, "initialization ends with a sound speed");
    record_step(fmu, &run[0]);
    for (int k = 1; k <= SCRIPT_STEPS; ++k) {
        if (k == 10 || k == 40) {
            const char *when = k == 10 ? "soft-starting" : "generating";
            for (size_t i = 0; i < speeds; ++i) {
                refused_speed(fmu, NOT_A_FLOAT_SPEED[i], when);
            }
            for (size_t i = 0; i < sizeof REFUSED_STEPS / sizeof REFUSED_STEPS[0]; ++i) {
                const refused_step *r = &REFUSED_STEPS[i];
                fmu_clear_log(fmu);
                CHECK(fmu_do_step(fmu, r->t, r->h) == STATUS_ERROR && fmu_find_log(fmu, STATUS_ERROR, r->message),
                      "%s: doStep(%g, %g) is not refused with a message on the %s", when, r->t, r->h, r->message);
                CHECK(fmu->line_count == 0, "%s: a refused doStep(%g, %g) logged a soft-start line", when, r->t,
                      r->h);
            }
            CHECK(fmu_set_real(fmu, FMU_VR_SHAFT_SPEED, (double)FLT_MAX) == STATUS_OK, "%s: set FLT_MAX", when);
            fmu_clear_log(fmu);
            const int status = fmu_do_step(fmu, time_at(&s, k - 1), time_at(&s, k) - time_at(&s, k - 1));
            CHECK(status == STATUS_ERROR && fmu_find_log(fmu, STATUS_ERROR, "no results") != NULL,
                  "%s: an evaluation whose outputs are no numbers gives %d", when, status);
            double torque = 0.0;
            CHECK(fmu_get_real(fmu, FMU_VR_TORQUE, &torque) == STATUS_OK && isfinite(torque),
                  "%s: the refused evaluation left a torque of %g", when, torque);
            fmu_clear_log(fmu);
        }
        step_to(fmu, &s, k, &run[k]);
    }
    compare_runs("a run with refused speeds and steps", run, alone, 0, SCRIPT_STEPS);
    fmu_close(fmu);
}
