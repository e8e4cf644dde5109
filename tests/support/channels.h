// Input arrays for the tests: the reference parameter set and per-call
// channels, filled through the header's channel numbers.
#ifndef GENERATOR_TESTS_CHANNELS_H
#define GENERATOR_TESTS_CHANNELS_H

#include <array>

#include "generator_slip.h"

using Inputs = std::array<float, GENERATOR_INPUT_COUNT>;
using Outputs = std::array<float, GENERATOR_OUTPUT_COUNT>;

inline float &channel(Inputs &in, int number) { return in[GENERATOR_INDEX(number)]; }
inline float torque(const Outputs &out) { return out[GENERATOR_INDEX(GENERATOR_OUT_TORQUE)]; }
inline float power(const Outputs &out) { return out[GENERATOR_INDEX(GENERATOR_OUT_POWER)]; }

struct Parameters {
    float rated_power_kw = 2000.0F;
    float sync_rpm = 1500.0F;
    float rated_rpm = 1515.0F;
    float tau = 0.05F;
    float t_softstart = 0.0F;
    float m_softstart = 0.5F;
    float m_kip = 2.5F;
    float p_loss[3] = {0.0F, 0.0F, 0.0F};
    float gearbox_ratio = 10.0F;
    float brake_torque = 1.5F;
    float brake_tau = 0.2F;
    float brake_rpmlow = 0.1F;
};

struct Call {
    float time;
    float omega;        // low-speed shaft, rad/s
    float onoff;
    float brake = 0.0F;
};

inline Inputs make_inputs(const Parameters &p, const Call &c)
{
    Inputs in{};
    channel(in, GENERATOR_IN_TIME) = c.time;
    channel(in, GENERATOR_IN_OMEGA) = c.omega;
    channel(in, GENERATOR_IN_ONOFF) = c.onoff;
    channel(in, GENERATOR_IN_RATED_POWER) = p.rated_power_kw;
    channel(in, GENERATOR_IN_SYNC_SPEED) = p.sync_rpm;
    channel(in, GENERATOR_IN_RATED_SPEED) = p.rated_rpm;
    channel(in, GENERATOR_IN_TAU) = p.tau;
    channel(in, GENERATOR_IN_T_SOFTSTART) = p.t_softstart;
    channel(in, GENERATOR_IN_M_SOFTSTART) = p.m_softstart;
    channel(in, GENERATOR_IN_M_KIP) = p.m_kip;
    channel(in, GENERATOR_IN_P_LOSS_1) = p.p_loss[0];
    channel(in, GENERATOR_IN_P_LOSS_2) = p.p_loss[1];
    channel(in, GENERATOR_IN_P_LOSS_3) = p.p_loss[2];
    channel(in, GENERATOR_IN_GEARBOX_RATIO) = p.gearbox_ratio;
    channel(in, GENERATOR_IN_BRAKE_TORQUE) = p.brake_torque;
    channel(in, GENERATOR_IN_BRAKE_TAU) = p.brake_tau;
    channel(in, GENERATOR_IN_BRAKE) = c.brake;
    channel(in, GENERATOR_IN_BRAKE_RPMLOW) = p.brake_rpmlow;
    return in;
}

#endif
