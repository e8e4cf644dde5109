// The FMI 3.0 co-simulation interface over the model layer: argument and
// type translation and the importer's logger callback, nothing of the model
// itself. Every function the standard lists is exported; those a
// discrete-time co-simulation FMU without event mode, clocks, arrays or
// derivatives does not support return fmi3Error with a message.
#define FMI3_BUILDING_FMU 1
#include "fmi3_api.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "fmu_identity.h"
#include "generator_fmu.h"
#include "saved_states.h"

namespace {

// What an fmi3Instance handle points to: the importer's callback data, the model and the states
// saved from it. Calls that work on an instance cast the handle back to this type and forward to
// model or saved_states. Messages travel the other way, from the model through log to the
// importer's callback.
struct Instance {
    // Opaque to the FMU: it is never dereferenced here, only handed back as the first argument of
    // each log callback so that the importer can recognise its own context.
    fmi3InstanceEnvironment environment;
    // May be null when the importer wants no messages, so log and instantiation_error both test it
    // before calling.
    fmi3LogMessageCallback log_message;
    // The overall switch for logging. Which categories are enabled is kept by the model, and log
    // needs both to agree before a message goes out.
    bool logging_on;
    GeneratorFmu model;
    SavedStates saved_states;  // after the model: they go before it does

    // Members are initialised in the order they are declared, so environment, log_message and
    // logging_on are set before the model is constructed and receives log as its message sink. The
    // sink's context is the address of this object, so an Instance has to stay where it was built:
    // it is created with new and handed around by pointer.
    Instance(fmi3InstanceEnvironment instance_environment, fmi3LogMessageCallback callback, bool logging)
        : environment(instance_environment), log_message(callback), logging_on(logging),
          model({&Instance::log, this}), saved_states(model, {&Instance::allocate, &Instance::release, nullptr})
    {
    }

    // FMI 3.0 gives the FMU no allocator: saved states live on its own heap.
    static void *allocate(void * /*context*/, std::size_t size) { return std::malloc(size); }
    // Counterpart of allocate: memory from std::malloc must go back through std::free, so the two
    // have to be changed together. A null pointer is accepted and does nothing.
    static void release(void * /*context*/, void *memory) { std::free(memory); }

