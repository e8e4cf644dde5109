#include "generator/channels.h"

#include <cmath>
#include <cstring>

#include "generator_slip.h"

std::int32_t ROUND_SWITCH_ANY(float VALUE)
{
    if (std::fabs(VALUE) < 2147483648.0F) {
        // Truncation is exact and ignores the rounding mode. The fraction
        // left over is exact in float as well (the whole part is 0 or within
        // a factor of two of VALUE), so ties are seen as ties; a whole number
        // leaves a fraction of 0 and stays as it is.
        std::int32_t WHOLE = static_cast<std::int32_t>(VALUE);
        const float FRACTION = VALUE - static_cast<float>(WHOLE);
        if (FRACTION > 0.5F || (FRACTION == 0.5F && (WHOLE & 1) != 0)) {
            ++WHOLE;
        } else if (FRACTION < -0.5F || (FRACTION == -0.5F && (WHOLE & 1) != 0)) {
            --WHOLE;
        }
        return WHOLE;
    }
    const double D = static_cast<double>(VALUE);
    if (!(std::fabs(D) < 9223372036854775808.0)) {
        return 0;  // NaN, infinite, or beyond any 64-bit integer
    }
    // A float this large is an integer: mantissa times 2^SHIFT with SHIFT of
    // at least 8. Its low 32 bits come from the bits alone, with no 64-bit
    // conversion (which 32-bit x86 would do on the x87 unit).
    std::uint32_t BITS;
    std::memcpy(&BITS, &VALUE, sizeof BITS);
    const int SHIFT = static_cast<int>((BITS >> 23U) & 0xFFU) - 150;
    const std::uint32_t MANTISSA = (BITS & 0x7FFFFFU) | 0x800000U;
    const std::uint32_t LOW = SHIFT >= 32 ? 0U : MANTISSA << static_cast<unsigned>(SHIFT);
    const std::uint32_t SIGNED_LOW = (BITS >> 31U) != 0 ? 0U - LOW : LOW;
    return static_cast<std::int32_t>(SIGNED_LOW);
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

float ONE_NAN(float VALUE)
{
    if (VALUE == VALUE) {
        return VALUE;
    }
    const std::uint32_t QUIET_NAN = 0x7FC00000U;
    float CANONICAL;
    std::memcpy(&CANONICAL, &QUIET_NAN, sizeof CANONICAL);
    return CANONICAL;
}

void WRITE_CHANNELS(float *OUTPUT, float SHAFT_TORQUE, float POWER_KW)
{
    OUTPUT[GENERATOR_INDEX(GENERATOR_OUT_TORQUE)] = ONE_NAN(SHAFT_TORQUE);
    OUTPUT[GENERATOR_INDEX(GENERATOR_OUT_POWER)] = ONE_NAN(POWER_KW);
}
