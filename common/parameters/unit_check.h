#pragma once
// Values that the library takes without harm but that are most likely given
// in the wrong unit: each warning names what the value probably is.
#include "parameter_check.h"

#include <vector>

// The speeds a generator with p pole pairs runs at on a 50 Hz or 60 Hz grid
// are 60 f / p rpm; within this share of one, a speed counts as one of them.
constexpr double POLE_PAIR_SPEED_TOLERANCE = 1e-3;
constexpr int MOST_POLE_PAIRS = 64;

// The rated power above which a value in kW is more likely one in W.
constexpr double LARGEST_LIKELY_RATED_POWER_KW = 50000.0;

void check_units(const GeneratorParameters &parameters, const LatchedRatings &latched, std::vector<Finding> &findings);
