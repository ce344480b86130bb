// Lengths built from factors 2 and 4: passes and the square-factor reordering
// against a long-double direct DFT, round trips, and the stated facts.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "oracles.h"
#include "reorder_fixture.h"
#include "transform/engine_internal.h"

namespace {

using oracle::Series;

// Relative rms error bound for lengths up to 4096 (measured: below 4e-16).
constexpr double dft_error_bound = 2e-15;

TEST(PowerOfTwo, EveryLengthUpTo4096AgainstDirectDft) {
    for (int32_t n = 2; n <= 4096; n *= 2) {
        for (int16_t direction : {-1, 1}) {
            Series x = oracle::random_series(n, static_cast<uint32_t>(n));
            const auto want = oracle::direct_dft(x, direction);
            oracle::transform(x, direction);
            EXPECT_LT(oracle::relative_rms_error(x, want), dft_error_bound)
                << "n " << n << " direction " << direction;
        }
    }
}

TEST(PowerOfTwo, RoundTripReturnsNTimesTheInput) {
    for (int32_t n = 8192; n <= (1 << 22); n *= 2) {
        const Series original = oracle::random_series(n, 7);
        Series x = original;
        oracle::transform(x, -1);
        oracle::transform(x, +1);
        for (int32_t k = 0; k < n; ++k) {
            x.re[k] /= n;
            x.im[k] /= n;
        }
        EXPECT_LT(oracle::relative_max_error(x, original), oracle::round_trip_bound(n)) << "n " << n;
    }
}

// Length 2 and 4 butterflies are exact sums: no multiplication takes part.
TEST(PowerOfTwo, LengthTwoAndFourAreExactButterflies) {
    const Series x{{0.5, -1.25, 3.0, 0.125}, {2.0, 0.75, -0.5, 1.5}};
    for (int16_t direction : {-1, 1}) {
        Series two{{x.re[0], x.re[1]}, {x.im[0], x.im[1]}};
        oracle::transform(two, direction);
        EXPECT_EQ(two.re, (std::vector<double>{x.re[0] + x.re[1], x.re[0] - x.re[1]}));
        EXPECT_EQ(two.im, (std::vector<double>{x.im[0] + x.im[1], x.im[0] - x.im[1]}));

        Series four = x;
        oracle::transform(four, direction);
        // Forward: x0+x1+x2+x3, (x0-x2) - i(x1-x3), (x0+x2)-(x1+x3), (x0-x2) + i(x1-x3);
        // inverse: the second and fourth exchange their formulas.
        const double sign = direction < 0 ? 1.0 : -1.0;
        const double m02r = x.re[0] - x.re[2], m02i = x.im[0] - x.im[2];
        const double m13r = x.re[1] - x.re[3], m13i = x.im[1] - x.im[3];
        const double p02r = x.re[0] + x.re[2], p02i = x.im[0] + x.im[2];
        const double p13r = x.re[1] + x.re[3], p13i = x.im[1] + x.im[3];
        EXPECT_EQ(four.re[0], p02r + p13r);
        EXPECT_EQ(four.im[0], p02i + p13i);
        EXPECT_EQ(four.re[1], m02r + sign * m13i);
        EXPECT_EQ(four.im[1], m02i - sign * m13r);
        EXPECT_EQ(four.re[2], p02r - p13r);
        EXPECT_EQ(four.im[2], p02i - p13i);
        EXPECT_EQ(four.re[3], m02r - sign * m13i);
        EXPECT_EQ(four.im[3], m02i + sign * m13r);
    }
}

// The square-factor stage on labelled elements: which points it exchanges,
// and the block width it leaves for the square-free stage.
TEST(SquareFactorReordering, ExchangesOfEightAndSixteen) {
    struct Case {
        int32_t n;
        std::vector<std::pair<int, int>> exchanges;  // element numbers, from 1
        int32_t unit_step_after;
    };
    const std::vector<Case> cases = {
        {8, {{2, 5}, {4, 7}}, 2},
        {16, {{2, 5}, {3, 9}, {4, 13}, {7, 10}, {8, 14}, {12, 15}}, 4},
        {32, {{2, 9}, {3, 17}, {4, 25}, {6, 13}, {7, 21}, {8, 29}, {11, 18}, {12, 26},
              {15, 22}, {16, 30}, {20, 27}, {24, 31}}, 4},
    };
    for (const Case& c : cases) {
        std::vector<double> want(c.n);
        for (int32_t k = 0; k < c.n; ++k) want[k] = k + 1;
        for (auto [a, b] : c.exchanges) std::swap(want[a - 1], want[b - 1]);

        const Series x = reorder_labels(c.n);
        EXPECT_EQ(x.re, want) << "n " << c.n;
        EXPECT_EQ(x.im, want) << "n " << c.n;
        EXPECT_EQ(transform_state.unit_step, c.unit_step_after) << "n " << c.n;
    }
}

TEST(TransformEntry, DirectionDependentConstants) {
    Series x = oracle::random_series(8, 1);
    oracle::transform(x, -1);
    const TransformState& st = transform_state;
    EXPECT_EQ(st.stride, 1);
    EXPECT_LT(st.full_turn, 0.0);
    EXPECT_LT(st.sin72, 0.0);
    EXPECT_LT(st.sin120, 0.0);
    EXPECT_GT(st.cos72, 0.0);
    EXPECT_EQ(st.base_angle, -3.141592653589793);
    EXPECT_EQ(st.factor_count, 3);
    EXPECT_EQ(st.factor_index, 3);  // exactly one pass per factor
    oracle::transform(x, +1);
    EXPECT_EQ(st.stride, 1);
    EXPECT_GT(st.full_turn, 0.0);
    EXPECT_GT(st.sin72, 0.0);
    EXPECT_GT(st.sin120, 0.0);
    EXPECT_GT(st.cos72, 0.0);
    EXPECT_EQ(st.base_angle, 3.141592653589793);
}

}  // namespace
