// Reads the rows' times off Google Benchmark's reports: the "best" and
// "median" aggregates over the repetitions, or the repetitions themselves
// when there is only one.
#include "bench_reporter.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

constexpr double nanoseconds_per_second = 1e9;

// The reporter Google Benchmark would show for a --benchmark_format value
// (its CSV reporter is deprecated but still the one that flag gives).
std::unique_ptr<benchmark::BenchmarkReporter> shown_reporter(const std::string& format) {
    if (format == "json") return std::make_unique<benchmark::JSONReporter>();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (format == "csv") return std::make_unique<benchmark::CSVReporter>();
#pragma GCC diagnostic pop
    const bool terminal = isatty(fileno(stdout)) != 0;
    return std::make_unique<benchmark::ConsoleReporter>(terminal ? benchmark::ConsoleReporter::OO_Color
                                                                 : benchmark::ConsoleReporter::OO_None);
}

// A run's wall-clock time per iteration in nanoseconds.
double nanoseconds(const benchmark::BenchmarkReporter::Run& run) {
    return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * nanoseconds_per_second;
}

}  // namespace

CollectingReporter::CollectingReporter(RowTable& table, const std::string& format)
    : table_(table), shown_(shown_reporter(format)) {}

bool CollectingReporter::ReportContext(const Context& context) { return shown_->ReportContext(context); }

void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) collect(run);
    shown_->ReportRuns(runs);
}

void CollectingReporter::Finalize() { shown_->Finalize(); }

void CollectingReporter::collect(const Run& run) {
    Row* row = table_.by_name(run.run_name.function_name);
    if (row == nullptr) return;
    if (run.error_occurred) {
        row->status = "error: " + run.error_message;
        return;
    }
    if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "best") row->best_ns = nanoseconds(run);
        if (run.aggregate_name == "median") row->median_ns = nanoseconds(run);
        return;
    }
    row->sample_ns.push_back(nanoseconds(run));
}

void CollectingReporter::finish_rows() {
    for (const auto& row : table_.rows()) {
        if (row->timed() || row->sample_ns.empty()) continue;
        std::vector<double> sorted = row->sample_ns;
        std::sort(sorted.begin(), sorted.end());
        row->best_ns = sorted.front();
        const std::size_t half = sorted.size() / 2;
        row->median_ns = sorted.size() % 2 == 1 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
    }
}

}  // namespace bench