    // With logging off nothing is logged, as the standard has it; with it
    // on, what the enabled categories hold.
    static void log(void *context, LogCategory category, const char *message)
    {
        // The context is the this pointer the constructor gave to the model, so the cast must name
        // exactly this type.
        const Instance &self = *static_cast<const Instance *>(context);
        // The order matters for the first test only in that a missing callback ends the matter at
        // once. A message gets through when a callback exists, logging is on and the model has its
        // category enabled.
        if (self.log_message == nullptr || !self.logging_on || !self.model.category_enabled(category)) {
            return;
        }
        // The callback wants a status beside the category. Errors and warnings map to their own
        // status, and every other category counts as information and is sent with fmi3OK.
        const fmi3Status status = category == LogCategory::Error     ? fmi3Error
                                  : category == LogCategory::Warning ? fmi3Warning
                                                                     : fmi3OK;
        // The FMI 3.0 callback takes finished text, not a format with arguments as in FMI 2.0, so
        // the message must be fully formatted by the time it arrives here and a percent sign in it
        // needs no escaping.
        self.log_message(self.environment, status, log_category_name(category), message);
    }
};

// Undoes the conversion to void * made when fmi3InstantiateCoSimulation returned the Instance.
// Null stays null, so callers that go on to dereference the result test the handle first, while
// fmi3FreeInstance can leave that test out.
Instance *instance_of(fmi3Instance instance) { return static_cast<Instance *>(instance); }

// Translates the model layer's status to the standard's. Only OK, Warning and Error can come out,
// so the importer never sees fmi3Discard or fmi3Fatal from a call that goes through here.
fmi3Status status_of(FmuStatus status)
{
    // There is no default label, so a compiler that checks switches over enumerations can point
    // out an enumerator added to FmuStatus but not handled here.
    switch (status) {
    case FmuStatus::Ok:
        return fmi3OK;
    case FmuStatus::Warning:
        return fmi3Warning;
    case FmuStatus::Error:
        return fmi3Error;
    }
    // Reached only by a value that matches none of the cases. It is reported as an error so that
    // an unknown result never passes for success.
    return fmi3Error;
}

// Reports a failure at a point where no Instance exists, or none could be made, so the message
// goes straight to the importer's callback. The only filter is the loggingOn argument of the
// failing call, because categories can be chosen only on an existing instance.
void instantiation_error(fmi3Boolean logging_on, fmi3InstanceEnvironment environment,
                         fmi3LogMessageCallback log_message, const char *message)
{
    if (logging_on && log_message != nullptr) {
        log_message(environment, fmi3Error, log_category_name(LogCategory::Error), message);
    }
}

// Common end of the exported functions that the FMU does not offer. The model produces the message
// and the status. A null instance has no logger to report through, so it yields a bare fmi3Error.
// Output arguments of the callers are never written, so an importer must look at the status before
// reading them.
fmi3Status unsupported(fmi3Instance instance, const char *function)
{
    return instance == nullptr ? fmi3Error : status_of(instance_of(instance)->model.unsupported(function));
}

// Scalars only: as many values as value references.
bool scalar_counts(Instance &instance, const char *function, size_t nValueReferences, size_t nValues,
                   const void *values)
{
    // Compared before the pointer is looked at, so a wrong count is reported even if values is
    // null. With 2 value references and 3 values the call fails here; FMI 3.0 allows the counts to
    // differ only because a reference may stand for an array.
    if (nValues != nValueReferences) {
        instance.model.error("%s: %zu values for %zu value references; every variable of this FMU is a scalar",
                             function, nValues, nValueReferences);
        return false;
    }
    // A request for nothing may come with a null array: with both counts 0 this test is skipped
    // and the function returns true. Only values is examined here; the value references go on to
    // the model as the importer gave them.
    if (nValues > 0 && values == nullptr) {
        instance.model.error("%s: no values given", function);
        return false;
    }
    return true;
}

// Variables of types the FMU has none of: an empty request succeeds, any
// value reference is foreign.
fmi3Status no_variables_of_type(fmi3Instance instance, const char *function,
                                const fmi3ValueReference valueReferences[], size_t nValueReferences)
{
    // Without an instance there is no model to carry a message, so only the status tells of the
    // failure.
    if (instance == nullptr) {
        return fmi3Error;
    }
    // Must come before the null test below: an importer that loops over all types may pass 0
    // references and a null array, and that is a valid request.
    if (nValueReferences == 0) {
        return fmi3OK;
    }
    GeneratorFmu &model = instance_of(instance)->model;
    // The count is at least 1 here, so the array is about to be read and must exist.
    if (valueReferences == nullptr) {
        return status_of(model.error("%s: no value references given", function));
    }
    // Naming the first reference is enough, since one foreign reference fails the whole request.
    // For references 7 and 9 the message mentions 7. The cast gives the argument the type that %u
    // expects, whatever integer type fmi3ValueReference is.
    return status_of(model.error("%s: %u is not a value reference of this FMU: it has no variables of this type",
                                 function, static_cast<unsigned>(valueReferences[0])));
}

} // namespace

