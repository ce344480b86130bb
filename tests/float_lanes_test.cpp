// The lane types' data movement, checked element by element against what
// lanes.h says of it, for four double lanes and eight float lanes: which
// element each layout's load puts in lane k (lane_element), that a store
// puts it back, and the factor loads (straight and mirrored) in the same
// order. The vector code runs only inside AVX2 routines (lanes.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "transform/simd/kernel_dispatch.h"
#include "transform/simd/lanes.h"

namespace {

using engine::element_of;
using engine::lanes_in;

// What one lane type and layout did: per lane the element loaded, per
// element what a store after the load wrote, and per lane the straight and
// mirrored factor loads; with the broadcast, first-lane and last-lane helpers.
struct Moves {
    std::vector<double> loaded_re, loaded_im, stored, factors, mirrored;
    double broadcast_lane = 0, last = 0, first_kept = 0, second_turned = 0;
};

template <typename V, typename L>
__attribute__((target("avx2"))) Moves run_moves() {
    using T = element_of<V>;
    constexpr int32_t w = lanes_in<V>;
    // Element e has parts 10 e + 1 and 10 e + 2, at layout positions.
    T re[2 * w] = {};
    T im_split[w] = {};
    T* im = L::step == 2 ? re + 1 : im_split;
    for (int32_t e = 0; e < w; ++e) {
        re[e * L::step] = static_cast<T>(10 * e + 1);
        im[e * L::step] = static_cast<T>(10 * e + 2);
    }
    T table[w];
    for (int32_t e = 0; e < w; ++e) table[e] = static_cast<T>(100 + e);

    V r, i;
    L::load_parts(re, im, r, i);
    T out_re[2 * w] = {};
    T out_im[w] = {};
    T* out_im_at = L::step == 2 ? out_re + 1 : out_im;
    L::store_parts(out_re, out_im_at, r, i);
    const V f = L::template load_factors<V>(table);
    const V m = L::template load_mirrored_factors<V>(table);
    const V b = engine::broadcast<V>(static_cast<T>(7));
    const V kept = engine::with_first_lane_of(f, m);

    Moves moves;
    for (int32_t k = 0; k < w; ++k) {
        moves.loaded_re.push_back(r[k]);
        moves.loaded_im.push_back(i[k]);
        moves.factors.push_back(f[k]);
        moves.mirrored.push_back(m[k]);
        moves.stored.push_back(out_re[k * L::step]);
        moves.stored.push_back(out_im_at[k * L::step]);
    }
    moves.broadcast_lane = b[w - 1];
    moves.last = engine::last_lane(f);
    moves.first_kept = kept[0];
    moves.second_turned = kept[1];
    return moves;
}

template <typename V, typename L>
void check_moves() {
    constexpr int32_t w = lanes_in<V>;
    const Moves moves = run_moves<V, L>();
    for (int32_t k = 0; k < w; ++k) {
        const int32_t e = L::template lane_element<V>(k);
        EXPECT_EQ(moves.loaded_re[k], 10 * e + 1) << "lane " << k;
        EXPECT_EQ(moves.loaded_im[k], 10 * e + 2) << "lane " << k;
        EXPECT_EQ(moves.factors[k], 100 + e) << "lane " << k;
        EXPECT_EQ(moves.mirrored[k], 100 + (w - 1 - e)) << "lane " << k;
        EXPECT_EQ(moves.stored[2 * k], 10 * k + 1) << "element " << k;
        EXPECT_EQ(moves.stored[2 * k + 1], 10 * k + 2) << "element " << k;
    }
    EXPECT_EQ(L::template lane_element<V>(0), 0);
    EXPECT_EQ(L::template lane_element<V>(w - 1), w - 1);
    EXPECT_EQ(moves.broadcast_lane, 7);
    EXPECT_EQ(moves.last, 100 + w - 1);
    EXPECT_EQ(moves.first_kept, 100 + w - 1);  // the mirrored load's first lane
    EXPECT_EQ(moves.second_turned, moves.factors[1]);
}

TEST(LaneMoves, FourDoubleAndEightFloatLanesInBothLayouts) {
    static_assert(std::is_same_v<element_of<engine::lanes4>, double>);
    static_assert(std::is_same_v<element_of<engine::lanes8f>, float>);
    static_assert(std::is_same_v<element_of<float>, float>);
    static_assert(lanes_in<engine::lanes8f> == 8 && engine::is_scalar_lane<float>);
    if (!engine::processor_has_avx2()) GTEST_SKIP() << "no AVX2 on this processor";
    check_moves<engine::lanes4, engine::SplitLayout>();
    check_moves<engine::lanes4, engine::InterleavedLayout>();
    check_moves<engine::lanes8f, engine::SplitLayout>();
    check_moves<engine::lanes8f, engine::InterleavedLayout>();
}

// A kernel body that swaps the parts of every element (r, i) -> (i + 1, r),
// the first `count` elements, in the lanes it is given, and reports their
// count.
struct SwapParts {
    static constexpr bool layout_in_kernel = true;
    static constexpr bool sign_in_kernel = false;

    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void run(element_of<V>* re, element_of<V>* im, int32_t count, int32_t& lanes) {
        using T = element_of<V>;
        constexpr int32_t w = lanes_in<V>;
        lanes = w;
        int32_t e = 0;
        for (; e + w <= count; e += w) {
            V r, i;
            L::load_parts(re + e * L::step, im + e * L::step, r, i);
            L::store_parts(re + e * L::step, im + e * L::step, V(i + engine::broadcast<V>(T(1))), r);
        }
        for (; e < count; ++e) {
            const T r = re[e * L::step];
            re[e * L::step] = im[e * L::step] + T(1);
            im[e * L::step] = r;
        }
    }
};

// Float data runs in eight float lanes where AVX2 is chosen, one float
// otherwise, in both layouts, with the same result.
TEST(LaneMoves, DispatchPicksTheLanesOfTheElementType) {
    constexpr int32_t count = 21;  // two blocks of eight and a tail
    for (bool scalar_only : {false, true}) {
        engine::scalar_lanes_only = scalar_only;
        for (bool interleaved : {false, true}) {
            std::vector<float> data(2 * count);
            for (int32_t k = 0; k < 2 * count; ++k) data[k] = static_cast<float>(k);
            float* re = data.data();
            float* im = interleaved ? re + 1 : re + count;
            const int32_t step = interleaved ? 2 : 1;
            int32_t lanes = 0;
            engine::run_kernel<SwapParts, float>(engine::KernelForm{interleaved, false}, re, im, count, lanes);
            EXPECT_EQ(lanes, engine::avx2_lanes_chosen() ? 8 : 1);
            for (int32_t e = 0; e < count; ++e) {
                const float r = interleaved ? 2.0f * e : static_cast<float>(e);
                const float i = interleaved ? 2.0f * e + 1 : static_cast<float>(count + e);
                EXPECT_EQ(re[e * step], i + 1) << e;
                EXPECT_EQ(im[e * step], r) << e;
            }
        }
    }
    engine::scalar_lanes_only = false;
}

}  // namespace
