// The FMI 2.0 co-simulation interface over the model layer: argument and
// type translation, the importer's memory and logger callbacks, nothing of
// the model itself. Every function the standard lists is exported; those a
// discrete-time co-simulation FMU does not support return fmi2Error with a
// message.
#define FMI2_BUILDING_FMU 1
#include "fmi2_api.h"

#include <cstring>
#include <new>

#include "fmu_identity.h"
#include "generator_fmu.h"
#include "saved_states.h"

namespace {

struct Instance {
    fmi2CallbackFunctions callbacks;
    char *name;
    bool logging_on;
    double start_time;  // from fmi2SetupExperiment; 0 without it
    GeneratorFmu model;
    SavedStates saved_states;  // after the model: they go before it does

    Instance(const fmi2CallbackFunctions &functions, char *instance_name, bool logging)
        : callbacks(functions), name(instance_name), logging_on(logging), start_time(0.0),
          model({&Instance::log, this}), saved_states(model, {&Instance::allocate, &Instance::release, this})
    {
    }

    // Saved states live in the importer's memory, as the instance does.
    static void *allocate(void *context, std::size_t size)
    {
        return static_cast<Instance *>(context)->callbacks.allocateMemory(1, size);
    }
    static void release(void *context, void *memory) { static_cast<Instance *>(context)->callbacks.freeMemory(memory); }

    // Errors always reach the logger; warnings and the soft-start line only
    // with debug logging on and their category enabled.
    static void log(void *context, LogCategory category, const char *message)
    {
        const Instance &self = *static_cast<const Instance *>(context);
        if (self.callbacks.logger == nullptr) {
            return;
        }
        if (category != LogCategory::Error && !(self.logging_on && self.model.category_enabled(category))) {
            return;
        }
        const fmi2Status status = category == LogCategory::Error     ? fmi2Error
                                  : category == LogCategory::Warning ? fmi2Warning
                                                                     : fmi2OK;
        self.callbacks.logger(self.callbacks.componentEnvironment, self.name, status, log_category_name(category),
                              "%s", message);
    }
};

Instance *instance_of(fmi2Component c) { return static_cast<Instance *>(c); }

fmi2Status status_of(FmuStatus status)
{
    switch (status) {
    case FmuStatus::Ok:
        return fmi2OK;
    case FmuStatus::Warning:
        return fmi2Warning;
    case FmuStatus::Error:
        return fmi2Error;
    }
    return fmi2Error;
}

// Before an instance exists, messages go straight to the logger given.
void instantiation_error(const fmi2CallbackFunctions *functions, fmi2String name, const char *message)
{
    if (functions != nullptr && functions->logger != nullptr) {
        functions->logger(functions->componentEnvironment, name == nullptr ? "" : name, fmi2Error,
                          log_category_name(LogCategory::Error), "fmi2Instantiate: %s", message);
    }
}

fmi2Status unsupported(fmi2Component c, const char *function)
{
    if (c == nullptr) {
        return fmi2Error;
    }
    return status_of(instance_of(c)->model.unsupported(function));
}

// Variables of types the FMU has none of: an empty request succeeds, any
// value reference is foreign.
fmi2Status no_variables_of_type(fmi2Component c, const char *function, const fmi2ValueReference vr[], size_t nvr)
{
    if (c == nullptr) {
        return fmi2Error;
    }
    if (nvr == 0) {
        return fmi2OK;
    }
    if (vr == nullptr) {
        return status_of(instance_of(c)->model.error("%s: no value references given", function));
    }
    return status_of(instance_of(c)->model.error("%s: %u is not a value reference of this FMU: it has no "
                                                 "variables of this type", function, vr[0]));
}

} // namespace

