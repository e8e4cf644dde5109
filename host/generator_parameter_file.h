#pragma once
// A parameter file: a [generator] table and nothing else.
#include "parameter_values.h"

#include <string>

GeneratorParameters load_parameter_file(const std::string &path);
