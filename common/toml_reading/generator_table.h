#pragma once
// The [generator] table, read the same in genhost's parameter files and
// scenarios and in the OpenFAST module's controller input.
#include "parameter_values.h"
#include "strict_table.h"

// Every parameter of the table, with its line; zeros after a fault of the
// reading, which GENERATOR's table then holds.
GeneratorParameters read_generator_table(StrictTable generator);
