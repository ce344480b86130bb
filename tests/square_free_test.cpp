// The square-free reordering: its stated permutations, blocks and chunks, the
// 210 limit, and multi-variable calls against a direct 2-D DFT.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "oracles.h"
#include "reorder_fixture.h"
#include "transform/engine_internal.h"

namespace {

using oracle::Complex;
using oracle::Series;

// Copies the first count entries of the cycle table. Index x - 1 belongs to element x, counted
// from 0; element 0 has no entry because it stays in place. Call it right after the transform
// under test, before another one refills the table.
std::vector<int32_t> cycle_entries(int32_t count) {
    return std::vector<int32_t>(transform_state.cycle_table, transform_state.cycle_table + count);
}

TEST(SquareFreeReordering, LengthSixMovesAlongOneCycle) {
    const Series x = reorder_labels(6);
    // Element 2 receives 4, 3 receives 2, 4 receives 5, 5 receives 3.
    EXPECT_EQ(x.re, (std::vector<double>{1, 4, 2, 5, 3, 6}));
    // Both parts must go through the same exchanges.
    EXPECT_EQ(x.im, x.re);
    // Counted from 0, element 1 takes from 3, 3 from 4, 4 from 2 and 2 from 1, which closes the
    // cycle. Only the entry where the cycle began stays positive; the fixed point 5 is marked
    // negative too.
    EXPECT_EQ(cycle_entries(5), (std::vector<int32_t>{3, -1, -4, -2, -5}));
    EXPECT_EQ(transform_state.last_start, 5);
}

// After the marking every entry holds +-pi(x), so its magnitude is the
// permutation the counter built.
TEST(SquareFreeReordering, LengthThirtyPermutation) {
    reorder_labels(30);
    // These are mixed-radix digits reversed: x = a + 2b + 6c pairs with 15a + 5b + c. For x = 17,
    // a = 1, b = 2 and c = 2 give 15 + 10 + 2 = 27, the 17th entry.
    const std::vector<int32_t> permutation = {15, 5,  20, 10, 25, 1,  16, 6,  21, 11,
                                              26, 2,  17, 7,  22, 12, 27, 3,  18, 8,
                                              23, 13, 28, 4,  19, 9,  24, 14, 29};
    std::vector<int32_t> magnitudes = cycle_entries(29);
    for (int32_t& w : magnitudes) w = std::abs(w);
    EXPECT_EQ(magnitudes, permutation);
    EXPECT_EQ(transform_state.cycle_table[28], -29);  // 29 is a fixed point
}

struct BlockCase {
    int32_t n;
    int32_t unit_step;        // sub-block width
    // The expected values fit pieces of at most 23 elements: 36 = 23 + 13 and 64 = 23 + 23 + 18.
    int32_t last_chunk;       // width of the last chunk moved
    // Minus unit_step times the square-free product: 7776 = 36 * 36 * 6 gives -(36 * 6) = -216.
    int32_t total_extent;     // -E after the last block
    // One more than the number of paired factors: 210 has no pair and expects 1, 840 = 2 * 210 * 2
    // has one and expects 2.
    int32_t square_factor_count;
    int32_t last_start;   // Q
};

TEST(SquareFreeReordering, BlocksAndChunks) {
    const std::vector<BlockCase> cases = {
        {240, 4, 4, -60, 2, 14},
        {7776, 36, 13, -216, 4, 5},
        {24576, 64, 18, -384, 4, 5},
        {210, 1, 1, -210, 1, 209},
        {840, 2, 2, -420, 2, 209},
    };
    for (const BlockCase& c : cases) {
        Series x = oracle::random_series(c.n, 1);
        // Computed first, because the transform overwrites x.
        const auto want = oracle::direct_dft(x, -1);
        oracle::transform(x, -1);
        EXPECT_LT(oracle::relative_rms_error(x, want), 1e-14) << c.n;
        const TransformState& st = transform_state;
        EXPECT_EQ(st.unit_step, c.unit_step) << c.n;
        EXPECT_EQ(st.span, c.last_chunk) << c.n;
        EXPECT_EQ(st.total_extent, c.total_extent) << c.n;
        EXPECT_EQ(st.square_factor_count, c.square_factor_count) << c.n;
        EXPECT_EQ(st.last_start, c.last_start) << c.n;
    }
}

TEST(SquareFreeReordering, TwoHundredTenUsesTheWholeCycleTable) {
    for (int32_t n : {210, 840}) {
        Series x = oracle::random_series(n, 2);
        oracle::transform(x, 1);
        std::vector<bool> seen(210, false);
        for (int32_t w : cycle_entries(209)) {
            // The two assertions end the test before a wrong magnitude can index past the 210
            // slots of seen.
            ASSERT_NE(w, 0) << n;
            ASSERT_LE(std::abs(w), 209) << n;
            seen[std::abs(w)] = true;
        }
        // 209 entries that cover 209 different values leave no room for a duplicate, so the table
        // is a permutation.
        for (int32_t v = 1; v <= 209; ++v) EXPECT_TRUE(seen[v]) << n << " misses " << v;
    }
}

TEST(SquareFreeReordering, ProductAboveTwoHundredTenEndsWithStatusTwo) {
    for (int32_t n : {221, 230, 231, 238, 247, 253, 255, 266, 273, 285, 286, 2 * 3 * 5 * 7 * 11,
                      4 * 221, 9 * 230}) {
        EXPECT_EQ(check_transform(n, n, n, -1), 2) << n;
        const Series before = oracle::random_series(n, 3);
        // The refusal ends the process, so the call runs in a child and the test reads its status
        // and output.
        const auto outcome = oracle::run_in_child(before, [n](double* re, double* im) {
            run_transform(re, im, n, n, n, -1);
        });
        EXPECT_EQ(outcome.status, 2) << n;
        // A prime factor above 23 gives the same status, so the text is what tells the two limits
        // apart.
        EXPECT_EQ(outcome.output, "product of square free factors exceeds allowed limit\n") << n;
    }
    // Lengths above 210 pass when their unpaired factors multiply to little: 220 = 2 * 55 * 2
    // leaves 5 * 11 = 55.
    for (int32_t n : {220, 243, 234, 240, 252, 256, 264, 270, 272, 280, 288}) {
        EXPECT_EQ(check_transform(n, n, n, -1), 0) << n;
    }
}

// A row-major array of shape dims, transformed along every dimension with
// total_count = all elements, length = that dimension, span_count = length
// times the faster-varying dimensions; against the direct multi-dimensional
// DFT done one dimension at a time in long double.
void expect_multidimensional_transform(const std::vector<int32_t>& dims, int16_t direction) {
    int32_t total = 1;
    for (int32_t d : dims) total *= d;
    Series x = oracle::random_series(total, static_cast<uint32_t>(total));
    std::vector<Complex> want(total);
    for (int32_t k = 0; k < total; ++k) want[k] = Complex(x.re[k], x.im[k]);

    int32_t inner = total;
    for (int32_t d : dims) {
        // Now the distance between neighbours along this dimension. For {6, 10} it is 10 with a
        // span of 60, then 1 with a span of 10.
        inner /= d;
        const int32_t span_count = d * inner;
        run_transform(x.re.data(), x.im.data(), total, d, span_count, direction);

        // The same dimension directly: every line of d points.
        for (int32_t outer = 0; outer < total; outer += span_count) {
            for (int32_t i = 0; i < inner; ++i) {
                Series line{std::vector<double>(d), std::vector<double>(d)};
                std::vector<Complex> values(d);
                // The line is copied out first, since the sums below are written back over the
                // same elements of want.
                for (int32_t j = 0; j < d; ++j) values[j] = want[outer + j * inner + i];
                const long double pi = 3.141592653589793238462643383279502884L;
                for (int32_t k = 0; k < d; ++k) {
                    Complex sum = 0;
                    for (int32_t j = 0; j < d; ++j) {
                        // Reducing j * k modulo d in integers keeps the angle below one turn
                        // without rounding.
                        sum += values[j] * std::polar(1.0L, direction * 2.0L * pi * ((j * k) % d) / d);
                    }
                    want[outer + k * inner + i] = sum;
                }
            }
        }
    }
    EXPECT_LT(oracle::relative_rms_error(x, want), 1e-14) << "dims " << testing::PrintToString(dims);
}

TEST(MultiVariable, TwoDimensionalArrays) {
    for (int16_t direction : {-1, 1}) {
        expect_multidimensional_transform({6, 10}, direction);
        expect_multidimensional_transform({12, 30}, direction);
        expect_multidimensional_transform({8, 16}, direction);
        expect_multidimensional_transform({30, 12}, direction);
    }
}

}  // namespace
