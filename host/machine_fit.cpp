#include "machine_fit.h"

#include "number_text.h"
#include "parameter_table.h"
#include "ratings.h"

#include <algorithm>
#include <cmath>

namespace {

std::string text(double value)
{
    return shortest(value);
}

std::string round_text(double value, int digits)
{
    char buffer[64];
    (void)std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    return buffer;
}

void require_positive(double value, const std::string &key, const std::string &what)
{
    if (!(value > 0.0) || !std::isfinite(value)) {
        throw FitRefusal(key, what + " must be a positive number, not " + text(value));
    }
}

void require_not_negative(double value, const std::string &key, const std::string &what)
{
    if (!(value >= 0.0) || !std::isfinite(value)) {
        throw FitRefusal(key, what + " must not be negative, not " + text(value));
    }
}

// Rated slip on a line of `slope` N m per unit slip through the rated duty:
// a torque directly; a shaft power P = slope s (1 + s) omega_s, solved for s.
double rated_slip_on_line(double slope, double omega_s, const RatedDuty &duty)
{
    if (duty.torque_nm) {
        return *duty.torque_nm / slope;
    }
    const double p = *duty.shaft_power_kw * 1000.0;
    return 2.0 * p / (slope * omega_s) / (1.0 + std::sqrt(1.0 + 4.0 * p / (slope * omega_s)));
}

} // namespace

MachineFit fit_circuit(const EquivalentCircuit &c, const RatedDuty &duty)
{
    if (c.poles <= 0 || c.poles % 2 != 0) {
        throw FitRefusal("poles", "the number of poles must be even and positive, not " + std::to_string(c.poles));
    }
    require_positive(c.frequency_hz, "frequency_hz", "the frequency");
    require_positive(c.voltage_v, "voltage_v", "the voltage");
    require_positive(c.r2_ohm, "r2_ohm", "the rotor resistance R2 (without it the machine makes no torque from slip)");
    require_positive(c.xm_ohm, "xm_ohm", "the magnetising reactance Xm");
    require_not_negative(c.r1_ohm, "r1_ohm", "the stator resistance R1");
    require_not_negative(c.x1_ohm, "x1_ohm", "the stator reactance X1");
    require_not_negative(c.x2_ohm, "x2_ohm", "the rotor reactance X2");
    const std::string duty_key = duty.torque_nm ? "rated_torque_nm" : "rated_power_kw";
    require_positive(duty.torque_nm ? *duty.torque_nm : *duty.shaft_power_kw, duty_key,
                     duty.torque_nm ? "the rated torque" : "the rated power");

    MachineFit fit;
    fit.synchronous_speed_rpm = circuit_synchronous_speed_rpm(c);
    const double omega_s = fit.synchronous_speed_rpm * RPM_TO_RAD_S;
    const double slope = circuit_tangent_nm_per_slip(c);
    const CircuitPeak peak = circuit_generating_peak(c);
    const double slip_n = rated_slip_on_line(slope, omega_s, duty);
    const double torque_n = slope * slip_n;
    if (!(torque_n < peak.torque_nm) || !(slip_n < peak.slip)) {
        throw FitRefusal(duty_key, "no generating operating point: the rated duty needs " + round_text(torque_n, 6) +
                                       " N m, and the circuit's generating torque peaks at " +
                                       round_text(peak.torque_nm, 6) + " N m (slip " +
                                       round_text(100.0 * peak.slip, 4) + " %)");
    }
    fit.rated_speed_rpm = fit.synchronous_speed_rpm * (1.0 + slip_n);
    fit.rated_power_kw = torque_n * fit.rated_speed_rpm * RPM_TO_RAD_S / 1000.0;
    fit.pullout_torque_pu = peak.torque_nm / torque_n;
    const double pe_n = fit.rated_power_kw * 1000.0;
    const double loss_0 = circuit_at_slip(c, 0.0).copper_loss_w();
    const double loss_half = circuit_at_slip(c, slip_n / 2.0).copper_loss_w();
    const double loss_rated = circuit_at_slip(c, slip_n).copper_loss_w();
    // The curve passes through loss_1 at zero slip, loss_2 + loss_1 / 2 at
    // half rated slip and loss_3 at rated slip.
    fit.loss_pu[0] = loss_0 / pe_n;
    fit.loss_pu[1] = loss_half / pe_n - fit.loss_pu[0] / 2.0;
    fit.loss_pu[2] = loss_rated / pe_n;

    fit.derivation = {
        "rated_power_kw: rated torque " + round_text(torque_n, 8) + " N m x rated speed",
        "synchronous_speed_rpm: 120 x " + text(c.frequency_hz) + " Hz / " + std::to_string(c.poles) + " poles",
        "rated_speed_rpm: rated slip " + round_text(100.0 * slip_n, 6) + " % on the circuit's tangent at synchronous speed, " +
            round_text(slope, 7) + " N m per unit slip" +
            (duty.torque_nm ? " (rated torque " + text(*duty.torque_nm) + " N m)"
                            : " (rated shaft power " + text(*duty.shaft_power_kw) + " kW)"),
        "pullout_torque_pu: the circuit's generating peak, " + round_text(peak.torque_nm, 7) + " N m at " +
            round_text(100.0 * peak.slip, 4) + " % slip",
        "loss_1_pu: the circuit's copper losses at zero slip, " + round_text(loss_0, 6) + " W",
        "loss_2_pu: copper losses at half rated slip, " + round_text(loss_half, 6) + " W, less loss_1 / 2",
        "loss_3_pu: copper losses at rated slip, " + round_text(loss_rated, 6) + " W",
    };
    fit.unknowns = {
        "iron, friction and windage losses (the circuit has no core-loss branch)",
        "the curve's bend away from the line: the line is its tangent at synchronous speed (see the table)",
    };
    fit.reference_name = "circuit";
    fit.reference = [c](double slip) {
        const CircuitOperatingPoint p = circuit_at_slip(c, slip);
        const double omega = circuit_synchronous_speed_rpm(c) * RPM_TO_RAD_S * (1.0 + slip);
        return ReferencePoint{p.torque_nm, p.torque_nm * omega - p.copper_loss_w()};
    };
    fit.reference_peak_slip = peak.slip;
    return fit;
}

