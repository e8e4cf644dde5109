#include "generator/number_field.h"

#include <cstdint>
#include <cstring>

namespace {

// Unsigned big integer, little-endian 32-bit limbs. The largest value met is
// a 53-bit mantissa times 10^334 (about 2^1163 for the smallest subnormal),
// so 40 limbs leave room to spare.
struct BIGNUM {
    std::uint32_t LIMB[40];
    int SIZE;   // limbs in use
};

void BIG_SET(BIGNUM &N, std::uint64_t V)
{
    N.LIMB[0] = static_cast<std::uint32_t>(V);
    N.LIMB[1] = static_cast<std::uint32_t>(V >> 32U);
    N.SIZE = N.LIMB[1] != 0 ? 2 : 1;
}

void BIG_MUL_SMALL(BIGNUM &N, std::uint32_t FACTOR)
{
    std::uint64_t CARRY = 0;
    for (int I = 0; I < N.SIZE; ++I) {
        const std::uint64_t P = static_cast<std::uint64_t>(N.LIMB[I]) * FACTOR + CARRY;
        N.LIMB[I] = static_cast<std::uint32_t>(P);
        CARRY = P >> 32U;
    }
    if (CARRY != 0) {
        N.LIMB[N.SIZE++] = static_cast<std::uint32_t>(CARRY);
    }
}

// Floor division by a small divisor.
void BIG_DIV_SMALL(BIGNUM &N, std::uint32_t DIVISOR)
{
    std::uint64_t REST = 0;
    for (int I = N.SIZE - 1; I >= 0; --I) {
        const std::uint64_t CUR = (REST << 32U) | N.LIMB[I];
        N.LIMB[I] = static_cast<std::uint32_t>(CUR / DIVISOR);
        REST = CUR % DIVISOR;
    }
    while (N.SIZE > 1 && N.LIMB[N.SIZE - 1] == 0) {
        --N.SIZE;
    }
}

void BIG_SHIFT_LEFT(BIGNUM &N, int BITS)
{
    const int WORDS = BITS / 32;
    const unsigned REM = static_cast<unsigned>(BITS % 32);
    N.LIMB[N.SIZE + WORDS] = 0;
    for (int I = N.SIZE - 1; I >= 0; --I) {
        const std::uint64_t W = static_cast<std::uint64_t>(N.LIMB[I]) << REM;
        N.LIMB[I + WORDS + 1] |= static_cast<std::uint32_t>(W >> 32U);
        N.LIMB[I + WORDS] = static_cast<std::uint32_t>(W);
    }
    for (int I = 0; I < WORDS; ++I) {
        N.LIMB[I] = 0;
    }
    N.SIZE += WORDS + 1;
    while (N.SIZE > 1 && N.LIMB[N.SIZE - 1] == 0) {
        --N.SIZE;
    }
}

// Floor of N / 2^BITS.
void BIG_SHIFT_RIGHT(BIGNUM &N, int BITS)
{
    const int WORDS = BITS / 32;
    const unsigned REM = static_cast<unsigned>(BITS % 32);
    if (WORDS >= N.SIZE) {
        BIG_SET(N, 0);
        return;
    }
    const int NEW_SIZE = N.SIZE - WORDS;
    for (int I = 0; I < NEW_SIZE; ++I) {
        std::uint64_t W = N.LIMB[I + WORDS];
        if (I + WORDS + 1 < N.SIZE) {
            W |= static_cast<std::uint64_t>(N.LIMB[I + WORDS + 1]) << 32U;
        }
        N.LIMB[I] = static_cast<std::uint32_t>(W >> REM);
    }
    N.SIZE = NEW_SIZE;
    while (N.SIZE > 1 && N.LIMB[N.SIZE - 1] == 0) {
        --N.SIZE;
    }
}

// Floor of MANTISSA * 2^EXP2 * 10^SCALE, for a result known to fit 64 bits.
// Multiplications come first so that every division floors an exact value;
// nested floors by positive integers equal one floor of the whole quotient.
std::uint64_t SCALED_FLOOR(std::uint64_t MANTISSA, int EXP2, int SCALE)
{
    BIGNUM N;
    BIG_SET(N, MANTISSA);
    if (EXP2 > 0) {
        BIG_SHIFT_LEFT(N, EXP2);
    }
    for (int I = 0; I < SCALE; ++I) {
        BIG_MUL_SMALL(N, 10U);
    }
    if (EXP2 < 0) {
        BIG_SHIFT_RIGHT(N, -EXP2);
    }
    for (int I = 0; I > SCALE; --I) {
        BIG_DIV_SMALL(N, 10U);
    }
    if (N.SIZE > 2) {
        return UINT64_MAX;
    }
    std::uint64_t R = N.LIMB[0];
    if (N.SIZE == 2) {
        R |= static_cast<std::uint64_t>(N.LIMB[1]) << 32U;
    }
    return R;
}

int BIT_LENGTH(std::uint64_t V)
{
    int L = 0;
    while (V != 0) {
        ++L;
        V >>= 1U;
    }
    return L;
}

std::size_t RIGHT_ALIGNED(const char *TEXT, char *FIELD)
{
    const std::size_t LEN = std::strlen(TEXT);
    std::memset(FIELD, ' ', NUMBER_FIELD_WIDTH);
    std::memcpy(FIELD + NUMBER_FIELD_WIDTH - LEN, TEXT, LEN);
    return NUMBER_FIELD_WIDTH;
}

} // namespace

