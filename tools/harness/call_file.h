// The call-sequence file that the replay program runs.
//
// Text, one record per line, '#' starts a comment line:
//   sequence NAME                 starts a sequence on a freshly loaded library
//   first P5 ... P17 P19          parameter channels 5..17 and 19 of the first call
//   later P5 ... P17 P19          the same channels on every later call (ignored
//                                 by the library; may differ from "first")
//   call T AZI OMEGA ONOFF BRAKE  channels 1..4 and 18 of one call
//   expect OUT1 OUT2 LINE         checks the call just before it: outputs as
//                                 decimals to the digits given ("*" = unchecked),
//                                 LINE the quoted 16-character number of the
//                                 soft-start line, "none" for no line, "*"
//   end                           closes the sequence
// Channel values are the 32-bit patterns of the floats in hexadecimal, so that
// every platform reads exactly the same inputs without decimal conversion.
#ifndef REPLAY_CALL_FILE_H
#define REPLAY_CALL_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "generator_slip.h"

struct ReplayExpect {
    bool present = false;
    std::string output_text[GENERATOR_OUTPUT_COUNT];  // decimal text or "*"
    std::string line;                                 // number field, "none" or "*"
};

struct ReplayCall {
    float input[GENERATOR_INPUT_COUNT] = {};
    ReplayExpect expect;
    int source_line = 0;
};

struct ReplaySequence {
    std::string name;
    std::vector<ReplayCall> calls;
};

// Reads the whole file. On a malformed file returns false and describes the
// first fault in REASON.
bool read_call_file(const char *path, std::vector<ReplaySequence> &sequences, std::string &reason);

#endif
