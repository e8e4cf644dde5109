// Cost of one call of generator_slip, reached as a host reaches it: through
// the pointer dlsym returns from a freshly loaded GENERATOR.so. The floor is
// the same call into an empty function in a module of its own; each case is
// reported in ns per call and as a multiple of that floor.
#include <benchmark/benchmark.h>

#include <cmath>
#include <csignal>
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

enum class Case {
    STEADY,
    SOFTSTART,
    SOFTSTART_TO_FILE,
    SOFTSTART_IGNORING,          // a host that ignores SIGPIPE and SIGXFSZ
    SOFTSTART_IGNORING_TO_FILE,
    BRAKE,
    BRAKE_CYCLING,
    REPEATED
};

// The brake-cycling case changes the brake switch every 64 calls.
constexpr unsigned BRAKE_TURN_BITS = 6;

Inputs case_inputs(Case c)
{
    // Soft-start window: a length no run reaches, so every call is inside.
    const bool window = c == Case::SOFTSTART || c == Case::SOFTSTART_TO_FILE || c == Case::SOFTSTART_IGNORING ||
                        c == Case::SOFTSTART_IGNORING_TO_FILE;
    Inputs i = reference_inputs(window ? 1.0e30F : 0.0F);
    if (c == Case::BRAKE) {
        i(GENERATOR_IN_BRAKE) = 1.0F;  // engaged, above the low-speed threshold
    }
    return i;
}

// Standard output to /dev/null, or to an unlinked temporary file (as a
// host that captures the lines has it), for the lifetime of the guard.
struct StdoutRedirected {
    int saved;
    explicit StdoutRedirected(bool to_file) : saved(dup(STDOUT_FILENO))
    {
        char path[] = "/tmp/generator-bench-XXXXXX";
        const int sink = to_file ? mkstemp(path) : open("/dev/null", O_WRONLY);
        if (to_file) {
            unlink(path);
        }
        dup2(sink, STDOUT_FILENO);
        close(sink);
    }
    ~StdoutRedirected()
    {
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
    StdoutRedirected(const StdoutRedirected &) = delete;
    StdoutRedirected &operator=(const StdoutRedirected &) = delete;
};

// SIGPIPE and SIGXFSZ ignored, as genhost and Python have them, for the
// lifetime of the guard.
struct WriteSignalsIgnored {
    void (*pipe_action)(int) = SIG_DFL;
    void (*xfsz_action)(int) = SIG_DFL;
    bool active;
    explicit WriteSignalsIgnored(bool ignore) : active(ignore)
    {
        if (active) {
            pipe_action = std::signal(SIGPIPE, SIG_IGN);
            xfsz_action = std::signal(SIGXFSZ, SIG_IGN);
        }
    }
    ~WriteSignalsIgnored()
    {
        if (active) {
            (void)std::signal(SIGPIPE, pipe_action);
            (void)std::signal(SIGXFSZ, xfsz_action);
        }
    }
    WriteSignalsIgnored(const WriteSignalsIgnored &) = delete;
    WriteSignalsIgnored &operator=(const WriteSignalsIgnored &) = delete;
};

void run_calls(benchmark::State &state, const char *path, Case c)
{
    LoadedModule m = load_module(path);
    Inputs i = case_inputs(c);
    float output[GENERATOR_OUTPUT_COUNT] = {0.0F, 0.0F};
    float time = i(GENERATOR_IN_TIME);
    const bool advance = c != Case::REPEATED;
    {
        StdoutRedirected quiet(c == Case::SOFTSTART_TO_FILE || c == Case::SOFTSTART_IGNORING_TO_FILE);
        WriteSignalsIgnored ignored(c == Case::SOFTSTART_IGNORING || c == Case::SOFTSTART_IGNORING_TO_FILE);
        for (int k = 0; k < WARM_UP_CALLS; ++k) {
            time = next_time(time);
            i(GENERATOR_IN_TIME) = time;
            m.slip(nullptr, i.ch, nullptr, output);
        }
        unsigned call = 0;
        for (auto _ : state) {
            if (advance) {
                time = next_time(time);
            }
            i(GENERATOR_IN_TIME) = time;
            if (c == Case::BRAKE_CYCLING) {
                i(GENERATOR_IN_BRAKE) = ((call++ >> BRAKE_TURN_BITS) & 1U) != 0 ? 1.0F : 0.0F;
            }
            m.slip(nullptr, i.ch, nullptr, output);
            benchmark::DoNotOptimize(output[0]);
        }
    }
    if (path == MODEL_PATH && !std::isfinite(output[0])) {
        state.SkipWithError("the model did not reach a finite steady torque");
    }
    unload_module(m, path);
}

void register_case(const char *name, const char *path, Case c)
{
    benchmark::RegisterBenchmark(name, [path, c](benchmark::State &s) { run_calls(s, path, c); })
        ->Unit(benchmark::kNanosecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

} // namespace

int main(int ARGC, char **ARGV)
{
    register_case(FLOOR_NAME, FLOOR_PATH, Case::STEADY);
    register_case(STEADY_NAME, MODEL_PATH, Case::STEADY);
    register_case("soft-start window, stdout to /dev/null", MODEL_PATH, Case::SOFTSTART);
    register_case("soft-start window, stdout to a file", MODEL_PATH, Case::SOFTSTART_TO_FILE);
    register_case("soft-start window, signals ignored, /dev/null", MODEL_PATH,
                  Case::SOFTSTART_IGNORING);
    register_case("soft-start window, signals ignored, a file", MODEL_PATH,
                  Case::SOFTSTART_IGNORING_TO_FILE);
    register_case("steady generation, brake engaged", MODEL_PATH, Case::BRAKE);
    register_case("steady generation, brake on and off", MODEL_PATH, Case::BRAKE_CYCLING);
    register_case("repeated calls at one time", MODEL_PATH, Case::REPEATED);

    benchmark::Initialize(&ARGC, ARGV);
    if (benchmark::ReportUnrecognizedArguments(ARGC, ARGV)) {
        return 1;
    }
    RatioReporter reporter({{FLOOR_NAME, "x floor"}, {STEADY_NAME, "x steady"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
