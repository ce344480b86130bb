// fft_benchmark: times this engine (run_transform, and its plans: faithful
// split and interleaved, accurate, real, any-length) beside FFTW (estimate
// and measure plans, split arrays in place and interleaved, real-to-complex),
// GSL's mixed-radix transform and KissFFT (double, out of place), one core,
// through Google Benchmark: per row a warm-up, 7 repetitions of at least
// 10 ms each, best and median of the repetitions. Planning is timed beside
// it. Prints the build type and flags first, Google Benchmark's report of
// every row, then Markdown tables, the last of them the speed goals.
//
// Usage:
//   fft_benchmark [--quick] [--memory] [--csv FILE] [--markdown FILE] [--baseline LIBRARY]
//                 [--benchmark_...]
//     --quick          a smoke test of about a second: three served lengths (720, 1024,
//                      14641), one any-length (1009), 3 repetitions of 2 ms, no warm-up,
//                      FFTW's measure planning cut short (fftw_set_timelimit)
//     --memory         also the peak memory of one transform at 2^24 (each in a child process)
//     --memory-only    only the memory probe
//     --csv FILE       every row as CSV (kind,n,row,best_ns,median_ns,mflops,ratio_to_ours,status)
//     --markdown FILE  the tables as Markdown (what docs/benchmark.md holds)
//     --baseline LIBRARY  also time run_transform and real_series_step of another build
//                      of this library (a shared library, e.g. an earlier commit's built
//                      by bench/build_baseline.sh), in rows of their own
//     --lengths LIST   time these served lengths (comma-separated) instead of the usual
//                      ones, and no any-length rows
//     --help           this usage
//   Google Benchmark's own flags pass through, for instance
//     --benchmark_filter=REGEX (rows are named like complex/720/run_transform/...,
//     real/1440/fftw_r2c_measure/..., plan-complex/720/faithful_plan/..., any/1009/plan_split/...,
//     shape/1024x1024/plan_split/..., shape/4096of1024/fftw_split_measure/...),
//     --benchmark_repetitions=N, --benchmark_min_time=SECONDS,
//     --benchmark_out=FILE --benchmark_out_format=json (every repetition as JSON),
//     --benchmark_format=json|csv|console (what is shown on the standard output).
//   Any other argument prints this usage and ends with status 2.
//
// A full run, pinned to one idle core, and the plots (scripts/plots.sh
// draws them from a run's CSV in docs/data/):
//   taskset -c 7 build/release/bench/fft_benchmark --memory
//       --csv docs/benchmark.csv --markdown docs/benchmark.md       (one command line)
//   bash scripts/plots.sh
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fftw3.h>
#include <gsl/gsl_errno.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench_memory.h"
#include "bench_reporter.h"
#include "bench_rows.h"
#include "bench_tables.h"

