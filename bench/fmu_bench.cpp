// Cost of one FMU communication step (set the shaft speed, doStep, get
// torque and power) for FMI 2.0 and 3.0, against the direct call of the
// channel module at the same time points with the same inputs, measured in
// the same run with the repetitions interleaved. Before timing, the FMU's
// outputs are held to the direct call's, bit for bit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "fmu_stepping.h"
#include "ratio_reporter.h"

namespace {

const char *const MODULE_PATH = GENERATOR_MODULE_PATH;
const char *const FMU_BINARY[2] = {GENERATOR_FMI2_PATH, GENERATOR_FMI3_PATH};
const char *const DIRECT_NAME = "direct call of the channel module";

// Steps before timing: the cut-in and enough for both lags to settle.
constexpr int WARM_UP_STEPS = 100;

const char *binary_of(int version) { return FMU_BINARY[version == 2 ? 0 : 1]; }

bool same_bits(double fmu_value, float direct_value)
{
    const float narrowed = static_cast<float>(fmu_value);
    return std::memcmp(&narrowed, &direct_value, sizeof narrowed) == 0 && static_cast<double>(narrowed) == fmu_value;
}

// The FMU stepped beside the direct call: every output the same bits.
bool fmu_equals_direct(int version, int steps)
{
    DirectStepper direct = direct_start(MODULE_PATH);
    fmu_stepper *fmu = fmu_start(version, binary_of(version));
    bool same = true;
    for (int k = 0; k < steps && same; ++k) {
        direct_step(direct);
        fmu_step(*fmu);
        double torque = 0.0;
        double power = 0.0;
        fmu_outputs(*fmu, &torque, &power);
        same = same_bits(torque, direct.output[0]) && same_bits(power, direct.output[1]);
    }
    fmu_stop(fmu);
    direct_stop(direct, MODULE_PATH);
    return same;
}

void run_direct(benchmark::State &state)
{
    DirectStepper direct = direct_start(MODULE_PATH);
    for (int k = 0; k < WARM_UP_STEPS; ++k) {
        direct_step(direct);
    }
    for (auto _ : state) {
        direct_step(direct);
        benchmark::DoNotOptimize(direct.output[0]);
    }
    direct_stop(direct, MODULE_PATH);
}

void run_fmu(benchmark::State &state, int version, bool switches)
{
    fmu_stepper *fmu = fmu_start(version, binary_of(version));
    for (int k = 0; k < WARM_UP_STEPS; ++k) {
        fmu_step(*fmu);
    }
    double torque = 0.0;
    double power = 0.0;
    for (auto _ : state) {
        if (switches) {
            fmu_step_with_switches(*fmu);
        } else {
            fmu_step(*fmu);
        }
        fmu_outputs(*fmu, &torque, &power);
        benchmark::DoNotOptimize(torque);
    }
    fmu_stop(fmu);
}

void add(const char *name, void (*function)(benchmark::State &, int, bool), int version, bool switches)
{
    benchmark::RegisterBenchmark(name, [function, version, switches](benchmark::State &s) {
        function(s, version, switches);
    })
        ->Unit(benchmark::kNanosecond)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char **argv)
{
    for (int version : {2, 3}) {
        if (!fmu_equals_direct(version, 20000)) {
            (void)std::fprintf(stderr, "fmu benchmark: FMI %d.0 outputs differ from the direct call's\n", version);
            return 1;
        }
    }
    std::printf("FMI 2.0 and 3.0 outputs equal the direct call's, bit for bit, over 20000 steps\n");

    benchmark::RegisterBenchmark(DIRECT_NAME, run_direct)->Unit(benchmark::kNanosecond)->Repetitions(7)->ReportAggregatesOnly(true);
    add("FMI 2.0 step", run_fmu, 2, false);
    add("FMI 3.0 step", run_fmu, 3, false);
    add("FMI 2.0 step, both switches set too", run_fmu, 2, true);
    add("FMI 3.0 step, both switches set too", run_fmu, 3, true);

    // Repetitions interleaved in random order, so that a change in the
    // machine's load falls on every case alike.
    std::vector<char *> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 1;
    }
    RatioReporter reporter(DIRECT_NAME, "x direct call");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
