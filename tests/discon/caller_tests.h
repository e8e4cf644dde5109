/* The caller's tests; each returns 0 when it passes. */
#ifndef DISCON_CALLER_TESTS_H
#define DISCON_CALLER_TESTS_H

#include "caller_interface.h"

int test_replay(discon_fn discon, const char *workdir);
int test_checkpoint_write(discon_fn discon, const char *workdir);
int test_checkpoint_restart(discon_fn discon, const char *workdir);
int test_interleaved(discon_fn discon, const char *workdir);
int test_fresh_start(discon_fn discon, const char *workdir);
int test_threads(discon_fn discon, const char *workdir);
int test_chained(discon_fn discon, const char *workdir, const char *chained);
int test_core_csv(const char *input, const char *csv);
int test_bad_inputs(discon_fn discon, const char *workdir, const char *module, const char *module_without_discon);

#endif
