// Accuracy and speed of any-length plans (MIXEDRADIX_ANY_LENGTH) beside FFTW:
// for each length, the relative rms error of a forward transform of random
// data against FFTW in long double, for this engine and for FFTW in double,
// and the time per transform of this engine's interleaved execute beside
// FFTW's estimate plan on interleaved data, in place. With --padding it also
// times, for each padded length 2n - 1, the smallest supported length at or
// above it with factors up to 7, 5, 3 and 2 only (the choice behind
// mixedradix_next_fast_length). With --nonfinite it also times, for each
// length, inputs with one and with nonfinite_entries infinite entries beside
// the all-finite input (the direct terms of non-finite entries). Method:
// every call transforms a fresh copy of its input (the copy is timed too,
// in both columns: repeated in-place transforms would grow the data into
// infinities), warm-up, batches calibrated to at least 10 ms, best and
// median of 5.
#include <fftw3.h>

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

#include "mixedradix/mixedradix.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double minimum_batch_seconds = 0.010;
constexpr int batches = 5;
constexpr int32_t default_lengths[] = {29, 31, 509, 1009, 10007, 65537, 131074, 999983, 1000003};
// The most non-finite entries whose direct terms a line takes (nonfinite_capacity
// in transform/convolution/chirp_nonfinite.h).
constexpr int32_t nonfinite_entries = 16;

struct Timing {
    double best_ns;
    double median_ns;
};

// Runs `once` in batches of calibrated size; nanoseconds per call.
Timing time_calls(const std::function<void()>& once) {
    once();
    long repetitions = 1;
    for (;;) {
        const auto start = Clock::now();
        for (long r = 0; r < repetitions; ++r) once();
        if (std::chrono::duration<double>(Clock::now() - start).count() >= minimum_batch_seconds) break;
        repetitions *= 2;
    }
    std::vector<double> per_call;
    for (int b = 0; b < batches; ++b) {
        const auto start = Clock::now();
        for (long r = 0; r < repetitions; ++r) once();
        per_call.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count() / repetitions);
    }
    std::sort(per_call.begin(), per_call.end());
    return {per_call.front(), per_call[per_call.size() / 2]};
}

// Interleaved random values in [-1, 1).
std::vector<double> random_pairs(int32_t n, unsigned seed) {
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> v(2 * static_cast<std::size_t>(n));
    for (double& x : v) x = uniform(generator);
    return v;
}

// The forward transform in long double.
std::vector<long double> reference(const std::vector<double>& pairs, int32_t n) {
    auto* data = static_cast<fftwl_complex*>(fftwl_malloc(sizeof(fftwl_complex) * n));
    fftwl_plan plan = fftwl_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_ESTIMATE);
    for (int32_t k = 0; k < n; ++k) {
        data[k][0] = pairs[2 * k];
        data[k][1] = pairs[2 * k + 1];
    }
    fftwl_execute(plan);
    std::vector<long double> out(2 * static_cast<std::size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        out[2 * k] = data[k][0];
        out[2 * k + 1] = data[k][1];
    }
    fftwl_destroy_plan(plan);
    fftwl_free(data);
    return out;
}

double rms_error(const double* got, const std::vector<long double>& want) {
    long double error = 0;
    long double norm = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        const long double d = static_cast<long double>(got[i]) - want[i];
        error += d * d;
        norm += want[i] * want[i];
    }
    return static_cast<double>(std::sqrt(error / norm));
}

void compare(int32_t n) {
    const std::vector<double> input = random_pairs(n, static_cast<unsigned>(n));
    const std::vector<long double> want = reference(input, n);

    mixedradix_plan* plan = nullptr;
    const auto made = Clock::now();
    const int status = mixedradix_plan_create(&plan, n, n, n, -1, MIXEDRADIX_ANY_LENGTH);
    const double create_ms = std::chrono::duration<double, std::milli>(Clock::now() - made).count();
    if (status != MIXEDRADIX_OK) {
        std::printf("| %d | refused: %s |\n", n, mixedradix_status_message(status));
        return;
    }
    std::vector<double> ours = input;
    mixedradix_execute_interleaved(plan, ours.data());
    const double our_error = rms_error(ours.data(), want);

    auto* data = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * n));
    fftw_plan peer = fftw_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_ESTIMATE);
    std::memcpy(data, input.data(), sizeof(fftw_complex) * n);
    fftw_execute(peer);
    const double peer_error = rms_error(reinterpret_cast<double*>(data), want);

    std::vector<double> work(mixedradix_plan_work_size(plan));
    const Timing our_time = time_calls([&] {
        std::memcpy(ours.data(), input.data(), sizeof(double) * input.size());
        mixedradix_execute_interleaved_with_work(plan, ours.data(), work.data());
    });
    const Timing peer_time = time_calls([&] {
        std::memcpy(data, input.data(), sizeof(fftw_complex) * n);
        fftw_execute(peer);
    });
    const int32_t padded = static_cast<int32_t>(work.size() / 2);
    std::printf("| %d | %d | %.1f | %.2e | %.2e | %.2f | %.0f | %.0f | %.0f | %.2f |\n", n, padded,
                mixedradix_plan_bytes(plan) / 1048576.0, our_error, peer_error, our_error / peer_error,
                create_ms * 1e3, our_time.best_ns, peer_time.best_ns, our_time.best_ns / peer_time.best_ns);
    std::fflush(stdout);
    fftw_destroy_plan(peer);
    fftw_free(data);
    mixedradix_plan_destroy(plan);
}

