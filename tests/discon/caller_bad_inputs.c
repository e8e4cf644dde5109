/* Every bad input gives aviFAIL < 0 and its message, within the room
   record 49 gives, on one line; a parameter set with a warning runs and
   puts the warning into the run's log. */
#include "caller_input.h"
#include "caller_interface.h"
#include "caller_support.h"
#include "caller_tests.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum setup {
    INPUT_FILE,        /* the controller input below, then status 0 */
    NO_INPUT_FILE,     /* status 0 naming a file that does not exist */
    INPUT_DIRECTORY,   /* status 0 naming a directory */
    STATUS_TWO,        /* status 2 */
    STEP_FIRST,        /* status 1 with no run of that name */
    NO_RUN_NAME,       /* record 51 NaN */
    CHECKPOINT_CUT,    /* restart from a checkpoint with its last byte cut off */
    CHECKPOINT_NEWER,  /* restart from a checkpoint of another format version */
    CHECKPOINT_OLDER,  /* restart from a checkpoint that says it is of the format before the shared envelope */
    NO_CHECKPOINT,     /* restart from a checkpoint that does not exist */
    SHORT_ROOM,        /* a missing input file with record 49 = 16 */
    CHECKPOINT_EDITED, /* restart from a checkpoint edited as EDIT says, its checksum recomputed */
    LOG_IS_INPUT,      /* bridge.log names the run's own input file, spelt otherwise */
    LOG_IS_CHAINED_INPUT, /* bridge.log names the chained controller's input */
    LOG_IS_MODULE,     /* bridge.log names this module's file */
    LOG_IS_OWN_LOG,    /* bridge.log names the run's own <run>.generator.log */
    CHAIN_TO_SELF      /* bridge.controller names this module, spelt otherwise */
};

struct bad_input {
    const char *what;
    enum setup setup;
    const char *replace;     /* in the example input: this text ... */
    const char *with;        /* ... by this */
    const char *extra;       /* what follows [initial] */
    const char *expected[2]; /* in the message */
    enum checkpoint_edit edit;
};

static const char PITCH[] = "[bridge]\npitch_deg = 0.0\n";

