// The column kernels give each column the bits of its pair kernel: the
// kernels on their own for every length, both directions and layouts; and
// the accurate plans that run them (the columns of multi-variable plans,
// blocks with an odd number of columns, element strides
// that keep the pair kernels, rank-2 plans, threads) against each column
// transformed alone by the 1-D plan.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "transform/kernels/short/kernel_list.h"
#include "transform/kernels/short_columns.h"
#include "transform/kernels/short_kernels.h"
#include "transform/threads/pool_transform.h"

namespace {

// Random parts with signed zeros among them; kind 1: every part -0, kind
// 2: +0 and -0 in turn (a kernel that skipped a multiplication by 1 or an
// addition of 0 would change the signs of zero sums).
std::vector<double> test_parts(std::size_t count, uint32_t seed, int kind = 0) {
    if (kind == 1) return std::vector<double>(count, -0.0);
    std::vector<double> parts(count);
    for (std::size_t k = 0; k < count; ++k) parts[k] = k % 2 == 0 ? 0.0 : -0.0;
    if (kind == 2) return parts;
    const oracle::Series x = oracle::random_series(count, seed);
    parts = x.re;
    for (std::size_t k = 0; k < count; k += 7) parts[k] = (k / 7) % 2 == 0 ? 0.0 : -0.0;
    return parts;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Every length's column kernel on three groups of columns of a block of
// `width` columns (the last one left alone), against the pair kernel run on
// each column.
TEST(ShortColumns, EveryKernelGivesThePairKernelsBits) {
    if (engine::short_column_kernel_for(64) == nullptr) GTEST_SKIP() << "no AVX2: the plans keep the pair kernels";
    constexpr int64_t groups = 3;
    constexpr int64_t width = groups * engine::short_column_group + 1;
    int kernels = 0;
    for (int32_t n = 2; n <= 64; ++n) {
        const engine::ShortColumnSet* columns = engine::short_column_kernel_for(n);
        if (columns == nullptr) continue;
        ++kernels;
        const engine::ShortKernelSet* pairs = engine::short_kernel_for(n);
        ASSERT_NE(pairs, nullptr) << n;
        for (const int kind : {0, 1, 2}) {
            for (const bool interleaved : {false, true}) {
                for (const bool forward : {false, true}) {
                    const int64_t scale = interleaved ? 2 : 1;
                    const std::size_t doubles = static_cast<std::size_t>(scale * width * n);
                    std::vector<double> re = test_parts(doubles, static_cast<uint32_t>(n), kind);
                    std::vector<double> im = test_parts(doubles, static_cast<uint32_t>(n + 1000), kind == 2 ? 1 : kind);
                    std::vector<double> want_re = re, want_im = im;
                    double* im_at = interleaved ? re.data() + 1 : im.data();
                    double* want_im_at = interleaved ? want_re.data() + 1 : want_im.data();
                    const std::ptrdiff_t point = scale * width;
                    for (int64_t c = 0; c + 1 < width; ++c) {
                        pairs->get(interleaved, forward)(want_re.data() + scale * c, want_im_at + scale * c, point,
                                                         want_re.data() + scale * c, want_im_at + scale * c, point);
                    }
                    columns->get(interleaved, forward)(re.data(), im_at, point, groups);
                    const std::string what = "n " + std::to_string(n) + " data " + std::to_string(kind) +
                                             " interleaved " + std::to_string(interleaved) + " forward " +
                                             std::to_string(forward);
                    EXPECT_TRUE(same_bits(re, want_re)) << what;
                    EXPECT_TRUE(same_bits(im, want_im)) << what;
                }
            }
        }
    }
#define MIXEDRADIX_COUNT_LENGTH(n) +1
    EXPECT_EQ(kernels,
              0 MIXEDRADIX_SHORT_STRAIGHT_LENGTHS(MIXEDRADIX_COUNT_LENGTH));  // every straight-line length
#undef MIXEDRADIX_COUNT_LENGTH
}

// A multi-variable case: `blocks` blocks of `columns` columns of n points.
struct ColumnCase {
    int32_t n;
    int32_t columns;
    int32_t blocks;
};

constexpr ColumnCase column_cases[] = {
    {64, 64, 1}, {64, 3, 2}, {16, 7, 3}, {5, 4, 1}, {60, 13, 2}, {32, 9, 1}, {2, 5, 4}, {49, 8, 1}, {63, 17, 1},
};

// Each column of the data transformed alone by an accurate 1-D plan of n
// points (the pair kernel): data as split parts of blocks of columns.
void columns_one_by_one(const ColumnCase& c, int16_t direction, std::vector<double>& re, std::vector<double>& im) {
    mixedradix_plan* one = nullptr;
    ASSERT_EQ(mixedradix_plan_create(&one, c.n, c.n, c.n, direction, MIXEDRADIX_ACCURATE), MIXEDRADIX_OK);
    std::vector<double> line_re(static_cast<std::size_t>(c.n)), line_im(static_cast<std::size_t>(c.n));
    for (int64_t b = 0; b < c.blocks; ++b) {
        for (int64_t col = 0; col < c.columns; ++col) {
            const int64_t first = b * c.n * c.columns + col;
            for (int64_t j = 0; j < c.n; ++j) {
                line_re[j] = re[first + j * c.columns];
                line_im[j] = im[first + j * c.columns];
            }
            mixedradix_execute(one, line_re.data(), line_im.data());
            for (int64_t j = 0; j < c.n; ++j) {
                re[first + j * c.columns] = line_re[j];
                im[first + j * c.columns] = line_im[j];
            }
        }
    }
    mixedradix_plan_destroy(one);
}

std::vector<double> interleave(const std::vector<double>& re, const std::vector<double>& im) {
    std::vector<double> pairs(2 * re.size());
    for (std::size_t k = 0; k < re.size(); ++k) {
        pairs[2 * k] = re[k];
        pairs[2 * k + 1] = im[k];
    }
    return pairs;
}

// Multi-variable accurate plans, split and interleaved, on one thread and
// on three (every column range shared out), give each column the bits of
// the 1-D plan; so do the same columns at element stride 2 (guru), which
// keep the pair kernels.
TEST(ShortColumns, PlansGiveEachColumnTheOneDimensionBits) {
    const engine::PoolTuning kept = engine::pool_tuning;
    for (const ColumnCase& c : column_cases) {
        const int64_t total = int64_t{c.n} * c.columns * c.blocks;
        const std::size_t count = static_cast<std::size_t>(total);
        for (const int16_t direction : {int16_t{-1}, int16_t{1}}) {
            const std::vector<double> re = test_parts(count, static_cast<uint32_t>(c.n * 31 + c.columns));
            const std::vector<double> im = test_parts(count, static_cast<uint32_t>(c.n * 37 + c.blocks));
            std::vector<double> want_re = re, want_im = im;
            columns_one_by_one(c, direction, want_re, want_im);
            const std::vector<double> want_pairs = interleave(want_re, want_im);
            const std::string what = "n " + std::to_string(c.n) + " columns " + std::to_string(c.columns) + " blocks " +
                                     std::to_string(c.blocks) + " direction " + std::to_string(direction);

            mixedradix_plan* plan = nullptr;
            ASSERT_EQ(mixedradix_plan_create(&plan, static_cast<int32_t>(total), c.n, c.n * c.columns, direction,
                                             MIXEDRADIX_ACCURATE),
                      MIXEDRADIX_OK);
            for (const int threads : {1, 3}) {
                ASSERT_EQ(mixedradix_plan_set_threads(plan, threads), MIXEDRADIX_OK);
                engine::pool_tuning.minimum_elements = 0;  // the columns shared among the threads
                std::vector<double> got_re = re, got_im = im;
                mixedradix_execute(plan, got_re.data(), got_im.data());
                EXPECT_TRUE(same_bits(got_re, want_re) && same_bits(got_im, want_im))
                    << what << " split, threads " << threads;
                std::vector<double> pairs = interleave(re, im);
                mixedradix_execute_interleaved(plan, pairs.data());
                EXPECT_TRUE(same_bits(pairs, want_pairs)) << what << " interleaved, threads " << threads;
                engine::pool_tuning = kept;
            }
            mixedradix_plan_destroy(plan);

            // The columns of one block as a guru plan of one dimension and
            // a batch of neighbouring columns (straight from the execute),
            // in and out of place, split and interleaved.
            if (c.blocks == 1) {
                const mixedradix_iodim along{c.n, c.columns, c.columns};
                const mixedradix_iodim across{c.columns, 1, 1};
                mixedradix_plan* guru = nullptr;
                ASSERT_EQ(mixedradix_plan_guru(&guru, 1, &along, 1, &across, direction, 0), MIXEDRADIX_OK);
                std::vector<double> pairs = interleave(re, im);
                std::vector<double> out_pairs(pairs.size());
                mixedradix_execute_dft(guru, pairs.data(), out_pairs.data());
                EXPECT_TRUE(same_bits(out_pairs, want_pairs)) << what << " guru columns, out of place";
                mixedradix_execute_dft(guru, pairs.data(), pairs.data());
                EXPECT_TRUE(same_bits(pairs, want_pairs)) << what << " guru columns, in place";
                std::vector<double> got_re = re, got_im = im;
                mixedradix_execute_split(guru, got_re.data(), got_im.data(), got_re.data(), got_im.data());
                EXPECT_TRUE(same_bits(got_re, want_re) && same_bits(got_im, want_im)) << what << " guru columns, split";
                mixedradix_plan_destroy(guru);
            }

            // The same columns at element stride 2 (every other element):
            // pair kernels, the same bits.
            const mixedradix_iodim dim{c.n, 2 * c.columns, 2 * c.columns};
            const mixedradix_iodim many[2] = {{c.columns, 2, 2}, {c.blocks, 2 * c.n * c.columns, 2 * c.n * c.columns}};
            mixedradix_plan* strided = nullptr;
            ASSERT_EQ(mixedradix_plan_guru(&strided, 1, &dim, 2, many, direction, 0), MIXEDRADIX_OK);
            std::vector<double> spread(4 * count, 7.0), spread_want(4 * count, 7.0);
            for (std::size_t k = 0; k < count; ++k) {
                spread[4 * k] = re[k];
                spread[4 * k + 1] = im[k];
                spread_want[4 * k] = want_re[k];
                spread_want[4 * k + 1] = want_im[k];
            }
            mixedradix_execute_dft(strided, spread.data(), spread.data());
            EXPECT_TRUE(same_bits(spread, spread_want)) << what << " element stride 2";
            mixedradix_plan_destroy(strided);
        }
    }
}

// A rank-2 accurate plan of n x columns (its columns by the column kernels,
// then its rows) gives the bits of the columns one by one and then each row
// by the 1-D plan, on one thread and on three.
TEST(ShortColumns, RankTwoPlanGivesColumnsThenRows) {
    const engine::PoolTuning kept = engine::pool_tuning;
    for (const ColumnCase& c : column_cases) {
        if (c.blocks != 1) continue;
        const std::size_t count = static_cast<std::size_t>(c.n) * c.columns;
        const std::vector<double> re = test_parts(count, static_cast<uint32_t>(c.n + 5));
        const std::vector<double> im = test_parts(count, static_cast<uint32_t>(c.columns + 9));
        std::vector<double> want_re = re, want_im = im;
        columns_one_by_one(c, -1, want_re, want_im);
        std::vector<double> want = interleave(want_re, want_im);
        const int64_t row_length = c.columns;
        mixedradix_plan* row = nullptr;
        ASSERT_EQ(mixedradix_plan_dft(&row, 1, &row_length, 1, MIXEDRADIX_FORWARD, 0), MIXEDRADIX_OK);
        for (int32_t j = 0; j < c.n; ++j) {
            double* at = want.data() + 2 * static_cast<std::ptrdiff_t>(j) * c.columns;
            mixedradix_execute_dft(row, at, at);
        }
        mixedradix_plan_destroy(row);
        const int64_t shape[2] = {c.n, c.columns};
        mixedradix_plan* grid = nullptr;
        ASSERT_EQ(mixedradix_plan_dft(&grid, 2, shape, 1, MIXEDRADIX_FORWARD, 0), MIXEDRADIX_OK);
        for (const int threads : {1, 3}) {
            ASSERT_EQ(mixedradix_plan_set_threads(grid, threads), MIXEDRADIX_OK);
            engine::pool_tuning.minimum_elements = 0;
            std::vector<double> got = interleave(re, im);
            mixedradix_execute_dft(grid, got.data(), got.data());
            EXPECT_TRUE(same_bits(got, want)) << "n " << c.n << " x " << c.columns << ", threads " << threads;
            engine::pool_tuning = kept;
        }
        mixedradix_plan_destroy(grid);
    }
}

}  // namespace
