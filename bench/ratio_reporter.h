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

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Each anchor: the case's name and the column label of the ratio to it.
    using Anchor = std::pair<std::string, std::string>;

    // Plain text: the table goes to logs and the docs as it is.
    RatioReporter(std::initializer_list<Anchor> anchor_list) : ConsoleReporter(OO_Tabular), anchors_(anchor_list) {}

    RatioReporter(const char *anchor_name, const char *ratio_label) : RatioReporter({{anchor_name, ratio_label}}) {}

    void ReportRuns(const std::vector<Run> &report) override
    {
        ConsoleReporter::ReportRuns(report);
        for (const Run &r : report) {
            if (r.error_occurred) {
                continue;
            }
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (median || r.run_type == Run::RT_Iteration) {
                const std::string name = r.run_name.function_name;
                if (median || ns_.count(name) == 0) {
                    if (ns_.count(name) == 0) {
                        order_.push_back(name);
                    }
                    ns_[name] = r.GetAdjustedRealTime();
                }
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::vector<std::pair<std::string, double>> bases;
        for (const Anchor &a : anchors_) {
            if (ns_.count(a.first) != 0) {
                bases.emplace_back(a.second, ns_[a.first]);
            }
        }
        if (bases.empty()) {
            return;
        }
        std::printf("\n%-48s %10s", "case (median)", "ns/call");
        for (const auto &b : bases) {
            std::printf(" %14s", b.first.c_str());
        }
        std::printf("\n");
        for (const std::string &name : order_) {
            std::printf("%-48s %10.2f", name.c_str(), ns_[name]);
            for (const auto &b : bases) {
                std::printf(" %14.2f", ns_[name] / b.second);
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }

private:
    std::vector<Anchor> anchors_;
    std::map<std::string, double> ns_;
    std::vector<std::string> order_;
};

#endif
