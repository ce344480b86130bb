// The correctly rounded rotation pairs against 113-bit quad precision
// rounded to double: every turn of every denominator up to 2000, sampled
// turns of powers of two up to 2^62, random fractions with denominators up
// to 2^62 and numerators of either sign; the exact values and symmetries;
// the fast path's error against the precise path, and the precise path
// deciding what the fast one leaves open.
#include <gtest/gtest.h>
#include <quadmath.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "transform/twiddles/exact_rotation.h"

namespace {

using engine::exact_turn;
using engine::exact_turn_table;
namespace detail = engine::exact_rotation_detail;

__extension__ typedef __float128 quad;
__extension__ typedef __int128 int128;

constexpr int64_t max_denominator = engine::exact_turn_max_denominator;
constexpr double sqrt_half = 0x1.6a09e667f3bcdp-1;        // nearest double of sqrt(1/2)
constexpr double sqrt_three_quarters = 0x1.bb67ae8584caap-1;  // nearest double of sqrt(3)/2

const quad quad_half_pi =
    strtoflt128("1.57079632679489661923132169163975144209858469968755291048747229615390820314310", nullptr);

// cos and sin of k / n of a turn in quad precision: the quarter turn nearest
// the angle taken out with integers, the rest (at most an eighth of a turn)
// to sincosq.
struct QuadPair {
    quad c;
    quad s;
};

QuadPair quad_turn(int64_t k, int64_t n) {
    const int128 d = n;
    int128 r = static_cast<int128>(k) % d;
    if (r < 0) r += d;
    const int128 quarter = (8 * r + d) / (2 * d);  // nearest quarter turn, 0 .. 4
    const int128 rest = 4 * r - quarter * d;       // angle - quarter = 2 pi rest / (4 n)
    const quad phi = static_cast<quad>(rest) / static_cast<quad>(d) * quad_half_pi;
    quad c = 0;
    quad s = 0;
    sincosq(phi, &s, &c);
    switch (static_cast<int>(quarter % 4)) {
        case 0: return {c, s};
        case 1: return {-s, c};
        case 2: return {-c, -s};
        default: return {s, -c};
    }
}

// The nearest double of a quad value, when the quad value's own error (a few
// quad units) cannot change it: false when it lies that close to a midpoint.
constexpr double quad_trust = 0x1p-100;

bool round_quad(quad v, double& out) {
    const double a = static_cast<double>(v * (1 - static_cast<quad>(quad_trust)));
    const double b = static_cast<double>(v * (1 + static_cast<quad>(quad_trust)));
    if (a != b) return false;
    out = static_cast<double>(v);
    return true;
}

// Compares one pair with the oracle; counts the oracle's undecided cases.
struct Comparison {
    int64_t checked = 0;
    int64_t undecided = 0;
    int64_t failures = 0;
};

void compare_pair(int64_t k, int64_t n, double c, double s, Comparison& result) {
    const QuadPair want = quad_turn(k, n);
    double wc = 0.0;
    double ws = 0.0;
    const bool decided = round_quad(want.c, wc) && round_quad(want.s, ws);
    if (!decided) {
        ++result.undecided;
        return;
    }
    ++result.checked;
    if (c != wc || s != ws) {
        if (++result.failures <= 10)
            ADD_FAILURE() << k << " / " << n << ": got (" << c << ", " << s << ") want (" << wc << ", " << ws
                          << ")";
    }
}

void expect_all_correct(const Comparison& result) {
    EXPECT_EQ(result.failures, 0);
    EXPECT_LE(result.undecided * 100000, result.checked + result.undecided) << "too many undecided cases";
}

// Turns worth looking at for denominator n: the first and last few, around
// every eighth of a turn, and random ones.
std::vector<int64_t> sampled_numerators(int64_t n, std::mt19937_64& random, int random_count) {
    std::vector<int64_t> ks;
    constexpr int64_t near = 3;
    for (int64_t eighth = 0; eighth <= 8; ++eighth) {
        const int64_t centre = static_cast<int64_t>(static_cast<int128>(n) * eighth / 8);
        for (int64_t offset = -near; offset <= near; ++offset) ks.push_back(centre + offset);
    }
    std::uniform_int_distribution<int64_t> any(0, n - 1);
    for (int i = 0; i < random_count; ++i) ks.push_back(any(random));
    return ks;
}

// A random denominator in [1, 2^62], spread evenly over the bit lengths.
int64_t random_denominator(std::mt19937_64& random) {
    std::uniform_int_distribution<int> bits(1, 62);
    const int b = bits(random);
    std::uniform_int_distribution<int64_t> value(int64_t{1} << (b - 1), int64_t{1} << b);
    return value(random);
}

// The table and single turns, bit for bit alike.
TEST(ExactRotation, EveryTurnOfEveryDenominatorUpTo2000) {
    constexpr int64_t largest = 2000;
    Comparison result;
    std::vector<double> c(largest);
    std::vector<double> s(largest);
    for (int64_t n = 1; n <= largest; ++n) {
        exact_turn_table(static_cast<int32_t>(n), n, c.data(), s.data());
        for (int64_t k = 0; k < n; ++k) {
            compare_pair(k, n, c[k], s[k], result);
            double one_c = 0.0;
            double one_s = 0.0;
            exact_turn(k, n, one_c, one_s);
            ASSERT_EQ(std::bit_cast<uint64_t>(one_c), std::bit_cast<uint64_t>(c[k])) << k << " / " << n;
            ASSERT_EQ(std::bit_cast<uint64_t>(one_s), std::bit_cast<uint64_t>(s[k])) << k << " / " << n;
        }
    }
    expect_all_correct(result);
}

TEST(ExactRotation, SampledTurnsOfPowersOfTwo) {
    std::mt19937_64 random(2);
    Comparison result;
    constexpr int random_per_length = 300;
    for (int e = 1; e <= 62; ++e) {
        const int64_t n = int64_t{1} << e;
        for (int64_t k : sampled_numerators(n, random, random_per_length)) {
            double c = 0.0;
            double s = 0.0;
            exact_turn(k, n, c, s);
            compare_pair(k, n, c, s, result);
        }
    }
    expect_all_correct(result);
}

TEST(ExactRotation, RandomFractionsUpTo2To62) {
    std::mt19937_64 random(62);
    std::uniform_int_distribution<int64_t> any_numerator(std::numeric_limits<int64_t>::min(),
                                                         std::numeric_limits<int64_t>::max());
    Comparison result;
    constexpr int cases = 40000;
    for (int i = 0; i < cases; ++i) {
        const int64_t n = random_denominator(random);
        // Half of the numerators within the denominator, half anywhere (either sign).
        const int64_t k = (i % 2 == 0) ? std::uniform_int_distribution<int64_t>(-n, n)(random) : any_numerator(random);
        double c = 0.0;
        double s = 0.0;
        exact_turn(k, n, c, s);
        compare_pair(k, n, c, s, result);
    }
    for (int64_t k : {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), int64_t{-1}}) {
        for (int64_t n : {int64_t{3}, int64_t{1000003}, max_denominator - 1, max_denominator}) {
            double c = 0.0;
            double s = 0.0;
            exact_turn(k, n, c, s);
            compare_pair(k, n, c, s, result);
        }
    }
    expect_all_correct(result);
}

