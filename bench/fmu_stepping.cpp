/*
 * Steps the same generator case in two ways, by calling the channel module directly and by driving
 * an FMU through the FMI 2.0 or 3.0 C interface, so that cost and results can be compared. Both
 * sides take their inputs from one function and their times from one step counter formula, which
 * keeps their time points equal. Each side is started with an evaluation at time zero, then
 * stepped, then stopped. Setup errors end the process with status 2.
 */
#include "fmu_stepping.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

#include "fmi2_api.h"
#include "fmi3_api.h"
#include "fmu_identity.h"
#include "fmu_value_references.h"
#include "harness/reference_parameters.h"

namespace {

// Generator cut in at 15.8 rad/s on the low-speed shaft (158 rad/s on the
// generator side, 0.59 of rated slip), as the module's own benchmark.
double time_point(long n) { return static_cast<double>(n) * STEP_SIZE_S; }

[[noreturn]] void fail(const char *what)
{
    (void)std::fprintf(stderr, "fmu benchmark: %s\n", what);
    std::exit(2);
}

// The text is read only on failure, so a caller may pass a pointer that is null on success, as
// dlerror() can be.
void check(bool ok, const char *what)
{
    if (!ok) {
        fail(what);
    }
}

// FMI 2.0 hands over a printf-style format with its arguments, which is why this logger is
// variadic and the 3.0 one is not.
void fmi2_logger(fmi2ComponentEnvironment, fmi2String name, fmi2Status status, fmi2String category,
                 fmi2String message, ...)
{
    if (status == fmi2OK) {
        return;
    }
    va_list arguments;
    va_start(arguments, message);
    (void)std::fprintf(stderr, "%s [%s]: ", name, category);
    (void)std::vfprintf(stderr, message, arguments);
    (void)std::fputc('\n', stderr);
    va_end(arguments);
}

void fmi3_logger(fmi3InstanceEnvironment, fmi3Status status, fmi3String category, fmi3String message)
{
    if (status != fmi3OK) {
        (void)std::fprintf(stderr, "[%s]: %s\n", category, message);
    }
}

// F is a function type and the result a pointer to it. A missing symbol ends the process, so
// callers need no null test.
template <typename F>
F *resolve(void *library, const char *name)
{
    void *symbol = dlsym(library, name);
    if (symbol == nullptr) {
        (void)std::fprintf(stderr, "fmu benchmark: the binary has no %s\n", name);
        std::exit(2);
    }
    return reinterpret_cast<F *>(symbol);
}

const unsigned SPEED_VR = FMU_VR_SHAFT_SPEED;
const unsigned SWITCH_VRS[2] = {FMU_VR_GENERATOR_SWITCH, FMU_VR_BRAKE_SWITCH};
// This order fixes the meaning of the outputs array: torque at index 0, power at index 1.
const unsigned OUTPUT_VRS[2] = {FMU_VR_TORQUE, FMU_VR_POWER};

} // namespace

Inputs fmu_bench_inputs() { return reference_inputs(0.0F); }

DirectStepper direct_start(const char *module_path)
{
    DirectStepper stepper{load_module(module_path), fmu_bench_inputs(), {0.0F, 0.0F}, 0};
    stepper.inputs(GENERATOR_IN_TIME) = static_cast<float>(time_point(0));
    // This evaluation at time point 0 is the counterpart of the FMU's initialization, so the first
    // direct_step lands on time point 1 just as the first fmu_step does.
    stepper.module.slip(nullptr, stepper.inputs.ch, nullptr, stepper.output);
    return stepper;
}

void direct_step(DirectStepper &stepper)
{
    // The time is computed from the count instead of being summed up, so rounding errors do not
    // build up over a long run.
    ++stepper.n;
    stepper.inputs(GENERATOR_IN_TIME) = static_cast<float>(time_point(stepper.n));
    stepper.module.slip(nullptr, stepper.inputs.ch, nullptr, stepper.output);
}

void direct_stop(DirectStepper &stepper, const char *module_path) { unload_module(stepper.module, module_path); }

