// Shared types of the model: the lag memory, the generator state record and
// the rpm conversion constant. Every stored quantity is a 32-bit float,
// counters are 32-bit signed, flags one-byte booleans.
#ifndef GENERATOR_GLOBAL_H
#define GENERATOR_GLOBAL_H

#include <cstdint>

// Eleven decimals on purpose: the rpm conversion is defined with this value,
// not with the double closest to pi.
constexpr double PI = 3.14159265359;

// Memory of one step-aware first-order lag.
struct TFIRSTORDERVAR {
    float TAU;              // time constant, s
    float X1;               // input of the latest evaluation
    float Y1;               // output of the latest evaluation
    float X1_OLD;           // input at the end of the previous step
    float Y1_OLD;           // output at the end of the previous step
    std::int32_t STEPNO1;   // step number of the latest evaluation
};

// Quantities fixed once the parameters are latched, kept so that a call
// neither converts them nor forms their quotients again. Each is the very
// value the formulas form from the latched floats (a conversion, a product
// or quotient that the written order evaluates first, or a result that
// depends on latched values alone), so every result keeps its bits.
struct TLATCHED {
    double OMEGA_S;             // OMEGA_S
    double M_N_PER_SLIP_N;      // M_N / SLIP_N
    double SOFTSTART_LIMIT;     // M_N x M_SOFTSTART
    double KIP_LIMIT;           // M_N x M_KIP
    double T_SOFTSTART;         // T_SOFTSTART
    double A;                   // A
    double B;                   // B
    double C;                   // C
    double PE_N;                // PE_N
    double GEARBOX_RATIO;       // GEARBOX_RATIO
    double BRAKE_FULL;          // -BRAKE_TORQUE_ND x M_N
    double BRAKE_THRESHOLD;     // GEARBOX_RATIO x BRAKE_RPMLOW
    double BRAKE_SLOPE;         // BRAKE_FULL / BRAKE_THRESHOLD
    float BRAKE_AHEAD;          // BRAKE_FULL x sign +1, rounded: the full brake torque
    float BRAKE_ASTERN;         // BRAKE_FULL x sign -1, rounded
    float BRAKE_AT_REST;        // BRAKE_FULL x sign 0, rounded (a zero, or NaN for a non-finite torque)
};

// The generator: parameters latched on the first call, derived values,
// cut-in state, time-step tracking and both lag memories. Plain data with
// no pointers: whoever owns one (the module, an FMU instance, a test) may
// copy it to save and restore the generator.
struct TSLIP_GENERATOR {
    bool INIT;                  // true until the first call has produced its outputs
    std::int32_t STEPNO;        // number of recognised time steps (wraps)
    float DELTAT;               // length of the latest recognised step, s
    float TIME_OLD;             // time of the latest recognised step, s
    bool CONNECTED;             // generator is cut in
    float TAU;                  // generator torque lag time constant, s
    float T_SOFTSTART;          // soft-start window length, s
    float M_SOFTSTART;          // soft-start torque limit, per unit
    float CUTIN_TIMESTAMP;      // time of the latest cut-in, s
    float M_N;                  // rated generator torque, N*m
    float PE_N;                 // rated electrical power, W
    float OMEGA_N;              // rated generator speed, rad/s
    float OMEGA_S;              // synchronous generator speed, rad/s
    float SLIP_N;               // rated slip
    float M_KIP;                // pull-out torque limit, per unit
    float GEARBOX_RATIO;        // generator speed / low-speed shaft speed
    float P_LOSS[3];            // loss curve points, per unit (P_LOSS[0] is the first)
    float A;                    // quadratic loss coefficient, per unit
    float B;                    // linear loss coefficient, per unit
    float C;                    // constant loss coefficient, per unit
    float BRAKE_TORQUE_ND;      // brake torque, per unit
    float BRAKE_RPMLOW;         // brake low-speed threshold, rad/s low-speed shaft
    TFIRSTORDERVAR FILTERVAR;       // generator torque lag
    TFIRSTORDERVAR FILTERVAR_BRAKE; // brake torque lag
    TLATCHED LATCHED;               // derived when the parameters are latched
    // The soft-start line, composed once when the parameters are latched:
    // the printed limit M_SOFTSTART x M_N is fixed from then on. Room for a
    // three-digit exponent, which no product of two floats needs.
    char SOFTSTART_LINE[56];
    std::uint32_t SOFTSTART_LINE_LENGTH;
};

// The state a freshly loaded library starts from: every field zero (no
// step recognised yet, disconnected, both lags at rest, no line composed),
// the first call still to come. Written as "zero, then one field", so a
// field added to the record starts at zero without a place to count.
constexpr TSLIP_GENERATOR INITIAL_SLIP_GENERATOR()
{
    TSLIP_GENERATOR G{};
    G.INIT = true;
    return G;
}
constexpr TSLIP_GENERATOR TSLIP_GENERATOR_INITIAL = INITIAL_SLIP_GENERATOR();

#endif
