#pragma once
// The checkpoint of one run: everything a restarted process needs to carry
// on bit for bit, the controller input included, since the restart call
// names this file and nothing else.
//
// Layout (native byte order; a checkpoint is restarted on the machine and
// build that wrote it): the state envelope's header (state_envelope.h) with
// the signature "GENDSCN\0", then its payload: the size of the generator
// record (u32) and the record, the two switches (u8 each), the number of events
// (u32) and one u8 per event (fired), the soft-start line count (u64), the
// input file's name and its whole text (each a u32 length and the bytes),
// the operating range's totals (steps i64; first and last time, extreme
// slip, lowest generating power, top speed f64 each; generating-outside u8;
// rules u32) and the rules the latest call broke (u32).
//
// The envelope's checksum only tells a damaged file; every field is checked
// on its own too (flags 0 or 1, lengths within their buffers, rule masks
// known), and the restart holds the generator record against its input's
// parameters.
#include "generator/slipgen.h"
#include "operating_range.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RunSnapshot {
    TSLIP_GENERATOR generator;
    bool generator_on;
    bool brake_on;
    std::vector<bool> fired;
    std::uint64_t softstart_lines;
    std::string input_file;
    std::string input_text;
    RangeExcursions range_totals;
    std::uint32_t range_outside;
};

// 3: the shared state envelope; version 2 and before are refused by version.
constexpr std::uint32_t STATE_FILE_VERSION = 3;

bool write_state_file(const std::string &path, const RunSnapshot &snapshot, std::string &problem);
std::optional<RunSnapshot> read_state_file(const std::string &path, std::string &problem);
