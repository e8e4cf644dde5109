#pragma once
// One generator's calls of its module copy: the input frame, the capture of
// its soft-start lines (in memory, so no full disk can take them), the
// cut-in mirror that tells whether the generator is connected, and the
// operating range every call of a run is judged against.
#include "generator_slip.h"
#include "operating_range.h"

#include <cstddef>
#include <cstdint>

// Bytes written by the library, kept in memory. An append that finds no
// memory keeps what it had, counts the bytes it could not keep and says so.
class LineCapture {
public:
    LineCapture() = default;
    LineCapture(const LineCapture &) = delete;
    LineCapture &operator=(const LineCapture &) = delete;
    ~LineCapture();

    // Appends, and where a mark is set, sets it to 1 once the bytes are kept.
    bool append(const char *text, std::size_t length);
    void set_mark(std::uint8_t *mark) { mark_ = mark; }
    const char *data() const { return bytes_; }
    std::size_t size() const { return size_; }
    std::size_t lost() const { return lost_; }

private:
    char *bytes_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t lost_ = 0;
    std::uint8_t *mark_ = nullptr;
};

// What a run's judgement adds up to, in the units the package reports.
struct RangeTotals {
    long steps;
    double first_time_s;
    double last_time_s;
    double extreme_slip_pu;
    double lowest_generating_power_w;
    std::int32_t generating_outside;
    double top_generator_speed_rad_s;
    double overspeed_limit_rad_s;
    std::uint32_t rules;
};

enum CallStatus : int {
    CALL_OK = 0,
    // 1 to 4: the time, the speed, the generator switch or the brake switch
    // is not finite as the 32-bit float the library gets; nothing was called.
    CALL_LINES_LOST = -1,  // the call ran, but a line found no memory to be kept in
};

class CallContext {
public:
    // `input` holds the 19 channels with the parameters filled in, `output`
    // two floats; both stay the caller's and outlive the context.
    CallContext(generator_slip_fn entry, float *input, float *output, double overspeed_factor);

    // One call with the time, speed and switch channels the caller has put
    // into the input frame; refused (1 to 4) where one is not finite.
    int step();

    // One call per element, in order; every input already a finite float.
    // `wrote` marks calls that wrote a line, `broken` the range rules each
    // broke. Returns the calls made (all of them) or CALL_LINES_LOST.
    long run(long count, const float *time_s, const float *shaft_speed_rad_s, const float *generator_switch,
             const float *brake_switch, float *torque_nm, float *power_kw, std::uint8_t *wrote,
             std::uint8_t *broken, RangeTotals &totals);

    LineCapture &capture() { return capture_; }
    long long calls() const { return calls_; }

private:
    void call_each(long count, const float *time_s, const float *shaft_speed_rad_s, const float *generator_switch,
                   const float *brake_switch, float *torque_nm, float *power_kw, std::uint8_t *wrote);
    RangeExcursions judge_each(long count, const float *time_s, const float *shaft_speed_rad_s,
                               const float *generator_switch, const float *torque_nm, const float *power_kw,
                               std::uint8_t *broken);

    generator_slip_fn entry_;
    float *input_;
    float *output_;
    LineCapture capture_;
    OperatingRange range_{};
    float gearbox_ratio_;
    bool connected_ = false;
    long long calls_ = 0;
};
