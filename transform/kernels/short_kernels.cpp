// The table of the short kernels. The loop kernels of the larger primes are
// built twice, for any x86-64 and with AVX2 (no FMA: the same bits), and the
// widest the processor runs is chosen; the straight-line kernels hold no
// loops for wider registers to speed up.
#include "transform/kernels/short_kernels.h"

#include "transform/kernels/short/direct_prime.h"
#include "transform/kernels/short/kernel_list.h"
#include "transform/simd/lanes.h"

namespace engine {

namespace {

template <int p>
void prime_baseline(const double* in_re, const double* in_im, std::ptrdiff_t is, double* out_re, double* out_im,
                    std::ptrdiff_t os) {
    short_kernels::dft_prime<double, p>(in_re, in_im, is, out_re, out_im, os);
}

template <int p>
__attribute__((target("avx2"))) void prime_avx2(const double* in_re, const double* in_im, std::ptrdiff_t is,
                                                double* out_re, double* out_im, std::ptrdiff_t os) {
    short_kernels::dft_prime<double, p>(in_re, in_im, is, out_re, out_im, os);
}

}  // namespace

ShortKernel short_kernel_for(int32_t n) {
    switch (n) {
#define MIXEDRADIX_STRAIGHT_CASE(n) \
    case n:                         \
        return &short_kernels::dft_##n<double>;
        MIXEDRADIX_SHORT_STRAIGHT_LENGTHS(MIXEDRADIX_STRAIGHT_CASE)
#undef MIXEDRADIX_STRAIGHT_CASE
#define MIXEDRADIX_PRIME_CASE(p) \
    case p:                      \
        return avx2_lanes_chosen() ? &prime_avx2<p> : &prime_baseline<p>;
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
