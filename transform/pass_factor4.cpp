// Radix-4 stage of the transform.
#include "transform/engine_internal.h"
#include "transform/plan_tables.h"
#include "transform/rotation_block.h"
#include "transform/lanes.h"
#include "transform/rotation_step.h"


namespace engine {

namespace {

// The rotation pairs of a block of offsets: w, w^2, w^3 per entry.
struct Block4 {
    double c[rotation_block_size];
    double s[rotation_block_size];
    double c2[rotation_block_size];
    double s2[rotation_block_size];
    double c3[rotation_block_size];
    double s3[rotation_block_size];
};

// The rotation state of one start element: (c, s) of the current offset and
// its square and cube, advanced offset by offset.
struct Rotation4 {
    double c, s, c2, s2, c3, s3;

    // Advances (c, s) by phi (1 - d = cos phi, e = sin phi), rescales it
    // towards unit modulus, and forms its square and cube.
    void step(double d, double e) {
        advance_rotation(c, s, d, e);
        rotation_powers(c, s, c2, s2, c3, s3);
    }
};

// The 4-point transform of (r0 .. r3, i0 .. i3), one butterfly per lane:
// output 0 in (o0r, o0i), outputs 1 .. 3 before any rotation.
template <typename T, bool forward>
struct Kernel4 {
    T o0r, o0i, o1r, o1i, o2r, o2i, o3r, o3i;

