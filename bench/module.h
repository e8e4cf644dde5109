// Loads a GENERATOR-like module by path as a host does (dlopen, then dlsym
// of "generator_slip"), and unloads it so the next load starts fresh.
#ifndef GENERATOR_BENCH_MODULE_H
#define GENERATOR_BENCH_MODULE_H

#include "generator_slip.h"

struct LoadedModule {
    void *handle;
    generator_slip_fn slip;
};

// Exits with a message when the module cannot be loaded or has no
// generator_slip, or when an earlier copy is still mapped (the model would
// not start from its initial state).
LoadedModule load_module(const char *path);

// Unloads the module; exits if it stays mapped.
void unload_module(LoadedModule &module, const char *path);

#endif
