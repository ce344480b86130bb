// Accuracy of the single-precision complex plans against length: relative
// rms error against FFTW in long double on random float data, beside FFTW's
// float transforms (fftwf_, ESTIMATE and MEASURE) on the same data, both
// signs (the table gives their mean). Short lengths run in batches of
// arrays so that every figure is a mean over at least 2^16 points. Prints a
// Markdown table; the last column says whether the plan computes in float
// (its bytes hold no double buffer). Not a test: nothing is asserted.
//
//   single_precision_accuracy [--seed S] [n ...]   (default: the table of lengths below)
//
// --seed: another set of random data (the default 0; the figures' spread
// between seeds shows how far a ratio near 1 is settled).
#include <fftw3.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "fftw_oracle.h"
#include "mixedradix/mixedradix.h"

namespace {

using Cf = std::complex<float>;

constexpr std::size_t measured_points = 1 << 16;
uint32_t seed_offset = 0;

std::vector<Cf> random_complex(std::size_t n, uint32_t seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<Cf> v(n);
    for (Cf& x : v) {
        const float re = uniform(generator);
        x = Cf(re, uniform(generator));
    }
    return v;
}

double rms_error(const std::vector<Cf>& got, const std::vector<oracle::Complex>& want) {
    long double num = 0;
    long double den = 0;
    for (std::size_t k = 0; k < want.size(); ++k) {
        const oracle::Complex g(got[k].real(), got[k].imag());
        num += std::norm(g - want[k]);
        den += std::norm(want[k]);
    }
    return static_cast<double>(std::sqrt(num / den));
}

std::vector<Cf> fftwf_run(const std::vector<Cf>& x, int n, int howmany, int sign, unsigned flags) {
    std::vector<Cf> in(x.size());
    std::vector<Cf> out(x.size());
    fftwf_plan p = fftwf_plan_many_dft(1, &n, howmany, reinterpret_cast<fftwf_complex*>(in.data()), nullptr, 1, n,
                                       reinterpret_cast<fftwf_complex*>(out.data()), nullptr, 1, n, sign, flags);
    in = x;  // MEASURE overwrites the arrays while planning
    fftwf_execute(p);
    fftwf_destroy_plan(p);
    return out;
}

void measure(int64_t n) {
    const std::size_t howmany = static_cast<std::size_t>(n) < measured_points ? measured_points / n : 1;
    const std::size_t total = static_cast<std::size_t>(n) * howmany;
    const std::vector<Cf> x = random_complex(total, static_cast<uint32_t>(n) * 7u + 1u + seed_offset * 1000003u);
    double ours = 0, estimate = 0, measured = 0;
    bool in_float = false;
    for (const int sign : {MIXEDRADIX_FORWARD, MIXEDRADIX_BACKWARD}) {
        std::vector<oracle::Complex> want;
        for (std::size_t b = 0; b < howmany; ++b) {
            oracle::Series s;
            for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
                s.re.push_back(x[b * n + j].real());
                s.im.push_back(x[b * n + j].imag());
            }
            const std::vector<oracle::Complex> one = fftw_oracle::dft(s, sign);
            want.insert(want.end(), one.begin(), one.end());
        }
        mixedradixf_plan* plan = nullptr;
        if (mixedradixf_plan_dft(&plan, 1, &n, static_cast<int64_t>(howmany), sign, 0) != MIXEDRADIX_OK) {
            std::printf("| %lld | plan refused |\n", static_cast<long long>(n));
            return;
        }
        in_float = mixedradixf_plan_bytes(plan) < sizeof(double) * 2 * total;
        std::vector<Cf> out(total);
        mixedradixf_execute_dft(plan, reinterpret_cast<const float*>(x.data()), reinterpret_cast<float*>(out.data()));
        mixedradixf_plan_destroy(plan);
        ours += rms_error(out, want) / 2;
        const int ni = static_cast<int>(n);
        const int hm = static_cast<int>(howmany);
        estimate += rms_error(fftwf_run(x, ni, hm, sign, FFTW_ESTIMATE), want) / 2;
        measured += rms_error(fftwf_run(x, ni, hm, sign, FFTW_MEASURE), want) / 2;
    }
    std::printf("| %lld | %.3g | %.3g | %.3g | %.3f | %s |\n", static_cast<long long>(n), ours, estimate, measured,
                ours / measured, in_float ? "float" : "double route");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int64_t> lengths;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--seed" && i + 1 < argc) {
            seed_offset = static_cast<uint32_t>(std::atoll(argv[++i]));
            continue;
        }
        lengths.push_back(std::atoll(argv[i]));
    }
    if (lengths.empty()) {
        lengths = {81,    243,   729,   2187,  6561,  19683, 59049, 177147, 125,   625,   3125,
                   15625, 78125, 343,   2401,  16807, 121,   1331,  14641,  169,   2197,  28561,
                   100,   1000,  10000, 100000, 7776,  1536,  3072,  6144,   768,   1080,  1200,
                   1800,  2000,  2160,  3000,  3600,  4000,  4320,  5000,  7200,  9000,  12000,
                   20000, 30000, 48000, 60000, 96000, 384,   96,    360,   480,   720,   1001};
    }
    std::printf("Relative rms error against FFTW in long double (random float data, mean of both signs)\n\n");
    std::printf("| n | mixedradixf_ | fftwf_ ESTIMATE | fftwf_ MEASURE | ours / MEASURE | computes |\n");
    std::printf("|---:|---:|---:|---:|---:|---|\n");
    for (const int64_t n : lengths) measure(n);
    return 0;
}
