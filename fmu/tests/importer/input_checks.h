#ifndef IMPORTER_INPUT_CHECKS_H
#define IMPORTER_INPUT_CHECKS_H

#include "fmu_driver.h"

/* Speeds and times that are no finite float are refused, naming them, and
   so is an evaluation whose outputs would be no numbers; the instance is
   left as it was and its run goes on bit for bit. */
void check_not_finite(const fmu_binary *binary);

#endif
