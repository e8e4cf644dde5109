#pragma once
// The generator's parameters by name and unit, and the one map from those
// names to the library's input channels. Nothing else in the host knows which
// channel holds which parameter.
#include "generator_slip.h"

#include <array>
#include <cstddef>
#include <string>

struct ParameterChannel {
    const char *key;      // name in the TOML [generator] table
    int channel;          // library input channel
    const char *unit;
    const char *meaning;
};

constexpr std::size_t GENERATOR_PARAMETER_COUNT = 14;
const std::array<ParameterChannel, GENERATOR_PARAMETER_COUNT> &generator_parameter_channels();

// Values as the library will see them: rounded to 32-bit floats.
struct GeneratorParameters {
    std::array<float, GENERATOR_PARAMETER_COUNT> values{};
    std::array<long, GENERATOR_PARAMETER_COUNT> lines{};  // source line of each value
    std::string file;

    float at(int channel) const;
    long line_of(int channel) const;
};

// Writes every parameter channel of a 19-channel input frame.
void write_parameter_channels(const GeneratorParameters &parameters, float *input);

// Ratings derived the way the library derives them, in double, for reports,
// checks and the curve's marks. Speeds on the generator side.
struct GeneratorRatings {
    double synchronous_speed_rad_s;
    double rated_speed_rad_s;
    double rated_slip;
    double rated_torque_nm;        // generator side
    double gearbox_ratio;
    double pullout_torque_pu;
    double softstart_torque_pu;
    double softstart_time_s;
    double torque_lag_s;
    // Torque the slip line puts on the low-speed shaft per unit of slip.
    double low_speed_torque_per_slip() const { return gearbox_ratio * rated_torque_nm / rated_slip; }
};
GeneratorRatings derive_ratings(const GeneratorParameters &parameters);

constexpr double RPM_TO_RAD_S = 2.0 * 3.14159265359 / 60.0;