// The version decides which group of function pointers is filled; the other group stays null. The
// stepper owns both the library handle and the instance.
struct fmu_stepper {
    int version;
    void *library;
    void *instance;
    long n;
    double speed;
    double outputs[2];
    fmi2Boolean switches2[2];
    fmi3Boolean switches3[2];
    // Kept in the stepper and not in a local variable, because the FMU may use the structure until
    // the instance is freed.
    fmi2CallbackFunctions callbacks2;
    fmi2SetRealTYPE *set_real2;
    fmi2SetBooleanTYPE *set_boolean2;
    fmi2DoStepTYPE *do_step2;
    fmi2GetRealTYPE *get_real2;
    fmi2FreeInstanceTYPE *free2;
    fmi3SetFloat64TYPE *set_float3;
    fmi3SetBooleanTYPE *set_boolean3;
    fmi3DoStepTYPE *do_step3;
    fmi3GetFloat64TYPE *get_float3;
    fmi3FreeInstanceTYPE *free3;
};

fmu_stepper *fmu_start(int version, const char *binary_path)
{
    // The empty braces zero every field, including the step count and the pointers of the unused
    // version.
    auto *stepper = new fmu_stepper{};
    stepper->version = version;
    stepper->library = dlopen(binary_path, RTLD_NOW | RTLD_LOCAL);
    check(stepper->library != nullptr, dlerror());
    const Inputs inputs = fmu_bench_inputs();
    // Widening a float to double is exact, so the FMU can narrow the speed back to the very bits
    // the direct call gets.
    stepper->speed = static_cast<double>(inputs.ch[GENERATOR_INDEX(GENERATOR_IN_OMEGA)]);
    // Generator on and brake off, in the order of SWITCH_VRS.
    stepper->switches2[0] = fmi2True;
    stepper->switches2[1] = fmi2False;
    stepper->switches3[0] = true;
    stepper->switches3[1] = false;
    // The parameter set of the direct side, every parameter channel set
    // through its value reference (the channel number).
    unsigned parameter_vrs[Parameters::COUNT];
    double parameter_values[Parameters::COUNT];
    for (std::size_t k = 0; k < Parameters::COUNT; ++k) {
        parameter_vrs[k] = static_cast<unsigned>(Parameters::CHANNELS[k]);
        parameter_values[k] = static_cast<double>(inputs.ch[GENERATOR_INDEX(Parameters::CHANNELS[k])]);
    }
    void *library = stepper->library;
    // The order follows the FMI state machine: parameters go in after instantiation, speed and
    // switches inside initialization mode, and leaving that mode makes the instance ready for
    // steps.
    if (version == 2) {
        stepper->set_real2 = resolve<fmi2SetRealTYPE>(library, "fmi2SetReal");
        stepper->set_boolean2 = resolve<fmi2SetBooleanTYPE>(library, "fmi2SetBoolean");
        stepper->do_step2 = resolve<fmi2DoStepTYPE>(library, "fmi2DoStep");
        stepper->get_real2 = resolve<fmi2GetRealTYPE>(library, "fmi2GetReal");
        stepper->free2 = resolve<fmi2FreeInstanceTYPE>(library, "fmi2FreeInstance");
        stepper->callbacks2 = {fmi2_logger, std::calloc, std::free, nullptr, nullptr};
        fmi2Component c = resolve<fmi2InstantiateTYPE>(library, "fmi2Instantiate")(
            "bench", fmi2CoSimulation, FMU_INSTANTIATION_TOKEN, "", &stepper->callbacks2, fmi2False, fmi2False);
        check(c != nullptr, "fmi2Instantiate refused");
        stepper->instance = c;
        check(stepper->set_real2(c, parameter_vrs, Parameters::COUNT, parameter_values) == fmi2OK, "set parameters");
        check(resolve<fmi2SetupExperimentTYPE>(library, "fmi2SetupExperiment")(c, fmi2False, 0.0, time_point(0),
                                                                                fmi2False, 0.0) == fmi2OK,
              "fmi2SetupExperiment");
        check(resolve<fmi2EnterInitializationModeTYPE>(library, "fmi2EnterInitializationMode")(c) == fmi2OK,
              "fmi2EnterInitializationMode");
        check(stepper->set_real2(c, &SPEED_VR, 1, &stepper->speed) == fmi2OK &&
                  stepper->set_boolean2(c, SWITCH_VRS, 2, stepper->switches2) == fmi2OK,
              "set inputs");
        // Tested against the error status only, so a warning passes here, whereas the calls before
        // must return OK.
        check(resolve<fmi2ExitInitializationModeTYPE>(library, "fmi2ExitInitializationMode")(c) != fmi2Error,
              "fmi2ExitInitializationMode");
    } else {
        stepper->set_float3 = resolve<fmi3SetFloat64TYPE>(library, "fmi3SetFloat64");
        stepper->set_boolean3 = resolve<fmi3SetBooleanTYPE>(library, "fmi3SetBoolean");
        stepper->do_step3 = resolve<fmi3DoStepTYPE>(library, "fmi3DoStep");
        stepper->get_float3 = resolve<fmi3GetFloat64TYPE>(library, "fmi3GetFloat64");
        stepper->free3 = resolve<fmi3FreeInstanceTYPE>(library, "fmi3FreeInstance");
        // The flags ask for no visible window, logging on, no event mode and no early return, so
        // steps can follow one another without event handling in between.
        fmi3Instance c = resolve<fmi3InstantiateCoSimulationTYPE>(library, "fmi3InstantiateCoSimulation")(
            "bench", FMU_INSTANTIATION_TOKEN, "", false, true, false, false, nullptr, 0, nullptr, fmi3_logger,
            nullptr);
        check(c != nullptr, "fmi3InstantiateCoSimulation refused");
        stepper->instance = c;
        // FMI 3.0 takes the number of values besides the number of references because variables
        // may be arrays; all are scalars here, so the two are equal.
        check(stepper->set_float3(c, parameter_vrs, Parameters::COUNT, parameter_values, Parameters::COUNT) ==
                  fmi3OK,
              "set parameters");
        check(resolve<fmi3EnterInitializationModeTYPE>(library, "fmi3EnterInitializationMode")(
                  c, false, 0.0, time_point(0), false, 0.0) == fmi3OK,
              "fmi3EnterInitializationMode");
        check(stepper->set_float3(c, &SPEED_VR, 1, &stepper->speed, 1) == fmi3OK &&
                  stepper->set_boolean3(c, SWITCH_VRS, 2, stepper->switches3, 2) == fmi3OK,
              "set inputs");
        check(resolve<fmi3ExitInitializationModeTYPE>(library, "fmi3ExitInitializationMode")(c) != fmi3Error,
              "fmi3ExitInitializationMode");
    }
    return stepper;
}

