// Fused passes against the passes one by one, in the same process: one
// plan per length, executed in rounds with the fused steps on and off in
// turn (engine::fuse_radix2_passes, engine::fuse_radix4_radix2_passes),
// split and interleaved, beside FFTW_MEASURE in the same layouts, so that a
// change of the machine's load falls on all six. Prints ns per n log2 n
// (the fastest round of each: on a shared machine the rounds that other
// work interrupted are the slow ones) and the fused/passes ratio per layout
// (of the fastest rounds; then the median of the rounds' ratios, lowest ..
// highest). Pin it to one core
// (taskset -c N). --group-limit sets the largest group a radix-4 and radix-2
// step takes (engine::fused42_group_elements) for the plans made after it.
//
// Usage: fused_passes_timing [--faithful] [--group-limit E] [N ...]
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
#include "transform/kernels/fused_radix2.h"
#include "transform/kernels/fused_radix42.h"

namespace {

constexpr int rounds = 21;
constexpr double round_seconds = 0.005;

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

void set_fused(bool on) {
    engine::fuse_radix2_passes = on;
    engine::fuse_radix4_radix2_passes = on;
}

// One timed call of one layout: ours fused, ours passes, FFTW.
struct Runner {
    std::vector<double> data;
    std::function<void()> call;
    bool fused = true;
    bool ours = true;
    long calls = 0;
    std::vector<double> ns;
};

void row(int n, unsigned flags) {
    const int64_t length = n;
    // A plan of each setting: double plans choose their steps when made.
    mixedradix_plan* plans[2] = {nullptr, nullptr};  // fused, passes
    for (int p = 0; p < 2; ++p) {
        set_fused(p == 0);
        if (mixedradix_plan_dft(&plans[p], 1, &length, 1, MIXEDRADIX_FORWARD, flags) != MIXEDRADIX_OK) {
            std::printf("| %d | (no plan) |\n", n);
            mixedradix_plan_destroy(plans[0]);
            set_fused(true);
            return;
        }
    }
    Runner runs[6];  // split: fused, passes, FFTW; interleaved: the same
    fftw_plan theirs[2] = {nullptr, nullptr};
    for (int k = 0; k < 6; ++k) {
        Runner& r = runs[k];
        r.data.resize(2 * static_cast<std::size_t>(n));
        const bool interleaved = k >= 3;
        double* re = r.data.data();
        double* im = interleaved ? re + 1 : re + n;
        if (k % 3 == 2) {
            fftw_iodim dim{n, interleaved ? 2 : 1, interleaved ? 2 : 1};
            fftw_plan p = fftw_plan_guru_split_dft(1, &dim, 0, nullptr, re, im, re, im, FFTW_MEASURE);
            theirs[k / 3] = p;
            r.call = [p, re, im] { fftw_execute_split_dft(p, re, im, re, im); };
            r.ours = false;
        } else if (interleaved) {
            mixedradix_plan* ours = plans[k % 3];
            r.call = [ours, re] { mixedradix_execute_dft(ours, re, re); };
        } else {
            mixedradix_plan* ours = plans[k % 3];
            r.call = [ours, re, im] { mixedradix_execute_split(ours, re, im, re, im); };
        }
        r.fused = k % 3 == 0;
        for (std::size_t j = 0; j < r.data.size(); ++j) r.data[j] = std::sin(0.37 * static_cast<double>(j));
        set_fused(r.fused);
        r.calls = calls_for(r.call);
    }
    for (int round = 0; round < rounds; ++round) {
        for (Runner& r : runs) {
            set_fused(r.fused);
            r.ns.push_back(ns_per_call(r.call, r.calls));
        }
    }
    set_fused(true);
    const double per = static_cast<double>(n) * std::log2(static_cast<double>(n));
    std::printf("| %d |", n);
    for (int layout = 0; layout < 2; ++layout) {
        const Runner* r = runs + 3 * layout;
        std::vector<double> ratio;
        for (int round = 0; round < rounds; ++round) ratio.push_back(r[0].ns[round] / r[1].ns[round]);
        const double fused = *std::min_element(r[0].ns.begin(), r[0].ns.end());
        const double passes = *std::min_element(r[1].ns.begin(), r[1].ns.end());
        const double fftw = *std::min_element(r[2].ns.begin(), r[2].ns.end());
        std::printf(" %.3f | %.3f | %.3f | %.3f; %.3f (%.3f .. %.3f) |", passes / per, fused / per, fftw / per,
                    fused / passes, median(ratio), *std::min_element(ratio.begin(), ratio.end()),
                    *std::max_element(ratio.begin(), ratio.end()));
    }
    std::printf("\n");
    std::fflush(stdout);
    fftw_destroy_plan(theirs[0]);
    fftw_destroy_plan(theirs[1]);
    mixedradix_plan_destroy(plans[0]);
    mixedradix_plan_destroy(plans[1]);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> lengths;
    unsigned flags = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--faithful") == 0) {
            flags = MIXEDRADIX_FAITHFUL;
        } else if (std::strcmp(argv[i], "--group-limit") == 0 && i + 1 < argc) {
            engine::fused42_group_elements = std::atoi(argv[++i]);
        } else {
            lengths.push_back(std::atoi(argv[i]));
        }
    }
    if (lengths.empty()) lengths = {32, 512, 8192, 1 << 17, 1 << 21};
    std::printf("%s plans, ns per n log2 n (fastest of %d rounds); fused/passes: of the fastest; median (lowest .. "
                "highest)\n",
                flags == 0 ? "accurate" : "faithful", rounds);
    std::printf("| n | split passes | fused | FFTW | fused/passes | interleaved passes | fused | FFTW | fused/passes |\n"
                "|---:|---:|---:|---:|---|---:|---:|---:|---|\n");
    for (int n : lengths) {
        if (n >= 2) row(n, flags);
    }
    return 0;
}
