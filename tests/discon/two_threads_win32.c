#include "two_threads.h"

#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

struct job {
    void (*work)(void *);
    void *argument;
};

static DWORD WINAPI start(LPVOID j)
{
    struct job *job = j;
    job->work(job->argument);
    return 0;
}

void run_on_threads(void (*work)(void *), void **arguments, int count)
{
    struct job jobs[MOST_THREADS];
    HANDLE threads[MOST_THREADS] = {NULL};
    if (count > MOST_THREADS) {
        fprintf(stderr, "at most %d threads\n", MOST_THREADS);
        exit(2);
    }
    for (int i = 0; i < count; ++i) {
        jobs[i].work = work;
        jobs[i].argument = arguments[i];
        threads[i] = CreateThread(NULL, 0, start, &jobs[i], 0, NULL);
        if (threads[i] == NULL) {
            fprintf(stderr, "cannot start a thread\n");
            exit(2);
        }
    }
    WaitForMultipleObjects((DWORD)count, threads, TRUE, INFINITE);
    for (int i = 0; i < count; ++i) {
        CloseHandle(threads[i]);
    }
}

void run_on_two_threads(void (*work)(void *), void *first, void *second)
{
    void *arguments[2] = {first, second};
    run_on_threads(work, arguments, 2);
}