extern "C" {

// Needs no instance, so an importer can ask for the version before it instantiates anything.
const char *fmi3GetVersion(void) { return fmi3Version; }

// Splits the request between two places: the model records the categories and may refuse them, and
// logging_on is changed afterwards, only if the model accepted. A refused call therefore leaves
// the overall switch as it was.
fmi3Status fmi3SetDebugLogging(fmi3Instance instance, fmi3Boolean loggingOn, size_t nCategories,
                               const fmi3String categories[])
{
    if (instance == nullptr) {
        return fmi3Error;
    }
    Instance &self = *instance_of(instance);
    const fmi3Status status = status_of(self.model.set_debug_logging(loggingOn, nCategories, categories));
    // Switching on sets the flag with or without a category list. Switching off clears it only
    // when the list is empty, which means all categories. If logging is on and one category is
    // switched off, loggingOn is false and nCategories is 1, so the flag stays true and the
    // categories that remain enabled are still logged.
    if (status == fmi3OK && (nCategories == 0 || loggingOn)) {
        self.logging_on = loggingOn;
    }
    return status;
}

fmi3Instance fmi3InstantiateModelExchange(fmi3String instanceName, fmi3String instantiationToken,
                                          fmi3String resourcePath, fmi3Boolean visible, fmi3Boolean loggingOn,
                                          fmi3InstanceEnvironment instanceEnvironment,
                                          fmi3LogMessageCallback logMessage)
{
    (void)instanceName, (void)instantiationToken, (void)resourcePath, (void)visible;
    // The importer gets a null instance and, if it asked for logging, the reason for it.
    instantiation_error(loggingOn, instanceEnvironment, logMessage,
                        "fmi3InstantiateModelExchange: the FMU supports co-simulation only");
    return nullptr;
}

fmi3Instance fmi3InstantiateCoSimulation(fmi3String instanceName, fmi3String instantiationToken,
                                         fmi3String resourcePath, fmi3Boolean visible, fmi3Boolean loggingOn,
                                         fmi3Boolean eventModeUsed, fmi3Boolean earlyReturnAllowed,
                                         const fmi3ValueReference requiredIntermediateVariables[],
                                         size_t nRequiredIntermediateVariables,
                                         fmi3InstanceEnvironment instanceEnvironment,
                                         fmi3LogMessageCallback logMessage,
                                         fmi3IntermediateUpdateCallback intermediateUpdate)
{
    (void)resourcePath;          // the FMU has no resources
    (void)visible;               // nor a user interface
    (void)earlyReturnAllowed;    // a step never returns early
    (void)intermediateUpdate;    // nor has intermediate points
    // The checks run from here to the allocation in a fixed order and the first one that fails is
    // the one reported. All of them come before anything is allocated, so these early returns have
    // nothing to release. The null test must stand before the read of the first character.
    if (instanceName == nullptr || instanceName[0] == '\0') {
        instantiation_error(loggingOn, instanceEnvironment, logMessage,
                            "fmi3InstantiateCoSimulation: an instance needs a non-empty name");
        return nullptr;
    }
    // Guards against a model description and a binary from different builds, whose value
    // references might not mean the same variables. The null test comes first because std::strcmp
    // must not be given a null pointer. The comparison is exact, so case and surrounding braces
    // count.
    if (instantiationToken == nullptr || std::strcmp(instantiationToken, FMU_INSTANTIATION_TOKEN) != 0) {
        // The token is joined to the text by literal concatenation, so FMU_INSTANTIATION_TOKEN has
        // to remain a macro that expands to a string literal.
        instantiation_error(loggingOn, instanceEnvironment, logMessage,
                            "fmi3InstantiateCoSimulation: the instantiation token does not match this binary's ("
                            FMU_INSTANTIATION_TOKEN "): the model description belongs to another FMU");
        return nullptr;
    }
    // Refused rather than ignored: an importer that believes event mode is in use would go on to
    // call fmi3EnterEventMode, which here always fails.
    if (eventModeUsed) {
        instantiation_error(loggingOn, instanceEnvironment, logMessage,
                            "fmi3InstantiateCoSimulation: the FMU has no event mode (hasEventMode is false)");
        return nullptr;
    }
    // An importer that requires such variables relies on updates within a step, and
    // intermediateUpdate is never called, so the request fails at once. An empty list is accepted.
    if (nRequiredIntermediateVariables > 0) {
        (void)requiredIntermediateVariables;
        instantiation_error(loggingOn, instanceEnvironment, logMessage,
                            "fmi3InstantiateCoSimulation: the FMU has no intermediate variables");
        return nullptr;
    }
    // The nothrow form turns a failed allocation into a null pointer, which can be reported
    // through the C interface like the other failures.
    Instance *instance = new (std::nothrow) Instance(instanceEnvironment, logMessage, loggingOn);
    if (instance == nullptr) {
        instantiation_error(loggingOn, instanceEnvironment, logMessage,
                            "fmi3InstantiateCoSimulation: no memory for the instance");
        return nullptr;
    }
    // A constructor cannot return a status, so the model is asked afterwards whether it came up
    // usable. If not, the instance is deleted here, because the importer receives null and would
    // have no handle to free it with.
    if (!instance->model.ok()) {
        delete instance;
        return nullptr;
    }
    return instance;
}

fmi3Instance fmi3InstantiateScheduledExecution(fmi3String instanceName, fmi3String instantiationToken,
                                               fmi3String resourcePath, fmi3Boolean visible,
                                               fmi3Boolean loggingOn, fmi3InstanceEnvironment instanceEnvironment,
                                               fmi3LogMessageCallback logMessage,
                                               fmi3ClockUpdateCallback clockUpdate,
                                               fmi3LockPreemptionCallback lockPreemption,
                                               fmi3UnlockPreemptionCallback unlockPreemption)
{
    (void)instanceName, (void)instantiationToken, (void)resourcePath, (void)visible;
    (void)clockUpdate, (void)lockPreemption, (void)unlockPreemption;
    // Clocks and preemption callbacks belong to this interface type alone, so they are dropped
    // along with the rest of the arguments.
    instantiation_error(loggingOn, instanceEnvironment, logMessage,
                        "fmi3InstantiateScheduledExecution: the FMU supports co-simulation only");
    return nullptr;
}

// Ends the lifetime of the model, its saved states and the handle itself. Deleting null has no
// effect, which is why no test is needed here.
void fmi3FreeInstance(fmi3Instance instance) { delete instance_of(instance); }

fmi3Status fmi3EnterInitializationMode(fmi3Instance instance, fmi3Boolean toleranceDefined, fmi3Float64 tolerance,
                                       fmi3Float64 startTime, fmi3Boolean stopTimeDefined, fmi3Float64 stopTime)
{
    (void)toleranceDefined, (void)tolerance;  // the model is discrete in time: no tolerance applies
    (void)stopTimeDefined, (void)stopTime;    // nor does it end anywhere
    // Only the start time reaches the model; it is the time from which initialization begins.
    return instance == nullptr ? fmi3Error : status_of(instance_of(instance)->model.enter_initialization(startTime));
}

fmi3Status fmi3ExitInitializationMode(fmi3Instance instance)
{
    // The sequence of enter, exit, step and terminate is not tracked in this layer. Each call is
    // forwarded and the model's answer is returned.
    return instance == nullptr ? fmi3Error : status_of(instance_of(instance)->model.exit_initialization());
}

fmi3Status fmi3EnterEventMode(fmi3Instance instance) { return unsupported(instance, "fmi3EnterEventMode"); }

fmi3Status fmi3Terminate(fmi3Instance instance)
{
    return instance == nullptr ? fmi3Error : status_of(instance_of(instance)->model.terminate());
}

fmi3Status fmi3Reset(fmi3Instance instance)
{
    // Forwards to the model alone: the handle stays valid, and this function itself changes
    // neither logging_on nor saved_states.
    return instance == nullptr ? fmi3Error : status_of(instance_of(instance)->model.reset());
}

// Pattern of the four typed accessors: test the handle, check that there is one value per
// reference, then let the model resolve the references. The model's get and set functions take a
// single count, so nValues has to be proved equal to nValueReferences before it is dropped.
fmi3Status fmi3GetFloat64(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                          size_t nValueReferences, fmi3Float64 values[], size_t nValues)
{
    if (instance == nullptr) {
        return fmi3Error;
    }
    Instance &self = *instance_of(instance);
    if (!scalar_counts(self, "fmi3GetFloat64", nValueReferences, nValues, values)) {
        return fmi3Error;
    }
    return status_of(self.model.get_real(valueReferences, nValueReferences, values));
}

fmi3Status fmi3SetFloat64(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                          size_t nValueReferences, const fmi3Float64 values[], size_t nValues)
{
    if (instance == nullptr) {
        return fmi3Error;
    }
    Instance &self = *instance_of(instance);
    if (!scalar_counts(self, "fmi3SetFloat64", nValueReferences, nValues, values)) {
        return fmi3Error;
    }
    // The array goes to the model as it is, without conversion, so fmi3Float64 has to be the type
    // set_real works with.
    return status_of(self.model.set_real(valueReferences, nValueReferences, values));
}

fmi3Status fmi3GetBoolean(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                          size_t nValueReferences, fmi3Boolean values[], size_t nValues)
{
    if (instance == nullptr) {
        return fmi3Error;
    }
    Instance &self = *instance_of(instance);
    if (!scalar_counts(self, "fmi3GetBoolean", nValueReferences, nValues, values)) {
        return fmi3Error;
    }
    // Passed without conversion as well. In FMI 3.0 fmi3Boolean is a C bool, unlike the int of FMI
    // 2.0, so the array cannot be treated like one from the older interface.
    return status_of(self.model.get_boolean(valueReferences, nValueReferences, values));
}

fmi3Status fmi3SetBoolean(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                          size_t nValueReferences, const fmi3Boolean values[], size_t nValues)
{
    if (instance == nullptr) {
        return fmi3Error;
    }
    Instance &self = *instance_of(instance);
    if (!scalar_counts(self, "fmi3SetBoolean", nValueReferences, nValues, values)) {
        return fmi3Error;
    }
    return status_of(self.model.set_boolean(valueReferences, nValueReferences, values));
}

// Defines the getter and setter of a type in which the FMU has no variables. For Float32 it yields
// fmi3GetFloat32 and fmi3SetFloat32, and #Name puts the same name into the message. The values are
// ignored, so a request with 0 references succeeds whatever nValues says. Float64 and Boolean are
// absent from the list below because they have real accessors.
#define FMI3_NO_VARIABLES(Name, Type)                                                                          \
    fmi3Status fmi3Get##Name(fmi3Instance instance, const fmi3ValueReference valueReferences[],                \
                             size_t nValueReferences, Type values[], size_t nValues)                           \
    {                                                                                                          \
        (void)values, (void)nValues;                                                                           \
        return no_variables_of_type(instance, "fmi3Get" #Name, valueReferences, nValueReferences);             \
    }                                                                                                          \
    fmi3Status fmi3Set##Name(fmi3Instance instance, const fmi3ValueReference valueReferences[],                \
                             size_t nValueReferences, const Type values[], size_t nValues)                     \
    {                                                                                                          \
        (void)values, (void)nValues;                                                                           \
        return no_variables_of_type(instance, "fmi3Set" #Name, valueReferences, nValueReferences);             \
    }
// A type that gains variables must leave this list and get accessors of its own, or the names
// would be defined twice.
FMI3_NO_VARIABLES(Float32, fmi3Float32)
FMI3_NO_VARIABLES(Int8, fmi3Int8)
FMI3_NO_VARIABLES(UInt8, fmi3UInt8)
FMI3_NO_VARIABLES(Int16, fmi3Int16)
FMI3_NO_VARIABLES(UInt16, fmi3UInt16)
FMI3_NO_VARIABLES(Int32, fmi3Int32)
FMI3_NO_VARIABLES(UInt32, fmi3UInt32)
FMI3_NO_VARIABLES(Int64, fmi3Int64)
FMI3_NO_VARIABLES(UInt64, fmi3UInt64)
FMI3_NO_VARIABLES(String, fmi3String)
#undef FMI3_NO_VARIABLES

fmi3Status fmi3GetBinary(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                         size_t nValueReferences, size_t valueSizes[], fmi3Binary values[], size_t nValues)
{
    (void)valueSizes, (void)values, (void)nValues;
    // Written out by hand because the binary accessors carry an additional valueSizes array that
    // does not fit the macro's signature. Neither that array nor values is touched.
    return no_variables_of_type(instance, "fmi3GetBinary", valueReferences, nValueReferences);
}

fmi3Status fmi3SetBinary(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                         size_t nValueReferences, const size_t valueSizes[], const fmi3Binary values[],
                         size_t nValues)
{
    (void)valueSizes, (void)values, (void)nValues;
    return no_variables_of_type(instance, "fmi3SetBinary", valueReferences, nValueReferences);
}

// Clock accessors have no nValues parameter, so they too stand outside the macro.
fmi3Status fmi3GetClock(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                        size_t nValueReferences, fmi3Clock values[])
{
    (void)values;
    return no_variables_of_type(instance, "fmi3GetClock", valueReferences, nValueReferences);
}

fmi3Status fmi3SetClock(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                        size_t nValueReferences, const fmi3Clock values[])
{
    (void)values;
    return no_variables_of_type(instance, "fmi3SetClock", valueReferences, nValueReferences);
}

fmi3Status fmi3GetNumberOfVariableDependencies(fmi3Instance instance, fmi3ValueReference valueReference,
                                               size_t *nDependencies)
{
    (void)valueReference, (void)nDependencies;
    // The count is not set to 0, since that would claim a variable without dependencies; the call
    // fails and nDependencies keeps its old content.
    return unsupported(instance, "fmi3GetNumberOfVariableDependencies");
}

fmi3Status fmi3GetVariableDependencies(fmi3Instance instance, fmi3ValueReference dependent,
                                       size_t elementIndicesOfDependent[], fmi3ValueReference independents[],
                                       size_t elementIndicesOfIndependents[], fmi3DependencyKind dependencyKinds[],
                                       size_t nDependencies)
{
    (void)dependent, (void)elementIndicesOfDependent, (void)independents, (void)elementIndicesOfIndependents;
    (void)dependencyKinds, (void)nDependencies;
    return unsupported(instance, "fmi3GetVariableDependencies");
}

fmi3Status fmi3GetFMUState(fmi3Instance instance, fmi3FMUState *FMUState)
{
    // FMUState is the place where the handle is to be stored, so it must exist before saved_states
    // is called. No message accompanies this failure.
    if (instance == nullptr || FMUState == nullptr) {
        return fmi3Error;
    }
    return status_of(instance_of(instance)->saved_states.get("fmi3GetFMUState", FMUState));
}

// Takes the handle by value, not a pointer to it. Only the instance is tested here; whether the
// state can be used is left to saved_states, whose status is returned.
fmi3Status fmi3SetFMUState(fmi3Instance instance, fmi3FMUState FMUState)
{
    if (instance == nullptr) {
        return fmi3Error;
    }
    return status_of(instance_of(instance)->saved_states.set("fmi3SetFMUState", FMUState));
}

fmi3Status fmi3FreeFMUState(fmi3Instance instance, fmi3FMUState *FMUState)
{
    if (instance == nullptr || FMUState == nullptr) {
        return fmi3Error;
    }
    return status_of(instance_of(instance)->saved_states.release("fmi3FreeFMUState", FMUState));
}

// First step of storing a state outside the FMU: the importer asks for the size, provides a buffer
// of that many bytes and passes both to fmi3SerializeFMUState. The result is written through size,
// so a null pointer is turned away here.
fmi3Status fmi3SerializedFMUStateSize(fmi3Instance instance, fmi3FMUState FMUState, size_t *size)
{
    if (instance == nullptr || size == nullptr) {
        return fmi3Error;
    }
    return status_of(instance_of(instance)->saved_states.serialized_size("fmi3SerializedFMUStateSize", FMUState, size));
}

// The buffer belongs to the importer. It is forwarded with its size, and saved_states decides
// whether the two will do.
fmi3Status fmi3SerializeFMUState(fmi3Instance instance, fmi3FMUState FMUState, fmi3Byte serializedState[],
                                 size_t size)
{
    if (instance == nullptr) {
        return fmi3Error;
    }
    return status_of(
        instance_of(instance)->saved_states.serialize("fmi3SerializeFMUState", FMUState, serializedState, size));
}

// The way back from bytes to a state handle, returned through FMUState. It goes through the same
// saved_states object as fmi3GetFMUState, so the handle is released with fmi3FreeFMUState like any
// other.
fmi3Status fmi3DeserializeFMUState(fmi3Instance instance, const fmi3Byte serializedState[], size_t size,
                                   fmi3FMUState *FMUState)
{
    if (instance == nullptr || FMUState == nullptr) {
        return fmi3Error;
    }
    return status_of(
        instance_of(instance)->saved_states.deserialize("fmi3DeserializeFMUState", serializedState, size, FMUState));
}

fmi3Status fmi3GetDirectionalDerivative(fmi3Instance instance, const fmi3ValueReference unknowns[],
                                        size_t nUnknowns, const fmi3ValueReference knowns[], size_t nKnowns,
                                        const fmi3Float64 seed[], size_t nSeed, fmi3Float64 sensitivity[],
                                        size_t nSensitivity)
{
    (void)unknowns, (void)nUnknowns, (void)knowns, (void)nKnowns, (void)seed, (void)nSeed;
    (void)sensitivity, (void)nSensitivity;
    // The sensitivity array stays unwritten. An importer that needs derivatives has to approximate
    // them itself, for example by finite differences.
    return unsupported(instance, "fmi3GetDirectionalDerivative");
}

fmi3Status fmi3GetAdjointDerivative(fmi3Instance instance, const fmi3ValueReference unknowns[], size_t nUnknowns,
                                    const fmi3ValueReference knowns[], size_t nKnowns, const fmi3Float64 seed[],
                                    size_t nSeed, fmi3Float64 sensitivity[], size_t nSensitivity)
{
    (void)unknowns, (void)nUnknowns, (void)knowns, (void)nKnowns, (void)seed, (void)nSeed;
    (void)sensitivity, (void)nSensitivity;
    return unsupported(instance, "fmi3GetAdjointDerivative");
}

fmi3Status fmi3EnterConfigurationMode(fmi3Instance instance)
{
    // Configuration Mode exists for changing structural parameters such as array sizes, and this
    // FMU has only scalars.
    return unsupported(instance, "fmi3EnterConfigurationMode");
}

fmi3Status fmi3ExitConfigurationMode(fmi3Instance instance)
{
    return unsupported(instance, "fmi3ExitConfigurationMode");
}

// This function and the interval and shift functions that follow concern clocks. They fail even
// for 0 value references, unlike fmi3GetClock and fmi3SetClock, which accept an empty request.
fmi3Status fmi3GetIntervalDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                  size_t nValueReferences, fmi3Float64 intervals[],
                                  fmi3IntervalQualifier qualifiers[])
{
    (void)valueReferences, (void)nValueReferences, (void)intervals, (void)qualifiers;
    return unsupported(instance, "fmi3GetIntervalDecimal");
}

