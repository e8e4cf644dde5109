#pragma once
// The library as the drivetrain sees it: one call per evaluation, with the
// input frame filled from the host's time, shaft speed and switches.
//
// It also follows, call by call, the library's cut-in rule and soft-start
// window from the very floats the library forms (the latched synchronous
// speed of common/parameters), so that the host can report cut-ins and shade
// windows, and can compare the number of calls inside a window with the
// lines the library actually wrote. A test drives this mirror and the
// library's core side by side and holds them equal on every call.
#include "generator_slip.h"
#include "parameter_values.h"

#include <vector>

struct Switches {
    bool generator_on;
    bool brake_on;
};

struct ModelOutputs {
    float shaft_torque_nm;       // on the low-speed shaft, by generator and brake
    float electrical_power_kw;
};

struct CutIn {
    float time_s;
    float last_window_call_s;  // time of the last call inside its soft-start window
    long window_calls;
};

class GeneratorModel {
public:
    // `entry` is the library's generator_slip, however it was found.
    GeneratorModel(generator_slip_fn entry, const GeneratorParameters &parameters);

    // Defined here: the drivetrain calls it four times a step, and the
    // library's call is most of what it does.
    ModelOutputs evaluate(double time_s, double shaft_speed_rad_s, Switches switches)
    {
        set_switches(switches);
        return evaluate(time_s, shaft_speed_rad_s);
    }

    // The same in two parts, for a host that calls several times with the
    // same switches: the library reads its input array afresh on every call
    // (never writing it), so the switch channels need writing only when they
    // change.
    void set_switches(Switches switches)
    {
        generator_on_ = switches.generator_on;
        input_[GENERATOR_INDEX(GENERATOR_IN_ONOFF)] = switches.generator_on ? 1.0F : 0.0F;
        input_[GENERATOR_INDEX(GENERATOR_IN_BRAKE)] = switches.brake_on ? 1.0F : 0.0F;
    }
    [[gnu::always_inline]] ModelOutputs evaluate(double time_s, double shaft_speed_rad_s)
    {
        const float time = static_cast<float>(time_s);
        const float speed = static_cast<float>(shaft_speed_rad_s);
        input_[GENERATOR_INDEX(GENERATOR_IN_TIME)] = time;
        input_[GENERATOR_INDEX(GENERATOR_IN_OMEGA)] = speed;
        entry_(&input_count_, input_, &output_count_, output_);
        ++calls_;
        if (!generator_on_) {  // switched off, disconnected
            connected_ = false;
        } else if (!connected_) {
            follow_cut_in(time, speed);
        }
        // Judged on the unrounded difference, as the library judges it.
        window_open_ = connected_ && static_cast<double>(time) - cut_in_time_ < softstart_time_;
        if (window_open_) {
            count_window_call(time);
        }
        return {output_[GENERATOR_INDEX(GENERATOR_OUT_TORQUE)], output_[GENERATOR_INDEX(GENERATOR_OUT_POWER)]};
    }

    bool connected() const { return connected_; }
    bool window_open() const { return window_open_; }  // on the latest call
    const std::vector<CutIn> &cut_ins() const { return cut_ins_; }
    long window_calls() const { return window_calls_; }
    long long calls() const { return calls_; }

private:
    void follow_cut_in(float time, float speed);
    void count_window_call(float time);

    generator_slip_fn entry_;
    int32_t input_count_ = GENERATOR_INPUT_COUNT;
    int32_t output_count_ = GENERATOR_OUTPUT_COUNT;
    float input_[GENERATOR_INPUT_COUNT] = {};  // the azimuth channel stays 0
    bool generator_on_ = false;
    float output_[GENERATOR_OUTPUT_COUNT] = {};
    float ratio_;
    float synchronous_speed_;
    double softstart_time_;   // the channel's float, widened once
    double cut_in_time_ = 0.0;  // the latest cut-in's float time, widened
    bool connected_ = false;
    bool window_open_ = false;
    std::vector<CutIn> cut_ins_;
    long window_calls_ = 0;
    long long calls_ = 0;
};
