// The last pass of factor 3 or 5 across the groups (four in the double
// lanes) gives the bits of the groups one by one: lengths that end in a
// factor 3 or 5 (alone, mixed with 2, 3, 4 and 5, and 1000 = 2 5 10^2
// with its radix-2 passes between), both directions, split and interleaved,
// faithful and accurate plans, one thread and every pass split finely among
// three threads (shares of a few groups, off the lanes' multiples of four);
// blocks, columns and strides (which keep to one group at a time); random
// data and mostly signed zeros.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "plan_bits.h"
#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "transform/kernels/last_odd_pass.h"
#include "transform/plan/engine_plan.h"
#include "transform/threads/pool_transform.h"

namespace {

struct Shape {
    int32_t total, length, span;
    int16_t direction;
};

// The plan's output (split: real parts then imaginary parts).
std::vector<double> plan_output(const Shape& s, unsigned flags, bool interleaved, int threads, bool across,
                                bool zeros) {
    const int32_t stride = s.direction < 0 ? -s.direction : s.direction;
    const oracle::Series x = test_support::random_or_signed_zeros(static_cast<std::size_t>(s.total) * stride, zeros);
    // Before the plan: it chooses its odd passes' variants when made.
    const test_support::PathSetting setting(engine::use_last_odd_pass, across, threads > 1);
    mixedradix_plan* plan = nullptr;
    EXPECT_EQ(engine::create_strided_plan(&plan, s.total, s.length, s.span, s.direction, flags), MIXEDRADIX_OK);
    if (plan == nullptr) return {};
    EXPECT_EQ(mixedradix_plan_set_threads(plan, threads), MIXEDRADIX_OK);
    std::vector<double> out = test_support::plan_output_bits(plan, x, interleaved);
    mixedradix_plan_destroy(plan);
    return out;
}

using test_support::same_bits;

void expect_same_bits(const Shape& s, bool zeros) {
    for (unsigned flags : {unsigned{MIXEDRADIX_FAITHFUL}, unsigned{MIXEDRADIX_ACCURATE}}) {
        for (bool interleaved : {false, true}) {
            for (int threads : {1, 3}) {
                EXPECT_TRUE(same_bits(plan_output(s, flags, interleaved, threads, false, zeros),
                                      plan_output(s, flags, interleaved, threads, true, zeros)))
                    << s.total << " " << s.length << " " << s.span << " dir " << s.direction
                    << (flags == MIXEDRADIX_FAITHFUL ? " faithful" : " accurate")
                    << (interleaved ? " interleaved" : " split") << " threads " << threads
                    << (zeros ? " signed zeros" : "");
            }
        }
    }
}

TEST(LastOddPass, LengthsEndingInThreeOrFiveKeepTheBits) {
    for (int32_t n : {3, 5, 6, 9, 10, 15, 30, 45, 75, 125, 250, 1000, 2187, 3125, 3 * 3 * 7, 5 * 5 * 11, 19683}) {
        for (int16_t direction : {-1, 1}) {
            for (bool zeros : {false, true}) expect_same_bits({n, n, n, direction}, zeros);
        }
    }
}

TEST(LastOddPass, BlocksColumnsAndStridesKeepTheBits) {
    for (int16_t direction : {-1, 1, -2, 3}) {
        for (bool zeros : {false, true}) {
            expect_same_bits({1000 * 3, 1000, 1000, direction}, zeros);   // 3 blocks
            expect_same_bits({45 * 7, 45, 45, direction}, zeros);         // 7 blocks: 105 groups
            expect_same_bits({125 * 4, 125, 125 * 4, direction}, zeros);  // 4 columns
            expect_same_bits({4 * 15 * 3, 15, 15 * 3, direction}, zeros); // columns and blocks
        }
    }
}

}  // namespace
