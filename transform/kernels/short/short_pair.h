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

// Forced inline when optimising (each kernel is one block of vector code);
// called at -O0, where pairs of doubles pass in one SSE register.
#if defined(__OPTIMIZE__)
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

// x times exp(-i pi / 2) (forward) or exp(+i pi / 2) (backward).
template <bool forward, typename P>
MIXEDRADIX_PAIR_INLINE P quarter(P x) {
    const P negated = -x;
    if constexpr (forward) {
        return __builtin_shufflevector(x, negated, 1, 2);  // (im, -re)
    } else {
        return __builtin_shufflevector(negated, x, 1, 2);  // (-im, re)
    }
}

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

}  // namespace engine::short_kernels

#endif
