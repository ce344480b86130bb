// The rotation factors rounded once to float against 113-bit quad precision
// rounded to float: every turn of every denominator up to 600, sampled turns
// of large and power-of-two denominators, numerators of either sign; the
// rounding of a double-double on a float midpoint, which rounding the
// correctly rounded double again gets wrong.
#include <gtest/gtest.h>
#include <quadmath.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "transform/twiddles/exact_rotation.h"

namespace {

__extension__ typedef __float128 quad;
__extension__ typedef __int128 int128;

const quad quad_half_pi =
    strtoflt128("1.57079632679489661923132169163975144209858469968755291048747229615390820314310", nullptr);

// cos and sin of k / n of a turn in quad precision, the nearest quarter turn
// taken out with integers (as the double tests do).
void quad_turn(int64_t k, int64_t n, quad& c, quad& s) {
    const int128 d = n;
    int128 r = static_cast<int128>(k) % d;
    if (r < 0) r += d;
    const int128 quarter = (8 * r + d) / (2 * d);
    const int128 rest = 4 * r - quarter * d;
    const quad phi = static_cast<quad>(rest) / static_cast<quad>(d) * quad_half_pi;
    quad qc = 0;
    quad qs = 0;
    sincosq(phi, &qs, &qc);
    switch (static_cast<int>(quarter % 4)) {
        case 0: c = qc; s = qs; break;
        case 1: c = -qs; s = qc; break;
        case 2: c = -qc; s = -qs; break;
        default: c = qs; s = -qc; break;
    }
}

// The nearest float of a quad value when its own error cannot change it.
bool round_quad(quad v, float& out) {
    constexpr double trust = 0x1p-100;
    const float a = static_cast<float>(v * (1 - static_cast<quad>(trust)));
    const float b = static_cast<float>(v * (1 + static_cast<quad>(trust)));
    out = a;
    return a == b;
}

struct Tally {
    int checked = 0;
    int failures = 0;
};

void check_turn(int64_t k, int64_t n, Tally& tally) {
    float c = 0.0f;
    float s = 0.0f;
    engine::exact_turn_float(k, n, c, s);
    quad qc = 0;
    quad qs = 0;
    quad_turn(k, n, qc, qs);
    float wc = 0.0f;
    float ws = 0.0f;
    if (!round_quad(qc, wc) || !round_quad(qs, ws)) return;
    ++tally.checked;
    if ((c != wc || s != ws) && ++tally.failures <= 10) {
        ADD_FAILURE() << k << " / " << n << ": got (" << c << ", " << s << ") want (" << wc << ", " << ws << ")";
    }
}

TEST(ExactRotationFloat, EveryTurnOfSmallDenominators) {
    Tally tally;
    for (int64_t n = 1; n <= 600; ++n) {
        for (int64_t k = -1; k <= n; ++k) check_turn(k, n, tally);
    }
    EXPECT_EQ(tally.failures, 0);
    EXPECT_GT(tally.checked, 180000);
}

TEST(ExactRotationFloat, SampledTurnsOfLargeDenominators) {
    std::mt19937_64 random(23);
    Tally tally;
    for (int64_t n : {int64_t{1} << 20, int64_t{1} << 30, int64_t{1} << 62, int64_t{1594323}, int64_t{1000003},
                      int64_t{3} << 40}) {
        std::uniform_int_distribution<int64_t> numerator(-n, n);
        for (int i = 0; i < 4000; ++i) check_turn(numerator(random), n, tally);
        for (int64_t k : {int64_t{1}, n / 8, n / 8 + 1, n / 4 - 1, n / 2 + 1, n - 1}) check_turn(k, n, tally);
    }
    EXPECT_EQ(tally.failures, 0);
    // Exact values and range.
    float c = 0.0f;
    float s = 0.0f;
    engine::exact_turn_float(1, 4, c, s);
    EXPECT_EQ(c, 0.0f);
    EXPECT_FALSE(std::signbit(c));
    EXPECT_EQ(s, 1.0f);
    engine::exact_turn_float(1, 12, c, s);
    EXPECT_EQ(s, 0.5f);
    engine::exact_turn_float(1, 0, c, s);
    EXPECT_TRUE(std::isnan(c) && std::isnan(s));
    float table_c[7];
    float table_s[7];
    engine::exact_turn_table_float(7, 7, table_c, table_s);
    for (int k = 0; k < 7; ++k) {
        engine::exact_turn_float(k, 7, c, s);
        EXPECT_EQ(table_c[k], c);
        EXPECT_EQ(table_s[k], s);
    }
}

// hi on the midpoint of two floats: the sign of lo decides, where rounding
// hi (a double) to float would take the even one either way.
TEST(ExactRotationFloat, MidpointsGoTheWayOfTheLowPart) {
    namespace detail = engine::exact_rotation_detail;
    const float a = 0.75f;
    const float b = std::nextafter(a, 1.0f);
    const double midpoint = (static_cast<double>(a) + static_cast<double>(b)) * 0.5;
    const float even = static_cast<float>(midpoint);
    const float odd = even == a ? b : a;
    const double tiny = 0x1p-80;
    EXPECT_EQ(detail::round_pair_to_float(midpoint, odd > even ? tiny : -tiny), odd);
    EXPECT_EQ(detail::round_pair_to_float(midpoint, odd > even ? -tiny : tiny), even);
    EXPECT_EQ(detail::round_pair_to_float(midpoint, 0.0), even);
    EXPECT_EQ(detail::round_pair_to_float(-midpoint, odd > even ? -tiny : tiny), -odd);
    EXPECT_EQ(detail::round_pair_to_float(static_cast<double>(a) + 0x1p-40, -0x1p-95), a);
}

}  // namespace
