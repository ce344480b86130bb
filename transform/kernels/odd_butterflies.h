// The 3-point and 5-point butterflies of the odd-factor passes, on one
// group or on four (eight) groups or offsets in lanes: odd_pass.h runs them
// in its sweeps, last_odd_pass.cpp across the groups of a last pass.
#ifndef MIXEDRADIX_ODD_BUTTERFLIES_H
#define MIXEDRADIX_ODD_BUTTERFLIES_H

#include <cstdint>

#include "transform/simd/lanes.h"

namespace engine {

namespace {

constexpr double cos120 = -0.5;      // the real part of the 3-point transform's rotations

// The 3-point transform of the elements k0, k0 + span, k0 + 2 span (from
// 1), or of four consecutive such groups in lanes (sign of the exponent from
// sin120): member m of the result in (yr[m], yi[m]).
template <typename T, typename L>
MIXEDRADIX_LANE_INLINE void butterfly3_values(const element_of<T>* re, const element_of<T>* im, int32_t k0,
                                              int32_t span, element_of<T> sin120, T (&yr)[3], T (&yi)[3]) {
    const element_of<T>* const p0r = re + (k0 - 1);
    const element_of<T>* const p0i = im + (k0 - 1);
    T a0, b0, a1, b1, a2, b2;
    L::load_parts(p0r, p0i, a0, b0);
    L::load_parts(p0r + span, p0i + span, a1, b1);
    L::load_parts(p0r + 2 * span, p0i + 2 * span, a2, b2);
    const T sr = a1 + a2;
    const T si = b1 + b2;
    yr[0] = a0 + sr;
    yi[0] = b0 + si;
    const element_of<T> half = cos120;  // exact in either type
    const T mr = half * sr + a0;
    const T mi = half * si + b0;
    const T dr = (a1 - a2) * sin120;
    const T di = (b1 - b2) * sin120;
    yr[1] = mr - di;
    yi[1] = mi + dr;
    yr[2] = mr + di;
    yi[2] = mi - dr;
}

// Stores members 0 .. f - 1 of a group (or of four groups in lanes).
// (Written out member by member: a loop here would leave the values in
// memory.)
template <int32_t f, typename T, typename L>
MIXEDRADIX_LANE_INLINE void store_group(element_of<T>* re, element_of<T>* im, int32_t k0, int32_t span,
                                        const T (&yr)[f], const T (&yi)[f]) {
    element_of<T>* const p0r = re + (k0 - 1);
    element_of<T>* const p0i = im + (k0 - 1);
    L::store_parts(p0r, p0i, yr[0], yi[0]);
    L::store_parts(p0r + span, p0i + span, yr[1], yi[1]);
    L::store_parts(p0r + 2 * span, p0i + 2 * span, yr[2], yi[2]);
    if constexpr (f == 5) {
        L::store_parts(p0r + 3 * span, p0i + 3 * span, yr[3], yi[3]);
        L::store_parts(p0r + 4 * span, p0i + 4 * span, yr[4], yi[4]);
    }
}

template <typename T, typename L>
MIXEDRADIX_LANE_INLINE void butterfly3(element_of<T>* re, element_of<T>* im, int32_t k0, int32_t span,
                                       element_of<T> sin120) {
    T yr[3], yi[3];
    butterfly3_values<T, L>(re, im, k0, span, sin120, yr, yi);
    store_group<3, T, L>(re, im, k0, span, yr, yi);
}

// The constants of the 5-point transform, in the data's element type E.
template <typename E>
struct Fifths {
    E cos72, sin72, cos144, sin144;
};

// The 5-point transform of the elements k0, k0 + span, ... k0 + 4 span (from
// 1), or of four consecutive such groups in lanes (sign from sin72).
template <typename T, typename L>
MIXEDRADIX_LANE_INLINE void butterfly5_values(const element_of<T>* re, const element_of<T>* im, int32_t k0,
                                              int32_t span, const Fifths<element_of<T>>& w, T (&yr)[5],
                                              T (&yi)[5]) {
    const element_of<T>* const p0r = re + (k0 - 1);
    const element_of<T>* const p0i = im + (k0 - 1);
    T a0, b0, a1, b1, a2, b2, a3, b3, a4, b4;
    L::load_parts(p0r, p0i, a0, b0);
    L::load_parts(p0r + span, p0i + span, a1, b1);
    L::load_parts(p0r + 2 * span, p0i + 2 * span, a2, b2);
    L::load_parts(p0r + 3 * span, p0i + 3 * span, a3, b3);
    L::load_parts(p0r + 4 * span, p0i + 4 * span, a4, b4);

    const T p1r = a1 + a4, m1r = a1 - a4, p1i = b1 + b4, m1i = b1 - b4;
    const T p2r = a2 + a3, m2r = a2 - a3, p2i = b2 + b3, m2i = b2 - b3;
    yr[0] = (a0 + p1r) + p2r;
    yi[0] = (b0 + p1i) + p2i;

    T ur = (p1r * w.cos72 + p2r * w.cos144) + a0;
    T ui = (p1i * w.cos72 + p2i * w.cos144) + b0;
    T vr = m1r * w.sin72 + m2r * w.sin144;
    T vi = m1i * w.sin72 + m2i * w.sin144;
    yr[1] = ur - vi;
    yi[1] = ui + vr;
    yr[4] = ur + vi;
    yi[4] = ui - vr;

    ur = (p1r * w.cos144 + p2r * w.cos72) + a0;
    ui = (p1i * w.cos144 + p2i * w.cos72) + b0;
    vr = m1r * w.sin144 - m2r * w.sin72;
    vi = m1i * w.sin144 - m2i * w.sin72;
    yr[2] = ur - vi;
    yi[2] = ui + vr;
    yr[3] = ur + vi;
    yi[3] = ui - vr;
}

template <typename T, typename L>
MIXEDRADIX_LANE_INLINE void butterfly5(element_of<T>* re, element_of<T>* im, int32_t k0, int32_t span,
                                       const Fifths<element_of<T>>& w) {
    T yr[5], yi[5];
    butterfly5_values<T, L>(re, im, k0, span, w, yr, yi);
    store_group<5, T, L>(re, im, k0, span, yr, yi);
}

}  // namespace

}  // namespace engine

#endif
