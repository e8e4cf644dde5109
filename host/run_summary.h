#pragma once
// What a run did, in the facts a physicist checks: cut-ins and soft-start
// windows, peak torque, energy, final speed and slip, standstill, and whether
// the drivetrain's energy balance closes.
#include "drivetrain.h"

#include <cstdio>
#include <utility>
#include <vector>

using Intervals = std::vector<std::pair<double, double>>;

// Collects the intervals and extremes of a run, step by step.
class RunSummary : public SampleSink {
public:
    explicit RunSummary(double step_s) : step_s_(step_s) {}
    void take(const Sample &sample) override;

    Intervals generator_on, softstart, brake_on;
    const Sample &last() const { return last_; }
    double peak_torque_nm = 0.0, peak_torque_time_s = 0.0;
    double lowest_rotor_speed = 0.0, lowest_rotor_speed_time_s = 0.0;
    double electrical_energy_kwh = 0.0;
    double last_brake_on_s = -1.0;
    double rest_time_s = -1.0;  // first time at rest after the latest brake application

private:
    static void extend(Intervals &intervals, bool on, double t, bool was_on);
    double step_s_;
    Sample last_{};
    bool first_ = true;
};

// A rotor slower than this counts as at rest.
constexpr double REST_SPEED_RAD_S = 1e-3;

struct SummaryContext {
    const Scenario &scenario;
    const GeneratorModel &model;
    const RunRecord &record;
    long softstart_lines;
    std::string csv_path, plot_path, softstart_log_path;
};

void print_summary(std::FILE *out, const RunSummary &summary, const SummaryContext &context);
