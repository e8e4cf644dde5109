#include "fp_environment.h"

#include <cstdio>

std::string DESCRIBE_CHANGE(const FP_ENVIRONMENT &BEFORE, const FP_ENVIRONMENT &AFTER)
{
    char TEXT[128];
    std::snprintf(TEXT, sizeof TEXT, "floating-point controls changed: MXCSR %08x -> %08x, x87 %04x -> %04x",
                  static_cast<unsigned>(BEFORE.MXCSR), static_cast<unsigned>(AFTER.MXCSR),
                  static_cast<unsigned>(BEFORE.X87_CONTROL), static_cast<unsigned>(AFTER.X87_CONTROL));
    return TEXT;
}
