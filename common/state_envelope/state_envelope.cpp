/*
 * Seals a payload behind a fixed header and later checks that header before handing out a pointer
 * to the payload. Sealing needs the payload in place first, since its checksum is taken over those
 * bytes. Opening copies nothing, so the payload pointer lasts only as long as the caller's buffer.
 * A generator record inside a payload is then checked and copied out separately.
 */
#include "state_envelope.h"

#include "generator/record_check.h"

#include <cstring>
#include <limits>
#include <type_traits>

static_assert(std::is_trivially_copyable<TSLIP_GENERATOR>::value, "the generator record travels as its bytes");

namespace {

constexpr std::size_t VERSION_AT = 8;
constexpr std::size_t PAYLOAD_SIZE_AT = 12;
constexpr std::size_t CHECKSUM_AT = 16;
static_assert(CHECKSUM_AT + sizeof(std::uint64_t) == STATE_ENVELOPE_HEADER_SIZE, "the header's fields fill it");

std::uint64_t fnv1a(const unsigned char *bytes, std::size_t size)
{
    // The xor comes before the multiplication, as FNV-1a requires; an empty payload gives this
    // starting value.
    std::uint64_t hash = 14695981039346656037ULL;
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 1099511628211ULL;
    }
    return hash;
}

template <typename T> T read_at(const unsigned char *bytes, std::size_t at)
{
    // Copying by memcpy allows any offset in the buffer, where reading through a cast pointer
    // would need suitable alignment.
    T value{};
    std::memcpy(&value, bytes + at, sizeof value);
    return value;
}

template <typename T> void write_at(unsigned char *bytes, std::size_t at, T value)
{
    std::memcpy(bytes + at, &value, sizeof value);
}

}  // namespace

bool fits_state_envelope(std::size_t payload_size)
{
    return payload_size <= std::numeric_limits<std::uint32_t>::max();
}

void seal_state_envelope(const StateEnvelopeKind &kind, unsigned char *bytes, std::size_t payload_size)
{
    std::memcpy(bytes, kind.signature, sizeof kind.signature);
    write_at(bytes, VERSION_AT, kind.version);
    write_at(bytes, PAYLOAD_SIZE_AT, static_cast<std::uint32_t>(payload_size));
    write_at(bytes, CHECKSUM_AT, fnv1a(bytes + STATE_ENVELOPE_HEADER_SIZE, payload_size));
}

OpenedEnvelope open_state_envelope(const StateEnvelopeKind &kind, const unsigned char *bytes, std::size_t size)
{
    OpenedEnvelope opened{EnvelopeFault::Foreign, 0, 0, nullptr, 0};
    if (size < sizeof kind.signature || std::memcmp(bytes, kind.signature, sizeof kind.signature) != 0) {
        return opened;
    }
    // From here the fault is set to what the next test would find, so each early return already
    // carries the right one.
    opened.fault = EnvelopeFault::OtherVersion;
    if (size < PAYLOAD_SIZE_AT) {
        return opened;
    }
    opened.version = read_at<std::uint32_t>(bytes, VERSION_AT);
    if (opened.version != kind.version) {
        return opened;
    }
    opened.fault = EnvelopeFault::OtherSize;
    if (size < CHECKSUM_AT) {
        return opened;
    }
    const std::uint32_t payload_size = read_at<std::uint32_t>(bytes, PAYLOAD_SIZE_AT);
    // The sum is made in 64 bits, so the largest payload size cannot wrap; a payload of 100 bytes
    // declares 124.
    opened.declared_size = STATE_ENVELOPE_HEADER_SIZE + std::uint64_t{payload_size};
    // Equality also bounds the checksum below: it reads payload_size bytes, which are now known to
    // lie within the buffer.
    if (size < STATE_ENVELOPE_HEADER_SIZE || opened.declared_size != size) {
        return opened;
    }
    const unsigned char *payload = bytes + STATE_ENVELOPE_HEADER_SIZE;
    if (fnv1a(payload, payload_size) != read_at<std::uint64_t>(bytes, CHECKSUM_AT)) {
        opened.fault = EnvelopeFault::Damaged;
        return opened;
    }
    opened.fault = EnvelopeFault::None;
    opened.payload = payload;
    opened.payload_size = payload_size;
    return opened;
}

const char *restore_generator_record(const unsigned char *bytes, TSLIP_GENERATOR &record)
{
    // The check runs on the raw bytes, before the copy, which is why a fault leaves the record as
    // it was. The caller must supply at least sizeof record bytes.
    if (const char *fault = GENERATOR_RECORD_FAULT(bytes)) {
        return fault;
    }
    std::memcpy(&record, bytes, sizeof record);
    return nullptr;
}
