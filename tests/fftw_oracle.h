// FFTW in long double as the oracle for large and multi-dimensional
// transforms and for the real series.
#ifndef TESTS_FFTW_ORACLE_H
#define TESTS_FFTW_ORACLE_H

#include <cstdint>
#include <vector>

#include "oracles.h"

namespace fftw_oracle {

// The multi-dimensional DFT of a row-major array of shape dims, with the
// kernel exp(sign * 2 pi i ...), unscaled.
std::vector<oracle::Complex> dft(const oracle::Series& x, const std::vector<int32_t>& dims, int sign);

// The one-dimensional DFT.
inline std::vector<oracle::Complex> dft(const oracle::Series& x, int sign) {
    return dft(x, {static_cast<int32_t>(x.re.size())}, sign);
}

// X[0 .. M/2] of M real samples, kernel exp(-2 pi i ...), unscaled.
std::vector<oracle::Complex> real_dft(const std::vector<double>& samples);

}  // namespace fftw_oracle

#endif
