#include "run.h"

#include "generator/record_check.h"
#include "module_path.h"
#include "parameter_check.h"
#include "records.h"
#include "run_table.h"
#include "shaft_speed.h"
#include "state_file.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double RAD_PER_DEG = 3.14159265358979323846 / 180.0;

void softstart_sink(void *context, const char *text, std::size_t length)
{
    static_cast<RunFiles *>(context)->softstart_line(text, length);
}

// Claims and opens the files, and loads the chained controller if the input
// names one. STATE_FILE is the checkpoint a restart reads, empty for a fresh run.
bool prepare(Run &run, const std::string &run_name, bool append, const std::string &state_file,
             std::string &problem)
{
    const Bridge &bridge = run.input.bridge;
    const std::string module = this_module_path();
    if (!bridge.controller.empty() && !module.empty() && same_existing_file(bridge.controller, module)) {
        problem = run.input.file + ": bridge.controller: " + bridge.controller + " is this module itself (" + module +
                  "): the chained controller is called inside the generator's own call and cannot be the generator";
        return false;
    }
    std::vector<NamedFile> inputs{{"the controller input file", run.input.file},
                                  {"this module", module},
                                  {"bridge.controller", bridge.controller},
                                  {"bridge.controller_input", bridge.controller_input}};
    if (!state_file.empty()) {
        inputs.push_back({"the checkpoint file", state_file});
    }
    std::vector<NamedFile> outputs{{"the log", RunFiles::log_path(run_name)}};
    if (!bridge.log.empty()) {
        outputs.push_back({"bridge.log", bridge.log});
    }
    bool opening = false;
    const auto open = [&](std::string &why) {
        opening = true;
        return run.files.open(run_name, bridge.log, append, why);
    };
    if (!run.claims.claim_and_open(run_name, inputs, outputs, open, problem)) {
        if (!opening) {
            problem = run.input.file + ": " + problem;
        }
        return false;
    }
    if (!bridge.controller.empty()) {
        run.chained = std::make_unique<ControllerModule>();
        std::string why;
        if (!run.chained->load(bridge.controller, why)) {
            problem = run.input.file + ": bridge.controller: " + why;
            return false;
        }
    }
    return true;
}

std::unique_ptr<Run> run_from_text(const std::string &file, const std::string &text, std::string &problem)
{
    std::optional<ControllerInput> input = parse_controller_input(file, text, problem);
    if (!input) {
        return nullptr;
    }
    auto run = std::make_unique<Run>();
    run->input = std::move(*input);
    run->switches = initial_switches(run->input);
    write_parameter_channels(run->input.generator, run->frame);
    run->gearbox_ratio = run->input.generator.at(GENERATOR_IN_GEARBOX_RATIO);
    if (run->input.bridge.pitch_deg) {
        run->pitch_demand_rad = static_cast<float>(*run->input.bridge.pitch_deg * RAD_PER_DEG);
    }
    run->range.range = operating_range(run->input.generator);
    return run;
}

