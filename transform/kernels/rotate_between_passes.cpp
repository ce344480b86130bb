// Rotation factors between an odd-factor sweep and the next pass.
#include "transform/engine_internal.h"
#include "transform/simd/lanes.h"
#include "transform/twiddles/plan_tables.h"
#include "transform/twiddles/rotation_block.h"
#include "transform/twiddles/rotation_step.h"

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

// Turns `count` elements at positions origin, origin + unit_step, ... by
// the factors (rc[b], rs[b]); neighbouring positions (unit_step = the
// layout's step) four at a time in lanes.
template <typename L>
MIXEDRADIX_LANE_INLINE void turn_run(double* __restrict re, double* __restrict im, int32_t origin, int32_t unit_step,
                                     int32_t count, const double* rc, const double* rs) {
    int32_t b = 0;
    if (unit_step == L::step) {
        for (; b + 4 <= count; b += 4) {
            const int32_t k = origin + b * L::step;
            lanes4 t, u;
            L::load_parts(re + k, im + k, t, u);
            const lanes4 c = L::template load_factors<lanes4>(rc + b);
            const lanes4 s = L::template load_factors<lanes4>(rs + b);
            L::store_parts(re + k, im + k, lanes4(c * t - u * s), lanes4(u * c + s * t));
        }
    }
    for (; b < count; ++b) {
        const int32_t k = origin + b * unit_step;
        const double t = re[k];
        const double u = im[k];
        re[k] = rc[b] * t - u * rs[b];
        im[k] = u * rc[b] + rs[b] * t;
    }
}

// Every group of the block: member m + 1 of the offsets first .. first +
// count - 1 turned by the block's factors of member m.
template <typename L>
MIXEDRADIX_LANE_INLINE void turn_groups(double* re, double* im, int32_t column, int32_t groups, int32_t group_span,
                                        int32_t members, int32_t span, int32_t first, int32_t unit_step,
                                        int32_t count, const double* member_c, const double* member_s) {
    for (int32_t q = 0; q < groups; ++q) {
        for (int32_t m = 0; m < members; ++m) {
            // Positions (0-based) of member m + 1 at offsets first ..
            const int32_t origin = column + q * group_span + (m + 1) * span + first * unit_step;
            turn_run<L>(re, im, origin, unit_step, count, member_c + m * count, member_s + m * count);
        }
    }
}

template <typename L>
__attribute__((target("avx2"))) void turn_groups_avx2(double* re, double* im, int32_t column, int32_t groups,
                                                       int32_t group_span, int32_t members, int32_t span,
                                                       int32_t first, int32_t unit_step, int32_t count,
                                                       const double* member_c, const double* member_s) {
    turn_groups<L>(re, im, column, groups, group_span, members, span, first, unit_step, count, member_c, member_s);
}

template <typename L>
void turn_groups_baseline(double* re, double* im, int32_t column, int32_t groups, int32_t group_span,
                          int32_t members, int32_t span, int32_t first, int32_t unit_step, int32_t count,
                          const double* member_c, const double* member_s) {
    turn_groups<L>(re, im, column, groups, group_span, members, span, first, unit_step, count, member_c, member_s);
}

template <typename L>
void dispatch_turn_groups(double* re, double* im, int32_t column, int32_t groups, int32_t group_span,
                          int32_t members, int32_t span, int32_t first, int32_t unit_step, int32_t count,
                          const double* member_c, const double* member_s) {
    if (processor_has_avx2()) {
        turn_groups_avx2<L>(re, im, column, groups, group_span, members, span, first, unit_step, count, member_c,
                            member_s);
    } else {
        turn_groups_baseline<L>(re, im, column, groups, group_span, members, span, first, unit_step, count,
                                member_c, member_s);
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
    const int32_t groups = last_group - first_group;
    const int32_t block = member_factor_capacity / members;
    double member_c[member_factor_capacity];
    double member_s[member_factor_capacity];
    double* re = real_part;
    double* im = imag_part;

    for (int32_t column_index = 0; column_index < columns; ++column_index) {
        int32_t low = 0;
        int32_t high = 0;
        column_offsets(share, columns, offsets, column_index, low, high);
        // The share's groups: turned from the first of them on.
        const int32_t column = column_index * st.stride + first_group * group_span;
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
            if (st.interleaved) {
                dispatch_turn_groups<InterleavedLayout>(re, im, column, groups, group_span, members, span, first,
                                                        unit_step, count, member_c, member_s);
            } else {
                dispatch_turn_groups<SplitLayout>(re, im, column, groups, group_span, members, span, first,
                                                  unit_step, count, member_c, member_s);
            }
        }
    }
    st.cursor = 2 * unit_step + 1;
}

// The member factors of offsets first .. first + count - 1 of the pass that
// has just narrowed the span, as rotate_between_passes forms them from a
// plan's tables: entry m * count + b for member m + 1 of offset first + b;
// offset 0 (never turned) gets (1, 0).
void plan_member_factors(const TransformState& st, const PlanTables& tables, int32_t group_span, int32_t first,
                         int32_t count, double* member_c, double* member_s) {
    const int32_t members = group_span / st.span - 1;
    const int32_t points = group_span / st.unit_step;
    int32_t b = 0;
    if (first == 0) {
        for (int32_t m = 0; m < members; ++m) {
            member_c[m * count] = 1.0;
            member_s[m * count] = 0.0;
        }
        b = 1;
    }
    if (!tables.accurate) {
        const double* tc = tables.pass_c[st.factor_index - 1];  // offset j at j - 1
        const double* ts = tables.pass_s[st.factor_index - 1];
        for (; b < count; ++b) {
            member_factors(tc[first + b - 1], ts[first + b - 1], members, count, b, member_c, member_s);
        }
        return;
    }
    const int64_t scale = tables.exact_n / points;
    for (; b < count; ++b) {
        const int64_t j = first + b;
        for (int32_t m = 0; m < members; ++m) {
            tables.exact_pair(j * (m + 1) * scale, member_c[m * count + b], member_s[m * count + b]);
        }
    }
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
