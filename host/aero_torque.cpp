#include "aero_torque.h"

#include <algorithm>
#include <cmath>

std::size_t last_at_or_below(const Points &table, double x, std::size_t &hint)
{
    const auto holds = [&table, x](std::size_t i) {
        return table[i].first <= x && (i + 1 == table.size() || x < table[i + 1].first);
    };
    if (hint < table.size() && holds(hint)) {
        return hint;
    }
    if (hint + 1 < table.size() && holds(hint + 1)) {
        return ++hint;
    }
    const auto upper = std::upper_bound(table.begin(), table.end(), x,
                                        [](double value, const auto &point) { return value < point.first; });
    hint = upper == table.begin() ? 0 : static_cast<std::size_t>(upper - table.begin()) - 1;
    return hint;
}

double interpolate(const Points &table, double x, std::size_t &hint)
{
    if (x <= table.front().first) {
        return table.front().second;
    }
    if (x >= table.back().first) {
        return table.back().second;
    }
    const auto lower = table.begin() + static_cast<std::ptrdiff_t>(last_at_or_below(table, x, hint));
    const auto upper = lower + 1;
    const double share = (x - lower->first) / (upper->first - lower->first);
    return lower->second + share * (upper->second - lower->second);
}

double interpolate(const Points &table, double x)
{
    std::size_t hint = 0;
    return interpolate(table, x, hint);
}

namespace {

// Wind holds each value from its time until the next entry.
double held_value(const Points &table, double time_s, std::size_t &hint)
{
    if (time_s < table.front().first) {
        return table.front().second;
    }
    return table[last_at_or_below(table, time_s, hint)].second;
}

// Torque coefficient Cp / lambda. Below the curve's first point the power
// coefficient runs straight to (0, 0), so the quotient stays finite at
// standstill; reverse rotation is given the standstill value.
double torque_coefficient(const Points &cp_curve, double tip_speed_ratio, std::size_t &hint)
{
    const auto &[first_ratio, first_cp] = cp_curve.front().first > 0.0 ? cp_curve.front() : cp_curve[std::min<std::size_t>(1, cp_curve.size() - 1)];
    if (tip_speed_ratio <= first_ratio) {
        return first_ratio > 0.0 ? first_cp / first_ratio : 0.0;
    }
    return interpolate(cp_curve, tip_speed_ratio, hint) / tip_speed_ratio;
}

} // namespace

AeroTorque::AeroTorque(const AeroSettings &settings)
    : settings_(settings), torque_factor_(0.5 * settings.air_density * 3.141592653589793 * std::pow(settings.radius_m, 3))
{
}

double AeroTorque::wind_speed(double time_s) const
{
    return settings_.kind == AeroSettings::Kind::Rotor ? held_value(settings_.wind_steps, time_s, hints_.wind) : 0.0;
}

double AeroTorque::operator()(double time_s, double rotor_speed_rad_s) const
{
    switch (settings_.kind) {
    case AeroSettings::Kind::Constant: return settings_.constant_torque_nm;
    case AeroSettings::Kind::TimeTable: return interpolate(settings_.torque_table, time_s, hints_.torque);
    case AeroSettings::Kind::Rotor: break;
    }
    const double wind = wind_speed(time_s);
    if (wind <= 0.0) {
        return 0.0;
    }
    const double tip_speed_ratio = std::max(0.0, rotor_speed_rad_s * settings_.radius_m / wind);
    return torque_factor_ * wind * wind * torque_coefficient(settings_.cp_curve, tip_speed_ratio, hints_.cp);
}
