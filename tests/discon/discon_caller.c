/* A small host of the controller interface, in C, that drives the module
   by the interface's rules and compares what it writes with the core.
     discon_caller TEST MODULE CALL_FILE WORKDIR [OTHER_MODULE]
   TEST: replay, checkpoint-write, checkpoint-restart (a second process,
   after checkpoint-write), interleaved, fresh-start, threads, bad-inputs (OTHER_MODULE:
   one without DISCON), chained (OTHER_MODULE: the chained controller).
     discon_caller core-csv CONTROLLER_INPUT CSV_LOG
   compares the module's CSV log of a run with the core. */
#include "caller_interface.h"
#include "caller_support.h"
#include "caller_tests.h"

#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
    if (argc == 4 && strcmp(argv[1], "core-csv") == 0) {
        return test_core_csv(argv[2], argv[3]);
    }
    if (argc < 5) {
        fprintf(stderr, "usage: discon_caller TEST MODULE CALL_FILE WORKDIR [MODULE_WITHOUT_DISCON]\n");
        return 2;
    }
    const char *test = argv[1], *workdir = argv[4];
    if (support_read_calls(argv[3]) < 0) {
        return 2;
    }
    const discon_fn discon = load_discon(argv[2]);
    if (strcmp(test, "replay") == 0) {
        return test_replay(discon, workdir);
    }
    if (strcmp(test, "checkpoint-write") == 0) {
        return test_checkpoint_write(discon, workdir);
    }
    if (strcmp(test, "checkpoint-restart") == 0) {
        return test_checkpoint_restart(discon, workdir);
    }
    if (strcmp(test, "interleaved") == 0) {
        return test_interleaved(discon, workdir);
    }
    if (strcmp(test, "fresh-start") == 0) {
        return test_fresh_start(discon, workdir);
    }
    if (strcmp(test, "threads") == 0) {
        return test_threads(discon, workdir);
    }
    if (strcmp(test, "chained") == 0 && argc > 5) {
        return test_chained(discon, workdir, argv[5]);
    }
    if (strcmp(test, "bad-inputs") == 0 && argc > 5) {
        return test_bad_inputs(discon, workdir, argv[2], argv[5]);
    }
    fprintf(stderr, "discon_caller: unknown test %s\n", test);
    return 2;
}
