// The table of the short kernels. Every kernel is built twice, for any
// x86-64 and with AVX2 (its three-operand instructions; no FMA: the same
// bits), and the widest the processor runs is chosen. The loop kernels of
// the larger primes read any strides, so one routine serves both layouts,
// and their backward transform is the forward one with the parts swapped.
#include "transform/kernels/short_kernels.h"

#include "transform/kernels/short/direct_prime.h"
#include "transform/kernels/short/kernel_list.h"
#include "transform/simd/lanes.h"

namespace engine {

namespace {

template <int p, bool forward>
void prime_baseline(const double* in_re, const double* in_im, std::ptrdiff_t is, double* out_re, double* out_im,
                    std::ptrdiff_t os) {
    if constexpr (forward) {
        short_kernels::dft_prime<double, p>(in_re, in_im, is, out_re, out_im, os);
    } else {
        short_kernels::dft_prime<double, p>(in_im, in_re, is, out_im, out_re, os);
    }
}

template <int p, bool forward>
__attribute__((target("avx2"))) void prime_avx2(const double* in_re, const double* in_im, std::ptrdiff_t is,
                                                double* out_re, double* out_im, std::ptrdiff_t os) {
    if constexpr (forward) {
        short_kernels::dft_prime<double, p>(in_re, in_im, is, out_re, out_im, os);
    } else {
        short_kernels::dft_prime<double, p>(in_im, in_re, is, out_im, out_re, os);
    }
}

// Each straight-line kernel built for one instruction set: the generated
// body is forced inline (when optimising) into these entries.
#define MIXEDRADIX_STRAIGHT_ENTRIES(n)                                                                      \
    template <bool forward, bool interleaved>                                                               \
    void straight_baseline_##n(const double* in_re, const double* in_im, std::ptrdiff_t is, double* out_re, \
                               double* out_im, std::ptrdiff_t os) {                                         \
        short_kernels::dft_##n<double, forward, interleaved>(in_re, in_im, is, out_re, out_im, os);         \
    }                                                                                                       \
    template <bool forward, bool interleaved>                                                               \
    __attribute__((target("avx2"))) void straight_avx2_##n(const double* in_re, const double* in_im,        \
                                                           std::ptrdiff_t is, double* out_re, double* out_im, \
                                                           std::ptrdiff_t os) {                             \
        short_kernels::dft_##n<double, forward, interleaved>(in_re, in_im, is, out_re, out_im, os);         \
    }                                                                                                       \
    constexpr ShortKernelSet straight_baseline_set_##n{                                                     \
        {{&straight_baseline_##n<false, false>, &straight_baseline_##n<true, false>},                       \
         {&straight_baseline_##n<false, true>, &straight_baseline_##n<true, true>}}};                       \
    constexpr ShortKernelSet straight_avx2_set_##n{                                                         \
        {{&straight_avx2_##n<false, false>, &straight_avx2_##n<true, false>},                               \
         {&straight_avx2_##n<false, true>, &straight_avx2_##n<true, true>}}};
MIXEDRADIX_SHORT_STRAIGHT_LENGTHS(MIXEDRADIX_STRAIGHT_ENTRIES)
#undef MIXEDRADIX_STRAIGHT_ENTRIES

#define MIXEDRADIX_PRIME_SET(p)                                                                              \
    constexpr ShortKernelSet prime_baseline_##p{                                                            \
        {{&prime_baseline<p, false>, &prime_baseline<p, true>}, {&prime_baseline<p, false>, &prime_baseline<p, true>}}}; \
    constexpr ShortKernelSet prime_avx2_##p{                                                                \
        {{&prime_avx2<p, false>, &prime_avx2<p, true>}, {&prime_avx2<p, false>, &prime_avx2<p, true>}}};
MIXEDRADIX_SHORT_LOOP_PRIMES(MIXEDRADIX_PRIME_SET)
#undef MIXEDRADIX_PRIME_SET

}  // namespace

const ShortKernelSet* short_kernel_for(int32_t n) {
    switch (n) {
#define MIXEDRADIX_STRAIGHT_CASE(n) \
    case n:                         \
        return avx2_lanes_chosen() ? &straight_avx2_set_##n : &straight_baseline_set_##n;
        MIXEDRADIX_SHORT_STRAIGHT_LENGTHS(MIXEDRADIX_STRAIGHT_CASE)
#undef MIXEDRADIX_STRAIGHT_CASE
#define MIXEDRADIX_PRIME_CASE(p) \
    case p:                      \
        return avx2_lanes_chosen() ? &prime_avx2_##p : &prime_baseline_##p;
        MIXEDRADIX_SHORT_LOOP_PRIMES(MIXEDRADIX_PRIME_CASE)
#undef MIXEDRADIX_PRIME_CASE
        default:
            return nullptr;
    }
}

bool short_kernel_only(int32_t n) {
    switch (n) {
#define MIXEDRADIX_PRIME_CASE(p) \
    case p:                      \
        return true;
        MIXEDRADIX_SHORT_LOOP_PRIMES(MIXEDRADIX_PRIME_CASE)
#undef MIXEDRADIX_PRIME_CASE
        default:
            return false;
    }
}

}  // namespace engine
