// The single-precision rank-n plans (mixedradixf_) against FFTW in long
// double, their error beside FFTW's own float transforms (fftwf_, ESTIMATE)
// on the same float data: complex lengths of every kind (the any-length
// path's primes included), ranks 1 to 3, split and interleaved, guru strides,
// real transforms in and out of place, threads; and the refusals.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "fftw_oracle.h"
#include "mixedradix/mixedradix.h"
#include "mixedradix/mixedradix.hpp"
#include "transform/kernels/float_rows_switch.h"
#include "transform/simd/lanes.h"

namespace {

using Cf = std::complex<float>;
using Cl = oracle::Complex;

std::mutex fftwf_planner;  // FFTW's planner is not thread-safe

// n values uniform in [-1, 1), from a fixed seed.
std::vector<float> random_floats(std::size_t n, uint32_t seed) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v) x = uniform(generator);
    return v;
}

std::vector<Cf> random_complex(std::size_t n, uint32_t seed) {
    const std::vector<float> parts = random_floats(2 * n, seed);
    std::vector<Cf> v(n);
    for (std::size_t k = 0; k < n; ++k) v[k] = Cf(parts[2 * k], parts[2 * k + 1]);
    return v;
}

// The long-double transform of float data (converted exactly).
std::vector<Cl> oracle_dft(const std::vector<Cf>& x, const std::vector<int32_t>& dims, int sign) {
    oracle::Series s;
    for (const Cf& v : x) {
        s.re.push_back(v.real());
        s.im.push_back(v.imag());
    }
    return fftw_oracle::dft(s, dims, sign);
}

// sqrt(sum |got - want|^2 / sum |want|^2) over the first want.size() values.
template <typename C>
double rms_error(const std::vector<C>& got, const std::vector<Cl>& want) {
    long double num = 0;
    long double den = 0;
    for (std::size_t k = 0; k < want.size(); ++k) {
        const Cl g(got[k].real(), got[k].imag());
        num += std::norm(g - want[k]);
        den += std::norm(want[k]);
    }
    return den == 0 ? static_cast<double>(num) : static_cast<double>(std::sqrt(num / den));
}

// FFTW's float complex transform of the same data (ESTIMATE, out of place;
// x holds `howmany` arrays one after another).
std::vector<Cf> fftwf_dft(const std::vector<Cf>& x, const std::vector<int32_t>& dims, int sign, int howmany = 1) {
    std::vector<Cf> in = x;
    std::vector<Cf> out(x.size());
    const int dist = static_cast<int>(x.size()) / howmany;
    fftwf_plan p;
    {
        std::lock_guard<std::mutex> lock(fftwf_planner);
        p = fftwf_plan_many_dft(static_cast<int>(dims.size()), dims.data(), howmany,
                                reinterpret_cast<fftwf_complex*>(in.data()), nullptr, 1, dist,
                                reinterpret_cast<fftwf_complex*>(out.data()), nullptr, 1, dist, sign, FFTW_ESTIMATE);
    }
    fftwf_execute(p);
    {
        std::lock_guard<std::mutex> lock(fftwf_planner);
        fftwf_destroy_plan(p);
    }
    return out;
}

std::vector<int64_t> lengths64(const std::vector<int32_t>& dims) { return {dims.begin(), dims.end()}; }

std::size_t product(const std::vector<int32_t>& dims) {
    std::size_t p = 1;
    for (int32_t d : dims) p *= static_cast<std::size_t>(d);
    return p;
}

// Bitwise equality of float arrays (NaN-free data).
template <typename T>
bool same_bits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(T) * a.size()) == 0;
}

struct ComplexCase {
    std::vector<int32_t> dims;
};

// The rms error a plan stays below: rounded once from the double engine,
// about half a float ulp; computed in float (the plan holds no double
// buffer), growing with the square root of the passes.
double error_bound(const std::vector<int32_t>& dims, bool in_float) {
    if (!in_float) return 1e-7;
    const double passes = std::log2(static_cast<double>(product(dims)));  // radix-2 passes
    return 5e-8 * std::sqrt(passes < 1.0 ? 1.0 : passes);
}

// True when a plan over `elements` complex elements computes in float: it
// holds no double buffer (2 doubles an element).
bool holds_no_double_buffer(const mixedradixf_plan* plan, std::size_t elements) {
    return mixedradixf_plan_bytes(plan) < sizeof(double) * 2 * elements;
}

class SingleComplex : public ::testing::TestWithParam<ComplexCase> {};

// Points of data the error is measured on at least: short transforms run
// on a batch of arrays, so that the error is a mean over many, not the luck
// of one array's few points.
constexpr std::size_t measured_points = 1 << 16;

