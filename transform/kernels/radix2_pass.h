// The radix-2 pass written once over the element type (radix2_pass): its
// double entry in pass_factor2.cpp, its float entry in pass_factor2_float.cpp
// (a program that runs double transforms only links no float code).
#ifndef MIXEDRADIX_RADIX2_PASS_H
#define MIXEDRADIX_RADIX2_PASS_H

#include <type_traits>

#include "transform/engine_internal.h"
#include "transform/simd/kernel_dispatch.h"
#include "transform/twiddles/plan_tables.h"
#include "transform/twiddles/rotation_block.h"
#include "transform/twiddles/rotation_factors.h"

namespace engine {

namespace {

// The pair (k0, k0 + span), 0-based, without rotation: sum and difference.
template <typename V, typename L>
MIXEDRADIX_LANE_INLINE void unturned_pair(element_of<V>* __restrict re, element_of<V>* __restrict im, int32_t k0,
                                          int32_t span) {
    const int32_t k1 = k0 + span;
    V r0, i0, r1, i1;
    L::load_parts(re + k0, im + k0, r0, i0);
    L::load_parts(re + k1, im + k1, r1, i1);
    L::store_parts(re + k1, im + k1, V(r0 - r1), V(i0 - i1));
    L::store_parts(re + k0, im + k0, V(r0 + r1), V(i0 + i1));
}

// The pair (k0, k0 + span), 0-based, or pairs at neighbouring positions in
// lanes: the sum, and the difference turned by (c, s).
template <typename V, typename L>
MIXEDRADIX_LANE_INLINE void turned_pair(element_of<V>* __restrict re, element_of<V>* __restrict im, int32_t k0,
                                        int32_t span, const V& c, const V& s) {
    const int32_t k1 = k0 + span;
    V r0, i0, r1, i1;
    L::load_parts(re + k0, im + k0, r0, i0);
    L::load_parts(re + k1, im + k1, r1, i1);
    const V a = r0 - r1;
    const V b = i0 - i1;
    L::store_parts(re + k0, im + k0, V(r1 + r0), V(i1 + i0));
    L::store_parts(re + k1, im + k1, V(c * a - s * b), V(s * a + c * b));
}

// What a share of the pass covers: its groups first_group .. last_group - 1
// and its inner units (column c, element start c * stride, at an offset j of
// 0 .. L/4 with its mirror L/2 - j).
struct Radix2Geometry {
    int32_t span;         // positions between the two points of a pair
    int32_t group_span;   // positions between neighbouring groups (2 * span)
    int32_t unit_step;    // positions between neighbouring offsets
    int32_t stride;       // positions between neighbouring columns
    int32_t half_points;  // L/2: the mirror of offset j is L/2 - j
    int32_t first_group;
    int32_t last_group;
    ColumnUnits units;
};

// The pairs of offset 0 (no rotation) of the share's groups and columns.
template <typename T>
void unturned_offset0(T* __restrict re, T* __restrict im, const Radix2Geometry& geometry) {
    const Radix2Geometry g = geometry;  // a local copy: the stores cannot alias it
    int32_t c_low = 0;
    int32_t c_high = 0;
    g.units.column_range(0, c_low, c_high);
    const int32_t span = g.span;
    const int32_t group_span = g.group_span;
    if (c_low == 0 && c_high == 1) {  // one column
        for (int32_t q = g.first_group; q < g.last_group; ++q) unturned_pair<T, SplitLayout>(re, im, q * group_span, span);
        return;
    }
    for (int32_t q = g.first_group; q < g.last_group; ++q) {
        for (int32_t c = c_low; c < c_high; ++c) unturned_pair<T, SplitLayout>(re, im, q * group_span + c * g.stride, span);
    }
}

// The turned pairs of the share's groups for the block's entries b = 0 ..
// count - 1 (offsets j = first + b and their mirrors L/2 - j, the mirror
// turned by (-c_j, s_j)), in a call of one column: where neighbouring
// offsets are neighbouring elements, `width` offsets go in lanes and so do
// their mirrors, while all lie below their mirrors; the rest one by one.
struct TurnedPairs {
    static constexpr bool layout_in_kernel = true;
    static constexpr bool sign_in_kernel = false;

    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void run(element_of<V>* re, element_of<V>* im, const Radix2Geometry& g,
                                           int32_t first, int32_t count, const element_of<V>* wc,
                                           const element_of<V>* ws) {
        if (g.unit_step == L::step) {
            groups<V, L>(re, im, g, L::step, first, count, wc, ws);
        } else {
            groups<element_of<V>, L>(re, im, g, g.unit_step, first, count, wc, ws);
        }
    }

