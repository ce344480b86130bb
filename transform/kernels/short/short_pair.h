// The values of the short kernels: a complex number as one vector of its
// two parts (re, im), so that an addition, subtraction or scaling of complex
// values is one vector operation. Loads and stores read and write split
// arrays or (re, im) pairs in place; the quarter turn of the transform's
// direction is a swap of the parts with one of them negated (exact).
#ifndef MIXEDRADIX_SHORT_PAIR_H
#define MIXEDRADIX_SHORT_PAIR_H

#include <cstddef>
#include <cstring>

#include "transform/kernels/short/short_constant.h"

// (The ABI note on 32-byte quads concerns calls: at -O0 the helpers below are
// called, but only from code built for the same instruction set as they are;
// optimised, everything is inline.)
#pragma GCC diagnostic ignored "-Wpsabi"

// Forced inline when optimising (each kernel is one block of vector code);
// called at -O0 and without inlining (-fno-inline), where pairs of doubles
// pass in one SSE register and every kernel shares each sub-transform's
// routine.
#if defined(__OPTIMIZE__) && !defined(__NO_INLINE__)
#define MIXEDRADIX_PAIR_INLINE inline __attribute__((always_inline))
#else
#define MIXEDRADIX_PAIR_INLINE inline
#endif

namespace engine::short_kernels {

template <typename T>
struct PairOf;
template <>
struct PairOf<double> {
    typedef double type __attribute__((vector_size(2 * sizeof(double))));
};
template <>
struct PairOf<float> {
    typedef float type __attribute__((vector_size(2 * sizeof(float))));
};
template <typename T>
using Pair = typename PairOf<T>::type;


// Element `at` of split parts, or of (re, im) pairs from re on (im unused).
template <typename T, bool interleaved>
MIXEDRADIX_PAIR_INLINE Pair<T> load(const T* re, const T* im, std::ptrdiff_t at) {
    if constexpr (interleaved) {
        Pair<T> v;
        std::memcpy(&v, re + at, sizeof v);
        return v;
    } else {
        return Pair<T>{re[at], im[at]};
    }
}

template <typename T, bool interleaved>
MIXEDRADIX_PAIR_INLINE void store(T* re, T* im, std::ptrdiff_t at, Pair<T> v) {
    if constexpr (interleaved) {
        std::memcpy(re + at, &v, sizeof v);
    } else {
        re[at] = v[0];
        im[at] = v[1];
    }
}

// Two complex values in one vector (re0, im0, re1, im1): the quads of the
// kernels whose last stage takes two columns at a time.
template <typename T>
struct QuadOf;
template <>
struct QuadOf<double> {
    typedef double type __attribute__((vector_size(4 * sizeof(double))));
};
template <>
struct QuadOf<float> {
    typedef float type __attribute__((vector_size(4 * sizeof(float))));
};
template <typename T>
using Quad = typename QuadOf<T>::type;

template <typename T>
MIXEDRADIX_PAIR_INLINE Quad<T> quad_constant(T low, T high) {
    return Quad<T>{low, low, high, high};
}

// quarter() on both halves.
template <bool forward, typename Q>
MIXEDRADIX_PAIR_INLINE Q quarter_two(Q x) {
    const Q negated = -x;
    if constexpr (forward) {
        return __builtin_shufflevector(x, negated, 1, 4, 3, 6);  // (im0, -re0, im1, -re1)
    } else {
        return __builtin_shufflevector(negated, x, 1, 4, 3, 6);  // (-im0, re0, -im1, re1)
    }
}

// x times exp(-i pi / 2) (forward) or exp(+i pi / 2) (backward): on a pair,
// or on both halves of a quad.
template <bool forward, typename P>
MIXEDRADIX_PAIR_INLINE P quarter(P x) {
    if constexpr (sizeof(P) == 2 * sizeof(x[0])) {
        const P negated = -x;
        if constexpr (forward) {
            return __builtin_shufflevector(x, negated, 1, 2);  // (im, -re)
        } else {
            return __builtin_shufflevector(negated, x, 1, 2);  // (-im, re)
        }
    } else {
        return quarter_two<forward>(x);
    }
}

// The DFT of each length on values in registers (pairs, or quads of two
// transforms): Dft<m>::values<forward, T>(x, y), written by the generator,
// which the kernels of the multiples of m call for their m-point
// sub-transforms (inline when optimising).
template <int m>
struct Dft;

// The low halves of a and b, and their high halves.
template <typename Q>
MIXEDRADIX_PAIR_INLINE Q low_halves(Q a, Q b) {
    return __builtin_shufflevector(a, b, 0, 1, 4, 5);
}
template <typename Q>
MIXEDRADIX_PAIR_INLINE Q high_halves(Q a, Q b) {
    return __builtin_shufflevector(a, b, 2, 3, 6, 7);
}

// Elements `first` and `second` in the halves of one quad, and back.
template <typename T, bool interleaved>
MIXEDRADIX_PAIR_INLINE Quad<T> load_two(const T* re, const T* im, std::ptrdiff_t first, std::ptrdiff_t second) {
    const Pair<T> a = load<T, interleaved>(re, im, first);
    const Pair<T> b = load<T, interleaved>(re, im, second);
    return __builtin_shufflevector(a, b, 0, 1, 2, 3);
}

template <typename T, bool interleaved>
MIXEDRADIX_PAIR_INLINE void store_two(T* re, T* im, std::ptrdiff_t first, std::ptrdiff_t second, Quad<T> v) {
    store<T, interleaved>(re, im, first, __builtin_shufflevector(v, v, 0, 1));
    store<T, interleaved>(re, im, second, __builtin_shufflevector(v, v, 2, 3));
}

}  // namespace engine::short_kernels

#endif
