// Hands a complete text line to the process's standard output in one write.
#ifndef GENERATOR_STDOUT_WRITER_H
#define GENERATOR_STDOUT_WRITER_H

#include <cstddef>

// Writes LENGTH bytes to the standard output the process has at the time of
// the call, bypassing any stdio buffer. Never fails towards the caller: a
// closed or broken descriptor, a full disk or a descriptor that would block
// drops the line; an interrupted or partial write goes on with the rest.
// No signal reaches the host because of the write, and errno is preserved.
// RECHECK asks that the write's guard be decided afresh (see the POSIX
// writer); the lines that follow keep that decision until the next RECHECK.
void WRITE_STDOUT(const char *TEXT, std::size_t LENGTH, bool RECHECK);

#endif