fmi3Status fmi3GetIntervalFraction(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                   size_t nValueReferences, fmi3UInt64 counters[], fmi3UInt64 resolutions[],
                                   fmi3IntervalQualifier qualifiers[])
{
    (void)valueReferences, (void)nValueReferences, (void)counters, (void)resolutions, (void)qualifiers;
    return unsupported(instance, "fmi3GetIntervalFraction");
}

fmi3Status fmi3GetShiftDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                               size_t nValueReferences, fmi3Float64 shifts[])
{
    (void)valueReferences, (void)nValueReferences, (void)shifts;
    return unsupported(instance, "fmi3GetShiftDecimal");
}

fmi3Status fmi3GetShiftFraction(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                size_t nValueReferences, fmi3UInt64 counters[], fmi3UInt64 resolutions[])
{
    (void)valueReferences, (void)nValueReferences, (void)counters, (void)resolutions;
    return unsupported(instance, "fmi3GetShiftFraction");
}

fmi3Status fmi3SetIntervalDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                  size_t nValueReferences, const fmi3Float64 intervals[])
{
    (void)valueReferences, (void)nValueReferences, (void)intervals;
    return unsupported(instance, "fmi3SetIntervalDecimal");
}

fmi3Status fmi3SetIntervalFraction(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                   size_t nValueReferences, const fmi3UInt64 counters[],
                                   const fmi3UInt64 resolutions[])
{
    (void)valueReferences, (void)nValueReferences, (void)counters, (void)resolutions;
    return unsupported(instance, "fmi3SetIntervalFraction");
}