TEST(ExactRotation, TableMatchesSingleTurnsAndWraps) {
    std::mt19937_64 random(7);
    struct Case {
        int32_t count;
        int64_t denominator;
    };
    // Denominators that are multiples of 4, even, odd; counts short of an
    // eighth, a quarter, half a turn, and past a whole turn.
    const std::vector<Case> cases = {{100, 7},    {1000, 1},   {77, 2},      {10, 4},          {4099, 4096},
                                     {700, 4096}, {3000, 998}, {250, 998},   {2001, 1000},     {120, 1000},
                                     {5000, 2047}, {3000, 1 << 30}, {500, max_denominator}, {1500, 111546435},
                                     {33, 1000000007}, {20000, 15482880}};
    for (const Case& one : cases) {
        std::vector<double> c(one.count);
        std::vector<double> s(one.count);
        exact_turn_table(one.count, one.denominator, c.data(), s.data());
        for (int32_t k = 0; k < one.count; ++k) {
            double wc = 0.0;
            double ws = 0.0;
            exact_turn(k, one.denominator, wc, ws);
            ASSERT_EQ(std::bit_cast<uint64_t>(c[k]), std::bit_cast<uint64_t>(wc)) << k << " / " << one.denominator;
            ASSERT_EQ(std::bit_cast<uint64_t>(s[k]), std::bit_cast<uint64_t>(ws)) << k << " / " << one.denominator;
        }
    }
}

