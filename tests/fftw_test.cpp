// The engine against FFTW (long double): every served length up to 65,536,
// large lengths up to 2^24, the real series, multi-dimensional arrays;
// strided calls against contiguous ones; and oracle-free self-tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "fftw_oracle.h"
#include "oracles.h"
#include "realseries/realseries.h"
#include "served_lengths.h"

namespace {

using oracle::Complex;
using oracle::Series;

const std::vector<int32_t>& served_up_to_65536() {
    static const std::vector<int32_t> lengths = served_lengths(2, 65536);
    return lengths;
}

constexpr int served_blocks = 24;

class ServedAgainstFftw : public testing::TestWithParam<int> {};

// Block b of the served lengths (every served_blocks-th length, from b), both
// directions, random complex data.
TEST_P(ServedAgainstFftw, Block) {
    const auto& lengths = served_up_to_65536();
    for (std::size_t i = GetParam(); i < lengths.size(); i += served_blocks) {
        const int32_t n = lengths[i];
        for (int16_t direction : {-1, 1}) {
            Series x = oracle::random_series(n, static_cast<uint32_t>(n));
            const auto want = fftw_oracle::dft(x, direction);
            oracle::transform(x, direction);
            ASSERT_LT(oracle::relative_rms_error(x, want), oracle::rms_error_bound(n))
                << "n " << n << " direction " << direction;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(UpTo65536, ServedAgainstFftw, testing::Range(0, served_blocks));

// The largest prime powers and mixed lengths, forward against FFTW and by
// round trip.
class LargeLength : public testing::TestWithParam<int32_t> {};

TEST_P(LargeLength, ForwardAndRoundTrip) {
    const int32_t n = GetParam();
    ASSERT_EQ(check_transform(n, n, n, -1), 0);
    const Series original = oracle::random_series(n, 99);
    Series x = original;
    oracle::transform(x, -1);
    EXPECT_LT(oracle::relative_rms_error(x, fftw_oracle::dft(original, -1)), oracle::rms_error_bound(n));
    oracle::transform(x, +1);
    for (int32_t k = 0; k < n; ++k) {
        x.re[k] /= n;
        x.im[k] /= n;
    }
    EXPECT_LT(oracle::relative_max_error(x, original), oracle::round_trip_bound(n));
}

INSTANTIATE_TEST_SUITE_P(UpTo2To24, LargeLength,
                         testing::Values(279841, 130321, 83521, 371293, 215040, 1000000, 1507328,
                                         1 << 24, 9765625, 15482880));

// run_transform and the real-series step give twice the transform of the 2N
// real samples, X[0 .. N].
TEST(RealSeriesAgainstFftw, OddAndEvenHalfLengths) {
    for (int32_t n : {2, 3, 5, 6, 9, 12, 45, 49, 210, 1000, 1029, 4096, 11025, 65536, 279841, 1000000}) {
        const Series z = oracle::random_series(n, 5);
        std::vector<double> samples(2 * static_cast<std::size_t>(n));
        for (int32_t j = 0; j < n; ++j) {
            samples[2 * j] = z.re[j];
            samples[2 * j + 1] = z.im[j];
        }
        std::vector<Complex> want = fftw_oracle::real_dft(samples);
        for (Complex& v : want) v *= 2.0L;
        Series x = z;
        x.re.push_back(0.0);
        x.im.push_back(0.0);
        run_transform(x.re.data(), x.im.data(), n, n, n, -1);
        real_series_step(x.re.data(), x.im.data(), n, -1);
        EXPECT_LT(oracle::relative_rms_error(x, want), oracle::rms_error_bound(2 * n)) << n;
    }
}

// Every dimension of a row-major array, each with total_count = all elements,
// length = the dimension, span_count = length * the faster-varying ones.
void transform_every_dimension(Series& x, const std::vector<int32_t>& dims, int16_t direction) {
    const int32_t total = static_cast<int32_t>(x.re.size()) / std::abs(direction);
    int32_t inner = total;
    for (int32_t d : dims) {
        inner /= d;
        run_transform(x.re.data(), x.im.data(), total, d, d * inner, direction);
    }
}

TEST(MultiDimensionalAgainstFftw, EveryDimension) {
    const std::vector<std::vector<int32_t>> shapes = {
        {12, 30}, {6, 10, 14}, {16, 9, 25}, {210, 12}, {7, 210}, {8, 8, 8}, {4, 6, 4, 6}, {1000, 3}};
    for (const auto& dims : shapes) {
        int32_t total = 1;
        for (int32_t d : dims) total *= d;
        for (int16_t direction : {-1, 1}) {
            Series x = oracle::random_series(total, 8);
            const auto want = fftw_oracle::dft(x, dims, direction);
            transform_every_dimension(x, dims, direction);
            EXPECT_LT(oracle::relative_rms_error(x, want), oracle::rms_error_bound(total))
                << testing::PrintToString(dims) << " direction " << direction;
        }
    }
}

// A strided call forms its rotation half-angle from the strided extents,
// base_angle = stride * B * full_turn / 2 (B the elements of the faster
// dimensions, 1 for one-dimensional data) divided by span = stride * n * B:
// the same double as the contiguous call's whenever stride * B * full_turn
// is exact, that is when the stride is a power of two or the odd part of
// stride * B is at most 9 (the significand of full_turn ends in three zero
// bits), for every dimension transformed.
bool stride_keeps_the_bits(const std::vector<int32_t>& dims, int32_t stride) {
    constexpr int32_t largest_exact_odd_part = 9;
    if ((stride & (stride - 1)) == 0) return true;
    int32_t inner = 1;
    for (int32_t d : dims) inner *= d;
    for (int32_t d : dims) {
        inner /= d;
        int32_t odd_part = stride * inner;
        while (odd_part % 2 == 0) odd_part /= 2;
        if (odd_part > largest_exact_odd_part) return false;
    }
    return true;
}

// Otherwise the half-angle may round differently in its last bit, and the
// result differs from the contiguous one by rounding: measured up to
// 1.3e-16 * log2 n relative rms (strides 1 to 64, the shapes below and 1-D
// lengths up to 65,536).
double strided_difference_bound(int32_t total) { return 4e-16 * std::log2(static_cast<double>(total)); }

// sqrt(sum |strided - contiguous|^2 / sum |contiguous|^2) over the strided
// positions, and whether they hold the same bits.
struct StridedComparison {
    double relative_rms;
    bool identical;
};

StridedComparison compare_strided(const Series& strided, const Series& contiguous, int32_t stride) {
    long double difference = 0, norm = 0;
    bool identical = true;
    for (std::size_t k = 0; k < contiguous.re.size(); ++k) {
        const double re = strided.re[k * stride], im = strided.im[k * stride];
        identical = identical && re == contiguous.re[k] && im == contiguous.im[k];
        const long double dr = static_cast<long double>(re) - contiguous.re[k];
        const long double di = static_cast<long double>(im) - contiguous.im[k];
        difference += dr * dr + di * di;
        norm += static_cast<long double>(contiguous.re[k]) * contiguous.re[k] +
                static_cast<long double>(contiguous.im[k]) * contiguous.im[k];
    }
    return {static_cast<double>(std::sqrt(difference / norm)), identical};
}

// A stride of |direction| over interleaved data, strides 2 to 64: the
// contiguous transform bit for bit where stride_keeps_the_bits says so,
// within strided_difference_bound otherwise; the elements between the
// strides always untouched. Some strides outside the rule do change bits.
TEST(StridedCalls, EqualContiguousExactlyWhereTheHalfAngleIsExact) {
    constexpr int32_t largest_stride = 64;
    const std::vector<std::vector<int32_t>> shapes = {{8}, {12}, {30}, {210}, {1024}, {7776}, {49},
                                                      {6, 10}, {12, 30}, {4, 9, 5}};
    std::vector<std::string> changed;
    for (const auto& dims : shapes) {
        int32_t total = 1;
        for (int32_t d : dims) total *= d;
        for (int16_t sign : {-1, 1}) {
            const Series contiguous_input = oracle::random_series(total, 12);
            Series contiguous = contiguous_input;
            transform_every_dimension(contiguous, dims, sign);
            const Series background = oracle::random_series(static_cast<std::size_t>(total) * largest_stride, 13);
            for (int16_t stride = 2; stride <= largest_stride; ++stride) {
                Series interleaved{std::vector<double>(background.re.begin(), background.re.begin() + total * stride),
                                   std::vector<double>(background.im.begin(), background.im.begin() + total * stride)};
                for (int32_t k = 0; k < total; ++k) {
                    interleaved.re[k * stride] = contiguous_input.re[k];
                    interleaved.im[k * stride] = contiguous_input.im[k];
                }
                transform_every_dimension(interleaved, dims, static_cast<int16_t>(sign * stride));
                const std::string label = testing::PrintToString(dims) + " stride " +
                                          std::to_string(stride) + " sign " + std::to_string(sign);
                const StridedComparison got = compare_strided(interleaved, contiguous, stride);
                // Strides 2 and 3 keep the bits for all these shapes, by the rule
                // or (3 over the multi-dimensional ones) because their half-angles
                // happen to round alike: a measured fact, kept.
                if (stride_keeps_the_bits(dims, stride) || stride <= 3) {
                    EXPECT_TRUE(got.identical) << label << ": relative rms difference " << got.relative_rms;
                } else {
                    EXPECT_LT(got.relative_rms, strided_difference_bound(total)) << label;
                }
                if (!got.identical) changed.push_back(label);
                for (int32_t k = 0; k < total * stride; ++k) {
                    if (k % stride == 0) continue;
                    ASSERT_EQ(interleaved.re[k], background.re[k]) << label << " at " << k;
                    ASSERT_EQ(interleaved.im[k], background.im[k]) << label << " at " << k;
                }
            }
        }
    }
    // Outside the rule the bits are not promised, and some do change.
    for (const char* label : {"{ 1024 } stride 11 sign -1", "{ 1024 } stride 22 sign 1",
                              "{ 30 } stride 13 sign -1", "{ 6, 10 } stride 5 sign 1"}) {
        EXPECT_NE(std::find(changed.begin(), changed.end(), label), changed.end()) << label;
    }
}

// Self-tests that need no oracle: linearity, the transform of an impulse, and
// the time-shift theorem, for random served lengths.
TEST(SelfTests, LinearityImpulseAndShift) {
    std::mt19937 generator(2026);
    const auto& lengths = served_up_to_65536();
    std::uniform_int_distribution<std::size_t> pick(0, lengths.size() - 1);
    const long double pi = 3.141592653589793238462643383279502884L;
    for (int trial = 0; trial < 40; ++trial) {
        const int32_t n = lengths[pick(generator)];
        const int16_t direction = trial % 2 == 0 ? -1 : 1;
        const double tolerance = 4 * oracle::rms_error_bound(n);

        // Linearity: T(a x + b y) = a T(x) + b T(y).
        const double a = 0.75, b = -1.5;
        Series x = oracle::random_series(n, trial), y = oracle::random_series(n, trial + 1000);
        Series combined{std::vector<double>(n), std::vector<double>(n)};
        for (int32_t k = 0; k < n; ++k) {
            combined.re[k] = a * x.re[k] + b * y.re[k];
            combined.im[k] = a * x.im[k] + b * y.im[k];
        }
        oracle::transform(x, direction);
        oracle::transform(y, direction);
        oracle::transform(combined, direction);
        std::vector<Complex> sum(n);
        for (int32_t k = 0; k < n; ++k) {
            sum[k] = Complex(a * static_cast<long double>(x.re[k]) + b * static_cast<long double>(y.re[k]),
                             a * static_cast<long double>(x.im[k]) + b * static_cast<long double>(y.im[k]));
        }
        EXPECT_LT(oracle::relative_rms_error(combined, sum), tolerance) << "linearity, n " << n;

        // Impulse at j0: X[k] = exp(direction * 2 pi i j0 k / n).
        const int32_t j0 = static_cast<int32_t>(generator() % n);
        Series impulse{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
        impulse.re[j0] = 1.0;
        oracle::transform(impulse, direction);
        std::vector<Complex> want(n);
        for (int32_t k = 0; k < n; ++k) {
            want[k] = std::polar(1.0L, direction * 2.0L * pi * ((static_cast<int64_t>(j0) * k) % n) / n);
        }
        EXPECT_LT(oracle::relative_rms_error(impulse, want), tolerance) << "impulse, n " << n;

        // Shift by s: the transform of x[j - s] is X[k] exp(direction 2 pi i s k / n).
        const int32_t s = static_cast<int32_t>(generator() % n);
        Series original = oracle::random_series(n, trial + 2000);
        Series shifted{std::vector<double>(n), std::vector<double>(n)};
        for (int32_t j = 0; j < n; ++j) {
            shifted.re[(j + s) % n] = original.re[j];
            shifted.im[(j + s) % n] = original.im[j];
        }
        oracle::transform(original, direction);
        oracle::transform(shifted, direction);
        for (int32_t k = 0; k < n; ++k) {
            want[k] = Complex(original.re[k], original.im[k]) *
                      std::polar(1.0L, direction * 2.0L * pi * ((static_cast<int64_t>(s) * k) % n) / n);
        }
        EXPECT_LT(oracle::relative_rms_error(shifted, want), tolerance) << "shift, n " << n;
    }
}

}  // namespace
