// Accurate plans of lengths with factors 3 (passes of 9): their forward rms
// error and worst round-trip error, over several random arrays, no higher
// than FFTW's in double (FFTW_ESTIMATE) on the same arrays, and the factor
// list they run.
#include <gtest/gtest.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "fftw_double.h"
#include "fftw_oracle.h"
#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "transform/engine_internal.h"

namespace {

using oracle::Series;

constexpr int arrays = 8;  // per length: one array's error is too noisy to rank two transforms

// Forward (sign -1) or inverse transform by an accurate plan or by FFTW's
// double plan, in place.
Series ours(const Series& x, int16_t direction) {
    const auto n = static_cast<int32_t>(x.re.size());
    mixedradix_plan* plan = nullptr;
    EXPECT_EQ(mixedradix_plan_create(&plan, n, n, n, direction, MIXEDRADIX_ACCURATE), MIXEDRADIX_OK);
    Series y = x;
    if (plan != nullptr) mixedradix_execute(plan, y.re.data(), y.im.data());
    mixedradix_plan_destroy(plan);
    return y;
}

// The mean square forward error and the mean worst round-trip error.
struct Figures {
    double square_sum = 0;
    double trip_sum = 0;
    template <typename Transform>
    void add(const Series& x, const std::vector<oracle::Complex>& want, Transform transform) {
        const Series y = transform(x, -1);
        const double rms = oracle::relative_rms_error(y, want);
        square_sum += rms * rms;
        Series back = transform(y, 1);
        const double n = static_cast<double>(x.re.size());
        for (std::size_t k = 0; k < back.re.size(); ++k) {
            back.re[k] /= n;
            back.im[k] /= n;
        }
        trip_sum += oracle::relative_max_error(back, x);
    }
};

TEST(AccurateFactors, ErrorNoHigherThanFftwDouble) {
    for (const int32_t n : {81, 243, 729, 2187, 6561, 19683, 59049}) {
        Figures mine, theirs;
        for (int a = 0; a < arrays; ++a) {
            const Series x = oracle::random_series(n, static_cast<uint32_t>(500 + a));
            const auto want = fftw_oracle::dft(x, -1);
            mine.add(x, want, ours);
            theirs.add(x, want, fftw_double::dft);
        }
        EXPECT_LE(mine.square_sum, theirs.square_sum) << "n " << n;
        EXPECT_LE(mine.trip_sum, theirs.trip_sum) << "n " << n;
        std::printf("n %5d  rms %.3e  FFTW double %.3e  round trip %.3e  FFTW %.3e\n", n,
                    std::sqrt(mine.square_sum / arrays), std::sqrt(theirs.square_sum / arrays), mine.trip_sum / arrays,
                    theirs.trip_sum / arrays);
    }
}

// Pairs of square factors 3 become 9 where the span stays narrow; a lone 3
// becomes the middle 9 when there is no middle factor; lists beginning with
// square factors 4 stay; the rest keeps its place.
TEST(AccurateFactors, FactorLists) {
    struct Case {
        int32_t n;
        std::vector<int32_t> factors;
    };
    const std::vector<Case> cases = {
        {9, {9}},
        {27, {3, 3, 3}},
        {81, {9, 9}},
        {243, {9, 3, 9}},
        {729, {9, 9, 9}},
        {2187, {9, 3, 3, 3, 9}},
        {144, {4, 3, 3, 4}},
        {135, {3, 3, 5, 3}},
        {7776, {4, 3, 3, 2, 3, 3, 3, 4}},
        {11025, {5, 7, 9, 7, 5}},
        {531441, {3, 3, 9, 9, 9, 9, 3, 3}},
        {4782969, {3, 3, 3, 9, 9, 9, 9, 3, 3, 3}},
        {1000, {5, 2, 2, 5, 2, 5}},
    };
    for (const Case& c : cases) {
        engine::TransformState st{};
        engine::factorize_accurate(st, c.n);
        const std::vector<int32_t> got(st.factors, st.factors + st.factor_count);
        EXPECT_EQ(got, c.factors) << "n " << c.n;
    }
}

}  // namespace