// Interleaved, out of place and in place, and split: one set of bits, with
// an error no higher than fftwf's on the same data, both signs.
TEST_P(SingleComplex, ErrorNoHigherThanFftwfAndLayoutsAgree) {
    const std::vector<int32_t>& dims = GetParam().dims;
    const std::size_t points = product(dims);
    const std::size_t howmany = points < measured_points ? measured_points / points : 1;
    const std::size_t n = points * howmany;
    const std::vector<Cf> x = random_complex(n, static_cast<uint32_t>(points) * 7u + 1u);
    for (int sign : {MIXEDRADIX_FORWARD, MIXEDRADIX_BACKWARD}) {
        mixedradixf_plan* plan = nullptr;
        const std::vector<int64_t> n64 = lengths64(dims);
        ASSERT_EQ(mixedradixf_plan_dft(&plan, static_cast<int>(dims.size()), n64.data(),
                                       static_cast<int64_t>(howmany), sign, 0),
                  MIXEDRADIX_OK);
        const bool in_float = holds_no_double_buffer(plan, n);
        std::vector<Cf> out(n);
        mixedradixf_execute_dft(plan, reinterpret_cast<const float*>(x.data()), reinterpret_cast<float*>(out.data()));
        std::vector<Cf> in_place = x;
        mixedradixf_execute_dft(plan, reinterpret_cast<const float*>(in_place.data()),
                                reinterpret_cast<float*>(in_place.data()));
        std::vector<float> re(n), im(n);
        for (std::size_t k = 0; k < n; ++k) {
            re[k] = x[k].real();
            im[k] = x[k].imag();
        }
        std::vector<float> out_re(n), out_im(n);
        mixedradixf_execute_split(plan, re.data(), im.data(), out_re.data(), out_im.data());
        mixedradixf_plan_destroy(plan);

        EXPECT_TRUE(same_bits(out, in_place));
        std::vector<Cf> split(n);
        for (std::size_t k = 0; k < n; ++k) split[k] = Cf(out_re[k], out_im[k]);
        EXPECT_TRUE(same_bits(out, split));

        std::vector<Cl> want;
        for (std::size_t b = 0; b < howmany; ++b) {
            const std::vector<Cf> array(x.begin() + b * points, x.begin() + (b + 1) * points);
            const std::vector<Cl> one = oracle_dft(array, dims, sign);
            want.insert(want.end(), one.begin(), one.end());
        }
        const double ours = rms_error(out, want);
        const double theirs = rms_error(fftwf_dft(x, dims, sign, static_cast<int>(howmany)), want);
        EXPECT_LE(ours, theirs) << "n = " << n << " sign " << sign;
        EXPECT_LT(ours, error_bound(dims, in_float)) << "n = " << n << " sign " << sign;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LengthsAndRanks, SingleComplex,
    ::testing::Values(ComplexCase{{1}}, ComplexCase{{2}}, ComplexCase{{8}}, ComplexCase{{32}}, ComplexCase{{128}},
                      ComplexCase{{256}}, ComplexCase{{512}}, ComplexCase{{1024}}, ComplexCase{{2048}},
                      ComplexCase{{4096}}, ComplexCase{{65536}}, ComplexCase{{1 << 17}}, ComplexCase{{64, 128}},
                      ComplexCase{{2, 8, 32}}, ComplexCase{{256, 512}}, ComplexCase{{256, 1, 256}},
                      ComplexCase{{2187}},
                      ComplexCase{{3125}}, ComplexCase{{2401}}, ComplexCase{{1331}}, ComplexCase{{2197}},
                      ComplexCase{{1000}}, ComplexCase{{720}}, ComplexCase{{30030}}, ComplexCase{{97}},
                      ComplexCase{{1009}}, ComplexCase{{4099}}, ComplexCase{{12, 35}}, ComplexCase{{64, 81}},
                      ComplexCase{{6, 10, 14}}, ComplexCase{{7, 9, 11}}));

// The lengths of odd factors that compute in float (products of powers of
// 5, 7 and 13 above 64 points): one and several passes of every odd pass
// (the 5-point sweep joined to its rotation and alone, the general pass of
// 7 and 13, their member tables and the rotation formed per block), the
// square-free reordering (65, 1625), and 2-D and 3-D shapes whose outer
// dimensions run across columns, beside the double route of their
// neighbours (3^k, 11^k, 1000, 7776).
INSTANTIATE_TEST_SUITE_P(
    OddLengthsInFloat, SingleComplex,
    ::testing::Values(ComplexCase{{65}}, ComplexCase{{125}}, ComplexCase{{625}}, ComplexCase{{15625}},
                      ComplexCase{{78125}}, ComplexCase{{343}}, ComplexCase{{16807}}, ComplexCase{{169}},
                      ComplexCase{{28561}}, ComplexCase{{1225}}, ComplexCase{{1625}}, ComplexCase{{8281}},
                      ComplexCase{{125, 343}}, ComplexCase{{169, 175}}, ComplexCase{{65, 1, 125}},
                      ComplexCase{{256, 125}}, ComplexCase{{729}}, ComplexCase{{1331}}, ComplexCase{{1000}},
                      ComplexCase{{7776}}));

// Runs the layouts of GuruLayoutsGiveTheContiguousBits for one length.
void guru_layouts_give_the_contiguous_bits(int64_t length) {
    constexpr int64_t count = 3;
    const std::vector<Cf> x = random_complex(length * count, 11);
    mixedradixf_plan* contiguous = nullptr;
    ASSERT_EQ(mixedradixf_plan_dft(&contiguous, 1, &length, count, MIXEDRADIX_FORWARD, 0), MIXEDRADIX_OK);
    std::vector<Cf> want(length * count);
    mixedradixf_execute_dft(contiguous, reinterpret_cast<const float*>(x.data()),
                            reinterpret_cast<float*>(want.data()));
    mixedradixf_plan_destroy(contiguous);

    // Input: array b's element j at j * count + b; output: reversed, array b
    // at the far end, element j at -(j * count + b) from the last place.
    std::vector<Cf> in(length * count);
    for (int64_t b = 0; b < count; ++b) {
        for (int64_t j = 0; j < length; ++j) in[j * count + b] = x[b * length + j];
    }
    const mixedradixf_iodim dim{length, count, -count};
    const mixedradixf_iodim batch{count, 1, -1};
    mixedradixf_plan* strided = nullptr;
    ASSERT_EQ(mixedradixf_plan_guru(&strided, 1, &dim, 1, &batch, MIXEDRADIX_FORWARD, 0), MIXEDRADIX_OK);
    const Cf sentinel(7.0f, -7.0f);
    std::vector<Cf> out(length * count + 2, sentinel);
    float* last = reinterpret_cast<float*>(&out[length * count]);  // one before the guard at the end
    mixedradixf_execute_dft(strided, reinterpret_cast<const float*>(in.data()), last);
    EXPECT_EQ(out[0], sentinel);
    EXPECT_EQ(out[length * count + 1], sentinel);
    for (int64_t b = 0; b < count; ++b) {
        for (int64_t j = 0; j < length; ++j) {
            ASSERT_EQ(out[length * count - (j * count + b)], want[b * length + j]) << b << " " << j;
        }
    }
    // Split, in place, with the output strides of the transposed array.
    std::vector<float> re(length * count), im(length * count);
    for (std::size_t k = 0; k < in.size(); ++k) {
        re[k] = in[k].real();
        im[k] = in[k].imag();
    }
    const mixedradixf_iodim dim_t{length, count, 1};
    const mixedradixf_iodim batch_t{count, 1, length};
    mixedradixf_plan* transposing = nullptr;
    ASSERT_EQ(mixedradixf_plan_guru(&transposing, 1, &dim_t, 1, &batch_t, MIXEDRADIX_FORWARD, 0), MIXEDRADIX_OK);
    mixedradixf_execute_split(transposing, re.data(), im.data(), re.data(), im.data());
    // Out of place from the strided input into a contiguous output.
    std::vector<Cf> gathered(length * count);
    mixedradixf_execute_dft(transposing, reinterpret_cast<const float*>(in.data()),
                            reinterpret_cast<float*>(gathered.data()));
    EXPECT_TRUE(same_bits(gathered, want));
    mixedradixf_plan_destroy(transposing);
    mixedradixf_plan_destroy(strided);
    for (std::size_t k = 0; k < want.size(); ++k) ASSERT_EQ(Cf(re[k], im[k]), want[k]) << k;
}

// Strided batches, negative output strides and in place with other output
// strides: every element lands where the layout puts it, with the bits of
// the contiguous plan (60: through the double plans; 256 and 3125:
// computed in float, through its buffer and in place on the output).
TEST(SinglePrecision, GuruLayoutsGiveTheContiguousBits) {
    for (const int64_t length : {int64_t{60}, int64_t{256}, int64_t{3125}}) {
        SCOPED_TRACE(length);
        guru_layouts_give_the_contiguous_bits(length);
    }
}

struct RealCase {
    std::vector<int32_t> dims;
    std::size_t arrays = 0;  // 0: as many as make measured_points
};

class SingleReal : public ::testing::TestWithParam<RealCase> {};

// The long-double half spectra of `howmany` real float arrays of the shape,
// back to back: the complex transform's first n/2 + 1 values of every row.
std::vector<Cl> oracle_half_spectra(const std::vector<float>& x, const std::vector<int32_t>& dims,
                                    std::size_t howmany) {
    const std::size_t points = x.size() / howmany;
    const std::size_t length = static_cast<std::size_t>(dims.back());
    const std::size_t half = length / 2 + 1;
    std::vector<Cl> spectra;
    for (std::size_t b = 0; b < howmany; ++b) {
        std::vector<Cf> complex(points);
        for (std::size_t k = 0; k < points; ++k) complex[k] = Cf(x[b * points + k], 0.0f);
        const std::vector<Cl> full = oracle_dft(complex, dims, MIXEDRADIX_FORWARD);
        for (std::size_t r = 0; r < points / length; ++r) {
            for (std::size_t k = 0; k < half; ++k) spectra.push_back(full[r * length + k]);
        }
    }
    return spectra;
}

// FFTW's r2c or c2r of `howmany` arrays of the shape (ESTIMATE, out of
// place, the input copied first): float (fftwf_) or long double (fftwl_).
std::vector<Cf> fftwf_r2c(const std::vector<float>& x, const std::vector<int32_t>& dims, int howmany) {
    const int reals = static_cast<int>(x.size()) / howmany;
    const int spectra = reals / dims.back() * (dims.back() / 2 + 1);
    std::vector<float> in = x;
    std::vector<Cf> out(static_cast<std::size_t>(spectra) * howmany);
    fftwf_plan p;
    {
        std::lock_guard<std::mutex> lock(fftwf_planner);
        p = fftwf_plan_many_dft_r2c(static_cast<int>(dims.size()), dims.data(), howmany, in.data(), nullptr, 1, reals,
                                    reinterpret_cast<fftwf_complex*>(out.data()), nullptr, 1, spectra, FFTW_ESTIMATE);
    }
    fftwf_execute(p);
    std::lock_guard<std::mutex> lock(fftwf_planner);
    fftwf_destroy_plan(p);
    return out;
}
std::vector<float> fftwf_c2r(const std::vector<Cf>& x, const std::vector<int32_t>& dims, int howmany) {
    const int spectra = static_cast<int>(x.size()) / howmany;
    const int reals = spectra / (dims.back() / 2 + 1) * dims.back();
    std::vector<Cf> in = x;
    std::vector<float> out(static_cast<std::size_t>(reals) * howmany);
    fftwf_plan p;
    {
        std::lock_guard<std::mutex> lock(fftwf_planner);
        p = fftwf_plan_many_dft_c2r(static_cast<int>(dims.size()), dims.data(), howmany,
                                    reinterpret_cast<fftwf_complex*>(in.data()), nullptr, 1, spectra, out.data(),
                                    nullptr, 1, reals, FFTW_ESTIMATE);
    }
    fftwf_execute(p);
    std::lock_guard<std::mutex> lock(fftwf_planner);
    fftwf_destroy_plan(p);
    return out;
}
std::vector<Cl> fftwl_c2r(const std::vector<Cf>& x, const std::vector<int32_t>& dims, int howmany) {
    const int spectra = static_cast<int>(x.size()) / howmany;
    const int reals = spectra / (dims.back() / 2 + 1) * dims.back();
    std::vector<fftwl_complex> in(x.size());
    for (std::size_t k = 0; k < x.size(); ++k) {
        in[k][0] = x[k].real();
        in[k][1] = x[k].imag();
    }
    std::vector<long double> out(static_cast<std::size_t>(reals) * howmany);
    fftwl_plan p;
    {
        std::lock_guard<std::mutex> lock(fftwf_planner);
        p = fftwl_plan_many_dft_c2r(static_cast<int>(dims.size()), dims.data(), howmany, in.data(), nullptr, 1,
                                    spectra, out.data(), nullptr, 1, reals, FFTW_ESTIMATE);
    }
    fftwl_execute(p);
    {
        std::lock_guard<std::mutex> lock(fftwf_planner);
        fftwl_destroy_plan(p);
    }
    return std::vector<Cl>(out.begin(), out.end());
}

std::vector<Cf> as_complex(const std::vector<float>& reals) { return std::vector<Cf>(reals.begin(), reals.end()); }

// The rms error a real plan stays below whichever route it takes: rounded
// once from the double engine, about half a float ulp (2.5e-8); computed in
// float, the complex bound of the half-length's shape.
double real_error_bound(const std::vector<int32_t>& dims) {
    const double passes = std::log2(static_cast<double>(product(dims)) / 2.0);
    return std::max(1e-7, 5e-8 * std::sqrt(passes < 1.0 ? 1.0 : passes));
}

// r2c out of place and in place (the same bits) with fftwf's error or
// less against FFTW long double; c2r of those spectra out of place (its
// input as it was) and in place (the same bits), its error against FFTW's
// long-double c2r of the same float spectra no higher than fftwf's c2r;
// the round trip back to the product of the lengths times the data. Short
// shapes run on a batch of arrays, so that the error is a mean over many.
TEST_P(SingleReal, RealTransformsAgainstFftwf) {
    const std::vector<int32_t>& dims = GetParam().dims;
    const std::size_t points = product(dims);
    const std::size_t measured = points < measured_points ? measured_points / points : 1;
    const std::size_t howmany = GetParam().arrays != 0 ? GetParam().arrays : measured;
    const std::size_t n = points * howmany;
    const std::size_t length = static_cast<std::size_t>(dims.back());
    const std::size_t half = length / 2 + 1;
    const std::size_t rows = n / length;
    const std::vector<int64_t> n64 = lengths64(dims);
    const int rank = static_cast<int>(dims.size());
    const int count = static_cast<int>(howmany);
    const std::vector<float> x = random_floats(n, static_cast<uint32_t>(points) + 5u);

    mixedradixf_plan* forward = nullptr;
    ASSERT_EQ(mixedradixf_plan_dft_r2c(&forward, rank, n64.data(), count, 0), MIXEDRADIX_OK);
    std::vector<Cf> spectra(rows * half);
    mixedradixf_execute_r2c(forward, x.data(), reinterpret_cast<float*>(spectra.data()));
    std::vector<Cf> in_place(rows * half);
    float* padded = reinterpret_cast<float*>(in_place.data());
    for (std::size_t r = 0; r < rows; ++r) std::memcpy(padded + r * 2 * half, &x[r * length], sizeof(float) * length);
    mixedradixf_execute_r2c(forward, padded, padded);
    mixedradixf_plan_destroy(forward);
    EXPECT_TRUE(same_bits(spectra, in_place));

    const std::vector<Cl> want = oracle_half_spectra(x, dims, howmany);
    const double ours = rms_error(spectra, want);
    EXPECT_LE(ours, rms_error(fftwf_r2c(x, dims, count), want)) << "n = " << n;
    EXPECT_LT(ours, real_error_bound(dims)) << "n = " << n;

    mixedradixf_plan* inverse = nullptr;
    ASSERT_EQ(mixedradixf_plan_dft_c2r(&inverse, rank, n64.data(), count, 0), MIXEDRADIX_OK);
    const std::vector<Cf> kept = spectra;
    std::vector<float> back(n);
    mixedradixf_execute_c2r(inverse, reinterpret_cast<const float*>(spectra.data()), back.data());
    EXPECT_TRUE(same_bits(spectra, kept));  // out of place, the input as it was
    std::vector<Cf> back_in_place = spectra;
    float* pad = reinterpret_cast<float*>(back_in_place.data());
    mixedradixf_execute_c2r(inverse, pad, pad);
    mixedradixf_plan_destroy(inverse);
    for (std::size_t r = 0; r < rows; ++r) {
        ASSERT_EQ(std::memcmp(pad + r * 2 * half, &back[r * length], sizeof(float) * length), 0) << r;
    }

    // The oracle of the inverse: FFTW's long-double c2r of the float spectra
    // (n * x up to the spectra's own rounding).
    const std::vector<Cl> real_want = fftwl_c2r(spectra, dims, count);
    const double ours_back = rms_error(as_complex(back), real_want);
    EXPECT_LE(ours_back, rms_error(as_complex(fftwf_c2r(spectra, dims, count)), real_want)) << "n = " << n;
    EXPECT_LT(ours_back, real_error_bound(dims)) << "n = " << n;
    double worst = 0;
    for (std::size_t k = 0; k < n; ++k) {
        worst = std::max(worst, std::fabs(static_cast<double>(back[k]) / static_cast<double>(points) - x[k]));
    }
    EXPECT_LT(worst, 1e-5) << "round trip, n = " << n;
}

// 1-D and 2-D and 3-D, even and odd last lengths, batches: computed in
// float (512, 1024, 2^16, 256x512 one and three arrays, 256x1x512,
// 512x1024, 1x512; odd half-lengths 125 and 2197, 125x250) and through the double plans
// (the others: short, odd, or another dimension the float passes do not
// take).
INSTANTIATE_TEST_SUITE_P(Shapes, SingleReal,
                         ::testing::Values(RealCase{{1}}, RealCase{{2}}, RealCase{{4}}, RealCase{{512}},
                                           RealCase{{1024}}, RealCase{{1 << 16}}, RealCase{{1000}}, RealCase{{97}},
                                           RealCase{{4099}}, RealCase{{12, 20}}, RealCase{{9, 15}},
                                           RealCase{{6, 5, 8}}, RealCase{{256, 512}}, RealCase{{256, 1, 512}},
                                           RealCase{{512, 1024}}, RealCase{{256, 512}, 3}, RealCase{{1, 512}},
                                           RealCase{{256, 2}}, RealCase{{3, 512}}, RealCase{{256, 255}},
                                           RealCase{{250}}, RealCase{{4394}}, RealCase{{125, 250}}));

// Plans computed in float give the bits of scalar floats in eight float
// lanes: one and several columns, the reordering joined to the last pass
// and walked, split and interleaved, both signs.
TEST(SinglePrecision, FloatLanesGiveTheScalarBits) {
    const std::vector<std::vector<int64_t>> shapes = {{256},  {1024},  {2048},     {1 << 16},  {256, 512},
                                                      {512, 1, 256},    {3125},     {16807},    {343},
                                                      {2197}, {1625},  {125, 343}, {169, 1, 65}};
    for (const std::vector<int64_t>& dims : shapes) {
        int64_t n = 3;  // a batch of three
        for (int64_t d : dims) n *= d;
        const std::vector<Cf> x = random_complex(static_cast<std::size_t>(n), static_cast<uint32_t>(n));
        for (int sign : {MIXEDRADIX_FORWARD, MIXEDRADIX_BACKWARD}) {
            mixedradixf_plan* plan = nullptr;
            ASSERT_EQ(mixedradixf_plan_dft(&plan, static_cast<int>(dims.size()), dims.data(), 3, sign, 0),
                      MIXEDRADIX_OK);
            std::vector<Cf> results[2];
            std::vector<float> split[2][2];
            for (int scalar = 0; scalar < 2; ++scalar) {
                engine::scalar_lanes_only = scalar == 1;
                results[scalar].resize(x.size());
                mixedradixf_execute_dft(plan, reinterpret_cast<const float*>(x.data()),
                                        reinterpret_cast<float*>(results[scalar].data()));
                std::vector<float> re(x.size()), im(x.size());
                for (std::size_t k = 0; k < x.size(); ++k) {
                    re[k] = x[k].real();
                    im[k] = x[k].imag();
                }
                mixedradixf_execute_split(plan, re.data(), im.data(), re.data(), im.data());
                split[scalar][0] = re;
                split[scalar][1] = im;
            }
            engine::scalar_lanes_only = false;
            mixedradixf_plan_destroy(plan);
            EXPECT_TRUE(same_bits(results[0], results[1])) << n << " " << sign;
            EXPECT_TRUE(same_bits(split[0][0], split[1][0]) && same_bits(split[0][1], split[1][1])) << n << " " << sign;
            for (std::size_t k = 0; k < x.size(); ++k) {
                ASSERT_EQ(results[0][k], Cf(split[0][0][k], split[0][1][k])) << n << " " << sign << " " << k;
            }
        }
    }
}

// Float plans' radix-4 passes of one column straight from the plan's rows
// give the block loop's bits: powers of two 64 .. 2^16 and
// mixed lengths, columns (a strided dimension), batches of three, split and
// interleaved, both signs, in eight float lanes and in scalars.
TEST(SinglePrecision, FloatRowsKernelGivesTheBlockLoopBits) {
    std::vector<std::vector<int64_t>> shapes = {{1536}, {3072}, {6144}, {64, 64}, {256, 512}, {512, 1, 256}, {2048, 8}};
    for (int64_t n = 64; n <= (1 << 16); n *= 2) shapes.push_back({n});
    for (const std::vector<int64_t>& dims : shapes) {
        int64_t n = 3;  // a batch of three
        for (int64_t d : dims) n *= d;
        const std::vector<Cf> x = random_complex(static_cast<std::size_t>(n), static_cast<uint32_t>(n + 7));
        for (int sign : {MIXEDRADIX_FORWARD, MIXEDRADIX_BACKWARD}) {
            mixedradixf_plan* plan = nullptr;
            ASSERT_EQ(mixedradixf_plan_dft(&plan, static_cast<int>(dims.size()), dims.data(), 3, sign, 0),
                      MIXEDRADIX_OK);
            for (int scalar = 0; scalar < 2; ++scalar) {
                engine::scalar_lanes_only = scalar == 1;
                std::vector<Cf> pairs[2];
                std::vector<float> re[2], im[2];
                for (int off = 0; off < 2; ++off) {
                    engine::float_rows_kernel_off = off == 1;
                    pairs[off].resize(x.size());
                    mixedradixf_execute_dft(plan, reinterpret_cast<const float*>(x.data()),
                                            reinterpret_cast<float*>(pairs[off].data()));
                    re[off].resize(x.size());
                    im[off].resize(x.size());
                    for (std::size_t k = 0; k < x.size(); ++k) {
                        re[off][k] = x[k].real();
                        im[off][k] = x[k].imag();
                    }
                    mixedradixf_execute_split(plan, re[off].data(), im[off].data(), re[off].data(), im[off].data());
                }
                engine::float_rows_kernel_off = false;
                engine::scalar_lanes_only = false;
                EXPECT_TRUE(same_bits(pairs[0], pairs[1]))
                    << n << " elements, sign " << sign << " scalar " << scalar;
                EXPECT_TRUE(same_bits(re[0], re[1]) && same_bits(im[0], im[1]))
                    << n << " elements split, sign " << sign << " scalar " << scalar;
            }
            mixedradixf_plan_destroy(plan);
        }
    }
}

// A plan computed in float holds float data only: its buffer and tables
// take less than the 16 bytes per element of the double route's buffer
// alone (on a batch of at least measured_points elements, beside which the
// plan's own record is small). Powers of two from 256 and products of
// powers of 5, 7 and 13 above 64 points compute in float; the lengths whose
// float passes err above fftwf_ or level with it (3^k, 2 or 3 beside an odd
// factor, 11^k, 17^k) keep the double route; short lengths with a float
// kernel (25) compute in float with it, 64 (its kernel errs level with
// fftwf_) keeps the double route.
TEST(SinglePrecision, FloatComputedPlansHoldNoDoubleBuffer) {
    struct Case {
        int64_t n;
        bool in_float;
    };
    const Case cases[] = {{65536, true},  {3125, true},  {78125, true}, {16807, true},  {28561, true},
                          {1225, true},   {65, true},    {1625, true},  {59049, false}, {1000, false},
                          {7776, false},  {1331, false}, {4913, false}, {500, false},   {25, true},
                          {64, false},   {455, false},  {1001, false}};
    for (const Case& c : cases) {
        const int64_t howmany = (static_cast<int64_t>(measured_points) + c.n - 1) / c.n;
        mixedradixf_plan* plan = nullptr;
        ASSERT_EQ(mixedradixf_plan_dft(&plan, 1, &c.n, howmany, MIXEDRADIX_FORWARD, 0), MIXEDRADIX_OK);
        EXPECT_EQ(holds_no_double_buffer(plan, static_cast<std::size_t>(c.n * howmany)), c.in_float) << c.n;
        mixedradixf_plan_destroy(plan);
    }
}

// The plan's threads give the bits of one thread, complex and real.
TEST(SinglePrecision, ThreadsGiveTheBitsOfOne) {
    const int64_t n[] = {256, 512};
    const std::vector<Cf> x = random_complex(256 * 512, 3);
    const std::vector<float> r = random_floats(256 * 512, 4);
    for (int kind = 0; kind < 2; ++kind) {
        mixedradixf_plan* plan = nullptr;
        ASSERT_EQ(kind == 0 ? mixedradixf_plan_dft(&plan, 2, n, 1, MIXEDRADIX_FORWARD, 0)
                            : mixedradixf_plan_dft_r2c(&plan, 2, n, 1, 0),
                  MIXEDRADIX_OK);
        std::vector<Cf> results[2];
        for (int threads : {1, 4}) {
            ASSERT_EQ(mixedradixf_plan_set_threads(plan, threads), MIXEDRADIX_OK);
            std::vector<Cf>& out = results[threads == 1 ? 0 : 1];
            out.resize(x.size());
            if (kind == 0) {
                mixedradixf_execute_dft(plan, reinterpret_cast<const float*>(x.data()),
                                        reinterpret_cast<float*>(out.data()));
            } else {
                out.resize(256 * 257);
                mixedradixf_execute_r2c(plan, r.data(), reinterpret_cast<float*>(out.data()));
            }
        }
        // Both compute in float: the complex plan on the output, with no
        // data buffer at all; the real plan with no double buffer.
        if (kind == 1) {
            EXPECT_LT(mixedradixf_plan_bytes(plan), sizeof(double) * 2 * 256 * 257);
        } else {
            EXPECT_LT(mixedradixf_plan_bytes(plan), sizeof(float) * 2 * 256 * 512);
        }
        mixedradixf_plan_destroy(plan);
        EXPECT_TRUE(same_bits(results[0], results[1])) << kind;
    }
}

// Float-computed plans share their lines among their threads: a batch of
// 256-point lines, 1024x1024, {256, 1, 256} and a 1-D 2^16 (one line: on
// one thread) give on 1, 2, 3 and 6 threads the bits of one thread, split
// and interleaved; concurrent executes of one plan on 3 threads agree too.
TEST(SinglePrecision, FloatComputedPlansShareLinesAmongThreads) {
    struct Shape {
        int rank;
        int64_t n[3];
        int64_t howmany;
    };
    const Shape shapes[] = {{1, {256}, 256},     {2, {1024, 1024}, 1}, {3, {256, 1, 256}, 1}, {1, {65536}, 1},
                            {1, {3125}, 64},     {2, {625, 343}, 1},   {2, {169, 256}, 3},    {1, {78125}, 1}};
    for (const Shape& shape : shapes) {
        int64_t count = shape.howmany;
        for (int d = 0; d < shape.rank; ++d) count *= shape.n[d];
        const std::size_t size = static_cast<std::size_t>(count);
        const std::vector<Cf> x = random_complex(size, 31);
        std::vector<float> x_re(size), x_im(size);
        for (std::size_t j = 0; j < size; ++j) {
            x_re[j] = x[j].real();
            x_im[j] = x[j].imag();
        }
        mixedradixf_plan* plan = nullptr;
        ASSERT_EQ(mixedradixf_plan_dft(&plan, shape.rank, shape.n, shape.howmany, MIXEDRADIX_FORWARD, 0),
                  MIXEDRADIX_OK);
        // Computed in float: no double buffer.
        EXPECT_LT(mixedradixf_plan_bytes(plan), sizeof(double) * 2 * size) << count;
        std::vector<Cf> want(size);
        std::vector<float> want_re(size), want_im(size);
        for (const int threads : {1, 2, 3, 6}) {
            ASSERT_EQ(mixedradixf_plan_set_threads(plan, threads), MIXEDRADIX_OK);
            std::vector<Cf> out(size);
            std::vector<float> out_re(size), out_im(size);
            mixedradixf_execute_dft(plan, reinterpret_cast<const float*>(x.data()),
                                    reinterpret_cast<float*>(out.data()));
            mixedradixf_execute_split(plan, x_re.data(), x_im.data(), out_re.data(), out_im.data());
            if (threads == 1) {
                want = out;
                want_re = out_re;
                want_im = out_im;
                continue;
            }
            EXPECT_TRUE(same_bits(out, want)) << count << " on " << threads;
            EXPECT_TRUE(same_bits(out_re, want_re) && same_bits(out_im, want_im)) << count << " split on " << threads;
        }
        ASSERT_EQ(mixedradixf_plan_set_threads(plan, 3), MIXEDRADIX_OK);
        constexpr int callers = 3;
        std::vector<std::vector<Cf>> results(callers, std::vector<Cf>(size));
        std::vector<std::thread> callers_threads;
        for (int t = 0; t < callers; ++t) {
            callers_threads.emplace_back([&, t] {
                for (int r = 0; r < 3; ++r) {
                    mixedradixf_execute_dft(plan, reinterpret_cast<const float*>(x.data()),
                                            reinterpret_cast<float*>(results[t].data()));
                }
            });
        }
        for (std::thread& t : callers_threads) t.join();
        mixedradixf_plan_destroy(plan);
        for (const std::vector<Cf>& r : results) EXPECT_TRUE(same_bits(r, want)) << count << " concurrent";
    }
}

// Real plans computed in float on 1, 2, 3 and 6 threads, and in scalars,
// give the bits of one thread in AVX2 lanes: r2c and c2r, out of place and in
// place, a 2-D shape (the step's rows shared) and one long row (its pairs
// shared).
TEST(SinglePrecision, FloatRealPlansShareTheirWorkAmongThreads) {
    const std::vector<std::vector<int64_t>> shapes = {{256, 512}, {1 << 17}, {125, 250}};
    for (const std::vector<int64_t>& dims : shapes) {
        const int rank = static_cast<int>(dims.size());
        const std::size_t length = static_cast<std::size_t>(dims.back());
        std::size_t reals = 1;
        for (int64_t d : dims) reals *= static_cast<std::size_t>(d);
        const std::size_t rows = reals / length;
        const std::size_t padded = 2 * rows * (length / 2 + 1);  // floats of the half spectra
        const std::vector<float> x = random_floats(reals, 41);
        mixedradixf_plan* forward = nullptr;
        mixedradixf_plan* inverse = nullptr;
        ASSERT_EQ(mixedradixf_plan_dft_r2c(&forward, rank, dims.data(), 1, 0), MIXEDRADIX_OK);
        ASSERT_EQ(mixedradixf_plan_dft_c2r(&inverse, rank, dims.data(), 1, 0), MIXEDRADIX_OK);
        std::vector<float> want_spectra, want_back, want_in_place;
        for (const int threads : {1, 2, 3, 6}) {
            ASSERT_EQ(mixedradixf_plan_set_threads(forward, threads), MIXEDRADIX_OK);
            ASSERT_EQ(mixedradixf_plan_set_threads(inverse, threads), MIXEDRADIX_OK);
            std::vector<float> spectra(padded);
            mixedradixf_execute_r2c(forward, x.data(), spectra.data());
            std::vector<float> back(reals);
            mixedradixf_execute_c2r(inverse, spectra.data(), back.data());
            std::vector<float> in_place = spectra;
            mixedradixf_execute_c2r(inverse, in_place.data(), in_place.data());
            mixedradixf_execute_r2c(forward, in_place.data(), in_place.data());
            if (threads == 1) {
                want_spectra = spectra;
                want_back = back;
                want_in_place = in_place;
                continue;
            }
            EXPECT_TRUE(same_bits(spectra, want_spectra)) << reals << " r2c on " << threads;
            EXPECT_TRUE(same_bits(back, want_back)) << reals << " c2r on " << threads;
            EXPECT_TRUE(same_bits(in_place, want_in_place)) << reals << " in place on " << threads;
        }
        // Scalar floats and doubles give the bits of the AVX2 lanes.
        ASSERT_EQ(mixedradixf_plan_set_threads(forward, 1), MIXEDRADIX_OK);
        ASSERT_EQ(mixedradixf_plan_set_threads(inverse, 1), MIXEDRADIX_OK);
        engine::scalar_lanes_only = true;
        std::vector<float> spectra(padded);
        mixedradixf_execute_r2c(forward, x.data(), spectra.data());
        std::vector<float> back(reals);
        mixedradixf_execute_c2r(inverse, spectra.data(), back.data());
        engine::scalar_lanes_only = false;
        EXPECT_TRUE(same_bits(spectra, want_spectra)) << reals << " r2c in scalars";
        EXPECT_TRUE(same_bits(back, want_back)) << reals << " c2r in scalars";
        mixedradixf_plan_destroy(forward);
        mixedradixf_plan_destroy(inverse);
    }
}

// Callers on several threads share one plan (its buffer taken by one, the
// others with their own): every result the bits of one call alone.
TEST(SinglePrecision, ConcurrentCallersShareOnePlan) {
    const int64_t n = 4096;
    mixedradixf_plan* plan = nullptr;
    ASSERT_EQ(mixedradixf_plan_dft(&plan, 1, &n, 1, MIXEDRADIX_FORWARD, 0), MIXEDRADIX_OK);
    const std::vector<Cf> x = random_complex(n, 21);
    std::vector<Cf> want(n);
    mixedradixf_execute_dft(plan, reinterpret_cast<const float*>(x.data()), reinterpret_cast<float*>(want.data()));
    constexpr int callers = 4;
    std::vector<std::vector<Cf>> results(callers, std::vector<Cf>(n));
    std::vector<std::thread> threads;
    for (int t = 0; t < callers; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < 20; ++r) {
                mixedradixf_execute_dft(plan, reinterpret_cast<const float*>(x.data()),
                                        reinterpret_cast<float*>(results[t].data()));
            }
        });
    }
    for (std::thread& t : threads) t.join();
    mixedradixf_plan_destroy(plan);
    for (const std::vector<Cf>& r : results) EXPECT_TRUE(same_bits(r, want));
}

