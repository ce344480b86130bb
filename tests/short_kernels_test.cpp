// The short kernels of accurate plans: every kernel length in both
// directions and layouts against FFTW in long double, no less accurate than
// FFTW in double on the same data; the kernel on its own at any strides; and
// one result per length whichever accurate plan shape computes it.
#include <gtest/gtest.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

#include "fftw_double.h"
#include "fftw_oracle.h"
#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "transform/kernels/short/direct_prime.h"
#include "transform/kernels/short/kernel_list.h"
#include "transform/kernels/short_kernels.h"
#include "transform/threads/pool_transform.h"

namespace {

using oracle::Series;

// Every length with a kernel.
std::vector<int32_t> kernel_lengths() {
    std::vector<int32_t> lengths;
    for (int32_t n = 2; n <= 64; ++n) {
        if (engine::short_kernel_for(n) != nullptr) lengths.push_back(n);
    }
    return lengths;
}

// Random points the error figures are summed over (at least 64 arrays): the
// rms error of one array of a few points swings by a factor of two from seed
// to seed.
constexpr int points_per_length = 8192;
int arrays_for(int32_t n) { return std::max(64, points_per_length / n); }

// How far above FFTW double's rms error a kernel may lie. Where both use
// butterflies of the same kind (6, 8, 20, 32) the two errors differ by the
// rounding of single operations and lie within 1.5 % of each other (2, 3,
// 4 and 16 are equal); everywhere else the kernels lie 1-65 % below.
constexpr double fftw_double_margin = 1.05;

// Squared error and squared norm of an accurate 1-D plan's results against
// FFTW long double, summed over the arrays.
struct ErrorSums {
    long double error = 0;
    long double norm = 0;
    void add(const Series& got, const std::vector<oracle::Complex>& want) {
        for (std::size_t k = 0; k < want.size(); ++k) {
            const long double dr = got.re[k] - want[k].real();
            const long double di = got.im[k] - want[k].imag();
            error += dr * dr + di * di;
            norm += std::norm(want[k]);
        }
    }
    double rms() const { return static_cast<double>(std::sqrt(error / norm)); }
};

// The 2.0 one-dimensional plan (accurate by default), split or interleaved, out of place.
Series plan_dft(const Series& x, int sign, bool interleaved) {
    const int64_t n = static_cast<int64_t>(x.re.size());
    mixedradix_plan* plan = nullptr;
    EXPECT_EQ(mixedradix_plan_dft(&plan, 1, &n, 1, sign, 0), MIXEDRADIX_OK);
    Series y{std::vector<double>(n), std::vector<double>(n)};
    if (interleaved) {
        std::vector<double> in(2 * n), out(2 * n);
        for (int64_t k = 0; k < n; ++k) {
            in[2 * k] = x.re[k];
            in[2 * k + 1] = x.im[k];
        }
        mixedradix_execute_dft(plan, in.data(), out.data());
        for (int64_t k = 0; k < n; ++k) {
            y.re[k] = out[2 * k];
            y.im[k] = out[2 * k + 1];
        }
    } else {
        mixedradix_execute_split(plan, x.re.data(), x.im.data(), y.re.data(), y.im.data());
    }
    mixedradix_plan_destroy(plan);
    return y;
}

TEST(ShortKernels, EveryLengthNoWorseThanFftwDouble) {
    for (const int32_t n : kernel_lengths()) {
        for (const int sign : {MIXEDRADIX_FORWARD, MIXEDRADIX_BACKWARD}) {
            ErrorSums ours, theirs;
            for (int a = 0; a < arrays_for(n); ++a) {
                const Series x = oracle::random_series(n, static_cast<uint32_t>(1000 * n + a));
                const auto want = fftw_oracle::dft(x, sign);
                const Series split = plan_dft(x, sign, false);
                const Series interleaved = plan_dft(x, sign, true);
                ASSERT_EQ(split.re, interleaved.re) << "n " << n << " sign " << sign;
                ASSERT_EQ(split.im, interleaved.im) << "n " << n << " sign " << sign;
                ours.add(split, want);
                theirs.add(fftw_double::dft(x, sign), want);
            }
            EXPECT_LE(ours.rms(), fftw_double_margin * theirs.rms()) << "n " << n << " sign " << sign;
            std::printf("n %2d sign %+d  rms %.3e  FFTW double %.3e  ratio %.2f\n", n, sign, ours.rms(),
                        theirs.rms(), ours.rms() / theirs.rms());
        }
    }
}

// A kernel on its own: strided out of place against the long-double DFT,
// in place the same bits, the interleaved kernel the split one's bits, both
// directions.
TEST(ShortKernels, AnyStridesInOrOutOfPlace) {
    constexpr std::ptrdiff_t in_stride = 3;
    constexpr std::ptrdiff_t out_stride = 2;
    for (const int32_t n : kernel_lengths()) {
        for (const bool forward : {true, false}) {
            const engine::ShortKernel kernel = engine::short_kernel_for(n)->get(false, forward);
            const Series x = oracle::random_series(n, static_cast<uint32_t>(n));
            std::vector<double> in_re(in_stride * n), in_im(in_stride * n);
            for (int32_t k = 0; k < n; ++k) {
                in_re[in_stride * k] = x.re[k];
                in_im[in_stride * k] = x.im[k];
            }
            std::vector<double> out_re(out_stride * n, 7.0), out_im(out_stride * n, 7.0);
            kernel(in_re.data(), in_im.data(), in_stride, out_re.data(), out_im.data(), out_stride);
            Series got{std::vector<double>(n), std::vector<double>(n)};
            for (int32_t k = 0; k < n; ++k) {
                got.re[k] = out_re[out_stride * k];
                got.im[k] = out_im[out_stride * k];
                ASSERT_EQ(out_re[out_stride * k + 1], 7.0) << "n " << n << ": a store between the outputs";
            }
            EXPECT_LT(oracle::relative_rms_error(got, oracle::direct_dft(x, forward ? -1 : 1)),
                      2e-16 * std::log2(n) + 1e-16)
                << "n " << n << " forward " << forward;
            Series in_place = x;
            kernel(in_place.re.data(), in_place.im.data(), 1, in_place.re.data(), in_place.im.data(), 1);
            EXPECT_EQ(in_place.re, got.re) << "n " << n;
            EXPECT_EQ(in_place.im, got.im) << "n " << n;
            // Interleaved pairs three apart (stride 6 doubles), in place.
            std::vector<double> pairs(6 * static_cast<std::size_t>(n), 5.0);
            for (int32_t k = 0; k < n; ++k) {
                pairs[6 * k] = x.re[k];
                pairs[6 * k + 1] = x.im[k];
            }
            engine::short_kernel_for(n)->get(true, forward)(pairs.data(), pairs.data() + 1, 6, pairs.data(),
                                                           pairs.data() + 1, 6);
            for (int32_t k = 0; k < n; ++k) {
                ASSERT_EQ(pairs[6 * k], got.re[k]) << "n " << n << " interleaved, point " << k;
                ASSERT_EQ(pairs[6 * k + 1], got.im[k]) << "n " << n << " interleaved, point " << k;
                ASSERT_EQ(pairs[6 * k + 2], 5.0) << "n " << n;
            }
        }
    }
}

// The kernels are templates over the element type: in float (correctly
// rounded float constants) they keep float's accuracy.
template <int32_t n, typename Run>
void expect_float_kernel(Run run) {
    const Series x = oracle::random_series(n, 77);
    std::vector<float> re(x.re.begin(), x.re.end()), im(x.im.begin(), x.im.end());
    Series rounded{std::vector<double>(re.begin(), re.end()), std::vector<double>(im.begin(), im.end())};
    run(re.data(), im.data());
    const Series got{std::vector<double>(re.begin(), re.end()), std::vector<double>(im.begin(), im.end())};
    EXPECT_LT(oracle::relative_rms_error(got, oracle::direct_dft(rounded, -1)), 1.5e-7 * std::log2(n)) << "n " << n;
}

TEST(ShortKernels, FloatElements) {
    namespace sk = engine::short_kernels;
    expect_float_kernel<8>([](float* re, float* im) { sk::dft_8<float, true, false>(re, im, 1, re, im, 1); });
    expect_float_kernel<45>([](float* re, float* im) { sk::dft_45<float, true, false>(re, im, 1, re, im, 1); });
    expect_float_kernel<64>([](float* re, float* im) { sk::dft_64<float, true, false>(re, im, 1, re, im, 1); });
    expect_float_kernel<61>([](float* re, float* im) { sk::dft_prime<float, 61>(re, im, 1, re, im, 1); });
}

// Interleaved row r of `rows` rows of n points.
std::vector<double> interleaved_rows(const Series& x) {
    std::vector<double> d(2 * x.re.size());
    for (std::size_t k = 0; k < x.re.size(); ++k) {
        d[2 * k] = x.re[k];
        d[2 * k + 1] = x.im[k];
    }
    return d;
}

// One result per length: a batch, a strided guru batch, the rows of a
// rank-2 plan, a 1.x accurate plan (split, interleaved, batched) and a
// threaded batch all give the 1-D plan's bits on each row.
TEST(ShortKernels, EveryPlanShapeGivesTheSameBits) {
    constexpr int64_t rows = 40;
    for (const int64_t n : {2, 3, 16, 29, 60, 61, 64}) {
        const Series x = oracle::random_series(static_cast<std::size_t>(rows * n), static_cast<uint32_t>(n));
        const std::vector<double> data = interleaved_rows(x);
        // The 1-D plan, row by row.
        std::vector<double> want(data.size());
        mixedradix_plan* one = nullptr;
        ASSERT_EQ(mixedradix_plan_dft(&one, 1, &n, 1, MIXEDRADIX_FORWARD, 0), MIXEDRADIX_OK);
        for (int64_t r = 0; r < rows; ++r) mixedradix_execute_dft(one, data.data() + 2 * n * r, want.data() + 2 * n * r);

        const auto expect_rows = [&](const std::vector<double>& got, const char* shape) {
            EXPECT_EQ(got, want) << "n " << n << ": " << shape;
        };
        mixedradix_plan* batch = nullptr;
        ASSERT_EQ(mixedradix_plan_dft(&batch, 1, &n, rows, MIXEDRADIX_FORWARD, 0), MIXEDRADIX_OK);
        std::vector<double> got = data;
        mixedradix_execute_dft(batch, got.data(), got.data());
        expect_rows(got, "batch in place");
        ASSERT_EQ(mixedradix_plan_set_threads(batch, 4), MIXEDRADIX_OK);
        const engine::PoolTuning kept = engine::pool_tuning;
        engine::pool_tuning.minimum_elements = 0;  // the batch shared among the threads
        got.assign(data.size(), 0.0);
        mixedradix_execute_dft(batch, data.data(), got.data());
        expect_rows(got, "batch on threads");
        got = data;
        mixedradix_execute_dft(batch, got.data(), got.data());
        expect_rows(got, "batch on threads, in place");
        engine::pool_tuning = kept;
        mixedradix_plan_destroy(batch);

        // Rows as columns: element j of row r at j * rows + r, out of place into rows.
        std::vector<double> columns(data.size());
        for (int64_t r = 0; r < rows; ++r) {
            for (int64_t j = 0; j < n; ++j) {
                columns[2 * (j * rows + r)] = data[2 * (r * n + j)];
                columns[2 * (j * rows + r) + 1] = data[2 * (r * n + j) + 1];
            }
        }
        const mixedradix_iodim dim{n, rows, 1};
        const mixedradix_iodim many{rows, 1, n};
        mixedradix_plan* guru = nullptr;
        ASSERT_EQ(mixedradix_plan_guru(&guru, 1, &dim, 1, &many, MIXEDRADIX_FORWARD, 0), MIXEDRADIX_OK);
        got.assign(data.size(), 0.0);
        mixedradix_execute_dft(guru, columns.data(), got.data());
        expect_rows(got, "guru, columns to rows");
        mixedradix_plan_destroy(guru);

        // A rank-2 plan of rows x n: its columns (by the passes or a kernel
        // of `rows` points) first, then its rows, the 1-D plan's.
        const int64_t shape[2] = {rows, n};
        mixedradix_plan* grid = nullptr;
        ASSERT_EQ(mixedradix_plan_dft(&grid, 2, shape, 1, MIXEDRADIX_FORWARD, 0), MIXEDRADIX_OK);
        const mixedradix_iodim col_dim{rows, n, n};
        const mixedradix_iodim col_many{n, 1, 1};
        mixedradix_plan* cols = nullptr;
        ASSERT_EQ(mixedradix_plan_guru(&cols, 1, &col_dim, 1, &col_many, MIXEDRADIX_FORWARD, 0), MIXEDRADIX_OK);
        std::vector<double> by_grid(data.size());
        mixedradix_execute_dft(grid, data.data(), by_grid.data());
        std::vector<double> by_steps(data.size());
        mixedradix_execute_dft(cols, data.data(), by_steps.data());
        for (int64_t r = 0; r < rows; ++r) {
            mixedradix_execute_dft(one, by_steps.data() + 2 * n * r, by_steps.data() + 2 * n * r);
        }
        EXPECT_EQ(by_grid, by_steps) << "n " << n << ": rank-2 rows";
        mixedradix_plan_destroy(grid);
        mixedradix_plan_destroy(cols);
        mixedradix_plan_destroy(one);

        // The 1.x accurate plan.
        mixedradix_plan* old = nullptr;
        ASSERT_EQ(mixedradix_plan_create(&old, static_cast<int32_t>(n), static_cast<int32_t>(n),
                                         static_cast<int32_t>(n), -1, MIXEDRADIX_ACCURATE | MIXEDRADIX_ANY_LENGTH),
                  MIXEDRADIX_OK);
        got = data;
        mixedradix_execute_batch_interleaved(old, got.data(), rows, 2 * n, nullptr);
        expect_rows(got, "1.x batch, interleaved");
        Series split = x;
        mixedradix_execute_batch(old, split.re.data(), split.im.data(), rows, n, nullptr);
        EXPECT_EQ(interleaved_rows(split), want) << "n " << n << ": 1.x batch, split";
        mixedradix_plan_destroy(old);
    }
}

}  // namespace
