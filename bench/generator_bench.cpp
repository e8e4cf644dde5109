// Cost of one call of generator_slip, reached as a host reaches it: through
// the pointer dlsym returns from a freshly loaded GENERATOR.so. The floor is
// the same call into an empty function in a module of its own; each case is
// reported in ns per call and as a multiple of that floor.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "inputs.h"
#include "module.h"
#include "ratio_reporter.h"

namespace {

const char *const MODEL_PATH = GENERATOR_MODULE_PATH;
const char *const FLOOR_PATH = GENERATOR_FLOOR_PATH;
const char *const FLOOR_NAME = "floor: empty function, own module";
const char *const STEADY_NAME = "steady generation, new step per call";

// Calls made before timing: the latching first call, the cut-in and enough
// steps for both lags to settle into their steady arithmetic.
constexpr int WARM_UP_CALLS = 100;

enum class CASE { STEADY, SOFTSTART, SOFTSTART_TO_FILE, BRAKE, BRAKE_CYCLING, REPEATED };

// The brake-cycling case changes the brake switch every 64 calls.
constexpr unsigned BRAKE_TURN_BITS = 6;

INPUTS CASE_INPUTS(CASE C)
{
    // Soft-start window: a length no run reaches, so every call is inside.
    const bool WINDOW = C == CASE::SOFTSTART || C == CASE::SOFTSTART_TO_FILE;
    INPUTS I = REFERENCE_INPUTS(WINDOW ? 1.0e30F : 0.0F);
    if (C == CASE::BRAKE) {
        I(GENERATOR_IN_BRAKE) = 1.0F;  // engaged, above the low-speed threshold
    }
    return I;
}

// Standard output to /dev/null, or to an unlinked temporary file (as a
// host that captures the lines has it), for the lifetime of the guard.
struct STDOUT_REDIRECTED {
    int SAVED;
    explicit STDOUT_REDIRECTED(bool TO_FILE) : SAVED(dup(STDOUT_FILENO))
    {
        char PATH[] = "/tmp/generator-bench-XXXXXX";
        const int SINK = TO_FILE ? mkstemp(PATH) : open("/dev/null", O_WRONLY);
        if (TO_FILE) {
            unlink(PATH);
        }
        dup2(SINK, STDOUT_FILENO);
        close(SINK);
    }
    ~STDOUT_REDIRECTED()
    {
        dup2(SAVED, STDOUT_FILENO);
        close(SAVED);
    }
    STDOUT_REDIRECTED(const STDOUT_REDIRECTED &) = delete;
    STDOUT_REDIRECTED &operator=(const STDOUT_REDIRECTED &) = delete;
};

void RUN_CALLS(benchmark::State &STATE, const char *PATH, CASE C)
{
    LOADED_MODULE M = LOAD_MODULE(PATH);
    INPUTS I = CASE_INPUTS(C);
    float OUTPUT[GENERATOR_OUTPUT_COUNT] = {0.0F, 0.0F};
    float TIME = I(GENERATOR_IN_TIME);
    const bool ADVANCE = C != CASE::REPEATED;
    {
        STDOUT_REDIRECTED QUIET(C == CASE::SOFTSTART_TO_FILE);
        for (int K = 0; K < WARM_UP_CALLS; ++K) {
            TIME = NEXT_TIME(TIME);
            I(GENERATOR_IN_TIME) = TIME;
            M.SLIP(nullptr, I.CH, nullptr, OUTPUT);
        }
        unsigned CALL = 0;
        for (auto _ : STATE) {
            if (ADVANCE) {
                TIME = NEXT_TIME(TIME);
            }
            I(GENERATOR_IN_TIME) = TIME;
            if (C == CASE::BRAKE_CYCLING) {
                I(GENERATOR_IN_BRAKE) = ((CALL++ >> BRAKE_TURN_BITS) & 1U) != 0 ? 1.0F : 0.0F;
            }
            M.SLIP(nullptr, I.CH, nullptr, OUTPUT);
            benchmark::DoNotOptimize(OUTPUT[0]);
        }
    }
    if (PATH == MODEL_PATH && !std::isfinite(OUTPUT[0])) {
        STATE.SkipWithError("the model did not reach a finite steady torque");
    }
    UNLOAD_MODULE(M, PATH);
}

void REGISTER(const char *NAME, const char *PATH, CASE C)
{
    benchmark::RegisterBenchmark(NAME, [PATH, C](benchmark::State &S) { RUN_CALLS(S, PATH, C); })
        ->Unit(benchmark::kNanosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

} // namespace

int main(int ARGC, char **ARGV)
{
    REGISTER(FLOOR_NAME, FLOOR_PATH, CASE::STEADY);
    REGISTER(STEADY_NAME, MODEL_PATH, CASE::STEADY);
    REGISTER("soft-start window, stdout to /dev/null", MODEL_PATH, CASE::SOFTSTART);
    REGISTER("soft-start window, stdout to a file", MODEL_PATH, CASE::SOFTSTART_TO_FILE);
    REGISTER("steady generation, brake engaged", MODEL_PATH, CASE::BRAKE);
    REGISTER("steady generation, brake on and off", MODEL_PATH, CASE::BRAKE_CYCLING);
    REGISTER("repeated calls at one time", MODEL_PATH, CASE::REPEATED);

    benchmark::Initialize(&ARGC, ARGV);
    if (benchmark::ReportUnrecognizedArguments(ARGC, ARGV)) {
        return 1;
    }
    RATIO_REPORTER REPORTER({{FLOOR_NAME, "x floor"}, {STEADY_NAME, "x steady"}});
    benchmark::RunSpecifiedBenchmarks(&REPORTER);
    benchmark::Shutdown();
    return 0;
}
