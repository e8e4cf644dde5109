// Loads the GENERATOR module by path as a host does and resolves its export.
#ifndef REPLAY_LIBRARY_LOADER_H
#define REPLAY_LIBRARY_LOADER_H

#include <string>

#include "generator_slip.h"

struct ReplayLibrary {
    void *module_handle = nullptr;
    generator_slip_fn entry = nullptr;
};

// Loads the module at PATH and resolves generator_slip. On failure returns
// false with the system's reason in REASON and leaves nothing loaded.
bool load_generator(const char *path, ReplayLibrary &library, std::string &reason);

// Unloads the module, so that the next load starts from its initial state.
void unload_generator(ReplayLibrary &library);

// True while some copy of the module at PATH is mapped into the process: a
// load now would not start from the initial state.
bool generator_is_mapped(const char *path);

#endif
