#include "saved_states.h"

#include <new>

SavedStates::~SavedStates()
{
    while (held_ != nullptr) {
        Held *next = held_->next;
        held_->~Held();
        memory_.RELEASE(memory_.context, held_);
        held_ = next;
    }
}

SavedStates::Held *SavedStates::find(const char *function, const void *handle)
{
    // Addresses are compared, not read: a foreign or freed pointer is never
    // dereferenced.
    for (Held *held = held_; held != nullptr; held = held->next) {
        if (held == handle) {
            return held;
        }
    }
    model_.error("%s: not a state saved by this FMU instance (or one already freed)", function);
    return nullptr;
}

SavedStates::Held *SavedStates::found_or_new(const char *function, void *handle)
{
    if (handle != nullptr) {
        return find(function, handle);
    }
    void *memory = memory_.ALLOCATE(memory_.context, sizeof(Held));
    if (memory == nullptr) {
        model_.error("%s: no memory for a saved state", function);
        return nullptr;
    }
    held_ = new (memory) Held{held_, {}};
    return held_;
}

FmuStatus SavedStates::get(const char *function, void **handle)
{
    Held *held = found_or_new(function, *handle);
    if (held == nullptr) {
        return FmuStatus::Error;
    }
    held->state = model_.state();
    *handle = held;
    return FmuStatus::Ok;
}

FmuStatus SavedStates::set(const char *function, void *handle)
{
    const Held *held = find(function, handle);
    if (held == nullptr) {
        return FmuStatus::Error;
    }
    model_.restore(held->state);
    return FmuStatus::Ok;
}

FmuStatus SavedStates::release(const char *function, void **handle)
{
    if (*handle == nullptr) {
        return FmuStatus::Ok;
    }
    Held **link = &held_;
    while (*link != nullptr && *link != *handle) {
        link = &(*link)->next;
    }
    if (*link == nullptr) {
        return model_.error("%s: not a state saved by this FMU instance (or one already freed)", function);
    }
    Held *held = *link;
    *link = held->next;
    held->~Held();
    memory_.RELEASE(memory_.context, held);
    *handle = nullptr;
    return FmuStatus::Ok;
}

FmuStatus SavedStates::serialized_size(const char *function, void *handle, std::size_t *size)
{
    if (find(function, handle) == nullptr) {
        return FmuStatus::Error;
    }
    *size = GeneratorFmu::serialized_size();
    return FmuStatus::Ok;
}

FmuStatus SavedStates::serialize(const char *function, void *handle, unsigned char *bytes, std::size_t size)
{
    const Held *held = find(function, handle);
    if (held == nullptr) {
        return FmuStatus::Error;
    }
    if (bytes == nullptr || size != GeneratorFmu::serialized_size()) {
        return model_.error("%s: a state takes %zu bytes; %zu given", function, GeneratorFmu::serialized_size(),
                            size);
    }
    GeneratorFmu::serialize(held->state, bytes);
    return FmuStatus::Ok;
}

FmuStatus SavedStates::deserialize(const char *function, const unsigned char *bytes, std::size_t size, void **handle)
{
    GeneratorFmuState state;
    if (model_.deserialize(bytes, size, state) != FmuStatus::Ok) {
        return FmuStatus::Error;
    }
    Held *held = found_or_new(function, *handle);
    if (held == nullptr) {
        return FmuStatus::Error;
    }
    held->state = state;
    *handle = held;
    return FmuStatus::Ok;
}
