// The direct terms of a line's infinite and NaN entries (see chirp_nonfinite.h).
#include "transform/convolution/chirp_nonfinite.h"

namespace engine {

namespace {

// The signs (+1, 0 or -1) of cos and sin of a quarter turn times t / n,
// 0 <= t < 4n (t = 4r for the angle 2 pi r / n), from integers. The product
// of an infinity or a NaN with a nonzero factor depends only on the factor's
// sign, and the correctly rounded factors (exact_turn) are exactly zero at
// the quarter turns and nonzero with the true sign elsewhere: multiplying by
// the sign gives the product with the factor itself.
inline double cosine_sign(int64_t t, int64_t n) {
    if (t == n || t == 3 * n) return 0.0;
    return t < n || t > 3 * n ? 1.0 : -1.0;
}

inline double sine_sign(int64_t t, int64_t n) {
    if (t == 0 || t == 2 * n) return 0.0;
    return t < 2 * n ? 1.0 : -1.0;
}

// X[k] += v u[k] for k < n, u[k] = w^(jk), or i w^(jk) = w^(jk + n/4) when
// first is that quarter turn (n, or 3n for the negative sign): (re, im) +=
// (v c, v s) for the signs (c, s) of u[k], each product with a zero sign
// left out. The angle runs in quarters of a turn: t = 4 (jk mod n) + first,
// modulo 4n.
void add_rotated_terms(double v, int64_t first, int64_t position, int64_t n, double sign, double* real_part,
                       double* imag_part, int64_t base, int64_t step) {
    const int64_t turn = 4 * n;
    const int64_t advance = 4 * position;
    int64_t t = first;
    int64_t at = base;
    for (int64_t k = 0; k < n; ++k, at += step) {
        const double c = cosine_sign(t, n);
        const double s = sign * sine_sign(t, n);
        if (c != 0.0) real_part[at] = real_part[at] + v * c;
        if (s != 0.0) imag_part[at] = imag_part[at] + v * s;
        t += advance;
        if (t >= turn) t -= turn;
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
    return found.count > 0;
}

void add_nonfinite_terms(const nonfinite_entries& found, int32_t n, int16_t direction, double* real_part,
                         double* imag_part, int64_t base, int64_t step) {
    const double sign = direction < 0 ? -1.0 : 1.0;
    const int64_t quarter = direction < 0 ? 3 * static_cast<int64_t>(n) : n;  // i w^(jk) = w^(jk + n/4)
    for (int i = 0; i < found.count; ++i) {
        const nonfinite_entry& e = found.entry[i];
        // x[j] w^(jk) = xr w^(jk) + xi i w^(jk)
        if (is_nonfinite(e.re)) add_rotated_terms(e.re, 0, e.position, n, sign, real_part, imag_part, base, step);
        if (is_nonfinite(e.im)) {
            add_rotated_terms(e.im, quarter, e.position, n, sign, real_part, imag_part, base, step);
        }
    }
}

}  // namespace engine
