// The POSIX write loop, with the system call passed in so that its error
// paths can be driven deterministically.
#ifndef GENERATOR_STDOUT_POSIX_H
#define GENERATOR_STDOUT_POSIX_H

#include <cstddef>
#include <sys/types.h>

using SYS_WRITE_FN = ssize_t (*)(int, const void *, std::size_t);

// Writes all of TEXT to FD: retries on EINTR, continues after a partial
// write, gives up on any other error (EAGAIN included: the line is dropped
// rather than block the host). Returns the number of bytes written.
std::size_t WRITE_ALL(int FD, const char *TEXT, std::size_t LENGTH, SYS_WRITE_FN SYS_WRITE);

#endif
