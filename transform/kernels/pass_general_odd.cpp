// Butterfly sweep for the odd prime factors from 7 to 23.
#include "transform/engine_internal.h"
#include "transform/simd/kernel_dispatch.h"
#include "transform/twiddles/plan_tables.h"

#include <cmath>

namespace engine {

thread_local constinit long odd_table_builds = 0;

using Table = OneBased<double>;

// Fills entries 1 .. f of the tables with cos and sin of k * full_turn / f:
// entries 1 .. h by angle addition, f - k as the mirror of k, entry f exact.
void build_odd_tables(TransformState& st, int32_t f) {
    const Table cos_entry{st.odd_cos_table};
    const Table sin_entry{st.odd_sin_table};
    st.table_factor = f;
    odd_table_builds = odd_table_builds + 1;
    const double alpha = st.full_turn / f;
    const double c1 = std::cos(alpha);
    const double s1 = std::sin(alpha);
    cos_entry(f) = 1.0;
    sin_entry(f) = 0.0;
    int32_t j = 1;
    int32_t k = f;
    do {
        cos_entry(j) = cos_entry(k) * c1 + sin_entry(k) * s1;
        sin_entry(j) = cos_entry(k) * s1 - sin_entry(k) * c1;
        k = k - 1;
        cos_entry(k) = cos_entry(j);
        sin_entry(k) = -sin_entry(j);
        j = j + 1;
    } while (j < k);
}

namespace {

// The f-point transform of the group whose first element is `cursor`
// (members spaced span apart), from the sums and differences of members m
// and f - m, each pair of outputs j and f - j from one accumulation. With
// four lanes, the groups of four consecutive offsets at once.
template <typename T, typename L>
MIXEDRADIX_LANE_INLINE void transform_group(double* real_part, double* imag_part, int32_t cursor, int32_t span,
                                            int32_t group_span, int32_t factor, const Table& cos_entry,
                                            const Table& sin_entry, T* sum_re_work, T* sum_im_work) {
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
        T vr = T{} + 0.0;
        T vi = T{} + 0.0;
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

    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void run(double* re, double* im, const GeneralOddBounds& bounds,
                                           const Table& cos_table, const Table& sin_table, double* sum_re,
                                           double* sum_im) {
        // Local copies: the stores cannot alias them.
        const GeneralOddBounds b = bounds;
        const Table cos_entry = cos_table;
        const Table sin_entry = sin_table;
        constexpr int32_t width = lanes_in<V>;
        if (width == 1 || b.stride != L::step || b.span < width * L::step) {
            for (int32_t q = b.first_group; q < b.last_group; ++q) {
                for (int32_t offset = b.first_offset; offset < b.end_offset; offset += b.stride) {
                    transform_group<double, L>(re, im, 1 + q * b.group_span + offset, b.span, b.group_span, b.factor,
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
            for (; offset < b.end_offset; offset += L::step) {
                transform_group<double, L>(re, im, 1 + q * b.group_span + offset, b.span, b.group_span, b.factor,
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

}  // namespace

// Replaces every group of f elements spaced span apart by its f-point
// transform, from the sums and differences of the members m and f - m, each
// pair of outputs j and f - j from one accumulation over (f - 1)/2 terms.
void pass_general_odd(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
                      int32_t group_span, const WorkShare& share) {
    const int32_t f = st.factors[st.factor_index - 1];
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
    const int32_t factor = st.table_factor;
    // The sweep works on copies of the tables and the work areas as locals,
    // so that no pointer into the record stays live in the inner loop (it
    // would cost the accumulators their registers). The work areas go back
    // to the record at the end, holding the last group's values.
    double cos_copy[largest_odd_factor];
    double sin_copy[largest_odd_factor];
    double sum_re_work[largest_odd_factor];
    double sum_im_work[largest_odd_factor];
    for (int32_t k = 0; k < factor; ++k) {
        cos_copy[k] = st.odd_cos_table[k];
        sin_copy[k] = st.odd_sin_table[k];
    }
    const Table cos_entry{cos_copy};
    const Table sin_entry{sin_copy};

    const int32_t span = st.span;
    const int32_t stride = st.stride;
    GeneralOddBounds bounds{0, 0, 0, 0, span, group_span, stride, factor};
    share_groups(share, st.total_extent / group_span, bounds.first_group, bounds.last_group);
    const int32_t units = span / stride;  // inner unit u at offset u * stride
    bounds.first_offset = (share.inner_begin < units ? share.inner_begin : units) * stride;
    bounds.end_offset = (share.inner_end < units ? share.inner_end : units) * stride;
    // Group by group, in address order (the groups are independent); cursor
    // is left where the offset-major order leaves it, one above span.
    run_kernel<GeneralOddSweep>(KernelForm{st.interleaved, false}, real_part, imag_part, bounds, cos_entry, sin_entry,
                                sum_re_work, sum_im_work);
    for (int32_t k = 1; k < factor; ++k) {  // entries 2 .. f
        st.scratch_re[k] = sum_re_work[k];
        st.scratch_im[k] = sum_im_work[k];
    }
    st.cursor = span + 1;
}

}  // namespace engine
