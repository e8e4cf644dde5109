#include "generator/channels.h"

#include <cmath>
#include <cstring>

#include "generator_slip.h"

namespace {

// Magnitudes of 2^31 or more: a float this large is already an integer, so
// only its low 32 bits are left to find.
std::int32_t LOW_BITS_OF_LARGE(float VALUE)
{
    if (!(std::fabs(VALUE) < 9223372036854775808.0F)) {
        return 0;  // NaN, infinite, or beyond any 64-bit integer
    }
    // Mantissa times 2^SHIFT with SHIFT of at least 8. The low 32 bits come
    // from the bits alone, with no 64-bit conversion (which 32-bit x86 would
    // do on the x87 unit).
    std::uint32_t BITS;
    std::memcpy(&BITS, &VALUE, sizeof BITS);
    const int SHIFT = static_cast<int>((BITS >> 23U) & 0xFFU) - 150;
    const std::uint32_t MANTISSA = (BITS & 0x7FFFFFU) | 0x800000U;
    const std::uint32_t LOW = SHIFT >= 32 ? 0U : MANTISSA << static_cast<unsigned>(SHIFT);
    const std::uint32_t SIGNED_LOW = (BITS >> 31U) != 0 ? 0U - LOW : LOW;
    return static_cast<std::int32_t>(SIGNED_LOW);
}

} // namespace

std::int32_t ROUND_SWITCH(float VALUE)
{
    if (!(std::fabs(VALUE) < 2147483648.0F)) {
        return LOW_BITS_OF_LARGE(VALUE);
    }
    // Truncation is exact and ignores the rounding mode; the fraction left
    // over is exact in float too (the whole part is a float and within a
    // factor of two of VALUE), so ties are seen as ties.
    std::int32_t WHOLE = static_cast<std::int32_t>(VALUE);
    if (static_cast<float>(WHOLE) == VALUE) {
        return WHOLE;  // a whole number, what a switch normally holds
    }
    const float FRACTION = VALUE - static_cast<float>(WHOLE);
    const float DISTANCE = std::fabs(FRACTION);
    // Past the half, or on it with an odd whole part: one further from zero.
    if (DISTANCE > 0.5F || (DISTANCE == 0.5F && (WHOLE & 1) != 0)) {
        WHOLE += FRACTION > 0.0F ? 1 : -1;
    }
    return WHOLE;
}

namespace {

float CHANNEL(const float *INPUT, int NUMBER)
{
    return INPUT[GENERATOR_INDEX(NUMBER)];
}

} // namespace

TCHANNELS READ_CHANNELS(const float *INPUT, bool PARAMETERS)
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

void WRITE_CHANNELS(float *OUTPUT, float SHAFT_TORQUE, float POWER_KW)
{
    OUTPUT[GENERATOR_INDEX(GENERATOR_OUT_TORQUE)] = SHAFT_TORQUE;
    OUTPUT[GENERATOR_INDEX(GENERATOR_OUT_POWER)] = POWER_KW;
}
