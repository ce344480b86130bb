// Times this engine beside FFTW (estimate and measure plans, split and
// interleaved layouts), GSL's mixed-radix transform and KissFFT (double),
// for complex forward transforms and for real series of 2N samples.
// Method: warm-up, then batches of repetitions calibrated to at least 10 ms;
// best and median over several batches. Prints a Markdown table and writes
// CSV; with --memory also the peak memory of one transform at 2^24.
#include <fftw3.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_fft_complex.h>
#include <kissfft/kissfft.hh>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "realseries/realseries.h"
#include "transform/transform.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double minimum_batch_seconds = 0.010;
constexpr int batches = 7;

struct Timing {
    double best_ns;
    double median_ns;
};

// Runs `once` in batches of calibrated size; nanoseconds per call.
Timing time_calls(const std::function<void()>& once) {
    once();  // warm-up
    long repetitions = 1;
    for (;;) {
        const auto start = Clock::now();
        for (long r = 0; r < repetitions; ++r) once();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (seconds >= minimum_batch_seconds) break;
        repetitions *= 2;
    }
    std::vector<double> per_call;
    for (int b = 0; b < batches; ++b) {
        const auto start = Clock::now();
        for (long r = 0; r < repetitions; ++r) once();
        per_call.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() /
                           repetitions);
    }
    std::sort(per_call.begin(), per_call.end());
    return {per_call.front(), per_call[per_call.size() / 2]};
}

double seconds_of(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<double> random_values(std::size_t n, unsigned seed) {
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v) x = uniform(generator);
    return v;
}

struct Result {
    std::string kind;  // "complex" or "real"
    int64_t n;         // complex points, or real samples
    std::string peer;
    Timing timing;
    double plan_seconds;
};

double mflops(const Result& r) {
    const double n = static_cast<double>(r.n);
    const double flops = r.kind == "complex" ? 5.0 * n * std::log2(n) : 2.5 * n * std::log2(n);
    return flops / (r.timing.best_ns / 1000.0);
}

// One complex forward transform of n points by each peer.
void complex_peers(int32_t n, std::vector<Result>& results) {
    const std::vector<double> re0 = random_values(n, 1), im0 = random_values(n, 2);

    {
        std::vector<double> re = re0, im = im0;
        results.push_back({"complex", n, "this engine",
                           time_calls([&] { run_transform(re.data(), im.data(), n, n, n, -1); }), 0.0});
    }
    for (unsigned flags : {FFTW_ESTIMATE, FFTW_MEASURE}) {
        const char* mode = flags == FFTW_ESTIMATE ? "estimate" : "measure";
        {
            auto* re = fftw_alloc_real(n);
            auto* im = fftw_alloc_real(n);
            fftw_iodim dim{n, 1, 1};
            fftw_plan plan = nullptr;
            const double planning = seconds_of(
                [&] { plan = fftw_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, flags); });
            std::copy(re0.begin(), re0.end(), re);
            std::copy(im0.begin(), im0.end(), im);
            results.push_back({"complex", n, std::string("FFTW split ") + mode,
                               time_calls([&] { fftw_execute_split_dft(plan, re, im, re, im); }), planning});
            fftw_destroy_plan(plan);
            fftw_free(re);
            fftw_free(im);
        }
        {
            auto* data = fftw_alloc_complex(n);
            fftw_plan plan = nullptr;
            const double planning =
                seconds_of([&] { plan = fftw_plan_dft_1d(n, data, data, FFTW_FORWARD, flags); });
            for (int32_t k = 0; k < n; ++k) {
                data[k][0] = re0[k];
                data[k][1] = im0[k];
            }
            results.push_back({"complex", n, std::string("FFTW interleaved ") + mode,
                               time_calls([&] { fftw_execute(plan); }), planning});
            fftw_destroy_plan(plan);
            fftw_free(data);
        }
    }
    {
        std::vector<double> data(2 * static_cast<std::size_t>(n));
        for (int32_t k = 0; k < n; ++k) {
            data[2 * k] = re0[k];
            data[2 * k + 1] = im0[k];
        }
        gsl_fft_complex_wavetable* table = nullptr;
        gsl_fft_complex_workspace* work = nullptr;
        const double planning = seconds_of([&] {
            table = gsl_fft_complex_wavetable_alloc(n);
            work = gsl_fft_complex_workspace_alloc(n);
        });
        results.push_back({"complex", n, "GSL interleaved",
                           time_calls([&] { gsl_fft_complex_forward(data.data(), 1, n, table, work); }),
                           planning});
        gsl_fft_complex_wavetable_free(table);
        gsl_fft_complex_workspace_free(work);
    }
    {
        std::vector<std::complex<double>> in(n), out(n);
        for (int32_t k = 0; k < n; ++k) in[k] = {re0[k], im0[k]};
        kissfft<double>* fft = nullptr;
        const double planning = seconds_of([&] { fft = new kissfft<double>(n, false); });
        results.push_back({"complex", n, "KissFFT interleaved (out of place)",
                           time_calls([&] { fft->transform(in.data(), out.data()); }), planning});
        delete fft;
    }
}

