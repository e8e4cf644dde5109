#include "procedures/procedures.h"

bool STEP_IS_NEWER(std::int32_t STEPNO, std::int32_t STEPNO1)
{
    const std::uint32_t DIFFERENCE =
        static_cast<std::uint32_t>(STEPNO) - static_cast<std::uint32_t>(STEPNO1);
    return static_cast<std::int32_t>(DIFFERENCE) > 0;
}

float FIRSTORDERFILTER(bool INIT, std::int32_t STEPNO, float DELTAT,
                       TFIRSTORDERVAR &FIRSTORDERVAR, float X)
{
    TFIRSTORDERVAR &F = FIRSTORDERVAR;
    float Y;
    if (INIT) {
        F.X1_OLD = 0.0F;
        F.Y1_OLD = 0.0F;
        Y = X;
    } else {
        if (STEP_IS_NEWER(STEPNO, F.STEPNO1)) {
            F.X1_OLD = F.X1;
            F.Y1_OLD = F.Y1;
        }
        // One expression in double, rounded once; the written order is the
        // one that reproduces the reference results bit for bit.
        const double TWO_TAU = 2.0 * static_cast<double>(F.TAU);
        Y = static_cast<float>(
            ((static_cast<double>(F.X1_OLD) + static_cast<double>(X) -
              static_cast<double>(F.Y1_OLD)) * static_cast<double>(DELTAT) +
             TWO_TAU * static_cast<double>(F.Y1_OLD)) /
            (TWO_TAU + static_cast<double>(DELTAT)));
    }
    F.X1 = X;
    F.Y1 = Y;
    F.STEPNO1 = STEPNO;
    return Y;
}
