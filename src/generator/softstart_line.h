// The line written to standard output on every call inside the soft-start
// window: "softstarter limitting torque, M=" + number field + CR LF.
#ifndef GENERATOR_SOFTSTART_LINE_H
#define GENERATOR_SOFTSTART_LINE_H

#include <cstddef>

// Composes the line for the torque limit LIMIT (M_SOFTSTART x M_N,
// unrounded). Done once, when the parameters are latched.
[[gnu::cold, gnu::noinline]] void PREPARE_SOFTSTART_LINE(double LIMIT);

// Hands the composed line to standard output in one write. Only calls
// inside the soft-start window get here; kept out of line, the write and
// its signal handling cost the steady path nothing.
[[gnu::cold, gnu::noinline]] void WRITE_SOFTSTART_LINE();

// The composed line and its length (50 bytes for every product of two floats).
const char *SOFTSTART_LINE(std::size_t &LENGTH);

#endif
