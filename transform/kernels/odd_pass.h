// The odd-factor pass written once over the element type (odd_pass): the
// dispatch, the fixed sweeps for factors 3 and 5 and their joined rotation.
// Its double entries in pass_odd.cpp, its float entry in pass_odd_float.cpp
// (a program that runs double transforms only links no float code).
#ifndef MIXEDRADIX_ODD_PASS_H
#define MIXEDRADIX_ODD_PASS_H

#include <type_traits>

#include "transform/engine_internal.h"
#include "transform/kernels/odd_butterflies.h"
#include "transform/kernels/last_odd_pass.h"
#include "transform/simd/kernel_dispatch.h"
#include "transform/twiddles/plan_tables.h"
#include "transform/twiddles/rotation_block.h"
#include "transform/twiddles/rotation_factors.h"

namespace engine {

namespace {

constexpr double double_angle = 2.0;  // sin(2x) = (2 cos x) sin x

// The group and offset bounds of a share: groups first_group .. last_group
// - 1 and in each the offsets first_offset .. end_offset - 1.
struct SweepBounds {
    int32_t first_group, last_group, first_offset, end_offset;
};

// Runs the butterfly of factor f (3 or 5) on every group of an odd-factor
// sweep: the offsets 1, 1 + stride, ... not above span in every group of
// group_span elements, group by group in address order (the butterflies are
// independent). Where neighbouring offsets are neighbouring elements (the
// stride is the layout's step), they go in lanes.
//
// A share is the groups first_group .. last_group - 1 and in each the offsets
// first_offset .. end_offset - 1 (inner unit u at offset u * stride); a lane
// does what one butterfly does, so where lanes start changes no bit.
template <int32_t f>
struct OddSweep {
    static constexpr bool layout_in_kernel = true;
    static constexpr bool sign_in_kernel = false;  // the constants are signed

