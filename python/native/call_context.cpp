#include "call_context.h"

#include "generator/channels.h"
#include "ratings.h"
#include "stdout_route.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

LineCapture::~LineCapture()
{
    std::free(bytes_);
}

bool LineCapture::append(const char *text, std::size_t length)
{
    if (length > capacity_ - size_) {
        std::size_t capacity = capacity_ == 0 ? 4096 : capacity_;
        while (capacity - size_ < length) {
            if (capacity > SIZE_MAX / 2) {
                lost_ += length;
                return false;
            }
            capacity *= 2;
        }
        void *grown = std::realloc(bytes_, capacity);
        if (grown == nullptr) {
            lost_ += length;
            return false;
        }
        bytes_ = static_cast<char *>(grown);
        capacity_ = capacity;
    }
    std::memcpy(bytes_ + size_, text, length);
    size_ += length;
    if (mark_ != nullptr) {
        *mark_ = 1;
    }
    return true;
}

namespace {

GeneratorParameters parameters_of(const float *input)
{
    GeneratorParameters parameters;
    const auto &table = generator_parameter_channels();
    for (std::size_t k = 0; k < table.size(); ++k) {
        parameters.values[k] = input[GENERATOR_INDEX(table[k].channel)];
    }
    return parameters;
}

// The library's cut-in rule as genhost follows it: switched on (the channel
// rounded as the library rounds it), a generator cuts in once its slip, in
// the float the library forms, is not below zero; switched off, it is
// disconnected. Of plain values, not members, so that a loop keeps them in
// registers (see CallContext::call_each).
bool connected_after(bool connected, float shaft_speed_rad_s, float generator_switch, float gearbox_ratio,
                     double synchronous_speed_rad_s)
{
    if (ROUND_SWITCH(generator_switch) == 0) {
        return false;
    }
    if (connected) {
        return true;
    }
    const float generator_speed =
        static_cast<float>(static_cast<double>(shaft_speed_rad_s) * static_cast<double>(gearbox_ratio));
    const double omega_s = synchronous_speed_rad_s;
    const float slip = static_cast<float>((static_cast<double>(generator_speed) - omega_s) / omega_s);
    return slip >= 0.0F;
}

} // namespace

CallContext::CallContext(generator_slip_fn entry, float *input, float *output, double overspeed_factor)
    : entry_(entry), input_(input), output_(output)
{
    const GeneratorParameters parameters = parameters_of(input);
    range_ = operating_range(parameters, overspeed_factor);
    gearbox_ratio_ = parameters.at(GENERATOR_IN_GEARBOX_RATIO);
}

int CallContext::step()
{
    const float values[] = {input_[GENERATOR_INDEX(GENERATOR_IN_TIME)], input_[GENERATOR_INDEX(GENERATOR_IN_OMEGA)],
                            input_[GENERATOR_INDEX(GENERATOR_IN_ONOFF)], input_[GENERATOR_INDEX(GENERATOR_IN_BRAKE)]};
    for (int k = 0; k < 4; ++k) {
        if (!std::isfinite(values[k])) {
            return k + 1;
        }
    }
    const std::size_t lost = capture_.lost();
    set_active_capture(&capture_);
    entry_(nullptr, input_, nullptr, output_);
    set_active_capture(nullptr);
    ++calls_;
    connected_ = connected_after(connected_, values[1], values[2], gearbox_ratio_, range_.synchronous_speed_rad_s);
    return capture_.lost() == lost ? CALL_OK : CALL_LINES_LOST;
}

