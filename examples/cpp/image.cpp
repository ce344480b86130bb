// A low-pass filter on a 2-D image (48 x 64 real pixels) from C++: the real
// transform to the half spectrum (48 x 33), the high frequencies cleared,
// the inverse, divided by the pixel count; the checkerboard noise goes, the
// smooth image stays. The plans share their work among 2 threads.
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <vector>

#include <mixedradix/mixedradix.hpp>

int main() {
    constexpr std::size_t rows = 48, columns = 64, half = columns / 2 + 1;
    std::vector<double> image(rows * columns), smooth(rows * columns), filtered(rows * columns);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            smooth[r * columns + c] = std::cos(2 * std::numbers::pi * r / rows) * std::sin(2 * std::numbers::pi * 3.0 * c / columns);
            image[r * columns + c] = smooth[r * columns + c] + ((r + c) % 2 == 0 ? 0.1 : -0.1);
        }
    }
    const std::size_t shape[] = {rows, columns};
    mixedradix::plan forward = mixedradix::plan::r2c(shape);
    mixedradix::plan backward = mixedradix::plan::c2r(shape);
    forward.set_threads(2);
    backward.set_threads(2);
    std::vector<std::complex<double>> spectrum(forward.output_size());  // rows * half
    forward.execute(image, spectrum);
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t row_frequency = r <= rows / 2 ? r : rows - r;
        for (std::size_t c = 0; c < half; ++c) {
            if (row_frequency > rows / 4 || c > columns / 4) spectrum[r * half + c] = 0.0;
        }
    }
    backward.execute(spectrum, filtered);

    double worst = 0.0;
    for (std::size_t k = 0; k < filtered.size(); ++k) worst = std::fmax(worst, std::fabs(filtered[k] / (rows * columns) - smooth[k]));
    std::printf("the filtered image differs from the smooth one by at most %.2g\n", worst);
    return worst < 1e-14 ? 0 : 1;
}
