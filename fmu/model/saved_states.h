// The states an FMU instance has saved and handed to its importer, for the
// FMI 2.0 and 3.0 layers alike: getting a state into a new or a held handle,
// setting it back, freeing it, and its serialized form. A handle is looked up
// among those the instance holds, never read before it is found there: a
// pointer the instance did not hand out, or has freed, is refused with a
// message. The states still held when the instance goes are freed with it.
#ifndef FMU_SAVED_STATES_H
#define FMU_SAVED_STATES_H

#include <cstddef>

#include "generator_fmu.h"

// Where saved states live: the importer's allocator under FMI 2.0, the FMU's
// own heap under 3.0.
struct SavedStateMemory {
    void *(*ALLOCATE)(void *context, std::size_t size);  // null when there is none
    void (*RELEASE)(void *context, void *memory);
    void *context;
};

class SavedStates {
public:
    SavedStates(GeneratorFmu &model, const SavedStateMemory &memory)
        : model_(model), memory_(memory), held_(nullptr)
    {
    }
    ~SavedStates();
    SavedStates(const SavedStates &) = delete;
    SavedStates &operator=(const SavedStates &) = delete;

    // FUNCTION names the FMI function in messages. A null *HANDLE gets a new
    // state; any other must be one this instance holds.
    FmuStatus get(const char *function, void **handle);
    FmuStatus set(const char *function, void *handle);
    // A null *HANDLE is nothing to free; *HANDLE is null afterwards.
    FmuStatus release(const char *function, void **handle);
    FmuStatus serialized_size(const char *function, void *handle, std::size_t *size);
    FmuStatus serialize(const char *function, void *handle, unsigned char *bytes, std::size_t size);
    // The bytes are checked whole before any handle is made or changed.
    FmuStatus deserialize(const char *function, const unsigned char *bytes, std::size_t size, void **handle);

private:
    struct Held {
        Held *next;
        GeneratorFmuState state;
    };
    Held *find(const char *function, const void *handle);
    Held *found_or_new(const char *function, void *handle);

    GeneratorFmu &model_;
    SavedStateMemory memory_;
    Held *held_;  // the states handed out, newest first
};

#endif
