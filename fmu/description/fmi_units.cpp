#include "fmi_units.h"

#include <cstring>

#include "ratings.h"

namespace {

struct UnitText {
    const char *text;
    const char *unit;
};

// Per-unit values are dimensionless ("pu"), like the gearbox ratio ("1");
// the unit names which rated value they refer to only in the variable's
// description.
const UnitText UNIT_TEXTS[] = {
    {"s", "s"},
    {"kW", "kW"},
    {"rpm", "rpm"},
    {"rad/s", "rad/s"},
    {"rad/s, low-speed shaft", "rad/s"},
    {"N.m", "N.m"},
    {"per unit of rated torque", "pu"},
    {"per unit of rated power", "pu"},
    {"-", "1"},
};

} // namespace

const std::vector<FmiUnit> &fmi_units()
{
    static const std::vector<FmiUnit> UNITS = {
        {"s", 0, 0, 1, 0, 1.0},
        {"kW", 1, 2, -3, 0, 1000.0},
        {"rpm", 0, 0, -1, 1, RPM_TO_RAD_S},
        {"rad/s", 0, 0, -1, 1, 1.0},
        {"N.m", 1, 2, -2, 0, 1.0},
        {"pu", 0, 0, 0, 0, 1.0},
        {"1", 0, 0, 0, 0, 1.0},
    };
    return UNITS;
}

const FmiUnit *fmi_unit_for(const char *unit_text)
{
    for (const UnitText &entry : UNIT_TEXTS) {
        if (std::strcmp(entry.text, unit_text) == 0) {
            for (const FmiUnit &unit : fmi_units()) {
                if (std::strcmp(unit.name, entry.unit) == 0) {
                    return &unit;
                }
            }
        }
    }
    return nullptr;
}
