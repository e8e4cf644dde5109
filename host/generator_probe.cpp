#include "generator_probe.h"

#include "ratings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Switches ON{true, false};

// The largest power of two not above x.
double power_of_two_below(double x)
{
    return std::ldexp(1.0, static_cast<int>(std::floor(std::log2(x))));
}

} // namespace

GeneratorProbe::GeneratorProbe(generator_slip_fn entry, const GeneratorParameters &parameters, bool inside_softstart_window)
    : model_(entry, parameters)
{
    const GeneratorRatings r = derive_ratings(parameters);
    // Twenty calls per time constant of the lag, settled after forty.
    h_ = power_of_two_below(r.torque_lag_s / 20.0);
    settle_steps_ = static_cast<long long>(std::ceil(40.0 * r.torque_lag_s / h_));
    // A step of a twentieth of the rated slip: far above the float
    // resolution of the speed, small beside the slip line's span.
    speed_step_rad_s_ = 0.05 * r.rated_slip * r.synchronous_speed_rad_s / r.gearbox_ratio;
    time_s_ = h_;
    model_.evaluate(time_s_, r.synchronous_speed_rad_s * (1.0 + 1e-6) / r.gearbox_ratio, ON);
    if (!inside_softstart_window && r.softstart_time_s > 0.0) {
        time_s_ = std::ceil((time_s_ + r.softstart_time_s) / h_) * h_ + h_;
    }
}

ModelOutputs GeneratorProbe::hold(double shaft_speed_rad_s, std::vector<float> *torques)
{
    ModelOutputs out{};
    ModelOutputs previous{};
    for (long long k = 0; k < settle_steps_; ++k) {
        time_s_ += h_;
        out = model_.evaluate(time_s_, shaft_speed_rad_s, ON);
        if (torques != nullptr) {
            torques->push_back(out.shaft_torque_nm);
        }
        if (k > 0 && out.shaft_torque_nm == previous.shaft_torque_nm &&
            out.electrical_power_kw == previous.electrical_power_kw) {
            break;
        }
        previous = out;
    }
    return out;
}

ModelOutputs GeneratorProbe::settle(double shaft_speed_rad_s)
{
    return hold(shaft_speed_rad_s, nullptr);
}

GeneratorSmallSignal GeneratorProbe::small_signal(double shaft_speed_rad_s)
{
    // The library is given the speed as a float: the slope is taken over the
    // speeds it actually saw.
    const auto seen = [](double speed) { return static_cast<double>(static_cast<float>(speed)); };
    const double above = seen(shaft_speed_rad_s + speed_step_rad_s_);
    const double below = seen(shaft_speed_rad_s - speed_step_rad_s_);
    (void)settle(below);
    std::vector<float> response;
    const double settled_below = static_cast<double>(settle(below).shaft_torque_nm);
    const double settled_above = static_cast<double>(hold(above, &response).shaft_torque_nm);

    GeneratorSmallSignal s{(settled_above - settled_below) / (above - below), NAN, speed_step_rad_s_};
    // A settled lag can stop a few float steps short of its input, so a
    // change within four float steps of the torque is no change: there the
    // library's torque does not follow the speed (a limit clips it).
    const float larger = static_cast<float>(std::max(std::fabs(settled_above), std::fabs(settled_below)));
    const double resolution = static_cast<double>(std::nextafter(larger, INFINITY) - larger);
    if (std::fabs(settled_above - settled_below) <= 4.0 * resolution) {
        s.slope_nms_per_rad = 0.0;
        return s;
    }
    // At the new speed the lag's output moves by one factor a per call,
    // a = (2 tau - h) / (2 tau + h), from the first call on: the ratio of its
    // changes, taken over the calls until they have shrunk to about 1/e
    // (where float rounding weighs least), gives tau without needing the
    // final value, which float rounding leaves a few ulps short.
    const auto change = [&response](std::size_t k) {
        return static_cast<double>(response[k + 1]) - static_cast<double>(response[k]);
    };
    if (response.size() < 3 || change(0) == 0.0) {
        s.lag_s = 0.0;  // settled at once: no lag to see
        return s;
    }
    std::size_t last = 1;
    while (last + 2 < response.size() && std::fabs(change(last + 1)) > std::exp(-1.0) * std::fabs(change(0))) {
        ++last;
    }
    const double a = std::pow(change(last) / change(0), 1.0 / static_cast<double>(last));
    s.lag_s = h_ / 2.0 * (1.0 + a) / (1.0 - a);
    return s;
}
