#include "two_threads.h"

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>

struct job {
    void (*work)(void *);
    void *argument;
};

static void *start(void *j)
{
    struct job *job = j;
    job->work(job->argument);
    return NULL;
}

void run_on_threads(void (*work)(void *), void **arguments, int count)
{
    struct job jobs[MOST_THREADS];
    pthread_t threads[MOST_THREADS];
    if (count > MOST_THREADS) {
        fprintf(stderr, "at most %d threads\n", MOST_THREADS);
        exit(2);
    }
    for (int i = 0; i < count; ++i) {
        jobs[i].work = work;
        jobs[i].argument = arguments[i];
        if (pthread_create(&threads[i], NULL, start, &jobs[i]) != 0) {
            fprintf(stderr, "cannot start a thread\n");
            exit(2);
        }
    }
    for (int i = 0; i < count; ++i) {
        pthread_join(threads[i], NULL);
    }
}

void run_on_two_threads(void (*work)(void *), void *first, void *second)
{
    void *arguments[2] = {first, second};
    run_on_threads(work, arguments, 2);
}
