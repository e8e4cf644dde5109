// One call of generator_slip with the checks a host's side of the boundary
// can make: the floating-point environment the caller set is still in place
// afterwards and, on 32-bit Windows, the callee removed exactly its 16 bytes
// of arguments and left the x87 register stack as it found it.
#ifndef REPLAY_CHECKED_CALL_H
#define REPLAY_CHECKED_CALL_H

#include <string>

#include "generator_slip.h"

// call_number counts the calls of the whole run; on 32-bit Windows it picks
// how far below a 16-byte boundary the stack pointer stands at the call
// (0, 4, 8 or 12 bytes in turn), as callers built with other compilers leave
// it. Returns false with a description in FAULT when a check fails.
bool checked_call(generator_slip_fn entry, const float *input, float *output, unsigned call_number,
                  std::string &fault);

#endif
