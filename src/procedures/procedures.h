// The step-aware first-order lag shared by the generator and the brake.
#ifndef GENERATOR_PROCEDURES_H
#define GENERATOR_PROCEDURES_H

#include <cstdint>

#include "global/global.h"

// Trapezoidal (Tustin) first-order lag Y/X = 1 / (1 + TAU s).
// The previous-step memory moves forward only when STEPNO is newer than the
// step of the last evaluation, so repeated evaluations within one step all
// start from the same memory. INIT restarts the lag: output = input.
float FIRSTORDERFILTER(bool INIT, std::int32_t STEPNO, float DELTAT,
                       TFIRSTORDERVAR &FIRSTORDERVAR, float X);

// Serial-number comparison of step counters: true when STEPNO is ahead of
// STEPNO1 by less than 2^31, so a counter that wrapped still counts as newer.
bool STEP_IS_NEWER(std::int32_t STEPNO, std::int32_t STEPNO1);

#endif
