#pragma once
// genhost may be started with standard input, output or error closed. A file
// it opens would then take descriptor 0, 1 or 2, and the capture of the
// library's standard output would replace it. Each closed one is held by
// /dev/null instead, and remembered: a CSV for a closed standard output is
// an output lost, never a CSV quietly discarded. (In the OpenFAST module,
// which reserves nothing, standard output counts as never closed.)
void reserve_standard_descriptors();

bool standard_output_was_closed();
