// Bad input gets one clear message naming file, line and field, and exit
// status 2: never a crash, never a silently wrong run.
#include "genhost_runner.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// One refused scenario: an edit to the start-up scenario's text and the message that edit must
// provoke. Each row makes a single edit, so the rest of the file stays as it was and the error can
// be traced to the text that changed.
struct ScenarioError {
    // Becomes the last part of the generated test name, so it must be unique within the table and
    // hold only letters, digits and underscores.
    const char *name;
    // The text to replace and its replacement. An empty `to` deletes the text, which is how the
    // missing-key cases are made; `from` stops short of the newline there, so the lines below keep
    // their numbers.
    std::string from, to;
    // Dots, brackets and parentheses that are meant literally need a backslash, as in
    // `event\[1\]`; the raw strings keep those backslashes single.
    std::string message;  // regular expression over stderr
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside the
// struct. Without it a failing case would be shown as a dump of the object's bytes.
void PrintTo(const ScenarioError &c, std::ostream *os)
{
    *os << c.name;
}

class BadScenario : public ::testing::TestWithParam<ScenarioError> {};

// Runs once for each row of the table. The checks are EXPECT rather than ASSERT, so one failing
// case still shows its status, its message and any stray output together.
TEST_P(BadScenario, IsRefusedWithFileLineAndField)
{
    const ScenarioError &c = GetParam();
    ScratchDir dir;
    // The name s.toml is part of what the expected messages match, so renaming it here means
    // changing the patterns too.
    write_file(dir / "s.toml", startup_with(c.from, c.to));
    // The library is the one that works in the other tests, which leaves the edited scenario as
    // the reason for a refusal.
    const RunResult r = run_genhost({"simulate", GENERATOR_PATH, dir / "s.toml", "-o", dir / "out.csv"});
    // Exactly 2, not merely nonzero: genhost uses 1 for a run that was carried out but did not
    // succeed, such as one that left the operating range under --strict-range.
    EXPECT_EQ(r.status, 2) << r.err;
    // A search, not a full match: the pattern may sit anywhere in stderr, and text before or after
    // it is tolerated. Where the end matters the pattern says so, as `rated_power_kw\?\n` does.
    EXPECT_TRUE(std::regex_search(r.err, std::regex(c.message))) << r.err;
    // A refused scenario must leave stdout empty, so no summary of a run may appear beside the
    // error.
    EXPECT_TRUE(r.out.empty()) << r.out;
}

// Patterns with `\d+` accept any line, but those with a fixed number depend on the layout of the
// start-up scenario: adding a line near its top breaks them. A missing key has no line of its own
// and is reported at its table's header (8 for [generator]), a misspelt one at the line where it
// stands (9). The step of 1e-7 s is refused because floats near the 30 s end time lie about 1.9e-6
// s apart, so adding such a step would not change the time.
INSTANTIATE_TEST_SUITE_P(
    Scenario, BadScenario,
    ::testing::Values(
        ScenarioError{"misspelt_key", "rotor_inertia_kgm2", "rotor_inertia_kg_m2",
                      R"(s\.toml:\d+: drivetrain\.rotor_inertia_kg_m2: unknown key; did you mean rotor_inertia_kgm2)"},
        // A key read later in the table was once blamed as the misspelling of a missing one.
        ScenarioError{"missing_key_beside_a_similar_one", "loss_1_pu = 0.006", "",
                      R"(s\.toml:8: generator\.loss_1_pu: missing key in \[generator\] \(channel 12)"},
        ScenarioError{"missing_start_beside_step", "start_s = 0.0", "",
                      R"(s\.toml:\d+: time\.start_s: missing key in \[time\])"},
        ScenarioError{"optional_key_misspelt", "method = \"rk4\"", "metod = \"rk4\"",
                      R"(s\.toml:\d+: time\.metod: unknown key; did you mean method\?)"},
        ScenarioError{"unknown_key", "[time]\n", "[time]\nsubsteps = 4\n", R"(s\.toml:\d+: time\.substeps: unknown key)"},
        ScenarioError{"unknown_table", "[initial]", "[[events]]\nat_s = 1\n\n[initial]", R"(s\.toml:\d+: events: unknown key)"},
        ScenarioError{"missing_parameter", "rated_power_kw = 2000.0", "",
                      R"(s\.toml:8: generator\.rated_power_kw: missing key in \[generator\] \(channel 5, kW\))"},
        // In the words of the OpenFAST module, which reads the table with the same loop.
        ScenarioError{"misspelt_parameter", "rated_power_kw", "rated_powr_kw",
                      R"(s\.toml:9: generator\.rated_powr_kw: unknown key; did you mean rated_power_kw\?\n)"},
        ScenarioError{"number_as_string", "end_s = 30.0", "end_s = \"30\"",
                      R"(s\.toml:\d+: time\.end_s: expected a number, found a string)"},
        ScenarioError{"switch_as_boolean", "generator = \"off\"", "generator = false",
                      R"(s\.toml:\d+: initial\.generator: expected a string, found a boolean)"},
        ScenarioError{"switch_word", "generator = \"off\"", "generator = \"of\"",
                      R"(s\.toml:\d+: initial\.generator: expected "on" or "off")"},
        ScenarioError{"end_before_start", "end_s = 30.0", "end_s = -1.0",
                      R"(s\.toml:\d+: time\.end_s: the end time must lie after the start time)"},
        ScenarioError{"step_below_float_time_resolution", "step_s = 0.001", "step_s = 1e-7",
                      R"(s\.toml:\d+: time\.step_s: too short for a 32-bit time channel)"},
        // Finite as a double, infinite as the library's float: once ran no step at all and said 0.
        ScenarioError{"end_beyond_float_time", "end_s = 30.0", "end_s = 1e39",
                      R"(s\.toml:\d+: time\.end_s: beyond the range of the library's 32-bit time channel)"},
        // A speed trigger watched from NaN seconds never fired.
        ScenarioError{"event_watched_from_nan", "generator_rpm_above = 1400.0",
                      "generator_rpm_above = 1400.0\nafter_s = nan", R"(s\.toml:\d+: event\[1\]\.after_s: must be finite)"},
        ScenarioError{"table_not_rising", "wind_m_s_by_time = [[0, 8.0]]", "wind_m_s_by_time = [[0, 8.0], [0, 9.0]]",
                      R"(s\.toml:\d+: aero\.wind_m_s_by_time: entry 2: the first numbers must rise strictly)"},
        ScenarioError{"event_without_trigger", "generator_rpm_above = 1400.0", "",
                      R"(s\.toml:\d+: event\[1\]\.at_s: each event needs exactly one of)"},
        // Was reported as an event without a trigger.
        ScenarioError{"event_trigger_misspelt", "generator_rpm_above = 1400.0", "generator_rpm_abve = 1400.0",
                      R"(s\.toml:51: event\[1\]\.generator_rpm_abve: unknown key; did you mean generator_rpm_above\?)"},
        // At the [[event]] line, as the OpenFAST module locates it too.
        ScenarioError{"event_with_two_triggers", "generator_rpm_above = 1400.0", "at_s = 5.0\ngenerator_rpm_above = 1400.0",
                      R"(s\.toml:50: event\[1\]\.at_s: each event needs exactly one of)"},
        ScenarioError{"toml_syntax", "radius_m = 40.0", "radius_m = = 40.0", R"(s\.toml:\d+: )"},
        ScenarioError{"parameter_error", "synchronous_speed_rpm = 1500.0", "synchronous_speed_rpm = 0.0",
                      R"(s\.toml:10: error: synchronous_speed_rpm \(channel 6\) = 0 rpm)"}),
    [](const auto &info) { return std::string(info.param.name); });

// One refused command line, for faults in the arguments or in the files they name rather than in a
// scenario's content.
struct CommandError {
    const char *name;
    // What follows the program name. The scratch directory does not exist yet when the table is
    // built, so the words CALLS and OUT stand for paths inside it.
    std::vector<std::string> args;
    // Because empty means no file, this table cannot express a calls file that exists but has no
    // content.
    std::string calls_file;  // written to calls.csv when not empty
    // A regular expression searched for in stderr, as in ScenarioError. Faults in an option name
    // the option instead of a file and line.
    std::string message;
};

void PrintTo(const CommandError &c, std::ostream *os)
{
    *os << c.name;
}

class BadCommand : public ::testing::TestWithParam<CommandError> {};

// Unlike the scenario test, this one leaves stdout unchecked; only the status and the message
// decide.
TEST_P(BadCommand, IsRefusedWithStatusTwo)
{
    const CommandError &c = GetParam();
    ScratchDir dir;
    if (!c.calls_file.empty()) write_file(dir / "calls.csv", c.calls_file);
    std::vector<std::string> args;
    // Only an argument that is exactly CALLS or OUT is replaced, not one that contains the word.
    // Using OUT twice gives the same path twice, which the case softstart_log_is_the_csv relies
    // on.
    for (const std::string &a : c.args) args.push_back(a == "CALLS" ? dir / "calls.csv" : a == "OUT" ? dir / "out.csv" : a);
    const RunResult r = run_genhost(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex(c.message))) << r.err;
}

