// One-dimensional transform with a rank-n plan from C++: 1000 complex
// points, out of place, forward and back (the backward transform returns
// 1000 times the input). A refusal would be an exception with its reason.
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <vector>

#include <mixedradix/mixedradix.hpp>

int main() {
    constexpr std::size_t n = 1000;
    std::vector<std::complex<double>> x(n), spectrum(n), back(n);
    for (std::size_t k = 0; k < n; ++k) x[k] = std::polar(1.0, 2 * std::numbers::pi * 25.0 * k / n) + 0.5;

    const std::size_t shape[] = {n};
    const mixedradix::plan forward(shape, mixedradix::Direction::forward);
    const mixedradix::plan backward(shape, mixedradix::Direction::inverse);
    forward.execute(x, spectrum);
    backward.execute(spectrum, back);

    double worst = 0.0;
    for (std::size_t k = 0; k < n; ++k) worst = std::fmax(worst, std::abs(back[k] / double(n) - x[k]));
    std::printf("X[0] = %.1f, |X[25]| = %.1f, round trip error %.2g\n", spectrum[0].real(), std::abs(spectrum[25]),
                worst);
    return std::fabs(std::abs(spectrum[25]) - 1000.0) < 1e-9 && worst < 1e-14 ? 0 : 1;
}