fmi3Status fmi3SetShiftDecimal(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                               size_t nValueReferences, const fmi3Float64 shifts[])
{
    (void)valueReferences, (void)nValueReferences, (void)shifts;
    return unsupported(instance, "fmi3SetShiftDecimal");
}

fmi3Status fmi3SetShiftFraction(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                size_t nValueReferences, const fmi3UInt64 counters[],
                                const fmi3UInt64 resolutions[])
{
    (void)valueReferences, (void)nValueReferences, (void)counters, (void)resolutions;
    return unsupported(instance, "fmi3SetShiftFraction");
}

fmi3Status fmi3EvaluateDiscreteStates(fmi3Instance instance)
{
    return unsupported(instance, "fmi3EvaluateDiscreteStates");
}

// None of the flags is written. A loop that repeats while discreteStatesNeedUpdate is true must
// therefore test the status first.
fmi3Status fmi3UpdateDiscreteStates(fmi3Instance instance, fmi3Boolean *discreteStatesNeedUpdate,
                                    fmi3Boolean *terminateSimulation, fmi3Boolean *nominalsOfContinuousStatesChanged,
                                    fmi3Boolean *valuesOfContinuousStatesChanged, fmi3Boolean *nextEventTimeDefined,
                                    fmi3Float64 *nextEventTime)
{
    (void)discreteStatesNeedUpdate, (void)terminateSimulation, (void)nominalsOfContinuousStatesChanged;
    (void)valuesOfContinuousStatesChanged, (void)nextEventTimeDefined, (void)nextEventTime;
    return unsupported(instance, "fmi3UpdateDiscreteStates");
}

