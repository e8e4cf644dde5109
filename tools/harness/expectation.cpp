#include "expectation.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

const char LINE_PREFIX[] = "softstarter limitting torque, M=";

int decimal_places(const std::string &text)
{
    const std::size_t point = text.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

std::string shown(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

} // namespace

bool matches_decimal(float value, const std::string &text)
{
    if (text == "*") {
        return true;
    }
    const double listed = std::strtod(text.c_str(), nullptr);
    const double actual = static_cast<double>(value);
    if (listed == 0.0) {
        return actual == 0.0;
    }
    // Half a unit in the last digit shown, and a hair more for the decimal
    // reading of the listed value itself.
    const double half_unit = 0.5 * std::pow(10.0, -decimal_places(text));
    return std::fabs(actual - listed) <= half_unit + 1e-12 * std::fabs(listed);
}

void check_expectation(const ReplayExpect &expect, const float *output,
                       const std::vector<std::string> *writes, std::vector<std::string> &faults)
{
    if (!expect.present) {
        return;
    }
    for (int k = 0; k < GENERATOR_OUTPUT_COUNT; ++k) {
        if (!matches_decimal(output[k], expect.output_text[k])) {
            faults.push_back("OUTPUT[" + std::to_string(k + 1) + "] is " + shown(output[k]) + ", listed " +
                             expect.output_text[k]);
        }
    }
    if (writes == nullptr || expect.line == "*") {
        return;
    }
    if (expect.line == "none") {
        if (!writes->empty()) {
            faults.push_back("a soft-start line was written where none is listed");
        }
        return;
    }
    const std::string wanted = std::string(LINE_PREFIX) + expect.line + "\r\n";
    if (writes->size() != 1 || writes->front() != wanted) {
        faults.push_back("standard output is not the one write of the line with \"" + expect.line + "\"");
    }
}