TEST(ExactRotation, ExactValues) {
    struct Case {
        int64_t k;
        int64_t n;
        double c;
        double s;
    };
    const int64_t big = max_denominator;
    const std::vector<Case> cases = {
        {0, 1, 1.0, 0.0},          {5, 1, 1.0, 0.0},          {0, big, 1.0, 0.0},
        {1, 4, 0.0, 1.0},          {1, 2, -1.0, 0.0},         {3, 4, 0.0, -1.0},
        {-1, 4, 0.0, -1.0},        {big / 4, big, 0.0, 1.0},  {big / 2, big, -1.0, 0.0},
        {3 * (big / 4), big, 0.0, -1.0},
        {1, 8, sqrt_half, sqrt_half},            {3, 8, -sqrt_half, sqrt_half},
        {5, 8, -sqrt_half, -sqrt_half},          {7, 8, sqrt_half, -sqrt_half},
        {big / 8, big, sqrt_half, sqrt_half},    {-1, 8, sqrt_half, -sqrt_half},
        {1, 6, 0.5, sqrt_three_quarters},        {1, 3, -0.5, sqrt_three_quarters},
        {1, 12, sqrt_three_quarters, 0.5},       {5, 12, -sqrt_three_quarters, 0.5},
        {7, 12, -sqrt_three_quarters, -0.5},     {big / 4, 3 * (big / 4), -0.5, sqrt_three_quarters},
    };
    for (const Case& one : cases) {
        double c = 2.0;
        double s = 2.0;
        exact_turn(one.k, one.n, c, s);
        EXPECT_EQ(c, one.c) << one.k << " / " << one.n;
        EXPECT_EQ(s, one.s) << one.k << " / " << one.n;
        // Zeros are never negative.
        if (c == 0.0) {
            EXPECT_FALSE(std::signbit(c)) << one.k << " / " << one.n;
        }
        if (s == 0.0) {
            EXPECT_FALSE(std::signbit(s)) << one.k << " / " << one.n;
        }
    }
}

