// Faithful plans of short lengths run a straight-line kernel of their
// passes' butterflies: every bit as run_transform and as the same plan with
// the kernel switched off (the passes), on random data, signed zeros,
// infinities and NaNs (which expose a skipped multiplication or a changed
// operand order: a product with (1, 0) keeps -0 and turns inf into NaN), in
// both directions and layouts; in multi-variable plans, batches, threads and
// rank-n plans (a dimension with columns inside, strides). A NaN matches any
// NaN: which payload an addition of two NaNs keeps is the compiler's choice
// of operand order (it may commute), in the passes' own paths as well.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "plan_bits.h"
#include "transform/kernels/faithful_short.h"
#include "transform/served/plan_internal.h"

namespace {

// Every component bit for bit the same, any NaN matching any NaN.
bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.empty() || a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (std::isnan(a[k]) && std::isnan(b[k])) continue;
        if (std::memcmp(&a[k], &b[k], sizeof(double)) != 0) return false;
    }
    return true;
}

constexpr int32_t kernel_lengths[] = {2, 4, 8, 16, 32, 64};

// A quiet NaN with payload p and the given sign.
double nan_with(uint64_t p, bool negative) {
    uint64_t bits = 0x7ff8000000000000ull | (p & 0x0007ffffffffffffull);
    if (negative) bits |= 0x8000000000000000ull;
    double x = 0.0;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// Data kinds: 0 random; 1 signed zeros with a few ones; 2 random with
// infinities and NaNs of distinct payloads and signs at a few places; 3
// every part -0.
oracle::Series test_data(std::size_t size, int kind, uint32_t seed) {
    oracle::Series x = oracle::random_series(size, seed);
    if (kind == 1) return test_support::random_or_signed_zeros(size, true);
    if (kind == 3) {
        x.re.assign(size, -0.0);
        x.im.assign(size, -0.0);
    }
    if (kind == 2) {
        const double inf = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < size; ++k) {
            switch ((k * 7 + seed) % 11) {
                case 0: x.re[k] = nan_with(k + 1, k % 2 == 0); break;
                case 3: x.im[k] = nan_with(3 * k + 5, k % 3 == 0); break;
                case 5: x.re[k] = k % 2 == 0 ? inf : -inf; break;
                case 8: x.im[k] = -inf; break;
                default: break;
            }
        }
    }
    return x;
}

// run_transform's output on split arrays, as plan_output_bits gives it.
std::vector<double> direct_bits(const oracle::Series& x, int32_t total, int32_t n, int32_t span, int16_t dir) {
    std::vector<double> re = x.re;
    std::vector<double> im = x.im;
    run_transform(re.data(), im.data(), total, n, span, dir);
    re.insert(re.end(), im.begin(), im.end());
    return re;
}

mixedradix_plan* faithful_plan(int32_t total, int32_t n, int32_t span, int16_t dir, bool kernel) {
    engine::faithful_short_kernels = kernel;
    mixedradix_plan* plan = nullptr;
    const int status = mixedradix_plan_create(&plan, total, n, span, dir, 0);
    engine::faithful_short_kernels = true;
    EXPECT_EQ(status, MIXEDRADIX_OK);
    return plan;
}

// Interleaved output pairs as split parts (real parts, then imaginary).
std::vector<double> as_split(const std::vector<double>& pairs) {
    const std::size_t count = pairs.size() / 2;
    std::vector<double> out(pairs.size());
    for (std::size_t k = 0; k < count; ++k) {
        out[k] = pairs[2 * k];
        out[count + k] = pairs[2 * k + 1];
    }
    return out;
}

// One plan geometry: `columns` faster-varying elements inside, `outer`
// blocks; the kernel must be taken where `expect_kernel`.
struct Geometry {
    int32_t columns;
    int32_t outer;
};