static const struct bad_input CASES[] = {
    {"missing input file", NO_INPUT_FILE, NULL, NULL, PITCH, {"cannot open the controller input file", "none.toml"}, EDIT_NONE},
    {"unreadable input file (a directory)", INPUT_DIRECTORY, NULL, NULL, PITCH, {"the controller input file", NULL}, EDIT_NONE},
    {"TOML syntax error, with its line", INPUT_FILE, NULL, NULL, "[bridge]\npitch_deg = = 1\n", {"TOML error", ".toml:22:"}, EDIT_NONE},
    {"unknown generator key", INPUT_FILE, "rated_power_kw", "rated_powr_kw", PITCH,
     {"generator.rated_powr_kw: unknown key", "did you mean rated_power_kw?"}, EDIT_NONE},
    /* In genhost's words: the [generator] table is read by one loop for both. */
    {"missing parameter", INPUT_FILE, "rated_power_kw", "# rated_power_kw", PITCH,
     {"generator.rated_power_kw: missing key in [generator] (channel 5, kW)", NULL}, EDIT_NONE},
    {"unknown bridge key", INPUT_FILE, NULL, NULL, "[bridge]\npitch_dg = 0.0\n", {"bridge.pitch_dg", "did you mean pitch_deg?"}, EDIT_NONE},
    {"unknown table", INPUT_FILE, NULL, NULL, "[brige]\npitch_deg = 0.0\n", {"brige: unknown key", "did you mean bridge?"}, EDIT_NONE},
    {"parameter set the check calls an error", INPUT_FILE, "torque_lag_s = 0.0500000007", "torque_lag_s = -0.05",
     PITCH, {"error: torque_lag_s (channel 8) = -0.05 s", ".toml:5:"}, EDIT_NONE},
    {"switch neither on nor off", INPUT_FILE, "generator = \"off\"", "generator = \"maybe\"", PITCH,
     {"initial.generator", "expected \"on\" or \"off\""}, EDIT_NONE},
    {"event without a trigger", INPUT_FILE, NULL, NULL, "[[event]]\ngenerator = \"on\"\n\n[bridge]\npitch_deg = 0.0\n",
     {"exactly one of at_s, generator_rpm_above, generator_rpm_below", ".toml:21:"}, EDIT_NONE},
    {"misspelt trigger", INPUT_FILE, NULL, NULL,
     "[[event]]\ngenerator_rpm_abve = 1400.0\ngenerator = \"on\"\n\n[bridge]\npitch_deg = 0.0\n",
     {"event.generator_rpm_abve: unknown key", "did you mean generator_rpm_above?"}, EDIT_NONE},
    /* Located at the [[event]] line, as genhost locates it, not at at_s's. */
    {"event with two triggers", INPUT_FILE, NULL, NULL,
     "[[event]]\nat_s = 1.0\ngenerator_rpm_above = 1400.0\ngenerator = \"on\"\n\n[bridge]\npitch_deg = 0.0\n",
     {"event.at_s: each event needs exactly one of", ".toml:21:"}, EDIT_NONE},
    {"no pitch demand", INPUT_FILE, NULL, NULL, "[bridge]\n", {"bridge.pitch_deg: missing", NULL}, EDIT_NONE},
    {"pitch demand and chained controller both", INPUT_FILE, NULL, NULL,
     "[bridge]\npitch_deg = 0.0\ncontroller = \"pitch.so\"\n", {"bridge.pitch_deg", "not both"}, EDIT_NONE},
    {"chained controller that cannot be loaded", INPUT_FILE, NULL, NULL,
     "[bridge]\ncontroller = \"no-such-controller.so\"\n", {"bridge.controller", "no-such-controller.so"}, EDIT_NONE},
    {"chained controller without DISCON", INPUT_FILE, NULL, NULL, NULL, {"bridge.controller", "has no DISCON"}, EDIT_NONE},
    {"status the interface does not define", STATUS_TWO, NULL, NULL, PITCH, {"status 2", "does not define"}, EDIT_NONE},
    {"step before the first call", STEP_FIRST, NULL, NULL, PITCH, {"no run named", "before its first call"}, EDIT_NONE},
    {"no run name", NO_RUN_NAME, NULL, NULL, PITCH, {"record 51", "no run name"}, EDIT_NONE},
    {"truncated checkpoint", CHECKPOINT_CUT, NULL, NULL, PITCH, {"checkpoint", "truncated"}, EDIT_NONE},
    {"checkpoint of another version", CHECKPOINT_NEWER, NULL, NULL, PITCH, {"format version 4", "reads version 3"}, EDIT_NONE},
    {"checkpoint of the older format", CHECKPOINT_OLDER, NULL, NULL, PITCH, {"format version 2", "reads version 3"}, EDIT_NONE},
    {"missing checkpoint", NO_CHECKPOINT, NULL, NULL, PITCH, {"cannot open the checkpoint file", NULL}, EDIT_NONE},
    {"message cut to the room in record 49", SHORT_ROOM, NULL, NULL, PITCH, {"generator: ", NULL}, EDIT_NONE},
    /* A checkpoint edited and given a fitting checksum: each field is checked on its own. */
    {"checkpoint: soft-start line of 3000 bytes", CHECKPOINT_EDITED, NULL, NULL, PITCH,
     {"checkpoint", "soft-start line longer than its buffer"}, EDIT_LINE_LENGTH},
    {"checkpoint: soft-start line text changed", CHECKPOINT_EDITED, NULL, NULL, PITCH,
     {"checkpoint", "a soft-start line other than its latched parameters give"}, EDIT_LINE_TEXT},
    {"checkpoint: a flag of 2", CHECKPOINT_EDITED, NULL, NULL, PITCH,
     {"checkpoint", "neither true nor false"}, EDIT_FLAG},
    {"checkpoint: rated torque changed", CHECKPOINT_EDITED, NULL, NULL, PITCH,
     {"latched parameters other than those of its input", "not a checkpoint of this run"}, EDIT_RATED_TORQUE},
    {"checkpoint: an unknown range rule", CHECKPOINT_EDITED, NULL, NULL, PITCH,
     {"checkpoint", "operating-range totals that no run gives"}, EDIT_RANGE_RULES},
    /* Files a run reads are never its outputs, however they are spelt. */
    {"log is the run's own input file", LOG_IS_INPUT, NULL, NULL, NULL, {"bridge.log", "is the controller input file"}, EDIT_NONE},
    {"log is the chained controller's input", LOG_IS_CHAINED_INPUT, NULL, NULL, NULL,
     {"bridge.log", "is bridge.controller_input"}, EDIT_NONE},
    {"log is this module", LOG_IS_MODULE, NULL, NULL, NULL, {"bridge.log", "is this module"}, EDIT_NONE},
    {"log is the run's own generator log", LOG_IS_OWN_LOG, NULL, NULL, NULL, {"bridge.log", "is the log"}, EDIT_NONE},
    {"chained controller is this module", CHAIN_TO_SELF, NULL, NULL, NULL, {"bridge.controller", "is this module itself"}, EDIT_NONE},
};