    // Offsets `step` positions apart; V holds neighbouring ones only when
    // step is the layout's step.
    template <typename V, typename L>
    MIXEDRADIX_LANE_INLINE static void groups(element_of<V>* __restrict re, element_of<V>* __restrict im,
                                              const Radix2Geometry& g, int32_t step, int32_t first, int32_t count,
                                              const element_of<V>* wc, const element_of<V>* ws) {
        using T = element_of<V>;
        constexpr int32_t width = lanes_in<V>;
        const int32_t span = g.span;
        const int32_t group_span = g.group_span;
        const int32_t half_points = g.half_points;
        const int32_t last_group = g.last_group;
        // Entries below paired_end have a mirror of their own; the last
        // entry may be offset L/4, its own mirror.
        const int32_t paired_end = 2 * (first + count - 1) == half_points ? count - 1 : count;
        for (int32_t q = g.first_group; q < last_group; ++q) {
            const int32_t origin = q * group_span;
            int32_t b = 0;
            for (; b + width <= count && 2 * (first + b + width - 1) < half_points; b += width) {
                const int32_t j = first + b;
                turned_pair<V, L>(re, im, origin + j * step, span, L::template load_factors<V>(wc + b),
                                  L::template load_factors<V>(ws + b));
                turned_pair<V, L>(re, im, origin + (half_points - j - (width - 1)) * step, span,
                                  V(-L::template load_mirrored_factors<V>(wc + b)),
                                  L::template load_mirrored_factors<V>(ws + b));
            }
            for (; b < paired_end; ++b) {
                const int32_t j = first + b;
                turned_pair<T, L>(re, im, origin + j * step, span, wc[b], ws[b]);
                turned_pair<T, L>(re, im, origin + (half_points - j) * step, span, -wc[b], ws[b]);
            }
            if (b < count) turned_pair<T, L>(re, im, origin + (first + b) * step, span, wc[b], ws[b]);
        }
    }
};

// The same in a call of several columns: each offset across the share's
// columns, in address order; neighbouring columns (stride the layout's
// step) in lanes, with the offset's factor in every lane.
struct TurnedPairsAcrossColumns {
    static constexpr bool layout_in_kernel = true;
    static constexpr bool sign_in_kernel = false;

    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void run(element_of<V>* __restrict re, element_of<V>* __restrict im,
                                           const Radix2Geometry& geometry, int32_t first, int32_t count,
                                           const element_of<V>* wc, const element_of<V>* ws) {
        const Radix2Geometry g = geometry;  // a local copy: the stores cannot alias it
        for (int32_t q = g.first_group; q < g.last_group; ++q) {
            const int32_t origin = q * g.group_span;
            for (int32_t b = 0; b < count; ++b) {
                const int32_t j = first + b;
                int32_t c_low = 0;
                int32_t c_high = 0;
                g.units.column_range(j, c_low, c_high);
                const element_of<V> c_j = wc[b];
                const element_of<V> s_j = ws[b];
                row<V, L>(re, im, origin + j * g.unit_step, c_low, c_high, g.stride, g.span, c_j, s_j);
                const int32_t mirror = g.half_points - j;
                if (mirror == j) continue;
                row<V, L>(re, im, origin + mirror * g.unit_step, c_low, c_high, g.stride, g.span, -c_j, s_j);
            }
        }
    }

