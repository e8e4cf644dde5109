// Time of a steady call of the OpenFAST module against its anchor, a module
// that only writes record 47, both loaded and called as OpenFAST does,
// measured in one run: rounds of calls of each in turn, so that both see the
// same machine; the medians of ns per call and their ratio.
//
//   discon_bench GENERATOR_MODULE ANCHOR_MODULE [ROUNDS] [CALLS_PER_ROUND]
#include "steady_calls.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

double ns_per_call(SteadyRun &run, long calls)
{
    const auto start = std::chrono::steady_clock::now();
    for (long k = 0; k < calls; ++k) {
        steady_call(run);
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(calls);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s GENERATOR_MODULE ANCHOR_MODULE [ROUNDS] [CALLS_PER_ROUND]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 21;
    const long calls = argc > 4 ? std::atol(argv[4]) : 200000;
    char scratch[] = "/tmp/discon-bench-XXXXXX";
    if (mkdtemp(scratch) == nullptr) {
        std::perror("discon bench: mkdtemp");
        return 2;
    }
    SteadyRun generator;
    SteadyRun anchor;
    start_steady_run(generator, argv[1], scratch, "generator");
    start_steady_run(anchor, argv[2], scratch, "anchor");
    std::vector<double> generator_ns;
    std::vector<double> anchor_ns;
    for (int round = 0; round < rounds; ++round) {
        generator_ns.push_back(ns_per_call(generator, calls));
        anchor_ns.push_back(ns_per_call(anchor, calls));
    }
    finish_steady_run(generator);
    finish_steady_run(anchor);
    for (const char *name : {"generator.SrvD.generator.log", "generator.toml", "anchor.toml"}) {
        (void)std::remove((std::string(scratch) + "/" + name).c_str());
    }
    (void)rmdir(scratch);

    const double g = median(generator_ns);
    const double a = median(anchor_ns);
    std::printf("OpenFAST module, a steady call after cut-in, %d rounds of %ld calls, interleaved, medians:\n", rounds,
                calls);
    std::printf("  generator module            %7.1f ns per call (rounds %.1f to %.1f)\n", g,
                *std::min_element(generator_ns.begin(), generator_ns.end()),
                *std::max_element(generator_ns.begin(), generator_ns.end()));
    std::printf("  anchor: writes record 47    %7.1f ns per call (rounds %.1f to %.1f)\n", a,
                *std::min_element(anchor_ns.begin(), anchor_ns.end()),
                *std::max_element(anchor_ns.begin(), anchor_ns.end()));
    std::printf("  ratio                       %7.1f x the anchor (goal: at most 50 ns a call)\n", g / a);
    return 0;
}
