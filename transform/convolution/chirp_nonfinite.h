// Infinite and NaN entries of a line that runs as a convolution. The
// convolution carries every input point into every output point through
// sums whose terms cancel, so one infinity would come out as inf - inf = NaN
// nearly everywhere. A direct transform X[k] = sum_j x[j] w^(jk) passes a
// non-finite x[j] to X[k] only through the components of w^(jk): an infinity
// with the sign of the product, a NaN as NaN, nothing through a component
// that is exactly zero (at the quarter turns of jk / n, k = 0 among them),
// as the butterflies of the served lengths do. So the line's non-finite components
// are set aside, the rest goes through the convolution, and the set-aside
// components' terms are added to its result.
#ifndef MIXEDRADIX_CHIRP_NONFINITE_H
#define MIXEDRADIX_CHIRP_NONFINITE_H

#include <cmath>
#include <cstdint>

namespace engine {

// Entries set aside per line at most, the budget of the direct terms: a
// fixed buffer on the caller's stack holds them, and they cost one more
// pass of the convolution's first transform and up to nonfinite_capacity * n
// steps of a few operations (measured by bench/any_length_timing
// --nonfinite: 1.5 to 2 times an all-finite call with one such entry, up to
// about 5 times with 16). A line with more goes through the convolution as
// it is: most of its result is NaN (with that many non-finite entries, most
// of a direct transform's result is NaN too).
constexpr int nonfinite_capacity = 16;

struct nonfinite_entry {
    int64_t position;  // j, 0 <= j < n
    double re, im;     // the non-finite components; a finite one is 0 (it goes through the convolution)
};

struct nonfinite_entries {
    int count = 0;
    nonfinite_entry entry[nonfinite_capacity];
};

// True for an infinity or a NaN.
inline bool is_nonfinite(double v) { return !std::isfinite(v); }

// The part of a component that goes through the convolution.
inline double finite_part(double v) { return std::isfinite(v) ? v : 0.0; }

// Records the entries of the line (n points, point j at index base + j * step
// of both arrays) that have a non-finite component. True when there are
// some, at most nonfinite_capacity; otherwise false, with found.count 0.
bool find_nonfinite(const double* real_part, const double* imag_part, int64_t base, int64_t step, int32_t n,
                    nonfinite_entries& found);

// Adds to every output point X[k] of the line (the same indices) the terms
// x[j] w^(jk) of the entries set aside, w = exp(sign 2 pi i / n) with the
// sign of direction: (xr c - xi s, xr s + xi c) product by product, each
// product with an exact zero component of w^(jk) left out.
void add_nonfinite_terms(const nonfinite_entries& found, int32_t n, int16_t direction, double* real_part,
                         double* imag_part, int64_t base, int64_t step);

}  // namespace engine

#endif
