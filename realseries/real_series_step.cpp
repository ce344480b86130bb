// Split of a packed complex transform into the transform of a real series,
// and the merge back.
#include "realseries/realseries.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

constexpr double half_pi = 1.5707963267948966;
constexpr double two = 2.0;
constexpr double half = 0.5;
constexpr int status_invalid_arguments = 1;
constexpr uint32_t largest_half_length = std::numeric_limits<int32_t>::max();

}  // namespace

// Combines every pair of positions j and N - j (j = 0 .. N/2): position j gets
// the sum of the pair's even part and its odd part turned by the current
// angle, position N - j the conjugate of their difference. Forward, the angle
// runs from 0 by +pi/N; inverse, from pi by -pi/N, which undoes the forward map
// up to a factor 2.
extern "C" void real_series_step(double* real_part, double* imag_part, uint32_t half_length,
                                 int16_t direction) {
    if (half_length == 0 || half_length > largest_half_length) {
        std::fputs("invalid real series arguments\n", stdout);
        std::fflush(stdout);
        std::exit(status_invalid_arguments);
    }
    const int32_t n = static_cast<int32_t>(half_length);
    const int32_t h = static_cast<int32_t>(half_length >> 1);
    const double theta = half_pi / static_cast<double>(n);
    const double c1 = (std::sin(theta) * two) * std::sin(theta);
    double s1 = std::sin(theta + theta);
    double s = 0.0;
    double c;
    if (direction >= 0) {
        c = -1.0;
        s1 = -s1;
    } else {
        c = 1.0;
        real_part[n] = real_part[0];
        imag_part[n] = imag_part[0];
    }

    for (int32_t j = 0; j <= h; ++j) {
        const int32_t k = n - j;
        const double a_j = real_part[j];
        const double a_k = real_part[k];
        const double b_j = imag_part[j];
        const double b_k = imag_part[k];
        const double sum_re = a_j + a_k;
        const double sum_im = b_j + b_k;
        const double diff_im = b_j - b_k;
        const double diff_re = a_k - a_j;
        const double rot_re = c * sum_im + s * diff_re;
        const double rot_im = c * diff_re - s * sum_im;
        imag_part[k] = rot_im - diff_im;
        imag_part[j] = rot_im + diff_im;
        real_part[k] = sum_re - rot_re;
        real_part[j] = sum_re + rot_re;

        const double cn = c - (c1 * c + s1 * s);
        const double sn = s + (s1 * c - c1 * s);
        const double g = half / (cn * cn + sn * sn) + half;
        c = cn * g;
        s = sn * g;
    }
}
