// The state envelope on its own: what it tells apart, in the order it
// checks, and what it hands back.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "state_envelope.h"

namespace {

// Eight signature bytes and version 7. The cases below depend on these values: byte 7 is the last
// signature byte, and byte 8 is the first byte of the version.
const StateEnvelopeKind KIND = {{'T', 'e', 's', 't', 'K', 'i', 'n', 'd'}, 7};

// Returns header and payload in one buffer. The payload has to be in place before the seal call,
// because the checksum in the header depends on it: changing a payload byte afterwards is reported
// as Damaged.
std::vector<unsigned char> sealed(const std::vector<unsigned char> &payload)
{
    std::vector<unsigned char> bytes(STATE_ENVELOPE_HEADER_SIZE + payload.size());
    for (std::size_t i = 0; i < payload.size(); ++i) {
        bytes[STATE_ENVELOPE_HEADER_SIZE + i] = payload[i];
    }
    seal_state_envelope(KIND, bytes.data(), payload.size());
    return bytes;
}

struct EnvelopeCase {
    const char *what;
    // Edits the sealed bytes in place and may change their length.
    void (*damage)(std::vector<unsigned char> &bytes);
    EnvelopeFault fault;
    // Stays 0 when the check stops before the version could be read whole: cut to 10 bytes it is
    // 0, cut to 14 it is 7.
    std::uint32_t version;        // as the envelope reports it
    // Counts header and payload together, so 24 + 5 = 29. It keeps the sealed value when bytes are
    // cut or added after it, which is how a length mismatch shows.
    std::uint64_t declared_size;  // as the envelope reports it
};

// googletest finds this by argument-dependent lookup and prints the case's label instead of the
// raw bytes of the struct.
void PrintTo(const EnvelopeCase &c, std::ostream *os) { *os << c.what; }

class StateEnvelope : public ::testing::TestWithParam<EnvelopeCase> {};

// A payload of 5 bytes: 29 bytes sealed.
const EnvelopeCase CASES[] = {
    {"sound", [](std::vector<unsigned char> &) {}, EnvelopeFault::None, 7, 29},
    {"empty", [](std::vector<unsigned char> &b) { b.clear(); }, EnvelopeFault::Foreign, 0, 0},
    {"cut inside the signature", [](std::vector<unsigned char> &b) { b.resize(7); }, EnvelopeFault::Foreign, 0, 0},
    {"another signature", [](std::vector<unsigned char> &b) { b[7] = 'X'; }, EnvelopeFault::Foreign, 0, 0},
    {"cut inside the version", [](std::vector<unsigned char> &b) { b.resize(10); }, EnvelopeFault::OtherVersion, 0, 0},
    {"another version", [](std::vector<unsigned char> &b) { b[8] = 2; }, EnvelopeFault::OtherVersion, 2, 0},
    {"cut inside the size", [](std::vector<unsigned char> &b) { b.resize(14); }, EnvelopeFault::OtherSize, 7, 0},
    {"cut inside the checksum", [](std::vector<unsigned char> &b) { b.resize(20); }, EnvelopeFault::OtherSize, 7, 29},
    {"one byte short", [](std::vector<unsigned char> &b) { b.pop_back(); }, EnvelopeFault::OtherSize, 7, 29},
    {"one byte more", [](std::vector<unsigned char> &b) { b.push_back(0); }, EnvelopeFault::OtherSize, 7, 29},
    {"a payload byte changed", [](std::vector<unsigned char> &b) { b[26] ^= 1U; }, EnvelopeFault::Damaged, 7, 29},
    {"the checksum changed", [](std::vector<unsigned char> &b) { b[23] ^= 0x80U; }, EnvelopeFault::Damaged, 7, 29},
};

TEST_P(StateEnvelope, TellsTheFaultInOrder)
{
    const std::vector<unsigned char> payload = {1, 2, 3, 4, 5};
    std::vector<unsigned char> bytes = sealed(payload);
    GetParam().damage(bytes);
    // After the "empty" case the size is 0 and data() may be null, so the call must not read
    // anything.
    const OpenedEnvelope opened = open_state_envelope(KIND, bytes.data(), bytes.size());
    EXPECT_EQ(opened.fault, GetParam().fault);
    EXPECT_EQ(opened.version, GetParam().version);
    EXPECT_EQ(opened.declared_size, GetParam().declared_size);
    if (opened.fault == EnvelopeFault::None) {
        // The payload is a view into bytes, not a copy. Both assertions are fatal, so memcmp runs
        // only on a pointer and length already known to match.
        ASSERT_EQ(opened.payload, bytes.data() + STATE_ENVELOPE_HEADER_SIZE);
        ASSERT_EQ(opened.payload_size, payload.size());
        EXPECT_EQ(std::memcmp(opened.payload, payload.data(), payload.size()), 0);
    } else {
        EXPECT_EQ(opened.payload, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StateEnvelope, ::testing::ValuesIn(CASES));

TEST(StateEnvelopeKinds, AnotherKindsSealIsForeign)
{
    std::vector<unsigned char> bytes = sealed({9});
    // Differs from KIND only in the last signature byte and shares version 7, so the signature
    // alone decides the result.
    const StateEnvelopeKind other = {{'T', 'e', 's', 't', 'K', 'i', 'n', 'e'}, 7};
    EXPECT_EQ(open_state_envelope(other, bytes.data(), bytes.size()).fault, EnvelopeFault::Foreign);
}

TEST(StateEnvelopeKinds, AnEmptyPayloadIsSound)
{
    // Just the 24 header bytes, the shortest input that opens without a fault.
    std::vector<unsigned char> bytes = sealed({});
    const OpenedEnvelope opened = open_state_envelope(KIND, bytes.data(), bytes.size());
    EXPECT_EQ(opened.fault, EnvelopeFault::None);
    EXPECT_EQ(opened.payload_size, 0U);
}

} // namespace
