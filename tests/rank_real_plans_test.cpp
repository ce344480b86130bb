// The rank-n real plans against FFTW in double: ranks 1 to 3, even and odd
// last lengths (1 and 2 included), batches, in and out of place, forward
// against FFTW's r2c and backward against its c2r on the same half spectra;
// the input of an inverse out of place left as it was; the same with the
// engine's extent and blocks made small.
#include <gtest/gtest.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "transform/plan_v2/layered_plan.h"

namespace {

// Measured below 2e-15 over the table; as for the complex plans.
constexpr double fftw_agreement = 1e-14;

struct Shape {
    std::vector<int64_t> n;
    int64_t howmany;
};

std::string label_of(const Shape& s, bool in_place) {
    std::string text = in_place ? "in place, shape" : "out of place, shape";
    for (int64_t d : s.n) {
        text += ' ';
        text += std::to_string(d);
    }
    text += ", batch ";
    text += std::to_string(s.howmany);
    return text;
}

std::vector<Shape> shapes() {
    return {{{16}, 1},        {{15}, 1},         {{1}, 3},          {{2}, 4},          {{3}, 2},
            {{1000}, 1},      {{1001}, 2},       {{97}, 1},         {{194}, 3},        {{65536}, 1},
            {{8, 10}, 1},     {{8, 9}, 2},       {{12, 1}, 2},      {{1, 14}, 2},      {{30, 31}, 1},
            {{64, 64}, 1},    {{6, 5, 8}, 1},    {{5, 7, 9}, 2},    {{4, 6, 1}, 1},    {{3, 98, 10}, 1}};
}

struct Sizes {
    int64_t rows;   // howmany times the other dimensions
    int64_t length; // the last dimension
    int64_t half;   // its half spectrum
    int64_t points; // the product of the lengths
};

Sizes sizes_of(const Shape& s) {
    Sizes z{s.howmany, s.n.back(), s.n.back() / 2 + 1, 1};
    for (std::size_t d = 0; d + 1 < s.n.size(); ++d) z.rows *= s.n[d];
    for (int64_t d : s.n) z.points *= d;
    return z;
}

std::vector<double> random_reals(std::size_t count, uint32_t seed) {
    std::mt19937_64 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> v(count);
    for (double& x : v) x = uniform(generator);
    return v;
}

std::vector<int> fftw_n(const Shape& s) { return std::vector<int>(s.n.begin(), s.n.end()); }

// FFTW's half spectra of contiguous real arrays.
std::vector<double> fftw_r2c(const Shape& s, std::vector<double> reals) {
    const Sizes z = sizes_of(s);
    std::vector<double> out(static_cast<std::size_t>(2 * z.rows * z.half));
    const std::vector<int> n = fftw_n(s);
    fftw_plan plan = fftw_plan_many_dft_r2c(static_cast<int>(n.size()), n.data(), static_cast<int>(s.howmany),
                                            reals.data(), nullptr, 1, static_cast<int>(z.points),
                                            reinterpret_cast<fftw_complex*>(out.data()), nullptr, 1,
                                            static_cast<int>(z.rows / s.howmany * z.half), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

// FFTW's real arrays from half spectra (on a copy: FFTW's c2r overwrites its input).
std::vector<double> fftw_c2r(const Shape& s, std::vector<double> spectra) {
    const Sizes z = sizes_of(s);
    std::vector<double> out(static_cast<std::size_t>(z.rows * z.length));
    const std::vector<int> n = fftw_n(s);
    fftw_plan plan = fftw_plan_many_dft_c2r(static_cast<int>(n.size()), n.data(), static_cast<int>(s.howmany),
                                            reinterpret_cast<fftw_complex*>(spectra.data()), nullptr, 1,
                                            static_cast<int>(z.rows / s.howmany * z.half), out.data(), nullptr, 1,
                                            static_cast<int>(z.points), FFTW_ESTIMATE);
    fftw_execute(plan);
    fftw_destroy_plan(plan);
    return out;
}

double relative_max_error(const std::vector<double>& got, const std::vector<double>& want) {
    double worst = 0.0;
    double sum = 0.0;
    for (std::size_t k = 0; k < want.size(); ++k) {
        worst = std::max(worst, std::fabs(got[k] - want[k]));
        sum += want[k] * want[k];
    }
    return worst / std::sqrt(sum / static_cast<double>(want.size()));
}

// Rows of `width` doubles at a pitch of 2 * half doubles (in place) and back.
std::vector<double> padded(const std::vector<double>& rows, const Sizes& z, int64_t width, double fill) {
    std::vector<double> out(static_cast<std::size_t>(z.rows * 2 * z.half), fill);
    for (int64_t r = 0; r < z.rows; ++r) {
        std::copy_n(rows.begin() + r * width, width, out.begin() + r * 2 * z.half);
    }
    return out;
}
std::vector<double> unpadded(const std::vector<double>& rows, const Sizes& z, int64_t width) {
    std::vector<double> out(static_cast<std::size_t>(z.rows * width));
    for (int64_t r = 0; r < z.rows; ++r) {
        std::copy_n(rows.begin() + r * 2 * z.half, width, out.begin() + r * width);
    }
    return out;
}

mixedradix_plan* real_plan(bool forward, const Shape& s, unsigned flags) {
    mixedradix_plan* plan = nullptr;
    const int rank = static_cast<int>(s.n.size());
    const int status = forward ? mixedradix_plan_dft_r2c(&plan, rank, s.n.data(), s.howmany, flags)
                               : mixedradix_plan_dft_c2r(&plan, rank, s.n.data(), s.howmany, flags);
    EXPECT_EQ(status, MIXEDRADIX_OK) << label_of(s, false) << ": " << mixedradix_status_message(status);
    return plan;
}

// Both directions of every shape, in and out of place, against FFTW.
void expect_fftw_results(unsigned flags, double bound) {
    uint32_t seed = 3;
    for (const Shape& s : shapes()) {
        const Sizes z = sizes_of(s);
        const std::vector<double> reals = random_reals(static_cast<std::size_t>(z.rows * z.length), ++seed);
        const std::vector<double> spectra = fftw_r2c(s, reals);
        const std::vector<double> back = fftw_c2r(s, spectra);
        mixedradix_plan* forward = real_plan(true, s, flags);
        mixedradix_plan* inverse = real_plan(false, s, flags);
        if (forward == nullptr || inverse == nullptr) continue;
        for (bool in_place : {false, true}) {
            const std::string what = label_of(s, in_place);
            std::vector<double> got(spectra.size(), 7.25);
            if (in_place) {
                got = padded(reals, z, z.length, 7.25);
                mixedradix_execute_r2c(forward, got.data(), got.data());
            } else {
                mixedradix_execute_r2c(forward, reals.data(), got.data());
            }
            EXPECT_LE(relative_max_error(got, spectra), bound) << "forward, " << what;

            std::vector<double> input = spectra;
            std::vector<double> real_out;
            if (in_place) {
                mixedradix_execute_c2r(inverse, input.data(), input.data());
                real_out = unpadded(input, z, z.length);
            } else {
                real_out.assign(back.size(), 7.25);
                mixedradix_execute_c2r(inverse, input.data(), real_out.data());
                EXPECT_EQ(input, spectra) << "the inverse changed its input, " << what;
            }
            EXPECT_LE(relative_max_error(real_out, back), bound) << "backward, " << what;
        }
        mixedradix_plan_destroy(forward);
        mixedradix_plan_destroy(inverse);
    }
}

TEST(RankRealPlans, ForwardAndBackwardGiveFftwResults) { expect_fftw_results(0, fftw_agreement); }

// The faithful arithmetic on these small lengths: within its own promise.
TEST(RankRealPlans, FaithfulPlansGiveFftwResults) {
    expect_fftw_results(MIXEDRADIX_FAITHFUL | MIXEDRADIX_ANY_LENGTH, 1e-13);
}

TEST(RankRealPlans, ChunkedRowsAndSmallBlocksGiveFftwResults) {
    const engine::layered::LayeredTuning saved = engine::layered::layered_tuning;
    engine::layered::layered_tuning = {1 << 19, 16, 100, 40};
    expect_fftw_results(0, fftw_agreement);
    engine::layered::layered_tuning = saved;
}

// The imaginary parts that a real array's spectrum cannot have (coefficient 0,
// and the middle one of an even length) are ignored, as FFTW ignores them.
TEST(RankRealPlans, BackwardIgnoresImaginaryPartsOfRealCoefficients) {
    for (int64_t length : {16, 15, 2}) {
        const Shape s{{length}, 2};
        const Sizes z = sizes_of(s);
        std::vector<double> spectra = random_reals(static_cast<std::size_t>(2 * z.rows * z.half), 5);
        const std::vector<double> want = fftw_c2r(s, spectra);
        mixedradix_plan* inverse = real_plan(false, s, 0);
        std::vector<double> got(want.size());
        mixedradix_execute_c2r(inverse, spectra.data(), got.data());
        mixedradix_plan_destroy(inverse);
        EXPECT_LE(relative_max_error(got, want), fftw_agreement) << length;
    }
}

}  // namespace