// The same angle in other forms gives bit for bit the same or the mirrored
// pair; the signs follow the quadrant.
TEST(ExactRotation, SymmetricAnglesGiveMirroredResults) {
    std::mt19937_64 random(11);
    auto bits = [](double v) { return std::bit_cast<uint64_t>(v + 0.0); };  // -0 as +0
    auto turn = [](int64_t k, int64_t n) {
        std::pair<double, double> r;
        exact_turn(k, n, r.first, r.second);
        return r;
    };
    constexpr int cases = 20000;
    for (int i = 0; i < cases; ++i) {
        const int64_t n = std::max<int64_t>(1, random_denominator(random) / 4);  // 4 n stays within 2^62
        const int64_t k = std::uniform_int_distribution<int64_t>(0, n - 1)(random);
        const auto [c, s] = turn(k, n);
        // Mirror in the horizontal axis.
        const auto [mc, ms] = turn(-k, n);
        ASSERT_EQ(bits(mc), bits(c)) << k << " / " << n;
        ASSERT_EQ(bits(ms), bits(-s)) << k << " / " << n;
        const auto [wc, ws] = turn(n - k, n);
        ASSERT_EQ(bits(wc), bits(c)) << k << " / " << n;
        ASSERT_EQ(bits(ws), bits(-s)) << k << " / " << n;
        // Whole turns added, the fraction scaled.
        const auto [tc, ts] = turn(k + 3 * n, n);
        ASSERT_EQ(bits(tc), bits(c));
        ASSERT_EQ(bits(ts), bits(s));
        const auto [sc, ss] = turn(4 * k, 4 * n);
        ASSERT_EQ(bits(sc), bits(c)) << k << " / " << n;
        ASSERT_EQ(bits(ss), bits(s)) << k << " / " << n;
        // A quarter turn minus the angle swaps cosine and sine; half a turn
        // minus it mirrors in the vertical axis.
        const auto [qc, qs] = turn(n - 4 * k, 4 * n);
        ASSERT_EQ(bits(qc), bits(s)) << k << " / " << n;
        ASSERT_EQ(bits(qs), bits(c)) << k << " / " << n;
        const auto [hc, hs] = turn(2 * n - 4 * k, 4 * n);
        ASSERT_EQ(bits(hc), bits(-c)) << k << " / " << n;
        ASSERT_EQ(bits(hs), bits(s)) << k << " / " << n;
        // Signs by quadrant (4 k against n), magnitudes at most 1.
        const int128 four_k = int128{4} * k;
        EXPECT_EQ(c > 0, four_k < n || four_k > 3 * int128{n}) << k << " / " << n;
        EXPECT_EQ(s > 0, k != 0 && 2 * int128{k} < n) << k << " / " << n;
        EXPECT_LE(std::fabs(c), 1.0);
        EXPECT_LE(std::fabs(s), 1.0);
    }
}

TEST(ExactRotation, FastPathErrorWellWithinItsBound) {
    std::mt19937_64 random(90);
    double worst = 0.0;
    constexpr int cases = 20000;
    for (int i = 0; i < cases; ++i) {
        const int64_t n = (i % 4 == 0) ? int64_t{1} << (i % 62 + 1) : random_denominator(random);
        const int64_t k = std::uniform_int_distribution<int64_t>(1, n)(random);
        double fc[2];
        double fs[2];
        double pc[3];
        double ps[3];
        detail::fast_turn_expansion(k, n, fc, fs);
        detail::precise_turn_expansion(k, n, pc, ps);
        for (const auto& [f, p] : {std::pair<const double*, const double*>{fc, pc}, {fs, ps}}) {
            if (p[0] == 0.0) continue;
            const double error = ((f[0] - p[0]) + (f[1] - p[1]) - p[2]) / std::fabs(p[0]);
            worst = std::max(worst, std::fabs(error));
        }
    }
    // The rounding test assumes 2^-90; the error stays 2^10 below it
    // (about 2^-104.8 measured).
    EXPECT_LT(worst, std::ldexp(1.0, detail::fast_bound_exponent - 10)) << "worst relative error " << worst;
    EXPECT_GT(worst, 0.0);
}

TEST(ExactRotation, PrecisePathDecidesWhatTheFastPathLeavesOpen) {
    std::mt19937_64 random(5);
    // With the fast path's bound taken as 2^-62, about one result in 60
    // goes to the precise path; every result stays the same.
    constexpr int loose_bound_exponent = -62;
    constexpr int cases = 5000;
    constexpr int precise_bits = 256;
    int precise = 0;
    for (int i = 0; i < cases; ++i) {
        const int64_t n = random_denominator(random);
        const int64_t k = std::uniform_int_distribution<int64_t>(0, n - 1)(random);
        double c = 0.0;
        double s = 0.0;
        exact_turn(k, n, c, s);
        double lc = 0.0;
        double ls = 0.0;
        if (detail::exact_turn_traced(k, n, loose_bound_exponent, lc, ls) == detail::TurnPath::precise) ++precise;
        ASSERT_EQ(std::bit_cast<uint64_t>(lc), std::bit_cast<uint64_t>(c)) << k << " / " << n;
        ASSERT_EQ(std::bit_cast<uint64_t>(ls), std::bit_cast<uint64_t>(s)) << k << " / " << n;
        double pc = 0.0;
        double ps = 0.0;
        ASSERT_TRUE(detail::precise_turn(k, n, precise_bits, pc, ps)) << k << " / " << n;
        ASSERT_EQ(std::bit_cast<uint64_t>(pc), std::bit_cast<uint64_t>(c)) << k << " / " << n;
        ASSERT_EQ(std::bit_cast<uint64_t>(ps), std::bit_cast<uint64_t>(s)) << k << " / " << n;
    }
    EXPECT_GT(precise, 5);
    double c = 0.0;
    double s = 0.0;
    EXPECT_EQ(detail::exact_turn_traced(0, 5, detail::fast_bound_exponent, c, s), detail::TurnPath::exact);
    EXPECT_EQ(detail::exact_turn_traced(1, 5, detail::fast_bound_exponent, c, s), detail::TurnPath::fast);
}

