// Single-precision transforms on the engine's float plans (mixedradixf_):
// complex64 arrays of any strides, float32 real series.
#ifndef MIXEDRADIX_PYTHON_SINGLE_PRECISION_H
#define MIXEDRADIX_PYTHON_SINGLE_PRECISION_H

#include <complex>
#include <cstdint>
#include <vector>

namespace mixedradix_python {

// A strided array of complex or real elements: its shape and the distance
// between neighbours along each axis, in elements.
struct strided_shape {
    std::vector<std::int64_t> shape;
    std::vector<std::int64_t> strides;
};

// Transforms, unscaled, with sign `direction`, every axis of `axes` of the
// input into the output (same shape; the same array: in place). The other
// axes are the batch. One float plan covers the whole array, on up to
// `workers` threads. Throws std::invalid_argument (with the engine's reason)
// on a refusal, before any data changes; std::bad_alloc without memory.
// Runs without touching Python: the caller may release the GIL.
void transform_single(const std::complex<float>* in, const strided_shape& in_layout, std::complex<float>* out,
                      const strided_shape& out_layout, const std::vector<int>& axes, int direction,
                      std::int64_t workers);

// The half spectra (n / 2 + 1 values) of `lines` contiguous real lines of n
// samples, one after another in `out`; unscaled.
void real_forward_single(const float* in, std::complex<float>* out, std::int64_t lines, std::int64_t n,
                         std::int64_t workers);

// The inverse: n real samples (times n) per line from its n / 2 + 1 values;
// the input is left as it was.
void real_inverse_single(const std::complex<float>* in, float* out, std::int64_t lines, std::int64_t n,
                         std::int64_t workers);

}  // namespace mixedradix_python

#endif
