// The direct terms of a line's infinite and NaN entries (see chirp_nonfinite.h).
#include "transform/chirp_nonfinite.h"

namespace engine {

namespace {

// The sign (+1, 0 or -1) of cos(2 pi r / n) and sin(2 pi r / n), 0 <= r < n,
// from integers. The product of an infinity or a NaN with a nonzero factor
// depends only on the factor's sign, and the correctly rounded factors
// (exact_turn) are exactly zero at the quarter turns and nonzero with the
// true sign elsewhere: multiplying by the sign gives the product with the
// factor itself.
double cosine_sign(int64_t r, int64_t n) {
    const int64_t quarters = 4 * r;
    if (quarters == n || quarters == 3 * n) return 0.0;
    return quarters < n || quarters > 3 * n ? 1.0 : -1.0;
}

double sine_sign(int64_t r, int64_t n) {
    if (r == 0 || 2 * r == n) return 0.0;
    return 2 * r < n ? 1.0 : -1.0;
}

// X[k] += x[j] w^(jk) for one set-aside entry, k < n.
void add_entry_terms(const nonfinite_entry& e, int64_t n, double sign, double* real_part, double* imag_part,
                     int64_t base, int64_t step) {
    const bool real_set_aside = is_nonfinite(e.re);
    const bool imag_set_aside = is_nonfinite(e.im);
    int64_t r = 0;  // j k mod n
    int64_t at = base;
    for (int64_t k = 0; k < n; ++k, at += step) {
        const double c = cosine_sign(r, n);
        const double s = sign * sine_sign(r, n);
        if (real_set_aside) {
            if (c != 0.0) real_part[at] = real_part[at] + e.re * c;
            if (s != 0.0) imag_part[at] = imag_part[at] + e.re * s;
        }
        if (imag_set_aside) {
            if (s != 0.0) real_part[at] = real_part[at] - e.im * s;
            if (c != 0.0) imag_part[at] = imag_part[at] + e.im * c;
        }
        r += e.position;
        if (r >= n) r -= n;
    }
}

}  // namespace

bool find_nonfinite(const double* real_part, const double* imag_part, int64_t base, int64_t step, int32_t n,
                    nonfinite_entries& found) {
    found.count = 0;
    int64_t at = base;
    for (int32_t j = 0; j < n; ++j, at += step) {
        const double re = real_part[at];
        const double im = imag_part[at];
        if (!is_nonfinite(re) && !is_nonfinite(im)) continue;
        if (found.count == nonfinite_capacity) {
            found.count = 0;
            return false;
        }
        found.entry[found.count++] = {j, is_nonfinite(re) ? re : 0.0, is_nonfinite(im) ? im : 0.0};
    }
    return true;
}

void add_nonfinite_terms(const nonfinite_entries& found, int32_t n, int16_t direction, double* real_part,
                         double* imag_part, int64_t base, int64_t step) {
    const double sign = direction < 0 ? -1.0 : 1.0;
    for (int i = 0; i < found.count; ++i) add_entry_terms(found.entry[i], n, sign, real_part, imag_part, base, step);
}

}  // namespace engine
