// Radix-4 stage of the transform.
#include "transform/engine_internal.h"

namespace engine {

namespace {
constexpr double half = 0.5;
constexpr double two = 2.0;
}

// One decimation-in-frequency radix-4 stage: for each offset j of the first
// quarter of every sub-sequence of L points, the points j, j + L/4, j + L/2,
// j + 3L/4 become their 4-point transform (kernel sign from direction), the
// last three outputs turned by w, w^2, w^3, w = exp(i*j*phi), phi = -+2*pi/L.
// Divides span by 4; sets passes_done when the new span equals unit_step.
void pass_factor4(int16_t direction, double* real_part, double* imag_part) {
    TransformState& st = transform_state;
    const double d = st.step_cos_defect;
    const double e = st.step_sin;
    auto re = [real_part](int32_t k) -> double& { return element(real_part, k); };
    auto im = [imag_part](int32_t k) -> double& { return element(imag_part, k); };

    st.span = st.span / 4;
    // (c2, s2) and (c3, s3) are read only once s is non-zero, that is after
    // the first rotation step has set them.
    double c2 = 0.0, s2 = 0.0, c3 = 0.0, s3 = 0.0;

    do {  // start element
        double c = 1.0;
        double s = 0.0;
        do {  // offset
            do {  // the same offset through all groups
                const int32_t k0 = st.cursor;
                const int32_t k1 = k0 + st.span;
                const int32_t k2 = k1 + st.span;
                const int32_t k3 = k2 + st.span;

                const double p02r = re(k0) + re(k2);
                const double m02r = re(k0) - re(k2);
                double p13r = re(k1) + re(k3);
                const double m13r = re(k1) - re(k3);
                re(k0) = p02r + p13r;
                p13r = p02r - p13r;

                const double p02i = im(k0) + im(k2);
                const double m02i = im(k0) - im(k2);
                double p13i = im(k1) + im(k3);
                const double m13i = im(k1) - im(k3);
                im(k0) = p02i + p13i;
                p13i = p02i - p13i;

                double y1r, y1i, y3r, y3i;
                if (direction >= 0) {
                    y1r = m02r - m13i;
                    y3r = m02r + m13i;
                    y1i = m02i + m13r;
                    y3i = m02i - m13r;
                } else {
                    y1r = m02r + m13i;
                    y3r = m02r - m13i;
                    y1i = m02i - m13r;
                    y3i = m02i + m13r;
                }

                if (s == 0.0) {
                    re(k1) = y1r;
                    im(k1) = y1i;
                    re(k2) = p13r;
                    im(k2) = p13i;
                    re(k3) = y3r;
                    im(k3) = y3i;
                } else {
                    re(k1) = y1r * c - y1i * s;
                    im(k1) = y1r * s + y1i * c;
                    re(k2) = p13r * c2 - p13i * s2;
                    im(k2) = p13r * s2 + p13i * c2;
                    re(k3) = y3r * c3 - y3i * s3;
                    im(k3) = y3r * s3 + y3i * c3;
                }
                st.cursor = k3 + st.span;
            } while (st.cursor <= st.total_extent);

            const double t = c - (d * c + e * s);
            s = (e * c - d * s) + s;
            const double f = half / (t * t + s * s) + half;
            s = f * s;
            c = f * t;
            c2 = c * c - s * s;
            s2 = (two * c) * s;
            c3 = c2 * c - s2 * s;
            s3 = c2 * s + s2 * c;

            st.cursor = st.cursor - st.total_extent + st.unit_step;
        } while (st.cursor <= st.span);
        st.cursor = st.cursor - st.span + st.stride;
    } while (st.cursor <= st.unit_step);

    if (st.span == st.unit_step) st.passes_done = 1;
}

}  // namespace engine
