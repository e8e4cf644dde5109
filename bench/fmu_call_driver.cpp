// Makes a known run of FMU steps, or of direct calls of the channel module
// at the same time points, for the instruction counter (callgrind):
//
//   fmu_call_driver direct|fmi2|fmi3 N           N steps inside measured_steps
//   fmu_call_driver fmi2-switches|fmi3-switches N  the same, both switches set on every step
//
// after the first evaluation and the warm-up steps.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fmu_stepping.h"

namespace {

constexpr int WARM_UP_STEPS = 100;

enum class Side { direct, fmu, fmu_switches };

} // namespace

// Not inlined and with C linkage, so that callgrind can be told to count
// only here (--toggle-collect=measured_steps).
extern "C" __attribute__((noinline)) void measured_steps(DirectStepper *direct, fmu_stepper *fmu, int which,
                                                         long count)
{
    for (long k = 0; k < count; ++k) {
        if (which == static_cast<int>(Side::direct)) {
            direct_step(*direct);
        } else if (which == static_cast<int>(Side::fmu)) {
            fmu_step(*fmu);
        } else {
            fmu_step_with_switches(*fmu);
        }
    }
}

int main(int argc, char **argv)
{
    const char *const names[] = {"direct", "fmi2", "fmi3", "fmi2-switches", "fmi3-switches"};
    int chosen = -1;
    for (int k = 0; argc == 3 && k < 5; ++k) {
        if (std::strcmp(argv[1], names[k]) == 0) {
            chosen = k;
        }
    }
    if (chosen < 0) {
        (void)std::fprintf(stderr, "usage: %s direct|fmi2|fmi3|fmi2-switches|fmi3-switches STEPS\n", argv[0]);
        return 2;
    }
    const long count = std::strtol(argv[2], nullptr, 10);
    if (chosen == 0) {
        DirectStepper direct = direct_start(GENERATOR_MODULE_PATH);
        measured_steps(&direct, nullptr, static_cast<int>(Side::direct), WARM_UP_STEPS);
        measured_steps(&direct, nullptr, static_cast<int>(Side::direct), count);
        (void)std::fprintf(stderr, "direct: %ld steps, last output (%.7g, %.7g)\n", count,
                           static_cast<double>(direct.output[0]), static_cast<double>(direct.output[1]));
        direct_stop(direct, GENERATOR_MODULE_PATH);
        return 0;
    }
    const int version = chosen == 1 || chosen == 3 ? 2 : 3;
    const Side which = chosen <= 2 ? Side::fmu : Side::fmu_switches;
    fmu_stepper *fmu = fmu_start(version, version == 2 ? GENERATOR_FMI2_PATH : GENERATOR_FMI3_PATH);
    measured_steps(nullptr, fmu, static_cast<int>(which), WARM_UP_STEPS);
    measured_steps(nullptr, fmu, static_cast<int>(which), count);
    double torque = 0.0;
    double power = 0.0;
    fmu_outputs(*fmu, &torque, &power);
    (void)std::fprintf(stderr, "%s: %ld steps, last output (%.7g, %.7g)\n", argv[1], count, torque, power);
    fmu_stop(fmu);
    return 0;
}
