// Radix-2 stage of the transform.
#include "transform/engine_internal.h"

namespace engine {

namespace {
constexpr double half = 0.5;
}

// One decimation-in-frequency radix-2 stage: in every sub-sequence of L points
// (spaced unit_step apart, L = span / unit_step on entry) the first half
// becomes the sums of the pairs L/2 apart and the second half their
// differences turned by exp(i*j*phi), phi = -+2*pi/L. Halves span; sets
// passes_done when the halved span equals unit_step (the last pass).
void pass_factor2(double* real_part, double* imag_part) {
    TransformState& st = transform_state;
    const double d = st.step_cos_defect;
    const double e = st.step_sin;
    auto re = [real_part](int32_t k) -> double& { return element(real_part, k); };
    auto im = [imag_part](int32_t k) -> double& { return element(imag_part, k); };

    st.span = st.span / 2;
    int32_t mirror_sum = st.span + 2;
    int32_t partner = 0;

    // Offset 0 of every sub-sequence, for all start elements: no rotation.
    do {
        do {
            partner = st.cursor + st.span;
            const double a = re(partner);
            const double b = im(partner);
            re(partner) = re(st.cursor) - a;
            im(partner) = im(st.cursor) - b;
            re(st.cursor) = re(st.cursor) + a;
            im(st.cursor) = im(st.cursor) + b;
            st.cursor = partner + st.span;
        } while (st.cursor <= st.last_start);
        st.cursor = st.cursor - st.last_start;
    } while (st.cursor <= st.unit_step);

    if (st.cursor > st.span) {
        st.passes_done = 1;
        return;
    }

    // Rotated offsets, start element by start element; one rotation pair
    // serves an offset j and, with its cosine negated, the mirror L/2 - j.
    do {
        double c = 1.0 - d;
        double s = e;
        for (;;) {
            do {
                partner = st.cursor + st.span;
                const double a = re(st.cursor) - re(partner);
                const double b = im(st.cursor) - im(partner);
                re(st.cursor) = re(partner) + re(st.cursor);
                im(st.cursor) = im(partner) + im(st.cursor);
                re(partner) = c * a - s * b;
                im(partner) = s * a + c * b;
                st.cursor = partner + st.span;
            } while (st.cursor < st.total_extent);

            partner = st.cursor - st.total_extent;
            c = -c;
            st.cursor = mirror_sum - partner;
            if (st.cursor > partner) continue;  // the chain of the mirror offset

            const double t = c - (d * c + e * s);
            s = (e * c - d * s) + s;
            const double f = half / (t * t + s * s) + half;
            s = f * s;
            c = t * f;

            st.cursor = st.cursor + st.unit_step;
            if (st.cursor < partner) continue;  // the next offset
            break;
        }
        mirror_sum = mirror_sum + st.stride + st.stride;
        st.cursor = (mirror_sum - st.span) / 2 + st.unit_step;
    } while (st.cursor <= 2 * st.unit_step);
}

}  // namespace engine
