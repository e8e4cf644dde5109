#pragma once
// The module writes its soft-start lines with write(1, ...). In a loaded
// copy of it, that import is bound to a function of ours instead, so the
// lines of a call reach the calling generator's capture while descriptor 1
// stays where the process has it: nothing to restore, nothing an interrupt,
// a fork or another thread can catch half-way.
#include <cstddef>

class LineCapture;

// The capture of the call running on this thread, or null between calls;
// routed writes to descriptor 1 go there, all others to the system.
void set_active_capture(LineCapture *capture);

enum RouteStatus : int {
    ROUTE_OK = 0,
    ROUTE_NO_LINK_MAP = 1,    // the handle is no loaded object
    ROUTE_NO_WRITE = 2,       // the object imports no write
    ROUTE_PROTECTED = 3,      // its import table could not be made writable
    ROUTE_UNSUPPORTED = 4,    // a processor whose relocations this code does not read
};

// Binds every write import of the object behind `dl_handle` (a dlopen
// handle) to the routed write.
RouteStatus route_stdout(void *dl_handle);
