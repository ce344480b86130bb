// The rotation between an odd-factor sweep and the next pass written once
// over the element type (member_rotation): its double entry in
// rotate_between_passes.cpp, its float entry in
// rotate_between_passes_float.cpp.
#ifndef MIXEDRADIX_ROTATION_BETWEEN_PASSES_H
#define MIXEDRADIX_ROTATION_BETWEEN_PASSES_H

#include "transform/engine_internal.h"
#include "transform/simd/kernel_dispatch.h"
#include "transform/twiddles/plan_tables.h"
#include "transform/twiddles/rotation_block.h"
#include "transform/twiddles/rotation_factors.h"

namespace engine {

namespace {

// Turns the element at position k by (c, s), or neighbouring elements in lanes.
template <typename V, typename L>
MIXEDRADIX_LANE_INLINE void turn_element(element_of<V>* __restrict re, element_of<V>* __restrict im, int32_t k,
                                         const V& c, const V& s) {
    V t, u;
    L::load_parts(re + k, im + k, t, u);
    L::store_parts(re + k, im + k, V(c * t - u * s), V(u * c + s * t));
}

// The geometry of the rotation between passes for one block of offsets.
struct MemberTurnGeometry {
    int32_t column;      // position of the first group's member 0 at offset 0
    int32_t groups;      // groups to turn
    int32_t group_span;  // positions from a group to the next
    int32_t members;     // members 1 .. members are turned
    int32_t span;        // positions from a member to the next
    int32_t unit_step;   // positions from an offset to the next
};

// Every group of the block: member m + 1 of the offsets first .. first +
// count - 1 turned by the block's factors of member m (entry m *
// member_stride + b for offset first + b); neighbouring offsets (unit_step
// the layout's step) in lanes, the others one by one.
struct TurnMembers {
    static constexpr bool layout_in_kernel = true;
    static constexpr bool sign_in_kernel = false;

    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void run(element_of<V>* re, element_of<V>* im, const MemberTurnGeometry& g,
                                           int32_t first, int32_t count, const element_of<V>* member_c,
                                           const element_of<V>* member_s, int32_t member_stride) {
        if (g.unit_step == L::step) {
            groups<V, L>(re, im, g, L::step, first, count, member_c, member_s, member_stride);
        } else {
            groups<element_of<V>, L>(re, im, g, g.unit_step, first, count, member_c, member_s, member_stride);
        }
    }

    // Offsets `step` positions apart; V holds neighbouring ones only when
    // step is the layout's step.
    template <typename V, typename L>
    MIXEDRADIX_LANE_INLINE static void groups(element_of<V>* __restrict re, element_of<V>* __restrict im,
                                              const MemberTurnGeometry& geometry, int32_t step, int32_t first,
                                              int32_t count, const element_of<V>* member_c,
                                              const element_of<V>* member_s, int32_t member_stride) {
        constexpr int32_t width = lanes_in<V>;
        const MemberTurnGeometry g = geometry;  // a local copy: the stores cannot alias it
        for (int32_t q = 0; q < g.groups; ++q) {
            for (int32_t m = 0; m < g.members; ++m) {
                // Positions (0-based) of member m + 1 at offsets first ..
                const int32_t origin = g.column + q * g.group_span + (m + 1) * g.span + first * step;
                const element_of<V>* rc = member_c + m * member_stride;
                const element_of<V>* rs = member_s + m * member_stride;
                int32_t b = 0;
                for (; b + width <= count; b += width) {
                    turn_element<V, L>(re, im, origin + b * step, L::template load_factors<V>(rc + b),
                                       L::template load_factors<V>(rs + b));
                }
                if constexpr (width == 8) {  // four more offsets in four float lanes
                    for (; b + 4 <= count; b += 4) {
                        turn_element<lanes4f, L>(re, im, origin + b * step, L::template load_factors<lanes4f>(rc + b),
                                                 L::template load_factors<lanes4f>(rs + b));
                    }
                }
                // Fewer than `width` remain: a bound the compiler sees, so it
                // leaves the loop alone instead of vectorizing it behind
                // alias checks that cost more than the loop.
                for (int32_t left = width - 1; left > 0 && b < count; --left, ++b) {
                    turn_element<element_of<V>, L>(re, im, origin + b * step, rc[b], rs[b]);
                }
            }
        }
    }
};

// Multiplies member m of the group at offset j by exp(i*phi*j*m), for every
// interleave column, offset j >= 1, member m >= 1 and group; phi = unit_step *
// full_turn / group_span. Per column the base rotation exp(i*phi*j) comes
// from the pass's rotation factors (the recurrence runs from the step values
// offset by offset, or the plan's tables give it); per offset the running
// rotation exp(i*phi*j*m) is advanced member by member from the base
// (accurate plans read every member factor from their tables), or a plan
// reads them all from its member table, formed so at plan time. After the
// last pass it only marks the passes as done.
//
// A factor depends on the column, offset and member, not on the group, so
// the factors of a block of offsets are generated in the recurrence's order
// first, and then every group is turned through the block, in address order.
// T the element type (float: a float plan's exact tables).
template <typename T>
void member_rotation(TransformState& st, const PlanTables* tables, T* real_part, T* imag_part, int32_t group_span,
                     const WorkShare& share) {
    if (st.factor_index == st.factor_count) {
        st.passes_finished = true;
        return;
    }
    const int32_t span = st.span;
    const int32_t unit_step = st.unit_step;
    const int32_t members = group_span / span - 1;  // m = 1 .. f - 1
    const int32_t offsets = span / unit_step;       // j = 0 .. offsets - 1
    const int32_t points = group_span / unit_step;  // L = f * offsets
    const int32_t columns = unit_step / st.stride;
    int32_t first_group = 0;
    int32_t last_group = 0;
    share_groups(share, st.total_extent / group_span, first_group, last_group);
    const int32_t groups = last_group - first_group;
    const int32_t block = member_factor_capacity / members;
    T member_c[member_factor_capacity];
    T member_s[member_factor_capacity];
    const KernelForm form{st.interleaved, false};
    const MemberTableOf<T> table = member_table_of<T>(tables, st.factor_index);

    with_pass_factors<T>(st, tables, points, 1, [&](auto& factors) {
        for (int32_t column_index = 0; column_index < columns; ++column_index) {
            int32_t low = 0;
            int32_t high = 0;
            column_offsets(share, columns, offsets, column_index, low, high);
            // The share's groups: turned from the first of them on.
            const int32_t column = column_index * st.stride + first_group * group_span;
            const MemberTurnGeometry geometry{column, groups, group_span, members, span, unit_step};
            auto column_factors = factors;  // every column runs the factors from offset 1 afresh
            for (int32_t first = low > 1 ? low : 1; first < high; first += block) {
                const int32_t count = high - first < block ? high - first : block;
                if (table.c != nullptr) {
                    run_kernel<TurnMembers, T>(form, real_part, imag_part, geometry, first, count, table.c + first,
                                               table.s + first, offsets);
                    continue;
                }
                fill_member_factors(column_factors, members, first, count, count, member_c, member_s);
                run_kernel<TurnMembers, T>(form, real_part, imag_part, geometry, first, count, member_c, member_s,
                                           count);
            }
        }
    });
    st.cursor = 2 * unit_step + 1;
}

}  // namespace

}  // namespace engine

#endif
