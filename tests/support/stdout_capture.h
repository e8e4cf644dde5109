// Runs calls on a freshly loaded library in a child process whose file
// descriptor 1 is a packet pipe: every write() arrives as one packet, so the
// capture sees each write separately and which call made it.
#ifndef GENERATOR_TESTS_STDOUT_CAPTURE_H
#define GENERATOR_TESTS_STDOUT_CAPTURE_H

#include <string>
#include <vector>

#include "support/channels.h"
#include "support/child_process.h"

struct CallRecord {
    Outputs outputs{};
    std::vector<std::string> writes;   // one entry per write() to descriptor 1
};

struct CapturedRun {
    ChildResult child;
    std::vector<CallRecord> calls;
};

CapturedRun run_capturing_stdout(const Parameters &parameters, const std::vector<Call> &calls);

#endif
