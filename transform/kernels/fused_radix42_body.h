// The fused radix-4 and radix-2 passes (see fused_radix42.h), on double
// data.
#ifndef MIXEDRADIX_FUSED_RADIX42_BODY_H
#define MIXEDRADIX_FUSED_RADIX42_BODY_H

#include "transform/kernels/fused_radix2_body.h"
#include "transform/kernels/fused_radix42.h"
#include "transform/kernels/radix4_butterfly.h"

namespace engine {

namespace {

// Outputs 1 .. 3 of a radix-4 butterfly turned by w, w^2, w^3 from rows
// `row` .. `row` + 2, by the pass's expressions; unturned where the pass
// stores them so (its offset 0, sine 0: all lanes, or the first).
template <typename V, Unturned u, typename Y, typename Pairs>
MIXEDRADIX_LANE_INLINE void turn_radix4_outputs(Y& y, const Pairs& w, int32_t row) {
    if constexpr (u != Unturned::all) {
        const V c = w.c(row), s = w.s(row);
        const V c2 = w.c(row + 1), s2 = w.s(row + 1);
        const V c3 = w.c(row + 2), s3 = w.s(row + 2);
        turn_outputs<u == Unturned::first_lane>(y, c, s, c2, s2, c3, s3);
    }
}

// The eight points at + m * point_step, m = 0 .. 7, through both passes:
// the radix-4 butterflies of points (0, 2, 4, 6) at offset j (unturned
// where j is 0) and (1, 3, 5, 7) at offset j + L/8, then the radix-2
// butterflies of their outputs k, (2k, 2k + 1), at offset j.
template <typename V, typename L, bool forward, Unturned u, typename Pairs>
MIXEDRADIX_LANE_INLINE void eight_points42(double* __restrict re, double* __restrict im, int64_t at,
                                           int64_t point_step, const Pairs& w) {
    V r[8], i[8];
    for (int32_t m = 0; m < 8; ++m) L::load_parts(re + at + m * point_step, im + at + m * point_step, r[m], i[m]);
    Kernel4<V, forward> a(r[0], r[2], r[4], r[6], i[0], i[2], i[4], i[6]);
    Kernel4<V, forward> b(r[1], r[3], r[5], r[7], i[1], i[3], i[5], i[7]);
    turn_radix4_outputs<V, u>(a, w, 0);
    turn_radix4_outputs<V, Unturned::none>(b, w, 3);
    V ar[4] = {a.o0r, a.o1r, a.o2r, a.o3r};
    V ai[4] = {a.o0i, a.o1i, a.o2i, a.o3i};
    V br[4] = {b.o0r, b.o1r, b.o2r, b.o3r};
    V bi[4] = {b.o0i, b.o1i, b.o2i, b.o3i};
    const V c = w.c(6), s = w.s(6);
    for (int32_t k = 0; k < 4; ++k) butterfly<V, u>(ar[k], ai[k], br[k], bi[k], c, s);
    for (int32_t k = 0; k < 4; ++k) {
        L::store_parts(re + at + 2 * k * point_step, im + at + 2 * k * point_step, ar[k], ai[k]);
        L::store_parts(re + at + (2 * k + 1) * point_step, im + at + (2 * k + 1) * point_step, br[k], bi[k]);
    }
}

// The share's part of the fused passes: every group, offsets in lanes (one
// column) or columns in lanes (several).
struct FusedEight42 {
    static constexpr bool layout_in_kernel = true;
    static constexpr bool sign_in_kernel = true;

    struct Range {
        int32_t first_group, last_group;
        int32_t column_low, column_high;
        int32_t eighth;  // L/8
    };

    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void run(double* re, double* im, const FusedRadix42Step& step, const Range& range,
                                           const FusedRows<double>& f) {
        const bool one_column = step.unit_step == step.stride && range.column_low == 0 && range.column_high == 1;
        if (one_column && step.unit_step == L::step) {
            offsets_in_lanes<V, L, forward>(re, im, step, range, L::step, f);
        } else if (one_column) {
            offsets_in_lanes<double, L, forward>(re, im, step, range, step.unit_step, f);
        } else {
            across_columns<V, L, forward>(re, im, step, range, f);
        }
    }

