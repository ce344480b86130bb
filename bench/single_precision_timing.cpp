// The single-precision plans beside FFTW's float transforms (fftwf_,
// FFTW_MEASURE, the same layout) and our double plans: one-dimensional
// complex transforms, interleaved, in place, one thread, then real to
// complex ones out of place (--real: those alone). Each length runs in
// `rounds` rounds that alternate the three (the machine may be shared); a
// round keeps the best of `repetitions` runs; the table gives the median
// round and the spread (lowest .. highest round). Run it pinned to cores
// (taskset -c N for the table; the last line, a float-computed 1024x1024
// on 1 and 6 threads, wants 6 of them). --quick: two small lengths, one
// round (a smoke test); lengths on the command line replace the table.
// --real [n ...]: the real-to-complex table alone. --short [n ...]: the
// short lengths (default 2 .. 64 with kernels), each run timed over enough
// calls to last microseconds, figures in nanoseconds a call.
// --short-threads [threads]: batches of short transforms (and 2-D 60x63
// batches) on 1 and `threads` (default 4) of the plan's threads, from 32
// transforms of 60 points up (pin it to that many cores). Not a test:
// nothing is asserted.
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mixedradix/mixedradix.h"

namespace {

using Clock = std::chrono::steady_clock;

int repetitions = 9;
int rounds = 5;
long calls_per_run = 1;   // --short: calls of the body a timed run makes
double figure_scale = 1e6;  // seconds to the table's unit (microseconds; --short: nanoseconds)

// The best of `repetitions` runs, in seconds per call of the body.
double best_seconds(const std::function<void()>& body) {
    body();
    double best = 1e300;
    for (int r = 0; r < repetitions; ++r) {
        const auto start = Clock::now();
        for (long c = 0; c < calls_per_run; ++c) body();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() /
                                  static_cast<double>(calls_per_run));
    }
    return best;
}

// Median and extremes of a round's figures, in the table's unit.
struct Spread {
    double median, low, high;
};
Spread spread_of(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    return {figure_scale * seconds[seconds.size() / 2], figure_scale * seconds.front(), figure_scale * seconds.back()};
}

template <typename T>
void fill(std::vector<T>& v) {
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = static_cast<T>((k * 7919) % 1000) / T(1000) - T(0.5);
}

void print_row(int64_t n, const Spread& ours, const Spread& fftwf, const Spread& ours_double) {
    std::printf("| %8lld | %9.1f (%.1f .. %.1f) | %9.1f (%.1f .. %.1f) | %9.1f (%.1f .. %.1f) | %5.2f | %5.2f |\n",
                static_cast<long long>(n), ours.median, ours.low, ours.high, fftwf.median, fftwf.low, fftwf.high,
                ours_double.median, ours_double.low, ours_double.high, ours.median / fftwf.median,
                ours_double.median / ours.median);
}

// Calls a --short run makes: about this many points' worth.
constexpr long short_run_points = 1 << 16;

void time_length(int64_t n) {
    if (figure_scale > 1e6) calls_per_run = std::max<long>(1, short_run_points / static_cast<long>(n));
    std::vector<float> data(static_cast<std::size_t>(2 * n));
    std::vector<double> data_double(static_cast<std::size_t>(2 * n));
    mixedradixf_plan* single = nullptr;
    mixedradix_plan* twice = nullptr;
    if (mixedradixf_plan_dft(&single, 1, &n, 1, MIXEDRADIX_FORWARD, 0) != MIXEDRADIX_OK ||
        mixedradix_plan_dft(&twice, 1, &n, 1, MIXEDRADIX_FORWARD, 0) != MIXEDRADIX_OK) {
        std::printf("| %8lld | plan refused |\n", static_cast<long long>(n));
        return;
    }
    auto* c = reinterpret_cast<fftwf_complex*>(data.data());
    fftwf_plan theirs = fftwf_plan_dft_1d(static_cast<int>(n), c, c, FFTW_FORWARD, FFTW_MEASURE);
    fill(data);
    fill(data_double);
    std::vector<double> ours_s, fftwf_s, double_s;
    for (int r = 0; r < rounds; ++r) {
        ours_s.push_back(best_seconds([&] { mixedradixf_execute_dft(single, data.data(), data.data()); }));
        fftwf_s.push_back(best_seconds([&] { fftwf_execute(theirs); }));
        double_s.push_back(best_seconds([&] { mixedradix_execute_dft(twice, data_double.data(), data_double.data()); }));
        fill(data);  // keep the values finite between rounds
        fill(data_double);
    }
    print_row(n, spread_of(ours_s), spread_of(fftwf_s), spread_of(double_s));
    fftwf_destroy_plan(theirs);
    mixedradixf_plan_destroy(single);
    mixedradix_plan_destroy(twice);
}

