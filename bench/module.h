// Loads a GENERATOR-like module by path as a host does (dlopen, then dlsym
// of "generator_slip"), and unloads it so the next load starts fresh.
#ifndef GENERATOR_BENCH_MODULE_H
#define GENERATOR_BENCH_MODULE_H

#include "generator_slip.h"

struct LOADED_MODULE {
    void *HANDLE;
    generator_slip_fn SLIP;
};

// Exits with a message when the module cannot be loaded or has no
// generator_slip, or when an earlier copy is still mapped (the model would
// not start from its initial state).
LOADED_MODULE LOAD_MODULE(const char *PATH);

// Unloads the module; exits if it stays mapped.
void UNLOAD_MODULE(LOADED_MODULE &MODULE, const char *PATH);

#endif