namespace {

constexpr int status_usage = 2;
constexpr int status_failure = 1;  // an output file or the baseline could not be opened

const std::vector<int32_t> served_lengths = {720,    1000,   1024,   4096,    14641,   16807,   59049,  65536,
                                             215040, 279841, 390625, 1000000, 1 << 20, 1507328, 1 << 24};
const std::vector<int32_t> quick_served_lengths = {720, 1024, 14641};
// Primes and products with large primes: lengths only the any-length plan serves.
const std::vector<int32_t> unserved_lengths = {29, 31, 509, 1009, 10007, 65537, 131074, 999983, 1000003};
const std::vector<int32_t> quick_unserved_lengths = {1009};

// FFTW's measure planning in --quick runs, in seconds.
constexpr double quick_fftw_time_limit = 0.05;

const char* const usage_text =
    "Usage: fft_benchmark [--quick] [--memory] [--memory-only] [--csv FILE] [--markdown FILE]\n"
    "                     [--baseline LIBRARY] [--benchmark_...]\n"
    "Times this engine, its plans, FFTW, GSL and KissFFT through Google Benchmark.\n"
    "  --quick          a smoke test of about a second: lengths 720, 1024, 14641 and 1009,\n"
    "                   3 repetitions of 2 ms, FFTW's measure planning cut to 0.05 s\n"
    "  --memory         also the peak memory of one transform at 2^24\n"
    "  --memory-only    only the memory probe\n"
    "  --csv FILE       write every row as CSV\n"
    "  --markdown FILE  write the tables as Markdown\n"
    "  --baseline LIBRARY  also time run_transform and real_series_step of another\n"
    "                   build of this library (a shared library: bench/build_baseline.sh)\n"
    "  --lengths LIST   only these served lengths, comma-separated (e.g. 1024,7776)\n"
    "  --help           show this usage\n"
    "Google Benchmark's own flags pass through: --benchmark_filter=REGEX (rows are named\n"
    "like complex/720/run_transform/..., real/1440/fftw_r2c_measure/..., plan-complex/720/...),\n"
    "--benchmark_repetitions=N, --benchmark_min_time=SECONDS, --benchmark_min_warmup_time=SECONDS,\n"
    "--benchmark_out=FILE, --benchmark_out_format=json|csv|console, --benchmark_format=json|csv|console, ...\n"
    "Pin it to one core: taskset -c N fft_benchmark ...\n";

struct Options {
    bool help = false;
    bool quick = false;
    bool memory = false;
    bool memory_only = false;
    std::string csv_path;
    std::string markdown_path;
    std::string baseline_path;
    std::vector<int32_t> lengths;  // --lengths: the served lengths to time (empty: the usual ones)
    std::string format = "console";
    bench::TimingSettings timing;
    std::vector<char*> passed;  // argv[0] and Google Benchmark's flags
    std::string error;          // what was wrong with the command line
};

bool starts_with(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Reads "--name FILE" or "--name=FILE"; false when this is not the option.
bool file_option(const char* name, int argc, char** argv, int& i, std::string& path, std::string& error) {
    const std::size_t length = std::strlen(name);
    if (std::strcmp(argv[i], name) == 0) {
        if (i + 1 >= argc) error = std::string("option ") + name + " needs a file name";
        else path = argv[++i];
        return true;
    }
    if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=') {
        path = argv[i] + length + 1;
        if (path.empty()) error = std::string("option ") + name + " needs a file name";
        return true;
    }
    return false;
}

// Reads "--lengths LIST" or "--lengths=LIST" (positive numbers, comma-separated);
// false when this is not the option.
bool lengths_option(int argc, char** argv, int& i, std::vector<int32_t>& lengths, std::string& error) {
    const char* name = "--lengths";
    const std::size_t name_length = std::strlen(name);
    const char* list = nullptr;
    if (std::strcmp(argv[i], name) == 0) {
        if (i + 1 < argc) list = argv[++i];
    } else if (std::strncmp(argv[i], name, name_length) == 0 && argv[i][name_length] == '=') {
        list = argv[i] + name_length + 1;
    } else {
        return false;
    }
    lengths.clear();
    while (list != nullptr && *list != '\0') {
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(list, &end, 10);
        if (end == list || n < 1 || n > INT32_MAX || errno != 0 || (*end != ',' && *end != '\0')) break;
        lengths.push_back(static_cast<int32_t>(n));
        list = *end == ',' ? end + 1 : end;
    }
    if (list == nullptr || *list != '\0' || lengths.empty()) {
        error = "option --lengths needs positive lengths separated by commas";
    }
    return true;
}

// Sorts the command line into this program's options and Google Benchmark's.
Options parse(int argc, char** argv) {
    Options options;
    options.passed.push_back(argv[0]);
    for (int i = 1; i < argc && options.error.empty(); ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) options.help = true;
        else if (std::strcmp(arg, "--quick") == 0) options.quick = true;
        else if (std::strcmp(arg, "--memory") == 0) options.memory = true;
        else if (std::strcmp(arg, "--memory-only") == 0) options.memory_only = true;
        else if (file_option("--csv", argc, argv, i, options.csv_path, options.error)) continue;
        else if (file_option("--markdown", argc, argv, i, options.markdown_path, options.error)) continue;
        else if (file_option("--baseline", argc, argv, i, options.baseline_path, options.error)) continue;
        else if (lengths_option(argc, argv, i, options.lengths, options.error)) continue;
        else if (starts_with(arg, "--benchmark_") || starts_with(arg, "--v=")) {
            if (starts_with(arg, "--benchmark_repetitions")) options.timing.set_repetitions = false;
            if (starts_with(arg, "--benchmark_min_time")) options.timing.set_min_time = false;
            if (starts_with(arg, "--benchmark_min_warmup_time")) options.timing.set_warm_up = false;
            if (starts_with(arg, "--benchmark_format=")) options.format = arg + std::strlen("--benchmark_format=");
            options.passed.push_back(argv[i]);
        } else {
            options.error = std::string("unknown option '") + arg + "'";
        }
    }
    if (options.quick) {
        bench::TimingSettings quick = bench::quick_timing;
        quick.set_repetitions = options.timing.set_repetitions;
        quick.set_min_time = options.timing.set_min_time;
        quick.set_warm_up = options.timing.set_warm_up;
        options.timing = quick;
    }
    return options;
}