/* The whole of a file, to tell that a refused run left it alone; NULL when
   it cannot be read. */
static char *file_contents(const char *path, size_t *size)
{
    FILE *f = fopen(path, "rb");
    if (f == NULL) {
        return NULL;
    }
    size_t room = 1 << 16, used = 0, got = 0;
    char *bytes = malloc(room);
    while (bytes != NULL && (got = fread(bytes + used, 1, room - used, f)) > 0) {
        used += got;
        if (used == room) {
            char *more = realloc(bytes, room * 2);
            if (more == NULL) {
                free(bytes);
                fclose(f);
                return NULL;
            }
            bytes = more;
            room *= 2;
        }
    }
    fclose(f);
    *size = used;
    return bytes;
}

/* PATH with "./" put before its last component: another spelling of one file. */
static void respelt(char *out, size_t size, const char *path)
{
    const char *slash = strrchr(path, '/');
    if (slash == NULL) {
        snprintf(out, size, "./%s", path);
    } else {
        snprintf(out, size, "%.*s/./%s", (int)(slash - path), path, slash + 1);
    }
}

static void replace_in(char *text, const char *from, const char *to)
{
    char *at = strstr(text, from);
    if (at == NULL) {
        fprintf(stderr, "the example input has no \"%s\"\n", from);
        exit(2);
    }
    const size_t from_size = strlen(from), to_size = strlen(to);
    memmove(at + to_size, at + from_size, strlen(at + from_size) + 1);
    memcpy(at, to, to_size);
}

/* A checkpoint of a fresh run, damaged as SETUP says. */
static void make_checkpoint(discon_fn discon, const char *workdir, const char *input, const char *state,
                            enum setup setup)
{
    interface_call *c = malloc(sizeof *c);
    char name[2048];
    path_in(name, sizeof name, workdir, "checkpointed");
    call_init(c, discon, name);
    call_set_infile(c, input);
    call_discon(c, 0, 0.0f, 0.00625f, 150.0f);
    call_set_infile(c, state);
    call_discon(c, -8, 0.0f, 0.0f, 0.0f);
    call_discon(c, -1, 0.0f, 0.0f, 0.0f);
    free(c);
    FILE *f = fopen(state, "rb");
    static char bytes[1 << 20];
    const size_t size = f != NULL ? fread(bytes, 1, sizeof bytes, f) : 0;
    if (f != NULL) {
        fclose(f);
    }
    if (size < 16) {
        fprintf(stderr, "no checkpoint written to %s\n", state);
        exit(2);
    }
    if (setup == CHECKPOINT_NEWER) {
        bytes[8] = 4;  /* the version field's low byte: one past this module's */
    } else if (setup == CHECKPOINT_OLDER) {
        bytes[8] = 2;  /* where the format before kept its version too */
    }
    f = fopen(state, "wb");
    fwrite(bytes, 1, setup == CHECKPOINT_CUT ? size - 1 : size, f);
    fclose(f);
}

