// The standard console table, then each case's ns per call and its ratio to
// an anchor case measured in the same run (medians over the repetitions).
#ifndef GENERATOR_BENCH_RATIO_REPORTER_H
#define GENERATOR_BENCH_RATIO_REPORTER_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RATIO_REPORTER : public benchmark::ConsoleReporter {
public:
    // Plain text: the table goes to logs and the docs as it is.
    RATIO_REPORTER(const char *ANCHOR_NAME, const char *RATIO_LABEL)
        : ConsoleReporter(OO_Tabular), ANCHOR(ANCHOR_NAME), LABEL(RATIO_LABEL)
    {
    }

    void ReportRuns(const std::vector<Run> &REPORT) override
    {
        ConsoleReporter::ReportRuns(REPORT);
        for (const Run &R : REPORT) {
            if (R.error_occurred) {
                continue;
            }
            const bool MEDIAN = R.run_type == Run::RT_Aggregate && R.aggregate_name == "median";
            if (MEDIAN || R.run_type == Run::RT_Iteration) {
                const std::string NAME = R.run_name.function_name;
                if (MEDIAN || NS.count(NAME) == 0) {
                    if (NS.count(NAME) == 0) {
                        ORDER.push_back(NAME);
                    }
                    NS[NAME] = R.GetAdjustedRealTime();
                }
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (NS.count(ANCHOR) == 0) {
            return;
        }
        const double BASE = NS[ANCHOR];
        std::printf("\n%-48s %10s %14s\n", "case (median)", "ns/call", LABEL.c_str());
        for (const std::string &NAME : ORDER) {
            std::printf("%-48s %10.2f %14.2f\n", NAME.c_str(), NS[NAME], NS[NAME] / BASE);
        }
        std::fflush(stdout);
    }

private:
    std::string ANCHOR;
    std::string LABEL;
    std::map<std::string, double> NS;
    std::vector<std::string> ORDER;
};

#endif
