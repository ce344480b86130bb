// The kernels of short transforms: one straight-line routine per length
// (generated into short/ by scripts/gen_short_kernels.py), chosen once at plan
// time and called for every transform of that length, whatever its stride,
// batch or layout.
#ifndef MIXEDRADIX_SHORT_KERNELS_H
#define MIXEDRADIX_SHORT_KERNELS_H

#include <cstddef>
#include <cstdint>

namespace engine {

// The DFT of one transform: element j of the input at in_re[j * is],
// in_im[j * is], element k of the output at out_re[k * os], out_im[k * os]
// (strides in doubles: 1 for split arrays, 2 for interleaved pairs, times the
// element stride). Every input is read before any output is written, so in
// may be out.
template <typename T>
using ShortKernelOf = void (*)(const T* in_re, const T* in_im, std::ptrdiff_t is, T* out_re, T* out_im,
                               std::ptrdiff_t os);
using ShortKernel = ShortKernelOf<double>;

// The kernels of one length: run[interleaved][forward]. The interleaved ones
// take (re, im) pairs (in_im = in_re + 1, out_im = out_re + 1, even
// strides) and give the split ones' bits.
template <typename T>
struct ShortKernelSetOf {
    ShortKernelOf<T> run[2][2];

    ShortKernelOf<T> get(bool interleaved, bool forward) const { return run[interleaved ? 1 : 0][forward ? 1 : 0]; }
};
using ShortKernelSet = ShortKernelSetOf<double>;

// The kernels of length n (null when there are none): every length up to 64
// whose prime factors are at most 23, and the primes 29 .. 61.
const ShortKernelSet* short_kernel_for(int32_t n);

// True when n has kernels but the passes do not serve it (the primes above
// 23): a plan of n with the kernel needs no tables at all.
bool short_kernel_only(int32_t n);

// The same kernels on float elements (short_kernels_float.cpp): the same
// operations with the constants correctly rounded to float; the lengths of
// short_kernel_for.
const ShortKernelSetOf<float>* short_kernel_for_float(int32_t n);

}  // namespace engine

#endif
