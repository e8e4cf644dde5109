// Loads the built GENERATOR module the way a host does: by path, resolving
// generator_slip by name. Each Loaded instance is a fresh copy of the model.
#ifndef GENERATOR_TESTS_LIBRARY_LOADER_H
#define GENERATOR_TESTS_LIBRARY_LOADER_H

#include <string>

#include "generator_slip.h"

class LoadedGenerator {
public:
    explicit LoadedGenerator(const std::string &path = GENERATOR_MODULE_PATH);
    ~LoadedGenerator();
    LoadedGenerator(const LoadedGenerator &) = delete;
    LoadedGenerator &operator=(const LoadedGenerator &) = delete;

    generator_slip_fn entry() const { return entry_; }
    void call(const float *input, float *output) const { entry_(nullptr, input, nullptr, output); }

    // True while some copy of the module at PATH is mapped into the process.
    static bool is_mapped(const std::string &path = GENERATOR_MODULE_PATH);

private:
    void *handle_ = nullptr;
    generator_slip_fn entry_ = nullptr;
};

#endif
