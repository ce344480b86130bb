// Times plans on 1, 2, 4 and 8 threads beside FFTW with as many threads
// (fftw_plan_with_nthreads), for 2^20 and 2^24 points and a 512x512x256
// array (three multi-variable plans, one per dimension; FFTW: one 3-D plan),
// forward, in place, on split arrays (and on interleaved data with
// --interleaved). Method: the data refreshed before every batch (untimed), a
// warm-up, batches of calls calibrated to at least 5 ms, best and median of
// 5 batches. --measure adds FFTW_MEASURE plans, --quick runs 2^20 only,
// --threshold prints the table that sets the size below which a plan's
// threads stay idle, --serial times the final reordering alone (the part
// that runs on the calling thread). --csv FILE also writes the timing rows
// as CSV (what scripts/plots.sh draws).
#include <fftw3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "transform/served/plan_internal.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double minimum_batch_seconds = 0.005;
constexpr int batches = 5;
constexpr long most_calls_per_batch = 64;  // keeps unscaled results finite
const int thread_counts[] = {1, 2, 4, 8};

struct Timing {
    double best_ms;
    double median_ms;
};

// Milliseconds per call of `call`; `refresh` restores the input before every
// batch and is not timed.
Timing time_calls(const std::function<void()>& refresh, const std::function<void()>& call) {
    refresh();
    call();  // warm-up
    long calls = 1;
    for (;;) {
        refresh();
        const auto start = Clock::now();
        for (long r = 0; r < calls; ++r) call();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (seconds >= minimum_batch_seconds || calls >= most_calls_per_batch) break;
        calls *= 2;
    }
    std::vector<double> per_call;
    for (int b = 0; b < batches; ++b) {
        refresh();
        const auto start = Clock::now();
        for (long r = 0; r < calls; ++r) call();
        per_call.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count() / calls);
    }
    std::sort(per_call.begin(), per_call.end());
    return {per_call.front(), per_call[per_call.size() / 2]};
}

std::vector<double> random_values(std::size_t n, unsigned seed) {
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v) x = uniform(generator);
    return v;
}

// One dimension of a row-major array: this engine's call arguments.
struct Axis {
    int32_t total, length, span;
};

// The forward transform along every dimension of `dims` (row-major).
std::vector<Axis> axes_of(const std::vector<int32_t>& dims) {
    int32_t total = 1;
    for (int32_t d : dims) total *= d;
    std::vector<Axis> axes;
    int32_t inner = total;
    for (int32_t d : dims) {
        inner /= d;
        axes.push_back({total, d, d * inner});
    }
    return axes;
}

struct Case {
    std::string name;
    std::vector<int32_t> dims;
};

struct Row {
    std::string name;
    std::string layout;
    int threads;
    Timing ours;
    Timing fftw_estimate;
    Timing fftw_measure;
};

// Plans of this engine for every axis, on `threads` threads.
struct OurPlans {
    std::vector<mixedradix_plan*> plans;
    OurPlans(const std::vector<Axis>& axes, int threads) {
        for (const Axis& a : axes) {
            mixedradix_plan* p = nullptr;
            if (mixedradix_plan_create(&p, a.total, a.length, a.span, -1, MIXEDRADIX_FAITHFUL) != MIXEDRADIX_OK ||
                mixedradix_plan_set_threads(p, threads) != MIXEDRADIX_OK) {
                std::fprintf(stderr, "planning failed\n");
                std::exit(1);
            }
            plans.push_back(p);
        }
    }
    ~OurPlans() {
        for (mixedradix_plan* p : plans) mixedradix_plan_destroy(p);
    }
    OurPlans(const OurPlans&) = delete;
    OurPlans& operator=(const OurPlans&) = delete;
};

// Copies the input parts re0, im0 back into the arrays: split into re and
// im, or interleaved as (re, im) pairs in re.
void restore_input(double* re, double* im, const std::vector<double>& re0, const std::vector<double>& im0,
                   bool interleaved) {
    const std::size_t total = re0.size();
    if (interleaved) {
        for (std::size_t k = 0; k < total; ++k) {
            re[2 * k] = re0[k];
            re[2 * k + 1] = im0[k];
        }
    } else {
        std::memcpy(re, re0.data(), total * sizeof(double));
        std::memcpy(im, im0.data(), total * sizeof(double));
    }
}

