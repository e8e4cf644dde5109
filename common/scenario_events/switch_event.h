#pragma once
// One switching event of a run: what sets it off, and which of the two
// switches (generator, shaft brake) it sets. Read from an [[event]] table by
// genhost's scenarios and by the OpenFAST module's controller input alike.
#include <optional>

struct SwitchEvent {
    // In the order of the keys that name them: at_s, generator_rpm_above,
    // generator_rpm_below.
    enum class Trigger { AtTime, GeneratorSpeedAbove, GeneratorSpeedBelow } trigger;
    double value;          // s, or rpm on the generator side
    double armed_from_s;   // speed triggers are watched from this time on
    std::optional<bool> generator_on;
    std::optional<bool> brake_on;
    long line;             // of the [[event]] table, for messages
};