long CallContext::run(long count, const float *time_s, const float *shaft_speed_rad_s, const float *generator_switch,
                      const float *brake_switch, float *torque_nm, float *power_kw, std::uint8_t *wrote,
                      std::uint8_t *broken, RangeTotals &totals)
{
    const std::size_t lost = capture_.lost();
    set_active_capture(&capture_);
    call_each(count, time_s, shaft_speed_rad_s, generator_switch, brake_switch, torque_nm, power_kw, wrote);
    set_active_capture(nullptr);
    calls_ += count;
    const RangeExcursions excursions = judge_each(count, time_s, shaft_speed_rad_s, generator_switch, torque_nm,
                                                  power_kw, broken);
    totals.steps = excursions.steps;
    totals.first_time_s = excursions.first_time_s;
    totals.last_time_s = excursions.last_time_s;
    totals.extreme_slip_pu = excursions.extreme_slip_pu;
    totals.lowest_generating_power_w = excursions.lowest_generating_power_w;
    totals.generating_outside = excursions.generating_outside ? 1 : 0;
    totals.top_generator_speed_rad_s = excursions.top_speed_rad_s;
    totals.overspeed_limit_rad_s = range_.overspeed_limit_rad_s;
    totals.rules = excursions.rules;
    return capture_.lost() == lost ? count : static_cast<long>(CALL_LINES_LOST);
}

// With this context's capture active on the thread. The members the loop
// needs are read once into locals: the opaque call, and each byte stored,
// could change a member as far as the compiler knows, and would have every
// one of them loaded again per call. The capture marks the call that wrote
// a line itself, so that the loop compares nothing per call.
void CallContext::call_each(long count, const float *time_s, const float *shaft_speed_rad_s,
                            const float *generator_switch, const float *brake_switch, float *torque_nm,
                            float *power_kw, std::uint8_t *wrote)
{
    const generator_slip_fn entry = entry_;
    float *const input = input_;
    float *const output = output_;
    if (count <= 0) {
        return;
    }
    std::memset(wrote, 0, static_cast<std::size_t>(count));
    for (long k = 0; k < count; ++k) {
        input[GENERATOR_INDEX(GENERATOR_IN_TIME)] = time_s[k];
        input[GENERATOR_INDEX(GENERATOR_IN_OMEGA)] = shaft_speed_rad_s[k];
        input[GENERATOR_INDEX(GENERATOR_IN_ONOFF)] = generator_switch[k];
        input[GENERATOR_INDEX(GENERATOR_IN_BRAKE)] = brake_switch[k];
        capture_.set_mark(wrote + k);
        entry(nullptr, input, nullptr, output);
        torque_nm[k] = output[GENERATOR_INDEX(GENERATOR_OUT_TORQUE)];
        power_kw[k] = output[GENERATOR_INDEX(GENERATOR_OUT_POWER)];
    }
    capture_.set_mark(nullptr);
}

// Judged after the calls, from their inputs and outputs alone: a loop
// without the opaque call keeps its state in registers, the more so with
// the range, the ratio and the connection in locals (see call_each).
RangeExcursions CallContext::judge_each(long count, const float *time_s, const float *shaft_speed_rad_s,
                                        const float *generator_switch, const float *torque_nm,
                                        const float *power_kw, std::uint8_t *broken)
{
    const OperatingRange range = range_;
    const float gearbox_ratio = gearbox_ratio_;
    bool connected = connected_;
    RangeExcursions excursions;
    for (long k = 0; k < count; ++k) {
        const double speed = shaft_speed_rad_s[k];
        const double generator_speed =
            static_cast<double>(static_cast<float>(speed * static_cast<double>(gearbox_ratio)));
        // The steady step, decided first: connected, the switch held at 1
        // (on, rounded or not), so connected still, at a speed that breaks
        // no rule.
        if (connected && generator_switch[k] == 1.0F && in_quiet_band(range, generator_speed)) {
            broken[k] = 0;
            continue;
        }
        connected = connected_after(connected, shaft_speed_rad_s[k], generator_switch[k], gearbox_ratio,
                                    range.synchronous_speed_rad_s);
        OperatingSample sample{};
        sample.connected = connected;
        sample.generator_speed_rad_s = generator_speed;
        // The output torque acts on the shaft; the shaft delivers its opposite.
        sample.shaft_power_w = -static_cast<double>(torque_nm[k]) * speed;
        sample.electrical_power_w = static_cast<double>(power_kw[k]) * 1000.0;
        broken[k] = static_cast<std::uint8_t>(record_range_step(excursions, range, time_s[k], sample));
    }
    connected_ = connected;
    return excursions;
}
