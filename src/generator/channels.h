// The input channel array read into named fields: the one place where
// channel numbers meet the model.
#ifndef GENERATOR_CHANNELS_H
#define GENERATOR_CHANNELS_H

#include <cmath>
#include <cstdint>

#include "generator_slip.h"

struct TCHANNELS {
    // read on every call
    float TIME;             // s
    float OMEGA;            // rad/s, low-speed shaft
    std::int32_t ONOFF;     // generator switch, rounded
    std::int32_t BRAKE;     // brake switch, rounded
    // read on the first call only
    float RATED_POWER;      // kW
    float SYNC_SPEED;       // rpm, generator side
    float RATED_SPEED;      // rpm, generator side
    float TAU;              // s
    float T_SOFTSTART;      // s
    float M_SOFTSTART;      // per unit
    float M_KIP;            // per unit
    float P_LOSS[3];        // per unit
    float GEARBOX_RATIO;    // -
    float BRAKE_TORQUE_ND;  // per unit
    float BRAKE_TAU;        // s
    float BRAKE_RPMLOW;     // rad/s, low-speed shaft
};

// Rounds a switch channel to the nearest integer, halves to even, through a
// 64-bit integer of which the low 32 bits are kept. NaN, infinities and
// magnitudes of 2^63 or more give 0. Independent of the rounding mode.
std::int32_t ROUND_SWITCH_ANY(float VALUE);

// The same, with the case a switch nearly always holds, a whole number that
// fits 32 bits, decided in line; everything else goes to ROUND_SWITCH_ANY.
inline std::int32_t ROUND_SWITCH(float VALUE)
{
    if (std::fabs(VALUE) < 2147483648.0F) {
        const auto WHOLE = static_cast<std::int32_t>(VALUE);
        if (static_cast<float>(WHOLE) == VALUE) {
            return WHOLE;
        }
    }
    return ROUND_SWITCH_ANY(VALUE);
}

// Reads the every-call channels always and the parameter channels only when
// PARAMETERS is true (the first call). The azimuth channel is not read.
// Defined here so that every library that steps the model reads the four
// every-call channels in line: out of line the whole record is built and
// returned on every call, a sixth of the model's own instructions.
inline float CHANNEL(const float *INPUT, int NUMBER)
{
    return INPUT[GENERATOR_INDEX(NUMBER)];
}

inline TCHANNELS READ_CHANNELS(const float *INPUT, bool PARAMETERS)
{
    TCHANNELS CH = {};
    CH.TIME = CHANNEL(INPUT, GENERATOR_IN_TIME);
    CH.OMEGA = CHANNEL(INPUT, GENERATOR_IN_OMEGA);
    CH.ONOFF = ROUND_SWITCH(CHANNEL(INPUT, GENERATOR_IN_ONOFF));
    CH.BRAKE = ROUND_SWITCH(CHANNEL(INPUT, GENERATOR_IN_BRAKE));
    if (PARAMETERS) {
        CH.RATED_POWER = CHANNEL(INPUT, GENERATOR_IN_RATED_POWER);
        CH.SYNC_SPEED = CHANNEL(INPUT, GENERATOR_IN_SYNC_SPEED);
        CH.RATED_SPEED = CHANNEL(INPUT, GENERATOR_IN_RATED_SPEED);
        CH.TAU = CHANNEL(INPUT, GENERATOR_IN_TAU);
        CH.T_SOFTSTART = CHANNEL(INPUT, GENERATOR_IN_T_SOFTSTART);
        CH.M_SOFTSTART = CHANNEL(INPUT, GENERATOR_IN_M_SOFTSTART);
        CH.M_KIP = CHANNEL(INPUT, GENERATOR_IN_M_KIP);
        CH.P_LOSS[0] = CHANNEL(INPUT, GENERATOR_IN_P_LOSS_1);
        CH.P_LOSS[1] = CHANNEL(INPUT, GENERATOR_IN_P_LOSS_2);
        CH.P_LOSS[2] = CHANNEL(INPUT, GENERATOR_IN_P_LOSS_3);
        CH.GEARBOX_RATIO = CHANNEL(INPUT, GENERATOR_IN_GEARBOX_RATIO);
        CH.BRAKE_TORQUE_ND = CHANNEL(INPUT, GENERATOR_IN_BRAKE_TORQUE);
        CH.BRAKE_TAU = CHANNEL(INPUT, GENERATOR_IN_BRAKE_TAU);
        CH.BRAKE_RPMLOW = CHANNEL(INPUT, GENERATOR_IN_BRAKE_RPMLOW);
    }
    return CH;
}

// A NaN becomes the one quiet NaN 0x7FC00000 whatever its sign and payload:
// when both operands of an addition are NaN, the one passed on depends on
// the operand order the compiler chose, which differs between the Linux,
// 32-bit and 64-bit Windows builds. With one NaN pattern every build writes
// the same bits.
float ONE_NAN(float VALUE);

// Writes the torque on the low-speed shaft (N*m) and the electrical power
// (kW) to their output channels, NaNs as ONE_NAN gives them.
void WRITE_CHANNELS(float *OUTPUT, float SHAFT_TORQUE, float POWER_KW);

#endif
