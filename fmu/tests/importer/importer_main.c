/* fmu_importer: a small FMI importer for the FMU's tests. It loads an FMU
   binary by path (as an FMI master does once it has unpacked the archive),
   resolves every function of its standard and drives instances.
 *
 *   fmu_importer replay 2|3 BINARY MODULE CALLS EXPECTED LINES_OUT
 *   fmu_importer instances|states|logger|errors|inputs|range 2|3 BINARY
 *
 * Everything it reports goes to standard error: standard output is left to
 * the channel module, whose soft-start lines the replay test collects there. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "behaviour_checks.h"
#include "call_file.h"
#include "check.h"
#include "fmu_driver.h"
#include "input_checks.h"
#include "range_checks.h"
#include "replay_check.h"

int check_failures = 0;

static int usage(void)
{
    fprintf(stderr, "usage: fmu_importer replay 2|3 BINARY MODULE CALLS EXPECTED LINES_OUT\n"
                    "       fmu_importer instances|states|logger|errors|inputs|range 2|3 BINARY\n");
    return 2;
}

int main(int argc, char **argv)
{
    if (argc < 4 || (strcmp(argv[2], "2") != 0 && strcmp(argv[2], "3") != 0)) {
        return usage();
    }
    const char *command = argv[1];
    fmu_binary binary;
    if (!fmu_load(&binary, atoi(argv[2]), argv[3])) {
        return 1;
    }
    int ran = 1;
    if (strcmp(command, "replay") == 0 && argc == 8) {
        replay_sequence *sequences = NULL;
        size_t count = 0;
        FILE *lines = fopen(argv[7], "wb");
        if (lines == NULL || !read_replay_files(argv[5], argv[6], &sequences, &count)) {
            fprintf(stderr, "importer: cannot set up the replay\n");
            return 2;
        }
        ran = run_replay_check(&binary, argv[4], sequences, count, lines);
        free_replay_files(sequences, count);
        if (fclose(lines) != 0) {
            fprintf(stderr, "importer: cannot write %s\n", argv[7]);
            return 2;
        }
    } else if (strcmp(command, "instances") == 0 && argc == 4) {
        check_instances(&binary);
    } else if (strcmp(command, "states") == 0 && argc == 4) {
        check_states(&binary);
    } else if (strcmp(command, "logger") == 0 && argc == 4) {
        check_logger(&binary);
    } else if (strcmp(command, "errors") == 0 && argc == 4) {
        check_errors(&binary);
    } else if (strcmp(command, "inputs") == 0 && argc == 4) {
        check_not_finite(&binary);
    } else if (strcmp(command, "range") == 0 && argc == 4) {
        check_range(&binary);
    } else {
        return usage();
    }
    fmu_unload(&binary);
    if (!ran) {
        fprintf(stderr, "importer: nothing was compared\n");
        return 1;
    }
    fprintf(stderr, "importer: %s, FMI %s.0: %d failed checks\n", command, argv[2], check_failures);
    return check_failures == 0 ? 0 : 1;
}
