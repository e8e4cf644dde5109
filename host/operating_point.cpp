#include "operating_point.h"

#include "ratings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

AeroTorque steady_aero(const AeroSettings &settings, double wind_m_s)
{
    AeroSettings steady = settings;
    steady.wind_steps = {{0.0, wind_m_s}};
    return AeroTorque(steady);
}

OperatingPointSearch find_operating_point(const Scenario &scenario, const AeroTorque &aero, GeneratorProbe &probe)
{
    const GeneratorRatings r = derive_ratings(scenario.generator);
    const double sync = r.synchronous_speed_rad_s / r.gearbox_ratio;  // low-speed shaft
    const double reach = 1.5 * std::max(1.0, r.pullout_torque_pu) * r.rated_slip;
    const double lowest = sync * (1.0 - reach);
    const double highest = sync * (1.0 + reach);
    // Net torque on the drivetrain at a speed; positive accelerates it.
    const auto net = [&](double speed) {
        return aero(0.0, speed) + static_cast<double>(probe.settle(speed).shaft_torque_nm);
    };

    constexpr int GRID = 64;
    std::vector<double> speeds(GRID + 1);
    std::vector<double> nets(GRID + 1);
    for (int i = 0; i <= GRID; ++i) {
        speeds[i] = lowest + (highest - lowest) * i / GRID;
        nets[i] = net(speeds[i]);
    }
    // A stable balance: the net torque falls through zero as the speed rises.
    int cell = -1;
    for (int i = 0; i < GRID; ++i) {
        if (nets[i] > 0.0 && nets[i + 1] <= 0.0 &&
            (cell < 0 || std::fabs(speeds[i] - sync) < std::fabs(speeds[cell] - sync))) {
            cell = i;
        }
    }
    OperatingPointSearch search;
    if (cell < 0) {
        char text[320];
        const double aero_at_sync = aero(0.0, sync);
        if (nets.back() > 0.0) {
            (void)std::snprintf(text, sizeof text,
                                "no operating point: the aerodynamic torque (%.6g N m at synchronous speed) exceeds "
                                "what the generator holds up to 1.5 x its pull-out slip (the torque beyond pull-out)",
                                aero_at_sync);
        } else {
            (void)std::snprintf(text, sizeof text,
                                "no operating point: the aerodynamic torque (%.6g N m at synchronous speed) is below "
                                "what the generator draws as a motor down to 1.5 x its pull-out slip",
                                aero_at_sync);
        }
        search.why_none = text;
        return search;
    }
    double low = speeds[cell];
    double high = speeds[cell + 1];
    for (int i = 0; i < 80 && static_cast<float>(low) != static_cast<float>(high); ++i) {
        const double middle = 0.5 * (low + high);
        (net(middle) > 0.0 ? low : high) = middle;
    }
    // The library sees speeds as floats: the point is one it was given.
    const double speed = static_cast<double>(static_cast<float>(0.5 * (low + high)));
    const ModelOutputs out = probe.settle(speed);
    OperatingPoint p{};
    p.speed_rad_s = speed;
    p.generator_speed_rpm = speed * r.gearbox_ratio / RPM_TO_RAD_S;
    p.slip = (speed * r.gearbox_ratio - r.synchronous_speed_rad_s) / r.synchronous_speed_rad_s;
    p.aero_torque_nm = aero(0.0, speed);
    p.generator_torque_nm = static_cast<double>(out.shaft_torque_nm);
    p.electrical_power_kw = static_cast<double>(out.electrical_power_kw);
    search.point = p;
    return search;
}
