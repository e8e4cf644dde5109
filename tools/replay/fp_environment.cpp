#include "fp_environment.h"

#include <cstdio>

std::string describe_change(const FpEnvironment &before, const FpEnvironment &after)
{
    char text[128];
    std::snprintf(text, sizeof text, "floating-point controls changed: MXCSR %08x -> %08x, x87 %04x -> %04x",
                  static_cast<unsigned>(before.mxcsr), static_cast<unsigned>(after.mxcsr),
                  static_cast<unsigned>(before.x87_control), static_cast<unsigned>(after.x87_control));
    return text;
}
