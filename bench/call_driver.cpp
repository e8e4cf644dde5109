// Makes a known run of calls into GENERATOR.so for the instruction counter
// (callgrind) and the system-call and library-call tracers (strace, ltrace).
//
//   call_driver steady N   N calls of steady generation, each a new step,
//                          inside measured_calls (the function callgrind
//                          counts), after the warm-up calls
//   call_driver braking N  the same with the brake switched on and off in
//                          turns of 64 calls: both brake branches and the
//                          lag's ramps, above the low-speed threshold
//   call_driver window N   N calls with host times k x 0.02 (k = 1..N) as
//                          floats, cut in at k = 1, soft-start length 1 s:
//                          calls 1 to 51 are inside the window, later ones
//                          outside. A marker line on standard error starts
//                          each phase so that a trace can be cut at it.
//   call_driver window-ignoring N
//                          the same in a host that ignores SIGPIPE and
//                          SIGXFSZ, as genhost and Python do
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "inputs.h"
#include "module.h"

namespace {

constexpr int WARM_UP_CALLS = 100;
constexpr int LAST_CALL_IN_WINDOW = 51;
constexpr int BRAKE_TURN_BITS = 6;  // the brake changes every 64 calls

// A marker the tracers see as one write to descriptor 2.
void mark(const char *text)
{
    const ssize_t n = write(STDERR_FILENO, text, std::strlen(text));
    (void)n;
}

} // namespace

// Not inlined and with C linkage, so that callgrind can be told to count
// only here (--toggle-collect=measured_calls).
extern "C" __attribute__((noinline)) void measured_calls(generator_slip_fn slip, Inputs &i,
                                                         float *output, long count, bool cycle_brake)
{
    float time = i(GENERATOR_IN_TIME);
    for (long k = 0; k < count; ++k) {
        time = next_time(time);
        i(GENERATOR_IN_TIME) = time;
        if (cycle_brake) {
            i(GENERATOR_IN_BRAKE) = ((k >> BRAKE_TURN_BITS) & 1) != 0 ? 1.0F : 0.0F;
        }
        slip(nullptr, i.ch, nullptr, output);
    }
}

int main(int ARGC, char **ARGV)
{
    const bool steady = ARGC == 3 && std::strcmp(ARGV[1], "steady") == 0;
    const bool braking = ARGC == 3 && std::strcmp(ARGV[1], "braking") == 0;
    const bool ignoring = ARGC == 3 && std::strcmp(ARGV[1], "window-ignoring") == 0;
    if (ARGC != 3 || (!steady && !braking && !ignoring && std::strcmp(ARGV[1], "window") != 0)) {
        std::fprintf(stderr, "usage: %s steady|braking|window|window-ignoring CALLS\n", ARGV[0]);
        return 2;
    }
    if (ignoring) {
        (void)std::signal(SIGPIPE, SIG_IGN);
        (void)std::signal(SIGXFSZ, SIG_IGN);
    }
    const long count = std::strtol(ARGV[2], nullptr, 10);
    LoadedModule m = load_module(GENERATOR_MODULE_PATH);
    float output[GENERATOR_OUTPUT_COUNT] = {0.0F, 0.0F};

    if (steady || braking) {
        Inputs i = reference_inputs(0.0F);
        measured_calls(m.slip, i, output, 0, braking);  // resolve nothing lazily inside the count
        for (int k = 0; k < WARM_UP_CALLS; ++k) {
            i(GENERATOR_IN_TIME) = next_time(i(GENERATOR_IN_TIME));
            m.slip(nullptr, i.ch, nullptr, output);
        }
        measured_calls(m.slip, i, output, count, braking);
        std::fprintf(stderr, "%s: %ld calls, last output (%.7g, %.7g)\n", ARGV[1], count,
                     static_cast<double>(output[0]), static_cast<double>(output[1]));
    } else {
        Inputs i = reference_inputs(1.0F);
        for (long k = 1; k <= count; ++k) {
            if (k == 1) {
                mark("== window ==\n");
            } else if (k == LAST_CALL_IN_WINDOW + 1) {
                mark("== outside ==\n");
            }
            i(GENERATOR_IN_TIME) = static_cast<float>(static_cast<double>(k) * 0.02);
            m.slip(nullptr, i.ch, nullptr, output);
        }
        mark("== end ==\n");
    }
    unload_module(m, GENERATOR_MODULE_PATH);
    return 0;
}
