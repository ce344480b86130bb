// Float plans of short lengths: every float kernel length, both directions,
// split and interleaved, against FFTW in long double, beside FFTW's float
// transforms (fftwf_, MEASURE) on the same float data. The lengths the
// float plans compute with their kernels keep an error no higher than
// fftwf_'s, and their plans give the kernels' bits (1-D, batches, guru
// strides, in and out of place); the other short lengths give the double
// plan's result rounded once.
#include <gtest/gtest.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <thread>
#include <vector>

#include "fftw_oracle.h"
#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "transform/kernels/short_kernels.h"
#include "transform/plan_v2/single_short.h"

namespace {

using oracle::Series;

// Random points the error figures are summed over (at least 64 arrays):
// below about 2^16 the ratio of two errors scatters by a percent or more.
constexpr int points_per_length = 65536;
int arrays_for(int32_t n) { return std::max(64, points_per_length / n); }

// The float values of a random series, and the series of those values.
Series float_series(int32_t n, uint32_t seed) {
    Series x = oracle::random_series(static_cast<std::size_t>(n), seed);
    for (auto* part : {&x.re, &x.im}) {
        for (double& v : *part) v = static_cast<double>(static_cast<float>(v));
    }
    return x;
}

struct ErrorSums {
    long double error = 0;
    long double norm = 0;
    void add(const std::vector<float>& re, const std::vector<float>& im, const std::vector<oracle::Complex>& want) {
        for (std::size_t k = 0; k < want.size(); ++k) {
            const long double dr = static_cast<long double>(re[k]) - want[k].real();
            const long double di = static_cast<long double>(im[k]) - want[k].imag();
            error += dr * dr + di * di;
            norm += std::norm(want[k]);
        }
    }
    double rms() const { return static_cast<double>(std::sqrt(error / norm)); }
};

// fftwf_ of n points (planned with `effort`), out of place, interleaved.
class FftwFloat {
public:
    FftwFloat(int n, int sign, unsigned effort)
        : n_(n),
          in_(fftwf_alloc_complex(static_cast<std::size_t>(n))),
          out_(fftwf_alloc_complex(static_cast<std::size_t>(n))),
          plan_(fftwf_plan_dft_1d(n, in_, out_, sign, effort)) {}
    ~FftwFloat() {
        fftwf_destroy_plan(plan_);
        fftwf_free(in_);
        fftwf_free(out_);
    }
    FftwFloat(const FftwFloat&) = delete;
    FftwFloat& operator=(const FftwFloat&) = delete;
    void run(const Series& x, std::vector<float>& re, std::vector<float>& im) {
        for (int k = 0; k < n_; ++k) {
            in_[k][0] = static_cast<float>(x.re[k]);
            in_[k][1] = static_cast<float>(x.im[k]);
        }
        fftwf_execute(plan_);
        for (int k = 0; k < n_; ++k) {
            re[k] = out_[k][0];
            im[k] = out_[k][1];
        }
    }

private:
    int n_;
    fftwf_complex* in_;
    fftwf_complex* out_;
    fftwf_plan plan_;
};

// A float plan's execute of x, split (out of place) or interleaved (in place).
void run_plan(const mixedradixf_plan* plan, const Series& x, bool interleaved, std::vector<float>& re,
              std::vector<float>& im) {
    const std::size_t n = x.re.size();
    if (interleaved) {
        std::vector<float> data(2 * n);
        for (std::size_t k = 0; k < n; ++k) {
            data[2 * k] = static_cast<float>(x.re[k]);
            data[2 * k + 1] = static_cast<float>(x.im[k]);
        }
        mixedradixf_execute_dft(plan, data.data(), data.data());
        for (std::size_t k = 0; k < n; ++k) {
            re[k] = data[2 * k];
            im[k] = data[2 * k + 1];
        }
    } else {
        const std::vector<float> in_re(x.re.begin(), x.re.end()), in_im(x.im.begin(), x.im.end());
        mixedradixf_execute_split(plan, in_re.data(), in_im.data(), re.data(), im.data());
    }
}

// How far above fftwf_'s error a kernel no float plan calls may lie (6, 8,
// 16 and 64 lie 0.2-0.3 % above).
constexpr double unused_kernel_margin = 1.02;

// Every float kernel on its own (both layouts, the same bits) and every
// float 1-D plan of its length (split and interleaved) against the
// long-double DFT, beside fftwf_ MEASURE and ESTIMATE on the same data: the
// plans of the lengths computed with the kernels give the kernels' bits, the
// others the double plan rounded once; every plan's error, and the error of
// every kernel a plan calls, is no higher than the lower of fftwf_'s two
// (printed for every length).
TEST(SingleShort, EveryFloatKernelAndPlanBesideFftwFloat) {
    for (int32_t n = 2; n <= 64; ++n) {
        const auto* kernels = engine::short_kernel_for_float(n);
        if (kernels == nullptr) continue;
        const bool used = engine::layered::float_short_kernel(n) != nullptr;
        for (const int sign : {MIXEDRADIX_FORWARD, MIXEDRADIX_BACKWARD}) {
            FftwFloat measured(n, sign, FFTW_MEASURE);
            FftwFloat estimated(n, sign, FFTW_ESTIMATE);
            const int64_t length = n;
            mixedradixf_plan* plan = nullptr;
            ASSERT_EQ(mixedradixf_plan_dft(&plan, 1, &length, 1, sign, 0), MIXEDRADIX_OK);
            mixedradix_plan* double_plan = nullptr;
            ASSERT_EQ(mixedradix_plan_dft(&double_plan, 1, &length, 1, sign, 0), MIXEDRADIX_OK);
            ErrorSums kernel_error, plan_error, theirs, estimate;
            std::vector<float> re(n), im(n), pre(n), pim(n), fre(n), fim(n);
            for (int a = 0; a < arrays_for(n); ++a) {
                const Series x = float_series(n, static_cast<uint32_t>(5000 * n + a));
                const auto want = fftw_oracle::dft(x, sign);
                const std::vector<float> in_re(x.re.begin(), x.re.end()), in_im(x.im.begin(), x.im.end());
                kernels->get(false, sign < 0)(in_re.data(), in_im.data(), 1, re.data(), im.data(), 1);
                std::vector<float> pairs(2 * n);
                for (int32_t k = 0; k < n; ++k) {
                    pairs[2 * k] = in_re[k];
                    pairs[2 * k + 1] = in_im[k];
                }
                kernels->get(true, sign < 0)(pairs.data(), pairs.data() + 1, 2, pairs.data(), pairs.data() + 1, 2);
                for (int32_t k = 0; k < n; ++k) {
                    ASSERT_EQ(pairs[2 * k], re[k]) << "n " << n << ": interleaved kernel";
                    ASSERT_EQ(pairs[2 * k + 1], im[k]) << "n " << n << ": interleaved kernel";
                }
                kernel_error.add(re, im, want);
                // The plan's result: the kernel's bits, or the double plan's rounded.
                std::vector<float> expect_re = re, expect_im = im;
                if (!used) {
                    Series y{std::vector<double>(n), std::vector<double>(n)};
                    mixedradix_execute_split(double_plan, x.re.data(), x.im.data(), y.re.data(), y.im.data());
                    for (int32_t k = 0; k < n; ++k) {
                        expect_re[k] = static_cast<float>(y.re[k]);
                        expect_im[k] = static_cast<float>(y.im[k]);
                    }
                }
                for (const bool interleaved : {false, true}) {
                    run_plan(plan, x, interleaved, pre, pim);
                    ASSERT_EQ(pre, expect_re) << "n " << n << " sign " << sign << " interleaved " << interleaved;
                    ASSERT_EQ(pim, expect_im) << "n " << n << " sign " << sign << " interleaved " << interleaved;
                }
                plan_error.add(pre, pim, want);
                measured.run(x, fre, fim);
                theirs.add(fre, fim, want);
                estimated.run(x, fre, fim);
                estimate.add(fre, fim, want);
            }
            mixedradixf_plan_destroy(plan);
            mixedradix_plan_destroy(double_plan);
            const double fftwf = std::min(theirs.rms(), estimate.rms());
            EXPECT_LE(plan_error.rms(), fftwf) << "n " << n << " sign " << sign;
            EXPECT_LE(kernel_error.rms(), (used ? 1.0 : unused_kernel_margin) * fftwf) << "n " << n << " sign " << sign;
            std::printf("n %2d sign %+d  float kernel %.3e  plan %.3e  fftwf_ MEASURE %.3e  ESTIMATE %.3e  "
                        "kernel/fftwf_ %.2f%s\n",
                        n, sign, kernel_error.rms(), plan_error.rms(), theirs.rms(), estimate.rms(),
                        kernel_error.rms() / fftwf, used ? "  (the plans' route)" : "");
        }
    }
}

// Interleaved data of `count` elements from a series.
std::vector<float> pairs_of(const Series& x) {
    std::vector<float> d(2 * x.re.size());
    for (std::size_t k = 0; k < x.re.size(); ++k) {
        d[2 * k] = static_cast<float>(x.re[k]);
        d[2 * k + 1] = static_cast<float>(x.im[k]);
    }
    return d;
}

// A batch, a guru batch of columns (element j of transform r at j * rows +
// r) into rows, the same in place (through the plan's buffer: the strides
// differ), split and threaded batches: each transform gets the 1-D plan's
// bits.
TEST(SingleShort, BatchesAndStridesGiveTheOneDimensionBits) {
    constexpr int64_t rows = 24;
    for (const int64_t n : {2, 5, 9, 20, 29, 39, 60, 61}) {
        ASSERT_NE(engine::layered::float_short_kernel(n), nullptr) << n;
        const Series x = float_series(static_cast<int32_t>(rows * n), static_cast<uint32_t>(n));
        const std::vector<float> data = pairs_of(x);
        mixedradixf_plan* one = nullptr;
        ASSERT_EQ(mixedradixf_plan_dft(&one, 1, &n, 1, MIXEDRADIX_BACKWARD, 0), MIXEDRADIX_OK);
        std::vector<float> want(data.size());
        for (int64_t r = 0; r < rows; ++r) mixedradixf_execute_dft(one, data.data() + 2 * n * r, want.data() + 2 * n * r);
        mixedradixf_plan_destroy(one);

        mixedradixf_plan* batch = nullptr;
        ASSERT_EQ(mixedradixf_plan_dft(&batch, 1, &n, rows, MIXEDRADIX_BACKWARD, 0), MIXEDRADIX_OK);
        std::vector<float> got = data;
        mixedradixf_execute_dft(batch, got.data(), got.data());
        EXPECT_EQ(got, want) << "n " << n << ": batch in place";
        std::vector<float> re(rows * n), im(rows * n), out_re(rows * n), out_im(rows * n);
        for (int64_t k = 0; k < rows * n; ++k) {
            re[k] = data[2 * k];
            im[k] = data[2 * k + 1];
        }
        ASSERT_EQ(mixedradixf_plan_set_threads(batch, 3), MIXEDRADIX_OK);
        mixedradixf_execute_split(batch, re.data(), im.data(), out_re.data(), out_im.data());
        for (int64_t k = 0; k < rows * n; ++k) {
            ASSERT_EQ(out_re[k], want[2 * k]) << "n " << n << ": split batch, element " << k;
            ASSERT_EQ(out_im[k], want[2 * k + 1]) << "n " << n << ": split batch, element " << k;
        }
        mixedradixf_plan_destroy(batch);

        std::vector<float> columns(data.size());
        for (int64_t r = 0; r < rows; ++r) {
            for (int64_t j = 0; j < n; ++j) {
                columns[2 * (j * rows + r)] = data[2 * (r * n + j)];
                columns[2 * (j * rows + r) + 1] = data[2 * (r * n + j) + 1];
            }
        }
        const mixedradixf_iodim dim{n, rows, 1};
        const mixedradixf_iodim many{rows, 1, n};
        mixedradixf_plan* guru = nullptr;
        ASSERT_EQ(mixedradixf_plan_guru(&guru, 1, &dim, 1, &many, MIXEDRADIX_BACKWARD, 0), MIXEDRADIX_OK);
        got.assign(data.size(), 0.0f);
        mixedradixf_execute_dft(guru, columns.data(), got.data());
        EXPECT_EQ(got, want) << "n " << n << ": guru, columns to rows";
        got = columns;
        mixedradixf_execute_dft(guru, got.data(), got.data());
        EXPECT_EQ(got, want) << "n " << n << ": guru, columns to rows in place";
        mixedradixf_plan_destroy(guru);
    }
}

// Short plans share their transforms among the plan's threads: batches (of
// 40, 60 and 29 points, the last from columns to rows, in place through the
// buffer) and rank-2 60 x 63 plans (a batch, and one array below the
// threads' threshold) give on 2, 3 and 6 threads the bits of one thread, in
// and out of place, split and interleaved, and so do concurrent callers of
// one plan on 3 threads.
TEST(SingleShort, ThreadsGiveTheBitsOfOneThread) {
    struct Case {
        const char* name;
        std::vector<mixedradixf_iodim> dims;
        std::vector<mixedradixf_iodim> many;
    };
    const Case cases[] = {{"1024 x 40", {{40, 1, 1}}, {{1024, 40, 40}}},
                          {"1365 x 60", {{60, 1, 1}}, {{1365, 60, 60}}},
                          {"columns 2048 x 29", {{29, 2048, 1}}, {{2048, 1, 29}}},
                          {"8 x 60x63", {{60, 63, 63}, {63, 1, 1}}, {{8, 3780, 3780}}},
                          {"60x63", {{60, 63, 63}, {63, 1, 1}}, {}}};
    for (const Case& c : cases) {
        int64_t count = 1;
        for (const auto& d : c.dims) {
            ASSERT_NE(engine::layered::float_short_kernel(d.n), nullptr) << c.name;
            count *= d.n;
        }
        for (const auto& d : c.many) count *= d.n;
        const std::size_t size = static_cast<std::size_t>(count);
        const std::vector<float> data = pairs_of(float_series(static_cast<int32_t>(count), 47));
        std::vector<float> data_re(size), data_im(size);
        for (std::size_t k = 0; k < size; ++k) {
            data_re[k] = data[2 * k];
            data_im[k] = data[2 * k + 1];
        }
        mixedradixf_plan* plan = nullptr;
        ASSERT_EQ(mixedradixf_plan_guru(&plan, static_cast<int>(c.dims.size()), c.dims.data(),
                                        static_cast<int>(c.many.size()), c.many.data(), MIXEDRADIX_FORWARD, 0),
                  MIXEDRADIX_OK);
        std::vector<float> want, want_re, want_im;
        for (const int threads : {1, 2, 3, 6}) {
            ASSERT_EQ(mixedradixf_plan_set_threads(plan, threads), MIXEDRADIX_OK);
            std::vector<float> out(2 * size), in_place = data;
            mixedradixf_execute_dft(plan, data.data(), out.data());
            mixedradixf_execute_dft(plan, in_place.data(), in_place.data());
            std::vector<float> out_re(size), out_im(size), re = data_re, im = data_im;
            mixedradixf_execute_split(plan, data_re.data(), data_im.data(), out_re.data(), out_im.data());
            mixedradixf_execute_split(plan, re.data(), im.data(), re.data(), im.data());
            if (threads == 1) {
                want = out;
                want_re = out_re;
                want_im = out_im;
            }
            EXPECT_EQ(out, want) << c.name << " on " << threads;
            EXPECT_EQ(in_place, want) << c.name << " in place on " << threads;
            EXPECT_TRUE(out_re == want_re && out_im == want_im) << c.name << " split on " << threads;
            EXPECT_TRUE(re == want_re && im == want_im) << c.name << " split in place on " << threads;
        }
        ASSERT_EQ(mixedradixf_plan_set_threads(plan, 3), MIXEDRADIX_OK);
        constexpr int callers = 3;
        std::vector<std::vector<float>> results(callers, std::vector<float>(2 * size));
        std::vector<std::thread> caller_threads;
        for (int t = 0; t < callers; ++t) {
            caller_threads.emplace_back([&, t] {
                for (int r = 0; r < 3; ++r) mixedradixf_execute_dft(plan, data.data(), results[t].data());
            });
        }
        for (std::thread& t : caller_threads) t.join();
        mixedradixf_plan_destroy(plan);
        for (const std::vector<float>& r : results) EXPECT_EQ(r, want) << c.name << " concurrent";
    }
}

// Rank-n plans whose dimensions all have float kernels: each dimension's
// kernel in turn, outermost first (the bits of 1-D guru plans applied
// dimension by dimension), out of place and in place, with an error no
// higher than fftwf_'s rank-n transform (MEASURE) on the same data. With a
// dimension of 2, 3 or 4 points (level with fftwf_ alone, up to 0.1 %
// above it beside others) they keep the double route, also below fftwf_.
TEST(SingleShort, RankNPlansOfShortDimensions) {
    struct Shape {
        std::vector<int32_t> dims;
        bool in_float;
    };
    const std::vector<Shape> shapes = {{{5, 9}, true},      {{24, 20}, true},     {{29, 61}, true},
                                       {{10, 11, 5}, true}, {{60, 63}, true},     {{13, 5}, true},
                                       {{9, 9, 9}, true},   {{4, 4}, false},      {{2, 3}, false},
                                       {{3, 4, 5}, false},  {{2, 4, 2, 4}, false}, {{13, 2}, false}};
    for (const auto& [dims, in_float] : shapes) {
        const int rank = static_cast<int>(dims.size());
        int64_t points = 1;
        for (const int32_t d : dims) points *= d;
        const int64_t arrays = std::max<int64_t>(16, 65536 / points);
        std::vector<int64_t> n64(dims.begin(), dims.end());
        for (const int sign : {MIXEDRADIX_FORWARD, MIXEDRADIX_BACKWARD}) {
            const Series x = float_series(static_cast<int32_t>(points * arrays), static_cast<uint32_t>(points));
            const std::vector<float> data = pairs_of(x);
            mixedradixf_plan* plan = nullptr;
            ASSERT_EQ(mixedradixf_plan_dft(&plan, rank, n64.data(), arrays, sign, 0), MIXEDRADIX_OK);
            std::vector<float> got(data.size());
            mixedradixf_execute_dft(plan, data.data(), got.data());
            std::vector<float> in_place = data;
            mixedradixf_execute_dft(plan, in_place.data(), in_place.data());
            mixedradixf_plan_destroy(plan);
            EXPECT_EQ(in_place, got);

            // Dimension by dimension with 1-D guru plans (the others, and the
            // arrays, as batch dimensions), in place.
            std::vector<int64_t> strides(rank + 1);
            strides[rank] = 1;
            for (int k = rank - 1; k >= 0; --k) strides[k] = strides[k + 1] * dims[k];
            std::vector<float> steps = data;
            for (int d = 0; d < rank; ++d) {
                const mixedradixf_iodim along{dims[d], strides[d + 1], strides[d + 1]};
                std::vector<mixedradixf_iodim> batch{{arrays, points, points}};
                for (int k = 0; k < rank; ++k) {
                    if (k != d) batch.push_back({dims[k], strides[k + 1], strides[k + 1]});
                }
                mixedradixf_plan* step = nullptr;
                ASSERT_EQ(mixedradixf_plan_guru(&step, 1, &along, static_cast<int>(batch.size()), batch.data(), sign, 0),
                          MIXEDRADIX_OK);
                mixedradixf_execute_dft(step, steps.data(), steps.data());
                mixedradixf_plan_destroy(step);
            }
            if (in_float) {
                EXPECT_EQ(got, steps) << "rank " << rank << " sign " << sign;
            } else {
                EXPECT_NE(got, steps) << "rank " << rank << " sign " << sign << ": not the double route";
            }

            std::vector<fftwf_complex> fin(points * arrays), fout(points * arrays);
            fftwf_plan theirs = fftwf_plan_many_dft(rank, dims.data(), static_cast<int>(arrays), fin.data(), nullptr,
                                                    1, static_cast<int>(points), fout.data(), nullptr, 1,
                                                    static_cast<int>(points), sign, FFTW_MEASURE);
            for (int64_t k = 0; k < points * arrays; ++k) {
                fin[k][0] = data[2 * k];
                fin[k][1] = data[2 * k + 1];
            }
            fftwf_execute(theirs);
            fftwf_destroy_plan(theirs);
            ErrorSums ours, fftwf;
            for (int64_t a = 0; a < arrays; ++a) {
                Series one{std::vector<double>(points), std::vector<double>(points)};
                std::vector<float> ore(points), oim(points), fre(points), fim(points);
                for (int64_t k = 0; k < points; ++k) {
                    one.re[k] = x.re[a * points + k];
                    one.im[k] = x.im[a * points + k];
                    ore[k] = got[2 * (a * points + k)];
                    oim[k] = got[2 * (a * points + k) + 1];
                    fre[k] = fout[a * points + k][0];
                    fim[k] = fout[a * points + k][1];
                }
                const auto want = fftw_oracle::dft(one, dims, sign);
                ours.add(ore, oim, want);
                fftwf.add(fre, fim, want);
            }
            EXPECT_LE(ours.rms(), fftwf.rms()) << "rank " << rank << " sign " << sign;
            std::printf("rank %d (%lld points) sign %+d  float plan %.3e  fftwf_ MEASURE %.3e\n", rank,
                        static_cast<long long>(points), sign, ours.rms(), fftwf.rms());
        }
    }
}

}  // namespace
