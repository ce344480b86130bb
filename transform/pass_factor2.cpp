// Radix-2 stage of the transform.
#include "transform/engine_internal.h"
#include "transform/lanes.h"
#include "transform/plan_tables.h"
#include "transform/rotation_block.h"
#include "transform/rotation_step.h"

namespace engine {

namespace {

// The pair (k0, k0 + span), 0-based, without rotation: sum and difference.
inline void unturned_pair(double* __restrict re, double* __restrict im, int32_t k0, int32_t span) {
    const int32_t k1 = k0 + span;
    const double a = re[k1];
    const double b = im[k1];
    re[k1] = re[k0] - a;
    im[k1] = im[k0] - b;
    re[k0] = re[k0] + a;
    im[k0] = im[k0] + b;
}

// The pair (k0, k0 + span), 0-based: the sum, and the difference turned by (c, s).
inline void turned_pair(double* __restrict re, double* __restrict im, int32_t k0, int32_t span, double c,
                        double s) {
    const int32_t k1 = k0 + span;
    const double a = re[k0] - re[k1];
    const double b = im[k0] - im[k1];
    re[k0] = re[k1] + re[k0];
    im[k0] = im[k1] + im[k0];
    re[k1] = c * a - s * b;
    im[k1] = s * a + c * b;
}

// The same pair, or four pairs at neighbouring positions in lanes, with the
// turned difference's factor per lane.
template <typename T, typename L>
MIXEDRADIX_LANE_INLINE void turned_pairs(double* __restrict re, double* __restrict im, int32_t k0, int32_t span,
                                         const T& c, const T& s) {
    const int32_t k1 = k0 + span;
    T r0, i0, r1, i1;
    L::load_parts(re + k0, im + k0, r0, i0);
    L::load_parts(re + k1, im + k1, r1, i1);
    const T a = r0 - r1;
    const T b = i0 - i1;
    L::store_parts(re + k0, im + k0, T(r1 + r0), T(i1 + i0));
    L::store_parts(re + k1, im + k1, T(c * a - s * b), T(s * a + c * b));
}

// The factors of entries b .. b + 3 for the mirror offsets, whose positions
// run the other way: lane k holds the entry of the element the layout puts
// there, counted from the top (entry 3 - k split; 3, 1, 2, 0 interleaved).
template <typename L>
MIXEDRADIX_LANE_INLINE lanes4 mirrored_factors(const double* p) {
    const lanes4 v = load<lanes4>(p);
    if constexpr (L::middle_lanes_exchanged) {
        return __builtin_shufflevector(v, v, 3, 1, 2, 0);
    } else {
        return __builtin_shufflevector(v, v, 3, 2, 1, 0);
    }
}

// The turned pairs of groups first_group .. last_group - 1 for the block's
// entries 0 .. count - 1 (offsets j = first + b and their mirrors
// half_points - j), on neighbouring offsets: four offsets in lanes, and their
// four mirrors in lanes, while all four lie below their mirrors; the rest one
// by one. Every pair gets the operations of turned_pair with the same factor.
template <typename L>
MIXEDRADIX_LANE_INLINE void turned_groups_lanes(double* __restrict re, double* __restrict im, int32_t start,
                                                int32_t first_group, int32_t last_group, int32_t group_span,
                                                int32_t span, int32_t half_points, int32_t first, int32_t count,
                                                const double* wc, const double* ws) {
    for (int32_t q = first_group; q < last_group; ++q) {
        const int32_t origin = start + q * group_span;
        int32_t b = 0;
        for (; b + 4 <= count && 2 * (first + b + 3) < half_points; b += 4) {
            const int32_t j = first + b;
            turned_pairs<lanes4, L>(re, im, origin + j * L::step, span, L::template load_factors<lanes4>(wc + b),
                                    L::template load_factors<lanes4>(ws + b));
            turned_pairs<lanes4, L>(re, im, origin + (half_points - j - 3) * L::step, span,
                                    lanes4(-mirrored_factors<L>(wc + b)), mirrored_factors<L>(ws + b));
        }
        for (; b < count; ++b) {
            const int32_t j = first + b;
            turned_pair(re, im, origin + j * L::step, span, wc[b], ws[b]);
            const int32_t mirror = half_points - j;
            if (mirror != j) turned_pair(re, im, origin + mirror * L::step, span, -wc[b], ws[b]);
        }
    }
}

template <typename L>
__attribute__((target("avx2"))) void turned_groups_avx2(double* re, double* im, int32_t start, int32_t first_group,
                                                         int32_t last_group, int32_t group_span, int32_t span,
                                                         int32_t half_points, int32_t first, int32_t count,
                                                         const double* wc, const double* ws) {
    turned_groups_lanes<L>(re, im, start, first_group, last_group, group_span, span, half_points, first, count, wc,
                           ws);
}

// The pairs of offsets first .. first + count - 1 (from 1) from the plan's
// tables: pointers into them (faithful) or filled into block_c, block_s.
void table_pairs2(const PlanTables& tables, int32_t factor_index, int32_t points, int32_t first, int32_t count,
                  double* block_c, double* block_s, const double*& wc, const double*& ws) {
    if (!tables.accurate) {
        wc = tables.pass_c[factor_index - 1] + (first - 1);
        ws = tables.pass_s[factor_index - 1] + (first - 1);
        return;
    }
    const int64_t scale = tables.exact_n / points;
    for (int32_t b = 0; b < count; ++b) tables.exact_pair((first + b) * scale, block_c[b], block_s[b]);
    wc = block_c;
    ws = block_s;
}

// Calls with several columns (unit_step > stride) and the plan's tables:
// each offset's pair runs across every column before the next offset, so
// that the sweep reads the data in address order (see sweep4_across_columns
// in the radix-4 pass); the same operations and pairs, the same bits.
void sweep2_across_columns(TransformState& st, const PlanTables& tables, int32_t points, double* re, double* im,
                           const WorkShare& share) {
    const int32_t span = st.span;
    const int32_t unit_step = st.unit_step;
    const int32_t stride = st.stride;
    const int32_t group_span = 2 * span;
    const int32_t half_points = span / unit_step;  // L/2
    const int64_t columns = unit_step / stride;
    const int64_t per_column = half_points / 2 + 1;
    int32_t first_group = 0;
    int32_t last_group = 0;
    share_groups(share, st.total_extent / group_span, first_group, last_group);
    const int64_t units = columns * per_column;
    const int64_t u0 = share.inner_begin < 0 ? 0 : share.inner_begin;
    const int64_t u1 = share.inner_end < units ? share.inner_end : units;
    if (u0 >= u1 || first_group >= last_group) return;
    const auto column_range = [&](int64_t j, int32_t& c_low, int32_t& c_high) {
        c_low = static_cast<int32_t>(u0 - columns * j > 0 ? u0 - columns * j : 0);
        c_high = static_cast<int32_t>(u1 - columns * j < columns ? u1 - columns * j : columns);
        if (c_low < share.column_begin) c_low = share.column_begin;
        if (c_high > share.column_end) c_high = share.column_end;
    };
    const int32_t j_low = static_cast<int32_t>(u0 / columns);
    const int32_t j_high = static_cast<int32_t>((u1 + columns - 1) / columns);
    if (j_low == 0) {  // offset 0: no rotation
        int32_t c_low = 0;
        int32_t c_high = 0;
        column_range(0, c_low, c_high);
        for (int32_t q = first_group; q < last_group; ++q) {
            for (int32_t c = c_low; c < c_high; ++c) unturned_pair(re, im, q * group_span + c * stride, span);
        }
    }
    double block_c[rotation_block_size];
    double block_s[rotation_block_size];
    for (int32_t first = j_low > 1 ? j_low : 1; first < j_high; first += rotation_block_size) {
        const int32_t count = j_high - first < rotation_block_size ? j_high - first : rotation_block_size;
        const double* wc = nullptr;
        const double* ws = nullptr;
        table_pairs2(tables, st.factor_index, points, first, count, block_c, block_s, wc, ws);
        for (int32_t q = first_group; q < last_group; ++q) {
            const int32_t origin = q * group_span;
            for (int32_t b = 0; b < count; ++b) {
                const int32_t j = first + b;
                int32_t c_low = 0;
                int32_t c_high = 0;
                column_range(j, c_low, c_high);
                const double c_j = wc[b];
                const double s_j = ws[b];
                const int32_t at = origin + j * unit_step;
                for (int32_t c = c_low; c < c_high; ++c) turned_pair(re, im, at + c * stride, span, c_j, s_j);
                const int32_t mirror = half_points - j;
                if (mirror == j) continue;
                const int32_t mirror_at = origin + mirror * unit_step;
                for (int32_t c = c_low; c < c_high; ++c) turned_pair(re, im, mirror_at + c * stride, span, -c_j, s_j);
            }
        }
    }
}

}  // namespace

// One decimation-in-frequency radix-2 stage: in every sub-sequence of L points
// (spaced unit_step apart, L = span / unit_step on entry) the first half
// becomes the sums of the pairs L/2 apart and the second half their
// differences turned by exp(i*j*phi), phi = -+2*pi/L. The pair (c_j, s_j) of
// offset j comes from the rotation recurrence offset by offset (or from the
// plan's tables); the mirror offset L/2 - j uses (-c_j, s_j). Halves span;
// sets passes_done when the halved span equals unit_step (the last pass).
//
// Every pair is independent of the others, so the order is free: the pairs
// of a block of offsets are generated first, then every group runs through
// the block and its mirror, in address order. A share's unit is an offset j
// of 0 .. L/4 with its mirror.
void pass_factor2(TransformState& st, const PlanTables* tables, double* real_part, double* imag_part,
                  const WorkShare& share) {
    const int32_t points = st.span / st.unit_step;  // L
    st.span = st.span / 2;
    const int32_t span = st.span;
    const int32_t unit_step = st.unit_step;
    const int32_t stride = st.stride;
    const int32_t group_span = 2 * span;
    const int32_t half_points = span / unit_step;  // L/2
    const int32_t columns = unit_step / stride;
    const int32_t distinct = half_points / 2;
    const int32_t per_column = distinct + 1;
    int32_t first_group = 0;
    int32_t last_group = 0;
    share_groups(share, st.total_extent / group_span, first_group, last_group);
    const double d = st.step_cos_defect;
    const double e = st.step_sin;
    double* re = real_part;
    double* im = imag_part;
    if (tables != nullptr && unit_step > stride) {
        sweep2_across_columns(st, *tables, points, re, im, share);
        if (span == unit_step) st.passes_done = 1;
        return;
    }

    // Offset 0 of every sub-sequence, for all start elements: no rotation.
    for (int32_t column = 0; column < columns; ++column) {
        int32_t low = 0;
        int32_t high = 0;
        column_offsets(share, columns, per_column, column, low, high);
        if (low != 0 || high == 0) continue;
        const int32_t start = column * stride;
        for (int32_t q = first_group; q < last_group; ++q) unturned_pair(re, im, start + q * group_span, span);
    }
    if (span == unit_step) {  // every sub-sequence had two points
        st.passes_done = 1;
        return;
    }

    // Offsets 1 .. L/4 carry the pairs; offsets L/2 - j mirror them.
    const int32_t layout_step = st.interleaved ? InterleavedLayout::step : SplitLayout::step;
    const bool neighbours = unit_step == layout_step && stride == unit_step && processor_has_avx2();
    double block_c[rotation_block_size];
    double block_s[rotation_block_size];
    for (int32_t column = 0; column < columns; ++column) {
        int32_t low = 0;
        int32_t high = 0;
        column_offsets(share, columns, per_column, column, low, high);
        const int32_t start = column * stride;
        double c = 1.0 - d;
        double s = e;
        for (int32_t first = low > 1 ? low : 1; first < high; first += rotation_block_size) {
            const int32_t count = high - first < rotation_block_size ? high - first : rotation_block_size;
            const double* wc = block_c;
            const double* ws = block_s;
            if (tables == nullptr) {
                for (int32_t b = 0; b < count; ++b) {
                    block_c[b] = c;
                    block_s[b] = s;
                    advance_rotation(c, s, d, e);
                }
            } else if (!tables->accurate) {
                wc = tables->pass_c[st.factor_index - 1] + (first - 1);
                ws = tables->pass_s[st.factor_index - 1] + (first - 1);
            } else {
                const int64_t scale = tables->exact_n / points;
                for (int32_t b = 0; b < count; ++b) tables->exact_pair((first + b) * scale, block_c[b], block_s[b]);
            }
            if (neighbours) {  // one column of neighbouring offsets (AVX2)
                if (st.interleaved) {
                    turned_groups_avx2<InterleavedLayout>(re, im, start, first_group, last_group, group_span, span,
                                                          half_points, first, count, wc, ws);
                } else {
                    turned_groups_avx2<SplitLayout>(re, im, start, first_group, last_group, group_span, span,
                                                    half_points, first, count, wc, ws);
                }
                continue;
            }
            for (int32_t q = first_group; q < last_group; ++q) {
                const int32_t origin = start + q * group_span;
                for (int32_t b = 0; b < count; ++b) {
                    const int32_t j = first + b;
                    turned_pair(re, im, origin + j * unit_step, span, wc[b], ws[b]);
                    const int32_t mirror = half_points - j;
                    if (mirror != j) turned_pair(re, im, origin + mirror * unit_step, span, -wc[b], ws[b]);
                }
            }
        }
    }
}

}  // namespace engine