MachineFit fit_nameplate(const NameplateData &n)
{
    require_positive(n.synchronous_speed_rpm, "synchronous_speed_rpm", "the synchronous speed");
    require_positive(n.rated_speed_rpm, "rated_speed_rpm", "the rated speed");
    if (!(n.rated_speed_rpm > n.synchronous_speed_rpm)) {
        throw FitRefusal("rated_speed_rpm",
                         "no generating operating point: the rated speed " + text(n.rated_speed_rpm) +
                             " rpm is not above the synchronous speed " + text(n.synchronous_speed_rpm) +
                             " rpm (a motor's rating; as a generator the same slip is " +
                             text(2.0 * n.synchronous_speed_rpm - n.rated_speed_rpm) + " rpm)");
    }
    if (!(n.pullout_ratio > 1.0) || !std::isfinite(n.pullout_ratio)) {
        throw FitRefusal("pullout_ratio", "no generating operating point: a pull-out ratio of " +
                                                  text(n.pullout_ratio) +
                                                  " leaves no rated torque below the pull-out torque; it must exceed 1");
    }
    if (!(n.efficiency > 0.0 && n.efficiency <= 1.0)) {
        throw FitRefusal("efficiency", "the efficiency at rated load must be above 0 and at most 1, not " + text(n.efficiency));
    }
    const std::string duty_key = n.torque_nm ? "rated_torque_nm" : "rated_power_kw";
    require_positive(n.torque_nm ? *n.torque_nm : *n.electrical_power_kw, duty_key,
                     n.torque_nm ? "the rated torque" : "the rated power");
    require_not_negative(n.no_load_loss_kw, "no_load_loss_kw", "the no-load loss");

    MachineFit fit;
    fit.synchronous_speed_rpm = n.synchronous_speed_rpm;
    fit.rated_speed_rpm = n.rated_speed_rpm;
    const double omega_n = n.rated_speed_rpm * RPM_TO_RAD_S;
    // The model's rated power is the shaft power at rated speed; a nameplate
    // gives the electrical output, which is efficiency times that.
    fit.rated_power_kw = n.torque_nm ? *n.torque_nm * omega_n / 1000.0 : *n.electrical_power_kw / n.efficiency;
    const double pe_n = fit.rated_power_kw * 1000.0;
    const double loss_rated = 1.0 - n.efficiency;
    const double loss_0 = n.no_load_loss_kw * 1000.0 / pe_n;
    if (loss_0 > loss_rated) {
        throw FitRefusal("no_load_loss_kw", "the no-load loss " + text(n.no_load_loss_kw) +
                                                " kW exceeds the whole loss at rated load, " +
                                                round_text(loss_rated * fit.rated_power_kw, 6) + " kW");
    }
    fit.pullout_torque_pu = n.pullout_ratio;
    // The load loss grows with the square of the current, that is of the
    // torque on the line: loss_1 + (loss_3 - loss_1) x^2 in rated slips x.
    fit.loss_pu[0] = loss_0;
    fit.loss_pu[1] = loss_0 / 2.0 + (loss_rated - loss_0) / 4.0;
    fit.loss_pu[2] = loss_rated;
    const double slip_n = (n.rated_speed_rpm - n.synchronous_speed_rpm) / n.synchronous_speed_rpm;
    const double torque_n = pe_n / omega_n;
    fit.derivation = {
        n.torque_nm ? "rated_power_kw: rated torque " + text(*n.torque_nm) + " N m x rated speed"
                    : "rated_power_kw: shaft power at rated load, " + text(*n.electrical_power_kw) + " kW output / efficiency " +
                          text(n.efficiency),
        "synchronous_speed_rpm: the nameplate's",
        "rated_speed_rpm: the nameplate's (rated slip " + round_text(100.0 * slip_n, 6) + " %, rated torque " +
            round_text(torque_n, 7) + " N m)",
        "pullout_torque_pu: the nameplate's pull-out ratio",
        "loss_1_pu: " + std::string(n.no_load_loss_kw > 0.0 ? "the given no-load loss" : "no no-load loss given: 0"),
        "loss_2_pu: the load loss taken to grow with the square of the torque",
        "loss_3_pu: 1 - efficiency at rated load",
    };
    fit.unknowns = {
        "the curve beyond the rated point: the reference column is Kloss's estimate from the rated slip and the pull-out ratio",
        "the pull-out slip (Kloss's estimate: " + round_text(100.0 * slip_n * (n.pullout_ratio + std::sqrt(n.pullout_ratio * n.pullout_ratio - 1.0)), 4) + " %)",
        std::string("the split of the loss between no-load (iron, friction, magnetising) and load losses") +
            (n.no_load_loss_kw > 0.0 ? "" : ": all of it taken as load loss"),
        "the electrical power away from the rated point, and anything of the motoring side",
    };
    fit.reference_name = "Kloss estimate";
    const double k = n.pullout_ratio;
    const double slip_k = slip_n * (k + std::sqrt(k * k - 1.0));
    fit.reference = [k, slip_k, torque_n](double slip) {
        const double torque = slip == 0.0 ? 0.0 : 2.0 * k * torque_n / (slip / slip_k + slip_k / slip);
        return ReferencePoint{torque, std::nullopt};
    };
    fit.reference_peak_slip = slip_k;
    return fit;
}

