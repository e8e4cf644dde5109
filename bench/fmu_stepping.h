// One communication step of the FMU as a master makes it, and the direct
// call of the channel module it is measured against: the same parameter
// set, the same inputs and the same time points on both sides.
//
// An FMU step is fmiNSetReal of the shaft speed, fmiNDoStep and fmiNGetReal
// of torque and power (the switches are discrete inputs: a master sets them
// when they change; the "with switches" step sets both on every step too).
// The direct step is the channel module's call at the same time point with
// the same 19 channels.
#ifndef GENERATOR_BENCH_FMU_STEPPING_H
#define GENERATOR_BENCH_FMU_STEPPING_H

#include "inputs.h"
#include "module.h"

// The communication step size; time point n is n x STEP_SIZE_S, computed,
// never summed, as the time channel (float) on the direct side.
constexpr double STEP_SIZE_S = 1.0e-3;

// Steady generation below the pull-out limit, outside the soft-start window.
Inputs fmu_bench_inputs();

struct DirectStepper {
    LoadedModule module;
    Inputs inputs;
    float output[GENERATOR_OUTPUT_COUNT];
    long n;  // time points made
};

// Loads the channel module afresh and makes the call at time point 0.
DirectStepper direct_start(const char *module_path);
void direct_step(DirectStepper &stepper);
void direct_stop(DirectStepper &stepper, const char *module_path);

struct fmu_stepper;  // the loaded binary, one instance and its functions

// Loads the FMI 2.0 or 3.0 binary, makes one instance with the parameter
// set and the inputs, and ends initialization at time point 0. Exits with a
// message when a call fails.
fmu_stepper *fmu_start(int version, const char *binary_path);
void fmu_step(fmu_stepper &stepper);
void fmu_step_with_switches(fmu_stepper &stepper);
// The latest torque and power, as the FMU gives them (doubles of floats).
void fmu_outputs(const fmu_stepper &stepper, double *torque, double *power);
void fmu_stop(fmu_stepper *stepper);

#endif
