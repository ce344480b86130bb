// Passes fused into one sweep give the bits of the passes one by one: three
// radix-2 passes in a row (2^(4k+3)), and a radix-4 pass with the single
// radix-2 pass after it (32 and 512; from 8192 on the groups are too
// large). Odd powers of two from 8 to 2^21, both directions, split and
// interleaved, faithful and accurate plans, one thread, every pass split
// finely among three threads and the large transforms' shipped split on
// four; columns, strides, repeated blocks and other lengths whose factor
// lists hold three 2s in a row or a 4 before a single 2; float plans.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "plan_bits.h"
#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "transform/kernels/faithful_short.h"
#include "transform/kernels/fused_radix2.h"
#include "transform/kernels/fused_radix42.h"
#include "transform/plan/engine_plan.h"
#include "transform/threads/pool_transform.h"
#include "transform/twiddles/exact_rotation.h"

namespace {

struct Shape {
    int32_t total, length, span;
    int16_t direction;
};

// How a plan's pool shares the work: as shipped, or every pass split into
// single units, three tasks per thread.
struct Crew {
    int threads;
    bool fine;
};

// Sets the fused step on or off (and the pool's tuning) for one run; the
// faithful plans of 8 and 32 points keep their passes (no straight-line
// kernel), so that the step runs for them.
class Setting {
public:
    Setting(bool fused, bool fine) : kept_(engine::pool_tuning) {
        engine::fuse_radix2_passes = fused;
        engine::fuse_radix4_radix2_passes = fused;
        engine::faithful_short_kernels = false;
        if (fine) engine::pool_tuning = {0, 1, 1, 3, 1};
    }
    ~Setting() {
        engine::fuse_radix2_passes = true;
        engine::fuse_radix4_radix2_passes = true;
        engine::faithful_short_kernels = true;
        engine::pool_tuning = kept_;
    }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

private:
    engine::PoolTuning kept_;
};

int32_t log2_of(int32_t n) {
    int32_t e = 0;
    while ((1 << e) < n) ++e;
    return e;
}

// True for the lengths 2^(4k+3), whose factor lists hold three 2s in a row.
bool fuses(int32_t n) { return log2_of(n) % 4 == 3; }

// True for the lengths 2^(4k+1) 32 and 512 (4...4 2 4...4), whose radix-4
// pass before the 2 runs on groups of at most 256 elements.
bool fuses42(int32_t n) { return n == 32 || n == 512; }

int32_t stride_of(int16_t direction) { return direction < 0 ? -direction : direction; }

// Random data, or (sparse) mostly signed zeros with a few ones: the
// unturned butterflies of offset 0 keep the signs of zero differences that
// a turn by (1, 0) would change.
oracle::Series input(std::size_t size, bool sparse) {
    oracle::Series x = oracle::random_series(size, 17);
    if (!sparse) return x;
    // Signs of zero from the random data's signs; a one at 1 % of the places.
    for (std::size_t k = 0; k < size; ++k) {
        const bool one = (k * 2654435761u) % 100 == 0;
        x.re[k] = one ? 1.0 : (x.re[k] < 0 ? -0.0 : 0.0);
        x.im[k] = x.im[k] < 0 ? -0.0 : 0.0;
    }
    return x;
}

// The double plan's output, split or interleaved, as doubles.
std::vector<double> double_plan(const Shape& s, unsigned flags, bool interleaved, const Crew& crew, bool fused,
                                bool sparse = false) {
    const oracle::Series x = input(static_cast<std::size_t>(s.total) * stride_of(s.direction), sparse);
    const Setting setting(fused, crew.fine);  // before the plan: it chooses its steps and its short kernel when made
    mixedradix_plan* plan = nullptr;
    EXPECT_EQ(engine::create_strided_plan(&plan, s.total, s.length, s.span, s.direction, flags), MIXEDRADIX_OK);
    if (plan == nullptr) return {};
    EXPECT_EQ(mixedradix_plan_set_threads(plan, crew.threads), MIXEDRADIX_OK);
    std::vector<double> out = test_support::plan_output_bits(plan, x, interleaved);
    mixedradix_plan_destroy(plan);
    return out;
}

// A float plan's output of the shape (n elements), interleaved or split.
std::vector<float> float_plan(const std::vector<int64_t>& shape, int sign, bool interleaved, int threads,
                              bool fused) {
    int64_t n = 1;
    for (int64_t d : shape) n *= d;
    const oracle::Series x = oracle::random_series(static_cast<std::size_t>(n), 29);
    std::vector<float> data(2 * static_cast<std::size_t>(n));
    for (int64_t k = 0; k < n; ++k) {
        data[interleaved ? 2 * k : k] = static_cast<float>(x.re[k]);
        data[interleaved ? 2 * k + 1 : n + k] = static_cast<float>(x.im[k]);
    }
    const Setting setting(fused, false);  // before the plan: it chooses its steps when made
    mixedradixf_plan* plan = nullptr;
    EXPECT_EQ(mixedradixf_plan_dft(&plan, static_cast<int>(shape.size()), shape.data(), 1, sign, 0), MIXEDRADIX_OK);
    if (plan == nullptr) return {};
    EXPECT_EQ(mixedradixf_plan_set_threads(plan, threads), MIXEDRADIX_OK);
    if (interleaved) {
        mixedradixf_execute_dft(plan, data.data(), data.data());
    } else {
        mixedradixf_execute_split(plan, data.data(), data.data() + n, data.data(), data.data() + n);
    }
    mixedradixf_plan_destroy(plan);
    return data;
}

template <typename T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
    return !a.empty() && a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

void expect_fused_same_bits(const Shape& s, const std::vector<Crew>& crews, bool sparse = false) {
    for (unsigned flags : {unsigned{MIXEDRADIX_FAITHFUL}, unsigned{MIXEDRADIX_ACCURATE}}) {
        for (bool interleaved : {false, true}) {
            for (const Crew& crew : crews) {
                const std::vector<double> passes = double_plan(s, flags, interleaved, crew, false, sparse);
                const std::vector<double> fused = double_plan(s, flags, interleaved, crew, true, sparse);
                EXPECT_TRUE(same_bits(passes, fused))
                    << s.total << " " << s.length << " " << s.span << " dir " << s.direction
                    << (flags == MIXEDRADIX_FAITHFUL ? " faithful" : " accurate")
                    << (interleaved ? " interleaved" : " split") << " threads " << crew.threads
                    << (crew.fine ? " fine" : "") << (sparse ? " signed zeros" : "");
            }
        }
    }
}

TEST(FusedRadix2, OddPowersOfTwoKeepTheBitsOfThePasses) {
    for (int32_t e = 3; e <= 21; e += 2) {
        const int32_t n = 1 << e;
        // Above 2^15: the shipped split of a fusing length, one thread for the others.
        const std::vector<Crew> crews = n <= (1 << 15) ? std::vector<Crew>{{1, false}, {3, true}}
                                        : fuses(n) || fuses42(n) ? std::vector<Crew>{{1, false}, {4, false}}
                                                       : std::vector<Crew>{{1, false}};
        for (int16_t direction : {-1, 1}) expect_fused_same_bits({n, n, n, direction}, crews);
    }
}

TEST(FusedRadix2, ColumnsStridesBlocksAndOtherLengthsKeepTheBits) {
    const std::vector<Crew> crews{{1, false}, {3, true}};
    for (int16_t direction : {-1, 1, -2, 3}) {
        expect_fused_same_bits({128 * 6, 128, 128 * 6, direction}, crews);    // 6 columns
        expect_fused_same_bits({2048 * 9, 2048, 2048 * 9, direction}, crews); // 9 columns
        expect_fused_same_bits({8 * 5, 8, 8 * 5, direction}, crews);          // 5 columns of 8 points
        expect_fused_same_bits({128 * 5, 128, 128, direction}, crews);        // 5 blocks
        expect_fused_same_bits({72, 72, 72, direction}, crews);               // 3 2 2 2 3
        expect_fused_same_bits({200 * 3, 200, 200, direction}, crews);        // 5 2 2 2 5
        expect_fused_same_bits({32 * 6, 32, 32 * 6, direction}, crews);       // 4 2 4, 6 columns
        expect_fused_same_bits({512 * 2, 512, 512 * 2, direction}, crews);    // 4 4 2 4 4, 2 columns
        expect_fused_same_bits({512 * 3, 512, 512, direction}, crews);        // 3 blocks
        expect_fused_same_bits({96, 96, 96, direction}, crews);               // 4 2 3 4
        expect_fused_same_bits({192 * 2, 192, 192 * 2, direction}, crews);    // 4 2 3 2 4
        expect_fused_same_bits({160, 160, 160, direction}, crews);            // 4 2 5 4
    }
    // A dimension with others inside it, large enough for the pool's ranges
    // of columns and batches of groups.
    expect_fused_same_bits({2048 * 64, 2048, 2048 * 64, -1}, {{1, false}, {4, false}});
    expect_fused_same_bits({128 * 2048, 2048, 2048, 1}, {{1, false}, {4, false}});
    expect_fused_same_bits({512 * 256, 512, 512, 1}, {{1, false}, {4, false}});
}

// Groups of 2049 to 4096 elements with columns fuse in interleaved data
// and keep the passes in split parts: the two layouts still give the same
// bits (128 points across 128 and 96 columns, two blocks of 100, strides
// 1 and 3; one thread and three).
TEST(FusedRadix2, SplitColumnsKeepTheBitsOfTheInterleavedStep) {
    const Shape shapes[] = {{128 * 128, 128, 128 * 128, -1},
                            {128 * 96, 128, 128 * 96, 1},
                            {2 * 128 * 100, 128, 128 * 100, -1},
                            {128 * 96, 128, 128 * 96, 3}};
    for (const Shape& s : shapes) {
        for (unsigned flags : {unsigned{MIXEDRADIX_FAITHFUL}, unsigned{MIXEDRADIX_ACCURATE}}) {
            for (const Crew& crew : {Crew{1, false}, Crew{3, true}}) {
                const std::vector<double> split = double_plan(s, flags, false, crew, true);
                const std::vector<double> pairs = double_plan(s, flags, true, crew, true);
                ASSERT_EQ(split.size(), pairs.size());
                const std::size_t n = split.size() / 2;
                std::vector<double> as_split(pairs.size());
                for (std::size_t k = 0; k < n; ++k) {
                    as_split[k] = pairs[2 * k];
                    as_split[n + k] = pairs[2 * k + 1];
                }
                EXPECT_TRUE(same_bits(split, as_split))
                    << s.total << " " << s.span << " dir " << s.direction << " threads " << crew.threads
                    << (flags == MIXEDRADIX_FAITHFUL ? " faithful" : " accurate");
            }
        }
    }
}

TEST(FusedRadix2, SignedZerosKeepTheirSigns) {
    for (int32_t n : {8, 32, 128, 512, 2048}) {
        for (int16_t direction : {-1, 1}) {
            expect_fused_same_bits({n, n, n, direction}, {{1, false}}, true);
            expect_fused_same_bits({n * 6, n, n * 6, direction}, {{1, false}}, true);
        }
    }
}

// Plans made with a larger group limit run the radix-4 and radix-2 step on
// groups of 512 and 2048 points (8192, 2^17) and 1024 elements (32 points
// across 32 columns), with the passes' bits too.
TEST(FusedRadix2, LargerRadixFourAndTwoGroupsKeepTheBits) {
    const int32_t kept = engine::fused42_group_elements;
    engine::fused42_group_elements = 4096;
    for (int16_t direction : {-1, 1}) {
        const long before = engine::fused_radix42_steps;
        expect_fused_same_bits({8192, 8192, 8192, direction}, {{1, false}, {3, true}});
        expect_fused_same_bits({1 << 17, 1 << 17, 1 << 17, direction}, {{1, false}, {4, false}});
        expect_fused_same_bits({32 * 32, 32, 32 * 32, direction}, {{1, false}, {3, true}}, true);
        EXPECT_GT(engine::fused_radix42_steps, before);
    }
    engine::fused42_group_elements = kept;
}

TEST(FusedRadix2, FloatPlansKeepTheBits) {
    // 256 x 2048: the rows' fused step beside a dimension without one.
    const std::vector<std::vector<int64_t>> shapes{{8}, {128}, {2048}, {1 << 15}, {256, 2048}};
    const long before = engine::fused_radix2_steps;
    float_plan({128}, MIXEDRADIX_FORWARD, false, 1, true);
    EXPECT_GT(engine::fused_radix2_steps, before);  // the fused step ran, on this thread
    for (const std::vector<int64_t>& n : shapes) {
        for (int sign : {MIXEDRADIX_FORWARD, MIXEDRADIX_BACKWARD}) {
            for (bool interleaved : {false, true}) {
                for (int threads : {1, 4}) {
                    EXPECT_TRUE(same_bits(float_plan(n, sign, interleaved, threads, false),
                                          float_plan(n, sign, interleaved, threads, true)))
                        << n.back() << " (rank " << n.size() << ") sign " << sign
                        << (interleaved ? " interleaved" : " split") << " threads "
                        << threads;
                }
            }
        }
    }
}

// The sweep reading a plan's rows (fill_fused_rows, float and double) gives
// the bits of the sweep gathering the same pairs per call: L points of the
// exact half table across columns, split and interleaved.
template <typename T>
void expect_rows_same_bits_as_gathered(int32_t points, int32_t columns, bool interleaved) {
    const int32_t half_entries = points / 2 + 1;
    std::vector<double> dc(half_entries), ds(half_entries);
    engine::exact_turn_table(half_entries, points, dc.data(), ds.data());
    std::vector<T> c(dc.begin(), dc.end()), s(ds.begin(), ds.end());
    if constexpr (std::is_same_v<T, float>) engine::exact_turn_table_float(half_entries, points, c.data(), s.data());
    const int32_t stride = interleaved ? 2 : 1;
    const int32_t groups = 3;
    engine::FusedRadix2Step<T> step{points * columns * stride, columns * stride, stride, groups, interleaved, {}};
    for (int32_t p = 0; p < 3; ++p) {
        const int32_t at = points >> p;
        step.pass[p] = engine::Radix2Pairs<T>{c.data(), s.data(), 0, points / at, at / 2};
    }
    const std::size_t entries = static_cast<std::size_t>(engine::fused_rows) * (points / 8);
    std::vector<T> rows(2 * entries);
    engine::fill_fused_rows(step, rows.data(), rows.data() + entries);
    const std::size_t size = static_cast<std::size_t>(points) * columns * groups;
    const oracle::Series x = oracle::random_series(size, 41);
    std::vector<T> gathered(2 * size);
    for (std::size_t k = 0; k < size; ++k) {
        gathered[interleaved ? 2 * k : k] = static_cast<T>(x.re[k]);
        gathered[interleaved ? 2 * k + 1 : size + k] = static_cast<T>(x.im[k]);
    }
    std::vector<T> tabulated = gathered;
    const std::size_t im = interleaved ? 1 : size;
    engine::fused_radix2_sweep(step, gathered.data(), gathered.data() + im, engine::whole_work);
    step.rows_c = rows.data();
    step.rows_s = rows.data() + entries;
    engine::fused_radix2_sweep(step, tabulated.data(), tabulated.data() + im, engine::whole_work);
    EXPECT_TRUE(same_bits(gathered, tabulated))
        << (sizeof(T) == 4 ? "float " : "double ") << points << " points, " << columns << " columns"
        << (interleaved ? " interleaved" : " split");
}

TEST(FusedRadix2, PlanRowsGiveTheBitsOfThePairsGatheredPerCall) {
    for (int32_t points : {8, 128, 2048}) {
        for (int32_t columns : {1, 5}) {
            for (bool interleaved : {false, true}) {
                expect_rows_same_bits_as_gathered<float>(points, columns, interleaved);
                expect_rows_same_bits_as_gathered<double>(points, columns, interleaved);
            }
        }
    }
}

// The step runs where the passes allow it, and only there: plans of the
// lengths 2^(4k+3) (accurate plans of 8 points have a short kernel of
// their own) on groups of at most 4096 elements (2048 in split parts with
// columns), not the direct entry.
TEST(FusedRadix2, RunsForPlansOfThreeRadix2PassesOnly) {
    for (unsigned flags : {unsigned{MIXEDRADIX_FAITHFUL}, unsigned{MIXEDRADIX_ACCURATE}}) {
        for (int32_t e = 3; e <= 13; ++e) {
            const int32_t n = 1 << e;
            const long before = engine::fused_radix2_steps;
            double_plan({n, n, n, -1}, flags, false, {1, false}, true);
            const bool short_kernel = flags == MIXEDRADIX_ACCURATE && n <= 64;
            EXPECT_EQ(engine::fused_radix2_steps - before, fuses(n) && !short_kernel ? 1 : 0) << n << " " << flags;
        }
    }
    // Groups of at most 4096 elements, 2048 in split parts with columns: 128
    // points (groups of 32) across 128 columns fuse interleaved, across 256
    // they keep the passes; split, across 64 they fuse, across 128 not.
    for (bool interleaved : {true, false}) {
        for (int32_t columns : {64, 128, 256}) {
            const long before = engine::fused_radix2_steps;
            double_plan({128 * columns, 128, 128 * columns, -1}, MIXEDRADIX_FAITHFUL, interleaved, {1, false}, true);
            const int32_t widest = interleaved ? 128 : 64;
            EXPECT_EQ(engine::fused_radix2_steps - before, columns <= widest ? 1 : 0)
                << columns << (interleaved ? " interleaved" : " split");
        }
    }
    oracle::Series x = oracle::random_series(128, 3);
    const long before = engine::fused_radix2_steps;
    run_transform(x.re.data(), x.im.data(), 128, 128, 128, -1);
    EXPECT_EQ(engine::fused_radix2_steps, before);
}

// The radix-4 and radix-2 step runs for the lengths 2^(4k+1) 32 and 512
// (accurate plans of 32 points have a short kernel) and lengths with a 4
// before a single 2, on groups of at most 256 elements, not for three 2s in
// a row nor the direct entry.
TEST(FusedRadix2, RadixFourAndTwoRunForPlansOfASingleRadix2Pass) {
    for (unsigned flags : {unsigned{MIXEDRADIX_FAITHFUL}, unsigned{MIXEDRADIX_ACCURATE}}) {
        for (int32_t e = 3; e <= 21; ++e) {
            const int32_t n = 1 << e;
            const long before = engine::fused_radix42_steps;
            double_plan({n, n, n, -1}, flags, false, {1, false}, true);
            const bool short_kernel = flags == MIXEDRADIX_ACCURATE && n <= 64;
            EXPECT_EQ(engine::fused_radix42_steps - before, fuses42(n) && !short_kernel ? 1 : 0) << n << " " << flags;
        }
        // 4 2 3 4, 4 2 3 2 4: one step each; 4 3 2 2 2 3 4: none.
        for (int32_t n : {96, 192, 1152}) {
            const long before = engine::fused_radix42_steps;
            double_plan({n, n, n, -1}, flags, false, {1, false}, true);
            EXPECT_EQ(engine::fused_radix42_steps - before, n == 1152 ? 0 : 1) << n << " " << flags;
        }
    }
    // Groups of 128 points (512 = 4 4 2 4 4) across 2 columns fuse, across
    // 4 they keep the passes.
    for (int32_t columns : {2, 4}) {
        const long before = engine::fused_radix42_steps;
        double_plan({512 * columns, 512, 512 * columns, -1}, MIXEDRADIX_FAITHFUL, false, {1, false}, true);
        EXPECT_EQ(engine::fused_radix42_steps - before, columns == 2 ? 1 : 0) << columns;
    }
    oracle::Series x = oracle::random_series(512, 3);
    const long before = engine::fused_radix42_steps;
    run_transform(x.re.data(), x.im.data(), 512, 512, 512, -1);
    EXPECT_EQ(engine::fused_radix42_steps, before);
}

}  // namespace
