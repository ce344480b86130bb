// Rotation factors between an odd-factor sweep and the next pass.
#include "transform/engine_internal.h"
#include "transform/plan_tables.h"
#include "transform/rotation_block.h"
#include "transform/rotation_step.h"

namespace engine {

namespace {

// The member factors exp(i*phi*j*m), m = 1 .. members, of the base rotation
// (bc, bs) = exp(i*phi*j), for entry b of a block of `count` offsets: each
// member from the one before by a complex product.
inline void member_factors(double bc, double bs, int32_t members, int32_t count, int32_t b, double* mc,
                           double* ms) {
    double rc = bc;
    double rs = bs;
    for (int32_t m = 0; m < members; ++m) {
        mc[m * count + b] = rc;
        ms[m * count + b] = rs;
        const double x = bs * rs;
        rs = bs * rc + bc * rs;
        rc = bc * rc - x;
    }
}

}  // namespace

// Multiplies member m of the group at offset j by exp(i*phi*j*m), for every
// interleave column, offset j >= 1, member m >= 1 and group; phi = unit_step *
// full_turn / group_span. Per column the base rotation exp(i*phi*j) starts
// from the step values and is advanced and rescaled offset by offset (or is
// read from the plan's tables); per offset the running rotation
// exp(i*phi*j*m) is advanced member by member from the base (accurate plans
// read every member factor from their tables). After the last pass it only
// marks the passes as done.
//
// A factor depends on the column, offset and member, not on the group, so
// the factors of a block of offsets are generated in the recurrence's order
// first, and then every group is turned through the block, in address order.
void rotate_between_passes(TransformState& st, const PlanTables* tables, double* real_part,
                           double* imag_part, int32_t group_span, const WorkShare& share) {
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
    const int32_t points = group_span / unit_step;  // L = f * offsets
    const int32_t columns = unit_step / st.stride;
    int32_t first_group = 0;
    int32_t last_group = 0;
    share_groups(share, st.total_extent / group_span, first_group, last_group);
    const int32_t block = member_factor_capacity / members;
    double member_c[member_factor_capacity];
    double member_s[member_factor_capacity];
    double* __restrict re = real_part;
    double* __restrict im = imag_part;

    for (int32_t column_index = 0; column_index < columns; ++column_index) {
        int32_t low = 0;
        int32_t high = 0;
        column_offsets(share, columns, offsets, column_index, low, high);
        const int32_t column = column_index * st.stride;
        double bc = 1.0 - d;
        double bs = e;
        for (int32_t first = low > 1 ? low : 1; first < high; first += block) {
            const int32_t count = high - first < block ? high - first : block;
            if (tables == nullptr) {
                for (int32_t b = 0; b < count; ++b) {
                    member_factors(bc, bs, members, count, b, member_c, member_s);
                    advance_rotation(bc, bs, d, e);
                }
            } else if (!tables->accurate) {
                const double* tc = tables->pass_c[st.factor_index - 1] + (first - 1);
                const double* ts = tables->pass_s[st.factor_index - 1] + (first - 1);
                for (int32_t b = 0; b < count; ++b) {
                    member_factors(tc[b], ts[b], members, count, b, member_c, member_s);
                }
            } else {
                const int64_t scale = tables->exact_n / points;
                for (int32_t b = 0; b < count; ++b) {
                    const int64_t j = first + b;
                    for (int32_t m = 0; m < members; ++m) {
                        tables->exact_pair(j * (m + 1) * scale, member_c[m * count + b], member_s[m * count + b]);
                    }
                }
            }
            for (int32_t q = first_group; q < last_group; ++q) {
                for (int32_t m = 0; m < members; ++m) {
                    // Positions (0-based) of member m + 1 at offsets first ..
                    const int32_t origin = column + q * group_span + (m + 1) * span + first * unit_step;
                    const double* rcs = member_c + m * count;
                    const double* rss = member_s + m * count;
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

// The base rotations rotate_between_passes forms for offsets 1 .. offsets - 1.
void capture_rotation_bases(double d, double e, int32_t offsets, double* c_out, double* s_out) {
    double bc = 1.0 - d;
    double bs = e;
    for (int32_t j = 1; j < offsets; ++j) {
        c_out[j - 1] = bc;
        s_out[j - 1] = bs;
        advance_rotation(bc, bs, d, e);
    }
}

}  // namespace engine
