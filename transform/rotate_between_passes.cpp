// Rotation factors between an odd-factor sweep and the next pass.
#include "transform/engine_internal.h"

namespace engine {

namespace {
constexpr double half = 0.5;
}

// Multiplies member m of the group at offset j by exp(i*phi*j*m), for every
// interleave column, offset j >= 1, member m >= 1 and group; phi = unit_step *
// full_turn / group_span. The base rotation exp(i*phi*j) is advanced by the
// step values and rescaled per offset; the running rotation exp(i*phi*j*m) by
// the base rotation. After the last pass it only marks the passes as done.
void rotate_between_passes(double* real_part, double* imag_part, int32_t group_span) {
    TransformState& st = transform_state;
    if (st.factor_index == st.factor_count) {
        st.passes_done = 1;
        return;
    }
    auto re = [real_part](int32_t k) -> double& { return element(real_part, k); };
    auto im = [imag_part](int32_t k) -> double& { return element(imag_part, k); };
    const double d = st.step_cos_defect;
    const double e = st.step_sin;

    st.cursor = st.unit_step + 1;
    do {  // interleave column
        double bc = 1.0 - d;
        double bs = e;
        do {  // offset
            double rc = bc;
            double rs = bs;
            st.cursor = st.cursor + st.span;
            do {  // member
                do {  // the same member of every group
                    const double t = re(st.cursor);
                    const double u = im(st.cursor);
                    re(st.cursor) = rc * t - u * rs;
                    im(st.cursor) = u * rc + rs * t;
                    st.cursor = st.cursor + group_span;
                } while (st.cursor <= st.total_extent);
                const double x = bs * rs;
                rs = bs * rc + bc * rs;
                rc = bc * rc - x;
                st.cursor = st.cursor - st.total_extent + st.span;
            } while (st.cursor <= group_span);

            const double nc = bc - (d * bc + e * bs);
            const double ns = (e * bc - d * bs) + bs;
            const double g = half / (nc * nc + ns * ns) + half;
            bs = g * ns;
            bc = g * nc;
            st.cursor = st.cursor - group_span + st.unit_step;
        } while (st.cursor <= st.span);
        st.cursor = st.cursor - st.span + st.unit_step + st.stride;
    } while (st.cursor <= st.unit_step + st.unit_step);
}

}  // namespace engine