void fmu_step(fmu_stepper &s)
{
    const double t = time_point(s.n);
    ++s.n;
    // Taken as the difference of two time points, so that start plus step meets the next point of
    // the direct side. For the first step t is 0 and h is one full step size.
    const double h = time_point(s.n) - t;
    if (s.version == 2) {
        // Inputs are set before the step and outputs read after it, so each step works with the
        // current speed and returns its own results.
        s.set_real2(s.instance, &SPEED_VR, 1, &s.speed);
        s.do_step2(s.instance, t, h, fmi2True);
        s.get_real2(s.instance, OUTPUT_VRS, 2, s.outputs);
    } else {
        // The 3.0 call needs places for these results, but nothing here reads them: each step is
        // taken to run its full length.
        fmi3Boolean event = false;
        fmi3Boolean terminate = false;
        fmi3Boolean early = false;
        fmi3Float64 last = 0.0;
        s.set_float3(s.instance, &SPEED_VR, 1, &s.speed, 1);
        s.do_step3(s.instance, t, h, true, &event, &terminate, &early, &last);
        s.get_float3(s.instance, OUTPUT_VRS, 2, s.outputs, 2);
    }
}

void fmu_step_with_switches(fmu_stepper &s)
{
    // The switches keep their starting values, so this adds the work of setting them without
    // changing the outputs.
    if (s.version == 2) {
        s.set_boolean2(s.instance, SWITCH_VRS, 2, s.switches2);
    } else {
        s.set_boolean3(s.instance, SWITCH_VRS, 2, s.switches3, 2);
    }
    fmu_step(s);
}

void fmu_outputs(const fmu_stepper &stepper, double *torque, double *power)
{
    *torque = stepper.outputs[0];
    *power = stepper.outputs[1];
}

void fmu_stop(fmu_stepper *stepper)
{
    // The instance must be freed while the library that holds its code is still loaded, and the
    // stepper deleted last because it contains the callbacks and the handle.
    if (stepper->version == 2) {
        stepper->free2(stepper->instance);
    } else {
        stepper->free3(stepper->instance);
    }
    (void)dlclose(stepper->library);
    delete stepper;
}