// Faithful bits are refused with their own status; bad arguments with the
// double plans' statuses; executes of the wrong kind or with null pointers
// leave the data alone.
TEST(SinglePrecision, Refusals) {
    const int64_t n[] = {8};
    const int64_t zero[] = {0};
    struct Case {
        int64_t const* lengths;
        int rank;
        int sign;
        unsigned flags;
        int status;
    };
    const Case cases[] = {
        {n, 1, MIXEDRADIX_FORWARD, MIXEDRADIX_FAITHFUL, MIXEDRADIX_ERROR_PRECISION},
        {n, 1, MIXEDRADIX_FORWARD, MIXEDRADIX_FAITHFUL | MIXEDRADIX_ANY_LENGTH, MIXEDRADIX_ERROR_PRECISION},
        {n, 1, MIXEDRADIX_FORWARD, MIXEDRADIX_FAITHFUL | MIXEDRADIX_ACCURATE, MIXEDRADIX_ERROR_FLAGS},
        {n, 1, MIXEDRADIX_FORWARD, 1u << 9, MIXEDRADIX_ERROR_FLAGS},
        {n, 1, 2, 0, MIXEDRADIX_ERROR_SIGN},
        {n, 0, MIXEDRADIX_FORWARD, 0, MIXEDRADIX_ERROR_LAYOUT},
        {n, MIXEDRADIX_MAX_RANK + 1, MIXEDRADIX_FORWARD, 0, MIXEDRADIX_ERROR_LAYOUT},
        {zero, 1, MIXEDRADIX_FORWARD, 0, MIXEDRADIX_ERROR_LAYOUT},
        {nullptr, 1, MIXEDRADIX_FORWARD, 0, MIXEDRADIX_ERROR_LAYOUT},
    };
    for (const Case& c : cases) {
        mixedradixf_plan* plan = reinterpret_cast<mixedradixf_plan*>(&plan);
        EXPECT_EQ(mixedradixf_plan_dft(&plan, c.rank, c.lengths, 1, c.sign, c.flags), c.status);
        EXPECT_EQ(plan, nullptr);
        if (c.sign != MIXEDRADIX_FORWARD) continue;  // the real plans take no sign
        for (int real = 0; real < 2; ++real) {
            plan = reinterpret_cast<mixedradixf_plan*>(&plan);
            EXPECT_EQ(real == 0 ? mixedradixf_plan_dft_r2c(&plan, c.rank, c.lengths, 1, c.flags)
                                : mixedradixf_plan_dft_c2r(&plan, c.rank, c.lengths, 1, c.flags),
                      c.status);
            EXPECT_EQ(plan, nullptr);
        }
    }
    const mixedradixf_iodim shared_output{8, 1, 0};
    mixedradixf_plan* plan = nullptr;
    EXPECT_EQ(mixedradixf_plan_guru(&plan, 1, &shared_output, 0, nullptr, MIXEDRADIX_FORWARD, 0),
              MIXEDRADIX_ERROR_LAYOUT);
    EXPECT_EQ(mixedradixf_plan_guru(&plan, 1, nullptr, 0, nullptr, MIXEDRADIX_FORWARD, 0), MIXEDRADIX_ERROR_LAYOUT);
    EXPECT_EQ(mixedradixf_plan_dft(nullptr, 1, n, 1, MIXEDRADIX_FORWARD, 0), MIXEDRADIX_ERROR_LAYOUT);
    EXPECT_STRNE(mixedradix_status_message(MIXEDRADIX_ERROR_PRECISION), "unknown status");
    // 2^60 elements: the double plan holds no data, the float plan's buffer
    // cannot be had.
    const int64_t huge[] = {int64_t{1} << 20, int64_t{1} << 20, int64_t{1} << 20};
    plan = reinterpret_cast<mixedradixf_plan*>(&plan);
    EXPECT_EQ(mixedradixf_plan_dft(&plan, 3, huge, 1, MIXEDRADIX_FORWARD, 0), MIXEDRADIX_ERROR_MEMORY);
    EXPECT_EQ(plan, nullptr);

    ASSERT_EQ(mixedradixf_plan_dft(&plan, 1, n, 1, MIXEDRADIX_FORWARD, 0), MIXEDRADIX_OK);
    std::vector<float> data(32, 1.5f);
    const std::vector<float> before = data;
    mixedradixf_execute_dft(plan, nullptr, data.data());
    mixedradixf_execute_dft(plan, data.data(), nullptr);
    mixedradixf_execute_split(plan, data.data(), data.data() + 8, data.data(), data.data() + 16);  // half in place
    mixedradixf_execute_r2c(plan, data.data(), data.data());  // a complex plan
    mixedradixf_execute_c2r(plan, data.data(), data.data());
    mixedradixf_execute_dft(nullptr, data.data(), data.data());
    EXPECT_TRUE(same_bits(data, before));
    EXPECT_EQ(mixedradixf_plan_set_threads(plan, 0), MIXEDRADIX_ERROR_ARGUMENTS);
    EXPECT_EQ(mixedradixf_plan_set_threads(plan, 257), MIXEDRADIX_ERROR_ARGUMENTS);
    EXPECT_EQ(mixedradixf_plan_set_threads(nullptr, 2), MIXEDRADIX_ERROR_ARGUMENTS);
    mixedradixf_plan_destroy(plan);
    EXPECT_EQ(mixedradixf_plan_bytes(nullptr), 0u);
    mixedradixf_plan_destroy(nullptr);
}