int usage_error(const std::string& error) {
    std::fprintf(stderr, "fft_benchmark: %s\n%s", error.c_str(), usage_text);
    return status_usage;
}

// The first "model name" of /proc/cpuinfo.
std::string processor_name() {
    std::FILE* info = std::fopen("/proc/cpuinfo", "r");
    char line[512];
    std::string name = "unknown processor";
    while (info != nullptr && std::fgets(line, sizeof line, info) != nullptr) {
        const char* colon = std::strchr(line, ':');
        if (starts_with(line, "model name") && colon != nullptr) {
            name = colon + 2;
            if (!name.empty() && name.back() == '\n') name.pop_back();
            break;
        }
    }
    if (info != nullptr) std::fclose(info);
    return name;
}

// The cores this process may run on, as a list like "3" or "0-14"; count
// gets their number.
std::string allowed_cores(int& count) {
    cpu_set_t set;
    CPU_ZERO(&set);
    count = 0;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return "unknown";
    std::vector<int> cores;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(core, &set)) cores.push_back(core);
    }
    count = static_cast<int>(cores.size());
    std::string text;
    for (std::size_t first = 0; first < cores.size();) {
        std::size_t last = first;
        while (last + 1 < cores.size() && cores[last + 1] == cores[last] + 1) ++last;
        if (!text.empty()) text += ',';
        text += std::to_string(cores[first]);
        if (last > first) {
            text += '-';
            text += std::to_string(cores[last]);
        }
        first = last + 1;
    }
    return text;
}

// Build, timing method and machine, as Markdown lines.
std::string preamble(const Options& options) {
    char date[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&now));
    int core_count = 0;
    const std::string cores = allowed_cores(core_count);
    const bench::TimingSettings& timing = options.timing;
    const bool own_timing = timing.set_repetitions && timing.set_min_time && timing.set_warm_up;
    char settings[160];
    if (timing.warm_up_seconds > 0) {
        std::snprintf(settings, sizeof settings, "per row a warm-up of at least %g ms, then %d repetitions of at least %g ms each",
                      timing.warm_up_seconds * 1e3, timing.repetitions, timing.min_time_seconds * 1e3);
    } else {
        std::snprintf(settings, sizeof settings, "per row %d repetitions of at least %g ms each, no warm-up",
                      timing.repetitions, timing.min_time_seconds * 1e3);
    }
    std::string text = std::string("Build: ") + BENCH_BUILD_TYPE + ", flags: " + BENCH_CXX_FLAGS + "\n\n";
    text += std::string("Timing: Google Benchmark ") + BENCH_GOOGLE_BENCHMARK_VERSION + ", " +
            (own_timing ? settings : "repetitions, minimum and warm-up times partly set on the command line") +
            ", wall-clock time; best and median of the repetitions. FFTW measure planning: one planning" +
            (options.quick ? ", cut to 0.05 s (--quick: a smoke test, not a measurement)" : "") + ".\n\n";
    if (!options.baseline_path.empty())
        text += "Baseline: run_transform and real_series_step of " + options.baseline_path + ".\n\n";
    text += "Machine: " + processor_name() + "; " + (core_count == 1 ? "pinned to core " : "allowed cores ") +
            cores + (core_count == 1 ? "" : " (not pinned: use taskset -c N)") + "; " + date + ".\n";
    return text;
}

// The sanitizers' runtimes refuse RTLD_DEEPBIND; their builds load the
// baseline without it (and time nothing worth quoting anyway).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int baseline_binding = 0;
#else
constexpr int baseline_binding = RTLD_DEEPBIND;
#endif

