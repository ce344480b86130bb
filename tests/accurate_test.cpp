// Accurate plans: correctly rounded rotation factors give an error that
// grows like sqrt(log2 n), as for any FFT with exact twiddles, instead of
// linearly with n.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "fftw_oracle.h"
#include "mixedradix/mixedradix.h"
#include "oracles.h"

namespace {

using oracle::Series;

// The accurate mode's promise for random data: forward relative rms error
// and worst round-trip element error (relative to the data's rms).
double accurate_rms_bound(int64_t n) { return 1.6e-16 * std::sqrt(std::log2(static_cast<double>(n))) + 1e-16; }
// Unlike the rms bound this grows with log2 n itself, as it limits the single worst element after
// two transforms: 2e-14 at n = 1024 and 4e-14 at n = 1048576.
double accurate_round_trip_bound(int64_t n) { return 2e-15 * std::log2(static_cast<double>(n)); }

// Works on a copy, so the caller keeps x for comparison. A failed creation is recorded without
// stopping the test, and the copy comes back untransformed.
Series run_plan(const Series& x, int32_t total, int32_t length, int32_t span, int16_t direction) {
    mixedradix_plan* plan = nullptr;
    EXPECT_EQ(mixedradix_plan_create(&plan, total, length, span, direction, MIXEDRADIX_ACCURATE), MIXEDRADIX_OK);
    Series y = x;
    if (plan != nullptr) mixedradix_execute(plan, y.re.data(), y.im.data());
    mixedradix_plan_destroy(plan);
    return y;
}

TEST(AccuratePlans, ForwardAndRoundTripAgainstFftw) {
    for (int32_t n : {16, 1024, 4096, 65536, 1048576, 243, 59049, 3125, 390625, 2401, 14641, 28561, 83521,
                      130321, 529, 279841, 210, 7776, 215040, 1000000, 1507328}) {
        const Series x = oracle::random_series(n, 11);
        const Series forward = run_plan(x, n, n, n, -1);
        const double rms = oracle::relative_rms_error(forward, fftw_oracle::dft(x, -1));
        EXPECT_LT(rms, accurate_rms_bound(n)) << "n " << n;
        Series back = run_plan(forward, n, n, n, 1);
        for (std::size_t k = 0; k < back.re.size(); ++k) {
            // Neither direction scales, so forward followed by inverse returns n times the input.
            back.re[k] /= n;
            back.im[k] /= n;
        }
        const double trip = oracle::relative_max_error(back, x);
        EXPECT_LT(trip, accurate_round_trip_bound(n)) << "n " << n;
        std::printf("n %8d  rms %.3e  round trip %.3e\n", n, rms, trip);
    }
}

TEST(AccuratePlans, MultiDimensionalAndReal) {
    const std::vector<int32_t> dims = {12, 30, 49};
    const int32_t total = 12 * 30 * 49;
    const Series x = oracle::random_series(total, 3);
    Series y = x;
    // Each dimension is one plan over the whole array, outermost first. With total 17640, inner
    // goes 1470, 49, 1, so the spans d * inner are 17640, 1470 and 49.
    int32_t inner = total;
    for (int32_t d : dims) {
        inner /= d;
        y = run_plan(y, total, d, d * inner, 1);
    }
    EXPECT_LT(oracle::relative_rms_error(y, fftw_oracle::dft(x, dims, 1)), accurate_rms_bound(total));

    for (int32_t n : {1000, 65536, 279841}) {
        const std::vector<double> samples = oracle::random_series(2 * static_cast<std::size_t>(n), 9).re;
        // The n complex slots hold 2n real samples, whose transform has the n + 1 points 0 to n,
        // hence one more slot than the input fills.
        Series packed{std::vector<double>(n + 1), std::vector<double>(n + 1)};
        for (int32_t k = 0; k < n; ++k) {
            packed.re[k] = samples[2 * k];
            packed.im[k] = samples[2 * k + 1];
        }
        mixedradix_plan* plan = nullptr;
        ASSERT_EQ(mixedradix_plan_create_real(&plan, n, -1, MIXEDRADIX_ACCURATE), MIXEDRADIX_OK);
        mixedradix_execute(plan, packed.re.data(), packed.im.data());
        mixedradix_plan_destroy(plan);
        // The real plan gives 2 X[k], so all n + 1 points, the last one included, are halved
        // before the comparison.
        for (int32_t k = 0; k <= n; ++k) {
            packed.re[k] /= 2;
            packed.im[k] /= 2;
        }
        // The bound takes 2n because that is the length of the real series behind the n packed
        // points.
        EXPECT_LT(oracle::relative_rms_error(packed, fftw_oracle::real_dft(samples)), accurate_rms_bound(2 * n))
            << "real " << n;
    }
}

}  // namespace
