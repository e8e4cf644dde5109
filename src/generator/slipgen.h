// The generator model: its one state record and the call pipeline.
#ifndef GENERATOR_SLIPGEN_H
#define GENERATOR_SLIPGEN_H

#include <cstdint>

#include "generator/channels.h"
#include "global/global.h"

// The one generator this loaded copy of the library models.
extern TSLIP_GENERATOR SLIPGEN;

// One call of the model: INPUT holds 19 channels, OUTPUT receives 2.
void GENERATOR_STEP(const float *INPUT, float *OUTPUT);

// The stages, in the order GENERATOR_STEP runs them.
void LATCH_PARAMETERS(const TCHANNELS &CH);
void TRACK_TIME_STEP(float TIME);
void GENERATOR_STAGE(float TIME, float OMEGA, std::int32_t ONOFF, float &M, float &PE);
float BRAKE_STAGE(float OMEGA, std::int32_t BRAKE);

#endif
