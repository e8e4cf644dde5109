#include "aero_torque.h"

#include <algorithm>
#include <cmath>

double interpolate(const Points &table, double x)
{
    if (x <= table.front().first) {
        return table.front().second;
    }
    if (x >= table.back().first) {
        return table.back().second;
    }
    const auto upper = std::upper_bound(table.begin(), table.end(), x,
                                        [](double value, const auto &point) { return value < point.first; });
    const auto lower = upper - 1;
    const double share = (x - lower->first) / (upper->first - lower->first);
    return lower->second + share * (upper->second - lower->second);
}

namespace {

// Wind holds each value from its time until the next entry.
double held_value(const Points &table, double time_s)
{
    const auto after = std::upper_bound(table.begin(), table.end(), time_s,
                                        [](double value, const auto &point) { return value < point.first; });
    return after == table.begin() ? table.front().second : (after - 1)->second;
}

// Torque coefficient Cp / lambda. Below the curve's first point the power
// coefficient runs straight to (0, 0), so the quotient stays finite at
// standstill; reverse rotation is given the standstill value.
double torque_coefficient(const Points &cp_curve, double tip_speed_ratio)
{
    const auto &[first_ratio, first_cp] = cp_curve.front().first > 0.0 ? cp_curve.front() : cp_curve[std::min<std::size_t>(1, cp_curve.size() - 1)];
    if (tip_speed_ratio <= first_ratio) {
        return first_ratio > 0.0 ? first_cp / first_ratio : 0.0;
    }
    return interpolate(cp_curve, tip_speed_ratio) / tip_speed_ratio;
}

} // namespace

AeroTorque::AeroTorque(const AeroSettings &settings)
    : settings_(settings), torque_factor_(0.5 * settings.air_density * 3.141592653589793 * std::pow(settings.radius_m, 3))
{
}

double AeroTorque::wind_speed(double time_s) const
{
    return settings_.kind == AeroSettings::Kind::Rotor ? held_value(settings_.wind_steps, time_s) : 0.0;
}

double AeroTorque::operator()(double time_s, double rotor_speed_rad_s) const
{
    switch (settings_.kind) {
    case AeroSettings::Kind::Constant: return settings_.constant_torque_nm;
    case AeroSettings::Kind::TimeTable: return interpolate(settings_.torque_table, time_s);
    case AeroSettings::Kind::Rotor: break;
    }
    const double wind = wind_speed(time_s);
    if (wind <= 0.0) {
        return 0.0;
    }
    const double tip_speed_ratio = std::max(0.0, rotor_speed_rad_s * settings_.radius_m / wind);
    return torque_factor_ * wind * wind * torque_coefficient(settings_.cp_curve, tip_speed_ratio);
}
