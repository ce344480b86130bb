// The real-series step: its stated facts, its inverse, and the transform of
// a real series against a long-double direct DFT of the 2N samples.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "oracles.h"
#include "realseries/realseries.h"

namespace {

using oracle::Series;

// The step works in place on N packed elements but also writes position N, so each array needs N +
// 1 doubles; the added zero is only room.
Series with_room(const Series& x) {
    Series y = x;
    y.re.push_back(0.0);
    y.im.push_back(0.0);
    return y;
}

// Position 0 yields both ends of the result, so a0 and b0 are saved before the call overwrites
// them. With a0 = 3 and b0 = 1 the ends become 8 and 4, compared exactly.
TEST(RealSeriesStep, ForwardIterationZero) {
    for (uint32_t n : {1u, 2u, 5u, 8u}) {
        Series x = with_room(oracle::random_series(n, n));
        const double a0 = x.re[0], b0 = x.im[0];
        real_series_step(x.re.data(), x.im.data(), n, -1);
        EXPECT_EQ(x.re[0], 2.0 * (a0 + b0)) << n;
        EXPECT_EQ(x.re[n], 2.0 * (a0 - b0)) << n;
        EXPECT_EQ(x.im[0], 0.0) << n;
        EXPECT_EQ(x.im[n], 0.0) << n;
    }
}

TEST(RealSeriesStep, InverseIterationZero) {
    for (uint32_t n : {1u, 2u, 5u, 8u}) {
        Series x = with_room(oracle::random_series(n, n));
        // The forward step leaves zero imaginary parts at both ends, so the random input is
        // brought to that form first.
        x.im[0] = 0.0;
        x.im[n] = 0.0;
        const double a0 = x.re[0], an = x.re[n];
        real_series_step(x.re.data(), x.im.data(), n, +1);
        EXPECT_EQ(x.re[0], a0 + an) << n;
        EXPECT_EQ(x.re[n], a0 + an) << n;
        EXPECT_EQ(x.im[0], a0 - an) << n;
        EXPECT_EQ(x.im[n], a0 - an) << n;
    }
}

// For n = 8, position 4 is its own mirror (8 - 4), so it pairs with itself; both directions must
// double the real part and double and negate the imaginary part.
TEST(RealSeriesStep, MiddlePositionOfEvenLength) {
    for (int16_t direction : {-1, 1}) {
        Series x = with_room(oracle::random_series(8, 11));
        const double a = x.re[4], b = x.im[4];
        real_series_step(x.re.data(), x.im.data(), 8, direction);
        // The rotation there is (0, 1) to rounding.
        EXPECT_NEAR(x.re[4], 2.0 * a, 1e-15);
        EXPECT_NEAR(x.im[4], -2.0 * b, 1e-15);
    }
}

TEST(RealSeriesStep, DirectionZeroIsTheInverse) {
    Series x = with_room(oracle::random_series(9, 2));
    Series y = x;
    real_series_step(x.re.data(), x.im.data(), 9, 0);
    real_series_step(y.re.data(), y.im.data(), 9, 1);
    EXPECT_EQ(x.re, y.re);
    EXPECT_EQ(x.im, y.im);
}

// The factor can be traced at position 0: forward gives 2(a + b) and 2(a - b), and the inverse's
// sum and difference of these are 4a and 4b.
TEST(RealSeriesStep, ForwardThenInverseGivesFourTimesTheInput) {
    for (uint32_t n : {1u, 2u, 3u, 7u, 8u, 100u, 1023u, 4096u}) {
        const Series z = oracle::random_series(n, n + 1);
        Series x = with_room(z);
        real_series_step(x.re.data(), x.im.data(), n, -1);
        real_series_step(x.re.data(), x.im.data(), n, +1);
        // Position n is left out: after the inverse it repeats position 0 and has no counterpart
        // in z.
        for (uint32_t j = 0; j < n; ++j) {
            EXPECT_NEAR(x.re[j], 4.0 * z.re[j], 1e-13) << n << " at " << j;
            EXPECT_NEAR(x.im[j], 4.0 * z.im[j], 1e-13) << n << " at " << j;
        }
    }
}

// The packed transform followed by the step gives twice the transform of
// the 2N real samples, positions 0 .. N.
TEST(RealSeriesStep, TransformOfRealSeriesAgainstDirectDft) {
    // Starts at 2 because run_transform refuses shorter lengths.
    for (uint32_t n = 2; n <= 2048; n *= 2) {
        const Series z = oracle::random_series(n, n);
        Series samples{std::vector<double>(2 * n), std::vector<double>(2 * n, 0.0)};
        // Even samples go to the real parts and odd ones to the imaginary parts, so n complex
        // elements carry 2n reals.
        for (uint32_t j = 0; j < n; ++j) {
            samples.re[2 * j] = z.re[j];
            samples.re[2 * j + 1] = z.im[j];
        }
        const auto want = oracle::direct_dft(samples, -1);
        Series x = with_room(z);
        run_transform(x.re.data(), x.im.data(), n, n, n, -1);
        real_series_step(x.re.data(), x.im.data(), n, -1);
        // The spectrum of real samples is conjugate symmetric, so positions past n add nothing:
        // with n = 2, position 3 of 4 mirrors position 1.
        std::vector<oracle::Complex> twice(want.begin(), want.begin() + n + 1);
        for (auto& v : twice) v *= 2.0L;
        EXPECT_LT(oracle::relative_rms_error(x, twice), 2e-15) << n;
    }
}

TEST(RealSeriesStep, HalfLengthOutsideTheRangeIsRefused) {
    for (uint32_t n : {0u, 2147483648u, 4294967295u}) {
        const Series before = oracle::random_series(4, 1);
        // A refusal ends the process with status 1, so the call runs in a child, which hands back
        // its output and arrays for comparison.
        const auto outcome = oracle::run_in_child(before, [n](double* re, double* im) {
            real_series_step(re, im, n, -1);
        });
        EXPECT_EQ(outcome.status, 1) << n;
        EXPECT_EQ(outcome.output, "invalid real series arguments\n") << n;
        EXPECT_EQ(outcome.after.re, before.re) << n;
        EXPECT_EQ(outcome.after.im, before.im) << n;
    }
}

}  // namespace
