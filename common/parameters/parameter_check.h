#pragma once
// Judges a parameter set before it drives a simulation: values the library
// would take without complaint but that make its arithmetic divide by zero,
// flip signs or describe a machine that cannot exist. No input value makes
// these functions throw.
#include "parameter_values.h"
#include "ratings.h"

#include <string>
#include <vector>

enum class Severity { Warning, Error };

struct Finding {
    Severity severity;
    int channel;
    std::string why;
};

std::vector<Finding> check_parameters(const GeneratorParameters &parameters);

// "FILE:LINE: error: KEY (channel N) = VALUE UNIT: WHY"
std::string describe_finding(const GeneratorParameters &parameters, const Finding &finding);

bool has_errors(const std::vector<Finding> &findings);