    // The pairs at `at` in columns c_low .. c_high - 1, turned by (c, s).
    template <typename V, typename L>
    MIXEDRADIX_LANE_INLINE static void row(element_of<V>* __restrict re, element_of<V>* __restrict im, int32_t at,
                                           int32_t c_low, int32_t c_high, int32_t stride, int32_t span,
                                           element_of<V> c, element_of<V> s) {
        constexpr int32_t width = lanes_in<V>;
        int32_t column = c_low;
        if (stride == L::step && column + width <= c_high) {
            const V lane_c = broadcast<V>(c);
            const V lane_s = broadcast<V>(s);
            for (; column + width <= c_high; column += width) {
                turned_pair<V, L>(re, im, at + column * L::step, span, lane_c, lane_s);
            }
        }
        for (; column < c_high; ++column) turned_pair<element_of<V>, L>(re, im, at + column * stride, span, c, s);
    }
};

// One decimation-in-frequency radix-2 stage: in every sub-sequence of L points
// (spaced unit_step apart, L = span / unit_step on entry) the first half
// becomes the sums of the pairs L/2 apart and the second half their
// differences turned by exp(i*j*phi), phi = -+2*pi/L. The pair (c_j, s_j) of
// offset j comes from the pass's rotation factors (the recurrence offset by
// offset, or the plan's tables); the mirror offset L/2 - j uses (-c_j, s_j).
// Halves span; sets passes_finished when the halved span equals unit_step (the
// last pass).
//
// Every pair is independent of the others, so the order is free: the pairs
// of a block of offsets are generated first, then every group runs through
// the block and its mirrors, each offset across every column, in address
// order. A share's unit is a column at an offset j of 0 .. L/4, with its
// mirror.
// T is the element type (float data: a float plan's exact tables).
template <typename T>
void radix2_pass(TransformState& st, const PlanTables* tables, T* real_part, T* imag_part, const WorkShare& share) {
    const int32_t points = st.span / st.unit_step;  // L
    st.span = st.span / 2;
    const int32_t half_points = st.span / st.unit_step;
    Radix2Geometry g{st.span,       2 * st.span, st.unit_step, st.stride, half_points, 0, 0,
                     ColumnUnits(share, st.unit_step / st.stride, half_points / 2 + 1)};
    share_groups(share, st.total_extent / g.group_span, g.first_group, g.last_group);
    if (st.span == st.unit_step) st.passes_finished = true;
    if (g.units.empty() || g.first_group >= g.last_group) return;
    const int32_t j_low = g.units.first_offset();
    const int32_t j_high = g.units.end_offset();

    if (j_low == 0) unturned_offset0(real_part, imag_part, g);

    // Offsets 1 .. L/4 carry the pairs; offsets L/2 - j mirror them.
    const KernelForm form{st.interleaved, false};
    const bool one_column = g.units.columns == 1 && g.units.column_begin <= 0 && g.units.column_end >= 1;
    const auto sweep = [&](auto& factors) {
        T block_c[rotation_block_size];
        T block_s[rotation_block_size];
        for (int32_t first = j_low > 1 ? j_low : 1; first < j_high; first += rotation_block_size) {
            const int32_t count = j_high - first < rotation_block_size ? j_high - first : rotation_block_size;
            const T* wc = nullptr;
            const T* ws = nullptr;
            factors.pairs(first, count, block_c, block_s, wc, ws);
            if (one_column) {
                run_kernel<TurnedPairs, T>(form, real_part, imag_part, g, first, count, wc, ws);
            } else {
                run_kernel<TurnedPairsAcrossColumns, T>(form, real_part, imag_part, g, first, count, wc, ws);
            }
        }
    };
    if constexpr (std::is_same_v<T, double>) {
        // An accurate plan's pairs of this pass, read from the half table at
        // plan time: the same values in the faithful run's layout.
        const int32_t k = st.factor_index - 1;
        if (tables != nullptr && tables->accurate && tables->radix2_c[k] != nullptr) {
            CapturedFactors factors{tables->radix2_c[k], tables->radix2_s[k], 1};
            sweep(factors);
            return;
        }
    }
    with_pass_factors<T>(st, tables, points, 1, sweep);
}

}  // namespace

}  // namespace engine

#endif
