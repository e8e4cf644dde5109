// The standard console table, then each case's ns per call and its ratio to
// one or more anchor cases measured in the same run (medians over the
// repetitions): a ratio taken within one run survives a noisy machine, where
// two absolute figures from two runs do not.
#ifndef GENERATOR_BENCH_RATIO_REPORTER_H
#define GENERATOR_BENCH_RATIO_REPORTER_H

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

class RATIO_REPORTER : public benchmark::ConsoleReporter {
public:
    // Each anchor: the case's name and the column label of the ratio to it.
    using ANCHOR = std::pair<std::string, std::string>;

    // Plain text: the table goes to logs and the docs as it is.
    RATIO_REPORTER(std::initializer_list<ANCHOR> ANCHOR_LIST) : ConsoleReporter(OO_Tabular), ANCHORS(ANCHOR_LIST) {}

    RATIO_REPORTER(const char *ANCHOR_NAME, const char *RATIO_LABEL) : RATIO_REPORTER({{ANCHOR_NAME, RATIO_LABEL}}) {}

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
        std::vector<std::pair<std::string, double>> BASES;
        for (const ANCHOR &A : ANCHORS) {
            if (NS.count(A.first) != 0) {
                BASES.emplace_back(A.second, NS[A.first]);
            }
        }
        if (BASES.empty()) {
            return;
        }
        std::printf("\n%-48s %10s", "case (median)", "ns/call");
        for (const auto &B : BASES) {
            std::printf(" %14s", B.first.c_str());
        }
        std::printf("\n");
        for (const std::string &NAME : ORDER) {
            std::printf("%-48s %10.2f", NAME.c_str(), NS[NAME]);
            for (const auto &B : BASES) {
                std::printf(" %14.2f", NS[NAME] / B.second);
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }

private:
    std::vector<ANCHOR> ANCHORS;
    std::map<std::string, double> NS;
    std::vector<std::string> ORDER;
};

#endif
