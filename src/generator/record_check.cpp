#include "generator/record_check.h"

#include "generator/channels.h"
#include "generator/slipgen.h"

#include <cstddef>
#include <cstring>

namespace {

// Bits, not values, on purpose: a record restored from a checkpoint must hold
// what this latch would form to the bit (a NaN equals itself here, and -0 is
// not +0). The types compared have no padding.
template <typename T> bool SAME_BITS(const T &A, const T &B)
{
    return std::memcmp(&A, &B, sizeof A) == 0;  // NOLINT(bugprone-suspicious-memory-comparison,cert-exp42-c,cert-flp37-c)
}

} // namespace

const char *GENERATOR_RECORD_FAULT(const unsigned char *BYTES)
{
    if (BYTES[offsetof(TSLIP_GENERATOR, INIT)] > 1 || BYTES[offsetof(TSLIP_GENERATOR, CONNECTED)] > 1) {
        return "a flag that is neither true nor false";
    }
    std::uint32_t LENGTH = 0;
    std::memcpy(&LENGTH, BYTES + offsetof(TSLIP_GENERATOR, SOFTSTART_LINE_LENGTH), sizeof LENGTH);
    if (LENGTH > sizeof(TSLIP_GENERATOR{}.SOFTSTART_LINE)) {
        return "a soft-start line longer than its buffer";
    }
    return nullptr;
}

const char *LATCHED_RECORD_MISMATCH(const TSLIP_GENERATOR &G, const float *INPUT)
{
    if (G.INIT) {
        return nullptr;
    }
    TSLIP_GENERATOR R = TSLIP_GENERATOR_INITIAL;
    LATCH_PARAMETERS(R, READ_CHANNELS(INPUT, true));
    const TLATCHED &L = G.LATCHED;
    const TLATCHED &RL = R.LATCHED;
    const bool RATINGS = SAME_BITS(G.TAU, R.TAU) && SAME_BITS(G.T_SOFTSTART, R.T_SOFTSTART) &&
                         SAME_BITS(G.M_SOFTSTART, R.M_SOFTSTART) && SAME_BITS(G.M_N, R.M_N) &&
                         SAME_BITS(G.PE_N, R.PE_N) && SAME_BITS(G.OMEGA_N, R.OMEGA_N) &&
                         SAME_BITS(G.OMEGA_S, R.OMEGA_S) && SAME_BITS(G.SLIP_N, R.SLIP_N) &&
                         SAME_BITS(G.M_KIP, R.M_KIP) && SAME_BITS(G.GEARBOX_RATIO, R.GEARBOX_RATIO) &&
                         SAME_BITS(G.P_LOSS, R.P_LOSS) && SAME_BITS(G.A, R.A) && SAME_BITS(G.B, R.B) &&
                         SAME_BITS(G.C, R.C) && SAME_BITS(G.BRAKE_TORQUE_ND, R.BRAKE_TORQUE_ND) &&
                         SAME_BITS(G.BRAKE_RPMLOW, R.BRAKE_RPMLOW) &&
                         SAME_BITS(G.FILTERVAR_BRAKE.TAU, R.FILTERVAR_BRAKE.TAU);
    if (!RATINGS) {
        return "latched parameters other than those of its input";
    }
    const bool DERIVED = SAME_BITS(L.OMEGA_S, RL.OMEGA_S) && SAME_BITS(L.M_N_PER_SLIP_N, RL.M_N_PER_SLIP_N) &&
                         SAME_BITS(L.SOFTSTART_LIMIT, RL.SOFTSTART_LIMIT) && SAME_BITS(L.KIP_LIMIT, RL.KIP_LIMIT) &&
                         SAME_BITS(L.T_SOFTSTART, RL.T_SOFTSTART) && SAME_BITS(L.A, RL.A) &&
                         SAME_BITS(L.B, RL.B) && SAME_BITS(L.C, RL.C) && SAME_BITS(L.PE_N, RL.PE_N) &&
                         SAME_BITS(L.GEARBOX_RATIO, RL.GEARBOX_RATIO) && SAME_BITS(L.BRAKE_FULL, RL.BRAKE_FULL) &&
                         SAME_BITS(L.BRAKE_THRESHOLD, RL.BRAKE_THRESHOLD) &&
                         SAME_BITS(L.BRAKE_SLOPE, RL.BRAKE_SLOPE) && SAME_BITS(L.BRAKE_AHEAD, RL.BRAKE_AHEAD) &&
                         SAME_BITS(L.BRAKE_ASTERN, RL.BRAKE_ASTERN) && SAME_BITS(L.BRAKE_AT_REST, RL.BRAKE_AT_REST);
    if (!DERIVED) {
        return "derived values other than its latched parameters give";
    }
    if (G.SOFTSTART_LINE_LENGTH != R.SOFTSTART_LINE_LENGTH ||
        std::memcmp(G.SOFTSTART_LINE, R.SOFTSTART_LINE, R.SOFTSTART_LINE_LENGTH) != 0) {
        return "a soft-start line other than its latched parameters give";
    }
    return nullptr;
}
