// The fused three radix-2 passes written once over the element type (see
// fused_radix2.h).
#ifndef MIXEDRADIX_FUSED_RADIX2_BODY_H
#define MIXEDRADIX_FUSED_RADIX2_BODY_H

#include "transform/kernels/fused_radix2.h"
#include "transform/simd/kernel_dispatch.h"

namespace engine {

namespace {

// Offsets j whose rotation pairs are read at a time: 7 pairs per offset
// (seven 64-entry rows of each part: 7 KiB of doubles when gathered).
constexpr int32_t fused_block_offsets = 64;

// A block of rows (fused_rows) gathered per call, when the plan holds none.
template <typename T>
struct FusedPairs {
    T c[fused_rows * fused_block_offsets];  // row r from r * fused_block_offsets
    T s[fused_rows * fused_block_offsets];
};

// The rows a block of offsets reads: entry b (the block's offset first + b)
// of row r at r * row_stride + b; the plan's rows or a gathered block.
template <typename T>
struct FusedRows {
    const T* c;
    const T* s;
    int32_t row_stride;
};

// The pair a radix-2 pass turns offset o by (0 < o < H): its own up to H/2,
// the mirror's (-c, s) above.
template <typename T>
MIXEDRADIX_SCALAR_INLINE void pass_pair(const Radix2Pairs<T>& w, int32_t o, T& c, T& s) {
    if (2 * o <= w.half_points) {
        c = w.c[(o - w.first) * w.step];
        s = w.s[(o - w.first) * w.step];
    } else {
        const int64_t mirror = w.half_points - o;
        c = -w.c[(mirror - w.first) * w.step];
        s = w.s[(mirror - w.first) * w.step];
    }
}

// Fills the rows for offsets first + b, b = 0 .. count - 1 (eighth: L/8):
// entry b of row r at c[r * row_stride + b], s[r * row_stride + b].
template <typename T>
void gather_pairs(const FusedRadix2Step<T>& step, int32_t eighth, int32_t first, int32_t count, T* c, T* s,
                  int32_t row_stride) {
    for (int32_t b = 0; b < count; ++b) {
        const int32_t j = first + b;
        for (int32_t m = 0; m < 4; ++m) {
            const int32_t o = j + m * eighth;
            if (o == 0) {
                c[m * row_stride + b] = 1;
                s[m * row_stride + b] = 0;
            } else {
                pass_pair(step.pass[0], o, c[m * row_stride + b], s[m * row_stride + b]);
            }
        }
        if (j == 0) {
            c[4 * row_stride + b] = 1;
            s[4 * row_stride + b] = 0;
            c[6 * row_stride + b] = 1;
            s[6 * row_stride + b] = 0;
        } else {
            pass_pair(step.pass[1], j, c[4 * row_stride + b], s[4 * row_stride + b]);
            pass_pair(step.pass[2], j, c[6 * row_stride + b], s[6 * row_stride + b]);
        }
        pass_pair(step.pass[1], j + eighth, c[5 * row_stride + b], s[5 * row_stride + b]);
    }
}

// Which lanes of a butterfly sit at offset 0 of their pass (stored
// unturned, the sum and difference alone): none, the first, all.
enum class Unturned { none, first_lane, all };

// The butterfly of a radix-2 pass on (r0, i0), (r1, i1) in registers: the
// sum, and the difference turned by (c, s), as turned_pair and
// unturned_pair compute them.
template <typename V, Unturned u>
MIXEDRADIX_LANE_INLINE void butterfly(V& r0, V& i0, V& r1, V& i1, const V& c, const V& s) {
    const V a = r0 - r1;
    const V b = i0 - i1;
    if constexpr (u == Unturned::all) {
        r0 = r0 + r1;
        i0 = i0 + i1;
        r1 = a;
        i1 = b;
    } else {
        r0 = r1 + r0;
        i0 = i1 + i0;
        const V tr = c * a - s * b;
        const V ti = s * a + c * b;
        if constexpr (u == Unturned::first_lane) {
            r1 = with_first_lane_of(tr, a);
            i1 = with_first_lane_of(ti, b);
        } else {
            r1 = tr;
            i1 = ti;
        }
    }
}

// Rotation pairs per lane: neighbouring offsets' entries of a block.
template <typename V, typename L>
struct LanePairs {
    const FusedRows<element_of<V>>& f;
    int32_t b;
    MIXEDRADIX_LANE_INLINE V c(int32_t row) const {
        return L::template load_factors<V>(f.c + row * f.row_stride + b);
    }
    MIXEDRADIX_LANE_INLINE V s(int32_t row) const {
        return L::template load_factors<V>(f.s + row * f.row_stride + b);
    }
};

// One offset's pairs in every lane (lanes across columns).
template <typename V>
struct BroadcastPairs {
    const FusedRows<element_of<V>>& f;
    int32_t b;
    MIXEDRADIX_LANE_INLINE V c(int32_t row) const { return broadcast<V>(f.c[row * f.row_stride + b]); }
    MIXEDRADIX_LANE_INLINE V s(int32_t row) const { return broadcast<V>(f.s[row * f.row_stride + b]); }
};

// The eight points at + m * point_step, m = 0 .. 7, through the three
// passes: pairs (m, m + 4), then (m, m + 2) in each half, then (m, m + 1);
// in each pass the pair of the lowest point sits at the pass's offset j
// (unturned there when j is 0).
template <typename V, typename L, Unturned u, typename Pairs>
MIXEDRADIX_LANE_INLINE void eight_points(element_of<V>* __restrict re, element_of<V>* __restrict im, int64_t at,
                                         int64_t point_step, const Pairs& w) {
    V r[8], i[8];
    for (int32_t m = 0; m < 8; ++m) L::load_parts(re + at + m * point_step, im + at + m * point_step, r[m], i[m]);
    butterfly<V, u>(r[0], i[0], r[4], i[4], w.c(0), w.s(0));
    butterfly<V, Unturned::none>(r[1], i[1], r[5], i[5], w.c(1), w.s(1));
    butterfly<V, Unturned::none>(r[2], i[2], r[6], i[6], w.c(2), w.s(2));
    butterfly<V, Unturned::none>(r[3], i[3], r[7], i[7], w.c(3), w.s(3));
    for (int32_t h = 0; h < 8; h += 4) {
        butterfly<V, u>(r[h], i[h], r[h + 2], i[h + 2], w.c(4), w.s(4));
        butterfly<V, Unturned::none>(r[h + 1], i[h + 1], r[h + 3], i[h + 3], w.c(5), w.s(5));
    }
    for (int32_t q = 0; q < 8; q += 2) butterfly<V, u>(r[q], i[q], r[q + 1], i[q + 1], w.c(6), w.s(6));
    for (int32_t m = 0; m < 8; ++m) L::store_parts(re + at + m * point_step, im + at + m * point_step, r[m], i[m]);
}

// The narrower lanes to finish a block with: eight float lanes, then four.
template <typename V>
struct narrower {
    using type = element_of<V>;
};
template <>
struct narrower<lanes8f> {
    using type = lanes4f;
};

// The share's part of the fused passes for the block's offsets.
struct FusedEight {
    static constexpr bool layout_in_kernel = true;
    static constexpr bool sign_in_kernel = false;

