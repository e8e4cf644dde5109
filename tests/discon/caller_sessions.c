/* Runs across processes, names and threads: a checkpoint restarted in a
   fresh process carries on bit for bit; two runs interleaved in one thread,
   or on two threads at once, each equal their own core; a status-0 call
   after a last call starts afresh. */
#include "caller_runs.h"
#include "caller_tests.h"
#include "two_threads.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Inside run A's soft-start window (cut-in near 5.9 s, window 1 s). */
enum { CHECKPOINT_STEP = 1000 };

static void checkpoint_paths(const char *workdir, char *state, char *expected, size_t size)
{
    snprintf(state, size, "%s/a.%d.dll.chkp", workdir, CHECKPOINT_STEP);
    snprintf(expected, size, "%s/a.after-checkpoint.bin", workdir);
}

int test_checkpoint_write(discon_fn discon, const char *workdir)
{
    char state[2048], expected[2048];
    checkpoint_paths(workdir, state, expected, sizeof state);
    turbine_run a;
    turbine_run_init(&a, discon, workdir, 0, "a");
    turbine_run_start(&a);
    turbine_run_steps(&a, 0, CHECKPOINT_STEP);
    call_set_infile(a.call, state);
    if (call_discon(a.call, -8, 0.0f, 0.0f, 0.0f) != 0) {
        fprintf(stderr, "checkpoint refused: %s\n", a.call->msg);
        return 1;
    }
    /* The records the straight run writes after the checkpoint. */
    FILE *out = fopen(expected, "wb");
    for (int k = CHECKPOINT_STEP + 1; k <= RUN_STEPS && out != NULL && a.failures == 0; ++k) {
        turbine_run_steps(&a, k, k);
        fwrite(a.call->swap, sizeof a.call->swap, 1, out);
    }
    if (out == NULL || fclose(out) != 0) {
        fprintf(stderr, "cannot write %s\n", expected);
        return 1;
    }
    turbine_run_finish(&a);
    turbine_run_free(&a);
    return a.failures == 0 ? 0 : 1;
}

/* Compares the generator's records after each step with the straight run's. */
static int same_outputs(const float *straight, const float *restarted)
{
    static const int outputs[] = {35, 36, 42, 43, 44, 45, 47, 107};
    for (size_t i = 0; i < sizeof outputs / sizeof outputs[0]; ++i) {
        if (memcmp(&straight[outputs[i] - 1], &restarted[outputs[i] - 1], sizeof(float)) != 0) {
            return 0;
        }
    }
    return 1;
}

/* The soft-start count each process noted at its last call must agree:
   the restarted run carries the straight run's count on. */
static int counts_agree(const char *log)
{
    FILE *f = fopen(log, "rb");
    char line[4096], counts[2][4096];
    int found = 0;
    while (f != NULL && fgets(line, sizeof line, f) != NULL) {
        if (strstr(line, " soft-start lines in ") != NULL && found < 2) {
            strcpy(counts[found++], line);
        }
    }
    if (f != NULL) {
        fclose(f);
    }
    if (found != 2 || strcmp(counts[0], counts[1]) != 0) {
        fprintf(stderr, "%s: the two runs' soft-start counts differ or are missing\n", log);
        return 0;
    }
    return 1;
}

int test_checkpoint_restart(discon_fn discon, const char *workdir)
{
    char state[2048], expected[2048], log[2048];
    checkpoint_paths(workdir, state, expected, sizeof state);
    turbine_run a;
    turbine_run_init(&a, discon, workdir, 0, "a");
    call_init(a.call, discon, a.name);
    call_set_infile(a.call, state);
    if (call_discon(a.call, -9, 0.0f, 0.0f, 0.0f) != 0) {
        fprintf(stderr, "restart refused: %s\n", a.call->msg);
        return 1;
    }
    FILE *in = fopen(expected, "rb");
    float *straight = malloc(sizeof a.call->swap);
    int failures = 0, steps = 0;
    for (int k = CHECKPOINT_STEP + 1; k <= RUN_STEPS && in != NULL; ++k) {
        if (fread(straight, sizeof a.call->swap, 1, in) != 1) {
            break;
        }
        call_discon(a.call, 1, run_time(k), (float)RUN_DT, straight[20 - 1]);
        if (a.call->fail != 0 || !same_outputs(straight, a.call->swap)) {
            fprintf(stderr, "restarted run differs at step %d: aviFAIL %d %s\n", k, a.call->fail, a.call->msg);
            failures++;
            break;
        }
        steps++;
    }
    if (in != NULL) {
        fclose(in);
    }
    if (steps != RUN_STEPS - CHECKPOINT_STEP && failures == 0) {
        fprintf(stderr, "%s: %d steps, expected %d\n", expected, steps, RUN_STEPS - CHECKPOINT_STEP);
        failures++;
    }
    turbine_run_finish(&a);
    path_suffixed(log, sizeof log, a.name, ".generator.log");
    failures += counts_agree(log) ? 0 : 1;
    printf("restart: %d steps after the checkpoint equal the straight run's\n", steps);
    free(straight);
    turbine_run_free(&a);
    return failures == 0 && a.failures == 0 ? 0 : 1;
}

