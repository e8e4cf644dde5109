// Proves two builds of GENERATOR.so give the same bits: both are loaded
// fresh for each of many generated runs, called with the same inputs, and
// every output float and every byte written to standard output is compared.
//
//   bitcompare REFERENCE.so CANDIDATE.so [RUNS] [CALLS_PER_RUN]
//
// The runs mix the reference parameter set, perturbed parameter sets and
// raw bit patterns (NaN, infinities, denormals, huge values) with time that
// advances, repeats and goes back, and switches that flip and take odd
// values, so every branch of the model is reached many times.
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "harness/splitmix64.h"
#include "inputs.h"
#include "module.h"

namespace {

using Random = SplitMix64;

// Any bit pattern at all, NaNs and denormals included.
float raw(Random &r)
{
    // The cast keeps the low 32 bits of the draw and memcpy moves them unchanged into the float. A
    // numeric conversion would give ordinary values and no NaN.
    const auto bits = static_cast<std::uint32_t>(r.next());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

float special(Random &r)
{
    // The halves are ties, where rounding rules part: 2.5 goes to 2 under round-half-to-even and
    // to 3 away from zero. 1e-45F becomes the smallest denormal, and the two powers of two lie
    // just past the signed and unsigned 32-bit integer ranges.
    static const float VALUES[] = {0.0F, -0.0F, 1.0F, -1.0F, 0.5F, 1.5F, 2.5F, 1e-45F, -1e-40F,
                                   3.4e38F, -3.4e38F, 4294967296.0F, 2147483648.0F,
                                   INFINITY, -INFINITY, NAN, -NAN};
    if (r.chance(0.3)) {
        return raw(r);
    }
    return VALUES[r.next() % (sizeof VALUES / sizeof VALUES[0])];
}

// A parameter: mostly near its reference value, sometimes anything.
float parameter(Random &r, float reference)
{
    // One draw picks the case: below 0.6 the reference itself, up to 0.9 a scaled one, and the
    // last tenth a special value.
    const double p = r.unit();
    if (p < 0.6) {
        return reference;
    }
    if (p < 0.9) {
        // The factor runs from 0.5 to 2, so a reference of 10 gives 5 to 20, while a reference of
        // 0 stays 0.
        return static_cast<float>(static_cast<double>(reference) * (0.5 + 1.5 * r.unit()));
    }
    return special(r);
}

float switch_value(Random &r)
{
    const double p = r.unit();
    if (p < 0.85) {
        return 1.0F;
    }
    if (p < 0.95) {
        return 0.0F;
    }
    // Half of the remaining twentieth falls evenly between -1 and 3, which brings in fractions and
    // negative switch values; a draw of 0.5 gives exactly 1.
    return r.chance(0.5) ? static_cast<float>(r.unit() * 4.0 - 1.0) : special(r);
}

// The descriptor serves both for writing, through dup2, and for reading back; the path is kept
// only so that main can unlink the file.
struct Capture {
    int fd;
    std::string path;
};

Capture open_capture(const char *name)
{
    // mkstemp overwrites the X's in place, so the pattern must be a writable array.
    char pattern[64];
    std::snprintf(pattern, sizeof pattern, "/tmp/bitcompare-%s-XXXXXX", name);
    const int fd = mkstemp(pattern);
    if (fd < 0) {
        std::perror("mkstemp");
        std::exit(2);
    }
    return {fd, pattern};
}

// Returns all that was written since the last drain and leaves the file empty. Descriptor 1 may be
// a duplicate of this one and then shares its offset, so the seeks here also move the place where
// the module writes next.
std::string drain(const Capture &c)
{
    std::string text;
    lseek(c.fd, 0, SEEK_SET);
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(c.fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    if (ftruncate(c.fd, 0) != 0) {
        std::perror("ftruncate");
        std::exit(2);
    }
    // Truncating does not move the offset. Without this seek the next run's text would start
    // behind a gap of zero bytes.
    lseek(c.fd, 0, SEEK_SET);
    return text;
}

// One call into MODULE with standard output on the capture file.
void call_captured(const LoadedModule &m, const Capture &c, const float *input, float *output)
{
    // Repeated for every call because the two modules take turns and each has its own file. The
    // shared offset makes successive calls append.
    dup2(c.fd, STDOUT_FILENO);
    m.slip(nullptr, input, nullptr, output);
}

// The outputs differ only where both are NaN (in sign or payload).
bool both_nan_only(const float *a, const float *b)
{
    for (int k = 0; k < GENERATOR_OUTPUT_COUNT; ++k) {
        // Bytes are compared, not values, so 0.0 and -0.0 count as different and two NaNs with
        // equal bits as the same. Identical outputs would also return true; main asks only after
        // it has found a difference.
        const bool same = std::memcmp(&a[k], &b[k], sizeof(float)) == 0;
        if (!same && !(std::isnan(a[k]) && std::isnan(b[k]))) {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int ARGC, char **ARGV)
{
    if (ARGC < 3) {
        std::fprintf(stderr, "usage: %s REFERENCE.so CANDIDATE.so [RUNS] [CALLS_PER_RUN]\n", ARGV[0]);
        return 2;
    }
    const long runs = ARGC > 3 ? std::strtol(ARGV[3], nullptr, 10) : 20000;
    const long calls = ARGC > 4 ? std::strtol(ARGV[4], nullptr, 10) : 200;
    // Descriptor 1 is redirected by every captured call, so a duplicate is the only way back to
    // the real standard output.
    const int saved_stdout = dup(STDOUT_FILENO);
    const Capture out_a = open_capture("a");
    const Capture out_b = open_capture("b");
    Random r(20261222);
    // Counts differing calls and, in addition, runs whose text differs. The NaN count below is a
    // part of this one, not an addition to it.
    long mismatches = 0;
    long nan_sign_only = 0;
    constexpr long SHOWN = 10;
    long total_calls = 0;
    std::uint64_t line_bytes = 0;

    for (long run = 0; run < runs; ++run) {
        LoadedModule a = load_module(ARGV[1]);
        LoadedModule b = load_module(ARGV[2]);
        static const float SOFTSTART_CHOICES[] = {0.0F, 1.0F, 0.2F, 1e30F};
        Inputs i = reference_inputs(SOFTSTART_CHOICES[r.next() % 4]);
        // Drawn once per run: in about one run in five the parameters are disturbed, and they then
        // stay fixed for all calls of that run.
        const bool wild = r.chance(0.2);
        for (int ch = GENERATOR_IN_RATED_POWER; ch <= GENERATOR_IN_BRAKE_RPMLOW; ++ch) {
            // The brake channel lies inside the parameter range but is a switch, drawn afresh for
            // each call below.
            if (ch != GENERATOR_IN_BRAKE) {
                i(ch) = wild ? parameter(r, i(ch)) : i(ch);
            }
        }
        double time = r.chance(0.1) ? 0.0 : 0.02;
        const double step = r.chance(0.5) ? 0.02 : 0.001 + 0.1 * r.unit();
        const double speed = 15.708 * (0.8 + 0.4 * r.unit());
        for (long k = 0; k < calls; ++k) {
            // Only the first case moves the running time; a repeated, earlier or odd time is
            // passed to the modules without disturbing the sequence. With time 1.00 and step 0.02,
            // going back with a draw of 0.5 passes 0.90, and the next advance still passes 1.02.
            const double p = r.unit();
            float t = static_cast<float>(time);
            if (p < 0.80) {
                time += step;
                t = static_cast<float>(time);
            } else if (p < 0.90) {
                // the same time again
            } else if (p < 0.97) {
                t = static_cast<float>(time - step * 10.0 * r.unit());
            } else {
                t = special(r);
            }
            i(GENERATOR_IN_TIME) = t;
            i(GENERATOR_IN_AZIMUTH) = raw(r);
            // Normally within 2 % of the run's speed. Subtracting that speed in one case of twenty
            // leaves a value near zero of either sign: for 15, between -0.3 and 0.3.
            i(GENERATOR_IN_OMEGA) = r.chance(0.97)
                ? static_cast<float>(speed * (0.98 + 0.04 * r.unit()) + (r.chance(0.05) ? -speed : 0.0))
                : special(r);
            i(GENERATOR_IN_ONOFF) = switch_value(r);
            i(GENERATOR_IN_BRAKE) = r.chance(0.7) ? 0.0F : switch_value(r);
            // Cleared before each call, so an output that neither module writes compares as equal
            // zeros instead of leftover stack contents.
            float out_a_ch[GENERATOR_OUTPUT_COUNT] = {0.0F, 0.0F};
            float out_b_ch[GENERATOR_OUTPUT_COUNT] = {0.0F, 0.0F};
            call_captured(a, out_a, i.ch, out_a_ch);
            call_captured(b, out_b, i.ch, out_b_ch);
            ++total_calls;
            if (std::memcmp(out_a_ch, out_b_ch, sizeof out_a_ch) != 0) {
                ++mismatches;
                if (both_nan_only(out_a_ch, out_b_ch)) {
                    ++nan_sign_only;
                }
                // Past the limit only the printing is skipped; the counters above have already
                // been raised.
                if (mismatches > SHOWN) {
                    continue;
                }
                dup2(saved_stdout, STDOUT_FILENO);
                std::printf("run %ld call %ld: (%a, %a) against (%a, %a); inputs:", run, k,
                            static_cast<double>(out_a_ch[0]), static_cast<double>(out_a_ch[1]),
                            static_cast<double>(out_b_ch[0]), static_cast<double>(out_b_ch[1]));
                for (const float v : i.ch) {
                    std::printf(" %a", static_cast<double>(v));
                }
                std::printf("\n");
            }
        }
        // Drained after every run, equal or not, so that the next run's text starts in empty
        // files.
        const std::string text_a = drain(out_a);
        const std::string text_b = drain(out_b);
        line_bytes += text_a.size();
        // Adds one mismatch per run, however many bytes differ.
        if (text_a != text_b) {
            ++mismatches;
            dup2(saved_stdout, STDOUT_FILENO);
            std::printf("run %ld: standard output differs (%zu against %zu bytes)\n", run,
                        text_a.size(), text_b.size());
        }
        unload_module(a, ARGV[1]);
        unload_module(b, ARGV[2]);
    }
    dup2(saved_stdout, STDOUT_FILENO);
    unlink(out_a.path.c_str());
    unlink(out_b.path.c_str());
    std::printf("bitcompare: %ld calls, %" PRIu64 " bytes of soft-start lines, %ld mismatches"
                " (%ld of them NaN against NaN)\n",
                total_calls, line_bytes, mismatches, nan_sign_only);
    // Differences between NaNs alone also give exit status 1; they are merely reported separately.
    return mismatches == 0 ? 0 : 1;
}
