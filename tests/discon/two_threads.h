/* Runs functions at once, each on a thread of its own, and waits for all. */
#ifndef DISCON_TWO_THREADS_H
#define DISCON_TWO_THREADS_H

void run_on_two_threads(void (*work)(void *), void *first, void *second);

enum { MOST_THREADS = 64 };
/* WORK on each of the COUNT (at most MOST_THREADS) ARGUMENTS, all at once. */
void run_on_threads(void (*work)(void *), void **arguments, int count);

#endif
