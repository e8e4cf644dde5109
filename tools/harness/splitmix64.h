// splitmix64: small, fast, and the same numbers on every platform and
// compiler, for the generated call sequences and the bit comparison.
#ifndef HARNESS_SplitMix64_H
#define HARNESS_SplitMix64_H

#include <cstddef>
#include <cstdint>

class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31U);
    }
    // In [0, 1).
    double unit() { return static_cast<double>(next() >> 11U) * 0x1.0p-53; }
    double between(double low, double high) { return low + (high - low) * unit(); }
    bool chance(double p) { return unit() < p; }
    template <typename T, std::size_t N> T pick(const T (&choices)[N]) { return choices[next() % N]; }

private:
    std::uint64_t state_;
};

#endif
