// The table of the short kernels for one element type T: every kernel built
// twice, for any x86-64 and with AVX2 (its three-operand instructions; no
// FMA: the same bits), and the widest the processor runs chosen. The loop
// kernels of the larger primes read any strides, so one routine serves both
// layouts, and their backward transform is the forward one with the parts
// swapped. Included once for double (short_kernels.cpp) and once for float
// (short_kernels_float.cpp), each in a file of its own.
#ifndef MIXEDRADIX_SHORT_KERNEL_TABLE_H
#define MIXEDRADIX_SHORT_KERNEL_TABLE_H

#include "transform/kernels/short/direct_prime.h"
#include "transform/kernels/short/kernel_list.h"
#include "transform/kernels/short_kernels.h"
#include "transform/simd/lanes.h"

namespace engine::short_table {

template <typename T, int p, bool forward>
void prime_baseline(const T* in_re, const T* in_im, std::ptrdiff_t is, T* out_re, T* out_im, std::ptrdiff_t os) {
    if constexpr (forward) {
        short_kernels::dft_prime<T, p>(in_re, in_im, is, out_re, out_im, os);
    } else {
        short_kernels::dft_prime<T, p>(in_im, in_re, is, out_im, out_re, os);
    }
}

template <typename T, int p, bool forward>
__attribute__((target("avx2"))) void prime_avx2(const T* in_re, const T* in_im, std::ptrdiff_t is, T* out_re,
                                                T* out_im, std::ptrdiff_t os) {
    if constexpr (forward) {
        short_kernels::dft_prime<T, p>(in_re, in_im, is, out_re, out_im, os);
    } else {
        short_kernels::dft_prime<T, p>(in_im, in_re, is, out_im, out_re, os);
    }
}

// Each straight-line kernel built for one instruction set: the generated
// body is forced inline (when optimising) into these entries.
#define MIXEDRADIX_STRAIGHT_ENTRIES(n)                                                                       \
    template <typename T, bool forward, bool interleaved>                                                    \
    void straight_baseline_##n(const T* in_re, const T* in_im, std::ptrdiff_t is, T* out_re, T* out_im,      \
                               std::ptrdiff_t os) {                                                          \
        short_kernels::dft_##n<T, forward, interleaved>(in_re, in_im, is, out_re, out_im, os);   \
    }                                                                                                        \
    template <typename T, bool forward, bool interleaved>                                                    \
    __attribute__((target("avx2"))) void straight_avx2_##n(const T* in_re, const T* in_im, std::ptrdiff_t is, \
                                                           T* out_re, T* out_im, std::ptrdiff_t os) {        \
        short_kernels::dft_##n<T, forward, interleaved>(in_re, in_im, is, out_re, out_im, os);    \
    }                                                                                                        \
    template <typename T>                                                                                    \
    constexpr ShortKernelSetOf<T> straight_baseline_set_##n{                                                 \
        {{&straight_baseline_##n<T, false, false>, &straight_baseline_##n<T, true, false>},                  \
         {&straight_baseline_##n<T, false, true>, &straight_baseline_##n<T, true, true>}}};                  \
    template <typename T>                                                                                    \
    constexpr ShortKernelSetOf<T> straight_avx2_set_##n{                                                     \
        {{&straight_avx2_##n<T, false, false>, &straight_avx2_##n<T, true, false>},                          \
         {&straight_avx2_##n<T, false, true>, &straight_avx2_##n<T, true, true>}}};
MIXEDRADIX_SHORT_STRAIGHT_LENGTHS(MIXEDRADIX_STRAIGHT_ENTRIES)
#undef MIXEDRADIX_STRAIGHT_ENTRIES

#define MIXEDRADIX_PRIME_SET(p)                                                                             \
    template <typename T>                                                                                   \
    constexpr ShortKernelSetOf<T> prime_baseline_##p{{{&prime_baseline<T, p, false>, &prime_baseline<T, p, true>}, \
                                                      {&prime_baseline<T, p, false>, &prime_baseline<T, p, true>}}}; \
    template <typename T>                                                                                   \
    constexpr ShortKernelSetOf<T> prime_avx2_##p{                                                           \
        {{&prime_avx2<T, p, false>, &prime_avx2<T, p, true>}, {&prime_avx2<T, p, false>, &prime_avx2<T, p, true>}}};
MIXEDRADIX_SHORT_LOOP_PRIMES(MIXEDRADIX_PRIME_SET)
#undef MIXEDRADIX_PRIME_SET

// The kernels of length n on T elements for the chosen instruction set, or null.
template <typename T>
const ShortKernelSetOf<T>* kernels_of(int32_t n) {
    switch (n) {
#define MIXEDRADIX_STRAIGHT_CASE(n) \
    case n:                         \
        return avx2_lanes_chosen() ? &straight_avx2_set_##n<T> : &straight_baseline_set_##n<T>;
        MIXEDRADIX_SHORT_STRAIGHT_LENGTHS(MIXEDRADIX_STRAIGHT_CASE)
#undef MIXEDRADIX_STRAIGHT_CASE
#define MIXEDRADIX_PRIME_CASE(p) \
    case p:                      \
        return avx2_lanes_chosen() ? &prime_avx2_##p<T> : &prime_baseline_##p<T>;
        MIXEDRADIX_SHORT_LOOP_PRIMES(MIXEDRADIX_PRIME_CASE)
#undef MIXEDRADIX_PRIME_CASE
        default:
            return nullptr;
    }
}

}  // namespace engine::short_table

#endif
