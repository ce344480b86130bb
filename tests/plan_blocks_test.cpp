// Plans run in cache-sized units (calls of whole rows or blocks, batches of
// groups through the later passes, ranges of columns on several threads)
// give the bits of the unblocked order: the units shrunk so that small
// transforms cut into many of them, with calls and batches that end short
// (a row count that is no multiple of a call, groups that are no multiple
// of a batch, a last column range narrower than the others), on one thread
// and on three, faithful and accurate, split and interleaved; and every
// line is the long-double DFT of its input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "transform/plan/engine_plan.h"

namespace {

using oracle::Series;

constexpr int32_t unlimited = std::numeric_limits<int32_t>::max();
constexpr engine::BlockTuning unblocked{unlimited, 8, unlimited};

// Sets the units (and lets the plan's threads take any transform) for the
// scope of a test.
class Tuning {
public:
    explicit Tuning(const engine::BlockTuning& blocks) : kept_blocks_(engine::block_tuning), kept_pool_(engine::pool_tuning) {
        engine::block_tuning = blocks;
        engine::pool_tuning.minimum_elements = 0;
    }
    ~Tuning() {
        engine::block_tuning = kept_blocks_;
        engine::pool_tuning = kept_pool_;
    }
    Tuning(const Tuning&) = delete;
    Tuning& operator=(const Tuning&) = delete;

private:
    engine::BlockTuning kept_blocks_;
    engine::PoolTuning kept_pool_;
};

struct Case {
    const char* what;
    int32_t total, length, span;
    int16_t direction;
    engine::BlockTuning blocks;
};

int32_t stride_of(int16_t direction) { return direction < 0 ? -direction : direction; }

// The plan's results on split data and on the same data interleaved.
struct Results {
    Series split;
    std::vector<double> interleaved;
};

Results run_plan(mixedradix_plan* plan, const Series& input) {
    Results r{input, std::vector<double>(2 * input.re.size())};
    for (std::size_t k = 0; k < input.re.size(); ++k) {
        r.interleaved[2 * k] = input.re[k];
        r.interleaved[2 * k + 1] = input.im[k];
    }
    mixedradix_execute(plan, r.split.re.data(), r.split.im.data());
    mixedradix_execute_interleaved(plan, r.interleaved.data());
    return r;
}

// Largest distance of the lines of `got` (split) from the long-double DFT
// of the same lines of `input`: a few lines, each fully or at a few points.
double oracle_distance(const Case& c, const Series& input, const Series& got) {
    const int64_t stride = stride_of(c.direction);
    const int64_t inner = c.span / c.length;
    const int64_t lines = static_cast<int64_t>(c.total) / c.length;
    constexpr int64_t checked_lines = 5;
    constexpr int32_t longest_full_line = 2048;
    constexpr int32_t checked_points = 24;
    const int sign = c.direction < 0 ? -1 : 1;
    double worst = 0.0;
    for (int64_t i = 0; i < checked_lines; ++i) {
        const int64_t line = i * (lines - 1) / (checked_lines - 1);
        const int64_t block = line / inner;
        const int64_t column = line % inner;
        const auto at = [&](int64_t j) { return (block * c.span + j * inner + column) * stride; };
        Series x{std::vector<double>(c.length), std::vector<double>(c.length)};
        for (int32_t j = 0; j < c.length; ++j) {
            x.re[j] = input.re[at(j)];
            x.im[j] = input.im[at(j)];
        }
        const bool full = c.length <= longest_full_line;
        const std::vector<oracle::Complex> want = full ? oracle::direct_dft(x, sign) : std::vector<oracle::Complex>{};
        const int32_t points = full ? c.length : checked_points;
        for (int32_t p = 0; p < points; ++p) {
            const int32_t k = full ? p : static_cast<int32_t>(static_cast<int64_t>(p) * (c.length - 1) / (points - 1));
            const oracle::Complex w = full ? want[k] : oracle::direct_dft_point(x, sign, k);
            worst = std::max({worst, static_cast<double>(std::fabs(got.re[at(k)] - w.real())),
                              static_cast<double>(std::fabs(got.im[at(k)] - w.imag()))});
        }
    }
    return worst;
}

void expect_blocked_equals_unblocked(const Case& c, unsigned flags) {
    const std::string label = std::string(c.what) + (flags == MIXEDRADIX_ACCURATE ? ", accurate" : ", faithful");
    const Series input = oracle::random_series(static_cast<std::size_t>(c.total) * stride_of(c.direction), 41);
    mixedradix_plan* plan = nullptr;
    ASSERT_EQ(engine::create_strided_plan(&plan, c.total, c.length, c.span, c.direction, flags), MIXEDRADIX_OK) << label;
    Results want;
    {
        const Tuning whole(unblocked);
        want = run_plan(plan, input);
    }
    if (flags == MIXEDRADIX_FAITHFUL) {  // the direct entry's bits
        Series direct = input;
        run_transform(direct.re.data(), direct.im.data(), c.total, c.length, c.span, c.direction);
        EXPECT_TRUE(direct.re == want.split.re && direct.im == want.split.im) << label;
    }
    for (int threads : {1, 3}) {
        ASSERT_EQ(mixedradix_plan_set_threads(plan, threads), MIXEDRADIX_OK);
        const Tuning small(c.blocks);
        const Results got = run_plan(plan, input);
        EXPECT_TRUE(got.split.re == want.split.re && got.split.im == want.split.im)
            << label << ", " << threads << " threads";
        EXPECT_TRUE(got.interleaved == want.interleaved) << label << ", " << threads << " threads, interleaved";
    }
    mixedradix_plan_destroy(plan);
    const double tolerance = 1e-13 * c.length;
    EXPECT_LT(oracle_distance(c, input, want.split), tolerance) << label;
}

TEST(PlanBlocks, SmallUnitsGiveTheUnblockedBits) {
    const Case cases[] = {
        // Rows: calls of 3 rows, the last call of one (37 = 12 * 3 + 1).
        {"37 rows of 64", 37 * 64, 64, 64, -1, {200, 8, 1 << 18}},
        // Rows with a square-free stage, strided: calls of 3 rows, the last of 2.
        {"23 rows of 30, stride 2", 23 * 30, 30, 30, 2, {100, 8, 1 << 18}},
        // Rows one per call (from 1024 points), the last pass reordering.
        {"5 rows of 1024", 5 * 1024, 1024, 1024, 1, {3000, 8, 1 << 18}},
        // Blocks of 5 columns each a call of its own, their later passes in
        // batches of groups that end inside a block's group range.
        {"3 blocks of 72 x 5", 3 * 360, 72, 360, -1, {70, 8, 1 << 18}},
        {"4 blocks of 16 x 12", 4 * 192, 16, 192, 1, {50, 8, 1 << 18}},
        {"2 blocks of 49 x 11, stride 3", 2 * 539, 49, 539, -3, {130, 8, 1 << 18}},
        // One-dimensional transforms, the later passes in batches (the last
        // one shorter), the last pass too (on one thread and on three;
        // accurate plans read their tabulated factors in every batch).
        {"1024 points", 1024, 1024, 1024, -1, {100, 8, 0}},
        {"7776 points", 7776, 7776, 7776, 1, {500, 8, 0}},
        {"11025 points, stride 2", 11025, 11025, 11025, -2, {999, 8, 0}},
        // A dimension with others inside: on three threads ranges of 512
        // columns, the last one of 4 (fewer than a cache line's 8).
        {"16 x 1540 columns", 16 * 1540, 16, 16 * 1540, -1, {100, 8, 1 << 18}},
    };
    for (const Case& c : cases) {
        for (unsigned flags : {MIXEDRADIX_FAITHFUL, MIXEDRADIX_ACCURATE}) expect_blocked_equals_unblocked(c, flags);
    }
}

}  // namespace
