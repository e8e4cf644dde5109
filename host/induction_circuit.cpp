#include "induction_circuit.h"

#include "ratings.h"

#include <cmath>
#include <complex>

namespace {

// T(s) = A V^2 s / (C0 + C1 s + C2 s^2), s the generator's slip.
struct TheveninForm {
    double a_v2;  // A V^2, N m
    double c0, c1, c2;
};

TheveninForm thevenin_form(const EquivalentCircuit &c)
{
    const double omega_s = circuit_synchronous_speed_rpm(c) * RPM_TO_RAD_S;
    const double x_stator = c.x1_ohm + c.xm_ohm;
    const double d = c.r1_ohm * c.r1_ohm + x_stator * x_stator;
    const double re1 = c.r1_ohm * c.xm_ohm * c.xm_ohm / d;
    const double xe1 = c.xm_ohm * (c.r1_ohm * c.r1_ohm + c.x1_ohm * x_stator) / d;
    const double x_total = xe1 + c.x2_ohm;
    TheveninForm f{};
    f.a_v2 = c.r2_ohm * c.xm_ohm * c.xm_ohm / (d * omega_s) * c.voltage_v * c.voltage_v;
    f.c0 = c.r2_ohm * c.r2_ohm;
    f.c1 = -2.0 * re1 * c.r2_ohm;
    f.c2 = re1 * re1 + x_total * x_total;
    return f;
}

// Phase currents of the whole circuit at the generator's slip s (the
// machine's own slip is -s). The rotor branch is written as an admittance,
// which stays finite at synchronous speed.
struct Currents {
    std::complex<double> stator, rotor;
};

Currents currents_at(const EquivalentCircuit &c, double slip)
{
    using cd = std::complex<double>;
    const double machine_slip = -slip;
    const cd rotor_admittance = machine_slip / cd(c.r2_ohm, machine_slip * c.x2_ohm);
    const cd gap_impedance = 1.0 / (1.0 / cd(0.0, c.xm_ohm) + rotor_admittance);
    const double phase_voltage = c.voltage_v / std::sqrt(3.0);
    const cd stator = phase_voltage / (cd(c.r1_ohm, c.x1_ohm) + gap_impedance);
    return {stator, stator * gap_impedance * rotor_admittance};
}

} // namespace

double circuit_synchronous_speed_rpm(const EquivalentCircuit &c)
{
    return 120.0 * c.frequency_hz / c.poles;
}

CircuitOperatingPoint circuit_at_slip(const EquivalentCircuit &c, double slip)
{
    const TheveninForm f = thevenin_form(c);
    const Currents i = currents_at(c, slip);
    CircuitOperatingPoint p{};
    p.torque_nm = f.a_v2 * slip / (f.c0 + f.c1 * slip + f.c2 * slip * slip);
    p.stator_copper_w = 3.0 * std::norm(i.stator) * c.r1_ohm;
    p.rotor_copper_w = 3.0 * std::norm(i.rotor) * c.r2_ohm;
    return p;
}

double circuit_torque_from_currents(const EquivalentCircuit &c, double slip)
{
    // Air-gap power 3 |I2|^2 R2 / s_machine flows from the stator into the
    // rotor when motoring; a generator's torque is its negative over omega_s.
    const double omega_s = circuit_synchronous_speed_rpm(c) * RPM_TO_RAD_S;
    const Currents i = currents_at(c, slip);
    return 3.0 * std::norm(i.rotor) * c.r2_ohm / (slip * omega_s);
}

double circuit_tangent_nm_per_slip(const EquivalentCircuit &c)
{
    const TheveninForm f = thevenin_form(c);
    return f.a_v2 / f.c0;
}

CircuitPeak circuit_generating_peak(const EquivalentCircuit &c)
{
    const TheveninForm f = thevenin_form(c);
    const double slip = std::sqrt(f.c0 / f.c2);
    return {slip, f.a_v2 / (2.0 * std::sqrt(f.c0 * f.c2) + f.c1)};
}
