/*
 * Runs the library's own latch on a local record and copies the results out, so the ratings carry
 * its 32-bit rounding. Each call latches afresh and keeps no state between calls.
 */
#include "ratings.h"

#include "generator/slipgen.h"

const double RPM_TO_RAD_S = 2.0 * PI / 60.0;

namespace {

// The parameters latched as the library latches them: through its input
// frame into its own record, by its own latch.
TSLIP_GENERATOR latched_record(const GeneratorParameters &p)
{
    // Zeroed first, since the next call fills the parameter channels only.
    float input[GENERATOR_INPUT_COUNT] = {};
    write_parameter_channels(p, input);
    TSLIP_GENERATOR record = TSLIP_GENERATOR_INITIAL;
    LATCH_PARAMETERS(record, READ_CHANNELS(input, true));
    return record;
}

} // namespace

LatchedRatings latched_ratings(const GeneratorParameters &p)
{
    const TSLIP_GENERATOR g = latched_record(p);
    // Must follow the field order of LatchedRatings: all are floats, so a swapped pair would
    // compile unnoticed.
    return {g.PE_N, g.OMEGA_S, g.OMEGA_N, g.SLIP_N, g.M_N, g.A, g.B, g.C};
}

GeneratorRatings derive_ratings(const GeneratorParameters &p)
{
    const TSLIP_GENERATOR g = latched_record(p);
    GeneratorRatings r{};
    r.synchronous_speed_rad_s = g.OMEGA_S;
    r.rated_speed_rad_s = g.OMEGA_N;
    r.rated_slip = g.SLIP_N;
    r.rated_torque_nm = g.M_N;
    r.gearbox_ratio = g.GEARBOX_RATIO;
    r.pullout_torque_pu = g.M_KIP;
    r.softstart_torque_pu = g.M_SOFTSTART;
    r.softstart_time_s = g.T_SOFTSTART;
    r.torque_lag_s = g.TAU;
    return r;
}
