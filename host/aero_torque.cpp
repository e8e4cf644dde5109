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

void AeroTorque::find_stretch(const Points &table, double x, Stretch &stretch)
{
    const std::size_t i = last_at_or_below(table, x, stretch.point);
    const auto &point = table[i];
    stretch.from = point.first;
    stretch.x = point.first;
    stretch.value = point.second;
    if (i + 1 < table.size()) {
        const auto &next = table[i + 1];
        stretch.until = next.first;
        stretch.x_span = next.first - point.first;
        stretch.value_span = next.second - point.second;
    } else {
        stretch.until = INFINITY;
    }
}

double AeroTorque::held_value_looked_up(const Points &table, double x, Stretch &stretch)
{
    if (x < table.front().first) {
        return table.front().second;
    }
    find_stretch(table, x, stretch);
    // Nothing below the first point is held from the stretch.
    stretch.from = std::max(stretch.from, table.front().first);
    return stretch.value;
}

const double *AeroTorque::table_end_value(const Points &table, double x)
{
    if (x <= table.front().first) {
        return &table.front().second;
    }
    if (x >= table.back().first) {
        return &table.back().second;
    }
    return nullptr;
}

void AeroTorque::find_interior_stretch(const Points &table, double x, Stretch &stretch)
{
    find_stretch(table, x, stretch);
    // Only what lies strictly between the end points is interpolated.
    if (!(stretch.from > table.front().first)) {
        stretch.from = std::nextafter(table.front().first, INFINITY);
    }
    stretch.until = std::min(stretch.until, table.back().first);
}

AeroTorque::AeroTorque(const AeroSettings &settings)
    : settings_(settings), torque_factor_(0.5 * settings.air_density * 3.141592653589793 * std::pow(settings.radius_m, 3))
{
    const Points &cp_curve = settings_.cp_curve;
    if (!cp_curve.empty()) {
        const auto &[first_ratio, first_cp] =
            cp_curve.front().first > 0.0 ? cp_curve.front() : cp_curve[std::min<std::size_t>(1, cp_curve.size() - 1)];
        straight_until_ratio_ = first_ratio;
        straight_coefficient_ = first_ratio > 0.0 ? first_cp / first_ratio : 0.0;
    }
}

double AeroTorque::wind_speed(double time_s) const
{
    return settings_.kind == AeroSettings::Kind::Rotor ? held_value(settings_.wind_steps, time_s, stretches_.wind) : 0.0;
}

