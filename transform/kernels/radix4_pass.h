// The radix-4 pass written once over the element type (radix4_pass): its
// double entry in pass_factor4.cpp, its float entry in pass_factor4_float.cpp
// (a program that runs double transforms only links no float code).
#ifndef MIXEDRADIX_RADIX4_PASS_H
#define MIXEDRADIX_RADIX4_PASS_H

#include "transform/engine_internal.h"
#include "transform/kernels/float_rows_switch.h"
#include "transform/kernels/fused_radix42.h"
#include "transform/kernels/radix4_butterfly.h"
#include "transform/simd/kernel_dispatch.h"
#include "transform/twiddles/plan_tables.h"
#include "transform/twiddles/rotation_block.h"
#include "transform/twiddles/rotation_factors.h"

#include <cstring>
#include <type_traits>

namespace engine {

namespace {

// The rotation factors of a block of offsets: w, w^2, w^3 per entry, in
// the data's element type T.
template <typename T>
using Block4 = RotationBlock4<T>;

// The factors a plan tabulates for the radix-4 pass at the record's
// factor_index: a float plan's or an accurate double plan's rows of the
// whole pass (none: the pass fills a block per call).
template <typename T>
struct TabulatedFactors4 {
    Rows4<T> rows;  // from offset 0; rows.c null: none

    // The zero sines that lead the entries from offset `first` on, when
    // known: the plans' rows are exact, whose sine sin(2 pi j / L), j <
    // L/4, is 0 at offset 0 alone (-1: the kernel counts them).
    int32_t known_zero_sines(int32_t first) const {
        if (rows.c == nullptr) return -1;
        return first == 0 ? 1 : 0;
    }

