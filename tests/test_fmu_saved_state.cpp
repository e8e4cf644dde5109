// A serialized FMU state edited and sealed again with a fitting checksum:
// the envelope passes it, and the state's own checks refuse every field no
// instance can hold, with the message an importer sees.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "fmu_value_references.h"
#include "generator_fmu.h"
#include "state_envelope.h"

namespace {

void collect(void *context, LogCategory, const char *message)
{
    static_cast<std::vector<std::string> *>(context)->push_back(message);
}

struct Instance {
    std::vector<std::string> messages;
    GeneratorFmu fmu{FmuMessageSink{collect, &messages}};
};

// A state after a few steps at cut-in speed, the generator switched on: the
// record latched, its soft-start line formed.
std::vector<unsigned char> stepped_state(Instance &instance)
{
    GeneratorFmu &fmu = instance.fmu;
    EXPECT_EQ(fmu.enter_initialization(0.0), FmuStatus::Ok);
    const unsigned speed[] = {FMU_VR_SHAFT_SPEED};
    const double rad_s[] = {160.0};
    EXPECT_EQ(fmu.set_real(speed, 1, rad_s), FmuStatus::Ok);
    const unsigned on[] = {FMU_VR_GENERATOR_SWITCH};
    const bool yes[] = {true};
    EXPECT_EQ(fmu.set_boolean(on, 1, yes), FmuStatus::Ok);
    EXPECT_EQ(fmu.exit_initialization(), FmuStatus::Ok);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(fmu.do_step(0.00625 * k, 0.00625), FmuStatus::Ok);
    }
    std::vector<unsigned char> bytes(GeneratorFmu::serialized_size());
    GeneratorFmu::serialize(fmu.state(), bytes.data());
    return bytes;
}

// The state in BYTES changed by EDIT and sealed again as its own kind.
void edit_and_reseal(std::vector<unsigned char> &bytes, void (*edit)(unsigned char *payload))
{
    StateEnvelopeKind kind{};
    std::memcpy(kind.signature, bytes.data(), sizeof kind.signature);
    std::memcpy(&kind.version, bytes.data() + sizeof kind.signature, sizeof kind.version);
    edit(bytes.data() + STATE_ENVELOPE_HEADER_SIZE);
    seal_state_envelope(kind, bytes.data(), bytes.size() - STATE_ENVELOPE_HEADER_SIZE);
}

GeneratorFmuState &as_state(unsigned char *payload) { return *reinterpret_cast<GeneratorFmuState *>(payload); }

void set_byte(unsigned char *payload, std::size_t offset, unsigned char value) { payload[offset] = value; }

constexpr std::size_t RECORD_AT = offsetof(GeneratorFmuState, generator);

struct EditCase {
    const char *what;
    void (*edit)(unsigned char *payload);
    const char *message;  // nullptr: the state is taken
};

void PrintTo(const EditCase &c, std::ostream *os) { *os << c.what; }

const EditCase EDITS[] = {
    {"nothing", [](unsigned char *) {}, nullptr},
    {"the record's first-call flag 2",
     [](unsigned char *p) { set_byte(p, RECORD_AT + offsetof(TSLIP_GENERATOR, INIT), 2); },
     "deserialize: the state's generator record holds a flag that is neither true nor false"},
    {"the record's contactor flag 2",
     [](unsigned char *p) { set_byte(p, RECORD_AT + offsetof(TSLIP_GENERATOR, CONNECTED), 2); },
     "deserialize: the state's generator record holds a flag that is neither true nor false"},
    {"a soft-start line of 3000 bytes", [](unsigned char *p) { as_state(p).generator.SOFTSTART_LINE_LENGTH = 3000; },
     "deserialize: the state's generator record holds a soft-start line longer than its buffer"},
    {"the latched rated torque doubled", [](unsigned char *p) { as_state(p).generator.M_N *= 2.0F; },
     "deserialize: the state's generator record holds latched parameters other than those of its input"},
    {"a derived brake value changed", [](unsigned char *p) { as_state(p).generator.LATCHED.BRAKE_SLOPE += 1.0; },
     "deserialize: the state's generator record holds derived values other than its latched parameters give"},
    {"a soft-start line's text changed", [](unsigned char *p) { as_state(p).generator.SOFTSTART_LINE[0] = 'S'; },
     "deserialize: the state's generator record holds a soft-start line other than its latched parameters give"},
    {"the state's rated power raised", [](unsigned char *p) { as_state(p).parameters[0] += 1.0; },
     "deserialize: the state's generator record holds latched parameters other than those of its input"},
    {"the brake switch 2", [](unsigned char *p) { set_byte(p, offsetof(GeneratorFmuState, brake_switch), 2); },
     "deserialize: the state holds a flag that is neither true nor false"},
    {"an unknown mode", [](unsigned char *p) { set_byte(p, offsetof(GeneratorFmuState, mode), 7); },
     "deserialize: the state holds an unknown mode"},
    {"an operating-range rule no run breaks", [](unsigned char *p) { as_state(p).range_rules |= 64U; },
     "deserialize: the state's operating-range rules do not fit its in_range flag"},
};

class EditedState : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditedState, IsRefusedByItsFieldsWithItsMessage)
{
    Instance saver;
    std::vector<unsigned char> bytes = stepped_state(saver);
    ASSERT_GT(saver.fmu.state().generator.SOFTSTART_LINE_LENGTH, 0U) << "the record holds no soft-start line";
    edit_and_reseal(bytes, GetParam().edit);

    Instance restorer;
    GeneratorFmuState restored{};
    const FmuStatus status = restorer.fmu.deserialize(bytes.data(), bytes.size(), restored);
    if (GetParam().message == nullptr) {
        EXPECT_EQ(status, FmuStatus::Ok);
        EXPECT_TRUE(restorer.messages.empty());
        EXPECT_EQ(std::memcmp(&restored.generator, &saver.fmu.state().generator, sizeof restored.generator), 0);
    } else {
        EXPECT_EQ(status, FmuStatus::Error);
        ASSERT_EQ(restorer.messages.size(), 1U);
        EXPECT_EQ(restorer.messages[0], GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, EditedState, ::testing::ValuesIn(EDITS));

// A state saved before the first evaluation has latched nothing: there is
// nothing to hold against its parameters, and it is taken.
TEST(SerializedState, OneNotYetLatchedIsTaken)
{
    Instance saver;
    std::vector<unsigned char> bytes(GeneratorFmu::serialized_size());
    GeneratorFmu::serialize(saver.fmu.state(), bytes.data());
    Instance restorer;
    GeneratorFmuState restored{};
    EXPECT_EQ(restorer.fmu.deserialize(bytes.data(), bytes.size(), restored), FmuStatus::Ok);
    EXPECT_EQ(restored.mode, FmuMode::Instantiated);
}

// A state of the format before the shared envelope (version 2) is refused
// by its version, whatever follows it.
TEST(SerializedState, AnOlderFormatIsRefusedByItsVersion)
{
    Instance saver;
    std::vector<unsigned char> bytes = stepped_state(saver);
    const std::uint32_t version = 2;
    std::memcpy(bytes.data() + 8, &version, sizeof version);
    Instance restorer;
    GeneratorFmuState restored{};
    EXPECT_EQ(restorer.fmu.deserialize(bytes.data(), bytes.size(), restored), FmuStatus::Error);
    ASSERT_EQ(restorer.messages.size(), 1U);
    EXPECT_EQ(restorer.messages[0], "deserialize: state format version 2, this FMU reads version 3");
}

} // namespace