// From here to fmi3GetNumberOfContinuousStates the functions serve Model Exchange, where the
// importer integrates the states. Since fmi3InstantiateModelExchange never yields an instance,
// only a co-simulation instance can arrive here, and it gets an error with a message.
fmi3Status fmi3EnterContinuousTimeMode(fmi3Instance instance)
{
    return unsupported(instance, "fmi3EnterContinuousTimeMode");
}

fmi3Status fmi3CompletedIntegratorStep(fmi3Instance instance, fmi3Boolean noSetFMUStatePriorToCurrentPoint,
                                       fmi3Boolean *enterEventMode, fmi3Boolean *terminateSimulation)
{
    (void)noSetFMUStatePriorToCurrentPoint, (void)enterEventMode, (void)terminateSimulation;
    return unsupported(instance, "fmi3CompletedIntegratorStep");
}

fmi3Status fmi3SetTime(fmi3Instance instance, fmi3Float64 time)
{
    (void)time;
    return unsupported(instance, "fmi3SetTime");
}

fmi3Status fmi3SetContinuousStates(fmi3Instance instance, const fmi3Float64 continuousStates[],
                                   size_t nContinuousStates)
{
    (void)continuousStates, (void)nContinuousStates;
    return unsupported(instance, "fmi3SetContinuousStates");
}

