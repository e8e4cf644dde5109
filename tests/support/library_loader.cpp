#include "support/library_loader.h"

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>

LoadedGenerator::LoadedGenerator(const std::string &path)
{
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        throw std::runtime_error("cannot load " + path + ": " + dlerror());
    }
    void *symbol = dlsym(handle_, GENERATOR_SLIP_SYMBOL);
    if (symbol == nullptr) {
        dlclose(handle_);
        throw std::runtime_error(path + " has no " GENERATOR_SLIP_SYMBOL);
    }
    std::memcpy(&entry_, &symbol, sizeof entry_);
}

LoadedGenerator::~LoadedGenerator()
{
    dlclose(handle_);
}

bool LoadedGenerator::is_mapped(const std::string &path)
{
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}
