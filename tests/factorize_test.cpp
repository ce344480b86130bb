// The factor list: its stated layout, and its invariants over many lengths.
#include <gtest/gtest.h>

#include <vector>

#include "oracles.h"
#include "transform/engine_internal.h"

namespace {

std::vector<int32_t> factor_list(int32_t length) {
    engine::factorize_length(transform_state, length);
    const TransformState& st = transform_state;
    return std::vector<int32_t>(st.factors, st.factors + st.factor_count);
}

struct ListCase {
    int32_t length;
    std::vector<int32_t> factors;
    int32_t square_factor_count;
};

TEST(FactorizeLength, StatedLists) {
    const std::vector<ListCase> cases = {
        {2, {2}, 0},
        {4, {4}, 0},
        {6, {2, 3}, 0},
        {8, {2, 2, 2}, 1},
        {12, {2, 3, 2}, 1},
        {16, {4, 4}, 1},
        {32, {4, 2, 4}, 1},
        {36, {3, 4, 3}, 1},
        {72, {3, 2, 2, 2, 3}, 2},
        {210, {2, 3, 5, 7}, 0},
        {1024, {4, 4, 4, 4, 4}, 2},
        {8192, {4, 4, 4, 2, 4, 4, 4}, 3},
        {11025, {3, 5, 7, 7, 5, 3}, 3},
        {49, {7, 7}, 1},
        {147, {7, 3, 7}, 1},
        {539, {7, 11, 7}, 1},
        {240, {4, 3, 5, 4}, 1},
        {840, {2, 2, 3, 5, 7, 2}, 1},
        {7776, {4, 3, 3, 2, 3, 3, 3, 4}, 3},
        {24576, {4, 4, 4, 2, 3, 4, 4, 4}, 3},
    };
    for (const ListCase& c : cases) {
        EXPECT_EQ(factor_list(c.length), c.factors) << "length " << c.length;
        EXPECT_EQ(transform_state.square_factor_count, c.square_factor_count) << "length " << c.length;
    }
}

TEST(FactorizeLength, LongestList) {
    // 2^3 * 3^16 * 5: eight 3s, a 2, the square-free 2 and 5, eight 3s and a 2.
    const int32_t length = 8 * 43046721 * 5;
    EXPECT_EQ(factor_list(length).size(), 20u);
}

// Over every length up to a bound: the product is the length, the ends mirror
// each other, and the middle is one factor 2, 3 or 4 or distinct primes in
// increasing order.
TEST(FactorizeLength, InvariantsUpTo20000) {
    for (int32_t n = 2; n <= 20000; ++n) {
        const std::vector<int32_t> list = factor_list(n);
        const int32_t kt = transform_state.square_factor_count;
        const int32_t count = static_cast<int32_t>(list.size());
        int64_t product = 1;
        for (int32_t f : list) product *= f;
        ASSERT_EQ(product, n);
        ASSERT_LE(2 * kt, count);
        for (int32_t i = 0; i < kt; ++i) ASSERT_EQ(list[i], list[count - 1 - i]) << n;
        const std::vector<int32_t> middle(list.begin() + kt, list.end() - kt);
        if (middle.size() >= 2) {
            for (std::size_t i = 1; i < middle.size(); ++i) ASSERT_LT(middle[i - 1], middle[i]) << n;
            for (int32_t f : middle) ASSERT_NE(f, 4) << n;
        }
    }
}

// Lengths from 46,339^2 up, where a 32-bit square of the next candidate
// would overflow: the list still multiplies out to the length.
TEST(FactorizeLength, LargestLengths) {
    for (int32_t n : {2147302921, 2147483646, 1073741824, 1162261467}) {
        const std::vector<int32_t> list = factor_list(n);
        int64_t product = 1;
        for (int32_t f : list) product *= f;
        EXPECT_EQ(product, n);
    }
}

}  // namespace
