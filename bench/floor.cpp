// The floor of a cross-library call: a function of generator_slip's exact
// signature, exported the same way from a loadable library of its own, that
// does nothing. What a host pays to reach any such function at all.
#define GENERATOR_BUILDING_LIBRARY 1
#include "generator_slip.h"

extern "C" GENERATOR_API void GENERATOR_CALL generator_slip(const int32_t *ni, const float *input,
                                                            const int32_t *nu, float *output)
{
    (void)ni;
    (void)input;
    (void)nu;
    (void)output;
}
