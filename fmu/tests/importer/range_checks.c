#include "range_checks.h"

#include <stdlib.h>

#include <string.h>

#include "check.h"
#include "fmu_value_references.h"

/* The shipped parameter set: 1500 rpm synchronous behind a 1:90 gearbox,
   1 % rated slip, pull-out at 2.5 times rated slip. */
static const double SYNCHRONOUS_RAD_S = 1500.0 * 3.14159265358979 / 30.0 / 90.0;
static const double RATED_SLIP = 0.01;
static const double STEP_S = 0.01;

/* The low-speed shaft speed at a slip, per unit of rated slip. */
static double speed_at_slip(double slip_pu) { return SYNCHRONOUS_RAD_S * (1.0 + slip_pu * RATED_SLIP); }

typedef struct {
    int in_range;
    int status;
    size_t leaving, back; /* warnings logged by this evaluation */
} range_step;

static void count_warnings(fmu_instance *fmu, range_step *r, int show)
{
    r->leaving = 0;
    r->back = 0;
    for (size_t i = 0; i < fmu->log_count; ++i) {
        const log_entry *entry = &fmu->log[i];
        const int leaving = strstr(entry->message, "leaves its operating range") != NULL;
        const int back = strstr(entry->message, "back in the operating range") != NULL;
        if (leaving || back) {
            CHECK(entry->status == STATUS_WARNING && strcmp(entry->category, "logStatusWarning") == 0,
                  "a range message with status %d under %s", entry->status, entry->category);
            if (show) {
                fprintf(stderr, "importer: logged [%s]: %s\n", entry->category, entry->message);
            }
        }
        r->leaving += (size_t)leaving;
        r->back += (size_t)back;
    }
    fmu_clear_log(fmu);
}

/* One step to t(k) at SPEED with the generator switch as given. */
static range_step step_at(fmu_instance *fmu, long k, double speed, int generator_on, int show)
{
    range_step r;
    CHECK(fmu_set_real(fmu, FMU_VR_SHAFT_SPEED, speed) == STATUS_OK, "set speed");
    CHECK(fmu_set_boolean(fmu, FMU_VR_GENERATOR_SWITCH, generator_on) == STATUS_OK, "set switch");
    fmu_clear_log(fmu);
    r.status = fmu_do_step(fmu, (double)(k - 1) * STEP_S, (double)k * STEP_S - (double)(k - 1) * STEP_S);
    CHECK(fmu_get_boolean(fmu, FMU_VR_IN_RANGE, &r.in_range) == STATUS_OK, "get in_range");
    count_warnings(fmu, &r, show);
    return r;
}

/* The phases of the excursion, in steps of 0.01 s. */
enum { SETTLED = 300, PULLOUT_END = 350, BACK_END = 450, OVERSPEED_END = 500 };

static double speed_of(long k) { return k <= SETTLED ? speed_at_slip(0.5) : k <= PULLOUT_END ? speed_at_slip(10.0)
                                         : k <= BACK_END ? speed_at_slip(0.5) : SYNCHRONOUS_RAD_S * 1.25; }
static int generator_on(long k) { return k <= BACK_END; }

static fmu_instance *cut_in_at_half_rated_slip(const fmu_binary *binary, const char *name, int logging)
{
    fmu_instance *fmu = fmu_open(binary, name, logging, NULL);
    CHECK(fmu_set_real(fmu, FMU_VR_SHAFT_SPEED, speed_of(0)) == STATUS_OK, "%s: set speed", name);
    CHECK(fmu_set_boolean(fmu, FMU_VR_GENERATOR_SWITCH, 1) == STATUS_OK, "%s: set switch", name);
    CHECK(fmu_enter_initialization(fmu, 0.0) == STATUS_OK && fmu_exit_initialization(fmu) == STATUS_OK,
          "%s: initialize", name);
    fmu_clear_log(fmu);
    return fmu;
}

/* Runs the excursion; SAVED (if not null) gets the state in the middle of
   the pull-out phase. Returns the warnings of each kind over the phases. */
static void run_excursion(fmu_instance *fmu, int expect_messages, int show, void **saved)
{
    size_t leaving = 0, back = 0;
    for (long k = 1; k <= OVERSPEED_END; ++k) {
        const range_step r = step_at(fmu, k, speed_of(k), generator_on(k), show);
        CHECK(r.status == STATUS_OK, "t = %g s: doStep gives %d: leaving the range is no failure", (double)k * STEP_S,
              r.status);
        if (k == SETTLED) {
            CHECK(r.in_range, "settled at half rated slip, the generator should be in range");
            leaving = back = 0;  /* the cut-in's own transient is not what this check is about */
        }
        if (k > SETTLED) {
            leaving += r.leaving;
            back += r.back;
        }
        if (k == SETTLED + 1) {
            CHECK(!r.in_range && r.leaving == (size_t)expect_messages,
                  "at ten times rated slip: in_range %d, %zu warnings on leaving", r.in_range, r.leaving);
        }
        if (k == PULLOUT_END) {
            CHECK(!r.in_range, "still beyond the pull-out slip");
            if (saved != NULL) {
                CHECK(fmu_get_state(fmu, saved) == STATUS_OK, "save the state outside the range");
            }
        }
        if (k == BACK_END) {
            CHECK(r.in_range, "back at half rated slip, the generator should be in range again");
        }
        if (k == OVERSPEED_END) {
            CHECK(!r.in_range, "cut out at 1.25 x synchronous speed, the generator is beyond the overspeed limit");
        }
    }
    /* Out once for the slip, back once, out once more for the speed. */
    CHECK(leaving == 2U * (size_t)expect_messages && back == (size_t)expect_messages,
          "over the excursion: %zu warnings on leaving, %zu on coming back", leaving, back);
}

