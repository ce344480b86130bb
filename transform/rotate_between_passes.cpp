// Rotation factors between an odd-factor sweep and the next pass.
#include "transform/engine_internal.h"
#include "transform/rotation_block.h"

namespace engine {

namespace {
constexpr double half = 0.5;
}

// Multiplies member m of the group at offset j by exp(i*phi*j*m), for every
// interleave column, offset j >= 1, member m >= 1 and group; phi = unit_step *
// full_turn / group_span. Per column the base rotation exp(i*phi*j) starts
// from the step values and is advanced and rescaled offset by offset; per
// offset the running rotation exp(i*phi*j*m) is advanced member by member
// from the base. After the last pass it only marks the passes as done.
//
// A factor depends on the column, offset and member, not on the group, so
// the factors of a block of offsets are generated in the recurrence's order
// first, and then every group is turned through the block, in address order.
void rotate_between_passes(double* real_part, double* imag_part, int32_t group_span) {
    TransformState& st = transform_state;
    if (st.factor_index == st.factor_count) {
        st.passes_done = 1;
        return;
    }
    const double d = st.step_cos_defect;
    const double e = st.step_sin;
    const int32_t span = st.span;
    const int32_t unit_step = st.unit_step;
    const int32_t members = group_span / span - 1;  // m = 1 .. f - 1
    const int32_t offsets = span / unit_step;       // j = 0 .. offsets - 1
    const int32_t groups = st.total_extent / group_span;
    const int32_t block = member_factor_capacity / members;
    RotationBlock& w = rotation_block;
    double* __restrict re = real_part;
    double* __restrict im = imag_part;

    for (int32_t column = 0; column < unit_step; column += st.stride) {
        double bc = 1.0 - d;
        double bs = e;
        for (int32_t first = 1; first < offsets; first += block) {
            const int32_t count = offsets - first < block ? offsets - first : block;
            for (int32_t b = 0; b < count; ++b) {
                double rc = bc;
                double rs = bs;
                for (int32_t m = 0; m < members; ++m) {
                    w.member_c[m * count + b] = rc;
                    w.member_s[m * count + b] = rs;
                    const double x = bs * rs;
                    rs = bs * rc + bc * rs;
                    rc = bc * rc - x;
                }
                const double nc = bc - (d * bc + e * bs);
                const double ns = (e * bc - d * bs) + bs;
                const double g = half / (nc * nc + ns * ns) + half;
                bs = g * ns;
                bc = g * nc;
            }
            for (int32_t q = 0; q < groups; ++q) {
                for (int32_t m = 0; m < members; ++m) {
                    // Positions (0-based) of member m + 1 at offsets first ..
                    const int32_t origin = column + q * group_span + (m + 1) * span + first * unit_step;
                    const double* rcs = w.member_c + m * count;
                    const double* rss = w.member_s + m * count;
                    for (int32_t b = 0; b < count; ++b) {
                        const int32_t k = origin + b * unit_step;
                        const double t = re[k];
                        const double u = im[k];
                        re[k] = rcs[b] * t - u * rss[b];
                        im[k] = u * rcs[b] + rss[b] * t;
                    }
                }
            }
        }
    }
    st.cursor = 2 * unit_step + 1;
}

}  // namespace engine
