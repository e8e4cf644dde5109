#include "ratings.h"

float library_rpm_to_rad_s(float rpm)
{
    return static_cast<float>(2.0 * static_cast<double>(rpm) * MODEL_PI / 60.0);
}

LatchedRatings latched_ratings(const GeneratorParameters &p)
{
    LatchedRatings r{};
    r.rated_power_w = static_cast<float>(1000.0 * static_cast<double>(p.at(GENERATOR_IN_RATED_POWER)));
    r.synchronous_speed_rad_s = library_rpm_to_rad_s(p.at(GENERATOR_IN_SYNC_SPEED));
    r.rated_speed_rad_s = library_rpm_to_rad_s(p.at(GENERATOR_IN_RATED_SPEED));
    const double omega_s = static_cast<double>(r.synchronous_speed_rad_s);
    r.rated_slip = static_cast<float>((static_cast<double>(r.rated_speed_rad_s) - omega_s) / omega_s);
    r.rated_torque_nm = static_cast<float>(static_cast<double>(r.rated_power_w) /
                                           ((1.0 + static_cast<double>(r.rated_slip)) * omega_s));
    // Through loss_1 at zero slip, loss_2 + loss_1 / 2 at half and loss_3 at rated slip.
    const double p1 = p.at(GENERATOR_IN_P_LOSS_1);
    const double p2 = p.at(GENERATOR_IN_P_LOSS_2);
    const double p3 = p.at(GENERATOR_IN_P_LOSS_3);
    r.loss_c = static_cast<float>(p1);
    r.loss_a = static_cast<float>(-4.0 * p2 + 2.0 * p3);
    r.loss_b = static_cast<float>(p3 - static_cast<double>(r.loss_a) - static_cast<double>(r.loss_c));
    return r;
}

GeneratorRatings derive_ratings(const GeneratorParameters &p)
{
    const LatchedRatings latched = latched_ratings(p);
    GeneratorRatings r{};
    r.synchronous_speed_rad_s = latched.synchronous_speed_rad_s;
    r.rated_speed_rad_s = latched.rated_speed_rad_s;
    r.rated_slip = latched.rated_slip;
    r.rated_torque_nm = latched.rated_torque_nm;
    r.gearbox_ratio = p.at(GENERATOR_IN_GEARBOX_RATIO);
    r.pullout_torque_pu = p.at(GENERATOR_IN_M_KIP);
    r.softstart_torque_pu = p.at(GENERATOR_IN_M_SOFTSTART);
    r.softstart_time_s = p.at(GENERATOR_IN_T_SOFTSTART);
    r.torque_lag_s = p.at(GENERATOR_IN_TAU);
    return r;
}
