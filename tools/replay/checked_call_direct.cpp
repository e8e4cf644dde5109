// 64-bit hosts: the platform's one calling convention, called directly
// through the typedef.
#include "checked_call.h"

#include <cstdint>

#include "fp_environment.h"

bool CHECKED_CALL(generator_slip_fn ENTRY, const float *INPUT, float *OUTPUT, unsigned CALL_NUMBER,
                  std::string &FAULT)
{
    (void)CALL_NUMBER;
    const std::int32_t NI = GENERATOR_INPUT_COUNT;
    const std::int32_t NU = GENERATOR_OUTPUT_COUNT;
    const FP_ENVIRONMENT BEFORE = READ_FP_ENVIRONMENT();
    ENTRY(&NI, INPUT, &NU, OUTPUT);
    const FP_ENVIRONMENT AFTER = READ_FP_ENVIRONMENT();
    if (!SAME_CONTROLS(BEFORE, AFTER)) {
        FAULT = DESCRIBE_CHANGE(BEFORE, AFTER);
        return false;
    }
    return true;
}
