#include "drivetrain.h"

#include "event_firing.h"
#include "event_schedule.h"
#include "ratings.h"

#include <cmath>

namespace {

struct Derivative {
    DrivetrainState rate;  // d/dt of each field
    double aero_torque_nm;
    double transmitted_torque_nm;
    ModelOutputs outputs;
};

class Equations {
public:
    Equations(const Scenario &s, GeneratorModel &model)
        : model_(model), aero_(s.aero), rotor_inertia_(s.drivetrain.rotor_inertia_kgm2),
          generator_inertia_(s.drivetrain.generator_inertia_kgm2 *
                             std::pow(static_cast<double>(s.generator.at(GENERATOR_IN_GEARBOX_RATIO)), 2)),
          total_inertia_(rotor_inertia_ + generator_inertia_), half_rotor_inertia_(0.5 * rotor_inertia_),
          half_generator_inertia_(0.5 * generator_inertia_), torsional_(s.drivetrain.shaft.has_value()),
          stiffness_(torsional_ ? s.drivetrain.shaft->stiffness_nm_per_rad : 0.0),
          damping_(torsional_ ? s.drivetrain.shaft->damping_nms_per_rad : 0.0), half_stiffness_(0.5 * stiffness_)
    {
    }

    bool torsional() const { return torsional_; }

    // Inlined into the integrator, which calls it at every stage.
    // The switches of the stages to come.
    void set_switches(Switches switches) { model_.set_switches(switches); }

    [[gnu::always_inline]] Derivative operator()(double t, const DrivetrainState &y)
    {
        const double aero_torque = aero_(t, y.rotor_speed_rad_s);
        const ModelOutputs outputs = model_.evaluate(t, y.shaft_speed_rad_s);
        const double library_torque = outputs.shaft_torque_nm;
        const double aero_power = aero_torque * y.rotor_speed_rad_s;
        const double library_power = library_torque * y.shaft_speed_rad_s;
        if (torsional_) {
            const double relative = y.rotor_speed_rad_s - y.shaft_speed_rad_s;
            const double transmitted = stiffness_ * y.twist_rad + damping_ * relative;
            return {{(aero_torque - transmitted) / rotor_inertia_, (transmitted + library_torque) / generator_inertia_,
                     relative, aero_power, library_power, damping_ * relative * relative},
                    aero_torque, transmitted, outputs};
        }
        const double acceleration = (aero_torque + library_torque) / total_inertia_;
        return {{acceleration, acceleration, 0.0, aero_power, library_power, 0.0},
                aero_torque, aero_torque - rotor_inertia_ * acceleration, outputs};
    }

    // The twist at which both inertias take the same acceleration from the
    // aerodynamic torque alone, so a run does not start with the shaft ringing.
    double balanced_twist(double t, const DrivetrainState &y) const
    {
        const double share = generator_inertia_ / total_inertia_;
        return aero_(t, y.rotor_speed_rad_s) * share / stiffness_;
    }

    // d/dt of stored_energy along the equations of motion, from the rates
    // alone: no torque enters, so it is independent of the balance's terms.
    double stored_energy_rate(const DrivetrainState &y, const DrivetrainState &rate) const
    {
        const double spring = torsional_ ? stiffness_ * y.twist_rad * rate.twist_rad : 0.0;
        return rotor_inertia_ * y.rotor_speed_rad_s * rate.rotor_speed_rad_s +
               generator_inertia_ * y.shaft_speed_rad_s * rate.shaft_speed_rad_s + spring;
    }

    double stored_energy(const DrivetrainState &y) const
    {
        const double spring = torsional_ ? half_stiffness_ * y.twist_rad * y.twist_rad : 0.0;
        return half_rotor_inertia_ * y.rotor_speed_rad_s * y.rotor_speed_rad_s +
               half_generator_inertia_ * y.shaft_speed_rad_s * y.shaft_speed_rad_s + spring;
    }

private:
    GeneratorModel &model_;
    AeroTorque aero_;
    // Constant over the run, each formed once by the expression the
    // equations would form it by.
    double rotor_inertia_;
    double generator_inertia_;
    double total_inertia_;
    double half_rotor_inertia_;
    double half_generator_inertia_;
    bool torsional_;
    double stiffness_;
    double damping_;
    double half_stiffness_;
};

DrivetrainState advanced(const DrivetrainState &y, const DrivetrainState &rate, double h)
{
    DrivetrainState r;
    r.rotor_speed_rad_s = y.rotor_speed_rad_s + h * rate.rotor_speed_rad_s;
    r.shaft_speed_rad_s = y.shaft_speed_rad_s + h * rate.shaft_speed_rad_s;
    r.twist_rad = y.twist_rad + h * rate.twist_rad;
    r.aero_energy = y.aero_energy + h * rate.aero_energy;
    r.library_work = y.library_work + h * rate.library_work;
    r.damping_energy = y.damping_energy + h * rate.damping_energy;
    return r;
}

// y + h * (w1 k1 + w2 k2 + w3 k3 + w4 k4)
DrivetrainState combined(const DrivetrainState &y, double h, const DrivetrainState *rates[], const double weights[], int n)
{
    DrivetrainState blend{};
    for (int i = 0; i < n; ++i) {
        blend.rotor_speed_rad_s += weights[i] * rates[i]->rotor_speed_rad_s;
        blend.shaft_speed_rad_s += weights[i] * rates[i]->shaft_speed_rad_s;
        blend.twist_rad += weights[i] * rates[i]->twist_rad;
        blend.aero_energy += weights[i] * rates[i]->aero_energy;
        blend.library_work += weights[i] * rates[i]->library_work;
        blend.damping_energy += weights[i] * rates[i]->damping_energy;
    }
    return advanced(y, blend, h);
}

std::string switch_words(const SwitchEvent &e)
{
    std::string words;
    if (e.generator_on) {
        words += std::string("generator ") + (*e.generator_on ? "on" : "off");
    }
    if (e.brake_on) {
        words += std::string(words.empty() ? "" : ", ") + "brake " + (*e.brake_on ? "on" : "off");
    }
    return words;
}

} // namespace

