// The kernels in scalar lanes and in the widest lanes the processor runs
// (AVX2) give the same bits: run_transform, faithful and accurate plans,
// split and interleaved, for lengths and shapes that reach every kernel path
// (the radix-4 last pass joined to the reordering and its lanes from the
// plan's table, the radix-2 mirrors, the factor-3 and -5 sweeps joined to the
// rotation, the general odd pass, the rotation between passes, columns and
// strides).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "transform/plan/engine_plan.h"
#include "transform/simd/lanes.h"

namespace {

using oracle::Series;

struct LaneCase {
    int32_t total;
    int32_t length;
    int32_t span;
    int16_t direction;
};

// How a case is run.
enum class Runner { run_transform, faithful_split, faithful_interleaved, accurate_split, accurate_interleaved };

Series run_case(const LaneCase& c, Runner runner) {
    const int32_t stride = c.direction < 0 ? -c.direction : c.direction;
    Series x = oracle::random_series(static_cast<std::size_t>(c.total) * stride, c.length);
    if (runner == Runner::run_transform) {
        run_transform(x.re.data(), x.im.data(), c.total, c.length, c.span, c.direction);
        return x;
    }
    const bool accurate = runner == Runner::accurate_split || runner == Runner::accurate_interleaved;
    mixedradix_plan* plan = nullptr;
    EXPECT_EQ(engine::create_strided_plan(&plan, c.total, c.length, c.span, c.direction,
                                     accurate ? MIXEDRADIX_ACCURATE : MIXEDRADIX_FAITHFUL),
              MIXEDRADIX_OK);
    if (runner == Runner::faithful_split || runner == Runner::accurate_split) {
        mixedradix_execute(plan, x.re.data(), x.im.data());
    } else {
        std::vector<double> pairs(2 * x.re.size());
        for (std::size_t k = 0; k < x.re.size(); ++k) {
            pairs[2 * k] = x.re[k];
            pairs[2 * k + 1] = x.im[k];
        }
        mixedradix_execute_interleaved(plan, pairs.data());
        for (std::size_t k = 0; k < x.re.size(); ++k) {
            x.re[k] = pairs[2 * k];
            x.im[k] = pairs[2 * k + 1];
        }
    }
    mixedradix_plan_destroy(plan);
    return x;
}

TEST(Lanes, ScalarAndWidestLanesGiveTheSameBits) {
    if (!engine::processor_has_avx2()) GTEST_SKIP() << "no AVX2: both runs would be scalar";
    std::vector<LaneCase> cases;
    // One dimension: powers of 4 and 2 (last pass joined to the reordering
    // up to 2^18, beyond it not), mixed radices, general odd factors.
    for (int32_t n : {4, 16, 1024, 2048, 8192, 1 << 19, 30, 45, 210, 240, 720, 7776, 6561, 15625, 11025, 154, 207,
                      529, 2 * 49 * 13}) {
        for (int16_t direction : {-1, 1}) cases.push_back({n, n, n, direction});
    }
    // Several dimensions (columns inside), repeated blocks, strides.
    for (int16_t direction : {-1, 1, -2, 3}) {
        cases.push_back({12 * 30, 12, 12 * 30, direction});
        cases.push_back({12 * 30, 30, 30, direction});
        cases.push_back({64 * 64, 64, 64 * 64, direction});
        cases.push_back({16 * 9 * 25, 9, 9 * 25, direction});
        cases.push_back({1024, 1024, 1024, direction});
        cases.push_back({4 * 210, 210, 210, direction});
        cases.push_back({8 * 1024, 8, 8 * 1024, direction});
    }
    for (const LaneCase& c : cases) {
        for (Runner runner : {Runner::run_transform, Runner::faithful_split, Runner::faithful_interleaved,
                              Runner::accurate_split, Runner::accurate_interleaved}) {
            const Series widest = run_case(c, runner);
            engine::scalar_lanes_only = true;
            const Series scalar = run_case(c, runner);
            engine::scalar_lanes_only = false;
            const std::string label = "total " + std::to_string(c.total) + " length " + std::to_string(c.length) +
                                      " span " + std::to_string(c.span) + " direction " +
                                      std::to_string(c.direction) + " runner " +
                                      std::to_string(static_cast<int>(runner));
            EXPECT_EQ(widest.re, scalar.re) << label;
            EXPECT_EQ(widest.im, scalar.im) << label;
        }
    }
}

}  // namespace
