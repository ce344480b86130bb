/*
 * Computes unscaled reference DFTs with FFTW, widening double input to long double without loss.
 * Each call plans on buffers it owns, fills them, executes, copies the result out and frees them.
 * Both functions share one mutex, held while plans are made and destroyed but not during
 * execution, so concurrent calls can still transform in parallel.
 */
#include "fftw_oracle.h"

#include <fftw3.h>

#include <mutex>

namespace fftw_oracle {

namespace {
std::mutex planner;  // FFTW's planner is not thread-safe
}

std::vector<oracle::Complex> dft(const oracle::Series& x, const std::vector<int32_t>& dims, int sign) {
    const std::size_t n = x.re.size();
    auto* data = static_cast<fftwl_complex*>(fftwl_malloc(sizeof(fftwl_complex) * n));
    std::vector<int> shape(dims.begin(), dims.end());
    fftwl_plan plan;
    {
        std::lock_guard<std::mutex> lock(planner);
        // The product of shape must equal n, as FFTW derives the extent of data from it. Only the
        // polarity of sign counts: -2 plans the same transform as -1.
        plan = fftwl_plan_dft(static_cast<int>(shape.size()), shape.data(), data, data,
                              sign < 0 ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE);
    }
    for (std::size_t k = 0; k < n; ++k) {
        data[k][0] = x.re[k];
        data[k][1] = x.im[k];
    }
    fftwl_execute(plan);
    std::vector<oracle::Complex> result(n);
    for (std::size_t k = 0; k < n; ++k) result[k] = oracle::Complex(data[k][0], data[k][1]);
    {
        // Destroying a plan touches planner state shared by all plans, so it needs the lock too.
        std::lock_guard<std::mutex> lock(planner);
        fftwl_destroy_plan(plan);
    }
    fftwl_free(data);
    return result;
}

std::vector<oracle::Complex> real_dft(const std::vector<double>& samples) {
    const std::size_t m = samples.size();
    auto* in = static_cast<long double*>(fftwl_malloc(sizeof(long double) * m));
    // For real input the remaining bins are conjugates of these: m = 6 keeps X[0 .. 3], m = 5
    // keeps X[0 .. 2].
    auto* out = static_cast<fftwl_complex*>(fftwl_malloc(sizeof(fftwl_complex) * (m / 2 + 1)));
    fftwl_plan plan;
    {
        std::lock_guard<std::mutex> lock(planner);
        plan = fftwl_plan_dft_r2c_1d(static_cast<int>(m), in, out, FFTW_ESTIMATE);
    }
    for (std::size_t k = 0; k < m; ++k) in[k] = samples[k];
    fftwl_execute(plan);
    std::vector<oracle::Complex> result(m / 2 + 1);
    for (std::size_t k = 0; k <= m / 2; ++k) result[k] = oracle::Complex(out[k][0], out[k][1]);
    {
        std::lock_guard<std::mutex> lock(planner);
        fftwl_destroy_plan(plan);
    }
    fftwl_free(in);
    fftwl_free(out);
    return result;
}

}  // namespace fftw_oracle
