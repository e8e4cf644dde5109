#ifndef IMPORTER_RANGE_CHECKS_H
#define IMPORTER_RANGE_CHECKS_H

#include "fmu_driver.h"

/* An excursion out of the operating range and back (the slip far beyond the
   pull-out slip, as a turbine in too strong a wind for its soft start, then
   overspeed): in_range follows it, and one warning each on leaving and on
   coming back reaches the logger, naming the rules broken. */
void check_range(const fmu_binary *binary);

#endif