bool DrivetrainState::finite() const
{
    return std::isfinite(rotor_speed_rad_s) && std::isfinite(shaft_speed_rad_s) && std::isfinite(twist_rad) &&
           std::isfinite(aero_energy) && std::isfinite(library_work) && std::isfinite(damping_energy);
}

double generator_speed_rpm(double shaft_speed_rad_s, double gearbox_ratio)
{
    return shaft_speed_rad_s * gearbox_ratio / RPM_TO_RAD_S;
}

RunRecord run_drivetrain(const Scenario &s, GeneratorModel &model, const std::vector<SampleSink *> &sinks)
{
    Equations f(s, model);
    const double ratio = s.generator.at(GENERATOR_IN_GEARBOX_RATIO);
    const double h = s.time.step_s;
    const long long steps = s.time.step_count();

    DrivetrainState y;
    y.rotor_speed_rad_s = s.initial.rotor_speed_rpm * RPM_TO_RAD_S;
    y.shaft_speed_rad_s = y.rotor_speed_rad_s;
    if (s.drivetrain.shaft) {
        y.twist_rad = f.balanced_twist(s.time.start_s, y);
    }
    Switches switches{s.initial.generator_on, s.initial.brake_on};
    EventSchedule schedule(s.events, h);
    std::vector<bool> fired(s.events.size(), false);

    RunRecord record;
    record.kinetic_energy_start = f.stored_energy(y);
    double stored = record.kinetic_energy_start;  // of y, as the step ends
    const double half_h = h / 2;
    // A step's start is the previous step's end, formed by the same expression.
    double t_next = s.time.start_s + static_cast<double>(0) * h;
    for (long long n = 0; n <= steps; ++n) {
        const double t = t_next;
        t_next = s.time.start_s + static_cast<double>(n + 1) * h;
        if (!y.finite()) {
            record.finite = false;
            record.non_finite_time_s = t;
            break;
        }
        if (!schedule.quiet(t)) {
            for (const std::size_t i : schedule.due(t, generator_speed_rpm(y.shaft_speed_rad_s, ratio))) {
                const SwitchEvent &e = s.events[i];
                fired[i] = true;
                apply_switches(e, switches.generator_on, switches.brake_on);
                record.events.push_back({e.line, switch_words(e), true, t});
            }
        }

        f.set_switches(switches);
        const Derivative k1 = f(t, y);
        const Sample sample{n, t, y, switches, model.connected(), model.window_open(), k1.aero_torque_nm,
                            k1.transmitted_torque_nm, k1.outputs};
        for (SampleSink *sink : sinks) {
            sink->take(sample);
        }
        if (n == steps) {
            break;
        }

        double quadrature = 0.0;  // of the stored energy's rate over the stages
        if (s.time.method == Integrator::RungeKutta4) {
            const double t_half = s.time.start_s + (static_cast<double>(n) + 0.5) * h;
            const DrivetrainState y2 = advanced(y, k1.rate, half_h);
            const Derivative k2 = f(t_half, y2);
            const DrivetrainState y3 = advanced(y, k2.rate, half_h);
            const Derivative k3 = f(t_half, y3);
            const DrivetrainState y4 = advanced(y, k3.rate, h);
            const Derivative k4 = f(t_next, y4);
            const DrivetrainState *rates[] = {&k1.rate, &k2.rate, &k3.rate, &k4.rate};
            const double weights[] = {1.0 / 6, 2.0 / 6, 2.0 / 6, 1.0 / 6};
            quadrature = h * (weights[0] * f.stored_energy_rate(y, k1.rate) + weights[1] * f.stored_energy_rate(y2, k2.rate) +
                              weights[2] * f.stored_energy_rate(y3, k3.rate) + weights[3] * f.stored_energy_rate(y4, k4.rate));
            y = combined(y, h, rates, weights, 4);
        } else {
            const DrivetrainState y2 = advanced(y, k1.rate, h);
            const Derivative k2 = f(t_next, y2);
            const DrivetrainState *rates[] = {&k1.rate, &k2.rate};
            const double weights[] = {0.5, 0.5};
            quadrature = h * 0.5 * (f.stored_energy_rate(y, k1.rate) + f.stored_energy_rate(y2, k2.rate));
            y = combined(y, h, rates, weights, 2);
        }
        if (!f.torsional()) {
            y.shaft_speed_rad_s = y.rotor_speed_rad_s;
        }
        const double stored_before = stored;
        stored = f.stored_energy(y);
        record.integration_error_j += std::fabs(stored - stored_before - quadrature);
    }
    record.kinetic_energy_end = stored;
    for (std::size_t i = 0; i < s.events.size(); ++i) {
        if (!fired[i]) {
            record.events.push_back({s.events[i].line, switch_words(s.events[i]), false, NAN});
        }
    }
    return record;
}
