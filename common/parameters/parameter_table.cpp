/*
 * One static table ties each parameter's key to its library channel and unit, and the lookups are
 * linear searches over it. They return pointers into that table, which stay valid for the life of
 * the program and are not the caller's to free. The row order is also the slot order of
 * GeneratorParameters::values and lines, because slot_of turns such a pointer back into an index.
 */
#include "parameter_table.h"

#include <algorithm>
#include <iterator>

const std::array<ParameterChannel, GENERATOR_PARAMETER_COUNT> &generator_parameter_channels()
{
    // The number of rows must match GENERATOR_PARAMETER_COUNT. More would not compile, but fewer
    // would leave zeroed entries at the end, whose null keys would break the string comparison and
    // conversion below.
    static const std::array<ParameterChannel, GENERATOR_PARAMETER_COUNT> TABLE = {{
        {"rated_power_kw", GENERATOR_IN_RATED_POWER, "kW", "rated electrical power"},
        {"synchronous_speed_rpm", GENERATOR_IN_SYNC_SPEED, "rpm", "synchronous speed, generator side"},
        {"rated_speed_rpm", GENERATOR_IN_RATED_SPEED, "rpm", "rated speed, generator side"},
        {"torque_lag_s", GENERATOR_IN_TAU, "s", "time constant of the generator torque lag"},
        {"softstart_time_s", GENERATOR_IN_T_SOFTSTART, "s", "length of the soft-start window after each cut-in"},
        {"softstart_torque_pu", GENERATOR_IN_M_SOFTSTART, "per unit of rated torque", "torque limit inside the soft-start window"},
        {"pullout_torque_pu", GENERATOR_IN_M_KIP, "per unit of rated torque", "pull-out torque limit"},
        {"loss_1_pu", GENERATOR_IN_P_LOSS_1, "per unit of rated power", "loss at zero slip"},
        {"loss_2_pu", GENERATOR_IN_P_LOSS_2, "per unit of rated power", "loss at half rated slip, less half of loss_1"},
        {"loss_3_pu", GENERATOR_IN_P_LOSS_3, "per unit of rated power", "loss at rated slip"},
        {"gearbox_ratio", GENERATOR_IN_GEARBOX_RATIO, "-", "generator speed over low-speed shaft speed"},
        {"brake_torque_pu", GENERATOR_IN_BRAKE_TORQUE, "per unit of rated torque", "brake torque, generator side"},
        {"brake_lag_s", GENERATOR_IN_BRAKE_TAU, "s", "time constant of the brake torque lag"},
        {"brake_low_speed_rad_s", GENERATOR_IN_BRAKE_RPMLOW, "rad/s, low-speed shaft", "speed below which the brake torque falls linearly to zero"},
    }};
    return TABLE;
}

const ParameterChannel *find_parameter(const std::string &key)
{
    const auto &table = generator_parameter_channels();
    // Compares characters, not pointers, and is case-sensitive: "Gearbox_Ratio" finds nothing.
    const auto *entry = std::find_if(table.begin(), table.end(), [&key](const ParameterChannel &p) { return key == p.key; });
    return entry == table.end() ? nullptr : entry;
}

const ParameterChannel *find_parameter_channel(int channel)
{
    const auto &table = generator_parameter_channels();
    // Searches by value because a channel number is not a row index.
    const auto *entry = std::find_if(table.begin(), table.end(), [channel](const ParameterChannel &p) { return p.channel == channel; });
    return entry == table.end() ? nullptr : entry;
}

std::vector<std::string> generator_parameter_keys()
{
    const auto &table = generator_parameter_channels();
    std::vector<std::string> keys;
    keys.reserve(table.size());
    std::transform(table.begin(), table.end(), std::back_inserter(keys),
                   [](const ParameterChannel &p) { return std::string(p.key); });
    return keys;
}