static int try_case(discon_fn discon, const char *workdir, const char *module, const char *module_without_discon,
                    const struct bad_input *b, int index)
{
    float parameters[SUPPORT_PARAMETER_COUNT];
    example_parameters(parameters);
    char input[2048], run[2048], extra[4096], text[16384], guarded[2048] = "", other[2048];
    snprintf(run, sizeof run, "%s/bad-%d", workdir, index);
    path_suffixed(input, sizeof input, run, ".toml");
    switch (b->setup) {
    case LOG_IS_INPUT:
        snprintf(extra, sizeof extra, "[bridge]\npitch_deg = 0.0\nlog = \"./bad-%d.toml\"\n", index);
        snprintf(guarded, sizeof guarded, "%s", input);
        break;
    case LOG_IS_CHAINED_INPUT:
        path_suffixed(guarded, sizeof guarded, run, ".pitch.txt");
        write_text_file(guarded, "the chained controller's own input\n");
        snprintf(extra, sizeof extra,
                 "[bridge]\ncontroller = \"%s\"\ncontroller_input = \"bad-%d.pitch.txt\"\nlog = \"./bad-%d.pitch.txt\"\n",
                 module_without_discon, index, index);
        break;
    case LOG_IS_MODULE:
        respelt(other, sizeof other, module);
        snprintf(extra, sizeof extra, "[bridge]\npitch_deg = 0.0\nlog = \"%s\"\n", other);
        snprintf(guarded, sizeof guarded, "%s", module);
        break;
    case LOG_IS_OWN_LOG:
        snprintf(extra, sizeof extra, "[bridge]\npitch_deg = 0.0\nlog = \"./bad-%d.generator.log\"\n", index);
        break;
    case CHAIN_TO_SELF:
        respelt(other, sizeof other, module);
        snprintf(extra, sizeof extra, "[bridge]\ncontroller = \"%s\"\n", other);
        break;
    default:
        if (b->extra != NULL) {
            snprintf(extra, sizeof extra, "%s", b->extra);
        } else {
            snprintf(extra, sizeof extra, "[bridge]\ncontroller = \"%s\"\n", module_without_discon);
        }
        break;
    }
    controller_input_text(text, sizeof text, parameters, 0, 0, extra);
    if (b->replace != NULL) {
        replace_in(text, b->replace, b->with);
    }
    write_text_file(input, text);
    size_t guarded_size = 0;
    char *guarded_before = guarded[0] != '\0' ? file_contents(guarded, &guarded_size) : NULL;

    interface_call *c = malloc(sizeof *c);
    call_init(c, discon, run);
    call_set_infile(c, input);
    int status = 0;
    char state[2048];
    path_suffixed(state, sizeof state, run, ".dll.chkp");
    switch (b->setup) {
    case NO_INPUT_FILE:
    case SHORT_ROOM: path_in(input, sizeof input, workdir, "none.toml"); call_set_infile(c, input); break;
    case INPUT_DIRECTORY: call_set_infile(c, workdir); break;
    case STATUS_TWO: status = 2; break;
    case STEP_FIRST: status = 1; break;
    case NO_RUN_NAME: c->swap[51 - 1] = NAN; break;
    case CHECKPOINT_CUT:
    case CHECKPOINT_NEWER:
    case CHECKPOINT_OLDER:
    case CHECKPOINT_EDITED:
        make_checkpoint(discon, workdir, input, state, b->setup);
        if (b->setup == CHECKPOINT_EDITED && !support_edit_checkpoint(state, b->edit)) {
            exit(2);
        }
        /* fall through */
    case NO_CHECKPOINT: status = -9; call_set_infile(c, state); break;
    default: break;
    }
    size_t room = MESSAGE_ROOM;
    if (b->setup == SHORT_ROOM) {
        room = 16;
        c->swap[49 - 1] = (float)room;
    }
    memset(c->msg, 'x', sizeof c->msg);
    c->swap[1 - 1] = (float)status;
    c->swap[2 - 1] = 0.0f;
    c->swap[3 - 1] = 0.00625f;
    c->swap[20 - 1] = 150.0f;
    c->fail = 0;
    c->discon(c->swap, &c->fail, c->infile, c->outname, c->msg);

    int ok = c->fail < 0;
    const size_t length = strnlen(c->msg, sizeof c->msg);
    ok = ok && length < room && strchr(c->msg, '\n') == NULL;
    if (b->setup == SHORT_ROOM) {
        /* Cut to the room, the zero inside it, nothing written beyond. */
        ok = ok && length == room - 1 && c->msg[room] == 'x';
    }
    for (int i = 0; i < 2; ++i) {
        ok = ok && (b->expected[i] == NULL || strstr(c->msg, b->expected[i]) != NULL);
    }
    if (guarded_before != NULL) {
        size_t after_size = 0;
        char *after = file_contents(guarded, &after_size);
        const int intact = after != NULL && after_size == guarded_size && memcmp(after, guarded_before, after_size) == 0;
        if (!intact) {
            fprintf(stderr, "  %s was changed by a refused run\n", guarded);
        }
        ok = ok && intact;
        free(after);
        free(guarded_before);
    }
    printf("%-44s aviFAIL %d: %.*s\n", b->what, c->fail, (int)length, c->msg);
    if (!ok) {
        fprintf(stderr, "  expected aviFAIL < 0 and a message within %zu characters naming \"%s\"%s%s\n", room - 1,
                b->expected[0], b->expected[1] != NULL ? " and " : "", b->expected[1] != NULL ? b->expected[1] : "");
    }
    free(c);
    return ok ? 0 : 1;
}

