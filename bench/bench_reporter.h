// Collects every row's best and median time from Google Benchmark's reports
// while another reporter (console, JSON or CSV) shows them as usual.
#ifndef BENCH_BENCH_REPORTER_H
#define BENCH_BENCH_REPORTER_H

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_rows.h"

namespace bench {

class CollectingReporter : public benchmark::BenchmarkReporter {
public:
    // shown: the reporter that prints the runs; format "console", "json" or "csv".
    CollectingReporter(RowTable& table, const std::string& format);

    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    // Gives every row that came without aggregates (a single repetition)
    // its best and median from the repetitions reported.
    void finish_rows();

private:
    void collect(const Run& run);

    RowTable& table_;
    std::unique_ptr<benchmark::BenchmarkReporter> shown_;
};

}  // namespace bench

#endif