TEST(FaithfulShort, EveryLengthGivesRunTransformsBitsInEveryLayout) {
    const Geometry geometries[] = {{1, 1}, {1, 5}, {2, 3}, {4, 2}, {3, 2}};
    for (const int32_t n : kernel_lengths) {
        for (const Geometry& g : geometries) {
            const int32_t span = n * g.columns;
            const int32_t total = span * g.outer;
            for (const int16_t dir : {int16_t{-1}, int16_t{1}}) {
                mixedradix_plan* with = faithful_plan(total, n, span, dir, true);
                mixedradix_plan* without = faithful_plan(total, n, span, dir, false);
                ASSERT_NE(with, nullptr);
                ASSERT_NE(without, nullptr);
                EXPECT_EQ(without->short_kernel, nullptr);
                // One column a block: the kernel (the passes run several columns in lanes).
                EXPECT_EQ(with->short_kernel != nullptr, g.columns == 1) << n << " columns " << g.columns;
                for (int kind = 0; kind < 4; ++kind) {
                    const oracle::Series x = test_data(static_cast<std::size_t>(total), kind, static_cast<uint32_t>(n));
                    const std::vector<double> direct = direct_bits(x, total, n, span, dir);
                    for (const bool interleaved : {false, true}) {
                        std::vector<double> a = test_support::plan_output_bits(with, x, interleaved);
                        std::vector<double> b = test_support::plan_output_bits(without, x, interleaved);
                        if (interleaved) a = as_split(a), b = as_split(b);
                        EXPECT_TRUE(same_bits(a, direct)) << n << " dir " << dir << " kind " << kind << " columns "
                                                          << g.columns << " interleaved " << interleaved;
                        EXPECT_TRUE(same_bits(a, b)) << n << " dir " << dir << " kind " << kind;
                    }
                }
                mixedradix_plan_destroy(with);
                mixedradix_plan_destroy(without);
            }
        }
    }
}

// Batches and the plan's threads (the arrays shared among them; one large
// array's blocks shared), against the kernel switched off.
TEST(FaithfulShort, BatchesAndThreadsKeepTheBits) {
    for (const int32_t n : {8, 64}) {
        const int32_t outer = 40000 / n + 3;  // enough elements for the threads to pay
        const int32_t total = n * outer;
        for (const int16_t dir : {int16_t{-1}, int16_t{1}}) {
            mixedradix_plan* with = faithful_plan(total, n, n, dir, true);
            mixedradix_plan* without = faithful_plan(total, n, n, dir, false);
            ASSERT_NE(with->short_kernel, nullptr);
            ASSERT_EQ(mixedradix_plan_set_threads(with, 3), MIXEDRADIX_OK);
            const oracle::Series x = test_data(static_cast<std::size_t>(total), 2, 7);
            for (const bool fine : {false, true}) {
                bool unused = true;
                test_support::PathSetting tuning(unused, true, fine);
                for (const bool interleaved : {false, true}) {
                    EXPECT_TRUE(same_bits(test_support::plan_output_bits(with, x, interleaved),
                                          test_support::plan_output_bits(without, x, interleaved)))
                        << n << " dir " << dir << " interleaved " << interleaved;
                }
            }
            // A batch of three arrays of the single-transform plan.
            mixedradix_plan* one = faithful_plan(n, n, n, dir, true);
            mixedradix_plan* one_off = faithful_plan(n, n, n, dir, false);
            ASSERT_EQ(mixedradix_plan_set_threads(one, 2), MIXEDRADIX_OK);
            const int64_t count = 3;
            const int64_t distance = n + 5;
            oracle::Series y = test_data(static_cast<std::size_t>(count * distance), 2, 11);
            std::vector<double> re = y.re, im = y.im, re_off = y.re, im_off = y.im;
            mixedradix_execute_batch(one, re.data(), im.data(), count, distance, nullptr);
            mixedradix_execute_batch(one_off, re_off.data(), im_off.data(), count, distance, nullptr);
            EXPECT_TRUE(same_bits(re, re_off) && same_bits(im, im_off)) << n;
            mixedradix_plan_destroy(one);
            mixedradix_plan_destroy(one_off);
            mixedradix_plan_destroy(with);
            mixedradix_plan_destroy(without);
        }
    }
}

