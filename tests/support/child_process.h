// Runs a piece of test code in a forked child, so that what it does to file
// descriptor 1 and to signals cannot disturb the test runner, and reports
// how the child ended.
#ifndef GENERATOR_TESTS_CHILD_PROCESS_H
#define GENERATOR_TESTS_CHILD_PROCESS_H

#include <functional>
#include <string>

struct ChildResult {
    bool exited = false;     // ended through exit(), not a signal
    int exit_code = -1;
    int signal = 0;          // the signal that ended it, if any
};

// BODY runs in the child; its return value becomes the exit code. The
// child never returns into the test framework.
ChildResult run_in_child(const std::function<int()> &body);

// Describes a result for a failure message.
std::string describe(const ChildResult &result);

#endif
