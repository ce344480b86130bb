// Correctly rounded rotation factors in float: the cosine and sine of an
// exact fraction of a turn rounded once, from the exact value, to the nearest
// float. Rounding the correctly rounded double again would round twice: a
// double that falls on a midpoint between two floats (about one angle in
// 2^29) would go to the even neighbour whatever side the exact value lies
// on. Here the double-double expansions of exact_rotation.cpp (relative error
// below 2^fast_bound_exponent; the precise one far below) are rounded
// directly, and kept when the whole interval of their error rounds to one
// float.
#include <cmath>
#include <limits>

#include "transform/twiddles/exact_rotation.h"

namespace engine {

namespace {

// Relative error bounds of the two expansions, with a factor 2 of margin for
// the roundings of the interval's ends: the fast path's 2^-90, and the
// precise path's three doubles (about 2^-150; taken as 2^-140).
constexpr double fast_float_bound = 0x1p-89;
constexpr double precise_float_bound = 0x1p-140;

// The float that hi + lo rounds to when the whole interval hi + lo -+
// |hi| * bound does; false when a midpoint between floats lies inside.
bool decided_float(double hi, double lo, double bound, float& out) {
    const double e = std::fabs(hi) * bound;
    const float low = exact_rotation_detail::round_pair_to_float(hi, lo - e);
    const float high = exact_rotation_detail::round_pair_to_float(hi, lo + e);
    out = low;
    return low == high;
}

// One component from the fast expansion, else from the precise one.
float decide_component(const double fast[2], const double precise[3]) {
    float out = 0.0f;
    if (decided_float(fast[0], fast[1], fast_float_bound, out)) return out;
    const double lo = precise[1] + precise[2];
    decided_float(precise[0], lo, precise_float_bound, out);  // undecided: the nearest of the expansion
    return out;
}

}  // namespace

namespace exact_rotation_detail {

float round_pair_to_float(double hi, double lo) {
    const float f = static_cast<float>(hi);
    const auto near = static_cast<double>(f);
    // lo (below half a double unit of hi) moves hi + lo across no float
    // midpoint, unless hi is one: then its sign decides.
    if (near == hi || lo == 0.0 || !std::isfinite(hi)) return f;
    const float other = std::nextafter(f, near < hi ? std::numeric_limits<float>::infinity()
                                                    : -std::numeric_limits<float>::infinity());
    const double midpoint = (near + static_cast<double>(other)) * 0.5;  // exact: 25 bits
    if (hi != midpoint) return f;
    const bool up = lo > 0.0;
    const float larger = f > other ? f : other;
    const float smaller = f > other ? other : f;
    return up ? larger : smaller;
}

}  // namespace exact_rotation_detail

void exact_turn_float(int64_t numerator, int64_t denominator, float& c, float& s) {
    if (denominator < 1 || denominator > exact_turn_max_denominator) {
        c = s = std::numeric_limits<float>::quiet_NaN();
        return;
    }
    double fast_c[2];
    double fast_s[2];
    exact_rotation_detail::fast_turn_expansion(numerator, denominator, fast_c, fast_s);
    float fc = 0.0f;
    float fs = 0.0f;
    const bool c_decided = decided_float(fast_c[0], fast_c[1], fast_float_bound, fc);
    const bool s_decided = decided_float(fast_s[0], fast_s[1], fast_float_bound, fs);
    if (!c_decided || !s_decided) {
        double precise_c[3];
        double precise_s[3];
        exact_rotation_detail::precise_turn_expansion(numerator, denominator, precise_c, precise_s);
        if (!c_decided) fc = decide_component(fast_c, precise_c);
        if (!s_decided) fs = decide_component(fast_s, precise_s);
    }
    // Exact zeros are +0 (as exact_turn gives them).
    c = fc == 0.0f ? 0.0f : fc;
    s = fs == 0.0f ? 0.0f : fs;
}

void exact_turn_table_float(int32_t count, int64_t denominator, float* c, float* s) {
    if (count <= 0 || c == nullptr || s == nullptr) return;
    for (int32_t k = 0; k < count; ++k) exact_turn_float(k, denominator, c[k], s[k]);
}

}  // namespace engine