void check_range(const fmu_binary *binary)
{
    fmu_instance *fmu = cut_in_at_half_rated_slip(binary, "excursion", 1);
    void *saved = NULL;
    run_excursion(fmu, 1, 1, &saved);

    /* The messages name the rules and the figures. */
    {
        fmu_instance *again = cut_in_at_half_rated_slip(binary, "messages", 1);
        for (long k = 1; k <= SETTLED; ++k) {
            (void)step_at(again, k, speed_of(k), 1, 0);
        }
        CHECK(fmu_set_real(again, FMU_VR_SHAFT_SPEED, speed_at_slip(10.0)) == STATUS_OK, "set speed");
        CHECK(fmu_do_step(again, (double)SETTLED * STEP_S, STEP_S) == STATUS_OK, "step out of range");
        CHECK(fmu_find_log(again, STATUS_WARNING, "slip beyond the pull-out slip") != NULL &&
                  fmu_find_log(again, STATUS_WARNING, "per unit of rated slip") != NULL &&
                  fmu_find_log(again, STATUS_WARNING, "t = 3.01 s") != NULL,
              "the leaving message names neither the rule, the slip nor the time");
        fmu_clear_log(again);
        CHECK(fmu_set_real(again, FMU_VR_SHAFT_SPEED, speed_at_slip(0.5)) == STATUS_OK, "set speed");
        CHECK(fmu_do_step(again, (double)(SETTLED + 1) * STEP_S, STEP_S) == STATUS_OK, "step back");
        CHECK(fmu_find_log(again, STATUS_WARNING, "after 0.01 s outside") != NULL,
              "the message on coming back does not say how long the instance was outside");
        fmu_clear_log(again);
        CHECK(fmu_set_boolean(again, FMU_VR_GENERATOR_SWITCH, 0) == STATUS_OK &&
                  fmu_set_real(again, FMU_VR_SHAFT_SPEED, SYNCHRONOUS_RAD_S * 1.25) == STATUS_OK,
              "cut out at overspeed");
        CHECK(fmu_do_step(again, (double)(SETTLED + 2) * STEP_S, STEP_S) == STATUS_OK &&
                  fmu_find_log(again, STATUS_WARNING, "overspeed limit") != NULL &&
                  fmu_find_log(again, STATUS_WARNING, "slip beyond") == NULL,
              "overspeed while cut out is not reported as such");
        fmu_close(again);
    }

    /* A saved state holds the excursion: serialized and restored in a fresh
       instance, the way back is reported there. */
    fmu_instance *fresh = cut_in_at_half_rated_slip(binary, "restored", 1);
    unsigned char *bytes = NULL;
    size_t size = 0;
    void *copy = NULL;
    CHECK(fmu_serialize(fmu, saved, &bytes, &size) == STATUS_OK &&
              fmu_deserialize(fresh, bytes, size, &copy) == STATUS_OK,
          "serialize the state outside the range and deserialize it in a fresh instance");
    free(bytes);
    CHECK(fmu_set_state(fresh, copy) == STATUS_OK, "restore the state outside the range");
    int in_range = 1;
    CHECK(fmu_get_boolean(fresh, FMU_VR_IN_RANGE, &in_range) == STATUS_OK && !in_range,
          "the restored state is outside the range");
    const range_step r = step_at(fresh, PULLOUT_END + 1, speed_at_slip(0.5), 1, 0);
    CHECK(r.in_range && r.back == 1, "from the restored state: in_range %d, %zu warnings on coming back", r.in_range,
          r.back);
    CHECK(fmu_free_state(fmu, &saved) == STATUS_OK && fmu_free_state(fresh, &copy) == STATUS_OK, "free the states");
    fmu_close(fresh);
    fmu_close(fmu);

    /* With the warning category off, or logging off, nothing is logged; the
       output still follows the excursion. */
    fmu = cut_in_at_half_rated_slip(binary, "category off", 1);
    const char *warnings[] = {"logStatusWarning"};
    CHECK(fmu_set_debug_logging(fmu, 0, 1, warnings) == STATUS_OK, "switch the warnings off");
    run_excursion(fmu, 0, 0, NULL);
    fmu_close(fmu);
    fmu = cut_in_at_half_rated_slip(binary, "logging off", 0);
    run_excursion(fmu, 0, 0, NULL);
    fmu_close(fmu);

    /* In Initialization Mode the output is what the first evaluation will
       give: a cut-in far beyond the pull-out slip is outside. */
    fmu = fmu_open(binary, "initial", 1, NULL);
    CHECK(fmu_set_real(fmu, FMU_VR_SHAFT_SPEED, speed_at_slip(10.0)) == STATUS_OK &&
              fmu_set_boolean(fmu, FMU_VR_GENERATOR_SWITCH, 1) == STATUS_OK &&
              fmu_enter_initialization(fmu, 0.0) == STATUS_OK,
          "set up initialization");
    CHECK(fmu_get_boolean(fmu, FMU_VR_IN_RANGE, &in_range) == STATUS_OK && !in_range,
          "in Initialization Mode, in_range gives %d for a cut-in at ten times rated slip", in_range);
    CHECK(fmu->log_count == 0, "a trial evaluation logs nothing");
    CHECK(fmu_exit_initialization(fmu) == STATUS_OK &&
              fmu_find_log(fmu, STATUS_WARNING, "leaves its operating range") != NULL,
          "a first evaluation outside the range is reported");
    fmu_close(fmu);
}