    // One column: neighbouring offsets (`offset_step` positions apart) in
    // lanes, what is left of L/8 one by one.
    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void offsets_in_lanes(double* __restrict re, double* __restrict im,
                                                        const FusedRadix42Step& step, const Range& range,
                                                        int32_t offset_step, const FusedRows<double>& f) {
        constexpr int32_t width = lanes_in<V>;
        const int32_t eighth = range.eighth;
        const int64_t point_step = static_cast<int64_t>(eighth) * step.unit_step;
        for (int32_t q = range.first_group; q < range.last_group; ++q) {
            const int64_t origin = static_cast<int64_t>(q) * step.group_span;
            int32_t b = 0;
            if (width <= eighth) {
                eight_points42<V, L, forward, Unturned::first_lane>(re, im, origin, point_step,
                                                                    LanePairs<V, L>{f, 0});
                b = width;
                for (; b + width <= eighth; b += width) {
                    eight_points42<V, L, forward, Unturned::none>(
                        re, im, origin + static_cast<int64_t>(b) * offset_step, point_step, LanePairs<V, L>{f, b});
                }
            } else {
                eight_points42<double, L, forward, Unturned::all>(re, im, origin, point_step,
                                                                  BroadcastPairs<double>{f, 0});
                b = 1;
            }
            for (; b < eighth; ++b) {
                eight_points42<double, L, forward, Unturned::none>(
                    re, im, origin + static_cast<int64_t>(b) * offset_step, point_step, BroadcastPairs<double>{f, b});
            }
        }
    }

    // Several columns: each offset across the share's columns, neighbouring
    // columns (stride the layout's step) in lanes with the offset's pairs in
    // every lane.
    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void across_columns(double* __restrict re, double* __restrict im,
                                                      const FusedRadix42Step& step, const Range& range,
                                                      const FusedRows<double>& f) {
        const int64_t point_step = static_cast<int64_t>(range.eighth) * step.unit_step;
        for (int32_t q = range.first_group; q < range.last_group; ++q) {
            for (int32_t b = 0; b < range.eighth; ++b) {
                const int64_t at = static_cast<int64_t>(q) * step.group_span + static_cast<int64_t>(b) * step.unit_step;
                if (b == 0) {
                    row<V, L, forward, Unturned::all>(re, im, at, point_step, step.stride, range, f, b);
                } else {
                    row<V, L, forward, Unturned::none>(re, im, at, point_step, step.stride, range, f, b);
                }
            }
        }
    }

    template <typename V, typename L, bool forward, Unturned u>
    MIXEDRADIX_LANE_INLINE static void row(double* __restrict re, double* __restrict im, int64_t at,
                                           int64_t point_step, int32_t stride, const Range& range,
                                           const FusedRows<double>& f, int32_t b) {
        constexpr int32_t width = lanes_in<V>;
        int32_t column = range.column_low;
        if (stride == L::step) {
            for (; column + width <= range.column_high; column += width) {
                eight_points42<V, L, forward, u>(re, im, at + static_cast<int64_t>(column) * L::step, point_step,
                                                 BroadcastPairs<V>{f, b});
            }
        }
        for (; column < range.column_high; ++column) {
            eight_points42<double, L, forward, u>(re, im, at + static_cast<int64_t>(column) * stride, point_step,
                                                  BroadcastPairs<double>{f, b});
        }
    }
};

// Both passes on the share, every group through all offsets, in address
// order, with the plan's rows.
inline void fused_radix42_passes(const FusedRadix42Step& step, double* real_part, double* imag_part,
                                 const WorkShare& share) {
    const int32_t points = step.group_span / step.unit_step;  // L
    const int32_t columns = step.unit_step / step.stride;
    FusedEight42::Range range{0, 0, share.column_begin < 0 ? 0 : share.column_begin,
                              share.column_end < columns ? share.column_end : columns, points / 8};
    share_groups(share, step.groups, range.first_group, range.last_group);
    if (range.first_group >= range.last_group || range.column_low >= range.column_high) return;
    const FusedRows<double> rows{step.rows_c, step.rows_s, range.eighth};
    run_kernel<FusedEight42, double>(KernelForm{step.interleaved, step.forward}, real_part, imag_part, step, range,
                                     rows);
}

}  // namespace

}  // namespace engine

#endif
