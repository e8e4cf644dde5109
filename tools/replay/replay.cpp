// replay: runs a file of call sequences through the GENERATOR module as a
// simulation host would, and writes the bit pattern of every output.
//
//   replay [--capture] CALL_FILE MODULE RESULTS_FILE
//
// Each sequence runs on a freshly loaded module: it is unloaded and loaded
// again between sequences. RESULTS_FILE gets, per call, the sequence and
// call numbers and both outputs as 32-bit patterns in hexadecimal; with
// --capture also every write the module made to standard output during the
// call, quoted with C escapes. Without --capture standard output is left to
// whatever the caller made it (console, file or pipe).
//
// The x87 unit runs at 53-bit precision, as on Windows, and every load,
// call and unload must leave the floating-point controls as they were.
//
// Diagnostics go to standard error; exit status 0 when every listed value
// and every call check held, 1 when one failed, 2 when the run could not be
// made.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "harness/call_file.h"
#include "checked_call.h"
#include "harness/expectation.h"
#include "fp_environment.h"
#include "harness/library_loader.h"
#include "harness/stdout_capture.h"

namespace {

std::string quoted(const std::string &bytes)
{
    std::string text = "\"";
    for (const char ch : bytes) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        if (ch == '\r') {
            text += "\\r";
        } else if (ch == '\n') {
            text += "\\n";
        } else if (ch == '"' || ch == '\\') {
            text += '\\';
            text += ch;
        } else if (byte < 0x20 || byte > 0x7E) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned>(byte));
            text += hex;
        } else {
            text += ch;
        }
    }
    return text + "\"";
}

std::uint32_t bits_of(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

struct RunCounts {
    unsigned calls = 0;
    unsigned checked = 0;
    unsigned failed = 0;
};

void report(const ReplaySequence &sequence, const ReplayCall &call, const std::string &fault)
{
    std::fprintf(stderr, "replay: %s, call file line %d: %s\n", sequence.name.c_str(), call.source_line,
                 fault.c_str());
}

void check_fp_environment(const ReplaySequence &sequence, const char *when, const FpEnvironment &host,
                          RunCounts &counts)
{
    const FpEnvironment now = read_fp_environment();
    if (!same_controls(host, now)) {
        std::fprintf(stderr, "replay: %s, %s: %s\n", sequence.name.c_str(), when, describe_change(host, now).c_str());
        ++counts.failed;
    }
}

bool run_sequence(const ReplaySequence &sequence, std::size_t number, const char *module, bool capture,
                  std::FILE *results, RunCounts &counts)
{
    ReplayLibrary library;
    std::string reason;
    const FpEnvironment host = read_fp_environment();
    if (!load_generator(module, library, reason)) {
        std::fprintf(stderr, "replay: cannot load %s: %s\n", module, reason.c_str());
        return false;
    }
    check_fp_environment(sequence, "loading the module", host, counts);
    std::fprintf(results, "sequence %u %s\n", static_cast<unsigned>(number), sequence.name.c_str());
    for (std::size_t k = 0; k < sequence.calls.size(); ++k) {
        const ReplayCall &call = sequence.calls[k];
        float output[GENERATOR_OUTPUT_COUNT] = {};
        std::string fault;
        if (!checked_call(library.entry, call.input, output, counts.calls, fault)) {
            report(sequence, call, fault);
            ++counts.failed;
        }
        ++counts.calls;

        std::vector<std::string> writes;
        if (capture) {
            writes = drain_stdout_capture();
        }
        std::fprintf(results, "%u.%u %08x %08x", static_cast<unsigned>(number), static_cast<unsigned>(k + 1),
                     static_cast<unsigned>(bits_of(output[0])),
                     static_cast<unsigned>(bits_of(output[1])));
        for (const std::string &write : writes) {
            std::fprintf(results, " %s", quoted(write).c_str());
        }
        std::fputc('\n', results);

        if (call.expect.present) {
            std::vector<std::string> faults;
            check_expectation(call.expect, output, capture ? &writes : nullptr, faults);
            ++counts.checked;
            for (const std::string &each : faults) {
                report(sequence, call, each);
            }
            counts.failed += faults.empty() ? 0U : 1U;
        }
    }
    unload_generator(library);
    check_fp_environment(sequence, "unloading the module", host, counts);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int first_argument = 1;
    const bool capture = argc > 1 && std::strcmp(argv[1], "--capture") == 0;
    if (capture) {
        ++first_argument;
    }
    if (argc - first_argument != 3) {
        std::fprintf(stderr, "usage: replay [--capture] CALL_FILE MODULE RESULTS_FILE\n");
        return 2;
    }
    const char *call_file = argv[first_argument];
    const char *module = argv[first_argument + 1];
    const char *results_path = argv[first_argument + 2];

    std::vector<ReplaySequence> sequences;
    std::string reason;
    if (!read_call_file(call_file, sequences, reason)) {
        std::fprintf(stderr, "replay: %s\n", reason.c_str());
        return 2;
    }
    if (capture && !start_stdout_capture(reason)) {
        std::fprintf(stderr, "replay: %s\n", reason.c_str());
        return 2;
    }
    // Binary mode: the results must be the same bytes on every platform.
    std::FILE *results = std::fopen(results_path, "wb");
    if (results == nullptr) {
        std::fprintf(stderr, "replay: cannot write %s\n", results_path);
        return 2;
    }
    set_host_x87_control();
    RunCounts counts;
    for (std::size_t n = 0; n < sequences.size(); ++n) {
        if (!run_sequence(sequences[n], n + 1, module, capture, results, counts)) {
            std::fclose(results);
            return 2;
        }
    }
    if (std::fclose(results) != 0) {
        std::fprintf(stderr, "replay: cannot write %s\n", results_path);
        return 2;
    }
    std::fprintf(stderr, "replay: %u sequences, %u calls, %u with listed values, %u failed\n",
                 static_cast<unsigned>(sequences.size()), counts.calls, counts.checked, counts.failed);
    return counts.failed == 0 ? 0 : 1;
}
