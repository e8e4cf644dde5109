#include "first_non_finite.h"

#include <cmath>

namespace {

// Values judged a block at a time without a branch per value, which the
// compiler turns into vector instructions; only the block that holds one
// is looked at value by value. Small enough to stay in the first-level
// cache for the second look.
constexpr long BLOCK = 1024;

} // namespace

long first_non_finite(const float *values, long count)
{
    long start = 0;
    for (; start + BLOCK <= count; start += BLOCK) {
        unsigned not_finite = 0;
        for (long k = 0; k < BLOCK; ++k) {
            not_finite |= std::isfinite(values[start + k]) ? 0U : 1U;
        }
        if (not_finite != 0) {
            break;
        }
    }
    for (long k = start; k < count; ++k) {
        if (!std::isfinite(values[k])) {
            return k;
        }
    }
    return count < 0 ? 0 : count;
}
