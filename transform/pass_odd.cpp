// Odd-factor passes: the dispatch, and the fixed sweeps for factors 3 and 5.
#include "transform/engine_internal.h"
#include "transform/plan_tables.h"

namespace engine {

namespace {

constexpr double minus_half = -0.5;
constexpr double two = 2.0;

// Runs `butterfly` on the first element (numbered from 1) of every butterfly
// of an odd-factor sweep in the share: the offsets 1, 1 + stride, ... not
// above span (inner unit u at offset u * stride) in every group of
// group_span elements. The butterflies are independent, so the sweep goes
// group by group, in address order; cursor is left where the offset-major
// order leaves it, one above span.
template <typename Butterfly>
void sweep_groups(TransformState& st, int32_t group_span, const WorkShare& share, Butterfly butterfly) {
    const int32_t span = st.span;
    const int32_t stride = st.stride;
    int32_t first_group = 0;
    int32_t last_group = 0;
    share_groups(share, st.total_extent / group_span, first_group, last_group);
    const int32_t units = span / stride;
    const int32_t first_offset = (share.inner_begin < units ? share.inner_begin : units) * stride;
    const int32_t end_offset = (share.inner_end < units ? share.inner_end : units) * stride;
    for (int32_t q = first_group; q < last_group; ++q) {
        const int32_t origin = 1 + q * group_span;
        for (int32_t offset = first_offset; offset < end_offset; offset += stride) butterfly(origin + offset);
    }
    st.cursor = span + 1;
}

}  // namespace

// Replaces every group of 3 elements spaced span apart by its 3-point
// transform (sign of the exponent from sin120).
void pass_factor3(TransformState& st, double* real_part, double* imag_part, const WorkShare& share) {
    auto re = [real_part](int32_t k) -> double& { return element(real_part, k); };
    auto im = [imag_part](int32_t k) -> double& { return element(imag_part, k); };
    const double sin120 = st.sin120;
    const int32_t span = st.span;
    sweep_groups(st, 3 * span, share, [&](int32_t k0) {
        const int32_t k1 = k0 + span;
        const int32_t k2 = k1 + span;
        const double a0 = re(k0), b0 = im(k0);
        const double a1 = re(k1), b1 = im(k1);
        const double a2 = re(k2), b2 = im(k2);
        const double sr = a1 + a2;
        const double si = b1 + b2;
        re(k0) = a0 + sr;
        im(k0) = b0 + si;
        const double mr = minus_half * sr + a0;
        const double mi = minus_half * si + b0;
        const double dr = (a1 - a2) * sin120;
        const double di = (b1 - b2) * sin120;
        re(k1) = mr - di;
        im(k1) = mi + dr;
        re(k2) = mr + di;
        im(k2) = mi - dr;
    });
}

// Replaces every group of 5 elements spaced span apart by its 5-point
// transform (sign of the exponent from sin72).
void pass_factor5(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
                  const WorkShare& share) {
    auto re = [real_part](int32_t k) -> double& { return element(real_part, k); };
    auto im = [imag_part](int32_t k) -> double& { return element(imag_part, k); };
    const bool exact = tables != nullptr && tables->accurate;
    const double cos72 = exact ? tables->cos72 : st.cos72;
    const double sin72 = exact ? tables->sin72 : st.sin72;
    const double cos144 = exact ? tables->cos144 : cos72 * cos72 - sin72 * sin72;
    const double sin144 = exact ? tables->sin144 : (two * cos72) * sin72;
    const int32_t span = st.span;
    sweep_groups(st, 5 * span, share, [&](int32_t k0) {
        const int32_t k1 = k0 + span;
        const int32_t k2 = k1 + span;
        const int32_t k3 = k2 + span;
        const int32_t k4 = k3 + span;
        const double a0 = re(k0), b0 = im(k0);
        const double a1 = re(k1), b1 = im(k1);
        const double a2 = re(k2), b2 = im(k2);
        const double a3 = re(k3), b3 = im(k3);
        const double a4 = re(k4), b4 = im(k4);

        const double p1r = a1 + a4, m1r = a1 - a4, p1i = b1 + b4, m1i = b1 - b4;
        const double p2r = a2 + a3, m2r = a2 - a3, p2i = b2 + b3, m2i = b2 - b3;
        re(k0) = (a0 + p1r) + p2r;
        im(k0) = (b0 + p1i) + p2i;

        double ur = (p1r * cos72 + p2r * cos144) + a0;
        double ui = (p1i * cos72 + p2i * cos144) + b0;
        double vr = m1r * sin72 + m2r * sin144;
        double vi = m1i * sin72 + m2i * sin144;
        re(k1) = ur - vi;
        im(k1) = ui + vr;
        re(k4) = ur + vi;
        im(k4) = ui - vr;

        ur = (p1r * cos144 + p2r * cos72) + a0;
        ui = (p1i * cos144 + p2i * cos72) + b0;
        vr = m1r * sin144 - m2r * sin72;
        vi = m1i * sin144 - m2i * sin72;
        re(k2) = ur - vi;
        im(k2) = ui + vr;
        re(k3) = ur + vi;
        im(k3) = ui - vr;
    });
}

// One pass for a factor other than 2 and 4: narrows span by the factor, runs
// the butterfly sweep, then turns the elements by their rotation factors.
// A share's sweep and rotation touch the same elements (its groups, its inner
// units in every member), so the share needs nobody else's between them.
void pass_odd(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
              const WorkShare& share) {
    const int32_t f = st.factors[st.factor_index - 1];
    const int32_t group_span = st.span;
    st.span = st.span / f;
    if (f == 3) {
        pass_factor3(st, real_part, imag_part, share);
    } else if (f == 5) {
        pass_factor5(st, tables, real_part, imag_part, share);
    } else {
        pass_general_odd(st, tables, real_part, imag_part, group_span, share);
    }
    rotate_between_passes(st, tables, real_part, imag_part, group_span, share);
}

}  // namespace engine