// Real to complex, out of place, one thread: the shape's reals to their
// half spectra (the last length n to n/2 + 1 complex values), ours in float
// beside fftwf_ r2c MEASURE and our double r2c.
void time_real_shape(const std::vector<int64_t>& dims) {
    const int rank = static_cast<int>(dims.size());
    std::size_t reals = 1;
    for (int64_t d : dims) reals *= static_cast<std::size_t>(d);
    const std::size_t spectra = reals / static_cast<std::size_t>(dims.back()) *
                                static_cast<std::size_t>(dims.back() / 2 + 1);
    std::vector<float> in(reals);
    std::vector<float> out(2 * spectra);
    std::vector<double> in_double(reals);
    std::vector<double> out_double(2 * spectra);
    mixedradixf_plan* single = nullptr;
    mixedradix_plan* twice = nullptr;
    std::string name;
    for (int64_t d : dims) {
        if (!name.empty()) name += 'x';
        name += std::to_string(d);
    }
    if (mixedradixf_plan_dft_r2c(&single, rank, dims.data(), 1, 0) != MIXEDRADIX_OK ||
        mixedradix_plan_dft_r2c(&twice, rank, dims.data(), 1, 0) != MIXEDRADIX_OK) {
        std::printf("| %s | plan refused |\n", name.c_str());
        return;
    }
    const std::vector<int> n(dims.begin(), dims.end());
    fftwf_plan theirs = fftwf_plan_dft_r2c(rank, n.data(), in.data(), reinterpret_cast<fftwf_complex*>(out.data()),
                                           FFTW_MEASURE);
    fill(in);
    fill(in_double);
    std::vector<double> ours_s, fftwf_s, double_s;
    for (int r = 0; r < rounds; ++r) {
        ours_s.push_back(best_seconds([&] { mixedradixf_execute_r2c(single, in.data(), out.data()); }));
        fftwf_s.push_back(best_seconds([&] { fftwf_execute(theirs); }));
        double_s.push_back(best_seconds([&] { mixedradix_execute_r2c(twice, in_double.data(), out_double.data()); }));
    }
    const Spread o = spread_of(ours_s);
    const Spread f = spread_of(fftwf_s);
    const Spread d = spread_of(double_s);
    std::printf("| %9s | %9.1f (%.1f .. %.1f) | %9.1f (%.1f .. %.1f) | %9.1f (%.1f .. %.1f) | %5.2f | %5.2f |\n",
                name.c_str(), o.median, o.low, o.high, f.median, f.low, f.high, d.median, d.low, d.high,
                o.median / f.median, d.median / o.median);
    fftwf_destroy_plan(theirs);
    mixedradixf_plan_destroy(single);
    mixedradix_plan_destroy(twice);
}

// A float-computed 1024x1024 on 1 and 6 of the plan's threads (its lines
// shared among them; run it on at least 6 cores).
void time_threads() {
    const int64_t n[] = {1024, 1024};
    std::vector<float> data(static_cast<std::size_t>(2 * n[0] * n[1]));
    mixedradixf_plan* plan = nullptr;
    if (mixedradixf_plan_dft(&plan, 2, n, 1, MIXEDRADIX_FORWARD, 0) != MIXEDRADIX_OK) return;
    std::vector<double> seconds[2];
    for (int r = 0; r < rounds; ++r) {
        for (int t = 0; t < 2; ++t) {
            mixedradixf_plan_set_threads(plan, t == 0 ? 1 : 6);
            fill(data);
            seconds[t].push_back(best_seconds([&] { mixedradixf_execute_dft(plan, data.data(), data.data()); }));
        }
    }
    const Spread one = spread_of(seconds[0]);
    const Spread six = spread_of(seconds[1]);
    std::printf("\n1024x1024, in place: 1 thread %.1f us (%.1f .. %.1f), 6 threads %.1f us (%.1f .. %.1f), %.2fx\n",
                one.median, one.low, one.high, six.median, six.low, six.high, one.median / six.median);
    mixedradixf_plan_destroy(plan);
}