fmi3Status fmi3GetContinuousStateDerivatives(fmi3Instance instance, fmi3Float64 derivatives[],
                                             size_t nContinuousStates)
{
    (void)derivatives, (void)nContinuousStates;
    return unsupported(instance, "fmi3GetContinuousStateDerivatives");
}

fmi3Status fmi3GetEventIndicators(fmi3Instance instance, fmi3Float64 eventIndicators[], size_t nEventIndicators)
{
    (void)eventIndicators, (void)nEventIndicators;
    return unsupported(instance, "fmi3GetEventIndicators");
}

fmi3Status fmi3GetContinuousStates(fmi3Instance instance, fmi3Float64 continuousStates[],
                                   size_t nContinuousStates)
{
    (void)continuousStates, (void)nContinuousStates;
    return unsupported(instance, "fmi3GetContinuousStates");
}

fmi3Status fmi3GetNominalsOfContinuousStates(fmi3Instance instance, fmi3Float64 nominals[],
                                             size_t nContinuousStates)
{
    (void)nominals, (void)nContinuousStates;
    return unsupported(instance, "fmi3GetNominalsOfContinuousStates");
}

// Like the count of continuous states below, this fails instead of answering 0, so the importer
// must not read the output.
fmi3Status fmi3GetNumberOfEventIndicators(fmi3Instance instance, size_t *nEventIndicators)
{
    (void)nEventIndicators;
    return unsupported(instance, "fmi3GetNumberOfEventIndicators");
}

