// Fuzz entry: the byte stream is a sequence of calls, 19 floats of input
// each (any bit pattern: NaN, infinities, denormals, any switch value), fed
// into a freshly started model. Trailing bytes short of a whole call are
// dropped.
//
// Beyond the sanitizers, two properties are checked on every input:
// - the model is deterministic: the same stream from the same fresh state
//   gives the same output bits, so no call depends on memory left over from
//   an earlier input;
// - the soft-start line, once composed, is 50 bytes ending in CR LF, for
//   every pair of latched floats.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "generator/slipgen.h"
#include "generator/softstart_line.h"
#include "generator_slip.h"

namespace {

constexpr std::size_t CALL_BYTES = GENERATOR_INPUT_COUNT * sizeof(float);
constexpr std::size_t LINE_BYTES = 50;
constexpr std::size_t MAX_CALLS = 4096;

// Runs CALLS calls of the stream from a fresh model and writes the output
// bits of every call to TRACE (two floats per call).
void RUN_STREAM(const std::uint8_t *DATA, std::size_t CALLS, float *TRACE)
{
    SLIPGEN = TSLIP_GENERATOR_INITIAL;
    // Exactly 19 and 2 floats on the heap: one element past either end is
    // an AddressSanitizer report.
    float *INPUT = new float[GENERATOR_INPUT_COUNT];
    float *OUTPUT = new float[GENERATOR_OUTPUT_COUNT];
    for (std::size_t K = 0; K < CALLS; ++K) {
        std::memcpy(INPUT, DATA + K * CALL_BYTES, CALL_BYTES);
        generator_slip(nullptr, INPUT, nullptr, OUTPUT);
        std::memcpy(TRACE + 2 * K, OUTPUT, 2 * sizeof(float));
        if (K == 0) {
            std::size_t LENGTH = 0;
            const char *LINE = SOFTSTART_LINE(LENGTH);
            if (LENGTH != LINE_BYTES || LINE[LENGTH - 2] != '\r' || LINE[LENGTH - 1] != '\n') {
                std::abort();
            }
        }
    }
    delete[] OUTPUT;
    delete[] INPUT;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *ARGC, char ***ARGV)
{
    (void)ARGC;
    (void)ARGV;
    // The soft-start line is written for real, to a sink: a terminal or a
    // log would drown in it.
    const int SINK = open("/dev/null", O_WRONLY);
    if (SINK >= 0) {
        dup2(SINK, STDOUT_FILENO);
        close(SINK);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *DATA, std::size_t SIZE)
{
    std::size_t CALLS = SIZE / CALL_BYTES;
    if (CALLS > MAX_CALLS) {
        CALLS = MAX_CALLS;
    }
    if (CALLS == 0) {
        return 0;
    }
    float *FIRST = new float[2 * CALLS];
    float *SECOND = new float[2 * CALLS];
    RUN_STREAM(DATA, CALLS, FIRST);
    RUN_STREAM(DATA, CALLS, SECOND);
    if (std::memcmp(FIRST, SECOND, 2 * CALLS * sizeof(float)) != 0) {
        std::abort();
    }
    delete[] SECOND;
    delete[] FIRST;
    return 0;
}
