// Independent references for the engine tests: a long-double direct DFT,
// error measures, seeded data, and a child process that records how a call
// that may end the process ended.
#ifndef TESTS_ORACLES_H
#define TESTS_ORACLES_H

#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "transform/engine_internal.h"
#include "transform/transform.h"

// The record of the last transform on this thread, copied from the engine's
// observer (installed by the oracles before main runs): the engine itself
// keeps no state between calls.
using engine::TransformState;
extern thread_local TransformState transform_state;

namespace oracle {

using Complex = std::complex<long double>;

// A complex series in the engine's split layout.
struct Series {
    std::vector<double> re;
    std::vector<double> im;
};

// n complex values with components uniform in [-1, 1), from a fixed seed.
Series random_series(std::size_t n, uint32_t seed);

// X[k] = sum_j x[j] exp(sign * 2 pi i j k / n), in long double.
std::vector<Complex> direct_dft(const Series& x, int sign);

// One output point of the same sum.
Complex direct_dft_point(const Series& x, int sign, std::size_t k);

// sqrt(sum |got - want|^2 / sum |want|^2).
double relative_rms_error(const Series& got, const std::vector<Complex>& want);

// Largest |got - want| over all components, relative to the rms of want.
double relative_max_error(const Series& got, const Series& want);

// The engine's accuracy promise, for random data of length n. The rotation
// pairs come from a recurrence whose phase error grows by about one rounding
// per step, so beyond a few thousand points the error grows linearly with n;
// below that it grows like log2(n). Measured on random data (worst over the
// powers of 2 to 23 and mixed lengths up to 2^24): rms error of the forward
// transform about 1.4e-19 * n at large n, worst round-trip element error
// about 5.7e-19 * n (0.8e-18 * n for 5^10); both bounds hold with a margin
// of 3 or more there, and of 2 or more at every length measured.
inline double rms_error_bound(int64_t n) {
    return 6e-16 * std::log2(static_cast<double>(n)) + 6e-19 * static_cast<double>(n);
}
inline double round_trip_bound(int64_t n) {
    return 2e-15 * std::log2(static_cast<double>(n)) + 3e-18 * static_cast<double>(n);
}

// Transforms contiguous data of length n in place.
void transform(Series& x, int16_t direction);

// How a call that may end the process ended, run in a child process over
// shared copies of the arrays: exit status (or -1 if it returned), what it
// printed on standard output, the arrays and the engine state afterwards.
struct ChildOutcome {
    int status = -1;
    std::string output;
    Series after;
    TransformState state{};
};
ChildOutcome run_in_child(const Series& before,
                          const std::function<void(double* re, double* im)>& call);

}  // namespace oracle

#endif
