// Input channels of the benchmark cases: the reference parameter set with
// the soft-start length as the case needs it, and times that open a new
// step on each call.
#ifndef GENERATOR_BENCH_INPUTS_H
#define GENERATOR_BENCH_INPUTS_H

#include <cstdint>
#include <cstring>

#include "generator_slip.h"
#include "harness/reference_parameters.h"

struct Inputs {
    float ch[GENERATOR_INPUT_COUNT];

    float &operator()(int channel) { return ch[GENERATOR_INDEX(channel)]; }
};

// Generator on at 158 rad/s, 0.59 of rated slip: below the pull-out limit,
// so the steady path is the slip line and both lags, nothing else.
inline Inputs reference_inputs(float t_softstart)
{
    Inputs i = {};
    Parameters::with_softstart(t_softstart).write_channels(i.ch);
    i(GENERATOR_IN_TIME) = 1.0F;
    i(GENERATOR_IN_OMEGA) = 15.8F;
    i(GENERATOR_IN_ONOFF) = 1.0F;
    i(GENERATOR_IN_BRAKE) = 0.0F;
    return i;
}

// The next float above a positive time: a new step on every call, for as
// many calls as any run makes, at the cost of one integer add.
inline float next_time(float time)
{
    std::uint32_t bits;
    std::memcpy(&bits, &time, sizeof bits);
    ++bits;
    std::memcpy(&time, &bits, sizeof bits);
    return time;
}

#endif
