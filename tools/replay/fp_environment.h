// The caller's floating-point environment on x86: the SSE control and status
// register and the x87 control word. The library computes under them and
// must leave both as they were.
#ifndef REPLAY_FP_ENVIRONMENT_H
#define REPLAY_FP_ENVIRONMENT_H

#include <cstdint>
#include <string>

struct FpEnvironment {
    std::uint32_t mxcsr;
    std::uint16_t x87_control;
};

inline FpEnvironment read_fp_environment()
{
    FpEnvironment env;
    __asm__ __volatile__("stmxcsr %0" : "=m"(env.mxcsr));
    __asm__ __volatile__("fnstcw %0" : "=m"(env.x87_control));
    return env;
}

// Sets the x87 precision to 53 bits, as Windows starts its threads and as
// hosts built with other compilers run. The value differs from the one an
// FNINIT leaves (0x037F), so a module that reset the x87 unit on load, on a
// call or on unload would show. The SSE controls stay as they are: the
// model's results are defined for round-to-nearest without flush-to-zero.
inline void set_host_x87_control()
{
    const std::uint16_t double_precision_all_masked = 0x027F;
    __asm__ __volatile__("fldcw %0" : : "m"(double_precision_all_masked));
}

// Status flags (the low six bits of MXCSR) are sticky results of the
// arithmetic, not settings; only the control bits must survive.
inline bool same_controls(const FpEnvironment &before, const FpEnvironment &after)
{
    constexpr std::uint32_t MXCSR_CONTROL_BITS = ~std::uint32_t{0x3F};
    return (before.mxcsr & MXCSR_CONTROL_BITS) == (after.mxcsr & MXCSR_CONTROL_BITS) &&
           before.x87_control == after.x87_control;
}

std::string describe_change(const FpEnvironment &before, const FpEnvironment &after);

#endif
