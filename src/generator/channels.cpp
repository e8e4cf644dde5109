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
