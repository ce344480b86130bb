// Butterfly sweep for the odd prime factors from 7 to 23.
#include "transform/engine_internal.h"
#include "transform/plan_tables.h"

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
// and f - m, each pair of outputs j and f - j from one accumulation.
inline void transform_group(double* real_part, double* imag_part, int32_t cursor, int32_t span,
                            int32_t group_span, int32_t factor, const Table& cos_entry,
                            const Table& sin_entry, const Table& sum_re, const Table& sum_im) {
    auto re = [real_part](int32_t k) -> double& { return element(real_part, k); };
    auto im = [imag_part](int32_t k) -> double& { return element(imag_part, k); };
    int32_t k1 = cursor;
    int32_t k2 = cursor + group_span;
    const double a0 = re(cursor);
    const double b0 = im(cursor);
    double ar = a0;
    double ai = b0;
    int32_t j = 1;
    k1 = k1 + span;
    do {
        k2 = k2 - span;
        j = j + 1;
        sum_re(j) = re(k1) + re(k2);
        ar = sum_re(j) + ar;
        sum_im(j) = im(k1) + im(k2);
        ai = sum_im(j) + ai;
        j = j + 1;
        sum_re(j) = re(k1) - re(k2);
        sum_im(j) = im(k1) - im(k2);
        k1 = k1 + span;
    } while (k1 < k2);
    re(cursor) = ar;
    im(cursor) = ai;

    k1 = cursor;
    k2 = cursor + group_span;
    j = 1;
    for (;;) {
        k1 = k1 + span;
        k2 = k2 - span;
        int32_t p = j;
        double ur = a0;
        double ui = b0;
        double vr = 0.0;
        double vi = 0.0;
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
        re(k1) = ur - vi;
        im(k1) = ui + vr;
        re(k2) = ur + vi;
        im(k2) = ui - vr;
        if (!(j + 1 < factor - j)) break;
        j = j + 1;
    }
}

}  // namespace

// Replaces every group of f elements spaced span apart by its f-point
// transform, from the sums and differences of the members m and f - m, each
// pair of outputs j and f - j from one accumulation over (f - 1)/2 terms.
void pass_general_odd(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
                      int32_t group_span) {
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
    const Table sum_re{sum_re_work};
    const Table sum_im{sum_im_work};

    const int32_t span = st.span;
    const int32_t stride = st.stride;
    const int32_t groups = st.total_extent / group_span;
    // Group by group, in address order (the groups are independent); cursor
    // is left where the offset-major order leaves it, one above span.
    for (int32_t q = 0; q < groups; ++q) {
        for (int32_t offset = 0; offset < span; offset += stride) {
            transform_group(real_part, imag_part, 1 + q * group_span + offset, span, group_span, factor,
                            cos_entry, sin_entry, sum_re, sum_im);
        }
    }
    for (int32_t k = 1; k < factor; ++k) {  // entries 2 .. f
        st.scratch_re[k] = sum_re_work[k];
        st.scratch_im[k] = sum_im_work[k];
    }
    st.cursor = span + 1;
}

}  // namespace engine