/* A parameter set with a warning runs; the warning is in the run's log. */
static int warning_case(discon_fn discon, const char *workdir)
{
    float parameters[SUPPORT_PARAMETER_COUNT];
    example_parameters(parameters);
    char input[2048], run[2048], log[2048], text[16384];
    path_in(run, sizeof run, workdir, "warned");
    path_suffixed(input, sizeof input, run, ".toml");
    path_suffixed(log, sizeof log, run, ".generator.log");
    controller_input_text(text, sizeof text, parameters, 0, 0, PITCH);
    replace_in(text, "softstart_torque_pu = 0.5", "softstart_torque_pu = 3");
    write_text_file(input, text);
    interface_call *c = malloc(sizeof *c);
    call_init(c, discon, run);
    call_set_infile(c, input);
    const int fail = call_discon(c, 0, 0.0f, 0.00625f, 150.0f) | call_discon(c, -1, 0.0f, 0.00625f, 150.0f);
    free(c);
    FILE *f = fopen(log, "rb");
    char line[4096];
    int warned = 0;
    while (f != NULL && fgets(line, sizeof line, f) != NULL) {
        warned |= strstr(line, "warning: softstart_torque_pu (channel 10)") != NULL;
    }
    if (f != NULL) {
        fclose(f);
    }
    printf("%-44s aviFAIL %d, warning in %s: %s\n", "parameter set with a warning", fail, log, warned ? "yes" : "no");
    return fail == 0 && warned ? 0 : 1;
}

/* Counts the lines of the file at PATH that hold TEXT; -1 when it cannot be read. */
static int lines_with(const char *path, const char *text)
{
    FILE *f = fopen(path, "rb");
    if (f == NULL) {
        return -1;
    }
    char line[4096];
    int count = 0;
    while (fgets(line, sizeof line, f) != NULL) {
        count += strstr(line, text) != NULL;
    }
    fclose(f);
    return count;
}

/* A run that leaves the operating range (the generator, switched off,
   driven beyond 1.2 x its synchronous speed), comes back, leaves again and
   is checkpointed outside it and restarted: the log warns at each crossing,
   the restart knows the run is outside (it says when it comes back), and
   the totals at the last call count the outside calls of both halves. */
static int range_case(discon_fn discon, const char *workdir)
{
    float parameters[SUPPORT_PARAMETER_COUNT];
    example_parameters(parameters);
    char input[2048], run[2048], log[2048], state[2048];
    path_in(run, sizeof run, workdir, "ranged");
    path_suffixed(input, sizeof input, run, ".toml");
    path_suffixed(log, sizeof log, run, ".generator.log");
    path_suffixed(state, sizeof state, run, ".1.dll.chkp");
    write_controller_input(input, parameters, 0, 0, PITCH);
    const float h = 0.00625f, inside = 150.0f, overspeed = 200.0f;  /* rad/s; synchronous 157.08, limit 188.5 */
    interface_call *c = malloc(sizeof *c);
    call_init(c, discon, run);
    call_set_infile(c, input);
    int fail = call_discon(c, 0, 0.0f, h, inside);
    fail |= call_discon(c, 1, 1 * h, h, overspeed) | call_discon(c, 1, 2 * h, h, overspeed);
    fail |= call_discon(c, 1, 3 * h, h, inside) | call_discon(c, 1, 4 * h, h, overspeed);
    call_set_infile(c, state);
    fail |= call_discon(c, -8, 0.0f, 0.0f, 0.0f);
    call_init(c, discon, run);
    call_set_infile(c, state);
    fail |= call_discon(c, -9, 0.0f, 0.0f, 0.0f);
    fail |= call_discon(c, 1, 5 * h, h, overspeed) | call_discon(c, 1, 6 * h, h, inside);
    fail |= call_discon(c, -1, 7 * h, h, inside);
    free(c);
    const int leaves = lines_with(log, "leaves the operating range");
    const int back = lines_with(log, "back in the operating range");
    const int overspeed_named = lines_with(log, "overspeed (generator speed above the overspeed limit)");
    const int totals = lines_with(log, "outside the operating range in 4 calls from t = 0.00625 s to t = 0.03125 s");
    printf("%-44s aviFAIL %d: %d leaving, %d back, totals %s\n", "a run leaving the operating range", fail, leaves, back,
           totals == 1 ? "right" : "wrong or missing");
    if (!(fail == 0 && leaves == 2 && back == 2 && overspeed_named == 3 && totals == 1)) {
        fprintf(stderr, "  expected 2 warnings leaving the range, 2 coming back, the overspeed rule named and the totals "
                        "of 4 calls outside, across the restart, in %s\n", log);
        return 1;
    }
    return 0;
}