// A well-formed row of 19 comma-separated channels, used where the fault lies elsewhere or as the
// good row before a bad one. Its trailing newline lets a second row be appended directly.
const std::string reference_row = "0.02,0,15.865,1,2000,1500,1515,0.05,0,0.5,2.5,0,0,0,10,1.5,0.2,0,0.1\n";

INSTANTIATE_TEST_SUITE_P(
    Command, BadCommand,
    ::testing::Values(
        CommandError{"library_missing", {"simulate", "/nonexistent/GENERATOR.so", example("startup.toml")}, "",
                     R"(/nonexistent/GENERATOR\.so: cannot load the library)"},
        CommandError{"library_without_entry", {"replay", NO_ENTRY_MODULE_PATH, "CALLS", "-o", "OUT"}, reference_row,
                     R"(no_entry_module\.so: the library has no symbol generator_slip)"},
        CommandError{"library_not_a_library", {"replay", EXAMPLES_DIR "/params.toml", "CALLS", "-o", "OUT"}, reference_row,
                     R"(params\.toml: not a library)"},
        CommandError{"short_row", {"replay", GENERATOR_PATH, "CALLS", "-o", "OUT"},
                     "# two calls\n" + reference_row + "0.04,0,15.865,1,2000\n",
                     R"(calls\.csv:3: expected 19 channels, found 5)"},
        CommandError{"non_numeric_field", {"replay", GENERATOR_PATH, "CALLS", "-o", "OUT"},
                     reference_row + "0.04,0,fast,1,2000,1500,1515,0.05,0,0.5,2.5,0,0,0,10,1.5,0.2,0,0.1\n",
                     R"(calls\.csv:2: channel 3: not a number: 'fast')"},
        CommandError{"calls_file_missing", {"replay", GENERATOR_PATH, "/nonexistent/calls.csv"}, "",
                     R"(/nonexistent/calls\.csv: cannot open the file)"},
        CommandError{"scenario_missing", {"simulate", GENERATOR_PATH, "/nonexistent/s.toml"}, "",
                     R"(/nonexistent/s\.toml: cannot open the file)"},
        CommandError{"end_override_before_start", {"simulate", GENERATOR_PATH, example("startup.toml"), "--end", "-5"}, "",
                     R"(--step/--end: the end time must lie after the start time)"},
        CommandError{"end_override_infinite", {"simulate", GENERATOR_PATH, example("startup.toml"), "--end", "inf"}, "",
                     R"(--step/--end: the end time must be a finite number of seconds that a 32-bit float can hold)"},
        CommandError{"calls_file_is_a_directory", {"replay", GENERATOR_PATH, EXAMPLES_DIR}, "",
                     R"(examples: is a directory, not a calls file)"},
        CommandError{"scenario_is_a_directory", {"simulate", GENERATOR_PATH, EXAMPLES_DIR}, "",
                     R"(examples: is a directory, not a TOML file)"},
        CommandError{"parameters_are_a_directory", {"check", EXAMPLES_DIR}, "", R"(examples: is a directory, not a TOML file)"},
        // A bad first field on the first row made the row pass for a header and vanish.
        CommandError{"first_row_out_of_float_range", {"replay", GENERATOR_PATH, "CALLS", "-o", "OUT"},
                     "1e39" + reference_row.substr(reference_row.find(',')),
                     R"(calls\.csv:1: channel 1: '1e39' is out of the range of a 32-bit float)"},
        CommandError{"softstart_log_is_the_csv", {"replay", GENERATOR_PATH, "CALLS", "-o", "OUT", "--softstart-log", "OUT"},
                     reference_row, R"(out\.csv: the soft-start log is the same file as the CSV \(-o\))"},
        // Arguments in the wrong order: once a TOML parse error on \u007F.
        CommandError{"scenario_given_as_library", {"simulate", EXAMPLES_DIR "/startup.toml", GENERATOR_PATH}, "",
                     R"(startup\.toml: not a library .*the library comes first)"},
        CommandError{"library_given_as_scenario", {"simulate", GENERATOR_PATH, GENERATOR_PATH}, "",
                     R"(GENERATOR\.so: is a library, not a TOML file)"},
        CommandError{"library_given_as_calls", {"replay", GENERATOR_PATH, GENERATOR_PATH}, "",
                     R"(GENERATOR\.so: is a library, not a calls file)"},
        CommandError{"output_every_zero", {"simulate", GENERATOR_PATH, example("startup.toml"), "--output-every", "0"}, "",
                     R"(^--output-every: must be a whole number of steps, 1 or more\n)"},
        CommandError{"calls_separated_by_semicolons", {"replay", GENERATOR_PATH, "CALLS", "-o", "OUT"},
                     "0.02;0;15.865;1;2000;1500;1515;0.05;0;0.5;2.5;0;0;0;10;1.5;0.2;0;0.1\n",
                     R"(calls\.csv:1: expected 19 channels, found 1; fields are separated by commas, this line uses semicolons)"},
        CommandError{"calls_separated_by_spaces", {"replay", GENERATOR_PATH, "CALLS", "-o", "OUT"},
                     "0.02 0 15.865 1 2000 1500 1515 0.05 0 0.5 2.5 0 0 0 10 1.5 0.2 0 0.1\n",
                     R"(calls\.csv:1: expected 19 channels, found 1; fields are separated by commas, this line uses spaces)"},
        CommandError{"calls_endless_line", {"replay", GENERATOR_PATH, "/dev/zero", "-o", "OUT"}, "",
                     R"(/dev/zero:1: longer than 65536 bytes: not a row of 19 numbers)"},
        CommandError{"unknown_option", {"simulate", GENERATOR_PATH, example("startup.toml"), "--plto", "x.png"}, "",
                     R"(--plto)"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
