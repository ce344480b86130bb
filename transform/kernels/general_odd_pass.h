// The butterfly sweep for the odd prime factors from 7 to 23 (and 9) written once
// over the element type (general_odd_pass): its double entry (and the
// record's table builds) in pass_general_odd.cpp, its float entry in
// pass_general_odd_float.cpp.
#ifndef MIXEDRADIX_GENERAL_ODD_PASS_H
#define MIXEDRADIX_GENERAL_ODD_PASS_H

#include <type_traits>

#include "transform/engine_internal.h"
#include "transform/kernels/fixed_odd_sweep.h"
#include "transform/simd/kernel_dispatch.h"
#include "transform/twiddles/plan_tables.h"

namespace engine {

namespace {

// The f-point transform of the group whose first element is `cursor`
// (members spaced span apart), from the sums and differences of members m
// and f - m, each pair of outputs j and f - j from one accumulation. With
// four lanes, the groups of four consecutive offsets at once.
template <typename T, typename L>
MIXEDRADIX_LANE_INLINE void transform_group(element_of<T>* real_part, element_of<T>* imag_part, int32_t cursor,
                                            int32_t span, int32_t group_span, int32_t factor,
                                            const OneBased<element_of<T>>& cos_entry,
                                            const OneBased<element_of<T>>& sin_entry, T* sum_re_work,
                                            T* sum_im_work) {
    // Element k (from 1) at index k - 1; written out rather than through
    // lambdas, which a build without inlining would call out of line.
    const OneBased<T> sum_re{sum_re_work};
    const OneBased<T> sum_im{sum_im_work};
    int32_t k1 = cursor;
    int32_t k2 = cursor + group_span;
    T a0, b0;
    L::load_parts(real_part + (cursor - 1), imag_part + (cursor - 1), a0, b0);
    T ar = a0;
    T ai = b0;
    int32_t j = 1;
    k1 = k1 + span;
    do {
        k2 = k2 - span;
        j = j + 1;
        T r1, r2, i1, i2;
        L::load_parts(real_part + (k1 - 1), imag_part + (k1 - 1), r1, i1);
        L::load_parts(real_part + (k2 - 1), imag_part + (k2 - 1), r2, i2);
        sum_re(j) = r1 + r2;
        ar = sum_re(j) + ar;
        sum_im(j) = i1 + i2;
        ai = sum_im(j) + ai;
        j = j + 1;
        sum_re(j) = r1 - r2;
        sum_im(j) = i1 - i2;
        k1 = k1 + span;
    } while (k1 < k2);
    L::store_parts(real_part + (cursor - 1), imag_part + (cursor - 1), ar, ai);

    k1 = cursor;
    k2 = cursor + group_span;
    j = 1;
    for (;;) {
        k1 = k1 + span;
        k2 = k2 - span;
        int32_t p = j;
        T ur = a0;
        T ui = b0;
        T vr = T{} + element_of<T>(0);
        T vi = T{} + element_of<T>(0);
        int32_t k = 1;
        do {
            k = k + 1;
            ur = cos_entry(p) * sum_re(k) + ur;
            ui = cos_entry(p) * sum_im(k) + ui;
            k = k + 1;
            vr = sin_entry(p) * sum_re(k) + vr;
            vi = sin_entry(p) * sum_im(k) + vi;
            p = p + j;
            if (p > factor) p = p - factor;
        } while (k < factor);
        L::store_parts(real_part + (k1 - 1), imag_part + (k1 - 1), T(ur - vi), T(ui + vr));
        L::store_parts(real_part + (k2 - 1), imag_part + (k2 - 1), T(ur + vi), T(ui - vr));
        if (!(j + 1 < factor - j)) break;
        j = j + 1;
    }
}

// The groups and offsets of a share: groups first_group .. last_group - 1,
// in each the offsets first_offset .. end_offset - 1.
struct GeneralOddBounds {
    int32_t first_group, last_group, first_offset, end_offset;
    int32_t span, group_span, stride, factor;
};

// The groups of the sweep, group by group in address order (the groups are
// independent). Where neighbouring offsets are neighbouring elements (stride
// = the layout's step) and a group has offsets for a lane value, the offsets
// go `width` at a time in lanes and the rest one by one; the work areas hold
// the last offset's sums at the end.
struct GeneralOddSweep {
    static constexpr bool layout_in_kernel = true;
    static constexpr bool sign_in_kernel = false;  // the tables are signed