    template <typename V, typename L, bool forward, typename Constants>
    MIXEDRADIX_LANE_INLINE static void run(element_of<V>* re, element_of<V>* im, const SweepBounds& bounds,
                                           int32_t span, int32_t stride, const Constants& w) {
        const SweepBounds b = bounds;  // a local copy: the stores cannot alias it
        const int32_t group_span = f * span;
        const int32_t lane_step = lanes_in<V> * stride;
        const bool lanes = stride == L::step;
        int32_t q = b.first_group;
        if constexpr (lanes_in<V> == 8) {
            // The last pass (one offset per group: its f neighbouring
            // elements), eight groups at a time across the lanes.
            if (lanes && span == L::step && b.first_offset == 0 && b.end_offset == stride) {
                for (; q + 8 <= b.last_group; q += 8) {
                    if constexpr (f == 3) butterfly3<V, AcrossGroups8<L, f>>(re, im, 1 + q * group_span, span, w);
                    else butterfly5<V, AcrossGroups8<L, f>>(re, im, 1 + q * group_span, span, w);
                }
            }
        }
        for (; q < b.last_group; ++q) {
            const int32_t origin = 1 + q * group_span;
            int32_t offset = b.first_offset;
            for (; lanes && offset + lane_step <= b.end_offset; offset += lane_step) {
                if constexpr (f == 3) butterfly3<V, L>(re, im, origin + offset, span, w);
                else butterfly5<V, L>(re, im, origin + offset, span, w);
            }
            if constexpr (lanes_in<V> == 8) {  // four more offsets in four float lanes
                for (; lanes && offset + 4 * stride <= b.end_offset; offset += 4 * stride) {
                    if constexpr (f == 3) butterfly3<lanes4f, L>(re, im, origin + offset, span, w);
                    else butterfly5<lanes4f, L>(re, im, origin + offset, span, w);
                }
            }
            for (; offset < b.end_offset; offset += stride) {
                if constexpr (f == 3) butterfly3<element_of<V>, L>(re, im, origin + offset, span, w);
                else butterfly5<element_of<V>, L>(re, im, origin + offset, span, w);
            }
        }
    }
};

// One member turned as rotate_between_passes turns it (with
// `first_unturned`, lane 0 left alone: offset 0).
template <typename V, typename L>
MIXEDRADIX_LANE_INLINE void turn_member(V& r, V& i, bool first_unturned, const element_of<V>* member_c,
                                        const element_of<V>* member_s) {
    const V c = L::template load_factors<V>(member_c);
    const V s = L::template load_factors<V>(member_s);
    const V t = r;
    const V u = i;
    const V turned_r = c * t - u * s;
    const V turned_i = u * c + s * t;
    r = first_unturned ? with_first_lane_of(turned_r, t) : turned_r;
    i = first_unturned ? with_first_lane_of(turned_i, u) : turned_i;
}

// The butterfly of factor f (3 or 5) on a group (or lanes of groups), its
// members 1 .. f - 1 turned by the factors of the rotation between passes
// (entry (m - 1) * member_stride for member m) before they are stored.
template <int32_t f, typename V, typename L, typename Constants>
MIXEDRADIX_LANE_INLINE void turned_group(element_of<V>* re, element_of<V>* im, int32_t k0, int32_t span,
                                         const Constants& w, bool first_unturned, const element_of<V>* member_c,
                                         const element_of<V>* member_s, int32_t member_stride) {
    V yr[f], yi[f];
    if constexpr (f == 3) butterfly3_values<V, L>(re, im, k0, span, w, yr, yi);
    else butterfly5_values<V, L>(re, im, k0, span, w, yr, yi);
    turn_member<V, L>(yr[1], yi[1], first_unturned, member_c, member_s);
    turn_member<V, L>(yr[2], yi[2], first_unturned, member_c + member_stride, member_s + member_stride);
    if constexpr (f == 5) {
        turn_member<V, L>(yr[3], yi[3], first_unturned, member_c + 2 * member_stride, member_s + 2 * member_stride);
        turn_member<V, L>(yr[4], yi[4], first_unturned, member_c + 3 * member_stride, member_s + 3 * member_stride);
    }
    store_group<f, V, L>(re, im, k0, span, yr, yi);
}

// The butterflies of factor f (3 or 5) for offsets first .. first + count - 1
// of every group (neighbouring offsets neighbouring elements), each group's
// members then turned by the factors the rotation between passes uses
// (member m + 1 of offset first + b at entry m * member_stride + b): the
// operations of the sweep and of the rotation, on the same values, without
// the stores and loads between them. Offset 0 is stored unturned (in lanes:
// lane 0 keeps the butterfly's value).
template <int32_t f>
struct TurnedOddSweep {
    static constexpr bool layout_in_kernel = true;
    static constexpr bool sign_in_kernel = false;

