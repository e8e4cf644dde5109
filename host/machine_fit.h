#pragma once
// The slip line's parameters from a machine's published data: from an
// equivalent circuit, or from a nameplate. Only the keys such data can give
// are fitted (rated power and speeds, pull-out limit, the three loss values);
// the drivetrain's keys (lag, soft start, gearbox, brake) come from the user.
#include "induction_circuit.h"
#include "parameter_values.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The rated duty the line passes through: a torque on the generator shaft,
// or the shaft power at rated speed (what the model's rated power is: the
// rated torque times the rated speed).
struct RatedDuty {
    std::optional<double> torque_nm;
    std::optional<double> shaft_power_kw;
};

struct NameplateData {
    std::optional<double> electrical_power_kw;  // output at rated load
    std::optional<double> torque_nm;            // or the rated shaft torque
    double synchronous_speed_rpm = 0.0;
    double rated_speed_rpm = 0.0;
    double pullout_ratio = 0.0;        // pull-out over rated torque
    double efficiency = 0.0;           // electrical output over shaft power, rated load
    double no_load_loss_kw = 0.0;      // optional: the share of loss at zero slip
};

// Data that cannot give a generating operating point, or are no machine:
// `key` names the datum at fault.
class FitRefusal : public std::runtime_error {
public:
    FitRefusal(std::string key, const std::string &why) : std::runtime_error(why), key_(std::move(key)) {}
    const std::string &key() const { return key_; }

private:
    std::string key_;
};

// What the machine's own curve gives at a slip; power absent where the data
// do not say it.
struct ReferencePoint {
    double torque_nm;
    std::optional<double> electrical_power_w;
};

struct MachineFit {
    double rated_power_kw = 0.0;
    double synchronous_speed_rpm = 0.0;
    double rated_speed_rpm = 0.0;
    double pullout_torque_pu = 0.0;
    double loss_pu[3] = {0.0, 0.0, 0.0};
    // One line per fitted key (same order as above) saying how it was found.
    std::vector<std::string> derivation;
    // What the data cannot tell, in words.
    std::vector<std::string> unknowns;
    // The curve the line is compared with, and its name for the table.
    std::string reference_name;
    std::function<ReferencePoint(double slip)> reference;
    double reference_peak_slip = 0.0;
};

MachineFit fit_circuit(const EquivalentCircuit &circuit, const RatedDuty &duty);
MachineFit fit_nameplate(const NameplateData &nameplate);

// Writes the fitted keys into a parameter set (the others are left as they are).
void apply_fit(const MachineFit &fit, GeneratorParameters &parameters);

// The model's steady state against the reference across the slip range.
struct DeviationRow {
    double slip;
    double speed_rpm;
    double reference_torque_nm;
    double model_torque_nm;
    std::optional<double> reference_power_w;
    double model_power_w;
};
// Without `points`, at chosen slips from motoring to past both limits; with
// it, at that many slips evenly from -2 to +2 times the reference's peak slip.
std::vector<DeviationRow> deviation_table(const MachineFit &fit, const GeneratorParameters &parameters,
                                          std::optional<int> points = std::nullopt);

// The model's steady torque and electrical power at a slip (no soft start,
// no lag), from the ratings the library latches.
struct ModelOperatingPoint {
    double torque_nm;
    double electrical_power_w;
};
ModelOperatingPoint model_at_slip(const GeneratorParameters &parameters, double slip);
