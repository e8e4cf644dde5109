// Replaces the process's standard output with a channel that keeps the
// boundaries of every write (a sequenced-packet socket on POSIX, a message
// pipe on Windows), so that each write the library makes is seen whole and
// separately from the next.
#ifndef REPLAY_STDOUT_CAPTURE_H
#define REPLAY_STDOUT_CAPTURE_H

#include <string>
#include <vector>

// Must run before the library is loaded. Returns false with the reason in
// REASON.
bool start_stdout_capture(std::string &reason);

// The writes made to standard output since the previous drain, one element
// per write, in order.
std::vector<std::string> drain_stdout_capture();

#endif
