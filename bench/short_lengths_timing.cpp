// Short transforms beside FFTW: the time of one in-place execute of an
// accurate 1-D plan (the library's default, mixedradix_plan_dft) and of
// FFTW_MEASURE, split and interleaved, with the effective GFLOP/s
// (5 n log2 n / t) of each and the ratio ours / FFTW. Rounds alternate
// between the two libraries; each figure is the median of the rounds, with
// the spread (lowest .. highest) of our ratio. Pin it to one core
// (taskset -c N) on a quiet machine. Nothing touches the data between
// calls: halving the first real part after each call stalled the next
// call's 16-byte load of that pair on the failed store forwarding (about
// 3 ns at 4 points); the values grow to infinities and NaN instead, which
// both libraries' arithmetic runs at full speed. With --v1 ours is the
// one-dimension plan (mixedradix_plan_create with MIXEDRADIX_ACCURATE |
// MIXEDRADIX_ANY_LENGTH, mixedradix_execute and
// mixedradix_execute_interleaved) instead.
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mixedradix/mixedradix.h"

namespace {

constexpr int rounds = 15;
constexpr double round_seconds = 0.02;

template <typename F>
double ns_per_call(F&& call, long calls) {
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < calls; ++i) call();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(calls);
}

template <typename F>
long calls_for(F&& call) {
    long calls = 1;
    while (ns_per_call(call, calls) * static_cast<double>(calls) < round_seconds * 1e9) calls *= 2;
    return calls;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double gflops(int n, double ns) { return 5.0 * n * std::log2(static_cast<double>(n)) / ns; }

bool one_dimension_plans = false;  // --v1

void row(int n, bool interleaved) {
    const int64_t length = n;
    std::vector<double> data(2 * static_cast<std::size_t>(n));
    for (std::size_t k = 0; k < data.size(); ++k) data[k] = std::sin(0.37 * static_cast<double>(k));
    double* re = data.data();
    double* im = interleaved ? data.data() + 1 : data.data() + n;
    mixedradix_plan* ours = nullptr;
    const int status = one_dimension_plans
                           ? mixedradix_plan_create(&ours, n, n, n, -1, MIXEDRADIX_ACCURATE | MIXEDRADIX_ANY_LENGTH)
                           : mixedradix_plan_dft(&ours, 1, &length, 1, MIXEDRADIX_FORWARD, 0);
    if (status != MIXEDRADIX_OK) return;
    fftw_iodim dim{n, interleaved ? 2 : 1, interleaved ? 2 : 1};
    std::vector<double> keep = data;
    fftw_plan theirs = fftw_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, FFTW_MEASURE);
    data = keep;
    const auto run_ours = [&] {
        if (one_dimension_plans) {
            if (interleaved) {
                mixedradix_execute_interleaved(ours, data.data());
            } else {
                mixedradix_execute(ours, re, im);
            }
        } else if (interleaved) {
            mixedradix_execute_dft(ours, data.data(), data.data());
        } else {
            mixedradix_execute_split(ours, re, im, re, im);
        }
    };
    const auto run_theirs = [&] {
        fftw_execute_split_dft(theirs, re, im, re, im);
    };
    const long ours_calls = calls_for(run_ours);
    const long theirs_calls = calls_for(run_theirs);
    std::vector<double> a, b, ratio;
    for (int r = 0; r < rounds; ++r) {
        a.push_back(ns_per_call(run_ours, ours_calls));
        b.push_back(ns_per_call(run_theirs, theirs_calls));
        ratio.push_back(a.back() / b.back());
    }
    const double ta = median(a), tb = median(b);
    std::printf("| %d | %s | %.1f | %.2f | %.1f | %.2f | %.2f | %.2f .. %.2f |\n", n, interleaved ? "interleaved" : "split",
                ta, gflops(n, ta), tb, gflops(n, tb), median(ratio), *std::min_element(ratio.begin(), ratio.end()),
                *std::max_element(ratio.begin(), ratio.end()));
    fftw_destroy_plan(theirs);
    mixedradix_plan_destroy(ours);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> lengths;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--v1") == 0) {
            one_dimension_plans = true;
        } else {
            lengths.push_back(std::atoi(argv[i]));
        }
    }
    if (lengths.empty()) lengths = {2, 4, 8, 16, 32, 64, 29, 31};
    std::printf("| n | layout | ours ns | ours GFLOP/s | FFTW ns | FFTW GFLOP/s | ratio | spread |\n"
                "|---:|---|---:|---:|---:|---:|---:|---|\n");
    for (int n : lengths) {
        if (n < 2) continue;
        row(n, false);
        row(n, true);
    }
    return 0;
}
