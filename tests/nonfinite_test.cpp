// Infinite and NaN input through any-length plans: every component of the
// result is NaN, +inf, -inf or finite exactly where a direct transform in
// long double puts it, and the finite ones agree with it. The direct
// transform takes correctly rounded rotation factors (exact zeros at
// quarter turns) and lets a product with an exact zero pass nothing, as the
// butterflies of the served lengths do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "mixedradix/mixedradix.h"
#include "oracles.h"
#include "transform/convolution/chirp_nonfinite.h"
#include "transform/plan/engine_plan.h"
#include "transform/twiddles/exact_rotation.h"

namespace {

using oracle::Series;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The class of one component: NaN, +inf, -inf or finite.
char class_of(long double v) {
    if (std::isnan(v)) return 'N';
    if (std::isinf(v)) return v > 0 ? '+' : '-';
    return '.';
}

// b * a, or nothing (0) when the factor b is an exact zero.
long double term(long double a, double b) { return b == 0.0 ? 0.0L : a * b; }

// X[k] = sum_j x[j] w^(jk) in long double, w^(jk) the correctly rounded
// factor of (jk mod n) / n of a turn (its sine negated for sign < 0).
Series direct_transform(const Series& x, int sign) {
    const int64_t n = static_cast<int64_t>(x.re.size());
    std::vector<double> c(static_cast<std::size_t>(n)), s(static_cast<std::size_t>(n));
    engine::exact_turn_table(static_cast<int32_t>(n), n, c.data(), s.data());
    Series result{std::vector<double>(n), std::vector<double>(n)};
    for (int64_t k = 0; k < n; ++k) {
        long double re = 0.0L;
        long double im = 0.0L;
        for (int64_t j = 0; j < n; ++j) {
            const int64_t r = j * k % n;
            const double wr = c[r];
            const double wi = sign * s[r];
            re += term(x.re[j], wr) - term(x.im[j], wi);
            im += term(x.re[j], wi) + term(x.im[j], wr);
        }
        result.re[k] = static_cast<double>(re);
        result.im[k] = static_cast<double>(im);
    }
    return result;
}

// The classes of every component, real parts then imaginary parts.
std::string pattern(const Series& x) {
    std::string classes;
    for (double v : x.re) classes += class_of(v);
    classes += " | ";
    for (double v : x.im) classes += class_of(v);
    return classes;
}

// got has want's pattern, and its finite components lie near want's.
void expect_like(const Series& got, const Series& want, const std::string& label) {
    EXPECT_EQ(pattern(got), pattern(want)) << label;
    const double tolerance = 1e-14 * std::sqrt(static_cast<double>(want.re.size()));
    for (std::size_t k = 0; k < want.re.size(); ++k) {
        if (std::isfinite(want.re[k]) && std::isfinite(got.re[k])) {
            EXPECT_NEAR(got.re[k], want.re[k], tolerance) << label << " real part at " << k;
        }
        if (std::isfinite(want.im[k]) && std::isfinite(got.im[k])) {
            EXPECT_NEAR(got.im[k], want.im[k], tolerance) << label << " imaginary part at " << k;
        }
    }
}

struct Entry {
    int32_t position;
    double re, im;
};

// Random finite data with the given entries in place.
Series with_entries(int32_t n, const std::vector<Entry>& entries) {
    Series x = oracle::random_series(static_cast<std::size_t>(n), static_cast<uint32_t>(n));
    for (const Entry& e : entries) {
        x.re[e.position] = e.re;
        x.im[e.position] = e.im;
    }
    return x;
}

Series from_pairs(const std::vector<double>& pairs) {
    Series x{std::vector<double>(pairs.size() / 2), std::vector<double>(pairs.size() / 2)};
    for (std::size_t k = 0; k < x.re.size(); ++k) {
        x.re[k] = pairs[2 * k];
        x.im[k] = pairs[2 * k + 1];
    }
    return x;
}

std::vector<double> to_pairs(const Series& x) {
    std::vector<double> pairs(2 * x.re.size());
    for (std::size_t k = 0; k < x.re.size(); ++k) {
        pairs[2 * k] = x.re[k];
        pairs[2 * k + 1] = x.im[k];
    }
    return pairs;
}

TEST(NonFinite, ConvolutionLengthsGiveTheDirectTransformsPattern) {
    struct Case {
        int32_t n;
        int16_t direction;
        std::vector<Entry> entries;
    };
    const std::vector<Case> cases = {
        {29, -1, {{3, inf, 0.25}}},               // the prime's group convolution
        {29, 1, {{3, -inf, 0.0}}},
        {31, -1, {{5, nan, 0.0}}},
        {31, 1, {{7, 0.5, inf}}},                 // infinite imaginary part
        {37, 1, {{0, -inf, 0.5}, {36, nan, 0.0}}},  // x[0] beside the group
        {58, -1, {{3, inf, 0.0}, {10, inf, 0.0}}},  // the chirp; two infinities
        {59, -1, {{1, inf, 0.0}, {58, inf, 0.0}}},  // x[j] and x[n - j]: the sines cancel to NaN
        {74, -1, {{0, inf, 0.0}}},                // w^0 = 1 reaches every point
        {74, 1, {{37, inf, -inf}}},               // half turns
        {148, -1, {{37, -inf, 0.0}, {74, 0.0, nan}}},  // quarter turns: exact zeros
        {509, 1, {{1, inf, 0}, {2, -inf, 0}, {100, 0, inf}, {300, nan, nan}, {508, inf, inf}}},
        {23, -1, {{3, inf, 0.0}}},                // a served length, for contrast
    };
    for (const Case& c : cases) {
        const std::string label = "length " + std::to_string(c.n) + " direction " + std::to_string(c.direction);
        const Series x = with_entries(c.n, c.entries);
        const Series want = direct_transform(x, c.direction);
        mixedradix_plan* plan = nullptr;
        ASSERT_EQ(engine::create_strided_plan(&plan, c.n, c.n, c.n, c.direction, MIXEDRADIX_ANY_LENGTH), MIXEDRADIX_OK);
        Series split = x;
        mixedradix_execute(plan, split.re.data(), split.im.data());
        expect_like(split, want, label + ", split");
        std::vector<double> pairs = to_pairs(x);
        std::vector<double> work(mixedradix_plan_work_size(plan));
        mixedradix_execute_interleaved_with_work(plan, pairs.data(), work.data());
        expect_like(from_pairs(pairs), want, label + ", interleaved");
        mixedradix_plan_destroy(plan);
    }
}

// Each line of a strided multi-variable call gets its own entries' terms.
TEST(NonFinite, LinesOfAStridedCallEachMatchTheDirectTransform) {
    constexpr int32_t n = 58;
    constexpr int32_t inner = 3;
    constexpr int16_t direction = -2;
    constexpr int32_t total = n * inner;
    Series x = oracle::random_series(2 * total, 7);
    x.re[2 * (4 * inner + 1)] = inf;   // line 1, point 4
    x.im[2 * (29 * inner + 2)] = nan;  // line 2, point 29
    mixedradix_plan* plan = nullptr;
    ASSERT_EQ(engine::create_strided_plan(&plan, total, n, total, direction, MIXEDRADIX_ANY_LENGTH), MIXEDRADIX_OK);
    Series got = x;
    mixedradix_execute(plan, got.re.data(), got.im.data());
    mixedradix_plan_destroy(plan);
    for (int32_t line = 0; line < inner; ++line) {
        Series one{std::vector<double>(n), std::vector<double>(n)};
        Series got_line = one;
        for (int32_t j = 0; j < n; ++j) {
            const std::size_t at = 2 * static_cast<std::size_t>(j * inner + line);
            one.re[j] = x.re[at];
            one.im[j] = x.im[at];
            got_line.re[j] = got.re[at];
            got_line.im[j] = got.im[at];
        }
        expect_like(got_line, direct_transform(one, -1), "line " + std::to_string(line));
    }
}

// Up to the capacity a line's entries get their direct terms; a line with
// more goes through the convolution as it is, and the budget is per line.
TEST(NonFinite, TheCapacityHoldsPerLine) {
    constexpr int32_t n = 37;
    constexpr int32_t lines = 3;
    const int32_t counts[lines] = {engine::nonfinite_capacity, engine::nonfinite_capacity + 1, 1};
    Series x = oracle::random_series(static_cast<std::size_t>(n) * lines, 3);
    for (int32_t line = 0; line < lines; ++line) {
        for (int32_t i = 0; i < counts[line]; ++i) x.re[line * n + n - 1 - i] = i % 3 == 0 ? inf : -inf;
    }
    mixedradix_plan* plan = nullptr;
    ASSERT_EQ(mixedradix_plan_create(&plan, n * lines, n, n, -1, MIXEDRADIX_ANY_LENGTH), MIXEDRADIX_OK);
    Series got = x;
    mixedradix_execute(plan, got.re.data(), got.im.data());
    mixedradix_plan_destroy(plan);
    for (int32_t line : {0, 2}) {
        Series one{std::vector<double>(x.re.begin() + line * n, x.re.begin() + (line + 1) * n),
                   std::vector<double>(x.im.begin() + line * n, x.im.begin() + (line + 1) * n)};
        Series got_line{std::vector<double>(got.re.begin() + line * n, got.re.begin() + (line + 1) * n),
                        std::vector<double>(got.im.begin() + line * n, got.im.begin() + (line + 1) * n)};
        expect_like(got_line, direct_transform(one, -1), "line " + std::to_string(line));
    }
}

}  // namespace