std::size_t FORMAT_NUMBER_FIELD(double VALUE, char *FIELD)
{
    std::uint64_t BITS;
    std::memcpy(&BITS, &VALUE, sizeof BITS);
    const bool NEGATIVE = (BITS >> 63U) != 0;
    const int BIASED = static_cast<int>((BITS >> 52U) & 0x7FFU);
    std::uint64_t MANTISSA = BITS & 0xFFFFFFFFFFFFFULL;

    if (BIASED == 0x7FF) {
        if (MANTISSA != 0) {
            return RIGHT_ALIGNED("Nan", FIELD);
        }
        return RIGHT_ALIGNED(NEGATIVE ? "-Inf" : "+Inf", FIELD);
    }

    // Ten significant digits as an integer DIGITS with value DIGITS * 10^(EXP10 - 9).
    std::uint64_t DIGITS = 0;
    int EXP10 = 0;
    if (BIASED != 0 || MANTISSA != 0) {
        int EXP2 = -1074;
        if (BIASED != 0) {
            MANTISSA |= 1ULL << 52U;
            EXP2 = BIASED - 1075;
        }
        // log10(2) ~ 78913 / 2^18; the estimate may be one too low or high,
        // the loop below corrects it.
        const int TOP_BIT = EXP2 + BIT_LENGTH(MANTISSA) - 1;
        EXP10 = (TOP_BIT >= 0) ? (TOP_BIT * 78913) >> 18 : -((-TOP_BIT * 78913 + 262143) >> 18);
        // Eleven digits: the ten kept and the one that decides the rounding.
        std::uint64_t ELEVEN = 0;
        for (;;) {
            ELEVEN = SCALED_FLOOR(MANTISSA, EXP2, 10 - EXP10);
            if (ELEVEN >= 100000000000ULL) {
                ++EXP10;
            } else if (ELEVEN < 10000000000ULL) {
                --EXP10;
            } else {
                break;
            }
        }
        // Halves away from zero: round up when the dropped part is at least
        // one half, which the eleventh digit alone decides.
        DIGITS = ELEVEN / 10U + (ELEVEN % 10U >= 5U ? 1U : 0U);
        if (DIGITS == 10000000000ULL) {
            DIGITS = 1000000000ULL;
            ++EXP10;
        }
    }

    char *P = FIELD;
    *P++ = NEGATIVE ? '-' : ' ';
    char MANT[10];
    for (int I = 9; I >= 0; --I) {
        MANT[I] = static_cast<char>('0' + static_cast<int>(DIGITS % 10U));
        DIGITS /= 10U;
    }
    *P++ = MANT[0];
    *P++ = '.';
    for (int I = 1; I < 10; ++I) {
        *P++ = MANT[I];
    }
    *P++ = 'E';
    *P++ = EXP10 < 0 ? '-' : '+';
    const int MAG = EXP10 < 0 ? -EXP10 : EXP10;
    if (MAG >= 100) {
        *P++ = static_cast<char>('0' + MAG / 100);
    }
    *P++ = static_cast<char>('0' + (MAG / 10) % 10);
    *P++ = static_cast<char>('0' + MAG % 10);
    return static_cast<std::size_t>(P - FIELD);
}
