// A plan's interleaved results equal its split results bit for bit, over a
// table of layouts that reach every way the passes hold interleaved data:
// pairs in every pass, or blocks from the first radix-4 pass to the last
// (joined to the reordering up to 2^18 points, the walk beyond), radix-2
// passes, mixed and square-free lengths, batches, two dimensions, strides,
// and the plan's threads; both modes, both directions, scalar lanes too;
// random values, and signed zeros for the unturned offsets.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "transform/simd/lanes.h"

namespace {

struct LayoutCase {
    std::vector<int64_t> shape;  // the transform's dimensions, row-major
    int64_t howmany;             // transforms one after another
    int64_t stride;              // elements between neighbours of the last dimension (1: contiguous)
    int threads;
};

// Interleaved (re, im) pairs and the same values as split parts.
struct Layouts {
    std::vector<double> pairs;
    std::vector<double> re, im;
};

// Signed zeros: -0 in the first half of the places, +0 in the second. A
// radix-4 butterfly whose points straddle the halves then forms differences
// of -0 and +0 (-0) and sums of them, so that its outputs hold (-0, -0)
// pairs, which a turn by (1, 0) makes +0: the offsets that the passes store
// unturned, each in a lane of its own, show in the bits when a lane is
// turned where the split lanes store it unturned.
Layouts signed_zero_layouts(std::size_t places) {
    Layouts x{std::vector<double>(2 * places), std::vector<double>(places), std::vector<double>(places)};
    for (std::size_t k = 0; k < places; ++k) {
        const double zero = 2 * k < places ? -0.0 : 0.0;
        x.re[k] = x.im[k] = zero;
        x.pairs[2 * k] = x.pairs[2 * k + 1] = zero;
    }
    return x;
}

Layouts random_layouts(std::size_t places, uint32_t seed) {
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    Layouts x{std::vector<double>(2 * places), std::vector<double>(places), std::vector<double>(places)};
    for (std::size_t k = 0; k < places; ++k) {
        x.re[k] = uniform(generator);
        x.im[k] = uniform(generator);
        x.pairs[2 * k] = x.re[k];
        x.pairs[2 * k + 1] = x.im[k];
    }
    return x;
}

// The plan of a case: its dimensions with strides (in elements) from the
// last one's stride, the batch one transform's extent apart.
mixedradix_plan* plan_of(const LayoutCase& c, int sign, unsigned flags, int64_t& places) {
    std::vector<mixedradix_iodim> dims(c.shape.size());
    int64_t step = c.stride;
    for (std::size_t d = c.shape.size(); d-- > 0;) {
        dims[d] = {c.shape[d], step, step};
        step *= c.shape[d];
    }
    const mixedradix_iodim batch{c.howmany, step, step};
    places = step * c.howmany;
    mixedradix_plan* plan = nullptr;
    EXPECT_EQ(mixedradix_plan_guru(&plan, static_cast<int>(dims.size()), dims.data(), 1, &batch, sign, flags),
              MIXEDRADIX_OK);
    if (plan != nullptr && c.threads > 1) {
        EXPECT_EQ(mixedradix_plan_set_threads(plan, c.threads), MIXEDRADIX_OK);
    }
    return plan;
}

std::string label_of(const LayoutCase& c, int sign, unsigned flags) {
    std::string label = "shape";
    for (int64_t n : c.shape) {
        label += ' ';
        label += std::to_string(n);
    }
    label += " howmany ";
    label += std::to_string(c.howmany);
    label += " stride ";
    label += std::to_string(c.stride);
    label += " threads ";
    label += std::to_string(c.threads);
    label += " sign ";
    label += std::to_string(sign);
    label += flags == MIXEDRADIX_FAITHFUL ? " faithful" : " accurate";
    if (engine::scalar_lanes_only) label += " scalar lanes";
    return label;
}

// Runs the case's plan on both layouts of the same values and compares
// every bit (the places between strided elements too: they stay untouched).
void expect_layouts_agree(const LayoutCase& c, int sign, unsigned flags, bool signed_zeros = false) {
    int64_t places = 0;
    mixedradix_plan* plan = plan_of(c, sign, flags, places);
    ASSERT_NE(plan, nullptr) << label_of(c, sign, flags);
    const uint32_t seed = static_cast<uint32_t>(places + sign);
    Layouts x = signed_zeros ? signed_zero_layouts(static_cast<std::size_t>(places))
                             : random_layouts(static_cast<std::size_t>(places), seed);
    mixedradix_execute_split(plan, x.re.data(), x.im.data(), x.re.data(), x.im.data());
    mixedradix_execute_dft(plan, x.pairs.data(), x.pairs.data());
    mixedradix_plan_destroy(plan);
    for (std::size_t k = 0; k < x.re.size(); ++k) {
        ASSERT_EQ(std::bit_cast<uint64_t>(x.pairs[2 * k]), std::bit_cast<uint64_t>(x.re[k]))
            << label_of(c, sign, flags) << (signed_zeros ? ", signed zeros" : "") << ", real part at " << k;
        ASSERT_EQ(std::bit_cast<uint64_t>(x.pairs[2 * k + 1]), std::bit_cast<uint64_t>(x.im[k]))
            << label_of(c, sign, flags) << (signed_zeros ? ", signed zeros" : "") << ", imaginary part at " << k;
    }
}

const std::vector<LayoutCase> layout_cases = {
    // Powers of 4 (blocks between the passes; last pass joined to the
    // reordering up to 2^18, then the walk), powers of 2 with radix-2 passes.
    {{16}, 1, 1, 1},
    {{64}, 1, 1, 1},
    {{256}, 1, 1, 1},
    {{1024}, 1, 1, 1},
    {{4096}, 1, 1, 1},
    {{16384}, 1, 1, 1},
    {{65536}, 1, 1, 1},
    {{1 << 18}, 1, 1, 1},
    {{1 << 20}, 1, 1, 1},
    {{32}, 1, 1, 1},
    {{128}, 1, 1, 1},
    {{2048}, 1, 1, 1},
    {{1 << 15}, 1, 1, 1},
    // Two runs of radix-4 passes in blocks, around a radix-2 and a radix-3
    // pass.
    {{1 << 17}, 1, 1, 1},
    {{4 * 4 * 4 * 4 * 3 * 4 * 4 * 4 * 4}, 1, 1, 1},
    // Two runs of radix-4 passes in blocks around three radix-2 passes
    // fused into one sweep.
    {{1 << 19}, 1, 1, 1},
    // Mixed, odd and square-free lengths.
    {{720}, 1, 1, 1},
    {{7776}, 1, 1, 1},
    {{1000}, 1, 1, 1},
    {{4 * 4 * 3 * 4 * 4}, 1, 1, 1},
    // Batches, two dimensions (columns inside), strides.
    {{1024}, 3, 1, 1},
    {{256}, 5, 1, 1},
    {{64, 256}, 1, 1, 1},
    {{256, 64}, 1, 1, 1},
    {{16, 1024}, 2, 1, 1},
    {{1024}, 1, 3, 1},
    {{4096}, 2, 2, 1},
    // The plan's threads: a pass shared, later passes by groups, batches
    // shared.
    {{65536}, 1, 1, 4},
    {{1 << 18}, 1, 1, 3},
    {{1024}, 64, 1, 4},
    {{256, 256}, 1, 1, 4},
};

TEST(LayoutIdentity, InterleavedEqualsSplitInEveryLayout) {
    for (const LayoutCase& c : layout_cases) {
        for (unsigned flags : {0u, static_cast<unsigned>(MIXEDRADIX_FAITHFUL)}) {
            for (int sign : {MIXEDRADIX_FORWARD, MIXEDRADIX_BACKWARD}) expect_layouts_agree(c, sign, flags);
        }
    }
}

// The same on signed zeros, over the cases whose passes store offset 0
// unturned in a lane of their own: blocks (lane 0 of each group's first
// butterfly), pairs sorted into lanes, the fused radix-2 and radix-4 and
// radix-2 sweeps, the odd and mixed lengths, batches, columns, strides and
// threads.
TEST(LayoutIdentity, InterleavedEqualsSplitOnSignedZeros) {
    const std::vector<LayoutCase> cases = {
        {{64}, 1, 1, 1},    {{256}, 1, 1, 1},    {{1024}, 1, 1, 1},   {{4096}, 1, 1, 1},
        {{65536}, 1, 1, 1}, {{1 << 17}, 1, 1, 1}, {{32}, 1, 1, 1},     {{128}, 1, 1, 1},
        {{512}, 1, 1, 1},   {{2048}, 1, 1, 1},   {{720}, 1, 1, 1},    {{1000}, 1, 1, 1},
        {{7776}, 1, 1, 1},  {{256}, 5, 1, 1},    {{64, 256}, 1, 1, 1}, {{2048}, 1, 3, 1},
        {{65536}, 1, 1, 4},
    };
    for (const LayoutCase& c : cases) {
        for (unsigned flags : {0u, static_cast<unsigned>(MIXEDRADIX_FAITHFUL)}) {
            for (int sign : {MIXEDRADIX_FORWARD, MIXEDRADIX_BACKWARD}) expect_layouts_agree(c, sign, flags, true);
        }
    }
}

// The same in scalar lanes (no blocks: they run in four double lanes only).
TEST(LayoutIdentity, InterleavedEqualsSplitInScalarLanes) {
    engine::scalar_lanes_only = true;
    for (const LayoutCase& c : {layout_cases[1], layout_cases[3], layout_cases[19], layout_cases[21]}) {
        for (unsigned flags : {0u, static_cast<unsigned>(MIXEDRADIX_FAITHFUL)}) {
            expect_layouts_agree(c, MIXEDRADIX_FORWARD, flags);
        }
    }
    engine::scalar_lanes_only = false;
}

}  // namespace