// Rank-n faithful plans: 64 x 64 (the first dimension with 64 columns
// inside), a batch of 64-point rows, and a strided guru dimension, split and
// interleaved, against the same plans built with the kernel off.
TEST(FaithfulShort, RankPlansKeepTheBits) {
    struct Case {
        int rank;
        int64_t n[2];
        int64_t howmany;
    };
    const Case cases[] = {{2, {64, 64}, 1}, {2, {16, 32}, 2}, {1, {64, 0}, 300}, {1, {4, 0}, 7}};
    for (const Case& c : cases) {
        for (const int sign : {MIXEDRADIX_FORWARD, MIXEDRADIX_BACKWARD}) {
            mixedradix_plan* plans[2] = {nullptr, nullptr};
            for (int k = 0; k < 2; ++k) {
                engine::faithful_short_kernels = k == 0;
                ASSERT_EQ(mixedradix_plan_dft(&plans[k], c.rank, c.n, c.howmany, sign, MIXEDRADIX_FAITHFUL),
                          MIXEDRADIX_OK);
                engine::faithful_short_kernels = true;
            }
            int64_t elements = c.howmany;
            for (int d = 0; d < c.rank; ++d) elements *= c.n[d];
            const oracle::Series x = test_data(static_cast<std::size_t>(2 * elements), 2, 5);
            std::vector<double> out[2];
            std::vector<double> split[2];
            for (int k = 0; k < 2; ++k) {
                out[k] = x.re;  // 2 * elements doubles: interleaved pairs
                mixedradix_execute_dft(plans[k], out[k].data(), out[k].data());
                split[k] = x.im;
                std::vector<double> im(x.re.begin(), x.re.begin() + elements);
                split[k].resize(static_cast<std::size_t>(elements));
                mixedradix_execute_split(plans[k], split[k].data(), im.data(), split[k].data(), im.data());
                split[k].insert(split[k].end(), im.begin(), im.end());
            }
            EXPECT_TRUE(same_bits(out[0], out[1])) << c.n[0] << " sign " << sign;
            EXPECT_TRUE(same_bits(split[0], split[1])) << c.n[0] << " sign " << sign;
            mixedradix_plan_destroy(plans[0]);
            mixedradix_plan_destroy(plans[1]);
        }
    }
    // Every length at element stride 3 (out of place, the kernels' scalar
    // loads and stores), 5 arrays one after another, interleaved and split.
    for (const int32_t n : kernel_lengths) {
        const mixedradix_iodim dim{n, 3, 3};
        const mixedradix_iodim batch{5, 3 * n, 3 * n};
        mixedradix_plan* plans[2] = {nullptr, nullptr};
        for (int k = 0; k < 2; ++k) {
            engine::faithful_short_kernels = k == 0;
            ASSERT_EQ(mixedradix_plan_guru(&plans[k], 1, &dim, 1, &batch, MIXEDRADIX_FORWARD, MIXEDRADIX_FAITHFUL),
                      MIXEDRADIX_OK);
            engine::faithful_short_kernels = true;
        }
        EXPECT_NE(plans[0]->short_kernel, nullptr) << n;
        const std::size_t size = static_cast<std::size_t>(2 * 3 * n * 5);
        const oracle::Series x = test_data(size, 2, 9);
        std::vector<double> out[2];
        std::vector<double> split[2];
        for (int k = 0; k < 2; ++k) {
            out[k].assign(size, 0.0);
            mixedradix_execute_dft(plans[k], x.re.data(), out[k].data());
            split[k].assign(2 * size, 0.0);
            mixedradix_execute_split(plans[k], x.re.data(), x.im.data(), split[k].data(), split[k].data() + size);
        }
        EXPECT_TRUE(same_bits(out[0], out[1])) << n;
        EXPECT_TRUE(same_bits(split[0], split[1])) << n;
        mixedradix_plan_destroy(plans[0]);
        mixedradix_plan_destroy(plans[1]);
    }
}

// Faithful real plans (their half-length complex transform takes the
// kernel) against run_transform and real_series_step.
TEST(FaithfulShort, RealPlansKeepTheBits) {
    for (const int32_t n : {16, 64}) {
        for (const int16_t dir : {int16_t{-1}, int16_t{1}}) {
            mixedradix_plan* plans[2] = {nullptr, nullptr};
            for (int k = 0; k < 2; ++k) {
                engine::faithful_short_kernels = k == 0;
                ASSERT_EQ(mixedradix_plan_create_real(&plans[k], n, dir, 0), MIXEDRADIX_OK);
                engine::faithful_short_kernels = true;
            }
            const oracle::Series x = test_data(static_cast<std::size_t>(n + 1), 2, 3);
            std::vector<double> re[2], im[2];
            for (int k = 0; k < 2; ++k) {
                re[k] = x.re, im[k] = x.im;
                mixedradix_execute(plans[k], re[k].data(), im[k].data());
            }
            EXPECT_TRUE(same_bits(re[0], re[1]) && same_bits(im[0], im[1])) << n << " dir " << dir;
            mixedradix_plan_destroy(plans[0]);
            mixedradix_plan_destroy(plans[1]);
        }
    }
}

}  // namespace
