// The two layouts side by side: the time of one in-place execute of a 1-D
// plan (accurate, the default of mixedradix_plan_dft, or faithful) on split
// arrays and on (re, im) pairs, beside FFTW_MEASURE in the same two layouts.
// Every round times the four in turn (ours split, ours interleaved, FFTW
// split, FFTW interleaved), so that a change of the machine's load falls on
// all four; each figure is the median of the rounds, and the ratios carry
// their spread (lowest .. highest over the rounds). Pin it to one core
// (taskset -c N).
// Nothing touches the data between calls: a store of part of an element
// between calls (such as halving the first real part) stalls the next
// call's load of that element on the failed store forwarding, about 3 ns
// at 4 points, for whichever library loads it wider than it was stored.
// The values grow to infinities and NaN over the calls, which both
// libraries' arithmetic runs at full speed (no subnormal values arise).
//
// Usage: layout_timing [--faithful] [N ...]
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "mixedradix/mixedradix.h"

namespace {

constexpr int rounds = 15;
constexpr double round_seconds = 0.01;

double ns_per_call(const std::function<void()>& call, long calls) {
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < calls; ++i) call();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(calls);
}

long calls_for(const std::function<void()>& call) {
    long calls = 1;
    while (ns_per_call(call, calls) * static_cast<double>(calls) < round_seconds * 1e9) calls *= 2;
    return calls;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// "median (lowest .. highest)" of a ratio over the rounds.
void print_ratio(const std::vector<double>& r) {
    std::printf(" %.2f (%.2f .. %.2f) |", median(r), *std::min_element(r.begin(), r.end()),
                *std::max_element(r.begin(), r.end()));
}

// One library's transform of one layout, on its own array.
struct Runner {
    std::vector<double> data;
    std::function<void()> call;
    long calls = 0;
    std::vector<double> ns;
};

void row(int n, unsigned flags) {
    const int64_t length = n;
    mixedradix_plan* ours = nullptr;
    if (mixedradix_plan_dft(&ours, 1, &length, 1, MIXEDRADIX_FORWARD, flags) != MIXEDRADIX_OK) {
        std::printf("| %d | (no plan) |\n", n);
        return;
    }
    Runner runs[4];  // ours split, ours interleaved, FFTW split, FFTW interleaved
    fftw_plan theirs[2] = {nullptr, nullptr};
    for (int k = 0; k < 4; ++k) {
        Runner& r = runs[k];
        r.data.resize(2 * static_cast<std::size_t>(n));
        const bool interleaved = k % 2 == 1;
        double* re = r.data.data();
        double* im = interleaved ? re + 1 : re + n;
        if (k >= 2) {
            fftw_iodim dim{n, interleaved ? 2 : 1, interleaved ? 2 : 1};
            theirs[k - 2] = fftw_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, FFTW_MEASURE);
            fftw_plan p = theirs[k - 2];
            r.call = [p, re, im] { fftw_execute_split_dft(p, re, im, re, im); };
        } else if (interleaved) {
            r.call = [ours, re] { mixedradix_execute_dft(ours, re, re); };
        } else {
            r.call = [ours, re, im] { mixedradix_execute_split(ours, re, im, re, im); };
        }
        for (std::size_t j = 0; j < r.data.size(); ++j) r.data[j] = std::sin(0.37 * static_cast<double>(j));
        r.calls = calls_for(r.call);
    }
    for (int round = 0; round < rounds; ++round) {
        for (Runner& r : runs) r.ns.push_back(ns_per_call(r.call, r.calls));
    }
    std::vector<double> il_split, ours_fftw_split, ours_fftw_il, fftw_il_split;
    for (int round = 0; round < rounds; ++round) {
        il_split.push_back(runs[1].ns[round] / runs[0].ns[round]);
        ours_fftw_split.push_back(runs[0].ns[round] / runs[2].ns[round]);
        ours_fftw_il.push_back(runs[1].ns[round] / runs[3].ns[round]);
        fftw_il_split.push_back(runs[3].ns[round] / runs[2].ns[round]);
    }
    std::printf("| %d | %.1f | %.1f | %.1f | %.1f |", n, median(runs[0].ns), median(runs[1].ns), median(runs[2].ns),
                median(runs[3].ns));
    print_ratio(il_split);
    print_ratio(fftw_il_split);
    print_ratio(ours_fftw_split);
    print_ratio(ours_fftw_il);
    std::printf("\n");
    std::fflush(stdout);
    fftw_destroy_plan(theirs[0]);
    fftw_destroy_plan(theirs[1]);
    mixedradix_plan_destroy(ours);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> lengths;
    unsigned flags = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--faithful") == 0) {
            flags = MIXEDRADIX_FAITHFUL;
        } else {
            lengths.push_back(std::atoi(argv[i]));
        }
    }
    if (lengths.empty()) lengths = {4, 16, 32, 64, 256, 1024, 2048, 4096, 65536};
    std::printf("%s plans, ns per call; ratios median (lowest .. highest) over %d rounds\n",
                flags == 0 ? "accurate" : "faithful", rounds);
    std::printf("| n | ours split | ours interleaved | FFTW split | FFTW interleaved | ours il/split | FFTW il/split "
                "| ours/FFTW split | ours/FFTW interleaved |\n"
                "|---:|---:|---:|---:|---:|---|---|---|---|\n");
    for (int n : lengths) {
        if (n >= 2) row(n, flags);
    }
    return 0;
}
