// Odd factors: every served length against the direct DFT, large lengths,
// the fixed butterflies, the rotation between passes and the odd tables.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "oracles.h"
#include "served_lengths.h"
#include "transform/engine_internal.h"

namespace {

using oracle::Complex;
using oracle::Series;

// Relative rms error bound against the long-double DFT up to 4096 points
// (measured: at most 4.3e-15, at 3887 = 13 * 23 * 13; the direct sums of
// the general odd pass carry the most error).
constexpr double dft_error_bound = 1e-14;

// Every served length in a block of 256, both directions.
class ServedLengthBlock : public testing::TestWithParam<int32_t> {};

TEST_P(ServedLengthBlock, AgainstDirectDft) {
    const int32_t first = GetParam();
    for (int32_t n : served_lengths(first, first + 255)) {
        for (int16_t direction : {-1, 1}) {
            Series x = oracle::random_series(n, static_cast<uint32_t>(n) * 2 + (direction > 0));
            const auto want = oracle::direct_dft(x, direction);
            oracle::transform(x, direction);
            ASSERT_LT(oracle::relative_rms_error(x, want), dft_error_bound)
                << "n " << n << " direction " << direction;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(UpTo4096, ServedLengthBlock, testing::Range(2, 4097, 256),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return "from" + std::to_string(info.param);
                         });

// Large lengths: round trip, and forward against the direct sum at a few
// output points.
TEST(OddFactors, LargeLengthsRoundTripAndSampledPoints) {
    for (int32_t n : {59049, 16807, 14641, 279841, 11025, 19 * 19 * 17 * 13 * 13}) {
        ASSERT_EQ(check_transform(n, n, n, -1), 0) << n;
        const Series original = oracle::random_series(n, 5);
        Series x = original;
        oracle::transform(x, -1);
        for (std::size_t k : {std::size_t{0}, std::size_t{1}, std::size_t(n / 3), std::size_t(n - 1)}) {
            const Complex want = oracle::direct_dft_point(original, -1, k);
            const double scale = std::sqrt(static_cast<double>(n));
            EXPECT_NEAR(x.re[k], static_cast<double>(want.real()), 1e-12 * scale) << n << " at " << k;
            EXPECT_NEAR(x.im[k], static_cast<double>(want.imag()), 1e-12 * scale) << n << " at " << k;
        }
        oracle::transform(x, +1);
        for (int32_t k = 0; k < n; ++k) {
            x.re[k] /= n;
            x.im[k] /= n;
        }
        EXPECT_LT(oracle::relative_max_error(x, original), oracle::round_trip_bound(n)) << n;
    }
}

// The 3- and 5-point butterflies against their definitions, and a constant
// input giving f * v in the first element and zero elsewhere.
TEST(OddFactors, FixedButterflies) {
    for (int32_t n : {3, 5, 7, 11, 13, 17, 19, 23}) {
        for (int16_t direction : {-1, 1}) {
            Series x = oracle::random_series(n, n);
            const auto want = oracle::direct_dft(x, direction);
            oracle::transform(x, direction);
            EXPECT_LT(oracle::relative_rms_error(x, want), 1e-15) << n;

            Series constant{std::vector<double>(n, 0.75), std::vector<double>(n, -0.5)};
            oracle::transform(constant, direction);
            EXPECT_NEAR(constant.re[0], 0.75 * n, 1e-14) << n;
            EXPECT_NEAR(constant.im[0], -0.5 * n, 1e-14) << n;
            for (int32_t k = 1; k < n; ++k) {
                EXPECT_NEAR(constant.re[k], 0.0, 1e-14) << n << " at " << k;
                EXPECT_NEAR(constant.im[k], 0.0, 1e-14) << n << " at " << k;
            }
        }
    }
}

// Length 15 (factors 3, 5): after the factor-3 sweep, the rotation turns
// elements 7, 12, 8, 13, 9, 14, 10, 15 by w, w^2, w^2, w^4, w^3, w^6, w^4, w^8,
// w = exp(-+2 pi i / 15), and leaves 1 to 6 and 11 alone.
TEST(RotationBetweenPasses, LengthFifteenAfterTheFactorThreePass) {
    for (int16_t direction : {-1, 1}) {
        TransformState& st = transform_state;
        engine::factorize_length(transform_state, 15);
        st.stride = 1;
        st.total_extent = 15;
        st.unit_step = 1;
        st.factor_index = 1;
        st.passes_finished = false;
        st.span = 5;
        const double theta = direction * 3.141592653589793 / 15;
        st.step_cos_defect = (std::sin(theta) * 2.0) * std::sin(theta);
        st.step_sin = std::sin(theta + theta);
        Series x{std::vector<double>(15, 1.0), std::vector<double>(15, 0.0)};
        engine::rotate_between_passes(transform_state, nullptr, x.re.data(), x.im.data(), 15);

        const long double pi = 3.141592653589793238462643383279502884L;
        const std::vector<std::pair<int, int>> turned = {{7, 1}, {12, 2}, {8, 2}, {13, 4},
                                                         {9, 3}, {14, 6}, {10, 4}, {15, 8}};
        std::vector<Complex> want(15, Complex(1.0L, 0.0L));
        for (auto [element, power] : turned) {
            want[element - 1] = std::polar(1.0L, direction * 2.0L * pi * power / 15.0L);
        }
        for (int k = 0; k < 15; ++k) {
            EXPECT_NEAR(x.re[k], static_cast<double>(want[k].real()), 1e-15) << "element " << k + 1;
            EXPECT_NEAR(x.im[k], static_cast<double>(want[k].imag()), 1e-15) << "element " << k + 1;
        }
        for (int k : {1, 2, 3, 4, 5, 6, 11}) {
            EXPECT_EQ(x.re[k - 1], 1.0);
            EXPECT_EQ(x.im[k - 1], 0.0);
        }
        EXPECT_EQ(st.cursor, 3);
        EXPECT_FALSE(st.passes_finished);
    }
}

TEST(RotationBetweenPasses, LastPassOnlyMarksTheEnd) {
    Series x = oracle::random_series(7, 9);
    const Series before = x;
    TransformState& st = transform_state;
    engine::factorize_length(transform_state, 7);
    st.factor_index = 1;
    st.passes_finished = false;
    engine::rotate_between_passes(transform_state, nullptr, x.re.data(), x.im.data(), 7);
    EXPECT_TRUE(st.passes_finished);
    EXPECT_EQ(x.re, before.re);
    EXPECT_EQ(x.im, before.im);
}

// The tables of the general pass: exact mirror entries, entry f exactly
// (1, 0), built once per factor and transform.
TEST(GeneralOddTables, ExactEntriesAndBuildCounts) {
    struct Case {
        int32_t n;
        long builds;
        int32_t table_factor;
    };
    const std::vector<Case> cases = {{7, 1, 7},   {23, 1, 23},  {49, 1, 7},   {147, 1, 7},
                                     {539, 3, 7}, {13 * 11 * 13, 3, 13}, {9 * 5, 0, 0}};
    for (const Case& c : cases) {
        for (int16_t direction : {-1, 1}) {
            Series x = oracle::random_series(c.n, 1);
            const long before = engine::odd_table_builds;
            oracle::transform(x, direction);
            EXPECT_EQ(engine::odd_table_builds - before, c.builds) << c.n;
            const TransformState& st = transform_state;
            EXPECT_EQ(st.table_factor, c.table_factor) << c.n;
            const int32_t f = st.table_factor;
            if (f == 0) continue;
            EXPECT_EQ(st.odd_cos_table[f - 1], 1.0);
            EXPECT_EQ(st.odd_sin_table[f - 1], 0.0);
            for (int32_t k = 1; k <= (f - 1) / 2; ++k) {
                EXPECT_EQ(st.odd_cos_table[f - k - 1], st.odd_cos_table[k - 1]) << c.n << " entry " << k;
                EXPECT_EQ(st.odd_sin_table[f - k - 1], -st.odd_sin_table[k - 1]) << c.n << " entry " << k;
                EXPECT_EQ(std::signbit(st.odd_sin_table[k - 1]), direction < 0) << c.n << " entry " << k;
            }
        }
    }
}

// The tables that serve the second factor-7 pass of 49 are those a fresh
// build for 7 gives, bit for bit.
TEST(GeneralOddTables, KeptTablesEqualAFreshBuild) {
    for (int16_t direction : {-1, 1}) {
        Series x = oracle::random_series(49, 2);
        oracle::transform(x, direction);
        const TransformState kept = transform_state;
        Series y = oracle::random_series(7, 3);
        oracle::transform(y, direction);
        for (int k = 0; k < 7; ++k) {
            EXPECT_EQ(kept.odd_cos_table[k], transform_state.odd_cos_table[k]);
            EXPECT_EQ(kept.odd_sin_table[k], transform_state.odd_sin_table[k]);
        }
    }
}

}  // namespace
