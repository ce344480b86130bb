// Accuracy of the single-precision real plans (mixedradixf_plan_dft_r2c and
// _c2r) beside FFTW's float ones (fftwf_, FFTW_MEASURE, the same layout):
// relative rms error against FFTW in long double on the same float data,
// r2c of random reals in [-1, 1) and c2r of the float half spectra that
// r2c gave. Short shapes run on a batch of arrays (2^18 reals at least), so
// that a row is a mean over many arrays. Prints a Markdown table; the
// column "ours / fftwf" above 1 means a higher error than fftwf_'s.
//
//   single_real_accuracy [--quick]
#include <fftw3.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "mixedradix/mixedradix.h"

namespace {

using Cf = std::complex<float>;

// Sets the batch size: main divides this by the points of a shape and rounds down, so 1000 points
// give 262144 / 1000 = 262 arrays. Shapes of this size or larger run as one array.
constexpr std::size_t measured_reals = std::size_t{1} << 18;

// A fixed seed makes the generator repeat its sequence, so a rerun of the same build measures the
// same data.
std::vector<float> random_reals(std::size_t n, uint32_t seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v) x = uniform(generator);
    return v;
}

// sqrt(sum |got - want|^2 / sum |want|^2), `got` of count floats.
double rms_error(const float* got, const long double* want, std::size_t count) {
    // Summed in long double so that the accumulation adds next to nothing to float-sized errors. A
    // reference of zeros alone would divide by zero.
    long double num = 0;
    long double den = 0;
    for (std::size_t k = 0; k < count; ++k) {
        // Widening a float is exact, so the difference holds the float transform's error and not a
        // rounding made here.
        const long double d = static_cast<long double>(got[k]) - want[k];
        num += d * d;
        den += want[k] * want[k];
    }
    return static_cast<double>(std::sqrt(num / den));
}

// Relative errors without a unit; main divides ours by fftwf's for the ratio columns.
struct Row {
    double r2c_ours, r2c_fftwf, c2r_ours, c2r_fftwf;
};

// The four errors of one shape, `howmany` arrays of it back to back.
Row measure(const std::vector<int>& dims, int howmany) {
    std::size_t reals = static_cast<std::size_t>(howmany);
    for (int d : dims) reals *= static_cast<std::size_t>(d);
    const int length = dims.back();
    const std::size_t rows = reals / static_cast<std::size_t>(length);
    // A real transform keeps length / 2 + 1 complex values along the last dimension, the rest
    // following by conjugate symmetry. For four arrays of 64x1000: 256000 reals, 256 rows, 501
    // values a row, 128256 in spectra.
    const std::size_t half = static_cast<std::size_t>(length / 2 + 1);
    const std::size_t spectra = rows * half;
    const int rank = static_cast<int>(dims.size());
    // Distances between neighbouring arrays for FFTW, counted in elements of their own side: reals
    // here, complex values in per_spectra. For 64x1000 they are 64000 and 64 * 501 = 32064.
    const int per_real = static_cast<int>(reals / static_cast<std::size_t>(howmany));
    const int per_spectra = static_cast<int>(spectra / static_cast<std::size_t>(howmany));
    // The seed follows from the total count, so shapes with equal totals get the same data, such
    // as 512 and 1024 points, both batched to 262144 reals.
    const std::vector<float> x = random_reals(reals, static_cast<uint32_t>(reals) + 17u);

    std::vector<int64_t> n64(dims.begin(), dims.end());
    mixedradixf_plan* forward = nullptr;
    mixedradixf_plan* inverse = nullptr;
    mixedradixf_plan_dft_r2c(&forward, rank, n64.data(), howmany, 0);
    mixedradixf_plan_dft_c2r(&inverse, rank, n64.data(), howmany, 0);
    std::vector<Cf> ours(spectra);
    mixedradixf_execute_r2c(forward, x.data(), reinterpret_cast<float*>(ours.data()));

    std::vector<float> f_in(reals);
    std::vector<Cf> f_out(spectra);
    fftwf_plan pf = fftwf_plan_many_dft_r2c(rank, dims.data(), howmany, f_in.data(), nullptr, 1, per_real,
                                            reinterpret_cast<fftwf_complex*>(f_out.data()), nullptr, 1, per_spectra,
                                            FFTW_MEASURE);
    // Filled after planning because FFTW_MEASURE overwrites the arrays. The sizes are equal, so
    // the assignment reuses the storage whose address the plan holds.
    f_in = x;
    fftwf_execute(pf);

    // The reference input can be filled before planning, since FFTW_ESTIMATE leaves the arrays
    // untouched.
    std::vector<long double> l_in(x.begin(), x.end());
    std::vector<long double> l_out(2 * spectra);
    fftwl_plan pl = fftwl_plan_many_dft_r2c(rank, dims.data(), howmany, l_in.data(), nullptr, 1, per_real,
                                            reinterpret_cast<fftwl_complex*>(l_out.data()), nullptr, 1, per_spectra,
                                            FFTW_ESTIMATE);
    fftwl_execute(pl);
    Row row{};
    // Complex values are compared as pairs of floats, hence the count of 2 * spectra.
    row.r2c_ours = rms_error(reinterpret_cast<const float*>(ours.data()), l_out.data(), 2 * spectra);
    row.r2c_fftwf = rms_error(reinterpret_cast<const float*>(f_out.data()), l_out.data(), 2 * spectra);

    // c2r of our float spectra (its DC and Nyquist imaginary parts are 0).
    std::vector<float> back(reals);
    mixedradixf_execute_c2r(inverse, reinterpret_cast<const float*>(ours.data()), back.data());
    std::vector<Cf> fc_in(spectra);
    std::vector<float> fc_out(reals);
    fftwf_plan pfc =
        fftwf_plan_many_dft_c2r(rank, dims.data(), howmany, reinterpret_cast<fftwf_complex*>(fc_in.data()), nullptr, 1,
                                per_spectra, fc_out.data(), nullptr, 1, per_real, FFTW_MEASURE);
    // Again after the MEASURE planning, and into a separate copy: FFTW's c2r may destroy its
    // input, while ours is read once more below for the reference.
    fc_in = ours;
    fftwf_execute(pfc);
    std::vector<long double> lc_in(2 * spectra);
    // The reference starts from the rounded float spectra, not from l_out, so the c2r figures
    // leave out the error already made by r2c.
    for (std::size_t k = 0; k < spectra; ++k) {
        lc_in[2 * k] = ours[k].real();
        lc_in[2 * k + 1] = ours[k].imag();
    }
    std::vector<long double> lc_out(reals);
    fftwl_plan plc = fftwl_plan_many_dft_c2r(rank, dims.data(), howmany, reinterpret_cast<fftwl_complex*>(lc_in.data()),
                                             nullptr, 1, per_spectra, lc_out.data(), nullptr, 1, per_real,
                                             FFTW_ESTIMATE);
    fftwl_execute(plc);
    // Outputs are compared unscaled. FFTW's c2r omits the division by the number of points, so our
    // plan has to follow the same convention for this figure to mean anything.
    row.c2r_ours = rms_error(back.data(), lc_out.data(), reals);
    row.c2r_fftwf = rms_error(fc_out.data(), lc_out.data(), reals);

    fftwf_destroy_plan(pf);
    fftwf_destroy_plan(pfc);
    fftwl_destroy_plan(pl);
    fftwl_destroy_plan(plc);
    mixedradixf_plan_destroy(forward);
    mixedradixf_plan_destroy(inverse);
    return row;
}

