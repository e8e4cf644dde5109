#include "generator/slipgen.h"

TSLIP_GENERATOR SLIPGEN = TSLIP_GENERATOR_INITIAL;

void GENERATOR_STEP(const float *INPUT, float *OUTPUT)
{
    const TCHANNELS CH = READ_CHANNELS(INPUT, SLIPGEN.INIT);
    if (SLIPGEN.INIT) {
        LATCH_PARAMETERS(CH);
    }
    const float OMEGA = static_cast<float>(static_cast<double>(CH.OMEGA) *
                                           static_cast<double>(SLIPGEN.GEARBOX_RATIO));
    TRACK_TIME_STEP(CH.TIME);

    float M = 0.0F;
    float PE = 0.0F;
    GENERATOR_STAGE(CH.TIME, OMEGA, CH.ONOFF, M, PE);
    const float GENERATOR_TORQUE = static_cast<float>(
        -static_cast<double>(M) * static_cast<double>(SLIPGEN.GEARBOX_RATIO));
    const float POWER_KW = static_cast<float>(static_cast<double>(PE) / 1000.0);
    SLIPGEN.INIT = false;

    // The brake stage runs after INIT is cleared, so its lag never restarts.
    const float BT = BRAKE_STAGE(OMEGA, CH.BRAKE);
    const float SHAFT_TORQUE = static_cast<float>(
        static_cast<double>(SLIPGEN.GEARBOX_RATIO) * static_cast<double>(BT) +
        static_cast<double>(GENERATOR_TORQUE));
    WRITE_CHANNELS(OUTPUT, SHAFT_TORQUE, POWER_KW);
}

void TRACK_TIME_STEP(float TIME)
{
    // Strictly later only: repeated calls and calls back in time belong to
    // the latest step; a NaN time never opens one.
    if (static_cast<double>(TIME) > static_cast<double>(SLIPGEN.TIME_OLD)) {
        SLIPGEN.DELTAT = static_cast<float>(static_cast<double>(TIME) -
                                            static_cast<double>(SLIPGEN.TIME_OLD));
        SLIPGEN.TIME_OLD = TIME;
        // Wraps after 2^31 - 1 steps; the lags compare step numbers by
        // serial-number arithmetic and keep advancing.
        SLIPGEN.STEPNO = static_cast<std::int32_t>(static_cast<std::uint32_t>(SLIPGEN.STEPNO) + 1U);
    }
}
