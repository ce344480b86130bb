// Accurate plans' radix-4 passes of one column run their butterflies
// straight from the plan's rows of w, w^2, w^3 (GroupsFromRows4), those of
// several columns through the block path: error against FFTW in long
// double at or below FFTW double's on the same data (summed over eight
// arrays), powers of two from 128 to 65536 (the odd ones with three radix-2
// passes or a radix-4 pass fused with a 2) and even mixed lengths, in both
// directions and layouts, as a strided dimension (columns) and on threads,
// whose bits are those of one thread.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fftw_oracle.h"
#include "mixedradix/mixedradix.h"
#include "oracles.h"

namespace {

using oracle::Series;

// FFTW double (FFTW_ESTIMATE, split arrays) of a row-major array of shape
// dims. The parts go through fftw_malloc's arrays: FFTW's plan, and so its
// error, depends on the alignment of the data, which differs between
// allocators (the sanitizer builds' and the others').
Series fftw_double(const Series& x, const std::vector<int>& dims, int sign) {
    const std::size_t total = x.re.size();
    std::vector<fftw_iodim> iodims(dims.size());
    int stride = 1;
    for (std::size_t d = dims.size(); d-- > 0;) {
        iodims[d] = fftw_iodim{dims[d], stride, stride};
        stride *= dims[d];
    }
    double* const x_re = static_cast<double*>(fftw_malloc(total * sizeof(double)));
    double* const x_im = static_cast<double*>(fftw_malloc(total * sizeof(double)));
    std::memcpy(x_re, x.re.data(), total * sizeof(double));
    std::memcpy(x_im, x.im.data(), total * sizeof(double));
    // The split guru interface computes exp(-2 pi i ...): the inverse swaps the parts.
    double* re = sign < 0 ? x_re : x_im;
    double* im = sign < 0 ? x_im : x_re;
    fftw_plan plan = fftw_plan_guru_split_dft(static_cast<int>(dims.size()), iodims.data(), 0, nullptr, re, im, re,
                                              im, FFTW_ESTIMATE);
    fftw_execute_split_dft(plan, re, im, re, im);
    fftw_destroy_plan(plan);
    Series y = x;
    std::memcpy(y.re.data(), x_re, total * sizeof(double));
    std::memcpy(y.im.data(), x_im, total * sizeof(double));
    fftw_free(x_re);
    fftw_free(x_im);
    return y;
}

// Our accurate rank-n plan of shape dims on x, split or interleaved, on
// `threads` threads.
Series ours(const Series& x, const std::vector<int>& dims, int sign, bool interleaved, int threads) {
    std::vector<int64_t> n(dims.begin(), dims.end());
    mixedradix_plan* plan = nullptr;
    EXPECT_EQ(mixedradix_plan_dft(&plan, static_cast<int>(n.size()), n.data(), 1, sign, MIXEDRADIX_ACCURATE),
              MIXEDRADIX_OK);
    Series y = x;
    if (plan == nullptr) return y;
    if (threads > 1) {
        EXPECT_EQ(mixedradix_plan_set_threads(plan, threads), MIXEDRADIX_OK);
    }
    if (interleaved) {
        std::vector<double> pairs(2 * x.re.size());
        for (std::size_t k = 0; k < x.re.size(); ++k) {
            pairs[2 * k] = x.re[k];
            pairs[2 * k + 1] = x.im[k];
        }
        mixedradix_execute_dft(plan, pairs.data(), pairs.data());
        for (std::size_t k = 0; k < x.re.size(); ++k) {
            y.re[k] = pairs[2 * k];
            y.im[k] = pairs[2 * k + 1];
        }
    } else {
        mixedradix_execute_split(plan, y.re.data(), y.im.data(), y.re.data(), y.im.data());
    }
    mixedradix_plan_destroy(plan);
    return y;
}

bool same_bits(const Series& a, const Series& b) {
    return std::memcmp(a.re.data(), b.re.data(), a.re.size() * sizeof(double)) == 0 &&
           std::memcmp(a.im.data(), b.im.data(), a.im.size() * sizeof(double)) == 0;
}

struct Shape {
    std::vector<int> dims;
    int threads;
};

// Error over this many arrays: on one array the two errors can lie within
// a percent of each other either way (128 points, the inverse: 1.741e-16
// against FFTW's 1.726e-16), over several the difference is the methods'.
constexpr int arrays_per_case = 8;

TEST(AccurateRows, ErrorAtOrBelowFftwDouble) {
    const std::vector<Shape> shapes = {
        {{128}, 1},  {{256}, 1},  {{512}, 1},     {{1024}, 1},  {{2048}, 1}, {{4096}, 1},
        {{8192}, 1}, {{65536}, 1}, {{1536}, 1},  {{2048, 4}, 1}, {{512, 6}, 1},
        {{1024, 64}, 4},
    };
    for (const Shape& shape : shapes) {
        std::size_t total = 1;
        for (int d : shape.dims) total *= static_cast<std::size_t>(d);
        std::vector<int32_t> dims32(shape.dims.begin(), shape.dims.end());
        for (int sign : {-1, 1}) {
            double ours_sum = 0.0;
            double theirs_sum = 0.0;
            for (int a = 0; a < arrays_per_case; ++a) {
                const Series x = oracle::random_series(total, 42 + static_cast<unsigned>(a));
                const std::vector<oracle::Complex> exact = fftw_oracle::dft(x, dims32, sign);
                theirs_sum += oracle::relative_rms_error(fftw_double(x, shape.dims, sign), exact);
                const Series split = ours(x, shape.dims, sign, false, shape.threads);
                ours_sum += oracle::relative_rms_error(split, exact);
                if (a > 0) continue;  // the bits on the first array
                const Series pairs = ours(x, shape.dims, sign, true, shape.threads);
                EXPECT_TRUE(same_bits(split, pairs)) << "first length " << shape.dims[0] << " sign " << sign;
                if (shape.threads > 1) {
                    EXPECT_TRUE(same_bits(split, ours(x, shape.dims, sign, false, 1))) << "threads";
                }
            }
            EXPECT_LE(ours_sum, theirs_sum) << "first length " << shape.dims[0] << " sign " << sign;
        }
    }
}

}  // namespace
