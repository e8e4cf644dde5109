#include "discon_call.h"

#include "interface_strings.h"
#include "number_text.h"
#include "records.h"
#include "run.h"
#include "run_table.h"

#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr int FIRST_CALL = 0;
constexpr int STEP = 1;
constexpr int LAST_CALL = -1;
constexpr int CHECKPOINT = -8;
constexpr int RESTART = -9;

struct Call {
    float *swap;
    int *fail;
    const char *infile;
    char *outname;
    char *msg;
};

void refuse(const Call &call, const std::string &why)
{
    *call.fail = -1;
    write_interface_message(call.msg, records::read(call.swap, records::MESSAGE_ROOM), "generator: " + why);
}

// Calls the chained controller with INFILE as its accINFILE (record 50
// says its length for that call). False when it stops the run; its own
// message then stands.
[[gnu::noinline]] bool call_controller(Run &run, const Call &call, const std::string &infile)
{
    const float length = records::read(call.swap, records::INFILE_LENGTH);
    records::write(call.swap, records::INFILE_LENGTH, static_cast<float>(infile.size() + 1));
    run.chained->entry()(call.swap, call.fail, infile.c_str(), call.outname, call.msg);
    records::write(call.swap, records::INFILE_LENGTH, length);
    return *call.fail >= 0;
}

// The same for any run: most runs chain no controller, and their calls
// decide that in line.
inline bool call_chained(Run &run, const Call &call, const std::string &infile)
{
    return !run.chained || call_controller(run, call, infile);
}

std::string chained_state_file(const std::string &state_file)
{
    return state_file + ".chained";
}

void refuse_overlap(const Call &call, std::string_view name)
{
    refuse(call, "a call for the run \"" + std::string(name) +
                     "\" is still going on another thread: calls for one run must not overlap");
}

// The infile a call names, where its status needs one.
std::optional<std::string> required_infile(const Call &call)
{
    std::optional<std::string> infile =
        read_interface_string(call.infile, records::read(call.swap, records::INFILE_LENGTH));
    if (!infile || infile->empty()) {
        refuse(call, "record 50 gives no usable length of accINFILE, or accINFILE is empty");
        return std::nullopt;
    }
    return infile;
}

// A first call or a restart: a run of that name still going ends here, its
// files closed before the new run opens them afresh.
void start(const Call &call, int status, const std::string &name)
{
    const std::optional<std::string> infile = required_infile(call);
    if (!infile) {
        return;
    }
    if (!drop_idle_run(name)) {
        refuse_overlap(call, name);
        return;
    }
    std::string problem;
    std::unique_ptr<Run> fresh =
        status == FIRST_CALL ? start_run(*infile, name, problem) : restart_run(*infile, name, problem);
    if (!fresh) {
        refuse(call, problem);
        return;
    }
    Run *run = keep_taken_run(name, std::move(fresh));
    if (run == nullptr) {
        refuse_overlap(call, name);
        return;
    }
    const bool chained_ok = status == FIRST_CALL ? call_chained(*run, call, run->input.bridge.controller_input)
                                                 : call_chained(*run, call, chained_state_file(*infile));
    if (chained_ok && status == FIRST_CALL && !step_run(*run, call.swap, problem)) {
        refuse(call, problem);
    }
    give_back(*run);
}

// A step of a run the call has taken; gives it back. Inlined: it is most
// of what a steady call does.
[[gnu::always_inline]] inline void step(const Call &call, Run &run)
{
    std::string problem;
    if (call_chained(run, call, run.input.bridge.controller_input) && !step_run(run, call.swap, problem)) {
        refuse(call, problem);
    }
    give_back(run);
}

void dispatch(const Call &call, int status, std::string_view name)
{
    if (status == FIRST_CALL || status == RESTART) {
        start(call, status, std::string(name));
        return;
    }
    Run *run = nullptr;
    switch (take_run(name, run)) {
    case TakeResult::Missing:
        if (status != LAST_CALL) {
            refuse(call, "no run named \"" + std::string(name) + "\": status " + std::to_string(status) +
                             " came before its first call (status 0) or its restart (status -9)");
        }
        return;
    case TakeResult::Busy:
        refuse_overlap(call, name);
        return;
    case TakeResult::Taken:
        break;
    }
    std::string problem;
    switch (status) {
    case STEP:
        step(call, *run);
        return;
    case CHECKPOINT: {
        const std::optional<std::string> infile = required_infile(call);
        if (!infile) {
            give_back(*run);
            return;
        }
        if (!checkpoint_run(*run, *infile, problem)) {
            refuse(call, problem);
        } else {
            (void)call_chained(*run, call, chained_state_file(*infile));  // its verdict is in aviFAIL
        }
        give_back(*run);
        return;
    }
    default: {
        const bool chained_ok = call_chained(*run, call, run->input.bridge.controller_input);
        const bool finished = finish_run(*run, problem);
        drop_taken_run(*run);
        if (chained_ok && !finished) {
            refuse(call, problem);
        }
        return;
    }
    }
}

}  // namespace

// avcOUTNAME is the host's, passed on to a chained controller as the interface declares it.
void discon_call(float *avrSWAP, int *aviFAIL, const char *accINFILE, char *avcOUTNAME, char *avcMSG)  // NOLINT(readability-non-const-parameter)
{
    const Call call{avrSWAP, aviFAIL, accINFILE, avcOUTNAME, avcMSG};
    *aviFAIL = 0;
    const float status = records::read(avrSWAP, records::STATUS);
    if (status == STEP) {
        // A turbine stepped call after call: its run is found with one comparison of its name.
        if (Run *recent = take_recent_run(avcOUTNAME, records::read(avrSWAP, records::OUTNAME_LENGTH))) {
            step(call, *recent);
            return;
        }
    }
    const bool known = status == FIRST_CALL || status == STEP || status == LAST_CALL || status == CHECKPOINT ||
                       status == RESTART;
    if (!known) {
        refuse(call, "record 1 holds status " + shortest(status) +
                         ", which the interface does not define (0, 1, -1, -8, -9)");
        return;
    }
    const std::optional<std::string_view> name =
        view_interface_string(avcOUTNAME, records::read(avrSWAP, records::OUTNAME_LENGTH));
    if (!name || name->empty()) {
        refuse(call, "record 51 gives no usable length of avcOUTNAME, or avcOUTNAME is empty: no run name");
        return;
    }
    dispatch(call, static_cast<int>(status), *name);
}
