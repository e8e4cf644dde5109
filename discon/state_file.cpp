#include "state_file.h"

#include "file_bytes.h"
#include "state_envelope.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr StateEnvelopeKind CHECKPOINT = {{'G', 'E', 'N', 'D', 'S', 'C', 'N', '\0'}, STATE_FILE_VERSION};

template <typename T> void put(std::string &out, const T &value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

void put_text(std::string &out, const std::string &text)
{
    put(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

class Reader {
public:
    Reader(const unsigned char *bytes, std::size_t size) : bytes_(bytes), size_(size) {}
    template <typename T> bool get(T &value)
    {
        if (size_ - at_ < sizeof value) {
            return false;
        }
        std::memcpy(&value, bytes_ + at_, sizeof value);
        at_ += sizeof value;
        return true;
    }
    bool get_text(std::string &text)
    {
        std::uint32_t size = 0;
        if (!get(size) || size_ - at_ < size) {
            return false;
        }
        text.assign(reinterpret_cast<const char *>(bytes_ + at_), size);
        at_ += size;
        return true;
    }
    // The next SIZE bytes, or null when fewer are left.
    const unsigned char *take(std::size_t size)
    {
        if (size_ - at_ < size) {
            return nullptr;
        }
        const unsigned char *taken = bytes_ + at_;
        at_ += size;
        return taken;
    }
    // A u8 that must be 0 or 1.
    bool get_flag(bool &flag)
    {
        std::uint8_t byte = 0;
        if (!get(byte) || byte > 1) {
            return false;
        }
        flag = byte != 0;
        return true;
    }
    bool at_end() const { return at_ == size_; }

private:
    const unsigned char *bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace

bool write_state_file(const std::string &path, const RunSnapshot &s, std::string &problem)
{
    std::string body(STATE_ENVELOPE_HEADER_SIZE, '\0');
    put(body, static_cast<std::uint32_t>(sizeof s.generator));
    put(body, s.generator);
    put(body, static_cast<std::uint8_t>(s.generator_on));
    put(body, static_cast<std::uint8_t>(s.brake_on));
    put(body, static_cast<std::uint32_t>(s.fired.size()));
    for (const bool fired : s.fired) {
        put(body, static_cast<std::uint8_t>(fired));
    }
    put(body, s.softstart_lines);
    put_text(body, s.input_file);
    put_text(body, s.input_text);
    const RangeExcursions &r = s.range_totals;
    put(body, static_cast<std::int64_t>(r.steps));
    put(body, r.first_time_s);
    put(body, r.last_time_s);
    put(body, r.extreme_slip_pu);
    put(body, r.lowest_generating_power_w);
    put(body, r.top_speed_rad_s);
    put(body, static_cast<std::uint8_t>(r.generating_outside));
    put(body, r.rules);
    put(body, s.range_outside);
    const std::size_t payload_size = body.size() - STATE_ENVELOPE_HEADER_SIZE;
    if (!fits_state_envelope(payload_size)) {
        problem = "cannot write the checkpoint file " + path + ": the run's state exceeds what a checkpoint holds";
        return false;
    }
    seal_state_envelope(CHECKPOINT, reinterpret_cast<unsigned char *>(&body[0]), payload_size);

    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        problem = "cannot create the checkpoint file " + path;
        return false;
    }
    const bool written = std::fwrite(body.data(), 1, body.size(), file) == body.size();
    if (std::fclose(file) != 0 || !written) {
        problem = "cannot write the checkpoint file " + path;
        return false;
    }
    return true;
}

std::optional<RunSnapshot> read_state_file(const std::string &path, std::string &problem)
{
    std::string bytes;
    const FileRead read = read_file_bytes(path, bytes);
    if (read == FileRead::CannotOpen) {
        problem = "cannot open the checkpoint file " + path;
        return std::nullopt;
    }
    const std::string what = "the checkpoint file " + path;
    if (read == FileRead::CannotRead) {
        problem = "cannot read " + what;
        return std::nullopt;
    }
    const OpenedEnvelope opened =
        open_state_envelope(CHECKPOINT, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    switch (opened.fault) {
    case EnvelopeFault::None:
        break;
    case EnvelopeFault::Foreign:
        problem = what + " is not a generator checkpoint";
        return std::nullopt;
    case EnvelopeFault::OtherVersion:
        problem = what + " has format version " + std::to_string(opened.version) + ", this module reads version " +
                  std::to_string(STATE_FILE_VERSION);
        return std::nullopt;
    case EnvelopeFault::OtherSize:
        problem = what + " is " + std::to_string(bytes.size()) + " bytes, its header says " +
                  std::to_string(opened.declared_size) + ": truncated or overwritten";
        return std::nullopt;
    case EnvelopeFault::Damaged:
        problem = what + " fails its checksum: damaged";
        return std::nullopt;
    }
    Reader in(opened.payload, opened.payload_size);
    RunSnapshot s{};
    std::uint32_t record_size = 0;
    const unsigned char *record =
        in.get(record_size) && record_size == sizeof s.generator ? in.take(sizeof s.generator) : nullptr;
    if (record == nullptr) {
        problem = what + " does not hold a generator record of this build of the module";
        return std::nullopt;
    }
    if (const char *fault = restore_generator_record(record, s.generator)) {
        problem = what + ": its generator record holds " + fault;
        return std::nullopt;
    }
    std::uint32_t events = 0;
    bool ok = in.get_flag(s.generator_on) && in.get_flag(s.brake_on) && in.get(events);
    for (std::uint32_t i = 0; ok && i < events; ++i) {
        bool fired = false;
        ok = in.get_flag(fired);
        s.fired.push_back(fired);
    }
    ok = ok && in.get(s.softstart_lines) && in.get_text(s.input_file) && in.get_text(s.input_text);
    if (!ok) {
        problem = what + " holds a switch or event flag that is neither 0 nor 1, or lengths beyond its size";
        return std::nullopt;
    }
    RangeExcursions &r = s.range_totals;
    std::int64_t steps = 0;
    ok = in.get(steps) && in.get(r.first_time_s) && in.get(r.last_time_s) && in.get(r.extreme_slip_pu) &&
         in.get(r.lowest_generating_power_w) && in.get(r.top_speed_rad_s) && in.get_flag(r.generating_outside) &&
         in.get(r.rules) && in.get(s.range_outside) && in.at_end();
    if (!ok || steps < 0 || (r.rules & ~RANGE_RULE_ALL) != 0 || (s.range_outside & ~r.rules) != 0 ||
        (steps == 0) != (r.rules == 0)) {
        problem = what + " holds operating-range totals that no run gives";
        return std::nullopt;
    }
    r.steps = static_cast<long>(steps);
    return s;
}
