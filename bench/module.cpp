#include "module.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

LOADED_MODULE LOAD_MODULE(const char *PATH)
{
    if (dlopen(PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD) != nullptr) {
        std::fprintf(stderr, "%s is still loaded: its state would not be fresh\n", PATH);
        std::exit(2);
    }
    LOADED_MODULE M = {dlopen(PATH, RTLD_NOW | RTLD_LOCAL), nullptr};
    if (M.HANDLE == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", PATH, dlerror());
        std::exit(2);
    }
    // The object pointer from dlsym is the function's address (POSIX).
    M.SLIP = reinterpret_cast<generator_slip_fn>(dlsym(M.HANDLE, GENERATOR_SLIP_SYMBOL));
    if (M.SLIP == nullptr) {
        std::fprintf(stderr, "%s has no %s\n", PATH, GENERATOR_SLIP_SYMBOL);
        std::exit(2);
    }
    return M;
}

void UNLOAD_MODULE(LOADED_MODULE &MODULE, const char *PATH)
{
    dlclose(MODULE.HANDLE);
    MODULE = {nullptr, nullptr};
    void *STILL = dlopen(PATH, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (STILL != nullptr) {
        std::fprintf(stderr, "%s stays mapped after dlclose\n", PATH);
        std::exit(2);
    }
}
