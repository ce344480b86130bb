// An accurate plan's radix-4 passes read w^j, w^2j and w^3j from rows the
// plan fills once, or fill a block per call from the half table; the rows of
// passes that do not run over all n points go further (up to 2^20 offsets:
// the second pass of 2^24 points). With the limits lowered, short lengths
// reach all three (rows, inner rows, blocks per call): the same bits, split
// and interleaved, both directions, one and three threads, a block of
// columns, several blocks and a stride.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plan_bits.h"
#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "transform/plan/engine_plan.h"
#include "transform/twiddles/rotation_block.h"

namespace {

struct Shape {
    int32_t total, length, span;
    int16_t direction;
};

// The output of an accurate plan made under `limits`.
std::vector<double> plan_output(const Shape& s, const engine::AccurateRowLimits& limits, bool interleaved,
                                int threads) {
    const int32_t stride = s.direction < 0 ? -s.direction : s.direction;
    const oracle::Series x = test_support::random_or_signed_zeros(static_cast<std::size_t>(s.total) * stride, false);
    const engine::AccurateRowLimits kept = engine::accurate_row_limits;
    engine::accurate_row_limits = limits;
    mixedradix_plan* plan = nullptr;
    EXPECT_EQ(engine::create_strided_plan(&plan, s.total, s.length, s.span, s.direction, MIXEDRADIX_ACCURATE),
              MIXEDRADIX_OK);
    engine::accurate_row_limits = kept;
    if (plan == nullptr) return {};
    EXPECT_EQ(mixedradix_plan_set_threads(plan, threads), MIXEDRADIX_OK);
    std::vector<double> out = test_support::plan_output_bits(plan, x, interleaved);
    mixedradix_plan_destroy(plan);
    return out;
}

TEST(AccurateRowLimits, InnerRowsAndBlocksPerCallKeepTheBits) {
    // 2^16: passes of 2^14 (over all points), 2^12, 2^10, ... offsets; 2^17
    // and 3 * 2^14 with radix-2 and odd passes among them.
    const Shape shapes[] = {{1 << 16, 1 << 16, 1 << 16, -1}, {1 << 16, 1 << 16, 1 << 16, 1},
                            {1 << 17, 1 << 17, 1 << 17, -1}, {3 << 14, 3 << 14, 3 << 14, 1},
                            {4 << 14, 1 << 14, 4 << 14, -1}, {3 << 14, 1 << 14, 1 << 14, -1},
                            {1 << 16, 1 << 16, 1 << 16, 3}};
    const engine::AccurateRowLimits shipped = engine::accurate_row_limits;
    const engine::AccurateRowLimits inner{1 << 8, 1 << 12};  // the inner passes from rows
    const engine::AccurateRowLimits blocks{1 << 8, 1 << 8};  // every pass above 2^8 per call
    for (const Shape& s : shapes) {
        for (bool interleaved : {false, true}) {
            for (int threads : {1, 3}) {
                const std::vector<double> reference = plan_output(s, shipped, interleaved, threads);
                EXPECT_TRUE(test_support::same_bits(reference, plan_output(s, inner, interleaved, threads)))
                    << s.total << " " << s.length << " " << s.span << " dir " << s.direction << " inner rows"
                    << (interleaved ? " interleaved" : " split") << " threads " << threads;
                EXPECT_TRUE(test_support::same_bits(reference, plan_output(s, blocks, interleaved, threads)))
                    << s.total << " " << s.length << " " << s.span << " dir " << s.direction << " blocks"
                    << (interleaved ? " interleaved" : " split") << " threads " << threads;
            }
        }
    }
}

}  // namespace
