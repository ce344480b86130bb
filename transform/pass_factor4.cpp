// Radix-4 stage of the transform.
#include "transform/engine_internal.h"
#include "transform/plan_tables.h"
#include "transform/rotation_block.h"
#include "transform/rotation_step.h"

#include <cstring>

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

// One lane of doubles (a plain double) or four. Every lane performs exactly
// the operations of one scalar butterfly, so both give the same bits.
//
// Four-lane values must never cross a call: a routine emitted out of line
// for the baseline target passes 32-byte vectors by another convention than
// the AVX2 routine that calls it, and reads garbage. Every routine that
// touches them is therefore forced inline (GCC honours that at -O0 and under
// -fno-inline too), so the vector code exists only inside the two entry
// routines below, whatever the optimisation level.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
typedef double lanes4 __attribute__((vector_size(32)));

#define MIXEDRADIX_LANE_INLINE inline __attribute__((always_inline))

template <typename T>
MIXEDRADIX_LANE_INLINE T load(const double* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
MIXEDRADIX_LANE_INLINE void store(double* p, const T& v) {
    std::memcpy(p, &v, sizeof v);
}

// The butterfly (or lanes of butterflies at consecutive positions) on k0,
// k0 + span, k0 + 2 span, k0 + 3 span (0-based); the last three outputs
// turned by the pairs of entry b of the block, or stored unturned.
template <typename T, bool forward, bool rotated>
MIXEDRADIX_LANE_INLINE void butterfly4(double* __restrict re, double* __restrict im,
                                                      int32_t k0, int32_t span,
                                                      const Block4& __restrict w, int32_t b) {
    const int32_t k1 = k0 + span;
    const int32_t k2 = k1 + span;
    const int32_t k3 = k2 + span;
    const T r0 = load<T>(re + k0), r1 = load<T>(re + k1), r2 = load<T>(re + k2), r3 = load<T>(re + k3);
    const T i0 = load<T>(im + k0), i1 = load<T>(im + k1), i2 = load<T>(im + k2), i3 = load<T>(im + k3);

    const T p02r = r0 + r2;
    const T m02r = r0 - r2;
    T p13r = r1 + r3;
    const T m13r = r1 - r3;
    store(re + k0, T(p02r + p13r));
    p13r = p02r - p13r;

    const T p02i = i0 + i2;
    const T m02i = i0 - i2;
    T p13i = i1 + i3;
    const T m13i = i1 - i3;
    store(im + k0, T(p02i + p13i));
    p13i = p02i - p13i;

    T y1r, y1i, y3r, y3i;
    if (!forward) {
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

    if (!rotated) {
        store(re + k1, y1r);
        store(im + k1, y1i);
        store(re + k2, p13r);
        store(im + k2, p13i);
        store(re + k3, y3r);
        store(im + k3, y3i);
    } else {
        const T c = load<T>(w.c + b), s = load<T>(w.s + b);
        const T c2 = load<T>(w.c2 + b), s2 = load<T>(w.s2 + b);
        const T c3 = load<T>(w.c3 + b), s3 = load<T>(w.s3 + b);
        store(re + k1, T(y1r * c - y1i * s));
        store(im + k1, T(y1r * s + y1i * c));
        store(re + k2, T(p13r * c2 - p13i * s2));
        store(im + k2, T(p13r * s2 + p13i * c2));
        store(re + k3, T(y3r * c3 - y3i * s3));
        store(im + k3, T(y3r * s3 + y3i * c3));
    }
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

// The turned butterflies of one group for contiguous offsets (unit_step 1),
// four at a time; returns the first entry it has not done.
template <bool forward>
MIXEDRADIX_LANE_INLINE int32_t
turned_butterflies4_lanes(double* __restrict re, double* __restrict im, int32_t origin, int32_t span,
                          const Block4& __restrict w, int32_t begin, int32_t count) {
    int32_t b = begin;
    for (; b + 4 <= count; b += 4) butterfly4<lanes4, forward, true>(re, im, origin + b, span, w, b);
    return b;
}

// The same, built for AVX2 and for the baseline; chosen at run time (no FMA
// in either: it would change bits).
template <bool forward>
__attribute__((target("avx2"))) int32_t
turned_butterflies4_avx2(double* __restrict re, double* __restrict im, int32_t origin, int32_t span,
                         const Block4& __restrict w, int32_t begin, int32_t count) {
    return turned_butterflies4_lanes<forward>(re, im, origin, span, w, begin, count);
}

template <bool forward>
int32_t turned_butterflies4_baseline(double* __restrict re, double* __restrict im, int32_t origin,
                                     int32_t span, const Block4& __restrict w, int32_t begin,
                                     int32_t count) {
    return turned_butterflies4_lanes<forward>(re, im, origin, span, w, begin, count);
}
#pragma GCC diagnostic pop
#undef MIXEDRADIX_LANE_INLINE

template <bool forward>
int32_t turned_butterflies4_contiguous(double* re, double* im, int32_t origin, int32_t span,
                                       const Block4& w, int32_t begin, int32_t count) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2 ? turned_butterflies4_avx2<forward>(re, im, origin, span, w, begin, count)
                : turned_butterflies4_baseline<forward>(re, im, origin, span, w, begin, count);
}

// Fills entries 0 .. count - 1 of the block with the pairs of offsets
// first .. first + count - 1 from the plan's tables.
void fill_block4(const PlanTables& tables, int32_t factor_index, int32_t points, int32_t first,
                 int32_t count, Block4& w) {
    if (!tables.accurate) {
        const double* tc = tables.pass_c[factor_index - 1] + first;
        const double* ts = tables.pass_s[factor_index - 1] + first;
        for (int32_t b = 0; b < count; ++b) {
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

// Every group through entries 0 .. count - 1 of the block, from group
// `first_group` on: entries whose sine is exactly 0 are stored unturned.
template <bool forward>
void groups_through_block(double* re, double* im, int32_t start, int32_t first, int32_t count,
                          int32_t first_group, int32_t groups, int32_t group_span, int32_t unit_step,
                          int32_t span, const Block4& w) {
    bool exact_split = true;  // zero sines only in a leading run
    int32_t unturned = 0;
    for (int32_t b = 0; b < count; ++b) {
        if (w.s[b] == 0.0) {
            if (unturned == b) unturned = b + 1; else exact_split = false;
        }
    }
    for (int32_t q = first_group; q < groups; ++q) {
        const int32_t origin = start + q * group_span + first * unit_step;
        if (exact_split) {
            butterflies4<forward, false>(re, im, origin, unit_step, span, w, 0, unturned);
            int32_t done = unturned;
            if (unit_step == 1) {
                done = turned_butterflies4_contiguous<forward>(re, im, origin, span, w, unturned, count);
            }
            butterflies4<forward, true>(re, im, origin, unit_step, span, w, done, count);
        } else {
            for (int32_t b = 0; b < count; ++b) {
                if (w.s[b] == 0.0) {
                    butterflies4<forward, false>(re, im, origin, unit_step, span, w, b, b + 1);
                } else {
                    butterflies4<forward, true>(re, im, origin, unit_step, span, w, b, b + 1);
                }
            }
        }
    }
}

// The sweep of one pass. Every butterfly is independent of the others, so
// the order is free: the rotation pairs of a block of offsets are generated
// in offset order by the recurrence (or read from the plan's tables), then
// every group runs through the whole block, which walks the data in address
// order instead of once per offset.
template <bool forward>
void sweep4(TransformState& st, const PlanTables* tables, int32_t points, double* re, double* im) {
    const int32_t span = st.span;
    const int32_t unit_step = st.unit_step;
    const int32_t stride = st.stride;
    const int32_t group_span = 4 * span;
    const int32_t groups = st.total_extent / group_span;
    const int32_t offsets = span / unit_step;
    const double d = st.step_cos_defect;
    const double e = st.step_sin;
    Block4 w;

    for (int32_t start = 0; start < unit_step; start += stride) {
        Rotation4 rotation{1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
        for (int32_t first = 0; first < offsets; first += rotation_block_size) {
            const int32_t count = offsets - first < rotation_block_size ? offsets - first : rotation_block_size;
            if (tables != nullptr) {
                fill_block4(*tables, st.factor_index, points, first, count, w);
                groups_through_block<forward>(re, im, start, first, count, 0, groups, group_span, unit_step,
                                              span, w);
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
                if (w.s[b] == 0.0) {
                    butterflies4<forward, false>(re, im, origin, unit_step, span, w, b, b + 1);
                } else {
                    butterflies4<forward, true>(re, im, origin, unit_step, span, w, b, b + 1);
                }
            }
            groups_through_block<forward>(re, im, start, first, count, 1, groups, group_span, unit_step, span,
                                          w);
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
                  double* imag_part) {
    const int32_t points = st.span / st.unit_step;
    st.span = st.span / 4;
    if (direction < 0) {
        sweep4<true>(st, tables, points, real_part, imag_part);
    } else {
        sweep4<false>(st, tables, points, real_part, imag_part);
    }
    if (st.span == st.unit_step) st.passes_done = 1;
}

// The pairs pass_factor4 forms for its offsets 0 .. L/4 - 1, in order.
void capture_factor4_pairs(double d, double e, int32_t offsets, double* c_out, double* s_out) {
    double c = 1.0;
    double s = 0.0;
    for (int32_t j = 0; j < offsets; ++j) {
        c_out[j] = c;
        s_out[j] = s;
        advance_rotation(c, s, d, e);
    }
}

}  // namespace engine