Timing fftw_timing(const Case& c, bool interleaved, unsigned flags, int threads, double* re, double* im,
                   const std::vector<double>& re0, const std::vector<double>& im0) {
    fftw_plan_with_nthreads(threads);
    std::vector<fftw_iodim> dims;
    int stride = 1;
    for (auto d = c.dims.rbegin(); d != c.dims.rend(); ++d) {
        const int step = interleaved ? 2 * stride : stride;  // in doubles
        dims.insert(dims.begin(), fftw_iodim{*d, step, step});
        stride *= *d;
    }
    double* ri = re;
    double* ii = interleaved ? re + 1 : im;
    fftw_plan plan = fftw_plan_guru_split_dft(static_cast<int>(dims.size()), dims.data(), 0, nullptr, ri, ii, ri,
                                              ii, flags);
    auto refresh = [&] { restore_input(re, im, re0, im0, interleaved); };
    const Timing t = time_calls(refresh, [&] { fftw_execute_split_dft(plan, ri, ii, ri, ii); });
    fftw_destroy_plan(plan);
    return t;
}

// The rows as CSV, one per case, layout and thread count; times in ms,
// the FFTW measure columns empty without --measure.
void write_csv(std::FILE* file, const std::vector<Row>& rows, bool measure) {
    std::fprintf(file, "case,layout,threads,ours_best_ms,ours_median_ms,fftw_estimate_best_ms,"
                       "fftw_estimate_median_ms,fftw_measure_best_ms,fftw_measure_median_ms\n");
    for (const Row& r : rows) {
        std::fprintf(file, "%s,%s,%d,%.4f,%.4f,%.4f,%.4f,", r.name.c_str(), r.layout.c_str(), r.threads,
                     r.ours.best_ms, r.ours.median_ms, r.fftw_estimate.best_ms, r.fftw_estimate.median_ms);
        if (measure) {
            std::fprintf(file, "%.4f,%.4f\n", r.fftw_measure.best_ms, r.fftw_measure.median_ms);
        } else {
            std::fprintf(file, ",\n");
        }
    }
}

void run_cases(const std::vector<Case>& cases, bool interleaved_too, bool measure, std::FILE* csv) {
    std::vector<Row> rows;
    for (const Case& c : cases) {
        const std::vector<Axis> axes = axes_of(c.dims);
        const std::size_t total = static_cast<std::size_t>(axes.front().total);
        const std::vector<double> re0 = random_values(total, 1);
        const std::vector<double> im0 = random_values(total, 2);
        // Split data in two allocations (re, im); interleaved data in re alone
        // (2 * total doubles). Two parts exactly a large power of two apart
        // (one allocation cut in two) would share every cache set.
        double* re = fftw_alloc_real(2 * total);
        double* im = fftw_alloc_real(total);
        for (bool interleaved : {false, true}) {
            if (interleaved && !interleaved_too) continue;
            for (int threads : thread_counts) {
                Row row{c.name, interleaved ? "interleaved" : "split", threads, {}, {}, {-1, -1}};
                {
                    OurPlans ours(axes, threads);
                    auto refresh = [&] { restore_input(re, im, re0, im0, interleaved); };
                    row.ours = time_calls(refresh, [&] {
                        for (mixedradix_plan* p : ours.plans) {
                            if (interleaved) {
                                mixedradix_execute_interleaved(p, re);
                            } else {
                                mixedradix_execute(p, re, im);
                            }
                        }
                    });
                }
                row.fftw_estimate = fftw_timing(c, interleaved, FFTW_ESTIMATE, threads, re, im, re0, im0);
                if (measure) row.fftw_measure = fftw_timing(c, interleaved, FFTW_MEASURE, threads, re, im, re0, im0);
                rows.push_back(row);
                std::fprintf(stderr, "%s %s %d threads: %.2f ms\n", c.name.c_str(), row.layout.c_str(), threads,
                             row.ours.best_ms);
            }
        }
        fftw_free(re);
        fftw_free(im);
    }

    std::printf("| case | layout | threads | this engine, ms (best / median) | speed-up over 1 thread | "
                "FFTW estimate, ms | FFTW est. / ours |%s\n",
                measure ? " FFTW measure, ms | FFTW meas. / ours |" : "");
    std::printf("|---|---|---:|---:|---:|---:|---:|%s\n", measure ? "---:|---:|" : "");
    double one_thread = 0;
    for (const Row& r : rows) {
        if (r.threads == 1) one_thread = r.ours.best_ms;
        std::printf("| %s | %s | %d | %.1f / %.1f | %.2f | %.1f | %.2f |", r.name.c_str(), r.layout.c_str(),
                    r.threads, r.ours.best_ms, r.ours.median_ms, one_thread / r.ours.best_ms, r.fftw_estimate.best_ms,
                    r.fftw_estimate.best_ms / r.ours.best_ms);
        if (measure) std::printf(" %.1f | %.2f |", r.fftw_measure.best_ms, r.fftw_measure.best_ms / r.ours.best_ms);
        std::printf("\n");
    }
    if (csv != nullptr) write_csv(csv, rows, measure);
}