// The transform of a real series of 2N samples: this engine (transform of N
// packed points, then the real-series step) and FFTW's real-to-complex.
void real_peers(int32_t half, std::vector<Result>& results) {
    const int32_t m = 2 * half;
    const std::vector<double> samples = random_values(m, 3);
    {
        std::vector<double> re(half + 1), im(half + 1);
        for (int32_t j = 0; j < half; ++j) {
            re[j] = samples[2 * j];
            im[j] = samples[2 * j + 1];
        }
        results.push_back({"real", m, "this engine", time_calls([&] {
                               run_transform(re.data(), im.data(), half, half, half, -1);
                               real_series_step(re.data(), im.data(), half, -1);
                           }),
                           0.0});
    }
    for (unsigned flags : {FFTW_ESTIMATE, FFTW_MEASURE}) {
        auto* in = fftw_alloc_real(m);
        auto* out = fftw_alloc_complex(half + 1);
        fftw_plan plan = nullptr;
        const double planning = seconds_of([&] { plan = fftw_plan_dft_r2c_1d(m, in, out, flags); });
        std::copy(samples.begin(), samples.end(), in);
        results.push_back({"real", m, flags == FFTW_ESTIMATE ? "FFTW r2c estimate" : "FFTW r2c measure",
                           time_calls([&] { fftw_execute(plan); }), planning});
        fftw_destroy_plan(plan);
        fftw_free(in);
        fftw_free(out);
    }
}

// Resident memory of this process now, from /proc/self/status, in bytes.
double resident_bytes() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    double kib = 0;
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmRSS: %lf", &kib) == 1) break;
    }
    if (status != nullptr) std::fclose(status);
    return kib * 1024.0;
}

