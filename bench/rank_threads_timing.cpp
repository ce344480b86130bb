// Rank-n plans (mixedradix_plan_dft, accurate and faithful) on 1, 2, 4 and 6
// threads beside FFTW's threads (FFTW_MEASURE, fftw_plan_with_nthreads) for
// a 1024 x 1024 and a 128 x 128 x 128 transform, forward, in place, split
// and interleaved. Ours and FFTW's runs alternate, round after round, so
// both see the same load; each round times a batch of calls calibrated to
// at least 5 ms. Printed: the best, median and worst ms per call over the
// rounds, the speed-up over one thread (best times) and ours / FFTW (best).
// Run it pinned (taskset -c 9-14, six cores). --quick: small sizes, one round (a
// smoke test). Not a test: nothing is asserted.
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mixedradix/mixedradix.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double minimum_batch_seconds = 0.005;
constexpr long most_calls_per_batch = 256;
const int thread_counts[] = {1, 2, 4, 6};
int rounds = 7;

struct Spread {
    double best = 0.0, median = 0.0, worst = 0.0;  // ms per call
};

Spread spread_of(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2], ms.back()};
}

// Calls per batch so that one batch lasts at least minimum_batch_seconds.
long calibrate(const std::function<void()>& call) {
    call();
    long calls = 1;
    for (;;) {
        const auto start = Clock::now();
        for (long r = 0; r < calls; ++r) call();
        if (std::chrono::duration<double>(Clock::now() - start).count() >= minimum_batch_seconds ||
            calls >= most_calls_per_batch)
            return calls;
        calls *= 2;
    }
}

double batch_ms(const std::function<void()>& call, long calls) {
    const auto start = Clock::now();
    for (long r = 0; r < calls; ++r) call();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / calls;
}

// Small values that stay finite through many unscaled forward transforms:
// the data is refilled before every batch (untimed).
void fill(std::vector<double>& v) {
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = static_cast<double>((k * 7919) % 1000) / 1000.0 - 0.5;
}

struct Case {
    std::vector<int64_t> n;
    bool split;
};

std::string name_of(const Case& c) {
    std::string s;
    for (std::size_t d = 0; d < c.n.size(); ++d) s += (d ? " x " : "") + std::to_string(c.n[d]);
    return s + (c.split ? ", split" : ", interleaved");
}

struct Result {
    int threads;
    Spread accurate, faithful, fftw;
};

Result time_case(const Case& c, int threads) {
    int64_t total = 1;
    for (int64_t e : c.n) total *= e;
    const auto count = static_cast<std::size_t>(total);
    std::vector<double> a(c.split ? count : 2 * count), b(c.split ? count : 0);
    fill(a);
    fill(b);
    const auto rank = static_cast<int>(c.n.size());

    mixedradix_plan* accurate = nullptr;
    mixedradix_plan* faithful = nullptr;
    mixedradix_plan_dft(&accurate, rank, c.n.data(), 1, -1, 0);
    mixedradix_plan_dft(&faithful, rank, c.n.data(), 1, -1, MIXEDRADIX_FAITHFUL);
    mixedradix_plan_set_threads(accurate, threads);
    mixedradix_plan_set_threads(faithful, threads);
    auto ours = [&](mixedradix_plan* p) {
        return [&, p] {
            if (c.split) {
                mixedradix_execute_split(p, a.data(), b.data(), a.data(), b.data());
            } else {
                mixedradix_execute_dft(p, a.data(), a.data());
            }
        };
    };

    fftw_plan_with_nthreads(threads);
    std::vector<fftw_iodim> dims(c.n.size());
    int64_t stride = 1;  // in elements (complex values or parts)
    for (int d = rank - 1; d >= 0; --d) {
        dims[static_cast<std::size_t>(d)] = {static_cast<int>(c.n[static_cast<std::size_t>(d)]),
                                             static_cast<int>(stride), static_cast<int>(stride)};
        stride *= c.n[static_cast<std::size_t>(d)];
    }
    fftw_plan f = nullptr;
    if (c.split) {
        f = fftw_plan_guru_split_dft(rank, dims.data(), 0, nullptr, a.data(), b.data(), a.data(), b.data(),
                                     FFTW_MEASURE);
    } else {
        auto* z = reinterpret_cast<fftw_complex*>(a.data());
        f = fftw_plan_guru_dft(rank, dims.data(), 0, nullptr, z, z, FFTW_FORWARD, FFTW_MEASURE);
    }
    fill(a);
    fill(b);
    auto theirs = [&] { fftw_execute(f); };

    const std::function<void()> calls[] = {ours(accurate), ours(faithful), theirs};
    long batch[3];
    for (int k = 0; k < 3; ++k) {
        batch[k] = calibrate(calls[k]);
        fill(a);
        fill(b);
    }
    std::vector<double> ms[3];
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 3; ++k) {
            fill(a);
            fill(b);
            ms[k].push_back(batch_ms(calls[k], batch[k]));
        }
    }
    fftw_destroy_plan(f);
    mixedradix_plan_destroy(accurate);
    mixedradix_plan_destroy(faithful);
    return {threads, spread_of(ms[0]), spread_of(ms[1]), spread_of(ms[2])};
}

void print_cell(const Spread& s) { std::printf(" %.3f (%.3f-%.3f) |", s.best, s.median, s.worst); }

void print_case(const Case& c, const std::vector<Result>& results) {
    std::printf("\n%s (ms per call: best (median-worst) of %d rounds)\n\n", name_of(c).c_str(), rounds);
    std::printf("| threads | accurate | faithful | FFTW MEASURE | accurate x1/xN | faithful x1/xN | FFTW x1/xN |"
                " accurate / FFTW | faithful / FFTW |\n|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    const Result& one = results.front();
    for (const Result& r : results) {
        std::printf("| %d |", r.threads);
        print_cell(r.accurate);
        print_cell(r.faithful);
        print_cell(r.fftw);
        std::printf(" %.2f | %.2f | %.2f | %.2f | %.2f |\n", one.accurate.best / r.accurate.best,
                    one.faithful.best / r.faithful.best, one.fftw.best / r.fftw.best, r.accurate.best / r.fftw.best,
                    r.faithful.best / r.fftw.best);
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    if (argc > 1 && !quick) {
        std::fprintf(stderr, "usage: %s [--quick]\n", argv[0]);
        return 2;
    }
    if (fftw_init_threads() == 0) {
        std::fprintf(stderr, "fftw_init_threads failed\n");
        return 1;
    }
    std::vector<Case> cases;
    if (quick) {
        rounds = 1;
        cases = {{{64, 64}, true}, {{16, 16, 16}, false}};
    } else {
        cases = {{{1024, 1024}, true}, {{1024, 1024}, false}, {{128, 128, 128}, true}, {{128, 128, 128}, false}};
    }
    for (const Case& c : cases) {
        std::vector<Result> results;
        for (int t : thread_counts) results.push_back(time_case(c, t));
        print_case(c, results);
    }
    fftw_cleanup_threads();
    return 0;
}
