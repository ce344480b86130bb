// FFTW in plain double as the peer of the accuracy tests: the figure our
// error is held to. Header-only, for the tests that link FFTW's double
// library.
#ifndef TESTS_FFTW_DOUBLE_H
#define TESTS_FFTW_DOUBLE_H

#include <fftw3.h>

#include <cstddef>

#include "oracles.h"

namespace fftw_double {

// The one-dimensional DFT of x by an FFTW_ESTIMATE plan, kernel
// exp(sign * 2 pi i ...), unscaled. The data go through fftw_malloc's
// array: FFTW's plan, and so its error, follows the alignment of the data,
// which differs between allocators (the sanitizer builds' and the others').
inline oracle::Series dft(const oracle::Series& x, int sign) {
    const int n = static_cast<int>(x.re.size());
    fftw_complex* const data = fftw_alloc_complex(static_cast<std::size_t>(n));
    fftw_plan plan = fftw_plan_dft_1d(n, data, data, sign, FFTW_ESTIMATE);
    for (int k = 0; k < n; ++k) {
        data[k][0] = x.re[k];
        data[k][1] = x.im[k];
    }
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    oracle::Series y = x;
    for (int k = 0; k < n; ++k) {
        y.re[k] = data[k][0];
        y.im[k] = data[k][1];
    }
    fftw_free(data);
    return y;
}

}  // namespace fftw_double

#endif
