// Which short lengths float plans compute with the float kernels: every
// length up to 64 with a kernel whose error (against FFTW in long double,
// random float data, 65536 points a length, both signs; single_short_tests)
// lies at least 2 % below fftwf_'s (MEASURE and ESTIMATE give the same
// there), and 2, 3 and 4, whose butterflies are fftwf_'s (the same error).
// Left on the double plan rounded once: 6, 8, 16 and 64 (0.2-0.3 % above
// fftwf_), 12, 32, 48 (0.3-1.4 % below: within the scatter between data
// sets, 32 lies 1 % above on others), 7 and 49 (1.5 % below); and, for
// speed, 23, 44, 45, 50 and 55, whose float kernels take longer than the
// double route (bench/single_precision_timing --short: 1.03-1.22 times).
#include "transform/plan_v2/single_short.h"

namespace engine::layered {

namespace {

constexpr int64_t longest_float_kernel = 64;
constexpr int64_t not_below_fftw_float[] = {6, 7, 8, 12, 16, 32, 48, 49, 64};
constexpr int64_t slower_in_float[] = {23, 44, 45, 50, 55};

}  // namespace

const ShortKernelSetOf<float>* float_short_kernel(int64_t n) {
    if (n < 2 || n > longest_float_kernel) return nullptr;
    for (const int64_t excluded : not_below_fftw_float) {
        if (n == excluded) return nullptr;
    }
    for (const int64_t excluded : slower_in_float) {
        if (n == excluded) return nullptr;
    }
    return short_kernel_for_float(static_cast<int32_t>(n));
}

}  // namespace engine::layered
