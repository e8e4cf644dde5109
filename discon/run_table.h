#pragma once
// Every run this loaded copy of the module keeps, by run name (avcOUTNAME):
// a farm loads one file for all its turbines and gets one copy back, and a
// turbine's calls may come from any thread, so a run is found by its name,
// never by the calling thread.
//
// A call takes its run for the length of the call and gives it back at the
// end. A second call for a run that is taken (a host calling one turbine
// from two threads at once) is refused rather than waited for, and a run is
// never dropped or replaced while taken: no call ever uses a freed run.

#include <memory>
#include <string>
#include <string_view>

struct Run;

enum class TakeResult { Taken, Missing, Busy };

// The run named by the last take, taken, when the host's avcOUTNAME (its
// length in LENGTH_RECORD) names it and no other call has it: a turbine
// stepped call after call is found with one comparison of its name, without
// the table's lock. Nullptr otherwise; take_run then says why.
Run *take_recent_run(const char *outname, float length_record);

// Finds the run NAME and takes it: RUN is set when the result is Taken.
TakeResult take_run(std::string_view name, Run *&run);
// Ends the take of a run: the next call for it may use it, or drop it.
void give_back(Run &run);

// Drops the run NAME before a first call or a restart starts it afresh;
// false (nothing dropped) when another call has it taken.
bool drop_idle_run(const std::string &name);
// Drops RUN, which the caller has taken (the last call).
void drop_taken_run(Run &run);

// Puts RUN under NAME, taken by the caller, and returns it; nullptr (RUN
// destroyed) when another call has taken a run of that name meanwhile.
Run *keep_taken_run(const std::string &name, std::unique_ptr<Run> run);