    // True, with `w` set, when the plan holds offsets first .. on.
    bool find(int32_t first, Rows4<T>& w) const {
        if (rows.c == nullptr) return false;
        w = rows_from(rows, first);
        return true;
    }
};

template <typename T>
TabulatedFactors4<T> tabulated_factors4(const TransformState& st, const PlanTables* tables) {
    if (tables == nullptr) return TabulatedFactors4<T>{{}};
    if constexpr (std::is_same_v<T, float>) {
        return TabulatedFactors4<T>{tables->float_rows4[st.factor_index - 1]};
    } else {
        return TabulatedFactors4<T>{tables->rows4[st.factor_index - 1]};
    }
}

// w, w^2, w^3 of one butterfly, or per lane.
template <typename V>
struct Factors4 {
    V c, s, c2, s2, c3, s3;
};

// Entries b .. of a block, in the layout's lane order.
template <typename V, typename L>
MIXEDRADIX_LANE_INLINE Factors4<V> block_factors(const Rows4<element_of<V>>& __restrict w, int32_t b) {
    return Factors4<V>{L::template load_factors<V>(w.c + b),  L::template load_factors<V>(w.s + b),
                       L::template load_factors<V>(w.c2 + b), L::template load_factors<V>(w.s2 + b),
                       L::template load_factors<V>(w.c3 + b), L::template load_factors<V>(w.s3 + b)};
}

// (c, s) from a faithful plan's table, the square and cube formed in the
// lanes (by the expressions the block's fill uses).
template <typename V, typename L>
MIXEDRADIX_LANE_INLINE Factors4<V> table_factors(const element_of<V>* tc, const element_of<V>* ts) {
    Factors4<V> w;
    w.c = L::template load_factors<V>(tc);
    w.s = L::template load_factors<V>(ts);
    rotation_powers(w.c, w.s, w.c2, w.s2, w.c3, w.s3);
    return w;
}

// The same factor in every lane (neighbouring columns at one offset).
template <typename V>
MIXEDRADIX_LANE_INLINE Factors4<V> broadcast_factors(const Rows4<element_of<V>>& __restrict w, int32_t b) {
    return Factors4<V>{broadcast<V>(w.c[b]),  broadcast<V>(w.s[b]),  broadcast<V>(w.c2[b]),
                       broadcast<V>(w.s2[b]), broadcast<V>(w.c3[b]), broadcast<V>(w.s3[b])};
}

// The butterfly on k0, k0 + span, k0 + 2 span, k0 + 3 span (0-based), or
// lanes of them at neighbouring positions, its outputs stored unturned.
template <typename V, typename L, bool forward>
MIXEDRADIX_LANE_INLINE void butterfly4_unturned(element_of<V>* __restrict re, element_of<V>* __restrict im,
                                                int32_t k0, int32_t span) {
    const int32_t k1 = k0 + span;
    const int32_t k2 = k1 + span;
    const int32_t k3 = k2 + span;
    V r0, r1, r2, r3, i0, i1, i2, i3;
    L::load_parts(re + k0, im + k0, r0, i0);
    L::load_parts(re + k1, im + k1, r1, i1);
    L::load_parts(re + k2, im + k2, r2, i2);
    L::load_parts(re + k3, im + k3, r3, i3);
    const Kernel4<V, forward> y(r0, r1, r2, r3, i0, i1, i2, i3);
    L::store_parts(re + k0, im + k0, y.o0r, y.o0i);
    L::store_parts(re + k1, im + k1, y.o1r, y.o1i);
    L::store_parts(re + k2, im + k2, y.o2r, y.o2i);
    L::store_parts(re + k3, im + k3, y.o3r, y.o3i);
}

// The same butterfly with outputs 1 .. 3 turned by w, w^2, w^3 (with
// `first_unturned`, lane 0 stored unturned: offset 0 in the first lane).
template <typename V, typename L, bool forward, bool first_unturned>
MIXEDRADIX_LANE_INLINE void butterfly4_turned(element_of<V>* __restrict re, element_of<V>* __restrict im, int32_t k0,
                                              int32_t span, const Factors4<V>& w) {
    const int32_t k1 = k0 + span;
    const int32_t k2 = k1 + span;
    const int32_t k3 = k2 + span;
    V r0, r1, r2, r3, i0, i1, i2, i3;
    L::load_parts(re + k0, im + k0, r0, i0);
    L::load_parts(re + k1, im + k1, r1, i1);
    L::load_parts(re + k2, im + k2, r2, i2);
    L::load_parts(re + k3, im + k3, r3, i3);
    Kernel4<V, forward> y(r0, r1, r2, r3, i0, i1, i2, i3);
    L::store_parts(re + k0, im + k0, y.o0r, y.o0i);
    turn_outputs<first_unturned>(y, w.c, w.s, w.c2, w.s2, w.c3, w.s3);
    L::store_parts(re + k1, im + k1, y.o1r, y.o1i);
    L::store_parts(re + k2, im + k2, y.o2r, y.o2i);
    L::store_parts(re + k3, im + k3, y.o3r, y.o3i);
}

// The last pass of contiguous data (every group four neighbouring points,
// unturned), four groups at a time: the groups' points are transposed into
// lanes, transformed, and transposed back. Returns the first group not done.
template <bool forward, typename L>
MIXEDRADIX_LANE_INLINE int32_t last_pass4_lanes(double* __restrict re, double* __restrict im, int32_t first_group,
                                                int32_t groups) {
    constexpr int32_t row = 4 * L::step;  // one group's positions
    int32_t q = first_group;
    for (; q + 4 <= groups; q += 4) {
        const int32_t base = q * row;
        lanes4 r0, r1, r2, r3, i0, i1, i2, i3;
        L::load_parts(re + base, im + base, r0, i0);
        L::load_parts(re + base + row, im + base + row, r1, i1);
        L::load_parts(re + base + 2 * row, im + base + 2 * row, r2, i2);
        L::load_parts(re + base + 3 * row, im + base + 3 * row, r3, i3);
        transpose4(r0, r1, r2, r3);
        transpose4(i0, i1, i2, i3);
        if constexpr (L::middle_lanes_exchanged) {
            // Rows in lane order 0, 2, 1, 3: after the transpose r1 holds
            // point 2 of every group and r2 point 1.
            Kernel4<lanes4, forward> y(r0, r2, r1, r3, i0, i2, i1, i3);
            transpose4(y.o0r, y.o2r, y.o1r, y.o3r);
            transpose4(y.o0i, y.o2i, y.o1i, y.o3i);
            L::store_parts(re + base, im + base, y.o0r, y.o0i);
            L::store_parts(re + base + row, im + base + row, y.o2r, y.o2i);
            L::store_parts(re + base + 2 * row, im + base + 2 * row, y.o1r, y.o1i);
            L::store_parts(re + base + 3 * row, im + base + 3 * row, y.o3r, y.o3i);
            continue;
        }
        Kernel4<lanes4, forward> y(r0, r1, r2, r3, i0, i1, i2, i3);
        transpose4(y.o0r, y.o1r, y.o2r, y.o3r);
        transpose4(y.o0i, y.o1i, y.o2i, y.o3i);
        L::store_parts(re + base, im + base, y.o0r, y.o0i);
        L::store_parts(re + base + row, im + base + row, y.o1r, y.o1i);
        L::store_parts(re + base + 2 * row, im + base + 2 * row, y.o2r, y.o2i);
        L::store_parts(re + base + 3 * row, im + base + 3 * row, y.o3r, y.o3i);
    }
    return q;
}

// Eight neighbouring elements in lane order (lane k element k) in both
// layouts: the interleaved pairs sorted by two shuffles per part.
template <typename L>
MIXEDRADIX_LANE_INLINE void load_in_order8(const float* re, const float* im, lanes8f& r, lanes8f& i) {
    if constexpr (L::step == 1) {
        r = load<lanes8f>(re);
        i = load<lanes8f>(im);
    } else {
        const lanes8f low = load<lanes8f>(re);       // r0 i0 .. r3 i3
        const lanes8f high = load<lanes8f>(re + 8);  // r4 i4 .. r7 i7
        r = __builtin_shufflevector(low, high, 0, 2, 4, 6, 8, 10, 12, 14);
        i = __builtin_shufflevector(low, high, 1, 3, 5, 7, 9, 11, 13, 15);
    }
}
template <typename L>
MIXEDRADIX_LANE_INLINE void store_in_order8(float* re, float* im, const lanes8f& r, const lanes8f& i) {
    if constexpr (L::step == 1) {
        store(re, r);
        store(im, i);
    } else {
        store(re, lanes8f(__builtin_shufflevector(r, i, 0, 8, 1, 9, 2, 10, 3, 11)));
        store(re + 8, lanes8f(__builtin_shufflevector(r, i, 4, 12, 5, 13, 6, 14, 7, 15)));
    }
}

// Eight groups of four neighbouring points (a, b, c, d: points 0 .. 3 of
// groups 0, 1; 2, 3; 4, 5; 6, 7) into point-per-vector order (p0 .. p3:
// point k of groups 0 .. 7), and back.
MIXEDRADIX_LANE_INLINE void points_of_groups8(const lanes8f& a, const lanes8f& b, const lanes8f& c, const lanes8f& d,
                                              lanes8f& p0, lanes8f& p1, lanes8f& p2, lanes8f& p3) {
    const lanes8f t0 = __builtin_shufflevector(a, b, 0, 4, 8, 12, 1, 5, 9, 13);    // p0, p1 of groups 0 .. 3
    const lanes8f t1 = __builtin_shufflevector(a, b, 2, 6, 10, 14, 3, 7, 11, 15);  // p2, p3 of groups 0 .. 3
    const lanes8f t2 = __builtin_shufflevector(c, d, 0, 4, 8, 12, 1, 5, 9, 13);    // groups 4 .. 7
    const lanes8f t3 = __builtin_shufflevector(c, d, 2, 6, 10, 14, 3, 7, 11, 15);
    p0 = __builtin_shufflevector(t0, t2, 0, 1, 2, 3, 8, 9, 10, 11);
    p1 = __builtin_shufflevector(t0, t2, 4, 5, 6, 7, 12, 13, 14, 15);
    p2 = __builtin_shufflevector(t1, t3, 0, 1, 2, 3, 8, 9, 10, 11);
    p3 = __builtin_shufflevector(t1, t3, 4, 5, 6, 7, 12, 13, 14, 15);
}
MIXEDRADIX_LANE_INLINE void groups_of_points8(const lanes8f& p0, const lanes8f& p1, const lanes8f& p2,
                                              const lanes8f& p3, lanes8f& a, lanes8f& b, lanes8f& c, lanes8f& d) {
    const lanes8f u0 = __builtin_shufflevector(p0, p1, 0, 8, 1, 9, 2, 10, 3, 11);  // p0 p1 of groups 0 .. 3
    const lanes8f u1 = __builtin_shufflevector(p2, p3, 0, 8, 1, 9, 2, 10, 3, 11);  // p2 p3 of groups 0 .. 3
    const lanes8f u2 = __builtin_shufflevector(p0, p1, 4, 12, 5, 13, 6, 14, 7, 15);
    const lanes8f u3 = __builtin_shufflevector(p2, p3, 4, 12, 5, 13, 6, 14, 7, 15);
    a = __builtin_shufflevector(u0, u1, 0, 1, 8, 9, 2, 3, 10, 11);
    b = __builtin_shufflevector(u0, u1, 4, 5, 12, 13, 6, 7, 14, 15);
    c = __builtin_shufflevector(u2, u3, 0, 1, 8, 9, 2, 3, 10, 11);
    d = __builtin_shufflevector(u2, u3, 4, 5, 12, 13, 6, 7, 14, 15);
}

// The last pass of contiguous float data, eight groups at a time in eight
// float lanes (each lane one group's butterfly). Returns the first group
// not done.
template <bool forward, typename L>
MIXEDRADIX_LANE_INLINE int32_t last_pass8_lanes(float* __restrict re, float* __restrict im, int32_t first_group,
                                                int32_t groups) {
    constexpr int32_t run = 8 * L::step;  // two groups' positions
    int32_t q = first_group;
    for (; q + 8 <= groups; q += 8) {
        const int32_t base = q * 4 * L::step;
        lanes8f ra, rb, rc, rd, ia, ib, ic, id;
        load_in_order8<L>(re + base, im + base, ra, ia);
        load_in_order8<L>(re + base + run, im + base + run, rb, ib);
        load_in_order8<L>(re + base + 2 * run, im + base + 2 * run, rc, ic);
        load_in_order8<L>(re + base + 3 * run, im + base + 3 * run, rd, id);
        lanes8f r0, r1, r2, r3, i0, i1, i2, i3;
        points_of_groups8(ra, rb, rc, rd, r0, r1, r2, r3);
        points_of_groups8(ia, ib, ic, id, i0, i1, i2, i3);
        const Kernel4<lanes8f, forward> y(r0, r1, r2, r3, i0, i1, i2, i3);
        groups_of_points8(y.o0r, y.o1r, y.o2r, y.o3r, ra, rb, rc, rd);
        groups_of_points8(y.o0i, y.o1i, y.o2i, y.o3i, ia, ib, ic, id);
        store_in_order8<L>(re + base, im + base, ra, ia);
        store_in_order8<L>(re + base + run, im + base + run, rb, ib);
        store_in_order8<L>(re + base + 2 * run, im + base + 2 * run, rc, ic);
        store_in_order8<L>(re + base + 3 * run, im + base + 3 * run, rd, id);
    }
    return q;
}

// Four neighbouring elements at position a and four at position b in the
// eight lanes (a's in lanes 0 .. 3, b's in 4 .. 7, in element order), and
// back.
template <typename L>
MIXEDRADIX_LANE_INLINE void load_halves8(const float* re, const float* im, int32_t a, int32_t b, lanes8f& r,
                                         lanes8f& i) {
    if constexpr (L::step == 1) {
        lanes4f ra, rb, ia, ib;
        std::memcpy(&ra, re + a, sizeof ra);
        std::memcpy(&rb, re + b, sizeof rb);
        std::memcpy(&ia, im + a, sizeof ia);
        std::memcpy(&ib, im + b, sizeof ib);
        r = __builtin_shufflevector(ra, rb, 0, 1, 2, 3, 4, 5, 6, 7);
        i = __builtin_shufflevector(ia, ib, 0, 1, 2, 3, 4, 5, 6, 7);
    } else {
        const lanes8f low = load<lanes8f>(re + a);   // r0 i0 .. r3 i3 at a
        const lanes8f high = load<lanes8f>(re + b);  // the same at b
        r = __builtin_shufflevector(low, high, 0, 2, 4, 6, 8, 10, 12, 14);
        i = __builtin_shufflevector(low, high, 1, 3, 5, 7, 9, 11, 13, 15);
    }
}
template <typename L>
MIXEDRADIX_LANE_INLINE void store_halves8(float* re, float* im, int32_t a, int32_t b, const lanes8f& r,
                                          const lanes8f& i) {
    if constexpr (L::step == 1) {
        const lanes4f ra = __builtin_shufflevector(r, r, 0, 1, 2, 3);
        const lanes4f rb = __builtin_shufflevector(r, r, 4, 5, 6, 7);
        const lanes4f ia = __builtin_shufflevector(i, i, 0, 1, 2, 3);
        const lanes4f ib = __builtin_shufflevector(i, i, 4, 5, 6, 7);
        std::memcpy(re + a, &ra, sizeof ra);
        std::memcpy(re + b, &rb, sizeof rb);
        std::memcpy(im + a, &ia, sizeof ia);
        std::memcpy(im + b, &ib, sizeof ib);
    } else {
        store(re + a, lanes8f(__builtin_shufflevector(r, i, 0, 8, 1, 9, 2, 10, 3, 11)));
        store(re + b, lanes8f(__builtin_shufflevector(r, i, 4, 12, 5, 13, 6, 14, 7, 15)));
    }
}

// Entries 0 .. 3 of a block in both halves of the eight lanes.
MIXEDRADIX_LANE_INLINE lanes8f first_four_twice(const float* p) {
    lanes4f v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_shufflevector(v, v, 0, 1, 2, 3, 0, 1, 2, 3);
}

// `turned` with lanes 0 and 4 (offset 0 of each group) taken from `kept`.
MIXEDRADIX_LANE_INLINE lanes8f with_offset0_of(const lanes8f& turned, const lanes8f& kept) {
    return __builtin_shufflevector(turned, kept, 8, 1, 2, 3, 12, 5, 6, 7);
}

// The pass of four offsets per group (span four neighbouring points) of
// contiguous float data, two groups at a time in eight float lanes: lanes
// 0 .. 3 offsets 0 .. 3 of group q, lanes 4 .. 7 those of group q + 1,
// offset 0 stored unturned (its sine is exactly 0), the others turned by
// the block's entries 1 .. 3. Returns the first group not done.
template <bool forward, typename L>
MIXEDRADIX_LANE_INLINE int32_t four_offsets8_lanes(float* __restrict re, float* __restrict im, int32_t first_group,
                                                   int32_t groups, const Rows4<float>& __restrict w) {
    constexpr int32_t span = 4 * L::step;
    constexpr int32_t group_span = 4 * span;
    Factors4<lanes8f> f;
    f.c = first_four_twice(w.c);
    f.s = first_four_twice(w.s);
    f.c2 = first_four_twice(w.c2);
    f.s2 = first_four_twice(w.s2);
    f.c3 = first_four_twice(w.c3);
    f.s3 = first_four_twice(w.s3);
    int32_t q = first_group;
    for (; q + 2 <= groups; q += 2) {
        const int32_t a = q * group_span;
        const int32_t b = a + group_span;
        lanes8f r0, r1, r2, r3, i0, i1, i2, i3;
        load_halves8<L>(re, im, a, b, r0, i0);
        load_halves8<L>(re, im, a + span, b + span, r1, i1);
        load_halves8<L>(re, im, a + 2 * span, b + 2 * span, r2, i2);
        load_halves8<L>(re, im, a + 3 * span, b + 3 * span, r3, i3);
        const Kernel4<lanes8f, forward> y(r0, r1, r2, r3, i0, i1, i2, i3);
        const lanes8f t1r = y.o1r * f.c - y.o1i * f.s;
        const lanes8f t1i = y.o1r * f.s + y.o1i * f.c;
        const lanes8f t2r = y.o2r * f.c2 - y.o2i * f.s2;
        const lanes8f t2i = y.o2r * f.s2 + y.o2i * f.c2;
        const lanes8f t3r = y.o3r * f.c3 - y.o3i * f.s3;
        const lanes8f t3i = y.o3r * f.s3 + y.o3i * f.c3;
        store_halves8<L>(re, im, a, b, y.o0r, y.o0i);
        store_halves8<L>(re, im, a + span, b + span, with_offset0_of(t1r, y.o1r), with_offset0_of(t1i, y.o1i));
        store_halves8<L>(re, im, a + 2 * span, b + 2 * span, with_offset0_of(t2r, y.o2r), with_offset0_of(t2i, y.o2i));
        store_halves8<L>(re, im, a + 3 * span, b + 3 * span, with_offset0_of(t3r, y.o3r), with_offset0_of(t3i, y.o3i));
    }
    return q;
}

// The last pass of one transform of contiguous data joined to the reordering
// of the square digit pairs. With W = n/4, the point a*W + M + b (a, b < 4,
// M a multiple of 4 below W holding the middle digits) goes to b*W + R(M) + a,
// where R exchanges every square digit pair of the middle and leaves the
// square-free digits in place. So the set of four groups a*W + M holds in
// output b exactly the four neighbouring points of b*W + R(M): the outputs
// of set M are stored over set R(M) and those of R(M) over M (R is its own
// inverse). Each butterfly is the unturned one of the last pass; only the
// places its outputs are stored in change.
struct MiddleDigits {
    int32_t count;                  // middle digits, least significant first
    int32_t radix[factor_capacity];
    int32_t weight[factor_capacity];  // the digit's weight in R(M)
};

// The outputs of a set: output b of group a in r[b][a] (one butterfly at a
// time), or of the four groups in the lanes of r[b][0], lane k holding the
// group the layout puts there (lane_element: 0, 2, 1, 3 for interleaved
// data; the groups' points transposed into lanes).
template <typename V>
struct SetOutputs4 {
    static constexpr int32_t values = 4 / lanes_in<V>;
    V r[4][values];
    V i[4][values];
};

// The outputs of set M (positions from base, quarter = W positions).
template <typename V, typename L, bool forward>
MIXEDRADIX_LANE_INLINE void set_outputs4(const element_of<V>* __restrict re, const element_of<V>* __restrict im,
                                         int32_t base, int32_t quarter, SetOutputs4<V>& o) {
    if constexpr (is_scalar_lane<V>) {
        for (int32_t a = 0; a < 4; ++a) {
            const int32_t k = base + a * quarter;
            V r0, r1, r2, r3, i0, i1, i2, i3;
            L::load_parts(re + k, im + k, r0, i0);
            L::load_parts(re + k + L::step, im + k + L::step, r1, i1);
            L::load_parts(re + k + 2 * L::step, im + k + 2 * L::step, r2, i2);
            L::load_parts(re + k + 3 * L::step, im + k + 3 * L::step, r3, i3);
            const Kernel4<V, forward> y(r0, r1, r2, r3, i0, i1, i2, i3);
            o.r[0][a] = y.o0r, o.r[1][a] = y.o1r, o.r[2][a] = y.o2r, o.r[3][a] = y.o3r;
            o.i[0][a] = y.o0i, o.i[1][a] = y.o1i, o.i[2][a] = y.o2i, o.i[3][a] = y.o3i;
        }
    } else {
        constexpr int32_t second = L::middle_lanes_exchanged ? 2 : 1;  // group in lane 1
        constexpr int32_t third = L::middle_lanes_exchanged ? 1 : 2;   // group in lane 2
        V r0, r1, r2, r3, i0, i1, i2, i3;
        L::load_parts(re + base, im + base, r0, i0);
        L::load_parts(re + base + second * quarter, im + base + second * quarter, r1, i1);
        L::load_parts(re + base + third * quarter, im + base + third * quarter, r2, i2);
        L::load_parts(re + base + 3 * quarter, im + base + 3 * quarter, r3, i3);
        transpose4(r0, r1, r2, r3);
        transpose4(i0, i1, i2, i3);
        if constexpr (L::middle_lanes_exchanged) {
            // Rows in lane order 0, 2, 1, 3: r1 holds point 2 of every group, r2 point 1.
            const Kernel4<V, forward> y(r0, r2, r1, r3, i0, i2, i1, i3);
            o.r[0][0] = y.o0r, o.r[1][0] = y.o1r, o.r[2][0] = y.o2r, o.r[3][0] = y.o3r;
            o.i[0][0] = y.o0i, o.i[1][0] = y.o1i, o.i[2][0] = y.o2i, o.i[3][0] = y.o3i;
        } else {
            const Kernel4<V, forward> y(r0, r1, r2, r3, i0, i1, i2, i3);
            o.r[0][0] = y.o0r, o.r[1][0] = y.o1r, o.r[2][0] = y.o2r, o.r[3][0] = y.o3r;
            o.i[0][0] = y.o0i, o.i[1][0] = y.o1i, o.i[2][0] = y.o2i, o.i[3][0] = y.o3i;
        }
    }
}

// Output b of a set to the four neighbouring points b*W + base ...
template <typename V, typename L>
MIXEDRADIX_LANE_INLINE void store_set4(element_of<V>* __restrict re, element_of<V>* __restrict im, int32_t base,
                                       int32_t quarter, const SetOutputs4<V>& o) {
    for (int32_t b = 0; b < 4; ++b) {
        for (int32_t v = 0; v < SetOutputs4<V>::values; ++v) {
            const int32_t k = base + b * quarter + v * L::step;
            L::store_parts(re + k, im + k, o.r[b][v], o.i[b][v]);
        }
    }
}

struct ReorderedLastPass4 {
    static constexpr bool layout_in_kernel = true;
    static constexpr bool sign_in_kernel = true;
    static constexpr unsigned block_layouts = blocks_bit(PassBlocks::leave);

    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void run(element_of<V>* __restrict re, element_of<V>* __restrict im,
                                           int32_t quarter, const MiddleDigits& middle) {
        if constexpr (lanes_in<V> > 4) {
            // Sets of four groups fill four lanes: float data take four
            // float lanes.
            sets<lanes4f, L, forward>(re, im, quarter, middle);
        } else {
            sets<V, L, forward>(re, im, quarter, middle);
        }
    }

    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void sets(element_of<V>* __restrict re, element_of<V>* __restrict im,
                                            int32_t quarter, const MiddleDigits& middle) {
        int32_t digit[factor_capacity] = {};
        int32_t partner = 0;  // R(M), in positions
        constexpr int32_t set_step = 4 * L::step;
        for (int32_t m = 0; m < quarter; m += set_step) {
            if (partner >= m) {
                SetOutputs4<V> o;
                set_outputs4<V, L, forward>(re, im, m, quarter, o);
                if (partner == m) {
                    store_set4<V, L>(re, im, m, quarter, o);
                } else {
                    SetOutputs4<V> p;
                    set_outputs4<V, L, forward>(re, im, partner, quarter, p);
                    store_set4<V, L>(re, im, partner, quarter, o);
                    store_set4<V, L>(re, im, m, quarter, p);
                }
            }
            // The next M, and R(M) by a counter over the middle digits.
            for (int32_t j = 0; j < middle.count; ++j) {
                partner += middle.weight[j];
                if (++digit[j] < middle.radix[j]) break;
                partner -= middle.radix[j] * middle.weight[j];
                digit[j] = 0;
            }
        }
    }
};

// Points from which the last pass leaves the reordering to the walk: the
// stores of the joined pass jump through the data.
constexpr int32_t reordered_last_pass_limit = 1 << 18;

// True when the last pass can do the square digits' reordering: the whole
// last pass of a plan's single transform of contiguous data, whose factor
// list begins (and so ends) with a square factor 4 (elsewhere the pass and
// the walk run as for the direct entry).
bool last_pass_reorders(const TransformState& st, const PlanTables* tables, const WorkShare& share) {
    const int32_t step = st.interleaved ? InterleavedLayout::step : SplitLayout::step;
    const int32_t m = st.factor_count;
    const int32_t kt = st.square_factor_count;
    const int32_t groups = st.total_extent / (4 * st.span);
    // Only the whole pass: the sets pair groups from all over the data.
    const bool whole = share.group_begin <= 0 && share.group_end >= groups && share.inner_begin <= 0 &&
                       share.inner_end >= 1;
    return tables != nullptr && whole && st.span == st.unit_step && st.unit_step == step && st.stride == step &&
           st.total_extent == st.variable_extent && kt >= 1 && m >= 2 && st.factors[0] == 4 &&
           st.variable_extent / step <= reordered_last_pass_limit;
}

template <typename T>
void last_pass4_reordered(TransformState& st, const KernelForm& form, T* re, T* im) {
    // Digit i (1-based) of a point has weight W_i = n / (f_1 ... f_i); the
    // middle digits are i = 2 .. m - 1, least significant (i = m - 1) first.
    // A square digit i goes to the weight of its pair, W_(m+1-i); a
    // square-free one stays.
    const int32_t m = st.factor_count;
    const int32_t kt = st.square_factor_count;
    int32_t weight_of[factor_capacity + 1];  // W_i, in positions
    weight_of[0] = st.variable_extent;
    for (int32_t i = 1; i <= m; ++i) weight_of[i] = weight_of[i - 1] / st.factors[i - 1];
    MiddleDigits middle{0, {}, {}};
    for (int32_t i = m - 1; i >= 2; --i) {
        const bool square = i <= kt || i >= m + 1 - kt;
        middle.radix[middle.count] = st.factors[i - 1];
        middle.weight[middle.count] = square ? weight_of[m + 1 - i] : weight_of[i];
        ++middle.count;
    }
    const int32_t quarter = weight_of[1];
    run_kernel<ReorderedLastPass4, T>(form, re, im, quarter, middle);
    st.square_digits_moved = true;
}

// The geometry of a share of the pass: its groups and inner units (column
// c, element start c * stride, at offset j).
struct Radix4Geometry {
    int32_t span;        // positions between the points of a butterfly
    int32_t group_span;  // positions between neighbouring groups (4 * span)
    int32_t unit_step;   // positions between neighbouring offsets
    int32_t stride;      // positions between neighbouring columns
    int32_t first_group;
    int32_t last_group;
    ColumnUnits units;
};

// The butterflies at positions k0 = origin + i * step (0-based), i = begin
// .. end - 1, one at a time, butterfly i turned by the block's entry
// first_entry + i * entry_step: the offsets of a group (step unit_step, the
// entries in turn) or the columns of an offset (step stride, one entry).
template <typename L, bool forward, bool turned, typename T>
MIXEDRADIX_SCALAR_INLINE void butterflies4(T* __restrict re, T* __restrict im, int32_t origin, int32_t step,
                                           int32_t begin, int32_t end, int32_t span, const Rows4<T>& __restrict w,
                                           int32_t first_entry, int32_t entry_step) {
    for (int32_t i = begin; i < end; ++i) {
        if constexpr (turned) {
            butterfly4_turned<T, L, forward, false>(re, im, origin + i * step, span,
                                                    block_factors<T, L>(w, first_entry + i * entry_step));
        } else {
            butterfly4_unturned<T, L, forward>(re, im, origin + i * step, span);
        }
    }
}

// The butterflies of one group for the block's entries begin .. end - 1.
template <typename L, bool forward, bool turned, typename T>
MIXEDRADIX_SCALAR_INLINE void offset_butterflies4(T* __restrict re, T* __restrict im, int32_t origin,
                                                  int32_t unit_step, int32_t span, const Rows4<T>& __restrict w,
                                                  int32_t begin, int32_t end) {
    butterflies4<L, forward, turned>(re, im, origin, unit_step, begin, end, span, w, 0, 1);
}

// Every group from `first_group` on through entries 0 .. count - 1 of the
// block (offsets first ..), in one column: entries whose sine is exactly 0
// are stored unturned. Neighbouring offsets run in lanes of V; offset 0
// alone unturned runs in the first lane.
struct GroupsThroughBlock4 {
    static constexpr bool layout_in_kernel = true;
    static constexpr bool sign_in_kernel = true;
    static constexpr unsigned block_layouts =
        blocks_bit(PassBlocks::enter) | blocks_bit(PassBlocks::within) | blocks_bit(PassBlocks::leave);

    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void run(element_of<V>* __restrict re, element_of<V>* __restrict im,
                                           const Radix4Geometry& g, int32_t first, int32_t count, int32_t first_group,
                                           const Rows4<element_of<V>>& rows, int32_t known_zero_sines) {
        const Rows4<element_of<V>> w = rows;  // a local copy: the stores cannot alias its pointers
        if constexpr (is_block_layout<L>) {
            in_blocks<V, L, forward>(re, im, g, first, count, first_group, w);
        } else {
            constexpr int32_t width = lanes_in<V>;
            const int32_t span = g.span;
            const int32_t unit_step = g.unit_step;
            const int32_t group_span = g.group_span;
            const int32_t groups = g.last_group;
            // Zero sines only in a leading run (exact_split), of `unturned`
            // entries: known (known_zero_sines >= 0), or the run counted and
            // the rest checked.
            int32_t unturned = known_zero_sines;
            bool exact_split = true;
            if (known_zero_sines < 0) {
                unturned = 0;
                while (unturned < count && w.s[unturned] == 0.0) ++unturned;
                for (int32_t b = unturned; b < count; ++b) exact_split &= w.s[b] != 0.0;
            }
            const bool neighbours = width > 1 && unit_step == L::step;
            if constexpr (width == 4) {
                // The last pass: one unturned butterfly per group, four groups transposed into lanes.
                if (neighbours && span == L::step) first_group = last_pass4_lanes<forward, L>(re, im, first_group, groups);
            } else if constexpr (width == 8) {
                // The same, eight groups in eight float lanes; and the pass of
                // four offsets, two groups in the lanes.
                if (neighbours && span == L::step) first_group = last_pass8_lanes<forward, L>(re, im, first_group, groups);
                if (neighbours && span == 4 * L::step && first == 0 && count == 4 && exact_split && unturned == 1) {
                    first_group = four_offsets8_lanes<forward, L>(re, im, first_group, groups, w);
                }
            }
            const bool first_in_lanes = exact_split && unturned == 1 && neighbours && count >= width;
            for (int32_t q = first_group; q < groups; ++q) {
                const int32_t origin = q * group_span + first * unit_step;
                if (!exact_split) {
                    for (int32_t b = 0; b < count; ++b) {
                        if (w.s[b] == 0.0) {
                            offset_butterflies4<L, forward, false>(re, im, origin, unit_step, span, w, b, b + 1);
                        } else {
                            offset_butterflies4<L, forward, true>(re, im, origin, unit_step, span, w, b, b + 1);
                        }
                    }
                    continue;
                }
                int32_t done = 0;
                if (!first_in_lanes) {
                    offset_butterflies4<L, forward, false>(re, im, origin, unit_step, span, w, 0, unturned);
                    done = unturned;
                }
                if (neighbours) {
                    if (first_in_lanes) {
                        butterfly4_turned<V, L, forward, true>(re, im, origin, span, block_factors<V, L>(w, 0));
                        done = width;
                    }
                    for (; done + width <= count; done += width) {
                        butterfly4_turned<V, L, forward, false>(re, im, origin + done * L::step, span,
                                                                block_factors<V, L>(w, done));
                    }
                }
                offset_butterflies4<L, forward, true>(re, im, origin, unit_step, span, w, done, count);
            }
        }
    }

