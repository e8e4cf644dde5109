// The caller's floating-point environment on x86: the SSE control and status
// register and the x87 control word. The library computes under them and
// must leave both as they were.
#ifndef REPLAY_FP_ENVIRONMENT_H
#define REPLAY_FP_ENVIRONMENT_H

#include <cstdint>
#include <string>

struct FP_ENVIRONMENT {
    std::uint32_t MXCSR;
    std::uint16_t X87_CONTROL;
};

inline FP_ENVIRONMENT READ_FP_ENVIRONMENT()
{
    FP_ENVIRONMENT ENV;
    __asm__ __volatile__("stmxcsr %0" : "=m"(ENV.MXCSR));
    __asm__ __volatile__("fnstcw %0" : "=m"(ENV.X87_CONTROL));
    return ENV;
}

// Sets the x87 precision to 53 bits, as Windows starts its threads and as
// hosts built with other compilers run. The value differs from the one an
// FNINIT leaves (0x037F), so a module that reset the x87 unit on load, on a
// call or on unload would show. The SSE controls stay as they are: the
// model's results are defined for round-to-nearest without flush-to-zero.
inline void SET_HOST_X87_CONTROL()
{
    const std::uint16_t DOUBLE_PRECISION_ALL_MASKED = 0x027F;
    __asm__ __volatile__("fldcw %0" : : "m"(DOUBLE_PRECISION_ALL_MASKED));
}

// Status flags (the low six bits of MXCSR) are sticky results of the
// arithmetic, not settings; only the control bits must survive.
inline bool SAME_CONTROLS(const FP_ENVIRONMENT &BEFORE, const FP_ENVIRONMENT &AFTER)
{
    constexpr std::uint32_t MXCSR_CONTROL_BITS = ~std::uint32_t{0x3F};
    return (BEFORE.MXCSR & MXCSR_CONTROL_BITS) == (AFTER.MXCSR & MXCSR_CONTROL_BITS) &&
           BEFORE.X87_CONTROL == AFTER.X87_CONTROL;
}

std::string DESCRIBE_CHANGE(const FP_ENVIRONMENT &BEFORE, const FP_ENVIRONMENT &AFTER);

#endif