// The best time of a forward transform of random data with `count`
// infinite real parts spread over the line, nanoseconds.
double nonfinite_ns(mixedradix_plan* plan, int32_t n, int32_t count) {
    std::vector<double> input = random_pairs(n, static_cast<unsigned>(n));
    for (int32_t i = 0; i < count && i < n; ++i) input[2 * (static_cast<int64_t>(i) * n / count)] = HUGE_VAL;
    std::vector<double> data(input.size());
    std::vector<double> work(mixedradix_plan_work_size(plan));
    return time_calls([&] {
               std::memcpy(data.data(), input.data(), sizeof(double) * input.size());
               mixedradix_execute_interleaved_with_work(plan, data.data(), work.data());
           }).best_ns;
}

void nonfinite_costs(int32_t n) {
    mixedradix_plan* plan = nullptr;
    if (mixedradix_plan_create(&plan, n, n, n, -1, MIXEDRADIX_ANY_LENGTH) != MIXEDRADIX_OK) return;
    const double finite = nonfinite_ns(plan, n, 0);
    const double one = nonfinite_ns(plan, n, 1);
    const double many = nonfinite_ns(plan, n, nonfinite_entries);
    std::printf("| %d | %.0f | %.0f | %.2f | %.0f | %.2f |\n", n, finite, one, one / finite, many, many / finite);
    std::fflush(stdout);
    mixedradix_plan_destroy(plan);
}

bool smooth(int64_t m, int32_t largest_prime) {
    for (int32_t p : {2, 3, 5, 7}) {
        if (p <= largest_prime) {
            while (m % p == 0) m /= p;
        }
    }
    return m == 1;
}

// The best time of a plain forward transform of length m, nanoseconds.
double transform_ns(int32_t m) {
    mixedradix_plan* plan = nullptr;
    if (mixedradix_plan_create(&plan, m, m, m, -1, MIXEDRADIX_ACCURATE) != MIXEDRADIX_OK) return -1;
    std::vector<double> pairs = random_pairs(m, 1);
    const Timing t = time_calls([&] { mixedradix_execute_interleaved(plan, pairs.data()); });
    mixedradix_plan_destroy(plan);
    return t.best_ns;
}

void padding_choices(int32_t n) {
    const int64_t least = 2 * static_cast<int64_t>(n) - 1;
    std::printf("| %d | %lld |", n, static_cast<long long>(least));
    for (int32_t largest_prime : {7, 5, 3, 2}) {
        int64_t m = least;
        while (!smooth(m, largest_prime) || mixedradix_check(m, m, m, -1, 0) != MIXEDRADIX_OK) ++m;
        std::printf(" %lld: %.1f |", static_cast<long long>(m), transform_ns(static_cast<int32_t>(m)) / 1e3);
    }
    std::printf(" %d |\n", mixedradix_next_fast_length(static_cast<int32_t>(least)));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    bool padding = false;
    bool nonfinite = false;
    std::vector<int32_t> lengths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--padding") == 0) {
            padding = true;
        } else if (std::strcmp(argv[i], "--nonfinite") == 0) {
            nonfinite = true;
        } else {
            lengths.push_back(static_cast<int32_t>(std::atol(argv[i])));
        }
    }
    if (lengths.empty()) lengths.assign(std::begin(default_lengths), std::end(default_lengths));
    std::printf("| n | m | plan MiB | rms error, ours | rms error, FFTW double | ratio | plan us | ours ns | "
                "FFTW est. inter. ns | time ratio |\n|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (int32_t n : lengths) compare(n);
    if (padding) {
        std::printf("\nMicroseconds per transform of the smallest length >= 2n - 1 with factors up to 7, 5, 3, 2\n\n"
                    "| n | 2n - 1 | 7 | 5 | 3 | 2 | next_fast_length |\n|---:|---:|---:|---:|---:|---:|---:|\n");
        for (int32_t n : lengths) padding_choices(n);
    }
    if (nonfinite) {
        std::printf("\nNanoseconds per forward transform with infinite entries (fresh copy each call)\n\n"
                    "| n | all finite | 1 inf | ratio | %d inf | ratio |\n|---:|---:|---:|---:|---:|---:|\n",
                    nonfinite_entries);
        for (int32_t n : lengths) nonfinite_costs(n);
    }
    return 0;
}
