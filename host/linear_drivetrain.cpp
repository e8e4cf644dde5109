#include "linear_drivetrain.h"

#include <algorithm>
#include <cmath>

namespace {

Matrix zeros(std::size_t rows, std::size_t columns)
{
    return Matrix(rows, std::vector<double>(columns, 0.0));
}

std::size_t index_of(const std::vector<std::string> &names, const std::string &name)
{
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

} // namespace

double spring_share(const SmallSignalDrivetrain &model, const StateSpace &s, std::complex<double> eigenvalue)
{
    const std::vector<std::complex<double>> v = eigenvector(s.a, eigenvalue);
    const double twist = std::abs(v[index_of(s.states, "twist_rad")]);
    const double rotor = std::abs(v[index_of(s.states, "rotor_speed_rad_s")]);
    const double generator = std::abs(v[index_of(s.states, "shaft_speed_rad_s")]);
    const double spring = *model.stiffness_nm_per_rad * twist * twist;
    return spring / (spring + model.rotor_inertia_kgm2 * rotor * rotor + model.generator_inertia_kgm2 * generator * generator);
}

StateSpace linear_drivetrain(const SmallSignalDrivetrain &m, bool generator_torque_held)
{
    StateSpace s;
    const bool shaft = m.stiffness_nm_per_rad.has_value();
    const bool lag_state = !generator_torque_held && m.generator_lag_s > 0.0;
    const double slope = generator_torque_held ? 0.0 : m.generator_slope_nms_per_rad;
    if (shaft) {
        s.states = {"twist_rad", "rotor_speed_rad_s", "shaft_speed_rad_s"};
    } else {
        s.states = {"rotor_speed_rad_s"};
    }
    if (lag_state) {
        s.states.emplace_back("generator_torque_nm");
    }
    s.inputs = {"wind_speed_m_s", "rotor_torque_nm"};
    s.outputs = {"rotor_speed_rad_s", "shaft_speed_rad_s", "shaft_torque_nm", "generator_torque_nm"};
    const std::size_t n = s.states.size();
    s.a = zeros(n, n);
    s.b = zeros(n, 2);
    s.c = zeros(4, n);
    s.d = zeros(4, 2);

    const std::size_t wr = index_of(s.states, "rotor_speed_rad_s");
    const std::size_t wg = shaft ? index_of(s.states, "shaft_speed_rad_s") : wr;
    const std::size_t gt = lag_state ? index_of(s.states, "generator_torque_nm") : n;
    const double jr = m.rotor_inertia_kgm2;
    const double jg = m.generator_inertia_kgm2;

    // The generator's torque as a row over the states: its own state, or the
    // slope times the speed when it follows without a lag.
    std::vector<double> generator(n, 0.0);
    if (lag_state) {
        generator[gt] = 1.0;
    } else {
        generator[wg] = slope;
    }

    if (shaft) {
        const std::size_t th = index_of(s.states, "twist_rad");
        const double k = *m.stiffness_nm_per_rad;
        const double c = m.damping_nms_per_rad;
        std::vector<double> transmitted(n, 0.0);  // k theta + c (w_r - w_g)
        transmitted[th] = k;
        transmitted[wr] = c;
        transmitted[wg] = -c;
        s.a[th][wr] = 1.0;
        s.a[th][wg] = -1.0;
        for (std::size_t j = 0; j < n; ++j) {
            s.a[wr][j] = -transmitted[j] / jr;
            s.a[wg][j] = (transmitted[j] + generator[j]) / jg;
        }
        s.a[wr][wr] += m.aero_speed_slope_nms_per_rad / jr;
        s.b[wr][0] = m.aero_wind_slope_ns / jr;
        s.b[wr][1] = 1.0 / jr;
        s.c[2] = transmitted;
    } else {
        const double j_total = jr + jg;
        for (std::size_t j = 0; j < n; ++j) {
            s.a[wr][j] = generator[j] / j_total;
        }
        s.a[wr][wr] += m.aero_speed_slope_nms_per_rad / j_total;
        s.b[wr][0] = m.aero_wind_slope_ns / j_total;
        s.b[wr][1] = 1.0 / j_total;
        // The rigid shaft carries what the rotor does not spend on its own
        // acceleration: T_aero + u - J_r dw/dt.
        const double share = jr / j_total;
        for (std::size_t j = 0; j < n; ++j) {
            s.c[2][j] = -share * generator[j];
        }
        s.c[2][wr] += (1.0 - share) * m.aero_speed_slope_nms_per_rad;
        s.d[2][0] = (1.0 - share) * m.aero_wind_slope_ns;
        s.d[2][1] = 1.0 - share;
    }
    if (lag_state) {
        s.a[gt][wg] = slope / m.generator_lag_s;
        s.a[gt][gt] = -1.0 / m.generator_lag_s;
    }
    s.c[0][wr] = 1.0;
    s.c[1][wg] = 1.0;
    s.c[3] = generator;
    return s;
}

std::vector<Mode> modes_of(const Matrix &a)
{
    std::vector<Mode> modes;
    const double two_pi = 2.0 * std::acos(-1.0);
    for (const std::complex<double> &lambda : eigenvalues(a)) {
        if (lambda.imag() < 0.0) {
            continue;
        }
        const double magnitude = std::abs(lambda);
        Mode mode{lambda, lambda.imag() > 0.0, magnitude / two_pi, lambda.imag() / two_pi,
                  magnitude > 0.0 ? -lambda.real() / magnitude : (lambda.real() == 0.0 ? 0.0 : 1.0)};
        modes.push_back(mode);
    }
    std::stable_sort(modes.begin(), modes.end(), [](const Mode &x, const Mode &y) {
        if (x.oscillating != y.oscillating) {
            return x.oscillating;
        }
        return x.natural_frequency_hz > y.natural_frequency_hz;
    });
    return modes;
}

TorsionalMode torsional_mode(const SmallSignalDrivetrain &model)
{
    TorsionalMode t;
    if (!model.stiffness_nm_per_rad) {
        t.why_none = "no torsional mode: the drivetrain has no torsional shaft (one mass)";
        return t;
    }
    const std::vector<Mode> held = modes_of(linear_drivetrain(model, true).a);
    const auto oscillating = std::find_if(held.begin(), held.end(), [](const Mode &m) { return m.oscillating; });
    if (oscillating != held.end()) {
        t.torque_held = *oscillating;
    }
    if (!t.torque_held) {
        t.why_none = "no torsional mode: the shaft's mode is overdamped";
        return t;
    }
    // Of the modes with the generator, the one that works the shaft hardest:
    // the largest share of its energy in the shaft's spring. (The generator
    // side's own swing against the slip line's stiffness is a mode too, but
    // one that barely twists the shaft.)
    const StateSpace full = linear_drivetrain(model, false);
    double largest_share = -1.0;
    for (const Mode &m : modes_of(full.a)) {
        if (!m.oscillating) {
            continue;
        }
        const double share = spring_share(model, full, m.eigenvalue);
        if (share > largest_share) {
            largest_share = share;
            t.with_generator = m;
        }
    }
    if (!t.with_generator) {
        t.why_none = "no torsional mode: the generator's damping makes the shaft's mode overdamped";
    }
    return t;
}
