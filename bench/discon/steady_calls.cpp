/*
 * Turns the model's reference inputs into a controller input file and brings a loaded module to
 * steady generation through the record array it shares with its host. Starting loads the module,
 * writes the file, fills the records, makes the status 0 call and then the warm-up steps;
 * finishing makes the status -1 call and unloads. Everything lives in the caller's SteadyRun,
 * which must pass through start, steady calls and finish in that order.
 */
#include "steady_calls.h"

#include "number_text.h"
#include "parameter_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

constexpr int WARM_UP_CALLS = 1000;

void fail(const std::string &why)
{
    std::fprintf(stderr, "discon bench: %s\n", why.c_str());
    std::exit(2);
}

// The model benchmark's steady inputs as a controller input file.
std::string controller_input(const Inputs &inputs)
{
    std::string text = "[generator]\n";
    for (const ParameterChannel &entry : generator_parameter_channels()) {
        text += std::string(entry.key) + " = " + shortest(inputs.ch[GENERATOR_INDEX(entry.channel)]) + "\n";
    }
    return text + "\n[initial]\ngenerator = \"on\"\nbrake = \"off\"\n\n[bridge]\npitch_deg = 0.0\n";
}

void call(SteadyRun &run, int status)
{
    // Records are numbered from 1 and the array from 0, hence the subtraction in each index.
    run.swap[1 - 1] = static_cast<float>(status);
    run.discon(run.swap, &run.fail, run.infile, run.outname, run.message);
    if (run.fail < 0) {
        fail(std::string("status ") + std::to_string(status) + ": " + run.message);
    }
}

}  // namespace

void start_steady_run(SteadyRun &run, const char *module, const std::string &directory, const char *tag)
{
    // RTLD_LOCAL keeps the modules' equally named DISCON symbols apart when two are loaded
    // together.
    run.handle = dlopen(module, RTLD_NOW | RTLD_LOCAL);
    if (run.handle == nullptr) {
        fail(std::string("cannot load ") + module + ": " + dlerror());
    }
    run.discon = reinterpret_cast<DisconEntry>(dlsym(run.handle, "DISCON"));
    if (run.discon == nullptr) {
        fail(std::string(module) + " has no DISCON");
    }
    Inputs inputs = reference_inputs(0.0F);
    const std::string input = directory + "/" + tag + ".toml";
    std::FILE *file = std::fopen(input.c_str(), "wb");
    const std::string text = controller_input(inputs);
    // The fclose result counts too, since buffered text may fail to reach the disk only then.
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0) {
        fail("cannot write " + input);
    }
    std::snprintf(run.infile, sizeof run.infile, "%s", input.c_str());
    std::snprintf(run.outname, sizeof run.outname, "%s/%s.SrvD", directory.c_str(), tag);
    run.swap[3 - 1] = 0.00625F;
    run.swap[20 - 1] = inputs(GENERATOR_IN_OMEGA) * inputs(GENERATOR_IN_GEARBOX_RATIO);
    run.swap[35 - 1] = 1.0F;
    run.swap[49 - 1] = static_cast<float>(sizeof run.message);
    // The length includes the terminating zero.
    run.swap[50 - 1] = static_cast<float>(std::strlen(run.infile) + 1);
    run.swap[51 - 1] = static_cast<float>(std::strlen(run.outname) + 1);
    run.time = inputs(GENERATOR_IN_TIME);
    run.swap[2 - 1] = run.time;
    call(run, 0);
    // steady_call writes only the time record, so this status holds for all later steps.
    run.swap[1 - 1] = 1.0F;
    for (int k = 0; k < WARM_UP_CALLS; ++k) {
        steady_call(run);
    }
}

void finish_steady_run(SteadyRun &run)
{
    // Steady calls do not test the flag themselves; it is read here before the last call can
    // overwrite it.
    if (run.fail < 0) {
        fail(std::string("a steady call failed: ") + run.message);
    }
    call(run, -1);
    dlclose(run.handle);
}
