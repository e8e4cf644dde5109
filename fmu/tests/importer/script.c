#include "script.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "check.h"
#include "fmu_value_references.h"

static const double GRID = 0.01;


script make_script(double start)
{
    script s;
    s.start = start;
    s.grid[0] = 0;
    for (int k = 1; k <= SCRIPT_STEPS; ++k) {
        s.grid[k] = s.grid[k - 1] + (k % 3 == 0 ? 1 : 2);
    }
    return s;
}

double time_at(const script *s, int k) { return s->start + (double)s->grid[k] * GRID; }
double omega_at(int k) { return 1.74 + 0.0005 * (double)k; }
static int brake_at(int k) { return k >= 50; }


static uint32_t bits(double value)
{
    const float f = (float)value;
    uint32_t b;
    memcpy(&b, &f, sizeof b);
    return b;
}

void set_script_inputs(fmu_instance *fmu, int k)
{
    CHECK(fmu_set_real(fmu, FMU_VR_SHAFT_SPEED, omega_at(k)) == STATUS_OK, "set shaft speed");
    CHECK(fmu_set_boolean(fmu, FMU_VR_GENERATOR_SWITCH, 1) == STATUS_OK, "set generator switch");
    CHECK(fmu_set_boolean(fmu, FMU_VR_BRAKE_SWITCH, brake_at(k)) == STATUS_OK, "set brake switch");
}

void record_step(fmu_instance *fmu, step_record *r)
{
    double torque = 0.0;
    double power = 0.0;
    memset(r, 0, sizeof *r);
    CHECK(fmu_get_real(fmu, FMU_VR_TORQUE, &torque) == STATUS_OK, "get torque");
    CHECK(fmu_get_real(fmu, FMU_VR_POWER, &power) == STATUS_OK, "get power");
    CHECK(fmu_get_boolean(fmu, FMU_VR_CUT_IN, &r->cut_in) == STATUS_OK, "get cut-in");
    CHECK(fmu_get_boolean(fmu, FMU_VR_SOFTSTART_WINDOW, &r->window) == STATUS_OK, "get window");
    r->torque = bits(torque);
    r->power = bits(power);
    r->lines = fmu->line_count;
    for (size_t i = 0; i < fmu->log_count; ++i) {
        if (strcmp(fmu->log[i].category, "softstart") == 0) {
            snprintf(r->line, sizeof r->line, "%s", fmu->log[i].message);
        }
    }
    fmu_clear_log(fmu);
}


const parameter_changes SHIPPED = {0, {0}, {0}};
const parameter_changes OTHER = {3,
                                        {GENERATOR_IN_RATED_POWER, GENERATOR_IN_GEARBOX_RATIO, GENERATOR_IN_T_SOFTSTART},
                                        {3000.0, 88.0, 0.3}};

fmu_instance *started(const fmu_binary *binary, const char *name, const parameter_changes *changes,
                             const script *s)
{
    fmu_instance *fmu = fmu_open(binary, name, 1, NULL);
    CHECK(fmu->handle != NULL, "%s: instantiation refused", name);
    if (fmu->handle == NULL) {
        exit(1);
    }
    CHECK(fmu_set_reals(fmu, changes->vr, changes->count, changes->value) == STATUS_OK, "%s: set parameters", name);
    set_script_inputs(fmu, 0);
    CHECK(fmu_enter_initialization(fmu, s->start) == STATUS_OK, "%s: enter initialization", name);
    CHECK(fmu_exit_initialization(fmu) == STATUS_OK, "%s: exit initialization", name);
    return fmu;
}

void step_to(fmu_instance *fmu, const script *s, int k, step_record *r)
{
    set_script_inputs(fmu, k);
    CHECK(fmu_do_step(fmu, time_at(s, k - 1), time_at(s, k) - time_at(s, k - 1)) == STATUS_OK, "doStep to %d", k);
    record_step(fmu, r);
}

void run_alone(const fmu_binary *binary, const parameter_changes *changes, const script *s,
                      step_record *records)
{
    fmu_instance *fmu = started(binary, "alone", changes, s);
    record_step(fmu, &records[0]);
    for (int k = 1; k <= SCRIPT_STEPS; ++k) {
        step_to(fmu, s, k, &records[k]);
    }
    fmu_close(fmu);
}

static int same_step(const step_record *a, const step_record *b)
{
    return a->torque == b->torque && a->power == b->power && a->cut_in == b->cut_in && a->window == b->window &&
           a->lines == b->lines && strcmp(a->line, b->line) == 0;
}

void compare_runs(const char *what, const step_record *actual, const step_record *expected, int from, int to)
{
    for (int k = from; k <= to; ++k) {
        CHECK(same_step(&actual[k], &expected[k]), "%s, evaluation %d: %08x %08x cut-in %d window %d lines %zu; "
              "expected %08x %08x cut-in %d window %d lines %zu", what, k, (unsigned)actual[k].torque,
              (unsigned)actual[k].power, actual[k].cut_in, actual[k].window, actual[k].lines,
              (unsigned)expected[k].torque, (unsigned)expected[k].power, expected[k].cut_in, expected[k].window,
              expected[k].lines);
    }
}
