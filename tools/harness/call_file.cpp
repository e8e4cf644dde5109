#include "call_file.h"

#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

// Channels carried by the "first" and "later" records, in their order.
constexpr int PARAMETER_CHANNELS[] = {
    GENERATOR_IN_RATED_POWER, GENERATOR_IN_SYNC_SPEED, GENERATOR_IN_RATED_SPEED,
    GENERATOR_IN_TAU, GENERATOR_IN_T_SOFTSTART, GENERATOR_IN_M_SOFTSTART,
    GENERATOR_IN_M_KIP, GENERATOR_IN_P_LOSS_1, GENERATOR_IN_P_LOSS_2,
    GENERATOR_IN_P_LOSS_3, GENERATOR_IN_GEARBOX_RATIO, GENERATOR_IN_BRAKE_TORQUE,
    GENERATOR_IN_BRAKE_TAU, GENERATOR_IN_BRAKE_RPMLOW};
constexpr int PARAMETER_COUNT = sizeof PARAMETER_CHANNELS / sizeof PARAMETER_CHANNELS[0];

// Channels carried by a "call" record, in their order.
constexpr int CALL_CHANNELS[] = {GENERATOR_IN_TIME, GENERATOR_IN_AZIMUTH, GENERATOR_IN_OMEGA,
                                 GENERATOR_IN_ONOFF, GENERATOR_IN_BRAKE};
constexpr int CALL_COUNT = sizeof CALL_CHANNELS / sizeof CALL_CHANNELS[0];

bool parse_bits(const std::string &word, float &value)
{
    if (word.size() != 8 || word.find_first_not_of("0123456789abcdef") != std::string::npos) {
        return false;
    }
    const std::uint32_t bits = static_cast<std::uint32_t>(std::stoul(word, nullptr, 16));
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool parse_channels(std::istringstream &words, const int *channels, int count, float *input)
{
    for (int i = 0; i < count; ++i) {
        std::string word;
        if (!(words >> word) || !parse_bits(word, input[GENERATOR_INDEX(channels[i])])) {
            return false;
        }
    }
    std::string extra;
    return !(words >> extra);
}

bool parse_expect(const std::string &rest, ReplayExpect &expect)
{
    std::istringstream words(rest);
    if (!(words >> expect.output_text[0] >> expect.output_text[1])) {
        return false;
    }
    std::string tail;
    std::getline(words, tail);
    const std::size_t start = tail.find_first_not_of(' ');
    if (start == std::string::npos) {
        return false;
    }
    tail = tail.substr(start);
    if (tail == "none" || tail == "*") {
        expect.line = tail;
    } else if (tail.size() >= 2 && tail.front() == '"' && tail.back() == '"') {
        expect.line = tail.substr(1, tail.size() - 2);
    } else {
        return false;
    }
    expect.present = true;
    return true;
}

} // namespace

bool read_call_file(const char *path, std::vector<ReplaySequence> &sequences, std::string &reason)
{
    std::FILE *stream = std::fopen(path, "rb");
    if (stream == nullptr) {
        reason = std::string("cannot open ") + path;
        return false;
    }
    float first[GENERATOR_INPUT_COUNT] = {};
    float later[GENERATOR_INPUT_COUNT] = {};
    bool open = false;
    int line_number = 0;
    char buffer[512];
    std::string fault;
    while (fault.empty() && std::fgets(buffer, sizeof buffer, stream) != nullptr) {
        ++line_number;
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "sequence" && !open) {
            ReplaySequence sequence;
            if (!(words >> sequence.name)) {
                fault = "sequence without a name";
            }
            sequences.push_back(sequence);
            open = true;
        } else if (kind == "first" && open) {
            if (!parse_channels(words, PARAMETER_CHANNELS, PARAMETER_COUNT, first)) {
                fault = "first needs 14 channel patterns";
            }
            std::memcpy(later, first, sizeof later);
        } else if (kind == "later" && open) {
            if (!parse_channels(words, PARAMETER_CHANNELS, PARAMETER_COUNT, later)) {
                fault = "later needs 14 channel patterns";
            }
        } else if (kind == "call" && open) {
            ReplayCall call;
            const bool is_first = sequences.back().calls.empty();
            std::memcpy(call.input, is_first ? first : later, sizeof call.input);
            call.source_line = line_number;
            if (!parse_channels(words, CALL_CHANNELS, CALL_COUNT, call.input)) {
                fault = "call needs 5 channel patterns";
            }
            sequences.back().calls.push_back(call);
        } else if (kind == "expect" && open && !sequences.back().calls.empty()) {
            std::string rest;
            std::getline(words, rest);
            if (!parse_expect(rest, sequences.back().calls.back().expect)) {
                fault = "expect needs OUT1 OUT2 and \"FIELD\", none or *";
            }
        } else if (kind == "end" && open) {
            open = false;
            std::memset(first, 0, sizeof first);
            std::memset(later, 0, sizeof later);
        } else {
            fault = "unexpected record \"" + kind + "\"";
        }
    }
    std::fclose(stream);
    if (fault.empty() && open) {
        fault = "last sequence has no end";
    }
    if (!fault.empty()) {
        reason = std::string(path) + ":" + std::to_string(line_number) + ": " + fault;
        return false;
    }
    return true;
}