int test_interleaved(discon_fn discon, const char *workdir)
{
    turbine_run a, b;
    turbine_run_init(&a, discon, workdir, 0, "interleaved-a");
    turbine_run_init(&b, discon, workdir, 1, "interleaved-b");
    turbine_run_start(&a);
    turbine_run_start(&b);
    for (int k = 0; k <= RUN_STEPS; ++k) {
        turbine_run_steps(&a, k, k);
        turbine_run_steps(&b, k, k);
    }
    turbine_run_finish(&a);
    /* A new first call after the last starts run A afresh while B goes on. */
    turbine_run_start(&a);
    turbine_run_steps(&a, 0, RUN_STEPS);
    turbine_run_finish(&a);
    turbine_run_finish(&b);
    printf("interleaved: two runs of %d steps, run A twice\n", RUN_STEPS + 1);
    const int failed = a.failures != 0 || b.failures != 0;
    turbine_run_free(&a);
    turbine_run_free(&b);
    return failed;
}

/* The run's log holds one run's lines only: its soft-start lines, as many
   as its count says, and nothing else. */
static int log_is_one_run(const char *run)
{
    char path[2048], line[4096];
    path_suffixed(path, sizeof path, run, ".generator.log");
    FILE *f = fopen(path, "rb");
    long lines = 0, counted = -1, other = 0;
    while (f != NULL && fgets(line, sizeof line, f) != NULL) {
        if (strcmp(line, "softstarter limitting torque, M= 6.303166016E+03\r\n") == 0) {
            lines++;
        } else if (sscanf(line, "generator: %ld soft-start lines", &counted) != 1) {
            other++;
        }
    }
    if (f != NULL) {
        fclose(f);
    }
    if (lines == 0 || lines != counted || other != 0) {
        fprintf(stderr, "%s: %ld soft-start lines, counted %ld, %ld other lines\n", path, lines, counted, other);
        return 0;
    }
    return 1;
}

int test_fresh_start(discon_fn discon, const char *workdir)
{
    turbine_run a;
    turbine_run_init(&a, discon, workdir, 0, "fresh-start");
    turbine_run_start(&a);
    turbine_run_steps(&a, 0, 1050);
    /* A first call again, with no last call before it, inside the window;
       the fresh run writes less than the first had (its window barely open). */
    turbine_run_start(&a);
    turbine_run_steps(&a, 0, 960);
    turbine_run_finish(&a);
    const int failed = a.failures != 0 || !log_is_one_run(a.name);
    printf("fresh start: a status-0 call for a running name starts it afresh, its log with it\n");
    turbine_run_free(&a);
    return failed;
}

static void run_repeatedly(void *run)
{
    turbine_run *t = run;
    for (int round = 0; round < 20 && t->failures == 0; ++round) {
        turbine_run_start(t);
        turbine_run_steps(t, 0, RUN_STEPS);
        turbine_run_finish(t);
    }
}

/* Many threads calling one run name at once, as a careless host might:
   every call either does its work or is refused with a message, and none
   uses a run that another thread's first or last call has freed. */
enum { SAME_NAME_THREADS = 16, SAME_NAME_ROUNDS = 30, SAME_NAME_STEPS = 40 };

typedef struct {
    interface_call call;
    const char *input;
    long calls, refused, unexplained;
} same_name_caller;

static void call_counted(same_name_caller *s, int status, float time)
{
    s->calls++;
    if (call_discon(&s->call, status, time, (float)RUN_DT, 158.0f) < 0) {
        s->refused++;
        s->unexplained += strncmp(s->call.msg, "generator: ", 11) != 0;
    }
}

static void call_one_name(void *caller)
{
    same_name_caller *s = caller;
    for (int round = 0; round < SAME_NAME_ROUNDS; ++round) {
        call_set_infile(&s->call, s->input);
        call_counted(s, 0, 0.0f);
        for (int k = 1; k <= SAME_NAME_STEPS; ++k) {
            call_counted(s, 1, run_time(k));
        }
        call_counted(s, -1, run_time(SAME_NAME_STEPS));
    }
}

static int one_name_on_many_threads(discon_fn discon, const char *workdir)
{
    turbine_run a;
    turbine_run_init(&a, discon, workdir, 0, "one-name");
    static same_name_caller callers[SAME_NAME_THREADS];
    void *arguments[SAME_NAME_THREADS];
    for (int i = 0; i < SAME_NAME_THREADS; ++i) {
        call_init(&callers[i].call, discon, a.name);
        callers[i].input = a.input;
        arguments[i] = &callers[i];
    }
    run_on_threads(call_one_name, arguments, SAME_NAME_THREADS);
    long calls = 0, refused = 0, unexplained = 0;
    for (int i = 0; i < SAME_NAME_THREADS; ++i) {
        calls += callers[i].calls;
        refused += callers[i].refused;
        unexplained += callers[i].unexplained;
    }
    printf("threads: %d threads on one run name, %ld calls, %ld refused, %ld without a message\n", SAME_NAME_THREADS,
           calls, refused, unexplained);
    turbine_run_free(&a);
    return unexplained != 0 || refused == calls;
}

int test_threads(discon_fn discon, const char *workdir)
{
    if (one_name_on_many_threads(discon, workdir) != 0) {
        return 1;
    }
    turbine_run a, b;
    turbine_run_init(&a, discon, workdir, 0, "thread-a");
    turbine_run_init(&b, discon, workdir, 1, "thread-b");
    run_on_two_threads(run_repeatedly, &a, &b);
    printf("threads: two runs, 20 rounds each, at once\n");
    const int failed = a.failures != 0 || b.failures != 0;
    turbine_run_free(&a);
    turbine_run_free(&b);
    return failed;
}