// Short float plans' batches on 1 and `threads` threads, in place,
// interleaved: microseconds, median round (lowest .. highest).
void time_short_threads(int threads) {
    struct Shape {
        int rank;
        int64_t n[2];
        int64_t howmany;
    };
    const Shape shapes[] = {{1, {60}, 32},    {1, {60}, 64},    {1, {60}, 128},   {1, {60}, 256},
                            {1, {60}, 512},   {1, {60}, 1024},  {1, {5}, 1024},   {1, {5}, 2048},
                            {1, {5}, 4096},   {1, {5}, 8192},   {1, {61}, 128},   {1, {61}, 256},
                            {1, {60}, 4096},  {1, {60}, 65536}, {1, {40}, 65536}, {2, {60, 63}, 1},
                            {2, {60, 63}, 4}, {2, {60, 63}, 16}};
    std::printf("Short float plans, interleaved, in place; microseconds: median round (lowest .. highest)\n\n");
    std::printf("| shape | elements | 1 thread | %d threads | speed-up |\n|---|---|---|---|---|\n", threads);
    for (const Shape& shape : shapes) {
        int64_t elements = shape.howmany;
        for (int d = 0; d < shape.rank; ++d) elements *= shape.n[d];
        std::vector<float> data(static_cast<std::size_t>(2 * elements));
        mixedradixf_plan* plan = nullptr;
        if (mixedradixf_plan_dft(&plan, shape.rank, shape.n, shape.howmany, MIXEDRADIX_FORWARD, 0) != MIXEDRADIX_OK) {
            continue;
        }
        std::vector<double> seconds[2];
        for (int r = 0; r < rounds; ++r) {
            for (int t = 0; t < 2; ++t) {
                mixedradixf_plan_set_threads(plan, t == 0 ? 1 : threads);
                fill(data);
                seconds[t].push_back(best_seconds([&] { mixedradixf_execute_dft(plan, data.data(), data.data()); }));
            }
        }
        const Spread one = spread_of(seconds[0]);
        const Spread many = spread_of(seconds[1]);
        const std::string name = shape.rank == 1 ? std::to_string(shape.howmany) + " x " + std::to_string(shape.n[0])
                                                 : std::to_string(shape.howmany) + " x " + std::to_string(shape.n[0]) +
                                                       "x" + std::to_string(shape.n[1]);
        std::printf("| %s | %lld | %.2f (%.2f .. %.2f) | %.2f (%.2f .. %.2f) | %.2f |\n", name.c_str(),
                    static_cast<long long>(elements), one.median, one.low, one.high, many.median, many.low,
                    many.high, one.median / many.median);
        mixedradixf_plan_destroy(plan);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int64_t> lengths;
    const char* mode = argc > 1 ? argv[1] : "";
    const bool quick = std::strcmp(mode, "--quick") == 0;
    const bool real_only = std::strcmp(mode, "--real") == 0;
    const bool short_lengths = std::strcmp(mode, "--short") == 0;
    if (std::strcmp(mode, "--short-threads") == 0) {
        rounds = 9;
        time_short_threads(argc > 2 ? std::max(2, std::atoi(argv[2])) : 4);
        return 0;
    }
    const int first_length = real_only || short_lengths ? 2 : 1;
    for (int i = first_length; i < argc && !quick; ++i) lengths.push_back(std::atoll(argv[i]));
    if (quick) {
        repetitions = 1;
        rounds = 1;
        lengths = {1024, 1000};
    } else if (short_lengths) {
        figure_scale = 1e9;
        rounds = 15;
        if (lengths.empty()) {
            for (int64_t n = 2; n <= 64; ++n) {
                if (n != 58 && n != 62) lengths.push_back(n);  // 58 and 62: no kernel
            }
        }
    } else if (lengths.empty()) {
        for (int64_t n = 1024; n <= (int64_t{1} << 20); n *= 2) lengths.push_back(n);
        lengths.insert(lengths.end(), {1000, 6561, 15625, 100000, 3125, 78125, 2401, 16807, 1331, 14641, 2197,
                                       28561, 1225, 6125, 1859});
    }
    for (int64_t n : lengths) {
        if (n < 1) {
            std::fprintf(stderr, "not a length: %lld\n", static_cast<long long>(n));
            return 2;
        }
    }
    if (!real_only) {
        std::printf("Complex, interleaved, in place, one thread; %s: median round (lowest .. highest)\n\n",
                    short_lengths ? "nanoseconds a call" : "microseconds");
        std::printf("| n | mixedradixf_ | fftwf_ MEASURE | mixedradix_ (double) | float / fftwf | double / float |\n");
        std::printf("|---|---|---|---|---|---|\n");
        for (int64_t n : lengths) time_length(n);
        if (!short_lengths) time_threads();
    }
    if (short_lengths) return 0;
    std::printf("\nReal to complex, out of place, one thread; microseconds: median round (lowest .. highest)\n\n");
    std::printf("| shape | mixedradixf_ r2c | fftwf_ r2c MEASURE | mixedradix_ r2c (double) | float / fftwf | "
                "double / float |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (int64_t n : lengths) time_real_shape({n});
    if (!quick) {
        for (const std::vector<int64_t>& dims :
             std::vector<std::vector<int64_t>>{{256, 512}, {1024, 1024}, {2048, 2048}}) {
            time_real_shape(dims);
        }
    }
    return 0;
}