    template <typename V, typename L, bool forward, typename Constants>
    MIXEDRADIX_LANE_INLINE static void run(element_of<V>* re, element_of<V>* im, int32_t first_group,
                                           int32_t last_group, int32_t span, const Constants& w, int32_t first,
                                           int32_t count, const element_of<V>* member_c,
                                           const element_of<V>* member_s, int32_t member_stride) {
        constexpr int32_t width = lanes_in<V>;
        const int32_t group_span = f * span;
        for (int32_t q = first_group; q < last_group; ++q) {
            const int32_t origin = 1 + q * group_span + first * L::step;
            int32_t b = 0;
            for (; b + width <= count; b += width) {
                turned_group<f, V, L>(re, im, origin + b * L::step, span, w, first + b == 0, member_c + b,
                                      member_s + b, member_stride);
            }
            if constexpr (width == 8) {  // four more offsets in four float lanes
                for (; b + 4 <= count; b += 4) {
                    turned_group<f, lanes4f, L>(re, im, origin + b * L::step, span, w, first + b == 0,
                                                member_c + b, member_s + b, member_stride);
                }
            }
            for (; b < count; ++b) {
                turned_group<f, element_of<V>, L>(re, im, origin + b * L::step, span, w, first + b == 0,
                                                  member_c + b, member_s + b, member_stride);
            }
        }
    }
};

// The sweep of a pass (not the last) of one column of contiguous data,
// joined to the rotation between passes: the member factors of a block of
// offsets from the pass's rotation factors (or the plan's member table),
// then every group through the block. T the element type (float: a float
// plan's exact tables, no member table).
template <int32_t f, typename T, typename Constants>
void run_joined_sweep(TransformState& st, const PlanTables* tables, T* re, T* im, int32_t group_span,
                      const Constants& w, const WorkShare& share) {
    int32_t first_group = 0;
    int32_t last_group = 0;
    share_groups(share, st.total_extent / group_span, first_group, last_group);
    const int32_t offsets = st.span / st.unit_step;
    const int32_t points = group_span / st.unit_step;
    constexpr int32_t members = f - 1;
    constexpr int32_t block = (member_factor_capacity / members) / 4 * 4;
    T member_c[member_factor_capacity];
    T member_s[member_factor_capacity];
    const KernelForm form{st.interleaved, false};
    const MemberTableOf<T> table = member_table_of<T>(tables, st.factor_index);
    with_pass_factors<T>(st, tables, points, 1, [&](auto& factors) {
        for (int32_t first = 0; first < offsets; first += block) {
            const int32_t count = offsets - first < block ? offsets - first : block;
            if (table.c != nullptr) {
                run_kernel<TurnedOddSweep<f>, T>(form, re, im, first_group, last_group, st.span, w, first, count,
                                                 table.c + first, table.s + first, offsets);
                continue;
            }
            int32_t b = 0;
            if (first == 0) {  // offset 0 is never turned: (1, 0)
                for (int32_t m = 0; m < members; ++m) {
                    member_c[m * count] = T(1);
                    member_s[m * count] = T(0);
                }
                b = 1;
            }
            fill_member_factors(factors, members, first + b, count - b, count, member_c + b, member_s + b);
            run_kernel<TurnedOddSweep<f>, T>(form, re, im, first_group, last_group, st.span, w, first, count,
                                             member_c, member_s, count);
        }
    });
    st.cursor = 2 * st.unit_step + 1;  // where the rotation leaves it
}

// The layout's step: where neighbouring offsets are neighbouring elements.
[[maybe_unused]] int32_t layout_step(const TransformState& st) {
    return st.interleaved ? InterleavedLayout::step : SplitLayout::step;
}

// True when the share holds every inner unit of the pass (its span
// already narrowed by the factor).
bool whole_inner_range(const TransformState& st, const WorkShare& share) {
    return share.inner_begin <= 0 && share.inner_end >= st.span / st.stride;
}

// A double plan's last pass of factor 3 or 5 (span and stride the
// layout's step, the share its groups' one offset) across the groups
// (last_odd_pass.h); false when the plan's kernel takes no such factor.
template <int32_t f, typename Constants>
bool run_last_pass(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
                   const Constants& w, const WorkShare& share) {
    LastOddShare last{0, 0, f, st.interleaved, 0.0, 0.0, 0.0, 0.0, 0.0};
    share_groups(share, st.total_extent / (f * st.span), last.first_group, last.last_group);
    if constexpr (f == 3) {
        last.sin120 = w;
    } else {
        last.cos72 = w.cos72;
        last.sin72 = w.sin72;
        last.cos144 = w.cos144;
        last.sin144 = w.sin144;
    }
    if (!tables->last_odd_pass(last, real_part, imag_part)) return false;
    st.cursor = st.span + 1;
    return true;
}

// The sweep of the share for the record's geometry; cursor is left where
// the offset-major order leaves it, one above span.
template <int32_t f, typename T, typename Constants>
void run_sweep(TransformState& st, T* real_part, T* imag_part, const Constants& w, const WorkShare& share) {
    SweepBounds b{};
    share_groups(share, st.total_extent / (f * st.span), b.first_group, b.last_group);
    const int32_t units = st.span / st.stride;
    b.first_offset = (share.inner_begin < units ? share.inner_begin : units) * st.stride;
    b.end_offset = (share.inner_end < units ? share.inner_end : units) * st.stride;
    run_kernel<OddSweep<f>, T>(KernelForm{st.interleaved, false}, real_part, imag_part, b, st.span, st.stride, w);
    st.cursor = st.span + 1;
}

// The constants of the 3-point and 5-point transforms (signed) in the
// element type T: the record's (or an accurate plan's) doubles, or a float
// plan's, each correctly rounded to float.
template <typename T>
T third_sine(const TransformState& st, const PlanTables* tables) {
    if constexpr (std::is_same_v<T, float>) {
        return tables->float_sin120;
    } else {
        return st.sin120;
    }
}

template <typename T>
Fifths<T> fifths(const TransformState& st, const PlanTables* tables) {
    if constexpr (std::is_same_v<T, float>) {
        return Fifths<float>{tables->float_cos72, tables->float_sin72, tables->float_cos144, tables->float_sin144};
    } else {
        const bool exact = tables != nullptr && tables->accurate;
        const double cos72 = exact ? tables->cos72 : st.cos72;
        const double sin72 = exact ? tables->sin72 : st.sin72;
        const double cos144 = exact ? tables->cos144 : cos72 * cos72 - sin72 * sin72;
        const double sin144 = exact ? tables->sin144 : (double_angle * cos72) * sin72;
        return Fifths<double>{cos72, sin72, cos144, sin144};
    }
}

// The variant of the pass of factor f (3 or 5) with constants w: the
// joined sweep returns; the others leave the rotation to the caller (false)
// or have none (true).
template <int32_t f, typename T, typename Constants>
[[gnu::always_inline]] inline bool run_fixed_factor(TransformState& st, const PlanTables* tables, T* real_part,
                                                  T* imag_part, int32_t group_span, const Constants& w,
                                                  const WorkShare& share, OddVariant variant) {
    if (variant == OddVariant::joined_sweep) {
        run_joined_sweep<f>(st, tables, real_part, imag_part, group_span, w, share);
        return true;
    }
    if constexpr (std::is_same_v<T, double>) {
        if (variant == OddVariant::last_pass && run_last_pass<f>(st, tables, real_part, imag_part, w, share)) {
            return false;  // the rotation after it, as after the sweep
        }
    }
    run_sweep<f>(st, real_part, imag_part, w, share);
    return false;
}

// One pass for a factor other than 2 and 4 as the variant runs it: narrows
// span by the factor, runs the butterfly sweep, then turns the elements by
// their rotation factors (or both in one sweep). A share's sweep and
// rotation touch the same elements (its groups, its inner units in every
// member), so the share needs nobody else's between them. Factors 3 and 5
// replace every group of 3 (5) elements spaced span apart by its 3-point
// (5-point) transform, the sign of the exponent from the signed constants.
template <typename T>
void odd_pass(TransformState& st, const PlanTables* tables, T* real_part, T* imag_part, const WorkShare& share,
              OddVariant variant) {
    const int32_t f = st.factors[st.factor_index - 1];
    const int32_t group_span = st.span;
    st.span = st.span / f;
    const bool needs_whole = variant == OddVariant::fixed_turned || variant == OddVariant::joined_sweep ||
                             variant == OddVariant::last_pass;
    if (needs_whole && !whole_inner_range(st, share)) {
        variant = variant == OddVariant::fixed_turned ? OddVariant::fixed : OddVariant::sweep;
    }
    bool done = false;
    if (f == 3) {
        done = run_fixed_factor<3>(st, tables, real_part, imag_part, group_span, third_sine<T>(st, tables), share,
                                   variant);
    } else if (f == 5) {
        done = run_fixed_factor<5>(st, tables, real_part, imag_part, group_span, fifths<T>(st, tables), share,
                                   variant);
    } else if (variant == OddVariant::general) {
        pass_general_odd(st, tables, real_part, imag_part, group_span, share);
    } else {
        if constexpr (std::is_same_v<T, double>) {  // the fixed kernels
            if (pass_fixed_odd(st, tables, real_part, imag_part, group_span, share,
                               variant == OddVariant::fixed_turned)) {
                st.cursor = 2 * st.unit_step + 1;  // where the rotation leaves it
                return;
            }
        }
    }
    if (!done) rotate_between_passes(st, tables, real_part, imag_part, group_span, share);
}

}  // namespace

}  // namespace engine

#endif
