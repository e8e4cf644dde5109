// Checks of a generator record that comes back from outside the process (a
// saved state, a checkpoint file): a checksum only says that the bytes are
// the ones written, not that whoever wrote them wrote a sound record.
#ifndef GENERATOR_RECORD_CHECK_H
#define GENERATOR_RECORD_CHECK_H

#include "global/global.h"

// The record's bytes, before they become a record: each flag 0 or 1, the
// soft-start line no longer than its buffer. A phrase naming the fault, or
// nullptr for a sound record.
const char *GENERATOR_RECORD_FAULT(const unsigned char *BYTES);

// A latched record (INIT false) against the parameters it must have latched,
// given as a 19-channel input frame: every latched field, derived value and
// the soft-start line as latching those parameters gives them, bit for bit.
// A phrase naming the first field that differs, or nullptr. A record not yet
// latched has nothing latched to compare.
const char *LATCHED_RECORD_MISMATCH(const TSLIP_GENERATOR &G, const float *INPUT);

#endif
