#pragma once
// Collects, step by step, what a run did in the facts a physicist checks:
// switching and soft-start intervals, extremes, energy, standstill and the
// generator speed after the last cut-in (for its settling time). Memory stays
// bounded whatever the number of steps.
#include "drivetrain.h"

#include <optional>
#include <utility>
#include <vector>

using Intervals = std::vector<std::pair<double, double>>;

// The extremes of the generator speed over a run of consecutive steps.
struct SpeedBlock {
    double first_time_s, last_time_s;
    double lowest_rpm, highest_rpm;
};

class RunSummary : public SampleSink {
public:
    RunSummary(double step_s, long long step_count, double gearbox_ratio);
    void take(const Sample &sample) override;

    Intervals generator_on, softstart, brake_on;
    const Sample &last() const { return last_; }
    bool empty() const { return first_; }
    double peak_torque_nm = 0.0, peak_torque_time_s = 0.0;
    double peak_power_kw = 0.0, peak_power_time_s = 0.0;
    // The library's torque at steps where the generator is not connected:
    // it is the brake's alone then (the generator gives none).
    double peak_brake_torque_nm = 0.0;
    double lowest_rotor_speed = 0.0, lowest_rotor_speed_time_s = 0.0;
    double electrical_energy_kwh = 0.0;
    double last_brake_on_s = -1.0;
    // Since the latest brake application: when the rotor first came to rest,
    // when its final stretch at rest began (-1 while it is not at rest), and
    // its lowest speed (signed: below zero it turned backwards).
    double first_rest_s = -1.0;
    double rest_since_s = -1.0;
    double lowest_braked_speed = 0.0, lowest_braked_speed_time_s = 0.0;
    std::optional<double> last_cut_in_s;
    std::vector<SpeedBlock> since_cut_in;  // generator speed from the last cut-in on

private:
    [[gnu::always_inline]] static void extend(Intervals &intervals, bool on, double t, bool was_on);
    template <bool FRESH> [[gnu::always_inline]] void add(const Sample &s);
    template <bool FRESH> [[gnu::always_inline]] void follow_speed(const Sample &s);
    double step_s_;
    long long block_steps_;
    double ratio_;
    long long in_block_ = 0;
    Sample last_{};
    bool first_ = true;
};

// A rotor slower than this counts as at rest.
constexpr double REST_SPEED_RAD_S = 1e-3;