    // Groups of the last pass of f neighbouring elements of float data from
    // the share's first, eight at a time across the lanes; returns the first
    // group not done.
    template <int32_t f, typename L>
    MIXEDRADIX_LANE_INLINE static int32_t groups_across8(float* re, float* im, const GeneralOddBounds& b,
                                                         const OneBased<float>& cos_entry,
                                                         const OneBased<float>& sin_entry) {
        lanes8f lane_sum_re[largest_odd_factor];
        lanes8f lane_sum_im[largest_odd_factor];
        int32_t q = b.first_group;
        for (; q + 8 <= b.last_group; q += 8) {
            transform_group<lanes8f, AcrossGroups8<L, f>>(re, im, 1 + q * b.group_span, b.span, b.group_span,
                                                          b.factor, cos_entry, sin_entry, lane_sum_re, lane_sum_im);
        }
        return q;
    }

    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void run(element_of<V>* re, element_of<V>* im, const GeneralOddBounds& bounds,
                                           const OneBased<element_of<V>>& cos_table,
                                           const OneBased<element_of<V>>& sin_table, element_of<V>* sum_re,
                                           element_of<V>* sum_im) {
        using E = element_of<V>;
        // Local copies: the stores cannot alias them.
        const GeneralOddBounds b = bounds;
        const OneBased<E> cos_entry = cos_table;
        const OneBased<E> sin_entry = sin_table;
        constexpr int32_t width = lanes_in<V>;
        if constexpr (width == 8) {
            // The last pass (one offset per group: its f neighbouring
            // elements), eight groups at a time across the lanes.
            if (b.stride == L::step && b.span == L::step && b.first_offset == 0 && b.end_offset == b.stride) {
                int32_t q = b.first_group;
                switch (b.factor) {
                    case 7: q = groups_across8<7, L>(re, im, b, cos_entry, sin_entry); break;
                    case 11: q = groups_across8<11, L>(re, im, b, cos_entry, sin_entry); break;
                    case 13: q = groups_across8<13, L>(re, im, b, cos_entry, sin_entry); break;
                    case 17: q = groups_across8<17, L>(re, im, b, cos_entry, sin_entry); break;
                    case 19: q = groups_across8<19, L>(re, im, b, cos_entry, sin_entry); break;
                    case 23: q = groups_across8<23, L>(re, im, b, cos_entry, sin_entry); break;
                    default: break;
                }
                for (; q < b.last_group; ++q) {
                    transform_group<E, L>(re, im, 1 + q * b.group_span, b.span, b.group_span, b.factor, cos_entry,
                                          sin_entry, sum_re, sum_im);
                }
                return;
            }
            // Groups of fewer than eight offsets: four at a time in four float lanes.
            if (b.stride == L::step && b.span < width * L::step) {
                run<lanes4f, L, forward>(re, im, bounds, cos_table, sin_table, sum_re, sum_im);
                return;
            }
        }
        if (width == 1 || b.stride != L::step || b.span < width * L::step) {
            for (int32_t q = b.first_group; q < b.last_group; ++q) {
                for (int32_t offset = b.first_offset; offset < b.end_offset; offset += b.stride) {
                    transform_group<E, L>(re, im, 1 + q * b.group_span + offset, b.span, b.group_span, b.factor,
                                          cos_entry, sin_entry, sum_re, sum_im);
                }
            }
            return;
        }
        V lane_sum_re[largest_odd_factor];
        V lane_sum_im[largest_odd_factor];
        constexpr int32_t lane_step = width * L::step;
        const int32_t offsets = b.end_offset - b.first_offset;
        const int32_t lane_end = b.first_offset + (offsets - offsets % lane_step);
        for (int32_t q = b.first_group; q < b.last_group; ++q) {
            int32_t offset = b.first_offset;
            for (; offset < lane_end; offset += lane_step) {
                transform_group<V, L>(re, im, 1 + q * b.group_span + offset, b.span, b.group_span, b.factor, cos_entry,
                                      sin_entry, lane_sum_re, lane_sum_im);
            }
            if constexpr (width == 8) {  // four more offsets in four float lanes
                lanes4f quarter_sum_re[largest_odd_factor];
                lanes4f quarter_sum_im[largest_odd_factor];
                for (; offset + 4 * L::step <= b.end_offset; offset += 4 * L::step) {
                    transform_group<lanes4f, L>(re, im, 1 + q * b.group_span + offset, b.span, b.group_span,
                                                b.factor, cos_entry, sin_entry, quarter_sum_re, quarter_sum_im);
                }
            }
            for (; offset < b.end_offset; offset += L::step) {
                transform_group<E, L>(re, im, 1 + q * b.group_span + offset, b.span, b.group_span, b.factor,
                                      cos_entry, sin_entry, sum_re, sum_im);
            }
        }
        if (b.last_group > b.first_group && offsets > 0 && offsets % lane_step == 0) {
            for (int32_t k = 1; k < b.factor; ++k) {
                sum_re[k] = last_lane(lane_sum_re[k]);
                sum_im[k] = last_lane(lane_sum_im[k]);
            }
        }
    }
};

// Replaces every group of f elements spaced span apart by its f-point
// transform, from the sums and differences of the members m and f - m, each
// pair of outputs j and f - j from one accumulation over (f - 1)/2 terms.
// Float data take the float plan's tables (each entry correctly rounded to
// float) and leave the record's tables and work areas alone. With `fixed`
// (double plans whose tables hold fixed_odd_sweep) the plan's kernel of
// the factor fixed at compile time runs the sweep where it has one; with a
// member table too (member_c, member_s: where the rotation between passes
// joins the sweep) it turns the members as that rotation would before
// storing them; returns true when it did.
template <typename T>
bool general_odd_pass(TransformState& st, const PlanTables* tables, T* real_part, T* imag_part,
                      int32_t group_span, const WorkShare& share, bool fixed = false,
                      const double* member_c = nullptr, const double* member_s = nullptr) {
    const int32_t f = st.factors[st.factor_index - 1];
    // The sweep works on copies of the tables and the work areas as locals,
    // so that no pointer into the record stays live in the inner loop (it
    // would cost the accumulators their registers). The work areas go back
    // to the record at the end, holding the last group's values.
    T cos_copy[largest_odd_factor];
    T sin_copy[largest_odd_factor];
    T sum_re_work[largest_odd_factor];
    T sum_im_work[largest_odd_factor];
    if constexpr (std::is_same_v<T, float>) {
        st.table_factor = f;
        for (int32_t k = 0; k < f; ++k) {
            cos_copy[k] = tables->odd_float_cos[f][k];
            sin_copy[k] = tables->odd_float_sin[f][k];
        }
    } else {
        if (f != st.table_factor) {
            if (tables != nullptr && tables->accurate) {
                st.table_factor = f;  // the plan's correctly rounded tables
                for (int32_t k = 0; k < f; ++k) {
                    st.odd_cos_table[k] = tables->odd_cos[f][k];
                    st.odd_sin_table[k] = tables->odd_sin[f][k];
                }
            } else {
                build_odd_tables(st, f);
            }
        }
        for (int32_t k = 0; k < st.table_factor; ++k) {
            cos_copy[k] = st.odd_cos_table[k];
            sin_copy[k] = st.odd_sin_table[k];
        }
    }
    const int32_t factor = st.table_factor;
    const OneBased<T> cos_entry{cos_copy};
    const OneBased<T> sin_entry{sin_copy};

    const int32_t span = st.span;
    const int32_t stride = st.stride;
    GeneralOddBounds bounds{0, 0, 0, 0, span, group_span, stride, factor};
    share_groups(share, st.total_extent / group_span, bounds.first_group, bounds.last_group);
    const int32_t units = span / stride;  // inner unit u at offset u * stride
    bounds.first_offset = (share.inner_begin < units ? share.inner_begin : units) * stride;
    bounds.end_offset = (share.inner_end < units ? share.inner_end : units) * stride;
    // Group by group, in address order (the groups are independent); cursor
    // is left where the offset-major order leaves it, one above span. A
    // double plan's fixed kernel leaves the work areas alone.
    if constexpr (std::is_same_v<T, double>) {
        if (fixed) {
            const OddSweepShare fixed{bounds.first_group, bounds.last_group, bounds.first_offset,
                                      bounds.end_offset, span, group_span, stride, factor, st.interleaved,
                                      cos_copy, sin_copy, member_c, member_s};
            if (tables->fixed_odd_sweep(fixed, real_part, imag_part)) {
                st.cursor = span + 1;
                return member_c != nullptr;
            }
        }
    }
    run_kernel<GeneralOddSweep, T>(KernelForm{st.interleaved, false}, real_part, imag_part, bounds, cos_entry,
                                   sin_entry, sum_re_work, sum_im_work);
    if constexpr (std::is_same_v<T, double>) {
        for (int32_t k = 1; k < factor; ++k) {  // entries 2 .. f
            st.scratch_re[k] = sum_re_work[k];
            st.scratch_im[k] = sum_im_work[k];
        }
    }
    st.cursor = span + 1;
    return false;
}

}  // namespace

}  // namespace engine

#endif
