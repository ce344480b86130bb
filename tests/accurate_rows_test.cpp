// Accurate plans' radix-4 passes of one column run their butterflies
// straight from the plan's rows of w, w^2, w^3 (GroupsFromRows4), those of
// several columns through the block path: error against FFTW in long
// double at or below FFTW double's on the same data, powers of two from
// 128 to 65536 (the odd ones with three radix-2 passes or a radix-4 pass
// fused with a 2) and even mixed lengths, in both directions and layouts,
// as a strided dimension (columns) and on threads, whose bits are those of
// one thread.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fftw_oracle.h"
#include "mixedradix/mixedradix.h"
#include "oracles.h"

namespace {

using oracle::Series;

// FFTW double (FFTW_ESTIMATE, split arrays) of a row-major array of shape dims.
Series fftw_double(const Series& x, const std::vector<int>& dims, int sign) {
    Series y = x;
    std::vector<fftw_iodim> iodims(dims.size());
    int stride = 1;
    for (std::size_t d = dims.size(); d-- > 0;) {
        iodims[d] = fftw_iodim{dims[d], stride, stride};
        stride *= dims[d];
    }
    // The split guru interface computes exp(-2 pi i ...): the inverse swaps the parts.
    double* re = sign < 0 ? y.re.data() : y.im.data();
    double* im = sign < 0 ? y.im.data() : y.re.data();
    fftw_plan plan = fftw_plan_guru_split_dft(static_cast<int>(dims.size()), iodims.data(), 0, nullptr, re, im, re,
                                              im, FFTW_ESTIMATE);
    fftw_execute_split_dft(plan, re, im, re, im);
    fftw_destroy_plan(plan);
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

TEST(AccurateRows, ErrorAtOrBelowFftwDouble) {
    const std::vector<Shape> shapes = {
        {{128}, 1},  {{256}, 1},  {{512}, 1},     {{1024}, 1},  {{2048}, 1}, {{4096}, 1},
        {{8192}, 1}, {{65536}, 1}, {{1536}, 1},  {{2048, 4}, 1}, {{512, 6}, 1},
        {{1024, 64}, 4},
    };
    for (const Shape& shape : shapes) {
        std::size_t total = 1;
        for (int d : shape.dims) total *= static_cast<std::size_t>(d);
        const Series x = oracle::random_series(total, 42);
        std::vector<int32_t> dims32(shape.dims.begin(), shape.dims.end());
        for (int sign : {-1, 1}) {
            const std::vector<oracle::Complex> exact = fftw_oracle::dft(x, dims32, sign);
            const double theirs = oracle::relative_rms_error(fftw_double(x, shape.dims, sign), exact);
            const Series split = ours(x, shape.dims, sign, false, shape.threads);
            const Series pairs = ours(x, shape.dims, sign, true, shape.threads);
            EXPECT_LE(oracle::relative_rms_error(split, exact), theirs)
                << "first length " << shape.dims[0] << " sign " << sign;
            EXPECT_TRUE(same_bits(split, pairs)) << "first length " << shape.dims[0] << " sign " << sign;
            if (shape.threads > 1) {
                EXPECT_TRUE(same_bits(split, ours(x, shape.dims, sign, false, 1))) << "threads";
            }
        }
    }
}

}  // namespace