    struct Range {
        int32_t first_group, last_group;
        int32_t column_low, column_high;
        int32_t eighth;  // L/8
    };

    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void run(element_of<V>* re, element_of<V>* im,
                                           const FusedRadix2Step<element_of<V>>& step, const Range& range,
                                           int32_t first, int32_t count,
                                           const FusedRows<element_of<V>>& f) {
        using T = element_of<V>;
        const bool one_column = step.unit_step == step.stride && range.column_low == 0 && range.column_high == 1;
        if (one_column && step.unit_step == L::step) {
            offsets_in_lanes<V, L>(re, im, step, range, L::step, first, count, f);
        } else if (one_column) {
            offsets_in_lanes<T, L>(re, im, step, range, step.unit_step, first, count, f);
        } else {
            across_columns<V, L>(re, im, step, range, first, count, f);
        }
    }

    // One column: neighbouring offsets (`offset_step` positions apart) in
    // lanes, the block's rest in narrower lanes.
    template <typename V, typename L>
    MIXEDRADIX_LANE_INLINE static void offsets_in_lanes(element_of<V>* __restrict re, element_of<V>* __restrict im,
                                                        const FusedRadix2Step<element_of<V>>& step,
                                                        const Range& range, int32_t offset_step, int32_t first,
                                                        int32_t count, const FusedRows<element_of<V>>& f) {
        const int64_t point_step = static_cast<int64_t>(range.eighth) * step.unit_step;
        for (int32_t q = range.first_group; q < range.last_group; ++q) {
            const int64_t origin =
                static_cast<int64_t>(q) * step.group_span + static_cast<int64_t>(first) * offset_step;
            offsets_from<V, L>(re, im, origin, point_step, offset_step, first == 0, 0, count, f);
        }
    }

