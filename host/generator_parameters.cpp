#include "generator_parameters.h"

#include <stdexcept>

const std::array<ParameterChannel, GENERATOR_PARAMETER_COUNT> &generator_parameter_channels()
{
    static const std::array<ParameterChannel, GENERATOR_PARAMETER_COUNT> table = {{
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
    return table;
}

namespace {

std::size_t slot_of(int channel)
{
    const auto &table = generator_parameter_channels();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].channel == channel) {
            return i;
        }
    }
    throw std::logic_error("channel " + std::to_string(channel) + " is not a parameter channel");
}

} // namespace

float GeneratorParameters::at(int channel) const { return values[slot_of(channel)]; }
long GeneratorParameters::line_of(int channel) const { return lines[slot_of(channel)]; }

void write_parameter_channels(const GeneratorParameters &parameters, float *input)
{
    const auto &table = generator_parameter_channels();
    for (std::size_t i = 0; i < table.size(); ++i) {
        input[GENERATOR_INDEX(table[i].channel)] = parameters.values[i];
    }
}

GeneratorRatings derive_ratings(const GeneratorParameters &p)
{
    GeneratorRatings r{};
    r.synchronous_speed_rad_s = p.at(GENERATOR_IN_SYNC_SPEED) * RPM_TO_RAD_S;
    r.rated_speed_rad_s = p.at(GENERATOR_IN_RATED_SPEED) * RPM_TO_RAD_S;
    r.rated_slip = (r.rated_speed_rad_s - r.synchronous_speed_rad_s) / r.synchronous_speed_rad_s;
    r.rated_torque_nm = 1000.0 * p.at(GENERATOR_IN_RATED_POWER) / ((1.0 + r.rated_slip) * r.synchronous_speed_rad_s);
    r.gearbox_ratio = p.at(GENERATOR_IN_GEARBOX_RATIO);
    r.pullout_torque_pu = p.at(GENERATOR_IN_M_KIP);
    r.softstart_torque_pu = p.at(GENERATOR_IN_M_SOFTSTART);
    r.softstart_time_s = p.at(GENERATOR_IN_T_SOFTSTART);
    r.torque_lag_s = p.at(GENERATOR_IN_TAU);
    return r;
}