void apply_fit(const MachineFit &fit, GeneratorParameters &parameters)
{
    auto set = [&parameters](int channel, double value) {
        const auto &table = generator_parameter_channels();
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (table[i].channel == channel) {
                parameters.values[i] = static_cast<float>(value);
            }
        }
    };
    set(GENERATOR_IN_RATED_POWER, fit.rated_power_kw);
    set(GENERATOR_IN_SYNC_SPEED, fit.synchronous_speed_rpm);
    set(GENERATOR_IN_RATED_SPEED, fit.rated_speed_rpm);
    set(GENERATOR_IN_M_KIP, fit.pullout_torque_pu);
    set(GENERATOR_IN_P_LOSS_1, fit.loss_pu[0]);
    set(GENERATOR_IN_P_LOSS_2, fit.loss_pu[1]);
    set(GENERATOR_IN_P_LOSS_3, fit.loss_pu[2]);
}

ModelOperatingPoint model_at_slip(const GeneratorParameters &parameters, double slip)
{
    const LatchedRatings r = latched_ratings(parameters);
    const double torque_n = r.rated_torque_nm;
    const double limit = parameters.at(GENERATOR_IN_M_KIP) * torque_n;
    const double torque = std::clamp(torque_n / static_cast<double>(r.rated_slip) * slip, -limit, limit);
    const double x = slip / static_cast<double>(r.rated_slip);
    const double loss = ((static_cast<double>(r.loss_a) * x + r.loss_b) * x + r.loss_c) * r.rated_power_w;
    const double omega = static_cast<double>(r.synchronous_speed_rad_s) * (1.0 + slip);
    return {torque, omega * torque - loss};
}

namespace {

// Rated slips from motoring through the rated point to past both limits:
// the line's clip and the reference curve's peak.
std::vector<double> table_slips(const MachineFit &fit, double slip_n)
{
    std::vector<double> slips = {-2.0, -1.0, -0.5, 0.5, 1.0, 1.5, 2.0, 3.0, 5.0, 10.0};
    std::transform(slips.begin(), slips.end(), slips.begin(), [slip_n](double multiple) { return multiple * slip_n; });
    slips.push_back(0.0);
    slips.push_back(fit.pullout_torque_pu * slip_n);
    slips.push_back(fit.reference_peak_slip);
    slips.push_back(2.0 * fit.reference_peak_slip);
    return slips;
}

} // namespace

std::vector<DeviationRow> deviation_table(const MachineFit &fit, const GeneratorParameters &parameters,
                                          std::optional<int> points)
{
    const LatchedRatings r = latched_ratings(parameters);
    std::vector<double> slips;
    if (points) {
        const double reach = 2.0 * fit.reference_peak_slip;
        slips.reserve(static_cast<std::size_t>(*points));
        for (int i = 0; i < *points; ++i) {
            slips.push_back(-reach + 2.0 * reach * i / (*points - 1));
        }
    } else {
        slips = table_slips(fit, r.rated_slip);
    }
    std::sort(slips.begin(), slips.end());
    slips.erase(std::unique(slips.begin(), slips.end(),
                            [](double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b)); }),
                slips.end());
    std::vector<DeviationRow> rows;
    for (double s : slips) {
        const ReferencePoint ref = fit.reference(s);
        const ModelOperatingPoint model = model_at_slip(parameters, s);
        rows.push_back({s, fit.synchronous_speed_rpm * (1.0 + s), ref.torque_nm, model.torque_nm, ref.electrical_power_w,
                        model.electrical_power_w});
    }
    return rows;
}
