#pragma once
// The run's judgement of the operating range, call by call: a warning when
// the run leaves the range and when it comes back, and the totals at the
// last call. The model runs on outside the range as it always does; these
// lines only say that its figures there mean little.
#include "operating_range.h"

#include <cstdint>
#include <string>

struct RangeWatch {
    OperatingRange range{};
    RangeExcursions totals;
    std::uint32_t outside = 0;  // the rules the latest call broke; 0 inside the range
};

// What one call gives the judge: record 2, record 20, the model's
// connection, lagged generator torque and electrical power.
struct RangeCall {
    float time_s;
    float generator_speed_rad_s;
    bool connected;
    float generator_torque_nm;
    float electrical_power_w;
};

// Judges CALL; true when the run has just left the range or come back into it.
bool range_crossed(RangeWatch &watch, const RangeCall &call);

// The warning line for the crossing CALL has just made.
std::string range_crossing_line(const RangeWatch &watch, const RangeCall &call);

// The totals for the last call; empty when the run never left the range.
std::string range_totals(const RangeWatch &watch);
