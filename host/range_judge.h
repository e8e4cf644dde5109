#pragma once
// Judges every accepted step of a run against the model's operating range
// (common/parameters/operating_range.h): where the figures mean something. The
// run goes on outside it; the summary says when and how far it went.
#include "drivetrain.h"
#include "operating_range.h"

#include <cstddef>
#include <vector>

// What the host knows of one step, in the range's terms: the generator
// speed from the shaft the library sees, the shaft power from the torque
// generator and brake take from that shaft (output 1 is negative while they
// do), the electrical power from output 2, connected from the host's own
// mirror of the cut-in rule.
OperatingSample operating_sample(const Sample &sample, double gearbox_ratio);

// A run of consecutive steps outside the range.
struct RangeInterval {
    double first_time_s, last_time_s;
    std::uint32_t rules;  // broken somewhere in it
};

class RangeJudge : public SampleSink {
public:
    RangeJudge(const GeneratorParameters &parameters, double overspeed_factor);
    void take(const Sample &sample) override;

    const OperatingRange &range() const { return range_; }
    double overspeed_factor() const { return overspeed_factor_; }
    const RangeExcursions &excursions() const { return excursions_; }
    // The first few intervals outside, and how many there were in all:
    // memory stays bounded however often a run goes out and back.
    const std::vector<RangeInterval> &intervals() const { return intervals_; }
    long interval_count() const { return interval_count_; }
    static constexpr std::size_t KEPT_INTERVALS = 6;

private:
    [[gnu::noinline]] void judge(const Sample &sample);  // when the speed alone does not decide
    double overspeed_factor_;
    OperatingRange range_;
    double ratio_;
    RangeExcursions excursions_;
    std::vector<RangeInterval> intervals_;
    long interval_count_ = 0;
    bool was_outside_ = false;
};
