// A known run of steady calls into a controller-interface module for the
// instruction counter (callgrind): the first call and the warm-up outside,
// then COUNT steady calls inside measured_discon_calls, the function
// callgrind is told to count.
//
//   discon_driver MODULE COUNT
#include "steady_calls.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" __attribute__((noinline)) void measured_discon_calls(SteadyRun &run, long count)
{
    for (long k = 0; k < count; ++k) {
        steady_call(run);
    }
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s MODULE COUNT\n", argv[0]);
        return 2;
    }
    char scratch[] = "/tmp/discon-driver-XXXXXX";
    if (mkdtemp(scratch) == nullptr) {
        std::perror("discon driver: mkdtemp");
        return 2;
    }
    SteadyRun run;
    start_steady_run(run, argv[1], scratch, "driven");
    measured_discon_calls(run, std::atol(argv[2]));
    finish_steady_run(run);
    for (const char *name : {"driven.SrvD.generator.log", "driven.toml"}) {
        (void)std::remove((std::string(scratch) + "/" + name).c_str());
    }
    (void)rmdir(scratch);
    return 0;
}
