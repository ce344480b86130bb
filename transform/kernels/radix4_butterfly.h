// The radix-4 butterfly of the passes, shared by the radix-4 pass
// (radix4_pass.h) and the fused radix-4 and radix-2 step
// (fused_radix42_body.h), so that both compute it by the same expressions.
#ifndef MIXEDRADIX_RADIX4_BUTTERFLY_H
#define MIXEDRADIX_RADIX4_BUTTERFLY_H

#include "transform/simd/lanes.h"

namespace engine {

namespace {

// The 4-point transform of (r0 .. r3, i0 .. i3), one butterfly per lane:
// output 0 in (o0r, o0i), outputs 1 .. 3 before any rotation.
template <typename V, bool forward>
struct Kernel4 {
    V o0r, o0i, o1r, o1i, o2r, o2i, o3r, o3i;

    MIXEDRADIX_LANE_INLINE Kernel4(const V& r0, const V& r1, const V& r2, const V& r3, const V& i0, const V& i1,
                                   const V& i2, const V& i3) {
        const V p02r = r0 + r2;
        const V m02r = r0 - r2;
        const V p13r = r1 + r3;
        const V m13r = r1 - r3;
        o0r = p02r + p13r;
        o2r = p02r - p13r;

        const V p02i = i0 + i2;
        const V m02i = i0 - i2;
        const V p13i = i1 + i3;
        const V m13i = i1 - i3;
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

// Turns outputs 1 .. 3 of a butterfly by (c, s), (c2, s2), (c3, s3): w,
// w^2 and w^3 in each lane; with first_unturned, lane 0 keeps its value
// (offset 0 of a pass, whose sine is zero, stored unturned).
template <bool first_unturned, typename V, bool forward>
MIXEDRADIX_LANE_INLINE void turn_outputs(Kernel4<V, forward>& y, const V& c, const V& s, const V& c2, const V& s2,
                                         const V& c3, const V& s3) {
    V t1r = y.o1r * c - y.o1i * s;
    V t1i = y.o1r * s + y.o1i * c;
    V t2r = y.o2r * c2 - y.o2i * s2;
    V t2i = y.o2r * s2 + y.o2i * c2;
    V t3r = y.o3r * c3 - y.o3i * s3;
    V t3i = y.o3r * s3 + y.o3i * c3;
    if constexpr (first_unturned) {
        t1r = with_first_lane_of(t1r, y.o1r);
        t1i = with_first_lane_of(t1i, y.o1i);
        t2r = with_first_lane_of(t2r, y.o2r);
        t2i = with_first_lane_of(t2i, y.o2i);
        t3r = with_first_lane_of(t3r, y.o3r);
        t3i = with_first_lane_of(t3i, y.o3i);
    }
    y.o1r = t1r, y.o1i = t1i, y.o2r = t2r, y.o2i = t2i, y.o3r = t3r, y.o3i = t3i;
}

// Four rows of four lanes turned into four columns (a 4 x 4 transpose;
// W four double or four float lanes).
template <typename W>
MIXEDRADIX_LANE_INLINE void transpose4(W& a, W& b, W& c, W& d) {
    const W t0 = __builtin_shufflevector(a, b, 0, 4, 2, 6);
    const W t1 = __builtin_shufflevector(a, b, 1, 5, 3, 7);
    const W t2 = __builtin_shufflevector(c, d, 0, 4, 2, 6);
    const W t3 = __builtin_shufflevector(c, d, 1, 5, 3, 7);
    a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    c = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

}  // namespace

}  // namespace engine

#endif
