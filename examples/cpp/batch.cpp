// A batch from C++: 16 signals of 240 points in records of 256 complex values,
// transformed with one plan into rows of 240 (strides and distances as
// mixedradix::iodim). Signal s is a tone at bin 3 s + 1.
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <vector>

#include <mixedradix/mixedradix.hpp>

int main() {
    constexpr int64_t signals = 16, length = 240, record = 256;
    std::vector<std::complex<double>> records(signals * record, 42.0), spectra(signals * length);
    for (int64_t s = 0; s < signals; ++s) {
        for (int64_t k = 0; k < length; ++k) records[s * record + k] = std::polar(1.0, 2 * std::numbers::pi * (3.0 * s + 1) * k / length);
    }
    const mixedradix::iodim line[] = {{length, 1, 1}};
    const mixedradix::iodim batch[] = {{signals, record, length}};
    const mixedradix::plan plan(line, batch, mixedradix::Direction::forward);
    plan.execute(records, spectra);

    bool peaks_right = true;
    for (int64_t s = 0; s < signals; ++s) {
        int64_t peak = 0;
        for (int64_t k = 1; k < length; ++k) {
            if (std::abs(spectra[s * length + k]) > std::abs(spectra[s * length + peak])) peak = k;
        }
        peaks_right = peaks_right && peak == 3 * s + 1;
    }
    std::printf("16 spectra in one call: every peak %s\n", peaks_right ? "at its tone" : "WRONG");

    // The plan checks the arrays: too short a record array is refused.
    std::vector<std::complex<double>> too_short(signals * record - 17);
    try {
        plan.execute(too_short, spectra);
        return 1;
    } catch (const std::invalid_argument& refusal) {
        std::printf("refused: %s\n", refusal.what());
    }
    return peaks_right ? 0 : 1;
}
