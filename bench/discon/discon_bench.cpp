// Time of a steady call of the OpenFAST module against its anchor, a module
// that only writes record 47, both loaded and called as OpenFAST does, and
// against the model itself (generator_slip of GENERATOR.so on the same
// steady workload), measured in one run: rounds of calls of each in turn, so
// that all three see the same machine; the medians of ns per call and the
// ratios.
//
//   discon_bench GENERATOR_MODULE ANCHOR_MODULE [ROUNDS] [CALLS_PER_ROUND]
#include "../module.h"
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

// The model's own steady calls, stepped as steady_call steps the module.
struct SteadyModel {
    LoadedModule module = load_module(GENERATOR_MODULE_PATH);
    Inputs inputs = reference_inputs(0.0F);
    float output[GENERATOR_OUTPUT_COUNT] = {};
};

double model_ns_per_call(SteadyModel &model, long calls)
{
    float time = model.inputs(GENERATOR_IN_TIME);
    const auto start = std::chrono::steady_clock::now();
    for (long k = 0; k < calls; ++k) {
        time = next_time(time);
        model.inputs(GENERATOR_IN_TIME) = time;
        model.module.slip(nullptr, model.inputs.ch, nullptr, model.output);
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

void print_median(const char *what, const std::vector<double> &ns)
{
    const auto [fastest, slowest] = std::minmax_element(ns.begin(), ns.end());
    std::printf("  %-30s %7.1f ns per call (rounds %.1f to %.1f)\n", what, median(ns), *fastest, *slowest);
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
    SteadyModel model;
    start_steady_run(generator, argv[1], scratch, "generator");
    start_steady_run(anchor, argv[2], scratch, "anchor");
    (void)model_ns_per_call(model, calls);  // the model's warm-up, as the runs had theirs
    std::vector<double> generator_ns;
    std::vector<double> anchor_ns;
    std::vector<double> model_ns;
    for (int round = 0; round < rounds; ++round) {
        generator_ns.push_back(ns_per_call(generator, calls));
        anchor_ns.push_back(ns_per_call(anchor, calls));
        model_ns.push_back(model_ns_per_call(model, calls));
    }
    unload_module(model.module, GENERATOR_MODULE_PATH);
    finish_steady_run(generator);
    finish_steady_run(anchor);
    for (const char *name : {"generator.SrvD.generator.log", "generator.toml", "anchor.toml"}) {
        (void)std::remove((std::string(scratch) + "/" + name).c_str());
    }
    (void)rmdir(scratch);

    const double g = median(generator_ns);
    std::printf("OpenFAST module, a steady call after cut-in, %d rounds of %ld calls, interleaved, medians:\n", rounds,
                calls);
    print_median("generator module", generator_ns);
    print_median("anchor: writes record 47", anchor_ns);
    print_median("the model (generator_slip)", model_ns);
    std::printf("  %-30s %7.1f x the anchor, %.2f x the model (goal: at most 50 ns a call)\n", "ratios", g / median(anchor_ns),
                g / median(model_ns));
    return 0;
}
