// median_reporter.h — what every bench's main does: run the benchmarks with the usual table on
// stderr and keep the median of each, by benchmark name, for the figures printed on stdout.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> median;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.aggregate_name == "median" && !r.error_occurred)
                median[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

// The medians (in each benchmark's own unit), or none with a message when one of `names` did
// not run.
inline std::optional<std::map<std::string, double>> RunForMedians(
    int& argc, char** argv, const char* bench, std::initializer_list<const char*> names) {
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char* name : names)
        if (!reporter.median.count(name)) {
            std::fprintf(stderr, "%s: %s did not run\n", bench, name);
            return std::nullopt;
        }
    return reporter.median;
}