// Writes the form the command line accepts: {125, 250} becomes 125x250.
std::string shape_name(const std::vector<int>& dims) {
    std::string s;
    for (int d : dims) {
        if (!s.empty()) s += 'x';
        s += std::to_string(d);
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    // Recognised as the first argument only; in a later place it is parsed as a shape and ends the
    // run with status 2.
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    std::vector<std::vector<int>> shapes;
    if (quick) {
        shapes = {{512}, {64, 1000}};
    } else if (argc > 1) {
        // Shapes from the command line: 250 125x250 ...
        for (int a = 1; a < argc; ++a) {
            std::vector<int> dims;
            for (const char* p = argv[a]; *p != '\0';) {
                char* end = nullptr;
                const long d = std::strtol(p, &end, 10);
                // No digits leaves end at p, so this test also guarantees that the loop advances.
                // The upper bound keeps the cast to int exact, and strtol's overflow result fails
                // it too.
                if (end == p || d < 1 || d > (1 << 24)) {
                    std::fprintf(stderr, "not a shape: %s\n", argv[a]);
                    return 2;
                }
                dims.push_back(static_cast<int>(d));
                // For 125x250 the first pass stops at the x and steps over it; the second stops at
                // the terminator, which ends the loop.
                p = *end == 'x' ? end + 1 : end;
            }
            shapes.push_back(dims);
        }
    } else {
        for (int n = 2; n <= (1 << 20); n *= 2) shapes.push_back({n});
        for (int n : {1000, 1536, 4096 * 3, 97 * 2, 250, 686, 4394, 6250, 156250}) shapes.push_back({n});
        // Includes a middle dimension of 1 and a last length of 2, where the half spectrum has 2 /
        // 2 + 1 = 2 values, as many as the reals of a row.
        shapes.insert(shapes.end(), {{256, 512}, {512, 1024}, {1024, 1024}, {256, 1, 256}, {3, 512}, {256, 2}, {125, 250}, {343, 686},
                                     {8, 4096}, {4096, 8}});
    }
    std::printf("Relative rms error against FFTW long double, float data (r2c of reals in [-1, 1); c2r of those\n"
                "spectra); fftwf_ with FFTW_MEASURE\n\n");
    std::printf("| shape | arrays | r2c ours | r2c fftwf_ | ours / fftwf | c2r ours | c2r fftwf_ | ours / fftwf |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const std::vector<int>& dims : shapes) {
        std::size_t points = 1;
        for (int d : dims) points *= static_cast<std::size_t>(d);
        // The quotient is at least 1 because points is smaller here: 64x1000 gives 262144 / 64000
        // = 4 arrays, and 156250 gives 1.
        const int howmany = points < measured_reals ? static_cast<int>(measured_reals / points) : 1;
        const Row r = measure(dims, howmany);
        std::printf("| %s | %d | %.3g | %.3g | %.2f | %.3g | %.3g | %.2f |\n", shape_name(dims).c_str(), howmany,
                    r.r2c_ours, r.r2c_fftwf, r.r2c_ours / r.r2c_fftwf, r.c2r_ours, r.c2r_fftwf,
                    r.c2r_ours / r.c2r_fftwf);
    }
    return 0;
}
