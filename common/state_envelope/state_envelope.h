// The envelope around a state that leaves the process and comes back (a
// serialized FMU state, a checkpoint file): a header that names the kind
// of state, its format version, its size and a checksum, then the payload.
//
// Header (native byte order; a state comes back to the build that wrote
// it): an 8-byte signature, the format version (u32), the payload's size
// in bytes (u32), and the FNV-1a checksum (u64) of the payload.
//
// The checksum only tells an accident: the payload's fields are checked one
// by one as well, the generator record's by restore_generator_record.
#ifndef STATE_ENVELOPE_H
#define STATE_ENVELOPE_H

#include "generator/slipgen.h"

#include <cstddef>
#include <cstdint>

// What a kind of state is called in its header.
struct StateEnvelopeKind {
    char signature[8];
    std::uint32_t version;
};

constexpr std::size_t STATE_ENVELOPE_HEADER_SIZE = 24;

// Whether a payload of PAYLOAD_SIZE bytes fits the header's size field.
bool fits_state_envelope(std::size_t payload_size);

// Writes the header into the first STATE_ENVELOPE_HEADER_SIZE bytes at
// BYTES, for the PAYLOAD_SIZE bytes of payload already after them (one that
// fits_state_envelope).
void seal_state_envelope(const StateEnvelopeKind &kind, unsigned char *bytes, std::size_t payload_size);

enum class EnvelopeFault {
    None,
    Foreign,       // shorter than a signature, or another signature
    OtherVersion,  // another format version, or none
    OtherSize,     // the bytes are not as many as the header says
    Damaged,       // the payload fails its checksum
};

struct OpenedEnvelope {
    EnvelopeFault fault;
    std::uint32_t version;         // as read; 0 when the bytes end before it
    std::uint64_t declared_size;   // header and payload, as the header says; 0 when it cannot say
    const unsigned char *payload;  // within the bytes opened; null unless fault is None
    std::size_t payload_size;
};

// The header checked in that order: signature, version, size, checksum.
OpenedEnvelope open_state_envelope(const StateEnvelopeKind &kind, const unsigned char *bytes, std::size_t size);

// The generator record whose bytes begin at BYTES, copied into RECORD when
// its fields are ones a record can hold. A phrase naming the fault, or
// nullptr; RECORD is left alone on a fault.
const char *restore_generator_record(const unsigned char *bytes, TSLIP_GENERATOR &record);

#endif
