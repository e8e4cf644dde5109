// Checks of one call against the values listed for it in the call file.
#ifndef REPLAY_EXPECTATION_H
#define REPLAY_EXPECTATION_H

#include <string>
#include <vector>

#include "harness/call_file.h"

// True when VALUE rounds to the decimal TEXT at the number of digits TEXT
// shows ("-13078.00" holds to the hundredth), or when TEXT is "*". A TEXT
// of zero asks for a zero of either sign.
bool matches_decimal(float value, const std::string &text);

// Checks the outputs and, when WRITES is given (standard output captured),
// the soft-start line. Appends one description per failed check to FAULTS.
void check_expectation(const ReplayExpect &expect, const float *output,
                       const std::vector<std::string> *writes, std::vector<std::string> &faults);

#endif