// Loads run_transform and real_series_step from another build of the
// library. Its own definitions come first for its calls into itself
// (RTLD_DEEPBIND), so that it does not run today's check_transform or
// passes through symbols both libraries export. False, with a message,
// when the library or a symbol is missing.
bool load_baseline(const std::string& path, bench::Baseline& baseline) {
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | baseline_binding);
    if (library == nullptr) {
        std::fprintf(stderr, "fft_benchmark: cannot load the baseline '%s': %s\n", path.c_str(), dlerror());
        return false;
    }
    baseline.run_transform = reinterpret_cast<decltype(baseline.run_transform)>(dlsym(library, "run_transform"));
    baseline.real_series_step =
        reinterpret_cast<decltype(baseline.real_series_step)>(dlsym(library, "real_series_step"));
    if (baseline.run_transform == nullptr || baseline.real_series_step == nullptr) {
        std::fprintf(stderr, "fft_benchmark: the baseline '%s' lacks run_transform or real_series_step\n",
                     path.c_str());
        return false;
    }
    baseline.path = path;
    return true;  // the library stays loaded until the process ends
}

// Opens an output file at the start, so that a bad path fails before the run.
std::FILE* open_output(const std::string& path) {
    if (path.empty()) return nullptr;
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) std::fprintf(stderr, "fft_benchmark: cannot write '%s': %s\n", path.c_str(), std::strerror(errno));
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    Options options = parse(argc, argv);
    if (!options.error.empty()) return usage_error(options.error);
    if (options.help) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    int passed_count = static_cast<int>(options.passed.size());
    options.passed.push_back(nullptr);
    benchmark::Initialize(&passed_count, options.passed.data());
    if (passed_count > 1) return usage_error(std::string("unknown option '") + options.passed[1] + "'");

    std::FILE* csv = open_output(options.csv_path);
    std::FILE* markdown = open_output(options.markdown_path);
    if ((!options.csv_path.empty() && csv == nullptr) || (!options.markdown_path.empty() && markdown == nullptr))
        return status_failure;

    bench::Baseline baseline;
    if (!options.baseline_path.empty() && !load_baseline(options.baseline_path, baseline)) {
        if (markdown != nullptr) std::fclose(markdown);
        if (csv != nullptr) std::fclose(csv);
        return status_failure;
    }
    if (options.quick) fftw_set_timelimit(quick_fftw_time_limit);
    gsl_set_error_handler_off();
    bench::Report report;
    report.preamble = preamble(options);
    std::printf("%s\n", report.preamble.c_str());
    std::fflush(stdout);

    std::vector<bench::MemoryResult> memory;
    if (options.memory || options.memory_only) {
        memory = bench::measure_peak_memory();
        report.memory = &memory;
    }
    if (options.memory_only) {
        const std::string text = report.preamble + "\n" + bench::memory_markdown(memory);
        std::printf("%s", bench::memory_markdown(memory).c_str());
        if (markdown != nullptr) std::fputs(text.c_str(), markdown);
        if (markdown != nullptr) std::fclose(markdown);
        if (csv != nullptr) std::fclose(csv);
        return 0;
    }

    report.served = options.quick ? quick_served_lengths : served_lengths;
    report.unserved = options.quick ? quick_unserved_lengths : unserved_lengths;
    if (!options.lengths.empty()) {
        report.served = options.lengths;
        report.unserved.clear();
    }
    bench::RowTable table;
    for (int32_t n : report.served) bench::register_served_length(table, n, options.timing, baseline);
    for (int32_t n : report.unserved) bench::register_unserved_length(table, n, options.timing);
    report.shapes = bench::shape_cases(options.quick);
    for (const bench::ShapeCase& shape : report.shapes) bench::register_shape(table, shape, options.timing);

    bench::CollectingReporter reporter(table, options.format);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.finish_rows();
    const bool any_timed = std::any_of(table.rows().begin(), table.rows().end(),
                                       [](const auto& row) { return row->timed(); });
    if (!any_timed) {
        std::fprintf(stderr, "fft_benchmark: no row was timed\n");
        if (markdown != nullptr) std::fclose(markdown);
        if (csv != nullptr) std::fclose(csv);
        return 0;
    }

    const std::string text = bench::markdown_report(table, report);
    std::printf("\n%s", text.c_str());
    if (markdown != nullptr) {
        std::fputs(text.c_str(), markdown);
        std::fclose(markdown);
    }
    if (csv != nullptr) {
        bench::write_csv(csv, table);
        std::fclose(csv);
    }
    return 0;
}
