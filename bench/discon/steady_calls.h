// A turbine's run in steady generation, as OpenFAST drives a controller
// module after cut-in: one status-1 call per new time step, the generator
// cut in on the slip line, both lags advancing, no soft-start window and no
// CSV log. The workload is the model benchmark's steady case (bench/inputs.h)
// brought to the module through its records.
#ifndef DISCON_BENCH_STEADY_CALLS_H
#define DISCON_BENCH_STEADY_CALLS_H

#include "../inputs.h"

#include <string>

using DisconEntry = void (*)(float *avrSWAP, int *aviFAIL, const char *accINFILE, char *avcOUTNAME, char *avcMSG);

struct SteadyRun {
    void *handle = nullptr;
    DisconEntry discon = nullptr;
    float swap[300] = {};
    int fail = 0;
    char infile[1024] = {};
    char outname[1024] = {};
    char message[1024] = {};
    float time = 0.0F;
};

// Loads MODULE (exits with a message when it cannot), writes the controller
// input into DIRECTORY, makes the first call and enough steps for the lags
// to settle. The run is named after DIRECTORY and TAG.
void start_steady_run(SteadyRun &run, const char *module, const std::string &directory, const char *tag);

// One steady call: a new time step (the next float, as the model's
// benchmark steps), the speed as before.
inline void steady_call(SteadyRun &run)
{
    run.time = next_time(run.time);
    run.swap[2 - 1] = run.time;
    run.discon(run.swap, &run.fail, run.infile, run.outname, run.message);
}

// The last call; exits with the module's message when any call failed.
void finish_steady_run(SteadyRun &run);

#endif
