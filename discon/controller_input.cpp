#include "controller_input.h"

#include "file_bytes.h"
#include "generator_table.h"
#include "located_message.h"
#include "switch_event_reading.h"
#include "toml_document.h"

#include <cmath>
#include <cstdio>

namespace {

bool is_absolute(const std::string &path)
{
    return (!path.empty() && (path[0] == '/' || path[0] == '\\')) ||
           (path.size() > 1 && path[1] == ':');
}

// PATH as written in FILE: relative paths start from FILE's directory, as
// ServoDyn takes DLL_InFile from the directory of its own input file.
std::string beside(const std::string &file, const std::string &path)
{
    if (path.empty() || is_absolute(path)) {
        return path;
    }
    const std::size_t slash = file.find_last_of("/\\");
    return slash == std::string::npos ? path : file.substr(0, slash + 1) + path;
}

void read_initial(StrictTable t, ControllerInput &input)
{
    t.accepts({"generator", "brake"});
    t.reject_unaccepted_keys();
    input.generator_on_at_start = t.switch_state("generator").value_or(false);
    input.brake_on_at_start = t.switch_state("brake").value_or(false);
    t.reject_unknown_keys();
}

std::optional<SwitchEvent> read_event(StrictTable t)
{
    t.accepts(switch_event_keys());
    t.reject_unaccepted_keys();
    std::optional<SwitchEvent> e = read_switch_event(t);
    t.reject_unknown_keys();
    if (t.failed()) {
        return std::nullopt;
    }
    return e;
}

void read_bridge(StrictTable t, Bridge &bridge)
{
    const std::string &file = t.file();
    t.accepts({"pitch_deg", "controller", "controller_input", "log"});
    t.reject_unaccepted_keys();
    bridge.pitch_deg = t.optional_number("pitch_deg");
    bridge.controller = beside(file, t.optional_text("controller").value_or(""));
    bridge.controller_input = beside(file, t.optional_text("controller_input").value_or(""));
    bridge.log = beside(file, t.optional_text("log").value_or(""));
    if (t.failed()) {
        return;
    }
    if (bridge.pitch_deg && !std::isfinite(*bridge.pitch_deg)) {
        t.fail("pitch_deg", "must be finite");
    } else if (bridge.controller.empty() && !bridge.pitch_deg) {
        t.fail("pitch_deg", "missing (deg, the collective pitch demand; or a controller that gives it)");
    } else if (!bridge.controller.empty() && bridge.pitch_deg) {
        t.fail("pitch_deg", "give pitch_deg or controller, not both: the chained controller's pitch demand stands");
    } else if (bridge.controller.empty() && t.has("controller_input")) {
        t.fail("controller_input", "only a chained controller takes an input file: give controller too");
    } else if (t.has("controller") && bridge.controller.empty()) {
        t.fail("controller", "must name the controller module");
    }
    t.reject_unknown_keys();
}

}  // namespace

std::optional<std::string> read_whole_file(const std::string &file, std::string &problem)
{
    std::string text;
    switch (read_file_bytes(file, text)) {
    case FileRead::CannotOpen:
        problem = located_message(file, 0, "", "cannot open the controller input file");
        return std::nullopt;
    case FileRead::CannotRead:
        problem = located_message(file, 0, "", "cannot read the controller input file");
        return std::nullopt;
    case FileRead::Done:
        break;
    }
    return text;
}

std::optional<ControllerInput> parse_controller_input(const std::string &file, const std::string &text,
                                                      std::string &problem)
{
    const TomlDocument document(file, text);
    ControllerInput input;
    input.file = file;
    input.text = text;
    StrictTable root = document.root();
    root.accepts({"generator", "initial", "event", "bridge"});
    root.reject_unaccepted_keys();
    input.generator = read_generator_table(root.table("generator"));
    read_initial(root.table("initial"), input);
    for (const StrictTable &event : root.optional_table_array("event", TableNames::Plain)) {
        if (std::optional<SwitchEvent> e = read_event(event)) {
            input.events.push_back(*e);
        }
    }
    read_bridge(root.table("bridge"), input.bridge);
    root.reject_unknown_keys();
    if (document.failed()) {
        problem = document.problem();
        return std::nullopt;
    }
    return input;
}
