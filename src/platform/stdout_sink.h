// The soft-start line sink of the loadable module: the process's standard
// output, through WRITE_STDOUT.
#ifndef GENERATOR_STDOUT_SINK_H
#define GENERATOR_STDOUT_SINK_H

#include <cstddef>

#include "generator/slipgen.h"
#include "generator/slipgen_module.h"

// CONTEXT is the module's generator record. The first line of a window (the
// first after a cut-in, or after a time step that wrote none) has the
// write's guard decided afresh; the cold line path alone pays for that.
void WRITE_STDOUT_LINE(void *CONTEXT, const char *TEXT, std::size_t LENGTH);

constexpr TLINE_SINK STDOUT_LINE_SINK = {WRITE_STDOUT_LINE, &SLIPGEN};

#endif
