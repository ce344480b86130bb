// Odd-factor passes: the dispatch, and the fixed sweeps for factors 3 and 5.
#include "transform/engine_internal.h"
#include "transform/lanes.h"
#include "transform/plan_tables.h"

namespace engine {

namespace {

constexpr double minus_half = -0.5;
constexpr double two = 2.0;

// The 3-point transform of the elements k0, k0 + span, k0 + 2 span (from
// 1), or of four consecutive such groups in lanes (sign of the exponent from
// sin120).
template <typename T, typename L>
MIXEDRADIX_LANE_INLINE void butterfly3(double* re, double* im, int32_t k0, int32_t span, double sin120) {
    double* const p0r = re + (k0 - 1);
    double* const p0i = im + (k0 - 1);
    double* const p1r = p0r + span;
    double* const p1i = p0i + span;
    double* const p2r = p1r + span;
    double* const p2i = p1i + span;
    T a0, b0, a1, b1, a2, b2;
    L::load_parts(p0r, p0i, a0, b0);
    L::load_parts(p1r, p1i, a1, b1);
    L::load_parts(p2r, p2i, a2, b2);
    const T sr = a1 + a2;
    const T si = b1 + b2;
    L::store_parts(p0r, p0i, T(a0 + sr), T(b0 + si));
    const T mr = minus_half * sr + a0;
    const T mi = minus_half * si + b0;
    const T dr = (a1 - a2) * sin120;
    const T di = (b1 - b2) * sin120;
    L::store_parts(p1r, p1i, T(mr - di), T(mi + dr));
    L::store_parts(p2r, p2i, T(mr + di), T(mi - dr));
}

// The constants of the 5-point transform.
struct Fifths {
    double cos72, sin72, cos144, sin144;
};

// The 5-point transform of the elements k0, k0 + span, ... k0 + 4 span (from
// 1), or of four consecutive such groups in lanes (sign from sin72).
template <typename T, typename L>
MIXEDRADIX_LANE_INLINE void butterfly5(double* re, double* im, int32_t k0, int32_t span, const Fifths& w) {
    double* const p0r = re + (k0 - 1);
    double* const p0i = im + (k0 - 1);
    T a0, b0, a1, b1, a2, b2, a3, b3, a4, b4;
    L::load_parts(p0r, p0i, a0, b0);
    L::load_parts(p0r + span, p0i + span, a1, b1);
    L::load_parts(p0r + 2 * span, p0i + 2 * span, a2, b2);
    L::load_parts(p0r + 3 * span, p0i + 3 * span, a3, b3);
    L::load_parts(p0r + 4 * span, p0i + 4 * span, a4, b4);

    const T p1r = a1 + a4, m1r = a1 - a4, p1i = b1 + b4, m1i = b1 - b4;
    const T p2r = a2 + a3, m2r = a2 - a3, p2i = b2 + b3, m2i = b2 - b3;
    L::store_parts(p0r, p0i, T((a0 + p1r) + p2r), T((b0 + p1i) + p2i));

    T ur = (p1r * w.cos72 + p2r * w.cos144) + a0;
    T ui = (p1i * w.cos72 + p2i * w.cos144) + b0;
    T vr = m1r * w.sin72 + m2r * w.sin144;
    T vi = m1i * w.sin72 + m2i * w.sin144;
    L::store_parts(p0r + span, p0i + span, T(ur - vi), T(ui + vr));
    L::store_parts(p0r + 4 * span, p0i + 4 * span, T(ur + vi), T(ui - vr));

    ur = (p1r * w.cos144 + p2r * w.cos72) + a0;
    ui = (p1i * w.cos144 + p2i * w.cos72) + b0;
    vr = m1r * w.sin144 - m2r * w.sin72;
    vi = m1i * w.sin144 - m2i * w.sin72;
    L::store_parts(p0r + 2 * span, p0i + 2 * span, T(ur - vi), T(ui + vr));
    L::store_parts(p0r + 3 * span, p0i + 3 * span, T(ur + vi), T(ui - vr));
}

// Runs the butterfly of factor f (3 or 5) on every group of an odd-factor
// sweep: the offsets 1, 1 + stride, ... not above span in every group of
// group_span elements, group by group in address order (the butterflies are
// independent). Where neighbouring offsets are neighbouring elements (the
// stride is the layout's step), they go four at a time in lanes.
template <int32_t f, typename L, typename Constants>
MIXEDRADIX_LANE_INLINE void sweep_groups(double* re, double* im, int32_t groups, int32_t span, int32_t stride,
                                         const Constants& w) {
    const int32_t group_span = f * span;
    const int32_t lane_step = 4 * stride;
    const int32_t lane_offsets = stride == L::step ? span - span % lane_step : 0;
    for (int32_t q = 0; q < groups; ++q) {
        const int32_t origin = 1 + q * group_span;
        int32_t offset = 0;
        for (; offset < lane_offsets; offset += lane_step) {
            if constexpr (f == 3) butterfly3<lanes4, L>(re, im, origin + offset, span, w);
            else butterfly5<lanes4, L>(re, im, origin + offset, span, w);
        }
        for (; offset < span; offset += stride) {
            if constexpr (f == 3) butterfly3<double, L>(re, im, origin + offset, span, w);
            else butterfly5<double, L>(re, im, origin + offset, span, w);
        }
    }
}

template <int32_t f, typename L, typename Constants>
__attribute__((target("avx2"))) void sweep_groups_avx2(double* re, double* im, int32_t groups, int32_t span,
                                                        int32_t stride, const Constants& w) {
    sweep_groups<f, L>(re, im, groups, span, stride, w);
}

template <int32_t f, typename L, typename Constants>
void sweep_groups_baseline(double* re, double* im, int32_t groups, int32_t span, int32_t stride,
                           const Constants& w) {
    sweep_groups<f, L>(re, im, groups, span, stride, w);
}

template <int32_t f, typename L, typename Constants>
void dispatch_sweep(double* re, double* im, int32_t groups, int32_t span, int32_t stride, const Constants& w) {
    if (processor_has_avx2()) {
        sweep_groups_avx2<f, L>(re, im, groups, span, stride, w);
    } else {
        sweep_groups_baseline<f, L>(re, im, groups, span, stride, w);
    }
}

// The sweep for the record's geometry; cursor is left where the
// offset-major order leaves it, one above span.
template <int32_t f, typename Constants>
void run_sweep(TransformState& st, double* real_part, double* imag_part, const Constants& w) {
    const int32_t groups = st.total_extent / (f * st.span);
    if (st.interleaved) {
        dispatch_sweep<f, InterleavedLayout>(real_part, imag_part, groups, st.span, st.stride, w);
    } else {
        dispatch_sweep<f, SplitLayout>(real_part, imag_part, groups, st.span, st.stride, w);
    }
    st.cursor = st.span + 1;
}

}  // namespace

// Replaces every group of 3 elements spaced span apart by its 3-point
// transform (sign of the exponent from sin120).
void pass_factor3(TransformState& st, double* real_part, double* imag_part) {
    run_sweep<3>(st, real_part, imag_part, st.sin120);
}

// Replaces every group of 5 elements spaced span apart by its 5-point
// transform (sign of the exponent from sin72).
void pass_factor5(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part) {
    const bool exact = tables != nullptr && tables->accurate;
    const double cos72 = exact ? tables->cos72 : st.cos72;
    const double sin72 = exact ? tables->sin72 : st.sin72;
    const double cos144 = exact ? tables->cos144 : cos72 * cos72 - sin72 * sin72;
    const double sin144 = exact ? tables->sin144 : (two * cos72) * sin72;
    run_sweep<5>(st, real_part, imag_part, Fifths{cos72, sin72, cos144, sin144});
}

// One pass for a factor other than 2 and 4: narrows span by the factor, runs
// the butterfly sweep, then turns the elements by their rotation factors.
void pass_odd(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part) {
    const int32_t f = st.factors[st.factor_index - 1];
    const int32_t group_span = st.span;
    st.span = st.span / f;
    if (f == 3) {
        pass_factor3(st, real_part, imag_part);
    } else if (f == 5) {
        pass_factor5(st, tables, real_part, imag_part);
    } else {
        pass_general_odd(st, tables, real_part, imag_part, group_span);
    }
    rotate_between_passes(st, tables, real_part, imag_part, group_span);
}

}  // namespace engine