extern "C" {

const char *fmi2GetTypesPlatform(void) { return fmi2TypesPlatform; }

const char *fmi2GetVersion(void) { return fmi2Version; }

fmi2Status fmi2SetDebugLogging(fmi2Component c, fmi2Boolean loggingOn, size_t nCategories,
                               const fmi2String categories[])
{
    if (c == nullptr) {
        return fmi2Error;
    }
    Instance &instance = *instance_of(c);
    const fmi2Status status =
        status_of(instance.model.set_debug_logging(loggingOn != fmi2False, nCategories, categories));
    if (status == fmi2OK && (nCategories == 0 || loggingOn != fmi2False)) {
        instance.logging_on = loggingOn != fmi2False;
    }
    return status;
}

fmi2Component fmi2Instantiate(fmi2String instanceName, fmi2Type fmuType, fmi2String fmuGUID,
                              fmi2String fmuResourceLocation, const fmi2CallbackFunctions *functions,
                              fmi2Boolean visible, fmi2Boolean loggingOn)
{
    (void)fmuResourceLocation;  // the FMU has no resources
    (void)visible;              // nor a user interface
    if (functions == nullptr || functions->allocateMemory == nullptr || functions->freeMemory == nullptr) {
        instantiation_error(functions, instanceName, "the callbacks allocateMemory and freeMemory are required");
        return nullptr;
    }
    if (instanceName == nullptr || instanceName[0] == '\0') {
        instantiation_error(functions, instanceName, "an instance needs a non-empty name");
        return nullptr;
    }
    if (fmuType != fmi2CoSimulation) {
        instantiation_error(functions, instanceName, "the FMU supports co-simulation only, not model exchange");
        return nullptr;
    }
    if (fmuGUID == nullptr || std::strcmp(fmuGUID, FMU_INSTANTIATION_TOKEN) != 0) {
        instantiation_error(functions, instanceName,
                            "the GUID does not match this binary's (" FMU_INSTANTIATION_TOKEN
                            "): the model description belongs to another FMU");
        return nullptr;
    }
    const size_t name_size = std::strlen(instanceName) + 1;
    char *name = static_cast<char *>(functions->allocateMemory(name_size, 1));
    void *memory = functions->allocateMemory(1, sizeof(Instance));
    if (name == nullptr || memory == nullptr) {
        instantiation_error(functions, instanceName, "no memory for the instance");
        functions->freeMemory(name);
        functions->freeMemory(memory);
        return nullptr;
    }
    std::memcpy(name, instanceName, name_size);
    Instance *instance = new (memory) Instance(*functions, name, loggingOn != fmi2False);
    if (!instance->model.ok()) {
        instance->~Instance();
        functions->freeMemory(memory);
        functions->freeMemory(name);
        return nullptr;
    }
    return instance;
}

void fmi2FreeInstance(fmi2Component c)
{
    if (c == nullptr) {
        return;
    }
    Instance *instance = instance_of(c);
    const fmi2CallbackFreeMemory free_memory = instance->callbacks.freeMemory;
    char *name = instance->name;
    instance->~Instance();
    free_memory(instance);
    free_memory(name);
}

fmi2Status fmi2SetupExperiment(fmi2Component c, fmi2Boolean toleranceDefined, fmi2Real tolerance,
                               fmi2Real startTime, fmi2Boolean stopTimeDefined, fmi2Real stopTime)
{
    (void)toleranceDefined;  // the model is discrete in time: no tolerance applies
    (void)tolerance;
    (void)stopTimeDefined;   // nor does the model end anywhere
    (void)stopTime;
    if (c == nullptr) {
        return fmi2Error;
    }
    Instance &instance = *instance_of(c);
    if (instance.model.require_mode("fmi2SetupExperiment", FmuMode::Instantiated) != FmuStatus::Ok) {
        return fmi2Error;
    }
    if (instance.model.check_time("fmi2SetupExperiment", "startTime", startTime) != FmuStatus::Ok) {
        return fmi2Error;
    }
    instance.start_time = startTime;
    return fmi2OK;
}

fmi2Status fmi2EnterInitializationMode(fmi2Component c)
{
    if (c == nullptr) {
        return fmi2Error;
    }
    return status_of(instance_of(c)->model.enter_initialization(instance_of(c)->start_time));
}

fmi2Status fmi2ExitInitializationMode(fmi2Component c)
{
    return c == nullptr ? fmi2Error : status_of(instance_of(c)->model.exit_initialization());
}

fmi2Status fmi2Terminate(fmi2Component c)
{
    return c == nullptr ? fmi2Error : status_of(instance_of(c)->model.terminate());
}

fmi2Status fmi2Reset(fmi2Component c)
{
    if (c == nullptr) {
        return fmi2Error;
    }
    instance_of(c)->start_time = 0.0;
    return status_of(instance_of(c)->model.reset());
}

fmi2Status fmi2GetReal(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, fmi2Real value[])
{
    if (c == nullptr) {
        return fmi2Error;
    }
    if (nvr > 0 && value == nullptr) {
        return status_of(instance_of(c)->model.error("fmi2GetReal: no values given for %zu value references", nvr));
    }
    return status_of(instance_of(c)->model.get_real(vr, nvr, value));
}

fmi2Status fmi2GetInteger(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, fmi2Integer value[])
{
    (void)value;
    return no_variables_of_type(c, "fmi2GetInteger", vr, nvr);
}

fmi2Status fmi2GetBoolean(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, fmi2Boolean value[])
{
    if (c == nullptr) {
        return fmi2Error;
    }
    if (nvr > 0 && value == nullptr) {
        return status_of(instance_of(c)->model.error("fmi2GetBoolean: no values given for %zu value references", nvr));
    }
    return status_of(instance_of(c)->model.get_boolean(vr, nvr, value));
}

fmi2Status fmi2GetString(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, fmi2String value[])
{
    (void)value;
    return no_variables_of_type(c, "fmi2GetString", vr, nvr);
}

fmi2Status fmi2SetReal(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, const fmi2Real value[])
{
    if (c == nullptr) {
        return fmi2Error;
    }
    if (nvr > 0 && value == nullptr) {
        return status_of(instance_of(c)->model.error("fmi2SetReal: no values given for %zu value references", nvr));
    }
    return status_of(instance_of(c)->model.set_real(vr, nvr, value));
}

fmi2Status fmi2SetInteger(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, const fmi2Integer value[])
{
    (void)value;
    return no_variables_of_type(c, "fmi2SetInteger", vr, nvr);
}

fmi2Status fmi2SetBoolean(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, const fmi2Boolean value[])
{
    if (c == nullptr) {
        return fmi2Error;
    }
    if (nvr > 0 && value == nullptr) {
        return status_of(instance_of(c)->model.error("fmi2SetBoolean: no values given for %zu value references", nvr));
    }
    return status_of(instance_of(c)->model.set_boolean(vr, nvr, value));
}

fmi2Status fmi2SetString(fmi2Component c, const fmi2ValueReference vr[], size_t nvr, const fmi2String value[])
{
    (void)value;
    return no_variables_of_type(c, "fmi2SetString", vr, nvr);
}

fmi2Status fmi2GetFMUstate(fmi2Component c, fmi2FMUstate *FMUstate)
{
    if (c == nullptr || FMUstate == nullptr) {
        return fmi2Error;
    }
    return status_of(instance_of(c)->saved_states.get("fmi2GetFMUstate", FMUstate));
}

fmi2Status fmi2SetFMUstate(fmi2Component c, fmi2FMUstate FMUstate)
{
    if (c == nullptr) {
        return fmi2Error;
    }
    return status_of(instance_of(c)->saved_states.set("fmi2SetFMUstate", FMUstate));
}

fmi2Status fmi2FreeFMUstate(fmi2Component c, fmi2FMUstate *FMUstate)
{
    if (c == nullptr || FMUstate == nullptr) {
        return fmi2Error;
    }
    return status_of(instance_of(c)->saved_states.release("fmi2FreeFMUstate", FMUstate));
}

fmi2Status fmi2SerializedFMUstateSize(fmi2Component c, fmi2FMUstate FMUstate, size_t *size)
{
    if (c == nullptr || size == nullptr) {
        return fmi2Error;
    }
    return status_of(instance_of(c)->saved_states.serialized_size("fmi2SerializedFMUstateSize", FMUstate, size));
}

fmi2Status fmi2SerializeFMUstate(fmi2Component c, fmi2FMUstate FMUstate, fmi2Byte serializedState[], size_t size)
{
    if (c == nullptr) {
        return fmi2Error;
    }
    return status_of(instance_of(c)->saved_states.serialize("fmi2SerializeFMUstate", FMUstate,
                                                            reinterpret_cast<unsigned char *>(serializedState), size));
}

fmi2Status fmi2DeSerializeFMUstate(fmi2Component c, const fmi2Byte serializedState[], size_t size,
                                   fmi2FMUstate *FMUstate)
{
    if (c == nullptr || FMUstate == nullptr) {
        return fmi2Error;
    }
    return status_of(instance_of(c)->saved_states.deserialize(
        "fmi2DeSerializeFMUstate", reinterpret_cast<const unsigned char *>(serializedState), size, FMUstate));
}

fmi2Status fmi2GetDirectionalDerivative(fmi2Component c, const fmi2ValueReference vUnknown_ref[], size_t nUnknown,
                                        const fmi2ValueReference vKnown_ref[], size_t nKnown,
                                        const fmi2Real dvKnown[], fmi2Real dvUnknown[])
{
    (void)vUnknown_ref, (void)nUnknown, (void)vKnown_ref, (void)nKnown, (void)dvKnown, (void)dvUnknown;
    return unsupported(c, "fmi2GetDirectionalDerivative");
}

fmi2Status fmi2EnterEventMode(fmi2Component c) { return unsupported(c, "fmi2EnterEventMode"); }

fmi2Status fmi2NewDiscreteStates(fmi2Component c, fmi2EventInfo *fmi2eventInfo)
{
    (void)fmi2eventInfo;
    return unsupported(c, "fmi2NewDiscreteStates");
}

fmi2Status fmi2EnterContinuousTimeMode(fmi2Component c) { return unsupported(c, "fmi2EnterContinuousTimeMode"); }

fmi2Status fmi2CompletedIntegratorStep(fmi2Component c, fmi2Boolean noSetFMUStatePriorToCurrentPoint,
                                       fmi2Boolean *enterEventMode, fmi2Boolean *terminateSimulation)
{
    (void)noSetFMUStatePriorToCurrentPoint, (void)enterEventMode, (void)terminateSimulation;
    return unsupported(c, "fmi2CompletedIntegratorStep");
}

fmi2Status fmi2SetTime(fmi2Component c, fmi2Real time)
{
    (void)time;
    return unsupported(c, "fmi2SetTime");
}

fmi2Status fmi2SetContinuousStates(fmi2Component c, const fmi2Real x[], size_t nx)
{
    (void)x, (void)nx;
    return unsupported(c, "fmi2SetContinuousStates");
}

fmi2Status fmi2GetDerivatives(fmi2Component c, fmi2Real derivatives[], size_t nx)
{
    (void)derivatives, (void)nx;
    return unsupported(c, "fmi2GetDerivatives");
}

fmi2Status fmi2GetEventIndicators(fmi2Component c, fmi2Real eventIndicators[], size_t ni)
{
    (void)eventIndicators, (void)ni;
    return unsupported(c, "fmi2GetEventIndicators");
}

fmi2Status fmi2GetContinuousStates(fmi2Component c, fmi2Real x[], size_t nx)
{
    (void)x, (void)nx;
    return unsupported(c, "fmi2GetContinuousStates");
}

fmi2Status fmi2GetNominalsOfContinuousStates(fmi2Component c, fmi2Real x_nominal[], size_t nx)
{
    (void)x_nominal, (void)nx;
    return unsupported(c, "fmi2GetNominalsOfContinuousStates");
}

fmi2Status fmi2SetRealInputDerivatives(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                       const fmi2Integer order[], const fmi2Real value[])
{
    (void)vr, (void)nvr, (void)order, (void)value;
    return unsupported(c, "fmi2SetRealInputDerivatives");
}

fmi2Status fmi2GetRealOutputDerivatives(fmi2Component c, const fmi2ValueReference vr[], size_t nvr,
                                        const fmi2Integer order[], fmi2Real value[])
{
    (void)vr, (void)nvr, (void)order, (void)value;
    return unsupported(c, "fmi2GetRealOutputDerivatives");
}

fmi2Status fmi2DoStep(fmi2Component c, fmi2Real currentCommunicationPoint, fmi2Real communicationStepSize,
                      fmi2Boolean noSetFMUStatePriorToCurrentPoint)
{
    (void)noSetFMUStatePriorToCurrentPoint;  // saving a state costs nothing to keep possible
    if (c == nullptr) {
        return fmi2Error;
    }
    return status_of(instance_of(c)->model.do_step(currentCommunicationPoint, communicationStepSize));
}

fmi2Status fmi2CancelStep(fmi2Component c)
{
    return unsupported(c, "fmi2CancelStep (steps are never asynchronous)");
}

fmi2Status fmi2GetStatus(fmi2Component c, const fmi2StatusKind s, fmi2Status *value)
{
    (void)s, (void)value;
    return unsupported(c, "fmi2GetStatus (steps never return fmi2Pending)");
}

fmi2Status fmi2GetRealStatus(fmi2Component c, const fmi2StatusKind s, fmi2Real *value)
{
    if (c == nullptr) {
        return fmi2Error;
    }
    if (s != fmi2LastSuccessfulTime || value == nullptr) {
        return unsupported(c, "fmi2GetRealStatus for any kind but fmi2LastSuccessfulTime");
    }
    *value = instance_of(c)->model.time();
    return fmi2OK;
}

fmi2Status fmi2GetIntegerStatus(fmi2Component c, const fmi2StatusKind s, fmi2Integer *value)
{
    (void)s, (void)value;
    return unsupported(c, "fmi2GetIntegerStatus");
}

fmi2Status fmi2GetBooleanStatus(fmi2Component c, const fmi2StatusKind s, fmi2Boolean *value)
{
    if (c == nullptr) {
        return fmi2Error;
    }
    if (s != fmi2Terminated || value == nullptr) {
        return unsupported(c, "fmi2GetBooleanStatus for any kind but fmi2Terminated");
    }
    *value = fmi2False;  // the model never asks to end the simulation
    return fmi2OK;
}

fmi2Status fmi2GetStringStatus(fmi2Component c, const fmi2StatusKind s, fmi2String *value)
{
    (void)s, (void)value;
    return unsupported(c, "fmi2GetStringStatus");
}

} // extern "C"