// True, with the first error in PROBLEM, when the parameter check finds one.
bool has_error(const Run &run, const std::vector<Finding> &findings, std::string &problem)
{
    const auto error = std::find_if(findings.begin(), findings.end(),
                                    [](const Finding &finding) { return finding.severity == Severity::Error; });
    if (error != findings.end()) {
        problem = describe_finding(run.input.generator, *error);
        return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<Run> start_run(const std::string &infile, const std::string &run_name, std::string &problem)
{
    const std::optional<std::string> text = read_whole_file(infile, problem);
    if (!text) {
        return nullptr;
    }
    std::unique_ptr<Run> run = run_from_text(infile, *text, problem);
    if (!run) {
        return nullptr;
    }
    const std::vector<Finding> findings = check_parameters(run->input.generator);
    if (has_error(*run, findings, problem)) {
        return nullptr;
    }
    if (!prepare(*run, run_name, false, "", problem)) {
        return nullptr;
    }
    for (const Finding &finding : findings) {
        run->files.note(describe_finding(run->input.generator, finding));
    }
    return run;
}

std::unique_ptr<Run> restart_run(const std::string &state_file, const std::string &run_name, std::string &problem)
{
    const std::optional<RunSnapshot> snapshot = read_state_file(state_file, problem);
    if (!snapshot) {
        return nullptr;
    }
    std::unique_ptr<Run> run = run_from_text(snapshot->input_file, snapshot->input_text, problem);
    if (!run) {
        problem = state_file + ": the controller input it holds: " + problem;
        return nullptr;
    }
    if (snapshot->fired.size() != run->input.events.size()) {
        problem = state_file + ": holds " + std::to_string(snapshot->fired.size()) + " event states for " +
                  std::to_string(run->input.events.size()) + " events";
        return nullptr;
    }
    if (has_error(*run, check_parameters(run->input.generator), problem)) {
        problem = state_file + ": the controller input it holds: " + problem;
        return nullptr;
    }
    if (const char *mismatch = LATCHED_RECORD_MISMATCH(snapshot->generator, run->frame)) {
        problem = "the checkpoint file " + state_file + ": its generator record holds " + std::string(mismatch) + " (" + snapshot->input_file +
                  "): not a checkpoint of this run";
        return nullptr;
    }
    run->generator = snapshot->generator;
    run->switches.generator_on = snapshot->generator_on;
    run->switches.brake_on = snapshot->brake_on;
    run->switches.fired = snapshot->fired;
    run->range.totals = snapshot->range_totals;
    run->range.outside = snapshot->range_outside;
    if (!prepare(*run, run_name, true, state_file, problem)) {
        return nullptr;
    }
    run->files.softstart_lines = snapshot->softstart_lines;
    return run;
}

bool checkpoint_run(Run &run, const std::string &state_file, std::string &problem)
{
    RunSnapshot snapshot{run.generator,
                         run.switches.generator_on,
                         run.switches.brake_on,
                         run.switches.fired,
                         run.files.softstart_lines,
                         run.input.file,
                         run.input.text,
                         run.range.totals,
                         run.range.outside};
    return run.files.flush(problem) && write_state_file(state_file, snapshot, problem);
}

bool step_run(Run &run, float *avrSWAP, std::string &problem)
{
    const float time = records::read(avrSWAP, records::TIME);
    const float step = records::read(avrSWAP, records::STEP);
    const float speed = records::read(avrSWAP, records::GENERATOR_SPEED);
    apply_events(run.input.events, time, step, speed, run.switches);

    float *input = run.frame;
    input[GENERATOR_INDEX(GENERATOR_IN_TIME)] = time;
    input[GENERATOR_INDEX(GENERATOR_IN_OMEGA)] = low_speed_shaft_speed(speed, run.gearbox_ratio);
    input[GENERATOR_INDEX(GENERATOR_IN_ONOFF)] = run.switches.generator_on ? 1.0F : 0.0F;
    input[GENERATOR_INDEX(GENERATOR_IN_BRAKE)] = run.switches.brake_on ? 1.0F : 0.0F;
    float output[GENERATOR_OUTPUT_COUNT] = {};
    const TLINE_SINK sink{softstart_sink, &run.files};
    TSTEP_RESULT result{};
    GENERATOR_STEP(run.generator, input, output, sink, result);

    if (!std::isfinite(result.M) || !std::isfinite(result.BT)) {
        problem = "the model's torques are not finite at t = " + std::to_string(time) +
                  " s, generator speed (record 20) " + std::to_string(speed) + " rad/s";
        return false;
    }
    records::write(avrSWAP, records::GENERATOR_TORQUE_DEMAND, result.M);
    records::write(avrSWAP, records::GENERATOR_CONTACTOR, run.generator.CONNECTED ? 1.0F : 0.0F);
    records::write(avrSWAP, records::SHAFT_BRAKE_STATUS, records::BRAKE_FROM_RECORD_107);
    records::write(avrSWAP, records::BRAKE_TORQUE_DEMAND, std::fabs(result.BT));
    if (!run.chained) {
        for (const int record : {records::PITCH_DEMAND_COLLECTIVE, records::PITCH_DEMAND_BLADE_1,
                                 records::PITCH_DEMAND_BLADE_2, records::PITCH_DEMAND_BLADE_3}) {
            records::write(avrSWAP, record, run.pitch_demand_rad);
        }
    }
    const RangeCall judged{time, speed, run.generator.CONNECTED, result.M, result.PE};
    if (range_crossed(run.range, judged)) {
        run.files.note(range_crossing_line(run.range, judged));
    }
    if (run.files.keeps_csv()) {
        run.files.row(CallRow{time, speed, run.switches.generator_on, run.switches.brake_on, result.M, result.BT,
                              result.PE, run.generator.CONNECTED, result.SOFTSTART});
    }
    return run.files.ok(problem);
}

bool finish_run(Run &run, std::string &problem)
{
    run.files.note("generator: " + std::to_string(run.files.softstart_lines) + " soft-start lines in " +
                   run.files.log_file());
    const std::string totals = range_totals(run.range);
    if (!totals.empty()) {
        run.files.note(totals);
    }
    return run.files.close(problem);
}
