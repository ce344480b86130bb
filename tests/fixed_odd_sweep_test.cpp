// The fixed-factor odd sweep of double plans (and its members turned by the
// plan's member table) gives the bits of the general sweep followed by the
// rotation between passes: lengths with every general factor (7 to 23),
// alone and mixed with 2, 3, 4 and 5, both directions, split and
// interleaved, faithful and accurate plans, one thread and every pass split
// finely among three threads; columns, strides and repeated blocks; random
// data and mostly signed zeros (offset 0 is stored unturned, and a turn by
// (1, 0) would change the sign of some zeros).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "plan_bits.h"
#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "transform/kernels/fixed_odd_sweep.h"
#include "transform/plan/engine_plan.h"
#include "transform/threads/pool_transform.h"

namespace {

struct Shape {
    int32_t total, length, span;
    int16_t direction;
};

// The plan's output (split: real parts then imaginary parts).
std::vector<double> plan_output(const Shape& s, unsigned flags, bool interleaved, int threads, bool fixed,
                                bool zeros) {
    const int32_t stride = s.direction < 0 ? -s.direction : s.direction;
    const oracle::Series x = test_support::random_or_signed_zeros(static_cast<std::size_t>(s.total) * stride, zeros);
    // Before the plan: it chooses its odd passes' variants when made.
    const test_support::PathSetting setting(engine::use_fixed_odd_sweep, fixed, threads > 1);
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

TEST(FixedOddSweep, GeneralFactorsKeepTheBitsOfTheGeneralSweep) {
    for (int32_t n : {7, 49, 343, 2401, 16807, 11, 121, 1331, 14641, 13, 169, 2197, 17, 289, 4913, 19, 361, 6859,
                      23, 529, 12167, 2 * 49, 4 * 7 * 11, 9 * 7 * 11, 3 * 5 * 7 * 7, 16 * 17 * 17, 4 * 19 * 19}) {
        for (int16_t direction : {-1, 1}) {
            for (bool zeros : {false, true}) expect_same_bits({n, n, n, direction}, zeros);
        }
    }
}

TEST(FixedOddSweep, ColumnsStridesAndBlocksKeepTheBits) {
    for (int16_t direction : {-1, 1, -2, 3}) {
        for (bool zeros : {false, true}) {
            expect_same_bits({343 * 6, 343, 343 * 6, direction}, zeros);  // 6 columns
            expect_same_bits({121 * 5, 121, 121, direction}, zeros);      // 5 blocks
            expect_same_bits({4 * 77 * 3, 77, 77 * 3, direction}, zeros); // columns and blocks
        }
    }
}

}  // namespace