/* Two turbines whose logs name one CSV, through one input file or two that
   spell its path otherwise: the second is refused while the first runs, and
   may start once the first has had its last call. */
static int shared_csv_case(discon_fn discon, const char *workdir, int variant)
{
    static const char *const WHAT[] = {"two turbines, one input file, one CSV log", "two turbines, farm.csv and ./farm.csv",
                                       "two turbines, farm.csv and ../<dir>/farm.csv"};
    float parameters[SUPPORT_PARAMETER_COUNT];
    example_parameters(parameters);
    char inputs[2][2048], first[2048], second[2048], name[64], bridge[4096];
    const char *dir = strrchr(workdir, '/') != NULL ? strrchr(workdir, '/') + 1 : workdir;
    for (int i = 0; i < 2; ++i) {
        snprintf(name, sizeof name, "farm-%d-%d.toml", variant, variant == 0 ? 0 : i);
        path_in(inputs[i], sizeof inputs[i], workdir, name);
        const char *spelling = i == 0 || variant == 0 ? "farm.csv" : variant == 1 ? "./farm.csv" : NULL;
        if (spelling != NULL) {
            snprintf(bridge, sizeof bridge, "[bridge]\npitch_deg = 0.0\nlog = \"%s\"\n", spelling);
        } else {
            snprintf(bridge, sizeof bridge, "[bridge]\npitch_deg = 0.0\nlog = \"../%s/farm.csv\"\n", dir);
        }
        write_controller_input(inputs[i], parameters, 0, 0, bridge);
    }
    snprintf(name, sizeof name, "turbine-%d-1", variant);
    path_in(first, sizeof first, workdir, name);
    snprintf(name, sizeof name, "turbine-%d-2", variant);
    path_in(second, sizeof second, workdir, name);
    interface_call *a = malloc(sizeof *a), *b = malloc(sizeof *b);
    call_init(a, discon, first);
    call_init(b, discon, second);
    call_set_infile(a, inputs[0]);
    call_set_infile(b, inputs[1]);
    const int first_ok = call_discon(a, 0, 0.0f, 0.00625f, 150.0f) == 0;
    const int second_refused = call_discon(b, 0, 0.0f, 0.00625f, 150.0f) < 0 &&
                               strstr(b->msg, "give each turbine a log of its own") != NULL;
    printf("%-44s aviFAIL %d: %s\n", WHAT[variant], b->fail, b->msg);
    call_discon(a, -1, 0.0f, 0.00625f, 150.0f);
    const int second_later = call_discon(b, 0, 0.0f, 0.00625f, 150.0f) == 0 && call_discon(b, -1, 0.0f, 0.00625f, 150.0f) == 0;
    free(a);
    free(b);
    if (!(first_ok && second_refused && second_later)) {
        fprintf(stderr, "  expected the first run to start, the second to be refused, and to start after the first ended\n");
        return 1;
    }
    return 0;
}

int test_bad_inputs(discon_fn discon, const char *workdir, const char *module, const char *module_without_discon)
{
    int failures = 0;
    for (int variant = 0; variant < 3; ++variant) {
        failures += shared_csv_case(discon, workdir, variant);
    }
    for (size_t i = 0; i < sizeof CASES / sizeof CASES[0]; ++i) {
        failures += try_case(discon, workdir, module, module_without_discon, &CASES[i], (int)i);
    }
    failures += warning_case(discon, workdir);
    failures += range_case(discon, workdir);
    return failures == 0 ? 0 : 1;
}