TEST(ExactRotation, PrecisePathAgreesAtEveryPrecision) {
    std::mt19937_64 random(2048);
    constexpr int cases = 12;
    for (int bits : {128, 512, 1024, 2048}) {
        for (int i = 0; i < cases; ++i) {
            const int64_t n = random_denominator(random);
            const int64_t k = std::uniform_int_distribution<int64_t>(-n, n)(random);
            double c = 0.0;
            double s = 0.0;
            exact_turn(k, n, c, s);
            double pc = 0.0;
            double ps = 0.0;
            ASSERT_TRUE(detail::precise_turn(k, n, bits, pc, ps)) << k << " / " << n << " at " << bits;
            EXPECT_EQ(std::bit_cast<uint64_t>(pc), std::bit_cast<uint64_t>(c)) << k << " / " << n << " at " << bits;
            EXPECT_EQ(std::bit_cast<uint64_t>(ps), std::bit_cast<uint64_t>(s)) << k << " / " << n << " at " << bits;
        }
    }
}

TEST(ExactRotation, PrecisePathLeavesOpenWhatItsPrecisionCannotDecide) {
    // 64 fraction bits leave sines of angles below 2^-40 turns undecided;
    // 256 bits decide them.
    double c = 0.0;
    double s = 0.0;
    EXPECT_FALSE(detail::precise_turn(1, int64_t{1} << 50, 64, c, s));
    EXPECT_TRUE(std::isnan(c) && std::isnan(s));
    EXPECT_TRUE(detail::precise_turn(1, int64_t{1} << 50, 256, c, s));
    double wc = 0.0;
    double ws = 0.0;
    exact_turn(1, int64_t{1} << 50, wc, ws);
    EXPECT_EQ(c, wc);
    EXPECT_EQ(s, ws);
    for (int bits : {0, 32, 100, 2112, -64}) EXPECT_FALSE(detail::precise_turn(1, 7, bits, c, s)) << bits;
}

TEST(ExactRotation, MachinPi) {
    // pi / 4 = 0.C90FDAA22168C234C4C6628B80DC1CD1... in hexadecimal.
    EXPECT_EQ(detail::quarter_pi_leading_bits(), 0xC90FDAA22168C234u);
}

TEST(ExactRotation, DenominatorOutOfRangeGivesNaN) {
    for (int64_t n : {int64_t{0}, int64_t{-1}, int64_t{-8}, max_denominator + 1,
                      std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}) {
        double c = 0.0;
        double s = 0.0;
        exact_turn(1, n, c, s);
        EXPECT_TRUE(std::isnan(c) && std::isnan(s)) << n;
        std::vector<double> tc(3, 0.0);
        std::vector<double> ts(3, 0.0);
        exact_turn_table(3, n, tc.data(), ts.data());
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isnan(tc[k]) && std::isnan(ts[k])) << n;
    }
    // An empty or negative count writes nothing.
    std::vector<double> c(2, 5.0);
    std::vector<double> s(2, 5.0);
    exact_turn_table(0, 8, c.data(), s.data());
    exact_turn_table(-3, 8, c.data(), s.data());
    EXPECT_EQ(c, std::vector<double>(2, 5.0));
    EXPECT_EQ(s, std::vector<double>(2, 5.0));
}

}  // namespace
