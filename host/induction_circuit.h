#pragma once
// An induction machine as its per-phase equivalent circuit, in the form
// OpenFAST's ServoDyn takes it (its Thevenin generator inputs): stator R1 +
// jX1, magnetising branch jXm, rotor R2/slip + jX2, fed at a line voltage.
// Slip and torque are counted as a generator counts them: positive above
// synchronous speed, where the machine takes torque from the shaft.
struct EquivalentCircuit {
    int poles = 0;
    double frequency_hz = 0.0;
    double voltage_v = 0.0;  // line to line
    double r1_ohm = 0.0, r2_ohm = 0.0, x1_ohm = 0.0, x2_ohm = 0.0, xm_ohm = 0.0;
};

double circuit_synchronous_speed_rpm(const EquivalentCircuit &circuit);

// Torque on the generator shaft and the copper losses of all three phases.
struct CircuitOperatingPoint {
    double torque_nm;
    double stator_copper_w;
    double rotor_copper_w;
    double copper_loss_w() const { return stator_copper_w + rotor_copper_w; }
};

// The torque from the stator and magnetising branch reduced to their
// Thevenin equivalent (ServoDyn's own formula); the losses from the
// currents of the whole circuit.
CircuitOperatingPoint circuit_at_slip(const EquivalentCircuit &circuit, double slip);

// The torque from the currents of the whole circuit (air-gap power over
// synchronous speed): the same torque without the Thevenin reduction.
double circuit_torque_from_currents(const EquivalentCircuit &circuit, double slip);

// d torque / d slip at synchronous speed, N m per unit slip.
double circuit_tangent_nm_per_slip(const EquivalentCircuit &circuit);

// The largest generating torque and the slip where it is reached.
struct CircuitPeak {
    double slip;
    double torque_nm;
};
CircuitPeak circuit_generating_peak(const EquivalentCircuit &circuit);
