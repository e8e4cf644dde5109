// The worked examples, each on a freshly loaded library, called as a host
// calls it: through the pointer that dlsym returns. The examples and their
// listed values are the "example-" sequences of the call file that every
// build replays; here each is a test of its own.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "harness/call_file.h"
#include "harness/expectation.h"
#include "support/channels.h"
#include "support/expect.h"
#include "support/library_loader.h"
#include "support/stdout_redirect.h"

// Found by argument-dependent lookup: a failing case names its sequence.
void PrintTo(const ReplaySequence &sequence, std::ostream *os);
void PrintTo(const ReplaySequence &sequence, std::ostream *os)
{
    *os << sequence.name;
}

namespace {

std::vector<ReplaySequence> worked_examples()
{
    std::vector<ReplaySequence> all;
    std::string reason;
    if (!read_call_file(GENERATOR_CALL_FILE, all, reason)) {
        ADD_FAILURE() << GENERATOR_CALL_FILE << ": " << reason;
        return {};
    }
    std::vector<ReplaySequence> examples;
    for (ReplaySequence &sequence : all) {
        if (sequence.name.rfind("example-", 0) == 0) {
            examples.push_back(std::move(sequence));
        }
    }
    return examples;
}

class WorkedExample : public ::testing::TestWithParam<ReplaySequence> {};

TEST_P(WorkedExample, OutputsMatchTheListedValues)
{
    const ReplaySequence &example = GetParam();
    StdoutSilenced quiet;
    LoadedGenerator generator;
    for (const ReplayCall &call : example.calls) {
        Outputs out{};
        generator.call(call.input, out.data());
        std::vector<std::string> faults;
        check_expectation(call.expect, out.data(), nullptr, faults);
        for (const std::string &fault : faults) {
            ADD_FAILURE() << "call file line " << call.source_line << ": " << fault;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, WorkedExample, ::testing::ValuesIn(worked_examples()),
                         [](const ::testing::TestParamInfo<ReplaySequence> &info) {
                             std::string name = info.param.name.substr(std::string("example-").size());
                             for (char &c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
                             }
                             return name;
                         });

Outputs call_once(const LoadedGenerator &generator, const Parameters &p, const Call &c)
{
    const Inputs in = make_inputs(p, c);
    Outputs out{};
    generator.call(in.data(), out.data());
    return out;
}

// Unloading really discards the model: a second load latches anew.
TEST(FreshLoad, SecondLoadLatchesItsOwnParameters)
{
    Parameters doubled;
    doubled.rated_power_kw = 4000.0F;
    Outputs first{};
    Outputs second{};
    {
        LoadedGenerator generator;
        first = call_once(generator, Parameters{}, {0.02F, 15.865F, 1});
    }
    ASSERT_FALSE(LoadedGenerator::is_mapped());
    {
        LoadedGenerator generator;
        second = call_once(generator, doubled, {0.02F, 15.865F, 1});
    }
    EXPECT_7DIGITS(torque(first), -126027.8);
    // Twice the rated power scales every quantity by an exact factor of 2.
    EXPECT_EQ(torque(second), 2.0F * torque(first));
    EXPECT_EQ(power(second), 2.0F * power(first));
}

// Later calls ignore the parameter channels, whatever they hold.
TEST(FreshLoad, LaterCallsIgnoreParameterChannels)
{
    Parameters other;
    other.rated_power_kw = 1.0F;
    other.sync_rpm = 0.0F;
    other.tau = 7.0F;
    other.gearbox_ratio = 3.0F;
    other.brake_tau = 0.0F;
    const std::vector<Call> calls = {{0.02F, 15.865F, 1}, {0.04F, 15.9F, 1, 1}, {0.06F, 16.0F, 1}};
    Outputs steady{};
    Outputs changed{};
    {
        LoadedGenerator generator;
        for (const Call &c : calls) {
            steady = call_once(generator, Parameters{}, c);
        }
    }
    {
        LoadedGenerator generator;
        changed = call_once(generator, Parameters{}, calls[0]);
        for (std::size_t i = 1; i < calls.size(); ++i) {
            changed = call_once(generator, other, calls[i]);
        }
    }
    EXPECT_EQ(torque(steady), torque(changed));
    EXPECT_EQ(power(steady), power(changed));
}

} // namespace
