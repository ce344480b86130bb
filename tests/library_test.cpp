// How other programs use the engine: the supported-length rule and
// next_supported_length against a brute-force scan, and the checked C++ calls.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "mixedradix.hpp"
#include "oracles.h"

namespace {

// The documented rule, from first principles: 2 <= n <= 2^30 - 1, every prime
// factor at most 23, and n over its largest square divisor at most 210.
bool supported_by_rule(int64_t n) {
    // Without the lower bound 0 and 1 would pass: neither enters the loop and square_free stays 1.
    if (n < 2 || n > 1073741823) return false;
    int64_t m = n;
    int64_t square_free = 1;
    // Composite p never divides m, because its smaller primes have already been divided out.
    for (int64_t p = 2; p * p <= m; ++p) {
        int exponent = 0;
        while (m % p == 0) {
            m /= p;
            ++exponent;
        }
        // Needed apart from the square-free limit: 841 = 29 * 29 has square-free part 1 and is
        // refused only here.
        if (exponent > 0 && p > 23) return false;
        if (exponent % 2 == 1) square_free *= p;
    }
    // What is left is a single prime that occurs once, so it belongs in square_free. For 221 the
    // loop takes out 13 and leaves 17; 13 * 17 = 221 exceeds 210, so the length is refused
    // although both primes are allowed.
    if (m > 1) {
        if (m > 23) return false;
        square_free *= m;
    }
    return square_free <= 210;
}

TEST(SupportedLengths, RuleAgreesWithCheckTransform) {
    for (int32_t n = -2; n <= 200000; ++n) {
        ASSERT_EQ(check_transform(n, n, n, -1) == 0, supported_by_rule(n)) << n;
    }
    for (int32_t n : {1073664774, 1073741823, 1073741824, 1000000000, 2147483647}) {
        EXPECT_EQ(check_transform(n, n, n, 1) == 0, supported_by_rule(n)) << n;
    }
}

TEST(SupportedLengths, NextSupportedLengthAgainstAScan) {
    int32_t next = -1;
    // 200000 = 2^6 * 5^5 is itself supported (square-free part 5), so next leaves -1 on the first
    // step.
    for (int32_t n = 200000; n >= -5; --n) {  // from the top, carrying the next one found
        if (supported_by_rule(n)) next = n;
        const int32_t expected = n <= 2 ? 2 : next;
        ASSERT_EQ(next_supported_length(n), expected) << n;
    }
    EXPECT_EQ(next_supported_length(1073664774), 1073664774);
    EXPECT_EQ(next_supported_length(1073664775), -1);
    EXPECT_EQ(next_supported_length(2147483647), -1);
    // Being supported, with no supported length between the argument and itself, proves near_top
    // the smallest answer without a table.
    const int32_t near_top = next_supported_length(1073000000);
    EXPECT_TRUE(supported_by_rule(near_top));
    for (int32_t m = 1073000000; m < near_top; ++m) ASSERT_FALSE(supported_by_rule(m)) << m;
}

TEST(CppCalls, OneDimensionalAndAlongOneAxis) {
    oracle::Series x = oracle::random_series(240, 4);
    // Copied before the call, since both transforms overwrite their arrays; the comparison is
    // exact, not within a tolerance.
    oracle::Series y = x;
    mixedradix::transform(x.re, x.im, mixedradix::Direction::forward);
    run_transform(y.re.data(), y.im.data(), 240, 240, 240, -1);
    EXPECT_EQ(x.re, y.re);
    EXPECT_EQ(x.im, y.im);

    const std::size_t shape[] = {4, 6, 10};
    oracle::Series a = oracle::random_series(240, 5);
    oracle::Series b = a;
    mixedradix::transform(a.re, a.im, shape, 1, mixedradix::Direction::inverse);
    // Axis 1 of 4 x 6 x 10 in the engine's terms: 240 elements in all, length 6, and 6 * 10 = 60
    // elements spanned by one run of that axis.
    run_transform(b.re.data(), b.im.data(), 240, 6, 60, 1);
    EXPECT_EQ(a.re, b.re);
    EXPECT_EQ(a.im, b.im);

    std::vector<double> re(11, 1.0), im(11, 0.0);
    re.back() = im.back() = 0.0;
    mixedradix::real_series(re, im, mixedradix::Direction::forward);
    // Only the first entries of re and im enter the expected value, 2 * (1 + 0) = 2; it is not a
    // sum over the ten ones.
    EXPECT_EQ(re[0], 2.0 * (1.0 + 0.0));
}

TEST(CppCalls, RefusalsThrowAndTouchNothing) {
    struct Case {
        std::size_t n;
        const char* phrase;
    };
    // One length for each rule: 29 is a prime above 23, 221 = 13 * 17 breaks only the square-free
    // limit, and 0 also covers empty vectors.
    for (const Case& c : {Case{29, "prime factor"}, Case{221, "square-free"}, Case{1, "at least 2"},
                          Case{0, "at least 2"}}) {
        std::vector<double> re(c.n, 0.5), im(c.n, 0.25);
        try {
            mixedradix::transform(re, im, mixedradix::Direction::forward);
            ADD_FAILURE() << c.n << " was not refused";
        } catch (const std::invalid_argument& refusal) {
            EXPECT_NE(std::string(refusal.what()).find(c.phrase), std::string::npos) << refusal.what();
        }
        for (double v : re) EXPECT_EQ(v, 0.5);
    }
    // 60 is a supported length, so the unequal sizes are the only ground for refusal.
    std::vector<double> re(60), im(59);
    EXPECT_THROW(mixedradix::transform(re, im, mixedradix::Direction::forward), std::invalid_argument);
    std::vector<double> im60(60);
    // 7 * 10 = 70 does not match the 60 elements, while axis 0 is valid.
    const std::size_t wrong_shape[] = {7, 10};
    EXPECT_THROW(mixedradix::transform(re, im60, wrong_shape, 0, mixedradix::Direction::forward),
                 std::invalid_argument);
    // This shape does match, 6 * 10 = 60, so the refusal must come from axis 2: axes count from 0
    // and the last is 1.
    const std::size_t shape[] = {6, 10};
    EXPECT_THROW(mixedradix::transform(re, im60, shape, 2, mixedradix::Direction::forward),
                 std::invalid_argument);
    std::vector<double> one(1);
    EXPECT_THROW(mixedradix::real_series(one, one, mixedradix::Direction::forward), std::invalid_argument);
}

}  // namespace