// Peak resident memory of one forward transform of 2^24 points (data,
// planning and the transform), in a child process of its own, above what
// the child held when it started, over the size of the data (two arrays of
// doubles).
void peak_memory() {
    const int32_t n = 1 << 24;
    const double data_bytes = 16.0 * n;
    const std::vector<std::pair<const char*, std::function<void()>>> peers = {
        {"this engine",
         [n] {
             std::vector<double> re = random_values(n, 1), im = random_values(n, 2);
             run_transform(re.data(), im.data(), n, n, n, -1);
         }},
        {"FFTW split estimate",
         [n] {
             std::vector<double> re = random_values(n, 1), im = random_values(n, 2);
             fftw_iodim dim{n, 1, 1};
             fftw_plan plan = fftw_plan_guru_split_dft(1, &dim, 0, nullptr, re.data(), im.data(), re.data(),
                                                       im.data(), FFTW_ESTIMATE);
             fftw_execute(plan);
         }},
        {"GSL interleaved",
         [n] {
             std::vector<double> data = random_values(2 * static_cast<std::size_t>(n), 1);
             gsl_fft_complex_wavetable* table = gsl_fft_complex_wavetable_alloc(n);
             gsl_fft_complex_workspace* work = gsl_fft_complex_workspace_alloc(n);
             gsl_fft_complex_forward(data.data(), 1, n, table, work);
         }},
        {"KissFFT interleaved (out of place)",
         [n] {
             std::vector<std::complex<double>> in(n), out(n);
             kissfft<double> fft(n, false);
             fft.transform(in.data(), out.data());
         }},
    };
    std::printf("\nPeak resident memory of one transform of 2^24 points over the data (%.0f MiB):\n\n",
                data_bytes / 1048576);
    std::printf("| peer | peak / data |\n|---|---:|\n");
    for (const auto& [name, work] : peers) {
        std::fflush(stdout);
        int ratio_pipe[2];
        if (pipe(ratio_pipe) != 0) return;
        const pid_t child = fork();
        if (child == 0) {
            const double baseline = resident_bytes();
            work();
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            const double ratio = (usage.ru_maxrss * 1024.0 - baseline) / data_bytes;
            const ssize_t written = write(ratio_pipe[1], &ratio, sizeof ratio);
            std::_Exit(written == sizeof ratio ? 0 : 1);
        }
        double ratio = 0;
        const ssize_t got = read(ratio_pipe[0], &ratio, sizeof ratio);
        close(ratio_pipe[0]);
        close(ratio_pipe[1]);
        int status = 0;
        waitpid(child, &status, 0);
        if (got == sizeof ratio) std::printf("| %s | %.3f |\n", name, ratio);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int32_t> lengths = {720,    1000,   1024,   4096,    14641,   16807,   59049,  65536,
                                    215040, 279841, 390625, 1000000, 1 << 20, 1507328, 1 << 24};
    const char* csv_path = "benchmark.csv";
    bool memory = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) lengths = {720, 1024, 14641};
        else if (std::strcmp(argv[i], "--memory") == 0) memory = true;
        else if (std::strcmp(argv[i], "--memory-only") == 0) {
            peak_memory();
            return 0;
        }
        else if (std::strcmp(argv[i], "--csv") == 0 && i + 1 < argc) csv_path = argv[++i];
    }
    gsl_set_error_handler_off();
    std::printf("Build: %s, flags: %s\n\n", BENCH_BUILD_TYPE, BENCH_CXX_FLAGS);

    std::vector<Result> results;
    for (int32_t n : lengths) {
        complex_peers(n, results);
        real_peers(n, results);
        std::fprintf(stderr, "done %d\n", n);
    }

    std::FILE* csv = std::fopen(csv_path, "w");
    if (csv != nullptr) std::fprintf(csv, "kind,n,peer,best_ns,median_ns,mflops,plan_s,ratio_to_engine\n");
    std::printf("| kind | n | peer | best ns | median ns | mflops | plan s | peer time / engine time |\n");
    std::printf("|---|---:|---|---:|---:|---:|---:|---:|\n");
    double engine_ns = 0;
    for (const Result& r : results) {
        if (r.peer == "this engine") engine_ns = r.timing.best_ns;
        const double ratio = r.timing.best_ns / engine_ns;
        std::printf("| %s | %lld | %s | %.0f | %.0f | %.0f | %.3f | %.2f |\n", r.kind.c_str(),
                    static_cast<long long>(r.n), r.peer.c_str(), r.timing.best_ns, r.timing.median_ns,
                    mflops(r), r.plan_seconds, ratio);
        if (csv != nullptr) {
            std::fprintf(csv, "%s,%lld,%s,%.0f,%.0f,%.1f,%.4f,%.3f\n", r.kind.c_str(),
                         static_cast<long long>(r.n), r.peer.c_str(), r.timing.best_ns, r.timing.median_ns,
                         mflops(r), r.plan_seconds, ratio);
        }
    }
    if (csv != nullptr) std::fclose(csv);
    if (memory) peak_memory();
    return 0;
}
