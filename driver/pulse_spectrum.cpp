// Closed-form spectrum of the rectangular pulse.
#include "driver/pulse_spectrum.h"

#include <cmath>

namespace {
constexpr double pi = 3.141592653589793;
}

// |sum_{s<W} exp(-i*pi*k*s*2/L)| / L = (sin(W*d) / sin(d)) / L, d = k*pi/L;
// W/L where the sines vanish (k = 0 or k = L).
double pulse_magnitude(uint32_t k, uint32_t width, uint32_t series_length) {
    const double d = (static_cast<double>(k) * pi) / static_cast<double>(series_length);
    if (k == 0 || k == series_length) {
        return static_cast<double>(width) / static_cast<double>(series_length);
    }
    const double wd = static_cast<double>(width) * d;
    const double ratio = std::sin(wd) / std::sin(d);
    return ratio / static_cast<double>(series_length);
}

// The linear phase of the pulse's centre, -((W - 1) * pi * k) / L, with W - 1
// formed in unsigned 32-bit arithmetic.
double pulse_phase(uint32_t k, uint32_t width, uint32_t series_length) {
    const uint32_t width_less_one = width - 1u;
    const double quotient = ((static_cast<double>(width_less_one) * pi) * static_cast<double>(k)) /
                            static_cast<double>(series_length);
    return -quotient;
}