    // Entries b .. count - 1 of the block from `origin` (entry 0's
    // position): `width` at a time, then in narrower lanes.
    template <typename V, typename L>
    MIXEDRADIX_LANE_INLINE static void offsets_from(element_of<V>* __restrict re, element_of<V>* __restrict im,
                                                    int64_t origin, int64_t point_step, int32_t offset_step,
                                                    bool starts_at_zero, int32_t b, int32_t count,
                                                    const FusedRows<element_of<V>>& f) {
        constexpr int32_t width = lanes_in<V>;
        if (starts_at_zero && b == 0 && width <= count) {
            eight_points<V, L, Unturned::first_lane>(re, im, origin, point_step, LanePairs<V, L>{f, 0});
            b = width;
        }
        for (; b + width <= count; b += width) {
            eight_points<V, L, Unturned::none>(re, im, origin + static_cast<int64_t>(b) * offset_step, point_step,
                                               LanePairs<V, L>{f, b});
        }
        if constexpr (!is_scalar_lane<V>) {
            if (b < count) {
                offsets_from<typename narrower<V>::type, L>(re, im, origin, point_step, offset_step, starts_at_zero,
                                                            b, count, f);
            }
        }
    }

    // Several columns: each offset across the share's columns, neighbouring
    // columns (stride the layout's step) in lanes with the offset's pairs in
    // every lane.
    template <typename V, typename L>
    MIXEDRADIX_LANE_INLINE static void across_columns(element_of<V>* __restrict re, element_of<V>* __restrict im,
                                                      const FusedRadix2Step<element_of<V>>& step,
                                                      const Range& range, int32_t first, int32_t count,
                                                      const FusedRows<element_of<V>>& f) {
        const int64_t point_step = static_cast<int64_t>(range.eighth) * step.unit_step;
        for (int32_t q = range.first_group; q < range.last_group; ++q) {
            for (int32_t b = 0; b < count; ++b) {
                const int64_t at = static_cast<int64_t>(q) * step.group_span +
                                   static_cast<int64_t>(first + b) * step.unit_step;
                if (first + b == 0) {
                    row<V, L, Unturned::all>(re, im, at, point_step, step.stride, range, f, b);
                } else {
                    row<V, L, Unturned::none>(re, im, at, point_step, step.stride, range, f, b);
                }
            }
        }
    }

    template <typename V, typename L, Unturned u>
    MIXEDRADIX_LANE_INLINE static void row(element_of<V>* __restrict re, element_of<V>* __restrict im, int64_t at,
                                           int64_t point_step, int32_t stride, const Range& range,
                                           const FusedRows<element_of<V>>& f, int32_t b) {
        using T = element_of<V>;
        constexpr int32_t width = lanes_in<V>;
        int32_t column = range.column_low;
        if (stride == L::step) {
            for (; column + width <= range.column_high; column += width) {
                eight_points<V, L, u>(re, im, at + static_cast<int64_t>(column) * L::step, point_step,
                                      BroadcastPairs<V>{f, b});
            }
        }
        for (; column < range.column_high; ++column) {
            eight_points<T, L, u>(re, im, at + static_cast<int64_t>(column) * stride, point_step,
                                  BroadcastPairs<T>{f, b});
        }
    }
};

// The three passes on the share: the pairs of a block of offsets read from
// the plan's rows (or gathered first), then every group of the share
// through the block, in address order.
template <typename T>
void fused_radix2_passes(const FusedRadix2Step<T>& step, T* real_part, T* imag_part, const WorkShare& share) {
    const int32_t points = step.group_span / step.unit_step;  // L
    const int32_t columns = step.unit_step / step.stride;
    FusedEight::Range range{0, 0, share.column_begin < 0 ? 0 : share.column_begin,
                            share.column_end < columns ? share.column_end : columns, points / 8};
    share_groups(share, step.groups, range.first_group, range.last_group);
    if (range.first_group >= range.last_group || range.column_low >= range.column_high) return;
    const KernelForm form{step.interleaved, false};
    FusedPairs<T> gathered;
    for (int32_t first = 0; first < range.eighth; first += fused_block_offsets) {
        const int32_t count = range.eighth - first < fused_block_offsets ? range.eighth - first : fused_block_offsets;
        FusedRows<T> rows{gathered.c, gathered.s, fused_block_offsets};
        if (step.rows_c != nullptr) {
            rows = FusedRows<T>{step.rows_c + first, step.rows_s + first, range.eighth};
        } else {
            gather_pairs(step, range.eighth, first, count, gathered.c, gathered.s, fused_block_offsets);
        }
        run_kernel<FusedEight, T>(form, real_part, imag_part, step, range, first, count, rows);
    }
}

}  // namespace

}  // namespace engine

#endif
