#include "module.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "harness/library_loader.h"

LoadedModule load_module(const char *path)
{
    if (generator_is_mapped(path)) {
        std::fprintf(stderr, "%s is still loaded: its state would not be fresh\n", path);
        std::exit(2);
    }
    ReplayLibrary library;
    std::string reason;
    if (!load_generator(path, library, reason)) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, reason.c_str());
        std::exit(2);
    }
    return {library.module_handle, library.entry};
}

void unload_module(LoadedModule &module, const char *path)
{
    ReplayLibrary library;
    library.module_handle = module.handle;
    library.entry = module.slip;
    unload_generator(library);
    module = {nullptr, nullptr};
    if (generator_is_mapped(path)) {
        std::fprintf(stderr, "%s stays mapped after unloading\n", path);
        std::exit(2);
    }
}
