// 64-bit hosts: the platform's one calling convention, called directly
// through the typedef.
#include "checked_call.h"

#include <cstdint>

#include "fp_environment.h"

bool checked_call(generator_slip_fn entry, const float *input, float *output, unsigned call_number,
                  std::string &fault)
{
    (void)call_number;
    const std::int32_t ni = GENERATOR_INPUT_COUNT;
    const std::int32_t nu = GENERATOR_OUTPUT_COUNT;
    const FpEnvironment before = read_fp_environment();
    entry(&ni, input, &nu, output);
    const FpEnvironment after = read_fp_environment();
    if (!same_controls(before, after)) {
        fault = describe_change(before, after);
        return false;
    }
    return true;
}