    MIXEDRADIX_LANE_INLINE Kernel4(const T& r0, const T& r1, const T& r2, const T& r3, const T& i0, const T& i1,
                                   const T& i2, const T& i3) {
        const T p02r = r0 + r2;
        const T m02r = r0 - r2;
        const T p13r = r1 + r3;
        const T m13r = r1 - r3;
        o0r = p02r + p13r;
        o2r = p02r - p13r;

        const T p02i = i0 + i2;
        const T m02i = i0 - i2;
        const T p13i = i1 + i3;
        const T m13i = i1 - i3;
        o0i = p02i + p13i;
        o2i = p02i - p13i;

        if (!forward) {
            o1r = m02r - m13i;
            o3r = m02r + m13i;
            o1i = m02i + m13r;
            o3i = m02i - m13r;
        } else {
            o1r = m02r + m13i;
            o3r = m02r - m13i;
            o1i = m02i - m13r;
            o3i = m02i + m13r;
        }
    }
};

// The butterfly (or lanes of butterflies at consecutive positions) on k0,
// k0 + span, k0 + 2 span, k0 + 3 span (0-based); the last three outputs
// turned by the pairs of entry b of the block, or stored unturned. With
// `blend_first` (lanes only), lane 0 is stored unturned and the others turned.
// The square and cube of unit rotations, lane by lane as rotation_powers
// forms them for one.
template <typename T>
MIXEDRADIX_LANE_INLINE void lane_powers(const T& c, const T& s, T& c2, T& s2, T& c3, T& s3) {
    constexpr double two = 2.0;
    c2 = c * c - s * s;
    s2 = (two * c) * s;
    c3 = c2 * c - s2 * s;
    s3 = c2 * s + s2 * c;
}

// Outputs 1 .. 3 of a butterfly turned by (c, s), (c2, s2), (c3, s3) and
// stored (with `blend_first`, lane 0 stored unturned).
template <typename T, bool forward, bool blend_first, typename L>
MIXEDRADIX_LANE_INLINE void store_turned4(double* __restrict re, double* __restrict im, int32_t k1, int32_t k2,
                                          int32_t k3, const Kernel4<T, forward>& y, const T& c, const T& s,
                                          const T& c2, const T& s2, const T& c3, const T& s3) {
    T t1r = y.o1r * c - y.o1i * s;
    T t1i = y.o1r * s + y.o1i * c;
    T t2r = y.o2r * c2 - y.o2i * s2;
    T t2i = y.o2r * s2 + y.o2i * c2;
    T t3r = y.o3r * c3 - y.o3i * s3;
    T t3i = y.o3r * s3 + y.o3i * c3;
    if constexpr (blend_first) {
        t1r[0] = y.o1r[0];
        t1i[0] = y.o1i[0];
        t2r[0] = y.o2r[0];
        t2i[0] = y.o2i[0];
        t3r[0] = y.o3r[0];
        t3i[0] = y.o3i[0];
    }
    L::store_parts(re + k1, im + k1, t1r, t1i);
    L::store_parts(re + k2, im + k2, t2r, t2i);
    L::store_parts(re + k3, im + k3, t3r, t3i);
}

template <typename T, bool forward, bool rotated, bool blend_first = false, typename L = SplitLayout>
MIXEDRADIX_LANE_INLINE void butterfly4(double* __restrict re, double* __restrict im, int32_t k0, int32_t span,
                                       const Block4& __restrict w, int32_t b) {
    const int32_t k1 = k0 + span;
    const int32_t k2 = k1 + span;
    const int32_t k3 = k2 + span;
    T r0, r1, r2, r3, i0, i1, i2, i3;
    L::load_parts(re + k0, im + k0, r0, i0);
    L::load_parts(re + k1, im + k1, r1, i1);
    L::load_parts(re + k2, im + k2, r2, i2);
    L::load_parts(re + k3, im + k3, r3, i3);
    const Kernel4<T, forward> y(r0, r1, r2, r3, i0, i1, i2, i3);
    L::store_parts(re + k0, im + k0, y.o0r, y.o0i);
    if (!rotated) {
        L::store_parts(re + k1, im + k1, y.o1r, y.o1i);
        L::store_parts(re + k2, im + k2, y.o2r, y.o2i);
        L::store_parts(re + k3, im + k3, y.o3r, y.o3i);
        return;
    }
    const T c = L::template load_factors<T>(w.c + b), s = L::template load_factors<T>(w.s + b);
    const T c2 = L::template load_factors<T>(w.c2 + b), s2 = L::template load_factors<T>(w.s2 + b);
    const T c3 = L::template load_factors<T>(w.c3 + b), s3 = L::template load_factors<T>(w.s3 + b);
    store_turned4<T, forward, blend_first, L>(re, im, k1, k2, k3, y, c, s, c2, s2, c3, s3);
}

// The lanes of one butterfly with (c, s) read from a faithful plan's table
// and the square and cube formed in the lanes (as the block fill forms them).
template <bool forward, bool blend_first, typename L>
MIXEDRADIX_LANE_INLINE void butterfly4_from_table(double* __restrict re, double* __restrict im, int32_t k0,
                                                  int32_t span, const double* tc, const double* ts) {
    const int32_t k1 = k0 + span;
    const int32_t k2 = k1 + span;
    const int32_t k3 = k2 + span;
    lanes4 r0, r1, r2, r3, i0, i1, i2, i3;
    L::load_parts(re + k0, im + k0, r0, i0);
    L::load_parts(re + k1, im + k1, r1, i1);
    L::load_parts(re + k2, im + k2, r2, i2);
    L::load_parts(re + k3, im + k3, r3, i3);
    const Kernel4<lanes4, forward> y(r0, r1, r2, r3, i0, i1, i2, i3);
    L::store_parts(re + k0, im + k0, y.o0r, y.o0i);
    const lanes4 c = L::template load_factors<lanes4>(tc), s = L::template load_factors<lanes4>(ts);
    lanes4 c2, s2, c3, s3;
    lane_powers(c, s, c2, s2, c3, s3);
    store_turned4<lanes4, forward, blend_first, L>(re, im, k1, k2, k3, y, c, s, c2, s2, c3, s3);
}

// Four rows of four lanes turned into four columns (a 4 x 4 transpose).
MIXEDRADIX_LANE_INLINE void transpose4(lanes4& a, lanes4& b, lanes4& c, lanes4& d) {
    const lanes4 t0 = __builtin_shufflevector(a, b, 0, 4, 2, 6);
    const lanes4 t1 = __builtin_shufflevector(a, b, 1, 5, 3, 7);
    const lanes4 t2 = __builtin_shufflevector(c, d, 0, 4, 2, 6);
    const lanes4 t3 = __builtin_shufflevector(c, d, 1, 5, 3, 7);
    a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    c = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// The last pass of contiguous data (every group four neighbouring points,
// unturned), four groups at a time: the groups' points are transposed into
// lanes, transformed, and transposed back. Returns the first group not done.
template <bool forward, typename L>
MIXEDRADIX_LANE_INLINE int32_t last_pass4_lanes(double* __restrict re, double* __restrict im, int32_t origin,
                                                int32_t first_group, int32_t groups) {
    constexpr int32_t row = 4 * L::step;  // one group's positions
    int32_t q = first_group;
    for (; q + 4 <= groups; q += 4) {
        const int32_t base = origin + q * row;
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

// The last pass of one transform of contiguous data joined to the reordering
// of the square digit pairs. With W = n/4, the point a*W + M + b (a, b < 4,
// M a multiple of 4 below W holding the middle digits) goes to b*W + R(M) + a,
// where R exchanges every square digit pair of the middle and leaves the
// square-free digits in place. So the set of four groups a*W + M, its
// butterflies done in lanes across the groups (the four points transposed
// into lanes), holds in output b exactly the four neighbouring points of
// b*W + R(M): the outputs of set M are stored over set R(M) and those of
// R(M) over M (R is its own inverse). Each butterfly is the unturned one of
// the last pass; only the places its outputs are stored in change.
struct MiddleDigits {
    int32_t count;                  // middle digits, least significant first
    int32_t radix[factor_capacity];
    int32_t weight[factor_capacity];  // the digit's weight in R(M)
};

// The outputs of set M (positions from base, quarter = W positions): output b
// of the four groups in lanes, lane k holding the group the layout puts
// there (lane_element: 0, 2, 1, 3 for interleaved data).
template <bool forward, typename L>
MIXEDRADIX_LANE_INLINE void set_outputs4(const double* __restrict re, const double* __restrict im, int32_t base,
                                         int32_t quarter, lanes4 (&o_r)[4], lanes4 (&o_i)[4]) {
    constexpr int32_t second = L::middle_lanes_exchanged ? 2 : 1;  // group in lane 1
    constexpr int32_t third = L::middle_lanes_exchanged ? 1 : 2;   // group in lane 2
    lanes4 r0, r1, r2, r3, i0, i1, i2, i3;
    L::load_parts(re + base, im + base, r0, i0);
    L::load_parts(re + base + second * quarter, im + base + second * quarter, r1, i1);
    L::load_parts(re + base + third * quarter, im + base + third * quarter, r2, i2);
    L::load_parts(re + base + 3 * quarter, im + base + 3 * quarter, r3, i3);
    transpose4(r0, r1, r2, r3);
    transpose4(i0, i1, i2, i3);
    if constexpr (L::middle_lanes_exchanged) {
        // Rows in lane order 0, 2, 1, 3: r1 holds point 2 of every group, r2 point 1.
        const Kernel4<lanes4, forward> y(r0, r2, r1, r3, i0, i2, i1, i3);
        o_r[0] = y.o0r, o_r[1] = y.o1r, o_r[2] = y.o2r, o_r[3] = y.o3r;
        o_i[0] = y.o0i, o_i[1] = y.o1i, o_i[2] = y.o2i, o_i[3] = y.o3i;
    } else {
        const Kernel4<lanes4, forward> y(r0, r1, r2, r3, i0, i1, i2, i3);
        o_r[0] = y.o0r, o_r[1] = y.o1r, o_r[2] = y.o2r, o_r[3] = y.o3r;
        o_i[0] = y.o0i, o_i[1] = y.o1i, o_i[2] = y.o2i, o_i[3] = y.o3i;
    }
}

template <typename L>
MIXEDRADIX_LANE_INLINE void store_set4(double* __restrict re, double* __restrict im, int32_t base, int32_t quarter,
                                       const lanes4 (&o_r)[4], const lanes4 (&o_i)[4]) {
    for (int32_t b = 0; b < 4; ++b) L::store_parts(re + base + b * quarter, im + base + b * quarter, o_r[b], o_i[b]);
}

template <bool forward, typename L>
MIXEDRADIX_LANE_INLINE void last_pass4_reordered_lanes(double* __restrict re, double* __restrict im, int32_t quarter,
                                                       const MiddleDigits& middle) {
    int32_t digit[factor_capacity] = {};
    int32_t partner = 0;  // R(M), in positions
    constexpr int32_t set_step = 4 * L::step;
    for (int32_t m = 0; m < quarter; m += set_step) {
        if (partner >= m) {
            lanes4 o_r[4], o_i[4];
            set_outputs4<forward, L>(re, im, m, quarter, o_r, o_i);
            if (partner == m) {
                store_set4<L>(re, im, m, quarter, o_r, o_i);
            } else {
                lanes4 p_r[4], p_i[4];
                set_outputs4<forward, L>(re, im, partner, quarter, p_r, p_i);
                store_set4<L>(re, im, partner, quarter, o_r, o_i);
                store_set4<L>(re, im, m, quarter, p_r, p_i);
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

template <bool forward, typename L>
__attribute__((target("avx2"))) void last_pass4_reordered_avx2(double* re, double* im, int32_t quarter,
                                                                const MiddleDigits& middle) {
    last_pass4_reordered_lanes<forward, L>(re, im, quarter, middle);
}

// Points from which the last pass leaves the reordering to the walk: the
// stores of the joined pass jump through the data.
constexpr int32_t reordered_last_pass_limit = 1 << 18;

// True when the last pass can do the square digits' reordering: the whole
// last pass of a plan's single transform of contiguous data, whose factor list begins (and so
// ends) with a square factor 4, on a processor with AVX2 (elsewhere the
// pass and the walk run as for the direct entry).
bool last_pass_reorders(const TransformState& st, const PlanTables* tables, int32_t step, const WorkShare& share) {
    const int32_t m = st.factor_count;
    const int32_t kt = st.square_factor_count;
    const int32_t groups = st.total_extent / (4 * st.span);
    // Only the whole pass: the sets pair groups from all over the data.
    const bool whole = share.group_begin <= 0 && share.group_end >= groups && share.inner_begin <= 0 &&
                       share.inner_end >= 1;
    return tables != nullptr && whole && processor_has_avx2() && st.span == st.unit_step && st.unit_step == step && st.stride == step &&
           st.total_extent == st.variable_extent && kt >= 1 && m >= 2 && st.factors[0] == 4 &&
           st.variable_extent / step <= reordered_last_pass_limit;
}

template <bool forward, typename L>
void last_pass4_reordered(TransformState& st, double* re, double* im) {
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
    last_pass4_reordered_avx2<forward, L>(re, im, quarter, middle);
    st.square_digits_moved = true;
}

// The butterflies of one group for the block's entries begin .. count - 1:
// positions k0 = origin + b * unit_step (0-based).
template <bool forward, bool rotated>
inline void butterflies4(double* __restrict re, double* __restrict im, int32_t origin, int32_t unit_step,
                         int32_t span, const Block4& __restrict w, int32_t begin, int32_t count) {
    for (int32_t b = begin; b < count; ++b) {
        butterfly4<double, forward, rotated>(re, im, origin + b * unit_step, span, w, b);
    }
}

// The turned butterflies of one group for neighbouring offsets (unit_step
// one position), four at a time; returns the first entry it has not done.
// With begin 0 and entry 0 unturned (offset 0 of the pass), the first four
// entries run as lanes with lane 0 stored unturned.
template <bool forward, typename L>
MIXEDRADIX_LANE_INLINE int32_t
turned_butterflies4_lanes(double* __restrict re, double* __restrict im, int32_t origin, int32_t span,
                          const Block4& __restrict w, int32_t begin, int32_t count, bool first_unturned) {
    int32_t b = begin;
    if (first_unturned && b + 4 <= count) {
        butterfly4<lanes4, forward, true, true, L>(re, im, origin + b * L::step, span, w, b);
        b += 4;
    }
    for (; b + 4 <= count; b += 4) {
        butterfly4<lanes4, forward, true, false, L>(re, im, origin + b * L::step, span, w, b);
    }
    return b;
}

// Fills entries 0 .. count - 1 of the block with the pairs of offsets
// first .. first + count - 1 from the plan's tables (faithful plans: the
// powers four entries at a time in lanes, the same operations per entry).
template <bool lanes>
MIXEDRADIX_LANE_INLINE void fill_block4_lanes(const PlanTables& tables, int32_t factor_index, int32_t points,
                                              int32_t first, int32_t count, Block4& w) {
    if (!tables.accurate) {
        const double* tc = tables.pass_c[factor_index - 1] + first;
        const double* ts = tables.pass_s[factor_index - 1] + first;
        int32_t b = 0;
        if constexpr (lanes) {
            for (; b + 4 <= count; b += 4) {
                const lanes4 c = load<lanes4>(tc + b);
                const lanes4 s = load<lanes4>(ts + b);
                lanes4 c2, s2, c3, s3;
                lane_powers(c, s, c2, s2, c3, s3);
                store(w.c + b, c);
                store(w.s + b, s);
                store(w.c2 + b, c2);
                store(w.s2 + b, s2);
                store(w.c3 + b, c3);
                store(w.s3 + b, s3);
            }
        }
        for (; b < count; ++b) {
            w.c[b] = tc[b];
            w.s[b] = ts[b];
            rotation_powers(tc[b], ts[b], w.c2[b], w.s2[b], w.c3[b], w.s3[b]);
        }
        return;
    }
    const int64_t scale = tables.exact_n / points;
    for (int32_t b = 0; b < count; ++b) {
        const int64_t j = first + b;
        tables.exact_pair(j * scale, w.c[b], w.s[b]);
        tables.exact_pair(2 * j * scale, w.c2[b], w.s2[b]);
        tables.exact_pair(3 * j * scale, w.c3[b], w.s3[b]);
    }
}

__attribute__((target("avx2"))) void fill_block4_avx2(const PlanTables& tables, int32_t factor_index,
                                                       int32_t points, int32_t first, int32_t count, Block4& w) {
    fill_block4_lanes<true>(tables, factor_index, points, first, count, w);
}

void fill_block4_baseline(const PlanTables& tables, int32_t factor_index, int32_t points, int32_t first,
                          int32_t count, Block4& w) {
    fill_block4_lanes<false>(tables, factor_index, points, first, count, w);
}

void fill_block4(const PlanTables& tables, int32_t factor_index, int32_t points, int32_t first, int32_t count,
                 Block4& w) {
    if (processor_has_avx2()) {
        fill_block4_avx2(tables, factor_index, points, first, count, w);
    } else {
        fill_block4_baseline(tables, factor_index, points, first, count, w);
    }
}

// Every group through entries 0 .. count - 1 of the block, from group
// `first_group` on: entries whose sine is exactly 0 are stored unturned.
template <bool forward, typename L, bool lanes>
MIXEDRADIX_LANE_INLINE void groups_through_block_lanes(double* re, double* im, int32_t start, int32_t first, int32_t count,
                          int32_t first_group, int32_t groups, int32_t group_span, int32_t unit_step,
                          int32_t span, const Block4& w) {
    bool exact_split = true;  // zero sines only in a leading run
    int32_t unturned = 0;
    for (int32_t b = 0; b < count; ++b) {
        if (w.s[b] == 0.0) {
            if (unturned == b) unturned = b + 1; else exact_split = false;
        }
    }
    // Neighbouring offsets run in lanes (in the AVX2 build; the baseline
    // build runs every butterfly alone, with the same bits).
    const bool neighbours = lanes && unit_step == L::step;
    if (neighbours && span == L::step) {  // the last pass: one unturned butterfly per group
        if constexpr (lanes) first_group = last_pass4_lanes<forward, L>(re, im, start, first_group, groups);
    }
    // Offset 0 alone unturned: it runs in the first lane of four.
    const bool first_in_lanes = exact_split && unturned == 1 && neighbours && count >= 4;
    for (int32_t q = first_group; q < groups; ++q) {
        const int32_t origin = start + q * group_span + first * unit_step;
        if (!exact_split) {
            for (int32_t b = 0; b < count; ++b) {
                if (w.s[b] == 0.0) {
                    butterflies4<forward, false>(re, im, origin, unit_step, span, w, b, b + 1);
                } else {
                    butterflies4<forward, true>(re, im, origin, unit_step, span, w, b, b + 1);
                }
            }
            continue;
        }
        int32_t done = 0;
        if (!first_in_lanes) {
            butterflies4<forward, false>(re, im, origin, unit_step, span, w, 0, unturned);
            done = unturned;
        }
        if (neighbours) {
            if constexpr (lanes) {
                done = turned_butterflies4_lanes<forward, L>(re, im, origin, span, w, done, count, first_in_lanes);
            }
        }
        butterflies4<forward, true>(re, im, origin, unit_step, span, w, done, count);
    }
}

// The same, built for AVX2 and for the baseline, chosen once per block (no
// FMA in either: it would change bits).
template <bool forward, typename L>
__attribute__((target("avx2"))) void groups_through_block_avx2(double* re, double* im, int32_t start, int32_t first,
                                                                int32_t count, int32_t first_group, int32_t groups,
                                                                int32_t group_span, int32_t unit_step, int32_t span,
                                                                const Block4& w) {
    groups_through_block_lanes<forward, L, true>(re, im, start, first, count, first_group, groups, group_span, unit_step,
                                           span, w);
}

template <bool forward, typename L>
void groups_through_block_baseline(double* re, double* im, int32_t start, int32_t first, int32_t count,
                                   int32_t first_group, int32_t groups, int32_t group_span, int32_t unit_step,
                                   int32_t span, const Block4& w) {
    groups_through_block_lanes<forward, L, false>(re, im, start, first, count, first_group, groups, group_span, unit_step,
                                           span, w);
}

template <bool forward, typename L>
void groups_through_block(double* re, double* im, int32_t start, int32_t first, int32_t count, int32_t first_group,
                          int32_t groups, int32_t group_span, int32_t unit_step, int32_t span, const Block4& w) {
    if (processor_has_avx2()) {
        groups_through_block_avx2<forward, L>(re, im, start, first, count, first_group, groups, group_span,
                                              unit_step, span, w);
    } else {
        groups_through_block_baseline<forward, L>(re, im, start, first, count, first_group, groups, group_span,
                                                  unit_step, span, w);
    }
}

// A faithful plan's pass on neighbouring offsets, a multiple of four of
// them, groups first_group .. groups - 1: no block is filled; each lane
// butterfly reads its (c, s) from the table and forms the powers itself (the
// block's values, by the same operations), which costs less than storing and
// reloading them. Offset 0, the one zero sine, is lane 0 of each group's
// first butterfly, stored unturned.
template <bool forward, typename L>
__attribute__((target("avx2"))) void groups_from_table4_avx2(double* re, double* im, int32_t span,
                                                              const double* tc, const double* ts, int32_t offsets,
                                                              int32_t first_group, int32_t groups) {
    for (int32_t q = first_group; q < groups; ++q) {
        const int32_t origin = q * 4 * span;
        butterfly4_from_table<forward, true, L>(re, im, origin, span, tc, ts);
        for (int32_t b = 4; b < offsets; b += 4) {
            butterfly4_from_table<forward, false, L>(re, im, origin + b * L::step, span, tc + b, ts + b);
        }
    }
}

// True when groups_from_table4_avx2 serves the pass (or the share, whose
// groups it takes; its offsets must be all of them): a faithful plan, one
// column of neighbouring offsets, a multiple of four of them, and a zero sine
// at offset 0 only (the case the block's path runs with lane 0 unturned).
template <typename L>
bool groups_from_table(const TransformState& st, const PlanTables* tables, int32_t offsets, const WorkShare& share) {
    if (tables == nullptr || tables->accurate || st.unit_step != L::step || st.stride != st.unit_step ||
        offsets % 4 != 0 || offsets < 4 || share.inner_begin > 0 || share.inner_end < offsets ||
        !processor_has_avx2()) {
        return false;
    }
    const double* ts = tables->pass_s[st.factor_index - 1];
    if (ts[0] != 0.0) return false;
    bool zero = false;
    for (int32_t j = 1; j < offsets; ++j) zero |= ts[j] == 0.0;
    return !zero;
}

// The sweep of one pass (or of a share of it). Every butterfly is
// independent of the others, so the order is free: the rotation pairs of a
// block of offsets are generated in offset order by the recurrence (or read
// from the plan's tables), then every group runs through the whole block,
// which walks the data in address order instead of once per offset.
template <bool forward, typename L>
void sweep4(TransformState& st, const PlanTables* tables, int32_t points, double* re, double* im,
            const WorkShare& share) {
    const int32_t span = st.span;
    const int32_t unit_step = st.unit_step;
    const int32_t stride = st.stride;
    const int32_t group_span = 4 * span;
    const int32_t offsets = span / unit_step;
    const int32_t columns = unit_step / stride;
    int32_t first_group = 0;
    int32_t last_group = 0;
    share_groups(share, st.total_extent / group_span, first_group, last_group);
    const bool runs_group0 = first_group == 0 && last_group > 0;
    const double d = st.step_cos_defect;
    const double e = st.step_sin;
    if (groups_from_table<L>(st, tables, offsets, share)) {
        groups_from_table4_avx2<forward, L>(re, im, span, tables->pass_c[st.factor_index - 1],
                                            tables->pass_s[st.factor_index - 1], offsets, first_group,
                                            last_group);
        return;
    }
    Block4 w;

    for (int32_t column = 0; column < columns; ++column) {
        int32_t low = 0;
        int32_t high = 0;
        column_offsets(share, columns, offsets, column, low, high);
        const int32_t start = column * stride;
        Rotation4 rotation{1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        for (int32_t first = low; first < high; first += rotation_block_size) {
            const int32_t count = high - first < rotation_block_size ? high - first : rotation_block_size;
            if (tables != nullptr) {
                fill_block4(*tables, st.factor_index, points, first, count, w);
                groups_through_block<forward, L>(re, im, start, first, count, first_group, last_group, group_span,
                                                 unit_step, span, w);
                continue;
            }
            // Group 0 runs offset by offset as the pairs are generated, so
            // that its butterflies overlap the serial recurrence; the other
            // groups then run through the block.
            const int32_t origin = start + first * unit_step;
            for (int32_t b = 0; b < count; ++b) {
                w.c[b] = rotation.c;
                w.s[b] = rotation.s;
                w.c2[b] = rotation.c2;
                w.s2[b] = rotation.s2;
                w.c3[b] = rotation.c3;
                w.s3[b] = rotation.s3;
                rotation.step(d, e);
                if (!runs_group0) continue;
                if (w.s[b] == 0.0) {
                    butterflies4<forward, false>(re, im, origin, unit_step, span, w, b, b + 1);
                } else {
                    butterflies4<forward, true>(re, im, origin, unit_step, span, w, b, b + 1);
                }
            }
            groups_through_block<forward, L>(re, im, start, first, count, first_group > 1 ? first_group : 1,
                                             last_group, group_span, unit_step, span, w);
        }
    }
}

// Calls with several columns (a dimension with others inside it, unit_step
// > stride) and the plan's tables: each offset's butterfly runs across every
// column before the next offset, so that a sweep reads the data in address
// order, not once per column with a stride of unit_step. Every butterfly
// gets the operations and pairs it gets column by column (the pairs depend
// on the offset alone), so the bits are the same. Inner unit c + C*j is
// column c at offset j (C columns), as for the sweep column by column.
template <bool forward>
void sweep4_across_columns(TransformState& st, const PlanTables& tables, int32_t points, double* re, double* im,
                           const WorkShare& share) {
    const int32_t span = st.span;
    const int32_t unit_step = st.unit_step;
    const int32_t stride = st.stride;
    const int32_t group_span = 4 * span;
    const int64_t offsets = span / unit_step;
    const int64_t columns = unit_step / stride;
    int32_t first_group = 0;
    int32_t last_group = 0;
    share_groups(share, st.total_extent / group_span, first_group, last_group);
    const int64_t units = columns * offsets;
    const int64_t u0 = share.inner_begin < 0 ? 0 : share.inner_begin;
    const int64_t u1 = share.inner_end < units ? share.inner_end : units;
    if (u0 >= u1 || first_group >= last_group) return;
    const int32_t j_low = static_cast<int32_t>(u0 / columns);
    const int32_t j_high = static_cast<int32_t>((u1 + columns - 1) / columns);
    Block4 w;
    for (int32_t first = j_low; first < j_high; first += rotation_block_size) {
        const int32_t count = j_high - first < rotation_block_size ? j_high - first : rotation_block_size;
        fill_block4(tables, st.factor_index, points, first, count, w);
        for (int32_t q = first_group; q < last_group; ++q) {
            for (int32_t b = 0; b < count; ++b) {
                const int64_t j = first + b;
                int64_t c_low = u0 - columns * j > 0 ? u0 - columns * j : 0;
                int64_t c_high = u1 - columns * j < columns ? u1 - columns * j : columns;
                if (c_low < share.column_begin) c_low = share.column_begin;
                if (c_high > share.column_end) c_high = share.column_end;
                const int32_t origin = q * group_span + static_cast<int32_t>(j) * unit_step;
                if (w.s[b] == 0.0) {
                    for (int64_t c = c_low; c < c_high; ++c) {
                        butterfly4<double, forward, false>(re, im, origin + static_cast<int32_t>(c) * stride, span,
                                                           w, b);
                    }
                } else {
                    for (int64_t c = c_low; c < c_high; ++c) {
                        butterfly4<double, forward, true>(re, im, origin + static_cast<int32_t>(c) * stride, span,
                                                          w, b);
                    }
                }
            }
        }
    }
}

}  // namespace

// One decimation-in-frequency radix-4 stage: for each offset j of the first
// quarter of every sub-sequence of L points, the points j, j + L/4, j + L/2,
// j + 3L/4 become their 4-point transform (kernel sign from direction), the
// last three outputs turned by w, w^2, w^3, w = exp(i*j*phi), phi = -+2*pi/L,
// (w, w^2, w^3) coming from the rotation recurrence offset by offset (or from
// the plan's tables). Divides span by 4; sets passes_done when the new span
// equals unit_step.
void pass_factor4(TransformState& st, const PlanTables* tables, int16_t direction, double* real_part,
                  double* imag_part, const WorkShare& share) {
    const int32_t points = st.span / st.unit_step;
    st.span = st.span / 4;
    if (last_pass_reorders(st, tables, st.interleaved ? InterleavedLayout::step : SplitLayout::step, share)) {
        if (st.interleaved) {
            if (direction < 0) {
                last_pass4_reordered<true, InterleavedLayout>(st, real_part, imag_part);
            } else {
                last_pass4_reordered<false, InterleavedLayout>(st, real_part, imag_part);
            }
        } else if (direction < 0) {
            last_pass4_reordered<true, SplitLayout>(st, real_part, imag_part);
        } else {
            last_pass4_reordered<false, SplitLayout>(st, real_part, imag_part);
        }
    } else if (tables != nullptr && st.unit_step > st.stride) {
        if (direction < 0) {
            sweep4_across_columns<true>(st, *tables, points, real_part, imag_part, share);
        } else {
            sweep4_across_columns<false>(st, *tables, points, real_part, imag_part, share);
        }
    } else if (st.interleaved) {
        if (direction < 0) {
            sweep4<true, InterleavedLayout>(st, tables, points, real_part, imag_part, share);
        } else {
            sweep4<false, InterleavedLayout>(st, tables, points, real_part, imag_part, share);
        }
    } else if (direction < 0) {
        sweep4<true, SplitLayout>(st, tables, points, real_part, imag_part, share);
    } else {
        sweep4<false, SplitLayout>(st, tables, points, real_part, imag_part, share);
    }
    if (st.span == st.unit_step) st.passes_done = 1;
}

}  // namespace engine
