// The anchor of the Python benchmark: the module called from a plain C loop
// over the same arrays that Generator.run takes, nothing else done per call.
#include "generator_slip.h"

extern "C" __attribute__((visibility("default"))) void bench_loop(generator_slip_fn entry, float *input, long count,
                                                                  const float *time_s, const float *shaft_speed_rad_s,
                                                                  const float *generator_switch,
                                                                  const float *brake_switch, float *torque_nm,
                                                                  float *power_kw)
{
    float output[GENERATOR_OUTPUT_COUNT] = {};
    for (long k = 0; k < count; ++k) {
        input[GENERATOR_INDEX(GENERATOR_IN_TIME)] = time_s[k];
        input[GENERATOR_INDEX(GENERATOR_IN_OMEGA)] = shaft_speed_rad_s[k];
        input[GENERATOR_INDEX(GENERATOR_IN_ONOFF)] = generator_switch[k];
        input[GENERATOR_INDEX(GENERATOR_IN_BRAKE)] = brake_switch[k];
        entry(nullptr, input, nullptr, output);
        torque_nm[k] = output[GENERATOR_INDEX(GENERATOR_OUT_TORQUE)];
        power_kw[k] = output[GENERATOR_INDEX(GENERATOR_OUT_POWER)];
    }
}