    // Data in blocks (radix4_pass checked that every butterfly runs in four
    // lanes from a block start): the last pass four groups at a time, the
    // others through the block's offsets in lanes, offset 0 (the block's
    // only zero sine, if it has one) in lane 0 unturned: the lane paths of
    // run, which the other cases never reach here.
    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void in_blocks(element_of<V>* __restrict re, element_of<V>* __restrict im,
                                                 const Radix4Geometry& g, int32_t first, int32_t count,
                                                 int32_t first_group, const Rows4<element_of<V>>& __restrict w) {
        constexpr int32_t width = lanes_in<V>;
        const int32_t groups = g.last_group;
        if constexpr (width != 4) {
            __builtin_trap();
        } else if (g.span == L::step) {
            // The last pass, which leaves the blocks.
            if constexpr (std::is_same_v<L, LeaveBlocks>) {
                if (g.unit_step != L::step || last_pass4_lanes<forward, L>(re, im, first_group, groups) != groups) {
                    __builtin_trap();
                }
            } else {
                __builtin_trap();
            }
        } else {
            const bool lane0_unturned = w.s[0] == 0.0;
            bool lanes = count % width == 0 && count >= width && g.unit_step == L::step;
            for (int32_t b = 1; b < count; ++b) lanes &= w.s[b] != 0.0;
            if (!lanes) __builtin_trap();
            for (int32_t q = first_group; q < groups; ++q) {
                const int32_t origin = q * g.group_span + first * L::step;
                int32_t done = 0;
                if (lane0_unturned) {
                    butterfly4_turned<V, L, forward, true>(re, im, origin, g.span, block_factors<V, L>(w, 0));
                    done = width;
                }
                for (; done < count; done += width) {
                    butterfly4_turned<V, L, forward, false>(re, im, origin + done * L::step, g.span,
                                                            block_factors<V, L>(w, done));
                }
            }
        }
    }

};

// A faithful plan's pass of one column of neighbouring offsets
// (table_lanes_serve): no block is filled; each butterfly reads its (c, s)
// from the table and forms the powers itself (the block's values, by the
// same operations), which costs less than storing and reloading them.
// Offset 0, the one zero sine, is lane 0 of each group's first butterfly,
// stored unturned.
struct GroupsFromTable4 {
    static constexpr bool layout_in_kernel = true;
    static constexpr bool sign_in_kernel = true;
    static constexpr unsigned block_layouts =
        blocks_bit(PassBlocks::enter) | blocks_bit(PassBlocks::within) | blocks_bit(PassBlocks::leave);

    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void run(element_of<V>* __restrict re, element_of<V>* __restrict im,
                                           const Radix4Geometry& g, int32_t offsets, const element_of<V>* tc,
                                           const element_of<V>* ts) {
        constexpr int32_t width = lanes_in<V>;
        const int32_t span = g.span;
        const int32_t group_span = g.group_span;
        const int32_t last_group = g.last_group;
        for (int32_t q = g.first_group; q < last_group; ++q) {
            const int32_t origin = q * group_span;
            butterfly4_turned<V, L, forward, true>(re, im, origin, span, table_factors<V, L>(tc, ts));
            for (int32_t b = width; b < offsets; b += width) {
                butterfly4_turned<V, L, forward, false>(re, im, origin + b * L::step, span,
                                                        table_factors<V, L>(tc + b, ts + b));
            }
        }
    }
};

// An accurate double or a float plan's pass of one column of neighbouring
// offsets (rows_lanes_serve, float_rows_lanes_serve): each butterfly loads
// w, w^2, w^3 from the plan's rows; GroupsThroughBlock4's operations and
// factors (the same bits) in GroupsFromTable4's loop, which runs faster:
// the block loop's bookkeeping kept its factors out of registers. Offset 0,
// the rows' one zero sine, is lane 0 of each group's first butterfly,
// stored unturned.
struct GroupsFromRows4 {
    static constexpr bool layout_in_kernel = true;
    static constexpr bool sign_in_kernel = true;
    static constexpr unsigned block_layouts =
        blocks_bit(PassBlocks::enter) | blocks_bit(PassBlocks::within) | blocks_bit(PassBlocks::leave);

    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void run(element_of<V>* __restrict re, element_of<V>* __restrict im,
                                           const Radix4Geometry& g, int32_t offsets,
                                           const Rows4<element_of<V>>& rows) {
        constexpr int32_t width = lanes_in<V>;
        const int32_t span = g.span;
        const int32_t group_span = g.group_span;
        const int32_t last_group = g.last_group;
        const Rows4<element_of<V>> w = rows;  // a local copy: the stores cannot alias its pointers
        for (int32_t q = g.first_group; q < last_group; ++q) {
            const int32_t origin = q * group_span;
            butterfly4_turned<V, L, forward, true>(re, im, origin, span, block_factors<V, L>(w, 0));
            for (int32_t b = width; b < offsets; b += width) {
                butterfly4_turned<V, L, forward, false>(re, im, origin + b * L::step, span,
                                                        block_factors<V, L>(w, b));
            }
        }
    }
};

// True when an accurate double plan's pass of one column runs
// GroupsFromRows4: rows from offset 0, neighbouring offsets, a multiple of
// four of them, the share's offsets all of them (exact rows have a zero
// sine at offset 0 alone).
template <typename T>
bool rows_lanes_serve(const TransformState& st, const TabulatedFactors4<T>& tabulated, int32_t offsets,
                      const WorkShare& share) {
    if constexpr (!std::is_same_v<T, double>) {
        return false;
    } else {
        const int32_t step = st.interleaved ? InterleavedLayout::step : SplitLayout::step;
        return tabulated.rows.c != nullptr && st.unit_step == step && st.stride == st.unit_step &&
               offsets % 4 == 0 && offsets >= 4 && share.inner_begin <= 0 && share.inner_end >= offsets;
    }
}

// True when a float plan's pass of one column runs GroupsFromRows4 from
// the plan's rows: neighbouring offsets, a multiple of the float lanes (the
// pass of four offsets has its own path in the block loop), the share's
// offsets all of them (the exact sines are 0 at offset 0 alone).
inline bool float_rows_lanes_serve(const TransformState& st, const TabulatedFactors4<float>& tabulated,
                                   int32_t offsets, const WorkShare& share) {
    constexpr int32_t width = lanes_in<typename lanes_of<float>::wide>;
    const int32_t step = st.interleaved ? InterleavedLayout::step : SplitLayout::step;
    return !float_rows_kernel_off && tabulated.rows.c != nullptr && st.unit_step == step &&
           st.stride == st.unit_step && offsets % width == 0 && offsets >= width && share.inner_begin <= 0 &&
           share.inner_end >= offsets;
}

// Whether table_lanes_serve holds for the pass, when already found.
enum class TableLanes : int8_t { unknown, serve, not_served };

// True when a faithful plan's pass of one column runs straight from its
// table (GroupsFromTable4): neighbouring offsets, a multiple of four of
// them, the share's offsets all of them, and a zero sine at offset 0 only
// (the case the block's path runs with lane 0 unturned; the plan found its
// first zero sine after offset 0 when it captured the table).
inline bool table_lanes_serve(const TransformState& st, const CapturedFactors& factors, int32_t offsets,
                       const WorkShare& share) {
    const int32_t step = st.interleaved ? InterleavedLayout::step : SplitLayout::step;
    if (st.unit_step != step || st.stride != st.unit_step || offsets % 4 != 0 || offsets < 4 ||
        share.inner_begin > 0 || share.inner_end < offsets || factors.s[0] != 0.0) {
        return false;
    }
    return factors.zero_sine_offset >= offsets;
}

// Entries 0 .. count - 1 of the block: w^2, w^3 formed from (c, s) (in
// lanes; the same expressions per entry), w copied unless it is the block's.
struct Powers4 {
    static constexpr bool layout_in_kernel = false;
    static constexpr bool sign_in_kernel = false;

    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void run(const element_of<V>* tc, const element_of<V>* ts, int32_t count,
                                           Block4<element_of<V>>& w) {
        constexpr int32_t width = lanes_in<V>;
        int32_t b = 0;
        for (; b + width <= count; b += width) {
            const V c = load<V>(tc + b);
            const V s = load<V>(ts + b);
            V c2, s2, c3, s3;
            rotation_powers(c, s, c2, s2, c3, s3);
            store(w.c + b, c);
            store(w.s + b, s);
            store(w.c2 + b, c2);
            store(w.s2 + b, s2);
            store(w.c3 + b, c3);
            store(w.s3 + b, s3);
        }
        for (; b < count; ++b) {
            w.c[b] = tc[b];
            w.s[b] = ts[b];
            rotation_powers(tc[b], ts[b], w.c2[b], w.s2[b], w.c3[b], w.s3[b]);
        }
    }
};

// Fills entries 0 .. count - 1 of the block with w, w^2, w^3 of offsets
// first .. from the pass's factors: faithful views give w and the powers
// are formed from it, the exact view reads all three.
template <typename View, typename T>
void fill_block4(View& factors, int32_t first, int32_t count, Block4<T>& w) {
    if constexpr (View::exact) {
        factors.multiples(first, count, 1, w.c, w.s);
        factors.multiples(first, count, 2, w.c2, w.s2);
        factors.multiples(first, count, 3, w.c3, w.s3);
    } else {
        const double* tc = nullptr;
        const double* ts = nullptr;
        factors.pairs(first, count, w.c, w.s, tc, ts);
        run_kernel<Powers4>(KernelForm{false, false}, tc, ts, count, w);
    }
}

// The same from the recurrence, group 0 (when the share has it) running
// offset by offset as the pairs are generated, so that its butterflies
// overlap the serial recurrence (one at a time: their layout is immaterial).
template <bool forward>
void fill_block4_running_group0(RecurrenceFactors& factors, double* re, double* im, const Radix4Geometry& g,
                                int32_t first, int32_t count, bool runs_group0, Block4<double>& w) {
    const int32_t origin = first * g.unit_step;
    const int32_t unit_step = g.unit_step;
    const int32_t span = g.span;
    const Rows4<double> rows = rows_of(w);
    factors.each_pair(first, count, [&](int32_t b, double c, double s) {
        w.c[b] = c;
        w.s[b] = s;
        rotation_powers(c, s, w.c2[b], w.s2[b], w.c3[b], w.s3[b]);
        if (!runs_group0) return;
        if (s == 0.0) {
            offset_butterflies4<SplitLayout, forward, false>(re, im, origin, unit_step, span, rows, b, b + 1);
        } else {
            offset_butterflies4<SplitLayout, forward, true>(re, im, origin, unit_step, span, rows, b, b + 1);
        }
    });
}

// The sweep of a share of a pass in one column. Every butterfly is
// independent of the others, so the order is free: the factors of a block
// of offsets are generated in offset order, then every group runs through
// the whole block, which walks the data in address order instead of once per
// offset.
template <typename View, typename T>
void sweep4_one_column(const TransformState& st, View& factors, const KernelForm& form, T* re, T* im,
                       const Radix4Geometry& g, const WorkShare& share, const TabulatedFactors4<T>& tabulated,
                       TableLanes table_lanes) {
    const int32_t low = g.units.first_offset();
    const int32_t high = g.units.end_offset();
    if constexpr (std::is_same_v<View, CapturedFactors>) {
        const bool serve = table_lanes == TableLanes::unknown ? table_lanes_serve(st, factors, high, share)
                                                              : table_lanes == TableLanes::serve;
        if (serve) {
            run_kernel<GroupsFromTable4>(form, re, im, g, high, factors.c, factors.s);
            return;
        }
    }
    if constexpr (View::exact && std::is_same_v<T, double>) {
        if (low == 0 && rows_lanes_serve(st, tabulated, high, share)) {
            run_kernel<GroupsFromRows4, T>(form, re, im, g, high, tabulated.rows);
            return;
        }
    }
    if constexpr (std::is_same_v<T, float>) {
        if (low == 0 && float_rows_lanes_serve(st, tabulated, high, share)) {
            run_kernel<GroupsFromRows4, T>(form, re, im, g, high, tabulated.rows);
            return;
        }
    }
    Block4<T> w;
    for (int32_t first = low; first < high; first += rotation_block_size) {
        const int32_t count = high - first < rotation_block_size ? high - first : rotation_block_size;
        int32_t from_group = g.first_group;
        int32_t zero_sines = -1;
        Rows4<T> block = rows_of(w);  // the plan's factors, or w filled
        if constexpr (std::is_same_v<View, RecurrenceFactors>) {
            const bool runs_group0 = g.first_group == 0 && g.last_group > 0;
            if (form.forward) {
                fill_block4_running_group0<true>(factors, re, im, g, first, count, runs_group0, w);
            } else {
                fill_block4_running_group0<false>(factors, re, im, g, first, count, runs_group0, w);
            }
            if (runs_group0) from_group = 1;
        } else if (tabulated.find(first, block)) {
            zero_sines = tabulated.known_zero_sines(first);
        } else {
            fill_block4(factors, first, count, w);
        }
        run_kernel<GroupsThroughBlock4, T>(form, re, im, g, first, count, from_group, block, zero_sines);
    }
}

// The butterflies of a block's offsets across a share's columns (a
// dimension with others inside it, unit_step > stride): each offset's
// butterfly runs across every column before the next offset, so that a
// sweep reads the data in address order, not once per column with a stride
// of unit_step; neighbouring columns (stride the layout's step) in lanes,
// with the offset's factors in every lane. Every butterfly gets the
// operations and factors it gets column by column (the factors depend on
// the offset alone), so the bits are those of one column at a time.
struct AcrossColumns4 {
    static constexpr bool layout_in_kernel = true;
    static constexpr bool sign_in_kernel = true;

