#pragma once
// One turbine's run: its input, its generator record, its switches, its
// files and, if the input names one, the controller chained before it.
#include "controller_input.h"
#include "controller_module.h"
#include "file_claims.h"
#include "generator/slipgen.h"
#include "range_watch.h"
#include "run_files.h"
#include "switch_events.h"

#include <memory>
#include <string>

struct RunSlot;

struct Run {
    ControllerInput input;
    TSLIP_GENERATOR generator = TSLIP_GENERATOR_INITIAL;
    SwitchState switches;
    RangeWatch range;
    // The model's input frame, its parameter channels written once; a call
    // fills in time, speed and switches.
    float frame[GENERATOR_INPUT_COUNT] = {};
    float gearbox_ratio = 0.0F;
    float pitch_demand_rad = 0.0F;  // bridge.pitch_deg, written to the pitch records when no controller is chained
    // Claims first, files after: the files are closed before the claims end.
    FileClaims claims;
    RunFiles files;
    std::unique_ptr<ControllerModule> chained;
    RunSlot *slot = nullptr;  // its place in the run table, which says whether a call is using it
};

// A fresh run from the controller input file INFILE (status 0): read,
// checked (errors stop it, warnings go to the log and standard error), its
// files opened, its chained controller loaded. Nullptr and PROBLEM on bad input.
std::unique_ptr<Run> start_run(const std::string &infile, const std::string &run_name, std::string &problem);

// The run a checkpoint file holds (status -9); its files are appended to.
std::unique_ptr<Run> restart_run(const std::string &state_file, const std::string &run_name, std::string &problem);

// Writes the checkpoint (status -8).
bool checkpoint_run(Run &run, const std::string &state_file, std::string &problem);

// One controller step (statuses 0 and 1): events, the model, the records.
bool step_run(Run &run, float *avrSWAP, std::string &problem);

// The last call (status -1): the soft-start count and the range's totals
// noted, the files closed.
bool finish_run(Run &run, std::string &problem);
