/* The importer's scripted run: a start-up on the shipped parameter set that
   the behaviour checks step, record and compare, evaluation by evaluation. */
#ifndef IMPORTER_SCRIPT_H
#define IMPORTER_SCRIPT_H

#include <stddef.h>
#include <stdint.h>

#include "fmu_driver.h"

/* A start-up on the shipped parameter set: the shaft runs up through
   synchronous speed (1500 rpm / 90 on the low-speed shaft) with the
   generator switched on, so it cuts in and soft-starts; the brake comes on
   near the end. Steps of 0.02 s and, every third one, 0.01 s: the time grid
   is n x 0.01 s with n counted, never summed. */
enum { SCRIPT_STEPS = 60 };

typedef struct {
    double start;
    long grid[SCRIPT_STEPS + 1]; /* evaluation k is at start + grid[k] x GRID */
} script;

script make_script(double start);
double time_at(const script *s, int k);
double omega_at(int k);

typedef struct {
    uint32_t torque, power;
    int cut_in, window;
    size_t lines;
    char line[96];
} step_record;

void set_script_inputs(fmu_instance *fmu, int k);
/* The outputs after an evaluation, and the soft-start line it logged; the
   log is cleared. */
void record_step(fmu_instance *fmu, step_record *r);

/* Parameters other than the start values: value references and values. */
typedef struct {
    size_t count;
    unsigned vr[4];
    double value[4];
} parameter_changes;

extern const parameter_changes SHIPPED;
extern const parameter_changes OTHER;

/* An instance with the changes set, initialized at the script's start. */
fmu_instance *started(const fmu_binary *binary, const char *name, const parameter_changes *changes,
                      const script *s);
void step_to(fmu_instance *fmu, const script *s, int k, step_record *r);
void run_alone(const fmu_binary *binary, const parameter_changes *changes, const script *s, step_record *records);
void compare_runs(const char *what, const step_record *actual, const step_record *expected, int from, int to);

#endif
