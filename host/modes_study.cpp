#include "modes_study.h"

#include "input_error.h"
#include "library_loader.h"
#include "operating_range.h"
#include "ratings.h"

#include <cmath>
#include <cstdlib>

namespace {

// Central differences of the aerodynamic torque: in rotor speed, and in
// wind speed through a second steady wind either side.
double aero_speed_slope(const AeroTorque &aero, double speed)
{
    const double e = 1e-6 * speed;
    return (aero(0.0, speed + e) - aero(0.0, speed - e)) / (2.0 * e);
}

double aero_wind_slope(const Scenario &s, double wind, double speed)
{
    if (s.aero.kind != AeroSettings::Kind::Rotor) {
        return 0.0;
    }
    const double e = 1e-6 * wind;
    return (steady_aero(s.aero, wind + e)(0.0, speed) - steady_aero(s.aero, wind - e)(0.0, speed)) / (2.0 * e);
}

} // namespace

const char *point_status_key(PointStatus status)
{
    switch (status) {
    case PointStatus::Ok: return "ok";
    case PointStatus::NoOperatingPoint: return "no_operating_point";
    case PointStatus::OutOfRange: return "out_of_range";
    }
    return "";
}

std::vector<double> wind_speeds(const std::string &text)
{
    std::vector<double> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = text.find(':', start);
        const std::string piece = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        char *end = nullptr;
        const double value = std::strtod(piece.c_str(), &end);
        if (piece.empty() || end != piece.c_str() + piece.size() || !std::isfinite(value)) {
            throw InputError("--wind: '" + text + "': expected FROM:TO:STEP or one wind speed, in m/s");
        }
        parts.push_back(value);
        if (colon == std::string::npos) {
            break;
        }
        start = colon + 1;
    }
    if (parts.size() == 1) {
        parts = {parts[0], parts[0], 1.0};
    }
    if (parts.size() != 3) {
        throw InputError("--wind: '" + text + "': expected FROM:TO:STEP or one wind speed, in m/s");
    }
    const double from = parts[0];
    const double to = parts[1];
    const double step = parts[2];
    if (!(from > 0.0)) {
        throw InputError("--wind: '" + text + "': the wind speeds must be positive");
    }
    if (!(to >= from) || !(step > 0.0)) {
        throw InputError("--wind: '" + text + "': TO must not lie below FROM, and STEP must be positive");
    }
    const double count = std::floor((to - from) / step * (1.0 + 1e-12)) + 1.0;
    if (count > 10000.0) {
        throw InputError("--wind: '" + text + "': more than 10000 wind speeds");
    }
    std::vector<double> winds;
    winds.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < static_cast<int>(count); ++i) {
        winds.push_back(from + i * step);  // from + i step, never a running sum
    }
    return winds;
}

WindPoint study_wind(const Scenario &s, const std::string &library_path, double wind_m_s)
{
    WindPoint w;
    w.wind_m_s = wind_m_s;
    const AeroTorque aero = steady_aero(s.aero, wind_m_s);
    GeneratorLibrary library(library_path);
    GeneratorProbe probe(library.entry(), s.generator);
    const OperatingPointSearch search = find_operating_point(s, aero, probe);
    if (!search.point) {
        w.status = PointStatus::NoOperatingPoint;
        w.message = search.why_none;
        return w;
    }
    w.point = search.point;
    const OperatingPoint &p = *search.point;
    const double ratio = s.generator.at(GENERATOR_IN_GEARBOX_RATIO);
    const OperatingRange range = operating_range(s.generator);
    const OperatingSample sample{true, p.speed_rad_s * ratio, -p.generator_torque_nm * p.speed_rad_s,
                                 p.electrical_power_kw * 1000.0};
    w.broken_rules = broken_range_rules(range, sample);
    if (w.broken_rules != 0) {
        w.status = PointStatus::OutOfRange;
        w.message = "the operating point is outside the model's range:";
        for (const std::uint32_t rule : {RANGE_RULE_PULLOUT_SLIP, RANGE_RULE_POWER_SIGN, RANGE_RULE_OVERSPEED}) {
            if ((w.broken_rules & rule) != 0U) {
                w.message += std::string(" ") + range_rule_text(rule) + ";";
            }
        }
        w.message.pop_back();
        return w;
    }
    w.status = PointStatus::Ok;
    w.generator = probe.small_signal(p.speed_rad_s);
    w.model.rotor_inertia_kgm2 = s.drivetrain.rotor_inertia_kgm2;
    w.model.generator_inertia_kgm2 = s.drivetrain.generator_inertia_kgm2 * ratio * ratio;
    if (s.drivetrain.shaft) {
        w.model.stiffness_nm_per_rad = s.drivetrain.shaft->stiffness_nm_per_rad;
        w.model.damping_nms_per_rad = s.drivetrain.shaft->damping_nms_per_rad;
    }
    w.model.aero_speed_slope_nms_per_rad = aero_speed_slope(aero, p.speed_rad_s);
    w.model.aero_wind_slope_ns = aero_wind_slope(s, wind_m_s, p.speed_rad_s);
    w.model.generator_slope_nms_per_rad = w.generator.slope_nms_per_rad;
    w.model.generator_lag_s = std::isfinite(w.generator.lag_s) ? w.generator.lag_s : 0.0;
    w.with_generator = linear_drivetrain(w.model, false);
    w.torque_held = linear_drivetrain(w.model, true);
    w.modes = modes_of(w.with_generator.a);
    w.modes_torque_held = modes_of(w.torque_held.a);
    w.torsional = torsional_mode(w.model);
    return w;
}
