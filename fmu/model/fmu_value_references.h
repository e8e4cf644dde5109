/*
 * fmu_value_references.h - the value references of the FMU's variables, for
 * the FMU, its model description and importers written in C.
 *
 * A parameter's or an input's value reference is the number of the input
 * channel it feeds (GENERATOR_IN_* of generator_slip.h), and the independent
 * variable's is the time channel's, so the channel tables name them too.
 * Outputs count from 101: output channel k is 100 + k, the state after it
 * (cut-in, soft-start window, operating range).
 */
#ifndef FMU_VALUE_REFERENCES_H
#define FMU_VALUE_REFERENCES_H

#include "generator_slip.h"

enum fmu_value_reference {
    FMU_VR_TIME = GENERATOR_IN_TIME,
    FMU_VR_SHAFT_SPEED = GENERATOR_IN_OMEGA,
    FMU_VR_GENERATOR_SWITCH = GENERATOR_IN_ONOFF,
    FMU_VR_BRAKE_SWITCH = GENERATOR_IN_BRAKE,
    FMU_VR_TORQUE = 100 + GENERATOR_OUT_TORQUE,
    FMU_VR_POWER = 100 + GENERATOR_OUT_POWER,
    FMU_VR_CUT_IN = 103,
    FMU_VR_SOFTSTART_WINDOW = 104,
    FMU_VR_IN_RANGE = 105
};

#endif /* FMU_VALUE_REFERENCES_H */
