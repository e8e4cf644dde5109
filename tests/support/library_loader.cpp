#include "support/library_loader.h"

#include <stdexcept>

#include "harness/library_loader.h"

LoadedGenerator::LoadedGenerator(const std::string &path)
{
    ReplayLibrary library;
    std::string reason;
    if (!load_generator(path.c_str(), library, reason)) {
        throw std::runtime_error("cannot load " + path + ": " + reason);
    }
    handle_ = library.module_handle;
    entry_ = library.entry;
}

LoadedGenerator::~LoadedGenerator()
{
    ReplayLibrary library;
    library.module_handle = handle_;
    library.entry = entry_;
    unload_generator(library);
}

bool LoadedGenerator::is_mapped(const std::string &path)
{
    return generator_is_mapped(path.c_str());
}
