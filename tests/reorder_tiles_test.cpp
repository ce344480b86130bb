// The square-digit exchanges of long transforms through buffers (two tiles
// read row by row, each written from the other's buffer) give the bits of
// the exchanges in place: lengths whose exchanges run tile by tile (tiles of
// 64 points of 4s, 27 of 3s, 48 of 4s and a 3, 32 of 2s and 4s), both
// directions, split and interleaved, faithful and accurate plans, one
// thread (the last pass reorders only up to 2^18 points and only when the
// list begins with 4) and three (the tiles shared among the threads), the
// direct entry, strides (which keep the exchanges in place) and float plans.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "plan_bits.h"
#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "transform/plan/engine_plan.h"
#include "transform/reorder/reorder_moves.h"

namespace {

struct Shape {
    int32_t length;
    int16_t direction;
};

// The plan's output (split: real parts then imaginary parts).
std::vector<double> plan_output(const Shape& s, unsigned flags, bool interleaved, int threads, bool buffered) {
    const int32_t stride = s.direction < 0 ? -s.direction : s.direction;
    const oracle::Series x = test_support::random_or_signed_zeros(static_cast<std::size_t>(s.length) * stride, false);
    mixedradix_plan* plan = nullptr;
    EXPECT_EQ(engine::create_strided_plan(&plan, s.length, s.length, s.length, s.direction, flags), MIXEDRADIX_OK);
    if (plan == nullptr) return {};
    EXPECT_EQ(mixedradix_plan_set_threads(plan, threads), MIXEDRADIX_OK);
    const test_support::PathSetting setting(engine::buffer_reorder_tiles, buffered, threads > 1);
    std::vector<double> out = test_support::plan_output_bits(plan, x, interleaved);
    mixedradix_plan_destroy(plan);
    return out;
}

using test_support::same_bits;

TEST(ReorderTiles, BufferedExchangesKeepThePlansBits) {
    // 2^19 once (a Debug build's longest case); the inverse at 3^10 and 2^16.
    const Shape shapes[] = {{1 << 19, -1}, {59049, -1}, {59049, 1},  {3 * (1 << 16), -1},
                            {1 << 15, -1}, {1 << 16, 1}, {1 << 15, 2}, {59049, -3}};
    for (const Shape& s : shapes) {
        for (unsigned flags : {unsigned{MIXEDRADIX_FAITHFUL}, unsigned{MIXEDRADIX_ACCURATE}}) {
            for (bool interleaved : {false, true}) {
                // Lengths up to 2^18 of 4s reorder in their last pass on one thread.
                for (int threads : {1, 3}) {
                    if (threads == 1 && s.length <= (1 << 16) && s.length % 3 != 0) continue;
                    EXPECT_TRUE(same_bits(plan_output(s, flags, interleaved, threads, false),
                                          plan_output(s, flags, interleaved, threads, true)))
                        << s.length << " dir " << s.direction << (flags == MIXEDRADIX_FAITHFUL ? " faithful" : " accurate")
                        << (interleaved ? " interleaved" : " split") << " threads " << threads;
                }
            }
        }
    }
}

// run_transform (no plan: the last pass never reorders) at 2^15 and 3^10.
TEST(ReorderTiles, BufferedExchangesKeepTheDirectEntrysBits) {
    for (int32_t n : {1 << 15, 59049}) {
        std::vector<double> outputs[2];
        for (int buffered = 0; buffered < 2; ++buffered) {
            const oracle::Series x = oracle::random_series(static_cast<std::size_t>(n), 29);
            std::vector<double> re = x.re;
            std::vector<double> im = x.im;
            engine::buffer_reorder_tiles = buffered == 1;
            run_transform(re.data(), im.data(), n, n, n, -1);
            engine::buffer_reorder_tiles = true;
            outputs[buffered] = re;
            outputs[buffered].insert(outputs[buffered].end(), im.begin(), im.end());
        }
        EXPECT_TRUE(same_bits(outputs[0], outputs[1])) << n;
    }
}

// A float plan's transform of 2^19 points (computed in float), split and
// interleaved.
TEST(ReorderTiles, BufferedExchangesKeepFloatPlansBits) {
    const int64_t n = 1 << 19;
    mixedradixf_plan* plan = nullptr;
    ASSERT_EQ(mixedradixf_plan_dft(&plan, 1, &n, 1, MIXEDRADIX_FORWARD, 0), MIXEDRADIX_OK);
    const oracle::Series x = oracle::random_series(static_cast<std::size_t>(n), 31);
    for (bool interleaved : {false, true}) {
        std::vector<float> outputs[2];
        for (int buffered = 0; buffered < 2; ++buffered) {
            std::vector<float> data(2 * static_cast<std::size_t>(n));
            for (int64_t k = 0; k < n; ++k) {
                data[interleaved ? 2 * k : k] = static_cast<float>(x.re[k]);
                data[interleaved ? 2 * k + 1 : n + k] = static_cast<float>(x.im[k]);
            }
            engine::buffer_reorder_tiles = buffered == 1;
            if (interleaved) {
                mixedradixf_execute_dft(plan, data.data(), data.data());
            } else {
                mixedradixf_execute_split(plan, data.data(), data.data() + n, data.data(), data.data() + n);
            }
            engine::buffer_reorder_tiles = true;
            outputs[buffered] = data;
        }
        EXPECT_EQ(std::memcmp(outputs[0].data(), outputs[1].data(), outputs[0].size() * sizeof(float)), 0)
            << (interleaved ? "interleaved" : "split");
    }
    mixedradixf_plan_destroy(plan);
}

}  // namespace