fmi3Status fmi3GetNumberOfContinuousStates(fmi3Instance instance, size_t *nContinuousStates)
{
    (void)nContinuousStates;
    return unsupported(instance, "fmi3GetNumberOfContinuousStates");
}

fmi3Status fmi3EnterStepMode(fmi3Instance instance)
{
    // The explanation in brackets is part of the string given as the function name, so it appears
    // in the message wherever the model prints that name. The two literals are joined by the
    // compiler.
    return unsupported(instance, "fmi3EnterStepMode (without event mode the instance is in Step Mode once "
                                 "initialization ends)");
}

fmi3Status fmi3GetOutputDerivatives(fmi3Instance instance, const fmi3ValueReference valueReferences[],
                                    size_t nValueReferences, const fmi3Int32 orders[], fmi3Float64 values[],
                                    size_t nValues)
{
    (void)valueReferences, (void)nValueReferences, (void)orders, (void)values, (void)nValues;
    return unsupported(instance, "fmi3GetOutputDerivatives");
}

// Advances the model by one communication step. The work and the judgement of the two times are
// the model's; this function checks the output pointers, translates the status and fills in the
// outputs that FMI 3.0 added to the call.
fmi3Status fmi3DoStep(fmi3Instance instance, fmi3Float64 currentCommunicationPoint,
                      fmi3Float64 communicationStepSize, fmi3Boolean noSetFMUStatePriorToCurrentPoint,
                      fmi3Boolean *eventHandlingNeeded, fmi3Boolean *terminateSimulation, fmi3Boolean *earlyReturn,
                      fmi3Float64 *lastSuccessfulTime)
{
    (void)noSetFMUStatePriorToCurrentPoint;  // saving a state costs nothing to keep possible
    if (instance == nullptr) {
        return fmi3Error;
    }
    GeneratorFmu &model = instance_of(instance)->model;
    // Tested before the step is made, so a call with a missing output fails without having moved
    // the model forward.
    if (eventHandlingNeeded == nullptr || terminateSimulation == nullptr || earlyReturn == nullptr ||
        lastSuccessfulTime == nullptr) {
        return status_of(model.error("fmi3DoStep: every output argument is required"));
    }
    // The step must come before model.time() is read below, as lastSuccessfulTime is to tell where
    // the model stands afterwards. The outputs are filled in whatever the status is: after a
    // failed step the three flags are still false, so the failure shows in the returned status and
    // not in terminateSimulation.
    const fmi3Status status = status_of(model.do_step(currentCommunicationPoint, communicationStepSize));
    *eventHandlingNeeded = fmi3False;
    *terminateSimulation = fmi3False;
    *earlyReturn = fmi3False;
    *lastSuccessfulTime = model.time();
    return status;
}

fmi3Status fmi3ActivateModelPartition(fmi3Instance instance, fmi3ValueReference clockReference,
                                      fmi3Float64 activationTime)
{
    (void)clockReference, (void)activationTime;
    // Model partitions are activated by clocks in Scheduled Execution, an interface type for which
    // no instance can be created here.
    return unsupported(instance, "fmi3ActivateModelPartition");
}

} // extern "C"
