#include "library_loader.h"

#include <dlfcn.h>

bool load_generator(const char *path, ReplayLibrary &library, std::string &reason)
{
    // RTLD_LOCAL keeps the module's state private to this load; RTLD_NOW
    // reports a missing symbol here rather than in the middle of a sequence.
    void *handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        reason = dlerror();
        return false;
    }
    void *symbol = dlsym(handle, GENERATOR_SLIP_SYMBOL);
    if (symbol == nullptr) {
        reason = dlerror();
        dlclose(handle);
        return false;
    }
    library.module_handle = handle;
    library.entry = reinterpret_cast<generator_slip_fn>(symbol);
    return true;
}

void unload_generator(ReplayLibrary &library)
{
    if (library.module_handle != nullptr) {
        dlclose(library.module_handle);
    }
    library = ReplayLibrary();
}

bool generator_is_mapped(const char *path)
{
    void *handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}
