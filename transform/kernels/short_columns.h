// The column kernels: the short transforms of neighbouring columns two at a
// time (a dimension with faster-varying elements inside, at element stride
// 1), the (re, im) pairs of the two columns in the halves of one AVX2 vector,
// so that a load or store moves both columns' elements (interleaved: one
// 32-byte load of two pairs). Every half performs the operations of that
// column's pair kernel (short_kernels.h): the same bits. Built with AVX2
// only; without it the plans keep the pair kernels.
#ifndef MIXEDRADIX_SHORT_COLUMNS_H
#define MIXEDRADIX_SHORT_COLUMNS_H

#include <cstddef>
#include <cstdint>

namespace engine {

// Columns a group holds.
constexpr int64_t short_column_group = 2;

// The transforms of `groups` groups of two neighbouring columns in place:
// column c's element j at re[c * width + j * point], im[...] (split: width
// 1; interleaved: width 2, im = re + 1, pairs (re, im)); group g starts at
// column 2 g. point: doubles between neighbouring elements of a column.
using ShortColumnKernel = void (*)(double* re, double* im, std::ptrdiff_t point, int64_t groups);

// run[interleaved][forward].
struct ShortColumnSet {
    ShortColumnKernel run[2][2];

    ShortColumnKernel get(bool interleaved, bool forward) const { return run[interleaved ? 1 : 0][forward ? 1 : 0]; }
};

// The column kernels of length n, or null: every straight-line length of
// short_kernel_for (not the direct loop kernels of the primes 29 .. 61),
// when the processor runs AVX2.
const ShortColumnSet* short_column_kernel_for(int32_t n);

}  // namespace engine

#endif