// Threaded plans against one thread on small 1-D lengths and multi-variable
// shapes, with the threads used however small the transform.
void threshold_table() {
    const engine::PoolTuning kept = engine::pool_tuning;
    engine::pool_tuning.minimum_elements = 0;
    std::printf("| elements | shape | 1 thread, us | 2 threads | 4 threads | 8 threads |\n|---:|---|---:|---:|---:|---:|\n");
    const std::vector<std::vector<int32_t>> shapes = {{1 << 10}, {1 << 12}, {1 << 13}, {1 << 14},   {1 << 15},
                                                      {1 << 16}, {1 << 17}, {64, 64},  {32, 32, 32}, {128, 256}};
    for (const std::vector<int32_t>& dims : shapes) {
        const std::vector<Axis> axes = axes_of(dims);
        const std::size_t total = static_cast<std::size_t>(axes.front().total);
        const std::vector<double> re0 = random_values(total, 1);
        const std::vector<double> im0 = random_values(total, 2);
        std::vector<double> re(total), im(total);
        auto refresh = [&] {
            re = re0;
            im = im0;
        };
        std::string shape;
        for (int32_t d : dims) {
            if (!shape.empty()) shape += "x";
            shape += std::to_string(d);
        }
        std::printf("| %zu | %s |", total, shape.c_str());
        double one = 0;
        for (int threads : thread_counts) {
            OurPlans ours(axes, threads);
            const Timing t = time_calls(refresh, [&] {
                for (mixedradix_plan* p : ours.plans) mixedradix_execute(p, re.data(), im.data());
            });
            if (threads == 1) {
                one = t.best_ms;
                std::printf(" %.1f |", 1000 * t.best_ms);
            } else {
                std::printf(" %.2fx |", one / t.best_ms);
            }
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    engine::pool_tuning = kept;
}

// The final reordering alone, on the record the passes leave, for the calls
// whose reordering stays on the calling thread.
void serial_reordering(const std::vector<Case>& cases) {
    std::printf("| case | call (total, length, span) | reordering, ms |\n|---|---|---:|\n");
    for (const Case& c : cases) {
        const std::vector<Axis> axes = axes_of(c.dims);
        const std::size_t total = static_cast<std::size_t>(axes.front().total);
        std::vector<double> re = random_values(total, 1);
        std::vector<double> im = random_values(total, 2);
        for (const Axis& a : axes) {
            if (a.total != a.span) continue;  // calls of several blocks reorder them on the threads
            engine::TransformState st{};
            engine::set_up_state(st, a.total, a.length, a.span, -1);
            engine::factorize_length(st, a.length);
            do {
                engine::begin_pass(st, nullptr);
                engine::run_pass(st, nullptr, re.data(), im.data(), -1, engine::whole_work);
            } while (!st.passes_finished);
            const engine::TransformState after_passes = st;
            const Timing t = time_calls([] {}, [&] {
                engine::TransformState record = after_passes;
                engine::reorder_result(record, a.total, a.length, re.data(), im.data());
            });
            std::printf("| %s | %d, %d, %d | %.1f |\n", c.name.c_str(), a.total, a.length, a.span, t.best_ms);
            std::fflush(stdout);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool interleaved = false, measure = false, quick = false, threshold = false, serial = false;
    const char* csv_path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--interleaved") {
            interleaved = true;
        } else if (arg == "--measure") {
            measure = true;
        } else if (arg == "--quick") {
            quick = true;
        } else if (arg == "--threshold") {
            threshold = true;
        } else if (arg == "--serial") {
            serial = true;
        } else if (arg == "--csv" && i + 1 < argc) {
            csv_path = argv[++i];
        } else if (arg == "--tasks-per-thread" && i + 1 < argc) {
            engine::pool_tuning.tasks_per_thread = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--interleaved] [--measure] [--quick] [--threshold] [--serial] [--csv FILE] [--tasks-per-thread K]\n",
                         argv[0]);
            return 2;
        }
    }
    // Opened before anything is timed, so that a bad path fails at once.
    std::FILE* csv = nullptr;
    if (csv_path != nullptr && (csv = std::fopen(csv_path, "w")) == nullptr) {
        std::fprintf(stderr, "threads_benchmark: cannot write '%s': %s\n", csv_path, std::strerror(errno));
        return 1;
    }
    if (fftw_init_threads() == 0) {
        std::fprintf(stderr, "FFTW's threads could not start\n");
        return 1;
    }
    std::printf("Build: %s, %s; %u hardware threads\n\n", BENCH_BUILD_TYPE, BENCH_CXX_FLAGS,
                std::thread::hardware_concurrency());
    std::vector<Case> cases = {{"2^20", {1 << 20}}};
    if (!quick) {
        cases.push_back({"2^24", {1 << 24}});
        cases.push_back({"512x512x256", {512, 512, 256}});
    }
    if (threshold) {
        threshold_table();
    } else if (serial) {
        serial_reordering(cases);
    } else {
        run_cases(cases, interleaved, measure, csv);
    }
    if (csv != nullptr) std::fclose(csv);
    fftw_cleanup_threads();
    return 0;
}