// The C++ plan: a 2-D round trip on std::complex<float>, a real round trip,
// and its refusals as exceptions.
TEST(SinglePrecision, CxxPlanf) {
    const std::size_t shape[] = {12, 10};
    const std::vector<Cf> x = random_complex(120, 9);
    mixedradix::planf forward(shape, mixedradix::Direction::forward);
    mixedradix::planf inverse(shape, mixedradix::Direction::inverse);
    std::vector<Cf> spectrum(120);
    forward.execute(x, spectrum);
    std::vector<Cf> back = spectrum;
    inverse.execute(back);
    for (std::size_t k = 0; k < x.size(); ++k) EXPECT_LT(std::abs(back[k] / 120.0f - x[k]), 1e-6f) << k;

    const std::vector<float> r = random_floats(120, 10);
    mixedradix::planf r2c = mixedradix::planf::r2c(shape);
    mixedradix::planf c2r = mixedradix::planf::c2r(shape);
    std::vector<Cf> half(12 * 6);
    r2c.execute(r, half);
    std::vector<float> r_back(120);
    c2r.execute(std::span<const Cf>(half), std::span<float>(r_back));
    for (std::size_t k = 0; k < r.size(); ++k) EXPECT_NEAR(r_back[k] / 120.0f, r[k], 1e-6f) << k;

    try {
        mixedradix::planf refused(shape, mixedradix::Direction::forward, 1, mixedradix::Mode::faithful);
        ADD_FAILURE() << "faithful accepted";
    } catch (const mixedradix::error& e) {
        EXPECT_EQ(e.status(), MIXEDRADIX_ERROR_PRECISION);
    }
    std::vector<Cf> short_output(119);
    EXPECT_THROW(forward.execute(x, short_output), std::invalid_argument);
    EXPECT_THROW(r2c.execute(x, spectrum), std::invalid_argument);
}

}  // namespace
