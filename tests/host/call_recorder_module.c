/*
 * Stands in for GENERATOR and writes one line per call to descriptor 1, the
 * way the real library writes its soft-start lines, so a test can see every
 * call the host made (time, speed, switches, one parameter channel) through
 * the host's own capture of standard output. Returns zero torque and power.
 */
#include "generator_slip.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#if defined(__GNUC__)
__attribute__((visibility("default")))
#endif
void generator_slip(const int32_t *NI, const float *INPUT, const int32_t *NU, float *OUTPUT)
{
    (void)NI;
    (void)NU;
    char line[160];
    const int n = snprintf(line, sizeof line, "%.9g %.9g %g %g %g\n",
                           (double)INPUT[GENERATOR_INDEX(GENERATOR_IN_TIME)],
                           (double)INPUT[GENERATOR_INDEX(GENERATOR_IN_OMEGA)],
                           (double)INPUT[GENERATOR_INDEX(GENERATOR_IN_ONOFF)],
                           (double)INPUT[GENERATOR_INDEX(GENERATOR_IN_BRAKE)],
                           (double)INPUT[GENERATOR_INDEX(GENERATOR_IN_RATED_POWER)]);
    if (write(1, line, (size_t)n) != n) { /* nothing to do: the host reads what arrived */ }
    OUTPUT[GENERATOR_INDEX(GENERATOR_OUT_TORQUE)] = 0.0f;
    OUTPUT[GENERATOR_INDEX(GENERATOR_OUT_POWER)] = 0.0f;
}
