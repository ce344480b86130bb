// The spectrum of a real signal from C++: 1001 samples of two tones, their
// half spectrum (501 coefficients), the loudest bin, and the signal back.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <vector>

#include <mixedradix/mixedradix.hpp>

// Plans both directions, runs samples to spectrum and back, then turns the peak bin and the round
// trip error into the exit status.
int main() {
    constexpr std::size_t n = 1001;
    std::vector<double> samples(n), back(n);
    for (std::size_t t = 0; t < n; ++t) {
        samples[t] = 3.0 * std::cos(2 * std::numbers::pi * 50.0 * t / n) + std::sin(2 * std::numbers::pi * 120.0 * t / n);
    }
    // Both plans take the real length: 501 coefficients would fit 1000 samples as well as 1001.
    const std::size_t shape[] = {n};
    const mixedradix::plan forward = mixedradix::plan::r2c(shape);
    const mixedradix::plan backward = mixedradix::plan::c2r(shape);
    std::vector<std::complex<double>> spectrum(n / 2 + 1);
    forward.execute(samples, spectrum);
    backward.execute(spectrum, back);

    // Complex values have no order, so magnitudes are compared; amplitude 3 gives 3 * 1001 / 2 =
    // 1501.5 at bin 50, against 500.5 at bin 120.
    const auto loudest = std::max_element(spectrum.begin(), spectrum.end(),
                                          [](auto a, auto b) { return std::abs(a) < std::abs(b); }) - spectrum.begin();
    double worst = 0.0;
    // The round trip returns n times the samples, hence the division.
    for (std::size_t t = 0; t < n; ++t) worst = std::fmax(worst, std::fabs(back[t] / double(n) - samples[t]));
    std::printf("loudest bin %td (|X| = %.1f); round trip error %.2g\n", loudest, std::abs(spectrum[loudest]), worst);
    return loudest == 50 && worst < 1e-14 ? 0 : 1;
}