    template <typename V, typename L, bool forward>
    MIXEDRADIX_LANE_INLINE static void run(element_of<V>* __restrict re, element_of<V>* __restrict im,
                                           const Radix4Geometry& geometry, int32_t first, int32_t count,
                                           const Rows4<element_of<V>>& rows) {
        constexpr int32_t width = lanes_in<V>;
        const Radix4Geometry g = geometry;  // local copies: the stores cannot alias them
        const Rows4<element_of<V>> w = rows;
        const int32_t stride = g.stride;
        const bool lanes = stride == L::step;
        for (int32_t q = g.first_group; q < g.last_group; ++q) {
            for (int32_t b = 0; b < count; ++b) {
                const int64_t j = first + b;
                int32_t c_low = 0;
                int32_t c_high = 0;
                g.units.column_range(j, c_low, c_high);
                const int32_t origin = q * g.group_span + static_cast<int32_t>(j) * g.unit_step;
                int32_t c = c_low;
                if (w.s[b] == 0.0) {
                    if (lanes) {
                        for (; c + width <= c_high; c += width) {
                            butterfly4_unturned<V, L, forward>(re, im, origin + c * L::step, g.span);
                        }
                    }
                    butterflies4<L, forward, false>(re, im, origin, stride, c, c_high, g.span, w, b, 0);
                    continue;
                }
                if (lanes && c + width <= c_high) {
                    const Factors4<V> lane_factors = broadcast_factors<V>(w, b);
                    for (; c + width <= c_high; c += width) {
                        butterfly4_turned<V, L, forward, false>(re, im, origin + c * L::step, g.span, lane_factors);
                    }
                }
                butterflies4<L, forward, true>(re, im, origin, stride, c, c_high, g.span, w, b, 0);
            }
        }
    }
};

// True when every butterfly of this pass (span already divided) runs in four
// double lanes from a block start (BlockLayout): interleaved contiguous data
// of one dimension, the whole pass on one thread, and either the last pass
// joined to the reordering or run four groups at a time, or a pass whose
// offsets, a multiple of four, have a zero sine at offset 0 only (exact
// tables: sin(2 pi j / L) is 0 at j = 0 alone; a faithful table checked as
// its own lanes path checks it).
inline bool pass_runs_block_lanes(const TransformState& st, const PlanTables* tables, const WorkShare& share,
                                  TableLanes& table_lanes) {
    constexpr int32_t step = InterleavedLayout::step;
    if (tables == nullptr || !st.interleaved || st.stride != step || st.unit_step != step || !avx2_lanes_chosen()) {
        return false;
    }
    const int32_t groups = st.total_extent / (4 * st.span);
    const int32_t offsets = st.span / st.unit_step;
    if (share.group_begin > 0 || share.group_end < groups || share.inner_begin > 0 || share.inner_end < offsets) {
        return false;
    }
    if (st.span == st.unit_step) return groups % 4 == 0 || last_pass_reorders(st, tables, share);
    if (offsets % 4 != 0) return false;
    if (tables->accurate) return true;
    const int32_t k = st.factor_index - 1;
    const CapturedFactors factors{tables->pass_c[k], tables->pass_s[k], 0, tables->zero_sine_offset[k]};
    const bool serve = table_lanes_serve(st, factors, offsets, share);
    table_lanes = serve ? TableLanes::serve : TableLanes::not_served;
    return serve;
}

// Radix-4 passes in a row from which interleaved data go into blocks: the
// first and the last of the run sort four lanes across their halves, which
// costs more than the in-lane sorting of pairs, so that two or three passes
// in blocks ran about 5 % slower than in pairs (16 and 64 points, faithful),
// four and more faster (256 points: 7 %).
constexpr int32_t shortest_block_run = 4;

// The block layout this pass of double data runs in (lanes.h): a run of
// radix-4 passes (shortest_block_run at least) that run in block lanes
// enters the blocks in its first pass and leaves them in its last, so that
// every other pass and the reordering find pairs; where run_passes allows it (st.blocks_allowed: one thread,
// every pass whole). Data in blocks before a pass that cannot run so are
// sorted back to pairs first.
template <typename T>
PassBlocks pass_blocks(TransformState& st, const PlanTables* tables, const WorkShare& share, T* real_part,
                       TableLanes& table_lanes) {
    if constexpr (!std::is_same_v<T, double> || !block_layouts_built) {
        return PassBlocks::none;
    } else {
        // A radix-4 pass fused with the radix-2 pass after it takes pairs:
        // the run ends before it.
        const bool next_radix4 = st.span != st.unit_step && st.factor_index < st.factor_count &&
                                 st.factors[st.factor_index] == 4 &&
                                 !radix4_radix2_fuse_at(tables, st.factor_index);
        if (st.in_blocks) {
            const bool lanes = pass_runs_block_lanes(st, tables, share, table_lanes);
            if (lanes && next_radix4) return PassBlocks::within;
            st.in_blocks = false;
            if (lanes) return PassBlocks::leave;
            blocks_to_pairs(real_part, st.total_extent);
            return PassBlocks::none;
        }
        if (!st.blocks_allowed || !next_radix4 || !st.interleaved) return PassBlocks::none;
        int32_t run = 0;  // radix-4 passes from this one on
        while (st.factor_index - 1 + run < st.factor_count && st.factors[st.factor_index - 1 + run] == 4 &&
               !radix4_radix2_fuse_at(tables, st.factor_index - 1 + run)) {
            ++run;
        }
        if (run < shortest_block_run || !pass_runs_block_lanes(st, tables, share, table_lanes)) {
            return PassBlocks::none;
        }
        st.in_blocks = true;
        return PassBlocks::enter;
    }
}

// One decimation-in-frequency radix-4 stage: for each offset j of the first
// quarter of every sub-sequence of L points, the points j, j + L/4, j + L/2,
// j + 3L/4 become their 4-point transform (kernel sign from direction), the
// last three outputs turned by w, w^2, w^3, w = exp(i*j*phi), phi = -+2*pi/L,
// w coming from the pass's rotation factors (the recurrence offset by
// offset, or the plan's tables). Divides span by 4; sets passes_finished when
// the new span equals unit_step.
// T is the element type (float data: a float plan's exact tables).
template <typename T>
void radix4_pass(TransformState& st, const PlanTables* tables, int16_t direction, T* real_part, T* imag_part,
                 const WorkShare& share) {
    const int32_t points = st.span / st.unit_step;
    st.span = st.span / 4;
    TableLanes table_lanes = TableLanes::unknown;  // found once per pass
    const KernelForm form{st.interleaved, direction < 0, pass_blocks(st, tables, share, real_part, table_lanes)};
    if (last_pass_reorders(st, tables, share)) {
        last_pass4_reordered(st, form, real_part, imag_part);
    } else {
        const int32_t offsets = st.span / st.unit_step;
        const int32_t columns = st.unit_step / st.stride;
        Radix4Geometry g{st.span, 4 * st.span, st.unit_step, st.stride, 0, 0, ColumnUnits(share, columns, offsets)};
        share_groups(share, st.total_extent / g.group_span, g.first_group, g.last_group);
        if (!g.units.empty() && g.first_group < g.last_group) {
            const TabulatedFactors4<T> tabulated = tabulated_factors4<T>(st, tables);
            with_pass_factors<T>(st, tables, points, 0, [&](auto& factors) {
                if (columns == 1) {
                    sweep4_one_column(st, factors, form, real_part, imag_part, g, share, tabulated, table_lanes);
                    return;
                }
                Block4<T> w;
                const int32_t j_high = g.units.end_offset();
                for (int32_t first = g.units.first_offset(); first < j_high; first += rotation_block_size) {
                    const int32_t count = j_high - first < rotation_block_size ? j_high - first : rotation_block_size;
                    Rows4<T> block = rows_of(w);  // the plan's factors, or w filled
                    if (!tabulated.find(first, block)) fill_block4(factors, first, count, w);
                    run_kernel<AcrossColumns4, T>(form, real_part, imag_part, g, first, count, block);
                }
            });
        }
    }
    if (st.span == st.unit_step) st.passes_finished = true;
}

}  // namespace

}  // namespace engine

#endif
